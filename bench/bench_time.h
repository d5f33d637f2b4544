#pragma once

#include <QElapsedTimer>
#include <algorithm>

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

} // namespace vx::bench
