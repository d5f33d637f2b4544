#pragma once

#include <QCoroTask>
#include <QList>
#include <optional>

#include "data/models/orders_models.h"

namespace vx::data {

// DBHelper's operations on the supply-order and uniform tables. Every table
// has a key, so inserts replace the stored row of the same key; the batch
// operations write a list in one transaction, all rows or none.
class OrdersTables {
public:
    // Supply orders
    QCoro::Task<QList<OrderModel>> getAllOrders();
    QCoro::Task<std::optional<OrderModel>> getOrderByOrderId(QString orderId);
    // Orders whose Ngay text lies between the two bounds' ISO texts (both
    // included); a project or user narrows the list when given.
    QCoro::Task<QList<OrderModel>> getOrdersByDateRangeAndDetails(vx::data::DateTime from, vx::data::DateTime to,
                                                                  std::optional<QString> boPhan = std::nullopt,
                                                                  std::optional<QString> nguoiDung = std::nullopt);
    QCoro::Task<> insertOrder(OrderModel order);
    QCoro::Task<qint64> updateOrder(QString orderId, vx::data::ColumnMap values);
    QCoro::Task<> batchInsertOrders(QList<OrderModel> orders);

    // Supply-order lines
    QCoro::Task<QList<OrderChiTietModel>> getOrderChiTietByOrderId(QString orderId);
    QCoro::Task<> insertOrderChiTiet(OrderChiTietModel line);
    QCoro::Task<qint64> updateOrderChiTiet(QString uid, vx::data::ColumnMap values);
    QCoro::Task<qint64> deleteOrderChiTiet(QString uid);
    QCoro::Task<> batchInsertOrderChiTiet(QList<OrderChiTietModel> lines);

    // Supply items and monthly norms
    QCoro::Task<QList<OrderMatHangModel>> getAllOrderMatHang();
    QCoro::Task<> batchInsertOrderMatHang(QList<OrderMatHangModel> items);
    QCoro::Task<> batchInsertOrderDinhMuc(QList<OrderDinhMucModel> norms);

    // Uniform orders and their lines
    QCoro::Task<QList<DongPhucModel>> getAllDongPhuc();
    QCoro::Task<> insertDongPhuc(DongPhucModel order);
    QCoro::Task<> batchInsertDongPhuc(QList<DongPhucModel> orders);
    QCoro::Task<QList<ChiTietDPModel>> getChiTietDPByOrderUID(QString orderUID);
    // Keeps a stored line of the same UID as it is (insert or ignore). A
    // failure is logged and reaches the caller.
    QCoro::Task<> insertChiTietDP(ChiTietDPModel line);
    QCoro::Task<> batchInsertChiTietDP(QList<ChiTietDPModel> lines);
};

} // namespace vx::data
