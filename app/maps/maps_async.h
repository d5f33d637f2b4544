#pragma once

#include <QCoreApplication>
#include <QCoroTask>

namespace vx::maps {

// Runs a task to its end without anyone awaiting it; its own code catches
// and reports its failures.
inline void detach(QCoro::Task<> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

} // namespace vx::maps
