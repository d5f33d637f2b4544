#pragma once

// Waiting for something to become free, or for one emission of a signal,
// without the traps of awaiting a Qt signal directly: QCoro's signal awaiter
// queues one wake-up per emission, so two emissions before the first wake-up
// runs resume the waiting coroutine twice (the second time into a freed
// frame), and every waiter of a shared signal wakes for every emission.
//
// Both waits here resume their coroutine exactly once, on a later turn of the
// event loop (never from inside the emitter), and not at all once the waiting
// frame is gone.

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vx {

namespace async_detail {
// Runs `step` on a later turn of the event loop of the application.
inline void later(std::function<void()> step)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
}
} // namespace async_detail

// One asynchronous lock per key (a table name, say). `co_await locks.lock(k)`
// returns a guard that holds `k` until it is destroyed; a release hands the
// key to the oldest waiter of that key alone, so waiters of other keys are
// never woken and each waiter is resumed once.
class KeyedLocks final {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool granted = false; // the key was handed to it; its resume is posted
        bool gone = false;    // its awaiting frame was destroyed
    };

public:
    class Guard {
    public:
        Guard() = default;
        Guard(Guard &&other) noexcept
            : m_locks(std::exchange(other.m_locks, nullptr)), m_key(std::move(other.m_key))
        {
        }
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                unlock();
                m_locks = std::exchange(other.m_locks, nullptr);
                m_key = std::move(other.m_key);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { unlock(); }

        bool ownsLock() const { return m_locks != nullptr; }
        void unlock()
        {
            if (KeyedLocks *locks = std::exchange(m_locks, nullptr))
                locks->release(m_key);
        }

    private:
        friend class KeyedLocks;
        Guard(KeyedLocks *locks, QString key) : m_locks(locks), m_key(std::move(key)) { }
        KeyedLocks *m_locks = nullptr;
        QString m_key;
    };

    class Acquire {
    public:
        Acquire(KeyedLocks *locks, QString key) : m_locks(locks), m_key(std::move(key)) { }
        Acquire(const Acquire &) = delete;
        Acquire &operator=(const Acquire &) = delete;
        ~Acquire();

        bool await_ready();
        void await_suspend(std::coroutine_handle<> waiting);
        Guard await_resume() { return Guard(m_locks, m_key); }

    private:
        KeyedLocks *m_locks;
        QString m_key;
        std::shared_ptr<Waiter> m_waiter;
    };

    KeyedLocks() = default;
    KeyedLocks(const KeyedLocks &) = delete;
    KeyedLocks &operator=(const KeyedLocks &) = delete;

    // Awaits the key; the guard it gives holds it.
    [[nodiscard]] Acquire lock(QString key) { return Acquire(this, std::move(key)); }
    bool isLocked(const QString &key) const { return m_held.contains(key); }
    int waiting(const QString &key) const;

private:
    void release(const QString &key);

    QSet<QString> m_held;
    QHash<QString, std::deque<std::shared_ptr<Waiter>>> m_waiters;
    // Context of the posted hand-overs: they are dropped with the locks.
    QObject m_context;
};

inline KeyedLocks::Acquire::~Acquire()
{
    if (!m_waiter)
        return;
    m_waiter->gone = true;
    if (m_waiter->granted)
        return; // the posted hand-over passes the key on
    auto found = m_locks->m_waiters.find(m_key);
    if (found == m_locks->m_waiters.end())
        return;
    std::erase(*found, m_waiter);
    if (found->empty())
        m_locks->m_waiters.erase(found);
}

inline bool KeyedLocks::Acquire::await_ready()
{
    if (m_locks->m_held.contains(m_key))
        return false;
    m_locks->m_held.insert(m_key);
    return true;
}

inline void KeyedLocks::Acquire::await_suspend(std::coroutine_handle<> waiting)
{
    m_waiter = std::make_shared<Waiter>();
    m_waiter->handle = waiting;
    m_locks->m_waiters[m_key].push_back(m_waiter);
}

inline int KeyedLocks::waiting(const QString &key) const
{
    const auto found = m_waiters.constFind(key);
    return found == m_waiters.constEnd() ? 0 : int(found->size());
}

inline void KeyedLocks::release(const QString &key)
{
    auto found = m_waiters.find(key);
    if (found == m_waiters.end() || found->empty()) {
        if (found != m_waiters.end())
            m_waiters.erase(found);
        m_held.remove(key);
        return;
    }
    // The key stays held: it passes straight to the oldest waiter.
    std::shared_ptr<Waiter> next = std::move(found->front());
    found->pop_front();
    if (found->empty())
        m_waiters.erase(found);
    next->granted = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this, next, key] {
            if (next->gone)
                release(key);
            else
                next->handle.resume();
        },
        Qt::QueuedConnection);
}

namespace async_detail {

template <typename T> struct SignalArgs;
template <typename C, typename R, typename... A> struct SignalArgs<R (C::*)(A...)> {
    using Tuple = std::tuple<std::remove_cvref_t<A>...>;
};

template <typename Tuple> struct SignalValue {
    using Type = Tuple;
};
template <typename A> struct SignalValue<std::tuple<A>> {
    using Type = A;
};

} // namespace async_detail

// Awaits the next emission of `signal` by `sender`, once. The result holds the
// signal's argument (its arguments as a tuple; an empty tuple for none), or
// nothing when the sender is destroyed first, is already gone, or the time-out
// ends the wait first.
template <typename Sender, typename Signal> class NextSignal {
    using Tuple = typename async_detail::SignalArgs<Signal>::Tuple;

public:
    using Value = typename async_detail::SignalValue<Tuple>::Type;

    NextSignal(Sender *sender, Signal signal, std::chrono::milliseconds timeout)
        : m_sender(sender), m_signal(signal), m_timeout(timeout), m_state(std::make_shared<State>())
    {
    }
    NextSignal(const NextSignal &) = delete;
    NextSignal &operator=(const NextSignal &) = delete;
    ~NextSignal()
    {
        m_state->gone = true;
        m_state->stop();
    }

    bool await_ready() const noexcept { return m_sender.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const std::shared_ptr<State> state = m_state;
        state->handle = waiting;
        state->fired = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(),
            [state](auto &&...args) {
                finish(state, Value(std::forward<decltype(args)>(args)...));
            },
            Qt::DirectConnection);
        state->destroyed = QObject::connect(
            m_sender.data(), &QObject::destroyed, [state] { finish(state, std::nullopt); });
        if (m_timeout.count() >= 0) {
            state->timer = std::make_unique<QTimer>();
            state->timer->setSingleShot(true);
            QObject::connect(
                state->timer.get(), &QTimer::timeout, [state] { finish(state, std::nullopt); });
            state->timer->start(m_timeout);
        }
    }
    std::optional<Value> await_resume() { return std::move(m_state->value); }

private:
    struct State {
        std::coroutine_handle<> handle;
        std::optional<Value> value;
        QMetaObject::Connection fired, destroyed;
        std::unique_ptr<QTimer> timer;
        bool done = false;
        bool gone = false;

        // Ends every way of firing; the lambdas that hold the state go with them.
        void stop()
        {
            QObject::disconnect(fired);
            QObject::disconnect(destroyed);
            if (timer) {
                timer->stop();
                timer.release()->deleteLater();
            }
        }
    };

    static void finish(const std::shared_ptr<State> &state, std::optional<Value> result)
    {
        if (state->done)
            return;
        state->done = true;
        state->value = std::move(result);
        state->stop();
        async_detail::later([state] {
            if (!state->gone)
                state->handle.resume();
        });
    }

    QPointer<Sender> m_sender;
    Signal m_signal;
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<State> m_state;
};

template <typename Sender, typename Signal>
NextSignal<Sender, Signal> nextSignal(
    Sender *sender, Signal signal, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
{
    return NextSignal<Sender, Signal>(sender, signal, timeout);
}

} // namespace vx
