#include "ui/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vx::ui {

namespace {

class FirstPaintWatcher final : public QObject {
public:
    FirstPaintWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget)
        , m_widget(widget)
        , m_callback(std::move(callback))
    {
        // A child that covers the widget may be painted alone.
        m_watched << widget;
        for (QWidget *child : widget->findChildren<QWidget *>())
            m_watched << child;
        watch(true);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_pending)
            return false;
        watch(false);
        m_pending = true;
        // After this paint has finished and reached the screen.
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            if (!m_widget->isVisible()) {
                // Hidden meanwhile (a page replaced at once): wait until it shows again.
                watch(true);
                return;
            }
            auto callback = std::move(m_callback);
            deleteLater();
            callback();
        });
        return false;
    }

private:
    void watch(bool on)
    {
        for (const QPointer<QWidget> &w : std::as_const(m_watched))
            if (w) {
                if (on)
                    w->installEventFilter(this);
                else
                    w->removeEventFilter(this);
            }
    }

    QWidget *m_widget;
    std::function<void()> m_callback;
    QList<QPointer<QWidget>> m_watched;
    bool m_pending = false;
};

} // namespace

void afterFirstPaint(QWidget *widget, std::function<void()> callback)
{
    new FirstPaintWatcher(widget, std::move(callback));
}

} // namespace vx::ui
