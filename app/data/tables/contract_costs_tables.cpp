/*
 * Holds the bodies of the CostLineTable operations, written once and compiled for each line model
 * listed at the end. Each one takes its table name from M::Table, passes the work to the DBHelper
 * singleton and lets exceptions reach the caller.
 */
#include "data/tables/contract_costs_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/download_rows.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace {

template <class M> QString tableOf()
{
    return QString::fromLatin1(M::Table);
}

} // namespace

template <class M> QCoro::Task<> CostLineTable<M>::batchInsert(QList<M> records)
{
    co_await DBHelper::instance().databaseBatchInsert(
        tableOf<M>(), ops::rowsOf(records), /*logCount=*/true);
}

template <class M> QCoro::Task<> CostLineTable<M>::clear()
{
    const QString table = tableOf<M>();
    co_await DBHelper::instance().clearTable(table);
    ops::log(QStringLiteral("Cleared %1 table").arg(table));
}

template <class M> QCoro::Task<> CostLineTable<M>::replace(QVariantList downloaded)
{
    const QString table = tableOf<M>();
    // Conversion comes first so that an exception in it leaves the stored rows as they were.
    const QList<ColumnMap> rows = downloadedRows<M>(downloaded);
    co_await DBHelper::instance().replaceTable(table, rows);
    ops::log(
        QStringLiteral("Replaced %1 with %2 records").arg(table, QString::number(rows.size())));
}

template <class M> QCoro::Task<QList<M>> CostLineTable<M>::byContract(QString hopDongID)
{
    // A table name cannot be a bound parameter, so it is pasted into the text, while the contract
    // id is bound.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE hopDongID = ?").arg(tableOf<M>());
    const QVariantList args = ops::args(hopDongID);
    co_return co_await rawQueryRecords<M>(sql, args);
}

template <class M> QCoro::Task<qint64> CostLineTable<M>::insert(M record)
{
    co_return co_await DBHelper::instance().insert(tableOf<M>(), record.toMap());
}

template <class M> QCoro::Task<qint64> CostLineTable<M>::update(M record)
{
    // The uid of the record picks the rows, so this call cannot give a line another uid.
    co_return co_await DBHelper::instance().update(tableOf<M>(), record.toMap(),
        QStringLiteral("uid = ?"), ops::args(ops::optText(record.uid)));
}

template <class M> QCoro::Task<qint64> CostLineTable<M>::remove(QString uid)
{
    co_return co_await DBHelper::instance().deleteRows(
        tableOf<M>(), QStringLiteral("uid = ?"), ops::args(uid));
}

// The bodies are visible only in this file, so every model used elsewhere needs its line here.
// Without it the callers compile but do not link.
template struct CostLineTable<LinkVatTuModel>;
template struct CostLineTable<LinkDinhKyModel>;
template struct CostLineTable<LinkLeTetTCModel>;
template struct CostLineTable<LinkPhuCapModel>;
template struct CostLineTable<LinkNgoaiGiaoModel>;
template struct CostLineTable<LinkMayMocModel>;
template struct CostLineTable<LinkLuongModel>;

} // namespace vx::data
