/*
 * Parks waits of one duration by polling a shared release counter, and passes other durations on
 * to the scaled delay.
 */
#include "support/held_delay.h"

#include <QCoroTimer>

namespace vx::test {

HeldDelay::HeldDelay(std::chrono::milliseconds held, double factor)
    : m_held(held), m_scaled(factor)
{
}

QCoro::Task<> HeldDelay::wait(std::chrono::milliseconds duration)
{
    if (duration != m_held) {
        co_await m_scaled.wait(duration);
        co_return;
    }
    // The state outlives this delay: a test may install another one while a
    // wait is parked.
    const std::shared_ptr<State> state = m_state;
    // A snapshot of the counter: release() moving it from 0 to 1 frees the waits that saw 0, while
    // a later wait records 1 and parks again.
    const int releases = state->releases;
    ++state->parked;
    while (state->releases == releases) {
        // Awaiting a timer keeps the event loop turning, so the test can go on and call release().
        QTimer tick;
        tick.setSingleShot(true);
        tick.start(1);
        co_await tick;
    }
    --state->parked;
}

std::chrono::milliseconds HeldDelay::scaled(std::chrono::milliseconds duration) const
{
    return duration == m_held ? Parked : m_scaled.scaled(duration);
}

int HeldDelay::fireParkedTimers(QObject *owner)
{
    int fired = 0;
    for (QTimer *timer : owner->findChildren<QTimer *>())
        if (timer->isActive() && timer->intervalAsDuration() == Parked) {
            // Zero replaces the Parked interval, so a second call before the timer fires does not
            // count it again.
            timer->start(0);
            ++fired;
        }
    return fired;
}

} // namespace vx::test
