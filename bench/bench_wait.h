#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>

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

} // namespace vx::bench
