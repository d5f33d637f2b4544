#pragma once

#include "core/async_wait.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace vx::data {

// One writer of a downloaded table at a time, in every module. A download
// holds the lock of each table it replaces from its request to its commit; a
// local write to such a table (a staff addition, a status record, an order's
// status) takes the same lock after the backend has answered and holds it
// until its rows are written. So a download's commit never wipes a change
// made while it was under way: the change waits for the commit and is
// written over it. Two downloads of the same table (the hotel hub's on-entry
// download and its orders group both fill donhang) never interleave either.
//
// Table names are compared in lower case, the way SQLite compares them.
vx::KeyedLocks &tableLocks();

using TableLock = vx::KeyedLocks::Guard;
using TableLocks = std::vector<TableLock>;

// Waits until nobody holds `table`, then holds it (`co_await`).
vx::KeyedLocks::Acquire lockTable(QString table);

// Holds every table of `tables`, taken one after the other in name order, so
// that two writers of overlapping sets never wait for each other crosswise.
// Never take a second set while holding one: take them all in one call.
QCoro::Task<TableLocks> lockTables(QStringList tables);

// Whether `table` holds a row whose `column` is `value`. A record added after
// the backend took it may find itself already there, brought by the download
// it waited for; a table without a key of its own would otherwise hold it
// twice. `table` and `column` are the caller's constants.
QCoro::Task<bool> holdsRow(QString table, QString column, QVariant value);

} // namespace vx::data
