#pragma once

// Uniform orders: the statuses, the month groupings of both lists, the status
// colours, the receive-date window, the table operations the table family
// does not have and the module's backend calls.

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/running_writes.h"
#include "data/models/orders_models.h"

namespace vx::uniforms {

inline const QString StatusDraft = QStringLiteral("Nháp");
inline const QString StatusSent = QStringLiteral("Gửi");
inline const QString StatusApproved = QStringLiteral("Duyệt");
inline const QString StatusRejected = QStringLiteral("Từ chối");
inline const QString NotProcessed = QStringLiteral("Chưa xử lý");
inline const QString NoMonthKey = QStringLiteral("Không có ngày");

// The two kinds of order, in the order the drop-downs offer them.
const QStringList &orderKinds();

struct UniformMonth {
    QString key;
    QList<DongPhucModel> orders;
};

// The department's list: "MM/yyyy" groups, newest month first, table order
// inside a month; orders without a month are left out.
QList<UniformMonth> groupNewestMonthFirst(const QList<DongPhucModel> &orders);
// The approvers' list: "yyyy-MM" groups (NoMonthKey without a month) in the
// order their first order stands in, table order inside a group.
QList<UniformMonth> groupFirstSeen(const QList<DongPhucModel> &orders);

// Card colours of the department's list, by the lower-cased status.
struct UniformCardColors {
    QColor background;
    std::optional<QColor> text; // none: the default text colour
};
UniformCardColors listCardColors(const std::optional<QString> &status);
// Border and status text of the approvers' cards, by the exact status.
QColor adminStatusColor(const std::optional<QString> &status);

// Receive dates offered on `today`: the first of its month to the last day
// of the third month after it.
struct DateWindow {
    QDate first;
    QDate last;
};
DateWindow receiveDateWindow(QDate today);

// ---- local tables

QCoro::Task<QList<DongPhucModel>> ordersOfDepartment(QString boPhan);
// The order's lines in table order, with diagnostic lines on the console.
QCoro::Task<QList<ChiTietDPModel>> linesOfOrder(QString orderUID);
// Writes all eight columns of the order into its row (by UID).
QCoro::Task<> updateOrderRow(DongPhucModel order);
QCoro::Task<> deleteLineRow(QString uid);
// The first staffbio row of the employee code, or none.
QCoro::Task<std::optional<QVariantMap>> staffProfile(QString maNV);

// ---- backend

// Every write takes the running write of its operation, held from its press
// to its local write (core/running_writes.h).

// A plain JSON POST to the main backend (Content-Type only). Any status but
// 200 throws vx::HttpError with refusedText.
QCoro::Task<> postPlainJson(
    const vx::RunningWrite &, const char *path, nlohmann::ordered_json body);
// A POST through the authenticated client whose body is `jsonText` as one
// JSON string; the answer's status.
QCoro::Task<int> postAuthenticatedText(
    const vx::RunningWrite &, const char *path, QString jsonText);
// Deletes the line on the backend (POST /chitietdpxoa {"UID": uid}), then its
// local row. A 404 counts as done: the line is gone already, as after an
// earlier try whose answer was lost. Another status throws vx::HttpError
// "Máy chủ trả lời mã " and the status; no answer within the default time-out
// (scaled by vx::Delay) throws vx::NetworkError.
QCoro::Task<> deleteLine(const vx::RunningWrite &, QString uid);

// The text of a refused request: "Exception: Server returned " and the status.
QString refusedText(int status);

} // namespace vx::uniforms
