/*
 * Writes to the chamcongcn table through the shared DBHelper: records are turned into column maps
 * before they are inserted, and an update changes the given columns of the rows with one UID.
 */
#include "data/tables/timesheet_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace timesheet_sql {
const QString ChamCongCN = QStringLiteral("chamcongcn");
const QString ByUid = QStringLiteral("UID = ?");
} // namespace timesheet_sql

QCoro::Task<> TimesheetTables::batchInsertChamCongCN(QList<ChamCongCNModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        timesheet_sql::ChamCongCN, ops::rowsOf(records));
}

QCoro::Task<> TimesheetTables::insertChamCongCN(ChamCongCNModel record)
{
    co_await DBHelper::instance().insert(timesheet_sql::ChamCongCN, record.toMap());
}

QCoro::Task<qint64> TimesheetTables::updateChamCongCN(QString uid, ColumnMap values)
{
    // Built ahead of the co_await, since g++ 12 mishandles a braced list inside one.
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().update(
        timesheet_sql::ChamCongCN, std::move(values), timesheet_sql::ByUid, args);
}

} // namespace vx::data
