#pragma once

#include <QCoreApplication>
#include <QCoroTask>

namespace vx {

// Runs a screen's coroutine to its end without a waiting caller; the
// coroutine itself catches and reports its failures.
inline void detach(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

} // namespace vx
