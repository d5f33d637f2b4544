#pragma once

#include <QTimer>
#include <chrono>
#include <memory>

#include "core/clock.h"

namespace vx::test {

// A delay that holds one nominal duration until the test lets it pass, so a
// test can look at the state in between however slow the machine is; every
// other duration is divided by `factor` as ScaledDelay does.
//   - wait(held) parks until release();
//   - scaled(held) is Parked: a timer started with it does not fire on its
//     own; the test fires it with fireParkedTimers().
class HeldDelay final : public Delay {
public:
    static constexpr std::chrono::milliseconds Parked { std::chrono::hours(1) + std::chrono::milliseconds(7) };

    HeldDelay(std::chrono::milliseconds held, double factor);
    QCoro::Task<> wait(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const override;

    // Waits of the held duration that have begun and not been released.
    int parked() const { return m_state->parked; }
    // Lets every parked wait end.
    void release() { ++m_state->releases; }
    // Fires at the next turn of the event loop every active timer under
    // `owner` that was started with a held duration; returns how many.
    static int fireParkedTimers(QObject *owner);

private:
    struct State {
        int parked = 0;
        int releases = 0;
    };
    std::chrono::milliseconds m_held;
    ScaledDelay m_scaled;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace vx::test
