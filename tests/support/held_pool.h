#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <memory>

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

} // namespace vx::test
