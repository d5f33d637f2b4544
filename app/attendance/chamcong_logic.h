#pragma once

// The check-in rules without any screen or network: the nearest point and
// the range, the role reply, the day record of one half with its lateness,
// day value and penalty, the automatic check-in's choice, and the history's
// months and filter. Everything takes its inputs as values, so the goldens
// need neither a backend nor a widget.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "data/models/attendance_models.h"

namespace vx::attendance {

using vx::data::ChamCongLSModel;
using vx::data::ChamCongModel;

inline constexpr double EarthRadiusMetres = 6378137.0;
inline constexpr double RangeMetres = 555.0;

namespace kind {
inline const QString Ordinary = QStringLiteral("Công thường");
inline const QString Post24G = QStringLiteral("Chấm 24G");
inline const QString Abnormal = QStringLiteral("Chấm bất thường");
} // namespace kind

inline const QString StartHalf = QStringLiteral("BatDau");
inline const QString EndHalf = QStringLiteral("KetThuc");

// ------------------------------------------------------------ points

// Great-circle distance in metres (haversine on a sphere of EarthRadiusMetres).
double haversineMetres(double lat1, double lon1, double lat2, double lon2);
// "lat,lon" with exactly two parts, each a decimal number (blanks around
// ignored); none otherwise.
std::optional<std::pair<double, double>> parsePosition(const std::optional<QString> &dinhVi);

struct Nearest {
    std::optional<int> index; // into the points; none when no point has a valid position
    double distance = std::numeric_limits<double>::infinity();
    bool inRange() const { return distance <= RangeMetres; }
};
// The nearest point with a valid position; on equal distances the earlier.
Nearest findNearest(const QList<ChamCongModel> &points, double latitude, double longitude);

// Remembers whether the user was in range, and says when a search enters a
// range (false -> true): only then does the automatic check-in start.
class RangeWatch {
public:
    bool update(bool inRange)
    {
        const bool entered = inRange && !m_inRange;
        m_inRange = inRange;
        return entered;
    }
    bool inRange() const { return m_inRange; }

private:
    bool m_inRange = false;
};

// The status line of a search: "" in range, else the no-point or out-of-range text.
QString rangeStatus(const Nearest &nearest);
// The point card's distance: rounded whole metres and " mét", or "N/A mét".
QString distanceText(std::optional<double> distance);

// ------------------------------------------------------------ role

// The department code in a reply of /myrole/: a JSON object's "Role" (as
// given, the empty text when null or missing), else the whole body trimmed.
QString readRole(const QByteArray &body);

// ------------------------------------------------------------ conversions

// null 0; an integer itself; a real truncated; a text parsed (0 when not a
// whole number); anything else 0. A number past numtext::kLargestNumber
// either way is refused as a text that is not one: 0.
qint64 safeParseInt(const QVariant &value);
// null or empty text form: the default; else the text form as a decimal (the
// default when it is not one).
double parseDouble(const QVariant &value, double fallback = 0.0);
// "yyyy-MM-dd" and "HH:mm[:ss]" as a local time; throws vx::FormatError when
// a part is not a whole number or the result is no valid time.
QDateTime parseDateTime(const QString &date, const QString &time);
// A record's date: its text form read as an ISO date, with or without a time
// of day; none when absent or empty; throws vx::FormatError when unreadable.
std::optional<QDate> recordDate(const QVariant &ngay);
// "T2T6", "T7" or "CN".
QString dayType(const QDate &date);
// The shortest decimal form with at least one decimal place ("0.0", "1.0", "0.004985").
QString decimalText(double value);

// ------------------------------------------------------------ day record

// A day's value: 0 below one standard minute; else worked/standard x value,
// held between 0.5 and the standard value (the standard wins when it is the
// smaller); then 0.5 off per fault, never below 0.
double dayValue(qint64 workedMinutes, qint64 standardMinutes, double standardValue, int faults);

struct SubmissionInput {
    QString half; // StartHalf or EndHalf
    QString username;
    QString approver; // after the fallback
    ChamCongModel point;
    std::optional<double> distance;
    bool inRange = false;
    bool abnormal = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QDateTime now;
    // The day's record as the backend listed it, when one was found.
    std::optional<QVariantMap> record;
    // The schedule rows of a 200 reply; none without one.
    std::optional<QVariantList> schedule;
};

struct DayRecord {
    nlohmann::ordered_json object; // the body, keys in the backend's order
    QString uid;
    bool existing = false; // update that record rather than create one
};

// The record of one half (throws vx::FormatError on a time or date that does not read).
DayRecord buildDayRecord(const SubmissionInput &input);
// The record to complete among a day's list: the first open 24G shift (for a
// 24G check-out) or the first of its kind; none when there is none.
std::optional<QVariantMap> pickOpen24G(const QVariantList &records);
std::optional<QVariantMap> pickRecord(const QVariantList &records, bool post24G);
// The new record's UID: user name, "_", milliseconds since the epoch.
QString newUid(const QString &username, const QDateTime &now);
// Each value's text form as the multipart fields carry it ("0", "1.0", "Hợp lệ").
QList<QPair<QString, QString>> formFields(const nlohmann::ordered_json &object);

// The automatic check-in's half for today's list and the standard value:
// "BatDau" for an empty day, the missing half while the day is worth less
// than a full one, else none.
std::optional<QString> autoCheckInHalf(const QVariantList &todays, double standardValue);
// The standard value of a day from the schedule rows (0 without any).
double standardValueOf(const std::optional<QVariantList> &schedule);

// ------------------------------------------------------------ history

// Newest first; a record without Ngay compares equal to every other.
void sortNewestFirst(QList<ChamCongLSModel> &records);
// The distinct "MM/yyyy" of the records with a Ngay, in descending text order.
QStringList monthOptions(const QList<ChamCongLSModel> &records);
// The current month when offered, else the first option, else none.
std::optional<QString> chooseMonth(const QStringList &options, const QDate &today);
// The records of the month (all without one) that belong to the user.
QList<ChamCongLSModel> filterByMonth(
    const QList<ChamCongLSModel> &records, const std::optional<QString> &month, const QString &user);
// "dd/MM/yyyy" or "N/A".
QString formatDate(const std::optional<QDate> &date);

// A uniform number in [0, 1) from the current random source.
double drawUniform();

} // namespace vx::attendance
