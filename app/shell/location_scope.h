#pragma once

#include <QWidget>

class LocationProvider;

// Holds one page together with a LocationProvider of its own: the provider
// lives exactly as long as the page. Pages inside find it with of().
class LocationScope final : public QWidget {
    Q_OBJECT
public:
    explicit LocationScope(QWidget *page, QWidget *parent = nullptr);

    LocationProvider *provider() const { return m_provider; }
    QWidget *page() const { return m_page; }

    // The provider of the nearest scope around `widget`, or nullptr.
    static LocationProvider *of(const QWidget *widget);

private:
    LocationProvider *m_provider;
    QWidget *m_page;
};
