/*
 * Reads, adds to and clears the tables KhachHang and KhachHangContact through the shared DBHelper.
 * Reads turn the rows of a SELECT into records, and inserts pass the columns of the model's toMap.
 * Clearing and inserting are separate calls, so a reload has to finish the clear before its first
 * insert, or the new rows go too.
 */
#include "data/tables/customers_tables.h"

#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

namespace vx::data {

QCoro::Task<QList<KhachHangModel>> CustomersTables::getAllKhachHang()
{
    co_return co_await rawQueryRecords<KhachHangModel>(QStringLiteral("SELECT * FROM KhachHang"));
}

QCoro::Task<qint64> CustomersTables::insertKhachHang(KhachHangModel model)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("KhachHang"), model.toMap());
}

QCoro::Task<> CustomersTables::clearKhachHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("KhachHang"));
    ops::log(QStringLiteral("Cleared KhachHang table"));
}

QCoro::Task<QList<KhachHangContactModel>> CustomersTables::getAllKhachHangContact()
{
    co_return co_await rawQueryRecords<KhachHangContactModel>(QStringLiteral("SELECT * FROM KhachHangContact"));
}

QCoro::Task<QList<KhachHangContactModel>> CustomersTables::getContactsByCustomerUid(QString customerUid)
{
    // SQLite ignores case in table names, so this is the same table as KhachHangContact above. A
    // uid without contacts gives an empty list.
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM khachhangcontact WHERE boPhan = ?"), ops::args(customerUid));
    co_return readRecords<KhachHangContactModel>(rows);
}

QCoro::Task<qint64> CustomersTables::insertKhachHangContact(KhachHangContactModel model)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("KhachHangContact"), model.toMap());
}

QCoro::Task<> CustomersTables::clearKhachHangContactTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("KhachHangContact"));
    ops::log(QStringLiteral("Cleared KhachHangContact table"));
}

} // namespace vx::data
