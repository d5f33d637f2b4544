#include "core/running_writes.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <utility>
#include <vector>

namespace vx {
namespace {

struct Waiter {
    QPointer<QObject> context;
    std::function<void()> then;
};

int &count()
{
    static int n = 0;
    return n;
}

std::vector<Waiter> &waiters()
{
    static std::vector<Waiter> list;
    return list;
}

void wakeWaiters()
{
    std::vector<Waiter> woken;
    woken.swap(waiters());
    for (Waiter &w : woken)
        if (w.context)
            // Out of the finishing write's own frame first.
            QTimer::singleShot(0, w.context.data(), std::move(w.then));
}

} // namespace

RunningWrite::RunningWrite() { ++count(); }

RunningWrite::~RunningWrite()
{
    if (--count() == 0)
        wakeWaiters();
}

int runningWrites() { return count(); }

void afterRunningWrites(QObject *context, std::function<void()> then)
{
    waiters().push_back({ context, std::move(then) });
    if (count() == 0)
        wakeWaiters();
}

namespace {

class CloseAfterWrites final : public QObject {
public:
    static constexpr char Name[] = "vxCloseAfterWrites";

    explicit CloseAfterWrites(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(QLatin1String(Name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || runningWrites() == 0)
            return false;
        event->ignore();
        if (!m_waiting) {
            m_waiting = true;
            afterRunningWrites(this, [this] {
                m_waiting = false;
                m_window->close();
            });
        }
        return true;
    }

private:
    QWidget *m_window;
    bool m_waiting = false;
};

} // namespace

void closeAfterRunningWrites(QWidget *window)
{
    if (window
        && !window->findChild<QObject *>(QLatin1String(CloseAfterWrites::Name), Qt::FindDirectChildrenOnly))
        new CloseAfterWrites(window);
}

} // namespace vx
