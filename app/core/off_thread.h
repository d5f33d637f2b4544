#pragma once

// Work run on a worker thread while the calling coroutine waits, its result
// (or what it threw, rethrown as itself) handed back on the calling thread.
// The work must touch no object of the calling thread: it gets its inputs by
// value and gives its result (if any) by value. Every piece of work of the
// program that runs on a worker goes through here, or at least onto
// offThreadPool(), never onto the toolkit's global pool.

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

namespace vx {

// The workers of runOffThread: a pool of their own, so that long work never
// holds the toolkit's shared pool (the raster painter fills large areas on
// it and waits for them).
QThreadPool *offThreadPool();

template <class Work> QCoro::Task<std::invoke_result_t<Work>> runOffThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    constexpr bool givesNothing = std::is_void_v<Result>;
    struct Outcome {
        std::optional<std::conditional_t<givesNothing, std::monostate, Result>> value;
        std::exception_ptr failure;
    };
    QFuture<Outcome> running = QtConcurrent::run(offThreadPool(), [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (givesNothing) {
                work();
                outcome.value.emplace();
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await running;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (givesNothing)
        co_return;
    else
        co_return std::move(*outcome.value);
}

} // namespace vx
