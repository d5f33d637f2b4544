/*
 * Fetches the month's lists by POST and works out one user's figures for one day by scanning them.
 * The readers monthText, monthNumber and normalizeMonthDate turn loosely typed JSON into
 * comparable values, and readMonthRequest condenses a request into a kind, an approval and a
 * Julian day range that monthCovers tests. The calculations only read the member lists, so those
 * must be filled first; an empty list simply yields 0. MonthDayIndex in chamcongthang_export.cpp
 * shares the readers but has loops of its own, so a rule changed in a calculation has to be
 * changed there too.
 */
#include "attendance/chamcongthang_data.h"

#include <QDate>
#include <QRegularExpression>

#include "attendance/chamcong_backend.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/record_rules.h"

namespace vx::attendance {

namespace {

const char *monthStepPath(MonthStep step)
{
    switch (step) {
    case MonthStep::Attendance:
        return monthpath::Attendance;
    case MonthStep::OtherCases:
        return monthpath::OtherCases;
    case MonthStep::Users:
        return monthpath::Users;
    case MonthStep::Norms:
        return monthpath::Norms;
    }
    return monthpath::Attendance;
}

// The pointer leads into the record itself, so it holds only while the record lives unchanged. A
// key present with a JSON null gives a non-null pointer; callers that care test is_null
// themselves.
const MonthRecord *monthMember(const MonthRecord &record, const char *key)
{
    if (!record.is_object())
        return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? nullptr : &*it;
}

// Exact byte comparison with UTF-8 text: no trimming or case folding, and a value that is not a
// string never matches.
bool monthIs(const MonthRecord &record, const char *key, const char *utf8)
{
    const MonthRecord *v = monthMember(record, key);
    return v && v->is_string() && v->get_ref<const std::string &>() == utf8;
}

// Normalising first lets month-first dates through as well: "3/5/2024" becomes "2024-03-05" and
// then parses. Day numbers run on across month ends, so a range test needs just two comparisons.
std::optional<int> monthJulian(const QString &dayText)
{
    const auto parsed = vx::data::value::parseIso(normalizeMonthDate(dayText));
    if (!parsed)
        return std::nullopt;
    return int(parsed->at.date().toJulianDay());
}

// Both ends count, so a request whose first and last day are equal covers that one day, and one
// that ends before it starts covers none.
bool monthCovers(const MonthRequest &r, const QString &day)
{
    // An unreadable end is stored as 0. Without this test a request with only its start unreadable
    // would run from 0 and cover every day up to its last.
    if (!r.readable)
        return false;
    const std::optional<int> d = monthJulian(day);
    return d && r.firstDay <= *d && *d <= r.lastDay;
}

} // namespace

QByteArray monthRequestBody(const QString &username, const QString &month, const QString &branch)
{
    // ordered_json keeps insertion order; the plain json type would sort the keys to branch,
    // month, username.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["username"] = username.toStdString();
    body["month"] = month.toStdString();
    body["branch"] = branch.toStdString();
    return QByteArray::fromStdString(body.dump());
}

QString monthStepFailure(MonthStep step)
{
    switch (step) {
    case MonthStep::Attendance:
        return QStringLiteral("Failed to load attendance data");
    case MonthStep::OtherCases:
        return QStringLiteral("Failed to load other case data");
    case MonthStep::Users:
        return QStringLiteral("Failed to load user data");
    case MonthStep::Norms:
        return QStringLiteral("Failed to load predefined work hours data");
    }
    return {};
}

// The texts are taken by value because the coroutine suspends at co_await: its own copies live on
// in the frame even if the caller's strings are gone by then.
QCoro::Task<MonthList> downloadMonthList(
    MonthStep step, QString username, QString month, QString branch)
{
    const QByteArray body = monthRequestBody(username, month, branch);
    if (step == MonthStep::Attendance)
        qCInfo(lcAttendance).noquote() << "Request Body: " + QString::fromUtf8(body);
    // A download that asks by POST: it changes nothing.
    vx::http::Request request;
    request.method = "POST";
    request.url = backendUrl(monthStepPath(step));
    request.headers = { { "Content-Type", "application/json" } };
    request.body = body;
    request.write = false;
    const vx::http::Response response = co_await vx::http::send(std::move(request));
    // Checked before parsing, so an error page is reported as a failed step and not as bad JSON.
    // Other success codes such as 204 fail too.
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body, monthStepFailure(step));
    nlohmann::ordered_json parsed;
    try {
        parsed = nlohmann::ordered_json::parse(response.body.constBegin(), response.body.constEnd());
    } catch (const nlohmann::json::exception &e) {
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải JSON hợp lệ."),
            QString::fromUtf8(e.what()));
    }
    if (!parsed.is_array())
        throw vx::FormatError(QStringLiteral("Dữ liệu nhận được không phải danh sách."),
            QStringLiteral("unexpected reply: not a list"));
    MonthList out;
    out.reserve(parsed.size());
    // One element that is not an object rejects the whole reply, so a caller never gets a partial
    // list. Elements are moved out, since parsed is dropped afterwards.
    for (auto &element : parsed) {
        if (!element.is_object())
            throw vx::FormatError(QStringLiteral("Unexpected reply: an element is not an object"));
        out.push_back(std::move(element));
    }
    co_return out;
}

QString monthValueText(const MonthRecord &v)
{
    switch (v.type()) {
    case nlohmann::ordered_json::value_t::null:
    case nlohmann::ordered_json::value_t::discarded:
        return {};
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(v.get_ref<const std::string &>());
    case nlohmann::ordered_json::value_t::boolean:
        return v.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case nlohmann::ordered_json::value_t::number_integer:
        return QString::number(v.get<qint64>());
    // Kept apart from the signed case: a value above the qint64 maximum would come out wrong if
    // read as signed.
    case nlohmann::ordered_json::value_t::number_unsigned:
        return QString::number(v.get<quint64>());
    case nlohmann::ordered_json::value_t::number_float:
        return vx::data::value::decimalText(v.get<double>());
    // Arrays and objects end up here and are written as compact JSON.
    default:
        return QString::fromStdString(v.dump());
    }
}

QString monthText(const MonthRecord &record, const char *key)
{
    const MonthRecord *v = monthMember(record, key);
    return v ? monthValueText(*v) : QString();
}

double monthNumber(const MonthRecord &record, const char *key)
{
    const MonthRecord *v = monthMember(record, key);
    if (!v || v->is_null())
        return 0;
    // A JSON number is used directly, without a detour through text. Below, 7.5 and " 7.5 " both
    // give 7.5, while a bool, an array or an object gives 0.
    if (v->is_number())
        return v->get<double>();
    if (!v->is_string())
        return 0;
    const QString text = QString::fromStdString(v->get_ref<const std::string &>()).trimmed();
    if (text.isEmpty())
        return 0;
    return vx::data::value::parseDecimal(text).value_or(0.0);
}

QString normalizeMonthDate(const QString &text)
{
    if (text.isEmpty())
        return text;
    if (const auto iso = vx::data::value::parseIso(text))
        return iso->at.date().toString(QStringLiteral("yyyy-MM-dd"));
    // Anchored at the start only, so a time after the date is ignored: "3/5/2024 08:00" matches as
    // 5 March.
    static const QRegularExpression monthFirst(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{1,4}))"));
    const auto m = monthFirst.match(text);
    if (m.hasMatch()) {
        const int month = m.capturedView(1).toInt();
        const int day = m.capturedView(2).toInt();
        const int year = m.capturedView(3).toInt();
        // Counting on from 1 January makes out-of-range parts roll over where QDate(year, month,
        // day) would be invalid: "2/30/2024" is 1 February plus 29 days, 2024-03-01, and
        // "13/1/2024" becomes 2025-01-01.
        const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
        // Year 0 does not exist in QDate, so such a text falls through and is returned as it came.
        if (date.isValid())
            return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return text;
}

// Numbering follows QDate::dayOfWeek, where 1 is Monday and 7 is Sunday. The range check has to
// come before the array access.
QString vietnameseWeekday(int weekday)
{
    static const char *const names[] = { "T2", "T3", "T4", "T5", "T6", "T7", "CN" };
    if (weekday < 1 || weekday > 7)
        return {};
    return QString::fromLatin1(names[weekday - 1]);
}

// These texts are compared with PhanLoai of the norm rows, and monthTypeSlot in the export makes
// the same split as numbers; keep the three in step.
QString dayTypeOf(int weekday)
{
    if (weekday == 7)
        return QStringLiteral("CN");
    if (weekday == 6)
        return QStringLiteral("T7");
    return QStringLiteral("T2T6");
}

QString attendanceDayOf(const MonthRecord &record)
{
    QString day = monthText(record, "NgayGhi");
    // The fallback is for an empty day only. A NgayGhi that is filled but unreadable stays as it
    // is and then matches no calendar day.
    if (day.isEmpty())
        day = monthText(record, "Ngay");
    return normalizeMonthDate(day);
}

MonthRequest readMonthRequest(const MonthRecord &record)
{
    MonthRequest r;
    if (monthIs(record, "PhanLoai", "Vắng"))
        r.kind = MonthRequest::Absence;
    else if (monthIs(record, "PhanLoai", "Nghỉ"))
        r.kind = MonthRequest::Leave;
    else if (monthIs(record, "PhanLoai", "Tăng ca"))
        r.kind = MonthRequest::Overtime;
    r.approved = monthIs(record, "TrangThai", "Đồng ý");
    // Read whatever the kind is, so code using paidLeave must also check that the kind is Leave.
    r.paidLeave = monthIs(record, "TruongHop", "Nghỉ phép")
        || monthIs(record, "TruongHop", "Nghỉ phép 1/2 ngày");
    const std::optional<int> first = monthJulian(monthText(record, "NgayBatDau"));
    const std::optional<int> last = monthJulian(monthText(record, "NgayKetThuc"));
    r.readable = first && last;
    r.firstDay = first.value_or(0);
    r.lastDay = last.value_or(0);
    r.value = monthNumber(record, "GiaTriNgay");
    return r;
}

MonthList &MonthlyAttendanceData::list(MonthStep step)
{
    switch (step) {
    case MonthStep::Attendance:
        return _attendanceData;
    case MonthStep::OtherCases:
        return _otherCaseData;
    case MonthStep::Users:
        return _userData;
    case MonthStep::Norms:
        return _predefinedWorkHoursData;
    }
    return _attendanceData;
}

const MonthList &MonthlyAttendanceData::list(MonthStep step) const
{
    // The cast holds because the other overload merely picks a member and modifies nothing; it has
    // to stay that way.
    return const_cast<MonthlyAttendanceData *>(this)->list(step);
}

// Adds up all the user's records of the day, then caps the sum at the norm: 0.5 + 0.75 with a norm
// of 1 gives 1. A user without any norm has norm 0, so a positive sum becomes 0.
double MonthlyAttendanceData::_calculateChamCong(
    const QString &user, const QString &day, int weekday) const
{
    const bool diag = !diagnosticsUser.isEmpty() && user == diagnosticsUser;
    if (diag)
        qCInfo(lcAttendance).noquote() << "=== _calculateChamCong " + user + " " + day + " ===";
    const QString wanted = normalizeMonthDate(day);
    double sum = 0;
    for (const MonthRecord &r : _attendanceData) {
        // Logged before the filter, so the trace also shows the records that were passed over.
        if (diag)
            qCInfo(lcAttendance).noquote()
                << "  record NguoiDung=" + monthText(r, "NguoiDung") + " NgayGhi="
                    + monthText(r, "NgayGhi") + " TongCongNgay=" + monthText(r, "TongCongNgay");
        if (monthText(r, "NguoiDung") != user || attendanceDayOf(r) != wanted)
            continue;
        const double v = monthNumber(r, "TongCongNgay");
        if (diag)
            qCInfo(lcAttendance).noquote() << "  match: " + vx::data::value::decimalText(v);
        sum += v;
    }
    const double norm = _getMaxWorkHours(user, weekday);
    if (diag)
        qCInfo(lcAttendance).noquote() << "  sum=" + vx::data::value::decimalText(sum)
                + " norm=" + vx::data::value::decimalText(norm);
    return sum > norm ? norm : sum;
}

// Summed like the check-ins, but with no cap.
double MonthlyAttendanceData::_calculateDiMuon(const QString &user, const QString &day) const
{
    const QString wanted = normalizeMonthDate(day);
    double sum = 0;
    for (const MonthRecord &r : _attendanceData)
        if (monthText(r, "NguoiDung") == user && attendanceDayOf(r) == wanted)
            sum += monthNumber(r, "TongDiMuonNgay");
    return sum;
}

// The first approved leave or absence covering the day decides, and later ones are not added:
// values 1 and 0.5 in that order give 1. The value applies to each covered day in full and is not
// spread over the range.
double MonthlyAttendanceData::_calculateVangNghi(const QString &user, const QString &day) const
{
    const bool diag = !diagnosticsUser.isEmpty() && user == diagnosticsUser;
    if (diag)
        qCInfo(lcAttendance).noquote() << "=== _calculateVangNghi " + user + " " + day + " ===";
    for (const MonthRecord &r : _otherCaseData) {
        if (monthText(r, "NguoiDung") != user)
            continue;
        const MonthRequest q = readMonthRequest(r);
        if ((q.kind != MonthRequest::Leave && q.kind != MonthRequest::Absence) || !q.approved
            || !monthCovers(q, day))
            continue;
        if (diag)
            qCInfo(lcAttendance).noquote() << "  found PhanLoai=" + monthText(r, "PhanLoai")
                    + " TrangThai=" + monthText(r, "TrangThai")
                    + " GiaTriNgay=" + monthText(r, "GiaTriNgay");
        return q.value;
    }
    return 0;
}

double MonthlyAttendanceData::_calculateTangCa(const QString &user, const QString &day) const
{
    for (const MonthRecord &r : _otherCaseData) {
        if (monthText(r, "NguoiDung") != user)
            continue;
        const MonthRequest q = readMonthRequest(r);
        if (q.kind == MonthRequest::Overtime && q.approved && monthCovers(q, day))
            return q.value;
    }
    return 0;
}

// A narrower filter than _calculateVangNghi, so one paid leave counts in both figures. The two may
// pick different records: an earlier absence on the same day wins there but is skipped here.
double MonthlyAttendanceData::_calculateSoPhepSuDung(const QString &user, const QString &day) const
{
    for (const MonthRecord &r : _otherCaseData) {
        if (monthText(r, "NguoiDung") != user)
            continue;
        const MonthRequest q = readMonthRequest(r);
        if (q.kind == MonthRequest::Leave && q.paidLeave && q.approved && monthCovers(q, day))
            return q.value;
    }
    return 0;
}

double MonthlyAttendanceData::_getMaxWorkHours(const QString &user, int weekday) const
{
    const QString type = dayTypeOf(weekday);
    // An optional keeps "no row" apart from a row holding 0. With T2T6 at 1, a CN row of 0 makes
    // Sunday's norm 0, while no CN row makes it 1.
    const auto firstOf = [&](const QString &wanted) -> std::optional<double> {
        for (const MonthRecord &r : _predefinedWorkHoursData)
            if (monthText(r, "NguoiDung") == user && monthText(r, "PhanLoai") == wanted)
                return monthNumber(r, "SoCong");
        return std::nullopt;
    };
    if (const auto v = firstOf(type))
        return *v;
    if (type != QLatin1String("T2T6"))
        if (const auto v = firstOf(QStringLiteral("T2T6")))
            return *v;
    return 0;
}

MonthUserLookup MonthlyAttendanceData::_buildUserLookup() const
{
    MonthUserLookup out;
    for (const MonthRecord &r : _userData) {
        const MonthRecord *key = monthMember(r, "username");
        if (!key || key->is_null())
            continue;
        const QString name = monthText(r, "username");
        // For a repeated username the first record sets the place in order, but the insert below
        // lets the last one set the fields.
        if (!out.byName.contains(name))
            out.order << name;
        out.byName.insert(name, MonthUser { monthText(r, "employee_id"), monthText(r, "name"), {} });
    }
    // Runs second because a department is attached only to names already known. Blank departments
    // are skipped so that they can't erase one found earlier; among filled ones the last wins.
    for (const MonthRecord &r : _predefinedWorkHoursData) {
        const QString name = monthText(r, "NguoiDung");
        const QString department = monthText(r, "bophan");
        if (name.isEmpty() || department.isEmpty())
            continue;
        const auto it = out.byName.find(name);
        if (it != out.byName.end())
            it->BoPhan = department;
    }
    return out;
}

} // namespace vx::attendance
