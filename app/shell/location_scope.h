#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class LocationProvider;

// Holds one page together with a LocationProvider of its own, for that page
// and everything it opens: widgets inside the page, and the pages and
// dialogs pushed on a navigator while this route (or one opened from it) is
// on top. The provider is made at the first look-up and goes with the route.
class LocationScope final : public QWidget {
    Q_OBJECT
public:
    // Builds the page inside the scope (its parent is the scope), so the
    // page's constructor already finds the provider.
    explicit LocationScope(
        const std::function<QWidget *(QWidget *scope)> &makePage, QWidget *parent = nullptr);

    LocationProvider *provider() const;
    QWidget *page() const { return m_page; }

    // The provider that serves `widget`: the nearest scope around it, else
    // the scope of the route it was opened from (following the openers), or
    // nullptr.
    static LocationProvider *of(const QWidget *widget);

private:
    mutable QPointer<LocationProvider> m_provider;
    QWidget *m_page = nullptr;
};
