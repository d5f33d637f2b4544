#include "data/table_lock.h"

namespace vx::data {

vx::KeyedLocks &tableLocks()
{
    static vx::KeyedLocks locks;
    return locks;
}

vx::KeyedLocks::Acquire lockTable(QString table)
{
    return tableLocks().lock(table.toLower());
}

QCoro::Task<TableLocks> lockTables(QStringList tables)
{
    for (QString &table : tables)
        table = table.toLower();
    tables.sort();
    tables.removeDuplicates();
    TableLocks held;
    held.reserve(tables.size());
    for (const QString &table : tables) {
        TableLock lock = co_await lockTable(table);
        held.push_back(std::move(lock));
    }
    co_return held;
}

} // namespace vx::data
