#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

#include "core/off_thread.h"
#include "support/test_env.h"

namespace vx::test {

// Every worker of `pool` held until release() (or the end of the scope):
// work handed to the pool meanwhile waits for it, so a test can tell work
// done on a worker from work done on its own thread, and look at the window
// while that work is pending.
class HeldPool final {
public:
    explicit HeldPool(QThreadPool *pool) : m_state(std::make_shared<State>())
    {
        m_state->workers = pool->maxThreadCount();
        for (int i = 0; i < m_state->workers; ++i)
            pool->start([state = m_state] {
                state->running.release();
                state->gate.acquire();
            });
        m_state->running.acquire(m_state->workers);
    }
    ~HeldPool() { release(); }
    HeldPool(const HeldPool &) = delete;
    HeldPool &operator=(const HeldPool &) = delete;

    void release()
    {
        if (!m_released)
            m_state->gate.release(m_state->workers);
        m_released = true;
    }

private:
    struct State {
        int workers = 0;
        QSemaphore running;
        QSemaphore gate;
    };
    std::shared_ptr<State> m_state;
    bool m_released = false;
};

// Where the worker steps of the task that `start` begins run. The painter
// waits for the toolkit's shared pool, so long work must leave it alone:
// with every worker of that pool held the task still ends, and with every
// worker of the program's own pool held it waits for them (it does not do
// its work on the window's thread either).
struct PoolUse {
    bool endsWithSharedPoolHeld = false;
    bool waitsForOwnPool = false;
    std::exception_ptr failure; // what the task threw, the last time it ran
};

inline PoolUse poolUse(const std::function<QCoro::Task<>()> &start)
{
    struct Run {
        bool ended = false;
        std::exception_ptr failure;
    };
    const auto begin = [&start] {
        auto run = std::make_shared<Run>();
        auto watched = [](QCoro::Task<> task, std::shared_ptr<Run> run) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (...) {
                run->failure = std::current_exception();
            }
            run->ended = true;
        };
        QCoro::connect(watched(start(), run), qApp, [] {});
        return run;
    };
    PoolUse use;
    {
        HeldPool shared(QThreadPool::globalInstance());
        const auto run = begin();
        use.endsWithSharedPoolHeld = waitUntil([&] { return run->ended; });
        shared.release();
        waitUntil([&] { return run->ended; });
    }
    {
        HeldPool own(offThreadPool());
        const auto run = begin();
        // It cannot end while the pool is held: watched for a number of
        // turns of the event loop, in which its other steps go on.
        int turns = 0;
        QTimer turning;
        QObject::connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
        turning.start(0);
        waitUntil([&] { return turns >= 200 || run->ended; });
        use.waitsForOwnPool = !run->ended;
        own.release();
        waitUntil([&] { return run->ended; });
        use.failure = run->failure;
    }
    return use;
}

} // namespace vx::test
