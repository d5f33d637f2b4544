#include "data/tables/customers_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"

namespace vx::data {

QCoro::Task<QList<KhachHangModel>> CustomersTables::getAllKhachHang()
{
    const auto rows = co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM KhachHang"));
    co_return readRecords<KhachHangModel>(rows);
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
    const auto rows = co_await DBHelper::instance().rawQuery(QStringLiteral("SELECT * FROM KhachHangContact"));
    co_return readRecords<KhachHangContactModel>(rows);
}

QCoro::Task<QList<KhachHangContactModel>> CustomersTables::getContactsByCustomerUid(QString customerUid)
{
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
