#pragma once

#include <QWidget>

namespace vx {
class Navigator;
}

// The root of the interface: the application's theme and the root navigator,
// whose home page is the main screen. Closing its window while a write is
// under way waits for the write to finish its own steps, then closes.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto Title = "VX GROUP";

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    vx::Navigator *navigator() const { return m_navigator; }

protected:
    bool event(QEvent *event) override;

private:
    vx::Navigator *m_navigator;
};
