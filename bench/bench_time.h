#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <ctime>

namespace vx::bench {

// The time since `t` started, in milliseconds.
inline double elapsedMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The fastest of `runs` calls of `f`, in milliseconds.
template <class F> double bestMs(int runs, F &&f)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, elapsedMs(t));
    }
    return best;
}

// The CPU time the calling thread has spent so far, in milliseconds.
inline double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace vx::bench
