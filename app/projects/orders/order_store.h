#pragma once

// The supply-order operations the table families do not have, and the
// module's backend calls.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/running_writes.h"
#include "data/models/orders_models.h"

namespace vx::orders {

// Departments of the monthly norms, first-seen order, no repeats.
QCoro::Task<QStringList> dinhMucDepartments();
// The order's lines and the order itself, in one transaction.
QCoro::Task<> deleteOrderWithLines(QString orderId);
// Sum of the amounts of the order's lines as the table now holds them.
QCoro::Task<qint64> localOrderTotal(QString orderId);
// Replaces the whole catalogue table (all or nothing).
QCoro::Task<> replaceOrderMatHang(QList<OrderMatHangModel> items);

// The copy's source: searching back month by month (at most six) from the
// order's month, the newest order of the same project and user in the month;
// a month whose newest order has no lines is skipped. None when none is found.
QCoro::Task<std::optional<OrderModel>> previousMonthSource(OrderModel order);

// The department's norm (GET /dinhmuc/<dept>, authenticated); any failure
// gives an empty map.
QCoro::Task<QVariantMap> fetchDinhMuc(QString department);
// The catalogue (GET /ordermathang); throws on a refused or malformed answer.
QCoro::Task<QList<OrderMatHangModel>> fetchOrderMatHang();
// A plain JSON POST to the main backend; the answer's status. The caller
// holds the running write of the whole operation.
QCoro::Task<int> postOrderJson(
    const vx::RunningWrite &, const char *path, nlohmann::ordered_json body);

} // namespace vx::orders
