#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <optional>

#include "data/column_map.h"
#include "data/models/hotel_orders_models.h"

namespace vx::data {

class HotelOrdersTables {
public:
    // Orders (donhang)
    QCoro::Task<QList<DonHangModel>> getAllDonHang();
    QCoro::Task<std::optional<DonHangModel>> getDonHangBySoPhieu(QString soPhieu);
    // Sets trangThai alone; the two update stamps keep their stored values.
    QCoro::Task<> updateDonHangStatus(QString soPhieu, QString trangThai);
    QCoro::Task<> clearDonHangTable();

    // Order lines (chitietdon)
    QCoro::Task<QList<ChiTietDonModel>> getChiTietDonBySoPhieu(QString soPhieu);
    QCoro::Task<QList<ChiTietDonModel>> getAllChiTietDon();
    // The lines of the given orders only, in table order.
    QCoro::Task<QList<ChiTietDonModel>> getChiTietDonOfOrders(QStringList soPhieus);
    // Raw rows of the lines approved as "Hoàn thành" with a quantity and a product.
    QCoro::Task<QList<QVariantMap>> getCompletedOrderItems();
    // Distinct non-empty branch texts in order of first appearance.
    QCoro::Task<QStringList> getAllBranches();
    QCoro::Task<> clearChiTietDonTable();

    // Deliveries (giaohang, keyless: every insert adds a row)
    QCoro::Task<qint64> insertGiaoHang(ColumnMap values);
    QCoro::Task<qint64> insertGiaoHang(QVariantMap values);
    QCoro::Task<> updateGiaoHang(GiaoHangModel model);
    QCoro::Task<std::optional<GiaoHangModel>> getGiaoHangByUID(QString uid);
    // Raw rows keyed by the capitalised columns, newest date and time first.
    QCoro::Task<QList<QVariantMap>> getGiaoHangBySoPhieu(QString soPhieu);
};

} // namespace vx::data
