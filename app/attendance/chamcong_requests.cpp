/*
 * Creates, sorts and describes absence, leave and overtime requests, and exchanges them with the
 * backend and a local table. newRequest builds a waiting record from an approver that
 * determineApprover can supply, using a role such as the one fetchRequestRole returns. editColumns
 * gives the column values of a change, and syncWithServer sends a write to the backend.
 * downloadRequests goes the other way, replacing stored rows with the backend's list, and
 * splitRequests divides a list of such records by owner and approver. The three network coroutines
 * catch their errors and answer with false, a fallback role or just a log line, so a caller learns
 * of a failure by result and not by exception.
 */
#include "attendance/chamcong_requests.h"

#include <QSet>

#include <algorithm>

#include "attendance/attendance_settings.h"
#include "attendance/chamcong_backend.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"

namespace vx::attendance {

namespace {

using vx::data::DateTime;

// Roles whose own approver hands their requests to the first-group second level.
const QStringList &firstGroupRoles()
{
    // Entries must be upper case without blanks around them, because determineApprover looks up
    // the role after normalizing it.
    static const QStringList roles = { QStringLiteral("VX-RD"), QStringLiteral("VX-CSKH"),
        QStringLiteral("VX-HS"), QStringLiteral("VX-KS"), QStringLiteral("VX-DV"),
        QStringLiteral("VX-KH"), QStringLiteral("VX-DVV"), QStringLiteral("VX-QA"),
        QStringLiteral("VX-KY"), QStringLiteral("VX-KT"), QStringLiteral("VX-TT"),
        QStringLiteral("VX-TD"), QStringLiteral("VX-MKT") };
    return roles;
}

// The setting is looked up on each call and not kept here, so a changed approver counts from the
// next request on.
QString requestSetting(const char *key)
{
    return Settings::current().text(QString::fromLatin1(key));
}

} // namespace

// The text carries the type name in front of the value. tangCa leaves the switch and shares the
// last return, which also answers for a value outside the enum.
QString screenTypeText(ChamCongScreenType type)
{
    switch (type) {
    case ChamCongScreenType::vang:
        return QStringLiteral("ChamCongScreenType.vang");
    case ChamCongScreenType::nghi:
        return QStringLiteral("ChamCongScreenType.nghi");
    case ChamCongScreenType::tangCa:
        break;
    }
    return QStringLiteral("ChamCongScreenType.tangCa");
}

// The three kinds are built once and handed out by reference, so the result stays valid after the
// call. The case texts are also the keys caseDayValue compares with: a day case added or respelled
// here alone has no value there, and calculateGiaTriNgay then counts it as a full day.
const RequestKind &requestKind(ChamCongScreenType type)
{
    static const RequestKind absence { QStringLiteral("Báo vắng"), QStringLiteral("Vắng"),
        { QStringLiteral("Vắng sáng"), QStringLiteral("Vắng chiều"),
            QStringLiteral("Vắng cả ngày") } };
    static const RequestKind leave { QStringLiteral("Báo nghỉ"), QStringLiteral("Nghỉ"),
        { QStringLiteral("Nghỉ phép"), QStringLiteral("Nghỉ phép 1/2 ngày"),
            QStringLiteral("Nghỉ ốm"), QStringLiteral("Nghỉ không lương"),
            QStringLiteral("Nghỉ bù"), QStringLiteral("Nghỉ chế độ") } };
    static const RequestKind overtime { QStringLiteral("Báo tăng ca"), QStringLiteral("Tăng ca"),
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
            QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
            QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
            QStringLiteral("16"), QStringLiteral("24") } };
    switch (type) {
    case ChamCongScreenType::vang:
        return absence;
    case ChamCongScreenType::nghi:
        return leave;
    case ChamCongScreenType::tangCa:
        break;
    }
    return overtime;
}

// The match is exact, including case and accents. None means the text is not a day case, which
// holds for the overtime hour counts such as "8", and keeps that apart from a real value of 0.0.
std::optional<double> caseDayValue(const QString &c)
{
    if (c == u"Vắng sáng" || c == u"Vắng chiều" || c == u"Nghỉ phép 1/2 ngày")
        return 0.5;
    if (c == u"Vắng cả ngày" || c == u"Nghỉ phép" || c == u"Nghỉ bù")
        return 1.0;
    if (c == u"Nghỉ ốm" || c == u"Nghỉ không lương" || c == u"Nghỉ chế độ")
        return 0.0;
    return std::nullopt;
}

double calculateGiaTriNgay(const QString &truongHop)
{
    return caseDayValue(truongHop).value_or(1.0);
}

// Twelve months, newest first, the current one included: for a day in March 2024 the list runs
// from "2024-03" down to "2023-04". Counting back from the first of the month keeps a day such as
// the 31st out of the month arithmetic.
QStringList requestMonthOptions(const QDate &today)
{
    QStringList out;
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < 12; ++i)
        out << first.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
    return out;
}

// One pass fills all three lists. A request whose owner and approver are both the given user lands
// in mine and in toApprove; one that is neither is dropped.
RequestLists splitRequests(const QList<ChamCongVangNghiTcaModel> &all, const QString &phanLoai,
    const QString &username, const std::optional<QString> &month,
    const std::optional<QString> &user)
{
    RequestLists out;
    QSet<QString> seen;
    // The month's "yyyy-MM" as numbers, read once instead of writing every
    // row's day as text; a text of another form matches no row.
    int year = 0, monthNumber = 0;
    if (month) {
        const QDate first = QDate::fromString(*month + QStringLiteral("-01"), Qt::ISODate);
        // Writing the date back and comparing accepts only the exact "yyyy-MM" form. Otherwise
        // monthNumber stays 0, which the loop takes as a month that no row matches.
        if (first.isValid() && first.toString(QStringLiteral("yyyy-MM")) == *month) {
            year = first.year();
            monthNumber = first.month();
        }
    }
    for (const ChamCongVangNghiTcaModel &r : all) {
        // Names are gathered before the filters below, so the choice of users covers the other
        // kinds and months too and does not shrink when a filter is set.
        if (r.nguoiDung && !r.nguoiDung->isEmpty() && !seen.contains(*r.nguoiDung)) {
            seen.insert(*r.nguoiDung);
            out.users << *r.nguoiDung;
        }
        if (r.phanLoai != phanLoai)
            continue;
        if (month) {
            if (!r.ngayBatDau || monthNumber == 0)
                continue;
            const QDate day = r.ngayBatDau->at.date();
            if (day.year() != year || day.month() != monthNumber)
                continue;
        }
        // A row without an owner is dropped here as well, since an empty optional never equals a
        // name.
        if (user && r.nguoiDung != *user)
            continue;
        if (r.nguoiDung == username)
            out.mine << r;
        if (r.nguoiDuyet == username)
            out.toApprove << r;
    }
    std::sort(out.users.begin(), out.users.end());
    return out;
}

// The first source that answers wins: the role's own approver, the user for ADMIN, the given
// approver, then the fallback setting. If that names the requester, a second-level approver takes
// over. With no entry for ADMIN in approverOf, an ADMIN therefore starts as their own approver and
// ends with SecondLevelApprover, as ADMIN is not in the first group.
QString determineApprover(
    const QString &role, const QString &username, const QString &approverUsername)
{
    qCInfo(lcAttendance).noquote() << "Determining approver for role: " + role;
    const QString normalized = role.toUpper().trimmed();
    qCInfo(lcAttendance).noquote() << "Normalized role: " + normalized;
    QString approver;
    if (const std::optional<QString> found = approverOf(normalized))
        approver = *found;
    else if (normalized == u"ADMIN")
        approver = username;
    else if (!approverUsername.isEmpty())
        approver = approverUsername;
    else
        approver = requestSetting(setting::FallbackApprover);
    qCInfo(lcAttendance).noquote() << "Initial approver: " + approver;
    if (approver == username)
        approver = requestSetting(firstGroupRoles().contains(normalized)
                ? setting::SecondLevelApproverFirstGroup
                : setting::SecondLevelApprover);
    qCInfo(lcAttendance).noquote() << "Final approver: " + approver;
    return approver;
}

// The last day is found as the day before the next month's first, so month lengths and leap years
// need no table: February 2024 gives the 1st and the 29th.
std::pair<QDate, QDate> currentMonthRange(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return { first, first.addMonths(1).addDays(-1) };
}

QString requestDaysText(const ChamCongVangNghiTcaModel &r)
{
    const auto day = [](const std::optional<DateTime> &d) -> QString {
        return d ? d->at.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("N/A");
    };
    return day(r.ngayBatDau) + QStringLiteral(" - ") + day(r.ngayKetThuc);
}

// For overtime giaTriNgay is read as hours; for the other kinds it is the value of one day and is
// multiplied by the days.
QString requestTotalText(const ChamCongVangNghiTcaModel &r, ChamCongScreenType type)
{
    if (type == ChamCongScreenType::tangCa)
        return vx::numtext::oneDecimalText(r.giaTriNgay.value_or(0.0)) + QStringLiteral(" giờ");
    qint64 days = 0;
    // Both end days count, hence the 1 added: from the 3rd to the 5th is two days apart, so 3
    // days, and at 0.5 a day the total is 1.5. If either date is missing the count stays 0.
    if (r.ngayBatDau && r.ngayKetThuc)
        days = r.ngayBatDau->at.msecsTo(r.ngayKetThuc->at) / 86400000 + 1;
    return vx::numtext::oneDecimalText(double(days) * r.giaTriNgay.value_or(1.0))
        + QStringLiteral(" ngày");
}

QString requestStatusText(const std::optional<QString> &trangThai)
{
    if (!trangThai || trangThai->isEmpty())
        return QStringLiteral("Chưa xác định");
    return *trangThai;
}

// The UID is required because syncWithServer refuses an empty id, so a request without one could
// not be addressed.
bool requestIsOpen(const ChamCongVangNghiTcaModel &r)
{
    return r.trangThai == request::Waiting && r.uid && !r.uid->isEmpty();
}

// Comparing doubles exactly works here because 0.5 and 0.0 have exact binary forms. Every other
// value reads as a full day.
QString dayValueLabel(double value)
{
    if (value == 0.5)
        return QStringLiteral("1/2 ngày");
    if (value == 0.0)
        return QStringLiteral("0 ngày");
    return QStringLiteral("1 ngày");
}

QString hoursText(const std::optional<double> &giaTriNgay)
{
    return decimalText(giaTriNgay.value_or(1.0));
}

// The UID is the bare millisecond count of now, without a user name. Both dates are stored as
// local midnight, which requestTotalText relies on when it counts whole days.
ChamCongVangNghiTcaModel newRequest(ChamCongScreenType type, const QString &username,
    const QString &approver, const QDate &first, const QDate &last, const QString &truongHop,
    const QString &note, const QDateTime &now)
{
    ChamCongVangNghiTcaModel r;
    r.uid = QString::number(now.toMSecsSinceEpoch());
    r.nguoiDung = username;
    r.phanLoai = requestKind(type).phanLoai;
    r.ngayBatDau = DateTime::localMidnight(first);
    r.ngayKetThuc = DateTime::localMidnight(last);
    r.ghiChu = note;
    r.truongHop = truongHop;
    r.nguoiDuyet = approver;
    r.trangThai = request::Waiting;
    // Overtime starts at 0.0; calculateGiaTriNgay would give an hour count such as "8" the
    // full-day default of 1.0.
    r.giaTriNgay = type == ChamCongScreenType::tangCa ? 0.0 : calculateGiaTriNgay(truongHop);
    return r;
}

// Only these five columns change; UID, owner, kind, approver and status are left out and so keep
// their stored values.
vx::data::ColumnMap editColumns(const QDate &first, const QDate &last, const QString &truongHop,
    const QString &note, double giaTriNgay)
{
    return { { QStringLiteral("NgayBatDau"), DateTime::localMidnight(first).toIso() },
        { QStringLiteral("NgayKetThuc"), DateTime::localMidnight(last).toIso() },
        { QStringLiteral("TruongHop"), truongHop }, { QStringLiteral("GhiChu"), note },
        { QStringLiteral("GiaTriNgay"), giaTriNgay } };
}

// The RunningWrite is not used in the body, but its place in the signature means a caller must
// have one at hand to call this. True means a success status; a refused method, an empty id, a
// failed connection and an error status all come back as false with a log line.
QCoro::Task<bool> syncWithServer(const RunningWrite &, QString method,
    std::optional<nlohmann::ordered_json> data, std::optional<QString> id)
{
    try {
        const QString verb = method.toUpper();
        if (verb != u"POST" && verb != u"PUT" && verb != u"DELETE")
            throw vx::Error(QStringLiteral("Unsupported HTTP method: ") + method);
        QByteArray path(request::Path);
        QStringList segments;
        if (id) {
            path += '/';
            segments << *id;
            // Thrown inside the try, so the caller sees false and no request goes out with nothing
            // after the slash.
            if (id->isEmpty())
                throw vx::Error(QStringLiteral("Empty name in the address"));
        }
        vx::http::Request req;
        req.method = verb.toLatin1();
        req.url = backendUrl(path.constData(), segments);
        // DELETE goes out without a body even when data is given; a POST or PUT without data sends
        // an empty JSON object.
        if (verb != u"DELETE") {
            req.headers = { { "Content-Type", "application/json" } };
            req.body
                = QByteArray::fromStdString(data.value_or(nlohmann::ordered_json::object()).dump());
        }
        const vx::http::Response response = co_await vx::http::send(std::move(req));
        if (response.isSuccess()) {
            qCInfo(lcAttendance).noquote() << "Server sync successful for " + verb
                    + QStringLiteral(" chamconglsphep ") + id.value_or(QString());
            co_return true;
        }
        qCInfo(lcAttendance).noquote()
            << QStringLiteral("Server sync failed with status %1: ").arg(response.status)
                + response.text();
        co_return false;
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error syncing with server: " + vx::describeError(std::current_exception());
        co_return false;
    }
}

// The fallback role serves both a missing role and an error. A role that is blank after trimming
// is returned as it is, not replaced.
QCoro::Task<QString> fetchRequestRole(QString username)
{
    try {
        const std::optional<QString> role = co_await fetchRole(username);
        if (role)
            co_return role->trimmed();
        qCInfo(lcAttendance) << "Failed to fetch user role";
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error fetching user role: " + vx::describeError(std::current_exception());
    }
    co_return request::FallbackRole;
}

QCoro::Task<> downloadRequests(QString username)
{
    using M = ChamCongVangNghiTcaModel;
    try {
        // Taken before the request and held until the coroutine ends, so the reply and the write
        // made from it fall under the same lock.
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("chamcongvangnghitca"));
        const QUrl url = backendUrl("/chamconglsphep/", { username });
        const vx::http::Response response = co_await AuthenticatedHttpClient::get(url);
        if (response.status != 200) {
            qCInfo(lcAttendance).noquote()
                << QStringLiteral("Error loading data from /chamconglsphep endpoint: %1")
                       .arg(response.status);
            co_return;
        }
        const QString table = QStringLiteral("ChamCongVangNghiTca");
        vx::data::TableRows rows(table, vx::data::columnNames<M>());
        nlohmann::json uids = nlohmann::json::array();
        const vx::data::RecordPlan<M> plan;
        qsizetype elements = 0;
        vx::data::json::readObjectsSkipping(
            response.body, plan.keys,
            [&](qsizetype, const vx::data::json::ObjectView &object) {
                ++elements;
                // The inner try confines a bad element to itself, so the rest of the list is still
                // read. The UID is noted only after addRecord succeeds, so a row that could not be
                // taken over does not by its UID mark a stored one for removal.
                try {
                    const M record = plan.read(object);
                    rows.addRecord(record);
                    if (record.uid)
                        uids.push_back(record.uid->toStdString());
                } catch (...) {
                    qCInfo(lcAttendance).noquote()
                        << "Error converting item to ChamCongVangNghiTcaModel: "
                            + vx::describeError(std::current_exception());
                }
            },
            [&elements](qsizetype index) {
                // Elements that are not objects count too, so a list made up only of those is not
                // mistaken for an empty one in the check below.
                ++elements;
                qCInfo(lcAttendance).noquote()
                    << QStringLiteral("Error converting item to ChamCongVangNghiTcaModel: "
                                      "element %1 is not an object")
                           .arg(index);
            });
        // Read before rows is moved away, since the log lines at the end still need the count.
        const qsizetype read = rows.rowCount();
        // A list of which nothing reads keeps the stored requests.
        vx::data::requireUsableElement(elements, read);
        // The user's own rows go by UID (a row without one stays), and so does
        // every row the reply brings again: the table has no key of its own.
        rows.clearOnly(QStringLiteral("\"UID\" IN (SELECT \"UID\" FROM \"ChamCongVangNghiTca\" "
                                      "WHERE \"NguoiDung\" = ?) "
                                      "OR \"UID\" IN (SELECT value FROM json_each(?))"),
            { username, QString::fromStdString(uids.dump()) });
        // Filled by push_back because a braced list would copy the rows instead of moving them.
        std::vector<vx::data::TableRows> tables;
        tables.push_back(std::move(rows));
        co_await vx::data::replaceTables(std::move(tables));
        if (read > 0)
            qCInfo(lcAttendance).noquote() << QStringLiteral(
                "Successfully loaded and saved %1 items from /chamconglsphep endpoint")
                                                  .arg(read);
        else
            qCInfo(lcAttendance) << "No valid items found to save from /chamconglsphep endpoint";
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error in _loadAdditionalUserData: " + vx::describeError(std::current_exception());
    }
}

} // namespace vx::attendance
