#pragma once

// The monthly summary's four lists of one month and branch, and the day
// figures worked out from them. The lists live in memory only, each record
// with every key the backend sent, in the backend's order.

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace vx::attendance {

using MonthRecord = nlohmann::ordered_json;
using MonthList = std::vector<MonthRecord>;

namespace monthpath {
inline constexpr auto Attendance = "/chamcongthangb1/";
inline constexpr auto OtherCases = "/chamcongthangb2/";
inline constexpr auto Users = "/chamcongthangb3/";
inline constexpr auto Norms = "/chamcongthangb5/";
} // namespace monthpath

// The four downloads, in the order a sync runs them.
enum class MonthStep { Attendance, OtherCases, Users, Norms };

// {"username", "month", "branch"} in this order, each a text.
QByteArray monthRequestBody(const QString &username, const QString &month, const QString &branch);

// POST <path of step> with the body (plain client, no token). Status 200
// exactly gives the reply's array; any other status throws vx::Error with
// the step's message ("Failed to load attendance data", ...); a reply that
// is no array of objects throws vx::FormatError.
QCoro::Task<MonthList> downloadMonthList(
    MonthStep step, QString username, QString month, QString branch);
QString monthStepFailure(MonthStep step);

// A value as text: a text as it is, a number in its written form, a bool
// "true"/"false"; absent and null give the empty text.
QString monthText(const MonthRecord &record, const char *key);
QString monthValueText(const MonthRecord &value);
// The number rule of every figure: the value's text, blanks around it
// dropped, read as a decimal; absent, null or anything unreadable is 0.
double monthNumber(const MonthRecord &record, const char *key);
// The day of a date text as "yyyy-MM-dd": an ISO date or date-time (one with
// a zone taken in UTC), else month-first "MM/dd/yyyy" (out-of-range parts
// roll over), else the text unchanged; "" stays "".
QString normalizeMonthDate(const QString &text);
// "T2" … "T7", "CN" for 1 … 7; "" otherwise.
QString vietnameseWeekday(int weekday);
// "CN" for 7, "T7" for 6, "T2T6" for any other weekday.
QString dayTypeOf(int weekday);

struct MonthUser {
    QString MaNhanVien;
    QString TenNhanVien;
    QString BoPhan;
};

// User name -> record, in insertion order.
struct MonthUserLookup {
    QStringList order;
    QHash<QString, MonthUser> byName;

    const MonthUser *find(const QString &name) const
    {
        const auto it = byName.constFind(name);
        return it == byName.cend() ? nullptr : &*it;
    }
};

// One screen's month data. The calculations scan the lists as they stand;
// the workbook works from an index of its own (chamcongthang_export.h) that
// gives the same figures.
class MonthlyAttendanceData {
public:
    MonthList _attendanceData;
    MonthList _otherCaseData;
    MonthList _userData;
    MonthList _predefinedWorkHoursData;
    std::optional<QString> _selectedMonth;
    std::optional<QString> _selectedBranch;
    bool _isDataLoaded = false;

    // The user whose calculations write their steps to the console; none
    // writes nothing.
    QString diagnosticsUser;

    MonthList &list(MonthStep step);
    const MonthList &list(MonthStep step) const;

    double _calculateChamCong(const QString &user, const QString &day, int weekday) const;
    double _calculateDiMuon(const QString &user, const QString &day) const;
    double _calculateVangNghi(const QString &user, const QString &day) const;
    double _calculateTangCa(const QString &user, const QString &day) const;
    double _calculateSoPhepSuDung(const QString &user, const QString &day) const;
    double _getMaxWorkHours(const QString &user, int weekday) const;
    MonthUserLookup _buildUserLookup() const;
    static QString _normalizeDate(const QString &text) { return normalizeMonthDate(text); }
    static QString _getVietnameseWeekday(int weekday) { return vietnameseWeekday(weekday); }
};

// What the request calculations look at in a request, read once.
struct MonthRequest {
    enum Kind { Other, Absence, Leave, Overtime };
    Kind kind = Other;
    bool approved = false;
    bool paidLeave = false; // "Nghỉ phép" or "Nghỉ phép 1/2 ngày"
    bool readable = false; // both days read as dates
    int firstDay = 0; // Julian day numbers
    int lastDay = 0;
    double value = 0;
};
MonthRequest readMonthRequest(const MonthRecord &record);
// The record's day: NgayGhi when present and not empty, else Ngay; normalised.
QString attendanceDayOf(const MonthRecord &record);

} // namespace vx::attendance
