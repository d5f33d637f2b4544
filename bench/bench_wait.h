#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>
#include <optional>

namespace vx::bench {

// Runs `task` to its end on this thread's event loop.
inline void waitFor(QCoro::Task<> &&task)
{
    bool done = false;
    auto runner = [&](QCoro::Task<> t) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    };
    auto t = runner(std::move(task));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Runs `task` to its end on this thread's event loop and gives its value.
template <class T> T waitFor(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    auto runner = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
    auto t = runner();
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

} // namespace vx::bench
