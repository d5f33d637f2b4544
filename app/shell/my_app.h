#pragma once

#include <QWidget>

namespace vx {
class Navigator;
}

// The root of the interface: the application's theme and the root navigator,
// whose home page is the main screen.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto Title = "VX GROUP";

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    vx::Navigator *navigator() const { return m_navigator; }

private:
    vx::Navigator *m_navigator;
};
