/*
 * Supplies the time, timed waits and random bytes through three shared slots that tests can
 * refill. Each slot is filled with its default on first use; current() hands out a plain reference
 * to the object in it and setCurrent swaps that object. The reference does not keep the object
 * alive, so fetch it again after a swap.
 */
#include "core/clock.h"

#include <QCoroTimer>
#include <QTimer>
#include <chrono>
#include <openssl/rand.h>

#include "core/errors.h"

namespace vx {
namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 microsecondsSinceEpoch() const override
    {
        using namespace std::chrono;
        // Reads the clock directly, because the base class version goes through milliseconds and
        // leaves the last three digits zero.
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

class TimerDelay final : public Delay {
public:
    QCoro::Task<> wait(std::chrono::milliseconds duration) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(duration);
        co_await timer;
    }
    std::chrono::milliseconds scaled(std::chrono::milliseconds duration) const override
    {
        return duration;
    }
};

class CryptoRandom final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        QByteArray out(count, Qt::Uninitialized);
        // A zero count skips the draw and gives an empty array; a failed draw throws, so unfilled
        // bytes never reach the caller.
        if (count > 0
            && RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
            throw Error(QStringLiteral("Không lấy được số ngẫu nhiên an toàn từ hệ thống"));
        return out;
    }
};

std::shared_ptr<Clock> &clockSlot()
{
    static std::shared_ptr<Clock> slot = std::make_shared<SystemClock>();
    return slot;
}
std::shared_ptr<Delay> &delaySlot()
{
    static std::shared_ptr<Delay> slot = std::make_shared<TimerDelay>();
    return slot;
}
std::shared_ptr<RandomSource> &randomSlot()
{
    static std::shared_ptr<RandomSource> slot = std::make_shared<CryptoRandom>();
    return slot;
}

} // namespace

Clock &Clock::current() { return *clockSlot(); }
void Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

Delay &Delay::current() { return *delaySlot(); }
void Delay::setCurrent(std::shared_ptr<Delay> delay)
{
    delaySlot() = delay ? std::move(delay) : std::make_shared<TimerDelay>();
}

RandomSource &RandomSource::current() { return *randomSlot(); }
void RandomSource::setCurrent(std::shared_ptr<RandomSource> random)
{
    randomSlot() = random ? std::move(random) : std::make_shared<CryptoRandom>();
}

QString localIsoTimestamp(qint64 microsecondsSinceEpoch)
{
    // Rounds down before 1970 too, so the remainder stays within 0 to 999: -1500 gives -2 ms and
    // 500 microseconds, where plain division would give -1 and -500.
    const qint64 ms = microsecondsSinceEpoch >= 0 ? microsecondsSinceEpoch / 1000
                                                  : -((-microsecondsSinceEpoch + 999) / 1000);
    const int micros = int(microsecondsSinceEpoch - ms * 1000);
    QString text = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // Padded to three digits so that they extend the milliseconds: 7 after .123 reads .123007.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QCoro::Task<> ScaledDelay::wait(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(scaled(duration));
    co_await timer;
}

std::chrono::milliseconds ScaledDelay::scaled(std::chrono::milliseconds duration) const
{
    // Fractions are cut off and negatives become zero: 1000 ms with factor 400 waits 2 ms, 5 ms
    // with factor 10 waits 0.
    return std::chrono::milliseconds(qMax<qint64>(0, qint64(duration.count() / m_factor)));
}

} // namespace vx
