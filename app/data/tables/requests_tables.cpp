/*
 * Counts, fills, clears and reads the three Brisko tables, and updates jobs by their id. The
 * public methods pick a table constant and a record type, and the helpers in requestsOps do the
 * shared work. Counts, clears and reads hand on the helper's task without being coroutines
 * themselves, while inserts and the update await DBHelper so that their row map stays alive in the
 * coroutine. Failures are not caught here and reach whoever awaits the task.
 */
#include "data/tables/requests_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

namespace ops = vx::data::ops;

namespace requestsOps {

const QString YeuCau = QStringLiteral("Brisko_YeuCau");
const QString CongViec = QStringLiteral("Brisko_CongViec");
const QString TaiKhoan = QStringLiteral("Brisko_TaiKhoan");

// SQL cannot bind a table name as a parameter, so it is joined into the text. Pass the constants
// above, never text from a user or a reply.
QCoro::Task<qint64> countRows(const QString &table) { return ops::count(QStringLiteral("SELECT COUNT(*) as count FROM ") + table); }

// The reference is used again after the await, for the log line, so the string must outlive the
// task. The namespace constants do; a temporary would not. The line is logged only when the clear
// did not throw.
QCoro::Task<> clear(const QString &table)
{
    co_await vx::data::DBHelper::instance().clearTable(table);
    ops::log(QStringLiteral("Cleared %1 table").arg(table));
}

// M must be the record type that matches the table's columns; nothing here checks that the two
// belong together. The query has no ORDER BY, so callers must not rely on the order of the rows.
template<class M>
QCoro::Task<QList<M>> readAll(const QString &table)
{
    const QString sql = QStringLiteral("SELECT * FROM ") + table;
    co_return co_await vx::data::rawQueryRecords<M>(sql);
}

} // namespace requestsOps

QCoro::Task<qint64> vx::data::RequestsTables::getBriskoYeuCauCount() { return requestsOps::countRows(requestsOps::YeuCau); }
QCoro::Task<qint64> vx::data::RequestsTables::getBriskoCongViecCount() { return requestsOps::countRows(requestsOps::CongViec); }
QCoro::Task<qint64> vx::data::RequestsTables::getBriskoTaiKhoanCount() { return requestsOps::countRows(requestsOps::TaiKhoan); }

QCoro::Task<qint64> vx::data::RequestsTables::insertBriskoYeuCau(BriskoYeuCauModel record)
{
    const vx::data::ColumnMap row = record.toMap();
    co_return co_await vx::data::DBHelper::instance().insert(requestsOps::YeuCau, row);
}
QCoro::Task<qint64> vx::data::RequestsTables::insertBriskoCongViec(BriskoCongViecModel record)
{
    const vx::data::ColumnMap row = record.toMap();
    co_return co_await vx::data::DBHelper::instance().insert(requestsOps::CongViec, row);
}
QCoro::Task<qint64> vx::data::RequestsTables::insertBriskoTaiKhoan(BriskoTaiKhoanModel record)
{
    const vx::data::ColumnMap row = record.toMap();
    co_return co_await vx::data::DBHelper::instance().insert(requestsOps::TaiKhoan, row);
}

QCoro::Task<> vx::data::RequestsTables::clearBriskoYeuCauTable() { return requestsOps::clear(requestsOps::YeuCau); }
QCoro::Task<> vx::data::RequestsTables::clearBriskoCongViecTable() { return requestsOps::clear(requestsOps::CongViec); }
QCoro::Task<> vx::data::RequestsTables::clearBriskoTaiKhoanTable() { return requestsOps::clear(requestsOps::TaiKhoan); }

QCoro::Task<QList<BriskoYeuCauModel>> vx::data::RequestsTables::getAllBriskoYeuCau() { return requestsOps::readAll<BriskoYeuCauModel>(requestsOps::YeuCau); }
QCoro::Task<QList<BriskoCongViecModel>> vx::data::RequestsTables::getAllBriskoCongViec()
{
    return requestsOps::readAll<BriskoCongViecModel>(requestsOps::CongViec);
}
QCoro::Task<QList<BriskoTaiKhoanModel>> vx::data::RequestsTables::getAllBriskoTaiKhoan()
{
    return requestsOps::readAll<BriskoTaiKhoanModel>(requestsOps::TaiKhoan);
}

// Writes the same column map that insertBriskoCongViec stores, so this replaces the columns toMap
// gives and is not a partial edit. As the table has no key, a job stored twice under one
// LichLamViecID has both rows changed.
QCoro::Task<qint64> vx::data::RequestsTables::updateBriskoCongViec(BriskoCongViecModel record)
{
    // A null id binds NULL, which "= ?" never matches.
    const QVariantList args{record.lichLamViecID ? QVariant(*record.lichLamViecID) : QVariant()};
    const vx::data::ColumnMap row = record.toMap();
    co_return co_await vx::data::DBHelper::instance().update(requestsOps::CongViec, row, QStringLiteral("LichLamViecID = ?"), args);
}
