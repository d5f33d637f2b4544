// The waits that resume their coroutine exactly once: the per-key lock and
// the single-shot signal wait.
#include <QLineEdit>

#include "core/async_wait.h"
#include "core/clock.h"
#include "core/detach.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

// Holds `key` until `release` becomes true, recording its turn in `order`.
QCoro::Task<> holdUntil(vx::KeyedLocks &locks, QString key, QString name, QStringList &order,
    const bool &release, int &resumes)
{
    vx::KeyedLocks::Guard guard = co_await locks.lock(key);
    ++resumes;
    order << name;
    while (!release) {
        co_await vx::Delay::current().wait(std::chrono::milliseconds(1));
    }
}

class AsyncWait : public AppTest { };

} // namespace

TEST_F(AsyncWait, TheLockHandsAKeyToEachWaiterOnceInTurnAndWakesNoWaiterOfAnotherKey)
{
    vx::KeyedLocks locks;
    QStringList order;
    bool releaseA = false, releaseB = false, releaseC = false, releaseOther = false;
    int resumesA = 0, resumesB = 0, resumesC = 0, resumesOther = 0;
    vx::detach(holdUntil(locks, "donhang", "A", order, releaseA, resumesA));
    vx::detach(holdUntil(locks, "donhang", "B", order, releaseB, resumesB));
    vx::detach(holdUntil(locks, "donhang", "C", order, releaseC, resumesC));
    vx::detach(holdUntil(locks, "chitietdon", "X", order, releaseOther, resumesOther));
    EXPECT_EQ(order, (QStringList {"A", "X"}));
    EXPECT_EQ(locks.waiting("donhang"), 2);

    // Two releases in one turn (another key's and this key's): B is handed
    // the key once, C stays waiting, nobody is woken twice.
    releaseOther = true;
    releaseA = true;
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3 && !locks.isLocked("chitietdon"); }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(order, (QStringList {"A", "X", "B"}));
    EXPECT_TRUE(locks.isLocked("donhang"));

    releaseB = true;
    releaseC = true;
    ASSERT_TRUE(waitUntil([&] { return !locks.isLocked("donhang"); }));
    EXPECT_EQ(order, (QStringList {"A", "X", "B", "C"}));
    EXPECT_EQ((std::vector {resumesA, resumesB, resumesC, resumesOther}), (std::vector {1, 1, 1, 1}));
    EXPECT_EQ(locks.waiting("donhang"), 0);
}

TEST_F(AsyncWait, ASignalWaitResumesOnceWithTheFirstEmissionOrWithNothingWhenTheSenderGoesOrTimeRunsOut)
{
    int resumes = 0;
    std::optional<QString> got;
    auto *emitter = new QLineEdit;
    auto first = [&]() -> QCoro::Task<> {
        got = co_await vx::nextSignal(emitter, &QLineEdit::textChanged);
        ++resumes;
    };
    vx::detach(first());
    // Two emissions before the wake-up runs: one resume, with the first value.
    emitter->setText("1");
    emitter->setText("2");
    EXPECT_EQ(resumes, 0) << "never resumed from inside the emitter";
    ASSERT_TRUE(waitUntil([&] { return resumes > 0; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(got, "1");

    // Several arguments come as a tuple.
    std::optional<std::tuple<int, int>> pair;
    auto second = [&]() -> QCoro::Task<> {
        pair = co_await vx::nextSignal(emitter, &QLineEdit::cursorPositionChanged);
        ++resumes;
    };
    vx::detach(second());
    emitter->setCursorPosition(0);
    ASSERT_TRUE(waitUntil([&] { return resumes == 2; }));
    EXPECT_EQ(pair, std::make_tuple(1, 0));

    // The sender is destroyed first: resumed once, with nothing.
    got = "7";
    auto third = [&]() -> QCoro::Task<> {
        got = co_await vx::nextSignal(emitter, &QLineEdit::textChanged);
        ++resumes;
    };
    vx::detach(third());
    delete emitter;
    ASSERT_TRUE(waitUntil([&] { return resumes == 3; }));
    EXPECT_EQ(got, std::nullopt);

    // Already gone: at once, with nothing.
    QPointer<QLineEdit> gone;
    auto fourth = [&]() -> QCoro::Task<> {
        got = co_await vx::nextSignal(gone.data(), &QLineEdit::textChanged);
        ++resumes;
    };
    got = "7";
    vx::detach(fourth());
    EXPECT_EQ(resumes, 4);
    EXPECT_EQ(got, std::nullopt);

    // The time-out ends the wait; a later emission wakes nothing.
    QLineEdit late;
    auto fifth = [&]() -> QCoro::Task<> {
        got = co_await vx::nextSignal(&late, &QLineEdit::textChanged, std::chrono::milliseconds(5));
        ++resumes;
    };
    got = "7";
    vx::detach(fifth());
    ASSERT_TRUE(waitUntil([&] { return resumes == 5; }));
    EXPECT_EQ(got, std::nullopt);
    late.setText("3");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(resumes, 5);
}
