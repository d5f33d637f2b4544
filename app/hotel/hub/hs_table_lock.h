#pragma once

#include "core/async_wait.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <vector>

namespace vx::hotel {

// One writer of a downloaded table at a time: the on-entry download and the
// orders group both clear and fill donhang, and interleaved they would clash
// on its key. A download holds its table's lock from its request to its
// commit; a local write to a table that a download replaces (a status, a
// batch's quantity, a product) takes the same lock, so a download's commit
// never puts back the rows from before the user's change.
vx::KeyedLocks &tableLocks();

using TableLock = vx::KeyedLocks::Guard;

// Waits until no other download holds `table`, then holds it (`co_await`).
inline vx::KeyedLocks::Acquire lockTable(QString table) { return tableLocks().lock(std::move(table)); }

// Holds every table of `tables`, taken in name order so that two writers of
// the same tables never wait for each other crosswise.
inline QCoro::Task<std::vector<TableLock>> lockTables(QStringList tables)
{
    tables.sort();
    tables.removeDuplicates();
    std::vector<TableLock> held;
    for (const QString &table : tables) {
        TableLock lock = co_await lockTable(table);
        held.push_back(std::move(lock));
    }
    co_return held;
}

} // namespace vx::hotel
