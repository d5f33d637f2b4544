#pragma once

// What both supply-order lists and both detail screens share: statuses and
// kinds, the month grouping, quantities and line amounts, the wire forms of
// a line and of a total.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/models/orders_models.h"

namespace vx::orders {

inline const QString StatusDraft = QStringLiteral("Nháp");
inline const QString StatusSent = QStringLiteral("Gửi");
inline const QString StatusUnseen = QStringLiteral("Chưa xem");
inline const QString StatusApproved = QStringLiteral("Đồng ý");
inline const QString StatusRejected = QStringLiteral("Từ chối");

// The three kinds, in the order the drop-downs offer them.
const QStringList &orderKinds();

// Card colour of an order by its status (white for any other text).
QColor statusColor(const QString &status);

// One month heading ("MM/yyyy") and its orders, newest first.
struct MonthGroup {
    QString key;
    QList<OrderModel> orders;
};
// Orders sorted newest first and grouped by month, months newest first. With
// `approverOrder` each month lists sent orders first, then by department,
// then by status. Orders without a date come last, under an empty heading.
QList<MonthGroup> groupByMonth(QList<OrderModel> orders, bool approverOrder);

// A typed quantity: a finite decimal number with a point ("1.5", "-2",
// "3e2"); none for "", "1,5", "inf", "nan", "1e400".
std::optional<double> parseQuantity(const QString &text);

// quantity x unit price, rounded to whole dong with halves away from zero,
// computed exactly from the quantity's shortest decimal text (0.575 x 100 =
// 58, where doubles give 57). 0 when the customer pays; a missing quantity
// or price counts as 0. Throws vx::FormatError when the amount does not fit.
qint64 lineAmount(std::optional<double> quantity, std::optional<qint64> unitPrice, bool customerPays);

// Sum of the lines' amounts, a missing one counting 0.
qint64 totalOf(const QList<OrderChiTietModel> &lines);

// One element of POST /ordervtthemct.
nlohmann::ordered_json lineObject(const OrderChiTietModel &line, bool isUpdate);
// The body of a total's POST /ordervtsua.
nlohmann::ordered_json totalObject(const QString &orderId, qint64 total);

} // namespace vx::orders
