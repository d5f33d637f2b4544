/*
 * Waits until a widget's window is exposed, then runs a callback once from the event loop. The
 * watcher is a child of the widget, so it goes when the widget goes and the callback is dropped
 * with it. It moves from the widget's Show event to the window's Expose event, passing over a step
 * already reached, and fire() then ends the watching and queues the call.
 */
#include "ui/first_frame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vx::ui {
namespace {

class FirstFrameWatcher final : public QObject {
public:
    FirstFrameWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget)
        , m_widget(widget)
        , m_callback(std::move(callback))
    {
        widget->installEventFilter(this);
        // A widget already visible may send no further Show, so its window is looked up at once.
        if (widget->isVisible())
            watchWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show)
            watchWindow();
        else if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed())
            fire();
        // Events are only observed; returning false lets them reach their target.
        return false;
    }

private:
    void watchWindow()
    {
        QWidget *top = m_widget ? m_widget->window() : nullptr;
        QWindow *handle = top ? top->windowHandle() : nullptr;
        if (!handle)
            return; // shown inside a window not yet made: its Show comes again
        if (handle->isExposed()) {
            fire();
            return;
        }
        // The widget may be shown again in another window, so the filter moves to the latest one.
        if (m_window != handle) {
            if (m_window)
                m_window->removeEventFilter(this);
            m_window = handle;
            m_window->installEventFilter(this);
        }
    }

    void fire()
    {
        if (!m_callback || m_fired)
            return;
        // Set before the queued call runs, so that another expose cannot queue a second one.
        m_fired = true;
        if (m_widget)
            m_widget->removeEventFilter(this);
        if (m_window)
            m_window->removeEventFilter(this);
        // After the expose has been handled: the window's frame is drawn by then.
        QTimer::singleShot(0, this, [this] {
            // The callback is moved to a local and deleteLater() comes first because the callback
            // may delete the widget and this watcher with it; no member is touched afterwards.
            auto callback = std::move(m_callback);
            m_callback = nullptr;
            deleteLater();
            if (callback)
                callback();
        });
    }

    QPointer<QWidget> m_widget;
    QPointer<QWindow> m_window;
    std::function<void()> m_callback;
    bool m_fired = false;
};

} // namespace

void afterFirstFrame(QWidget *widget, std::function<void()> callback)
{
    if (widget && callback)
        new FirstFrameWatcher(widget, std::move(callback));
}

} // namespace vx::ui
