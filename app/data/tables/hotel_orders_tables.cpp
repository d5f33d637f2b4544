#include "data/tables/hotel_orders_tables.h"

#include "data/db_helper.h"
#include "data/tables/table_support.h"

namespace vx::data {

QCoro::Task<QList<DonHangModel>> HotelOrdersTables::getAllDonHang()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("donhang"));
    co_return readRecords<DonHangModel>(rows);
}

QCoro::Task<std::optional<DonHangModel>> HotelOrdersTables::getDonHangBySoPhieu(QString soPhieu)
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("donhang"), QStringLiteral("soPhieu = ?"),
                                                          ops::args(soPhieu));
    co_return ops::firstRecord<DonHangModel>(rows);
}

QCoro::Task<> HotelOrdersTables::updateDonHangStatus(QString soPhieu, QString trangThai)
{
    ColumnMap status;
    status.append(QStringLiteral("trangThai"), trangThai);
    co_await DBHelper::instance().update(QStringLiteral("donhang"), std::move(status),
                                         QStringLiteral("soPhieu = ?"), ops::args(soPhieu));
}

QCoro::Task<> HotelOrdersTables::clearDonHangTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("donhang"));
}

QCoro::Task<QList<ChiTietDonModel>> HotelOrdersTables::getChiTietDonBySoPhieu(QString soPhieu)
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("chitietdon"),
                                                          QStringLiteral("soPhieu = ?"), ops::args(soPhieu));
    co_return readRecords<ChiTietDonModel>(rows);
}

QCoro::Task<QList<ChiTietDonModel>> HotelOrdersTables::getAllChiTietDon()
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("chitietdon"));
    co_return readRecords<ChiTietDonModel>(rows);
}

QCoro::Task<QList<QVariantMap>> HotelOrdersTables::getCompletedOrderItems()
{
    co_return co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM chitietdon WHERE duyet = ? AND soLuongYeuCau > 0 AND idHang IS NOT NULL"),
        ops::args(QStringLiteral("Hoàn thành")));
}

QCoro::Task<QStringList> HotelOrdersTables::getAllBranches()
{
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT DISTINCT chiNhanh FROM chitietdon WHERE chiNhanh IS NOT NULL"));
    QStringList out;
    for (const QVariantMap &row : rows) {
        const QString branch = value::textForm(row.value(QStringLiteral("chiNhanh")));
        if (!branch.isEmpty() && !out.contains(branch))
            out << branch;
    }
    co_return out;
}

QCoro::Task<> HotelOrdersTables::clearChiTietDonTable()
{
    co_await DBHelper::instance().clearTable(QStringLiteral("chitietdon"));
    ops::log(QStringLiteral("DBHelper: Cleared all records from chitietdon table."));
}

QCoro::Task<qint64> HotelOrdersTables::insertGiaoHang(ColumnMap values)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("GiaoHang"), std::move(values), Conflict::None);
}

QCoro::Task<qint64> HotelOrdersTables::insertGiaoHang(QVariantMap values)
{
    co_return co_await DBHelper::instance().insert(QStringLiteral("GiaoHang"), values, Conflict::None);
}

QCoro::Task<> HotelOrdersTables::updateGiaoHang(GiaoHangModel model)
{
    co_await DBHelper::instance().update(QStringLiteral("giaohang"), model.toMap(), QStringLiteral("UID = ?"),
                                         ops::args(ops::optText(model.uid)));
}

QCoro::Task<std::optional<GiaoHangModel>> HotelOrdersTables::getGiaoHangByUID(QString uid)
{
    const auto rows =
        co_await DBHelper::instance().query(QStringLiteral("giaohang"), QStringLiteral("UID = ?"), ops::args(uid));
    if (rows.isEmpty())
        co_return std::nullopt;
    // The row carries the capitalised columns; read it under the record's keys,
    // or every field would come back empty. Ngay (DATE) and Gio (TIME) give
    // digit-only text back as numbers: read as their text.
    co_return GiaoHangModel::fromMap(GiaoHangModel::keysFromRow(
        storedRowForRecord<GiaoHangModel>(rows.first(), QStringLiteral("giaohang"))));
}

QCoro::Task<QList<QVariantMap>> HotelOrdersTables::getGiaoHangBySoPhieu(QString soPhieu)
{
    co_return co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM GiaoHang WHERE SoPhieu = ? ORDER BY Ngay DESC, Gio DESC"), ops::args(soPhieu));
}

} // namespace vx::data
