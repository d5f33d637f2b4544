/*
 * Stores and reads attendance records in three local tables, turning models into rows on the way
 * in and rows into models on the way out. The methods keep no state: each one pairs a table name
 * with a condition and hands both to DBHelper or to the record reader. None of them takes a table
 * lock itself, so a writer that must not interleave with a download holds the lock around the
 * call.
 */
#include "data/tables/attendance_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

namespace vx::data {

namespace attendance_sql {

const QString ChamCong = QStringLiteral("ChamCong");
const QString ChamCongLS = QStringLiteral("ChamCongLS");
const QString VangNghiTca = QStringLiteral("ChamCongVangNghiTca");
// Each condition has a single "?", so the argument list passed with it must hold exactly one
// value.
const QString ByUid = QStringLiteral("UID = ?");
const QString ByUser = QStringLiteral("NguoiDung = ?");
const QString ByApprover = QStringLiteral("NguoiDuyet = ?");
// A row counts once, whichever of its halves no approver has seen yet.
const QString UnapprovedCount
    = QStringLiteral("SELECT COUNT(*) as count FROM ChamCongLS WHERE NguoiDung = ? AND "
                     "(TrangThaiBatDau = 'Chưa xem' OR TrangThaiKetThuc = 'Chưa xem')");

} // namespace attendance_sql

QCoro::Task<> AttendanceTables::batchInsertChamCong(QList<ChamCongModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        attendance_sql::ChamCong, ops::rowsOf(records));
}

// Rows are read straight into records, without a map per row. One row that does not read fails the
// whole call, so a caller never gets a partial list.
QCoro::Task<QList<ChamCongModel>> AttendanceTables::getChamCongByNguoiDung(QString nguoiDung)
{
    const QVariantList args { nguoiDung };
    co_return co_await queryTableRecords<ChamCongModel>(
        attendance_sql::ChamCong, attendance_sql::ByUser, args);
}

QCoro::Task<> AttendanceTables::batchInsertChamCongLS(QList<ChamCongLSModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        attendance_sql::ChamCongLS, ops::rowsOf(records));
}

// No order is asked for, so a caller that needs one must sort the list.
QCoro::Task<QList<ChamCongLSModel>> AttendanceTables::getAllChamCongLS()
{
    co_return co_await queryTableRecords<ChamCongLSModel>(attendance_sql::ChamCongLS);
}

// Goes through row maps, unlike the list reads. The condition carries no limit, so all rows with
// this uid are fetched before one is taken.
QCoro::Task<std::optional<ChamCongLSModel>> AttendanceTables::getChamCongLSByUID(QString uid)
{
    const QVariantList args { uid };
    const auto rows = co_await DBHelper::instance().query(
        attendance_sql::ChamCongLS, attendance_sql::ByUid, args);
    co_return ops::firstRecord<ChamCongLSModel>(rows);
}

// The keys of `values` reach the helper as given, without passing through the model, so they must
// be column names of the table.
QCoro::Task<qint64> AttendanceTables::updateChamCongLS(QString uid, ColumnMap values)
{
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().update(
        attendance_sql::ChamCongLS, std::move(values), attendance_sql::ByUid, args);
}

// With three rows for the user, one unseen in both halves, one only at its end and one in neither,
// the result is 2. A half stored as NULL does not equal the text and adds nothing.
QCoro::Task<qint64> AttendanceTables::getUnapprovedChamCongLSCount(QString nguoiDung)
{
    const QVariantList args { nguoiDung };
    co_return co_await ops::count(attendance_sql::UnapprovedCount, args);
}

QCoro::Task<QList<ChamCongVangNghiTcaModel>> AttendanceTables::getChamCongVangNghiTcaByNguoiDung(
    QString nguoiDung)
{
    const QVariantList args { nguoiDung };
    co_return co_await queryTableRecords<ChamCongVangNghiTcaModel>(
        attendance_sql::VangNghiTca, attendance_sql::ByUser, args);
}

// Same table as the read by NguoiDung, filtered on the other person column; a record naming one
// person in both is found by either.
QCoro::Task<QList<ChamCongVangNghiTcaModel>> AttendanceTables::getChamCongVangNghiTcaByNguoiDuyet(
    QString nguoiDuyet)
{
    const QVariantList args { nguoiDuyet };
    co_return co_await queryTableRecords<ChamCongVangNghiTcaModel>(
        attendance_sql::VangNghiTca, attendance_sql::ByApprover, args);
}

QCoro::Task<QList<ChamCongVangNghiTcaModel>> AttendanceTables::getAllChamCongVangNghiTca()
{
    co_return co_await queryTableRecords<ChamCongVangNghiTcaModel>(attendance_sql::VangNghiTca);
}

QCoro::Task<> AttendanceTables::batchInsertChamCongVangNghiTca(
    QList<ChamCongVangNghiTcaModel> records)
{
    co_await DBHelper::instance().transactionalBatchInsert(
        attendance_sql::VangNghiTca, ops::rowsOf(records));
}

QCoro::Task<> AttendanceTables::insertChamCongVangNghiTca(ChamCongVangNghiTcaModel record)
{
    co_await DBHelper::instance().insert(attendance_sql::VangNghiTca, record.toMap());
}

QCoro::Task<qint64> AttendanceTables::updateChamCongVangNghiTca(QString uid, ColumnMap values)
{
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().update(
        attendance_sql::VangNghiTca, std::move(values), attendance_sql::ByUid, args);
}

// Removes whatever rows carry this uid.
QCoro::Task<qint64> AttendanceTables::deleteChamCongVangNghiTca(QString uid)
{
    const QVariantList args { uid };
    co_return co_await DBHelper::instance().deleteRows(
        attendance_sql::VangNghiTca, attendance_sql::ByUid, args);
}

} // namespace vx::data
