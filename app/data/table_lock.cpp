/*
 * Serialises writers of the same table through one set of keyed locks shared by the whole process,
 * and checks whether a row is already stored.
 */
#include "data/table_lock.h"

#include "data/db_helper.h"
#include "data/sqlite.h"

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
    // Lowering the names first lets "DonHang" and "donhang" fold into one; a key left in twice
    // would make this call wait for itself.
    tables.removeDuplicates();
    TableLocks held;
    held.reserve(tables.size());
    for (const QString &table : tables) {
        TableLock lock = co_await lockTable(table);
        held.push_back(std::move(lock));
    }
    co_return held;
}

QCoro::Task<bool> holdsRow(QString table, QString column, QVariant value)
{
    // In SQL "= NULL" matches no row, so the answer is false without a query.
    if (!value.isValid() || value.isNull())
        co_return false;
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                            .arg(sqlite::quoteIdentifier(table), sqlite::quoteIdentifier(column));
    const QList<QVariantMap> found
        = co_await DBHelper::instance().rawQuery(sql, QVariantList { value });
    co_return !found.isEmpty();
}

} // namespace vx::data
