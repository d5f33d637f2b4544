#pragma once

// Work run on a worker thread while the calling coroutine waits, its result
// (or what it threw, rethrown as itself) handed back on the calling thread.
// The work must touch no object of the calling thread: it gets its inputs by
// value and gives its result by value.

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <optional>
#include <type_traits>

namespace vx {

// The workers of runOffThread: a pool of their own, so that long work never
// holds the toolkit's shared pool (the raster painter fills large areas on
// it and waits for them).
QThreadPool *offThreadPool();

template <class Work> QCoro::Task<std::invoke_result_t<Work>> runOffThread(Work work)
{
    using Result = std::invoke_result_t<Work>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr failure;
    };
    QFuture<Outcome> running = QtConcurrent::run(offThreadPool(), [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await running;
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    co_return std::move(*outcome.value);
}

} // namespace vx
