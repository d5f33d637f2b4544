#pragma once

#include "core/async_wait.h"

#include <QString>

namespace vx::hotel {

// One download of a table at a time: the on-entry download and the orders
// group both clear and fill donhang, and interleaved they would clash on its
// key. A download holds its table's lock from its request to its commit.
vx::KeyedLocks &tableLocks();

using TableLock = vx::KeyedLocks::Guard;

// Waits until no other download holds `table`, then holds it (`co_await`).
inline vx::KeyedLocks::Acquire lockTable(QString table) { return tableLocks().lock(std::move(table)); }

} // namespace vx::hotel
