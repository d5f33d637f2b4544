#pragma once

// Absence, leave and overtime requests without a screen: the three kinds with
// their cases and day values, the lists of a request screen, the approver of a
// new request, the card texts, the backend write and the hub's download of the
// user's requests. The request screens and the hub call these.

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/running_writes.h"
#include "data/models/attendance_models.h"

namespace vx::attendance {

using vx::data::ChamCongVangNghiTcaModel;

enum class ChamCongScreenType { vang, nghi, tangCa };

// "ChamCongScreenType.vang", ".nghi", ".tangCa".
QString screenTypeText(ChamCongScreenType type);

namespace request {
inline const QString Waiting = QStringLiteral("Chưa xem");
inline const QString Accepted = QStringLiteral("Đồng ý");
inline const QString Rejected = QStringLiteral("Từ chối");
inline constexpr auto Path = "/chamconglsphep";
// The role of a user whose own role could not be fetched.
inline const QString FallbackRole = QStringLiteral("VX-RD");
} // namespace request

struct RequestKind {
    QString title; // "Báo vắng"
    QString phanLoai; // "Vắng"
    QStringList cases;
    QString word() const { return title.toLower(); } // "báo vắng"
};
const RequestKind &requestKind(ChamCongScreenType type);

// The day value of a new request's case; 1.0 for any text the table lacks.
double calculateGiaTriNgay(const QString &truongHop);
// The edit dialog's day value for a case: none for a case that has none of
// its own (the overtime hours), which leaves the dialog's value.
std::optional<double> caseDayValue(const QString &truongHop);

// Twelve "yyyy-MM", this month first.
QStringList requestMonthOptions(const QDate &today);

struct RequestLists {
    QList<ChamCongVangNghiTcaModel> mine; // author is the user
    QList<ChamCongVangNghiTcaModel> toApprove; // approver is the user
    QStringList users; // authors of every row, sorted, no empty names
};
// The rows of one kind after the month and the employee filters; both lists
// keep table order. Every comparison is exact.
RequestLists splitRequests(const QList<ChamCongVangNghiTcaModel> &all, const QString &phanLoai,
    const QString &username, const std::optional<QString> &month,
    const std::optional<QString> &user);

// The approver of a new request for `role`: the table's entry for the
// upper-cased, trimmed role; else the user for "ADMIN", the handed-down
// approver, or the fallback account; then a second level when that is the
// user. Logged step by step.
QString determineApprover(
    const QString &role, const QString &username, const QString &approverUsername);

// The first and last day of the month of `today`.
std::pair<QDate, QDate> currentMonthRange(const QDate &today);

// The card's heading: "dd/MM/yyyy - dd/MM/yyyy", "N/A" for a missing day.
QString requestDaysText(const ChamCongVangNghiTcaModel &record);
// The card's total: days × day value and " ngày", or the overtime hours and " giờ".
QString requestTotalText(const ChamCongVangNghiTcaModel &record, ChamCongScreenType type);
// The shown status: the text itself, "Chưa xác định" when empty.
QString requestStatusText(const std::optional<QString> &trangThai);
// Whether a card offers its buttons.
bool requestIsOpen(const ChamCongVangNghiTcaModel &record);
// The edit dialog's value label: "1/2 ngày", "0 ngày", "1 ngày".
QString dayValueLabel(double value);
// The edit dialog's hours text: at least one decimal ("8.0", "7.5").
QString hoursText(const std::optional<double> &giaTriNgay);

// The new request as the screen builds it (UID the milliseconds of `now`).
ChamCongVangNghiTcaModel newRequest(ChamCongScreenType type, const QString &username,
    const QString &approver, const QDate &first, const QDate &last, const QString &truongHop,
    const QString &note, const QDateTime &now);
// The changed columns of an edit, in the order they are sent.
vx::data::ColumnMap editColumns(const QDate &first, const QDate &last, const QString &truongHop,
    const QString &note, double giaTriNgay);

// One backend write on /chamconglsphep[/<id>]: POST or PUT with `data` as
// JSON, DELETE without body; plain, without the sign-in headers. True for a
// status 200–299; every failure is logged and gives false. An empty id is
// refused before anything is sent. The caller holds the running write from the
// send to its local write.
QCoro::Task<bool> syncWithServer(const RunningWrite &, QString method,
    std::optional<nlohmann::ordered_json> data = std::nullopt,
    std::optional<QString> id = std::nullopt);

// The user's role from GET /myrole/<user> (the trimmed reply); "VX-RD" on any
// other status or failure.
QCoro::Task<QString> fetchRequestRole(QString username);

// GET /chamconglsphep/<user> into ChamCongVangNghiTca: in one transaction the
// user's own rows (by UID) and every row whose UID the reply holds are
// replaced by the reply's readable objects, so a refresh never stores a row
// twice. A refused or failed download leaves the table as it was. Failures
// are logged, never thrown.
QCoro::Task<> downloadRequests(QString username);

} // namespace vx::attendance
