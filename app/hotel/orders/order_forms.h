#pragma once

// The order lists' hand-over to the printed forms: "PYC" (the delivery
// request, on every list), "PXK" (the delivery note, but the purchase order
// on the import/export summary) and "Tạo phiếu tổng" (the daily summary's
// picking slip). The list reads what the form needs, with its loading flag
// on only while it reads, and the generator takes over.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "data/models/hotel_orders_models.h"
#include "hotel/orders/order_list_controller.h"

class QWidget;

namespace vx::hotel {

// The form generators as the lists reach them; the real ones unless a test
// installs others.
class FormGenerators {
public:
    virtual ~FormGenerators() = default;
    virtual QCoro::Task<> deliveryRequest(QWidget *context, QList<data::ChiTietDonModel> lines,
                                          data::DonHangModel order) = 0;
    virtual QCoro::Task<> deliveryNote(QWidget *context, QList<data::ChiTietDonModel> lines,
                                       data::DonHangModel order) = 0;
    virtual QCoro::Task<> purchaseOrder(QWidget *context, QList<data::ChiTietDonModel> lines,
                                        data::DonHangModel order) = 0;
    virtual QCoro::Task<> pickingSlip(QWidget *context, QString userName, QList<data::DonHangModel> orders) = 0;

    static FormGenerators &current();
    // Null puts the real generators back.
    static void setCurrent(std::shared_ptr<FormGenerators> generators);
};

// The list screen as the hand-over sees it. `setLoading` is the list's
// loading flag (with its redraw); it is called only while `screen` exists.
struct OrderFormsHost {
    QWidget *screen = nullptr;
    OrderListKind kind = OrderListKind::Mine;
    QString listUser; // the list's own user name
    std::function<void(bool)> setLoading;
};

class OrderForms final {
public:
    // Nothing at all for an order without a number. Otherwise reads the
    // order's lines (none is no failure) and hands them with the order to
    // the list's generator. A failed read: "Lỗi khi tạo phiếu yêu cầu: " /
    // "Lỗi khi tạo phiếu xuất kho: " with the error on a red snack bar.
    static QCoro::Task<> _generatePYC(OrderFormsHost host, data::DonHangModel order);
    static QCoro::Task<> _generatePXK(OrderFormsHost host, data::DonHangModel order);
    // The picking slip of the orders the list shows, made by the user of the
    // `username` preference (the list's user when it is absent).
    static QCoro::Task<> _generatePT(OrderFormsHost host, QList<data::DonHangModel> filteredOrders);
};

} // namespace vx::hotel
