#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QCoroTask>
#include <chrono>
#include <memory>

namespace vx {

// The time of day. Replaceable so tests can fix "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Microseconds since 1970-01-01 UTC. A clock that only knows milliseconds
    // leaves the sub-millisecond part zero.
    virtual qint64 microsecondsSinceEpoch() const { return now().toMSecsSinceEpoch() * 1000; }

    static Clock &current();
    // Installs a clock for the rest of the run (tests); nullptr restores the system clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

// Waiting. Replaceable so tests run timers of seconds or hours in milliseconds.
class Delay {
public:
    virtual ~Delay() = default;
    virtual QCoro::Task<> wait(std::chrono::milliseconds duration) = 0;
    // The interval a QTimer should use for a nominal duration.
    virtual std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const = 0;

    static Delay &current();
    static void setCurrent(std::shared_ptr<Delay> delay);
};

// Randomness for ids, nonces and IVs. The default draws from the system's
// cryptographic source.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual QByteArray bytes(int count) = 0;

    static RandomSource &current();
    static void setCurrent(std::shared_ptr<RandomSource> random);
};

// Local wall-clock time as ISO 8601 text without a zone designator:
// "yyyy-MM-ddTHH:mm:ss.mmm", plus three more digits only when the
// microseconds within the millisecond are not zero.
QString localIsoTimestamp(qint64 microsecondsSinceEpoch);

// Delay that divides every duration by a factor (tests).
class ScaledDelay final : public Delay {
public:
    explicit ScaledDelay(double factor) : m_factor(factor) {}
    QCoro::Task<> wait(std::chrono::milliseconds duration) override;
    std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const override;

private:
    double m_factor;
};

} // namespace vx
