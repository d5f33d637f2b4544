/*
 * Places, shows and fills a main window it does not own; waitUntilReadyToShow records the opening
 * geometry, which the event filter puts back when the window leaves the maximised state.
 */
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include "platform/window_manager.h"

class QMainWindow;

namespace vx::platform {

// The window manager over the host's QMainWindow.
class LinuxWindowManager final : public QObject, public WindowManager {
public:
    explicit LinuxWindowManager(QMainWindow *window);

    void ensureInitialized() override;
    void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> ready) override;
    void show() override;
    void focus() override;
    void maximize() override;
    bool isMaximized() const override;
    void setContent(QWidget *content) override;
    QWidget *content() const override;
    QWidget *window() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QMainWindow> m_window;
    // Invalid until waitUntilReadyToShow sets it, and the event filter restores nothing before
    // then.
    QRect m_normalGeometry;
};

} // namespace vx::platform
