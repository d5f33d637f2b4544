/*
 * Works out the attendance rules from values handed in: the nearest check-in point, the record a
 * half belongs to, the lateness and value of a day, and the month lists of the history. For a
 * submission, pickOpen24G or pickRecord chooses the record, and buildDayRecord joins it with the
 * schedule and the current moment, using ruleScheduleOf for the shift and dayValue for the result.
 * For a form, formFields then turns that object into text. Dates and times that do not read throw
 * vx::FormatError, whereas counts and decimals that do not read fall back to 0 or a given value.
 */
#include "attendance/chamcong_logic.h"

#include "core/number_text.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/clock.h"
#include "core/errors.h"
#include "core/json_variant.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcAttendanceLogic, "vx.attendance.rules")

namespace vx::attendance {

namespace {

// A missing key, a null and an empty text all come out as an empty string, so the rules below need
// only one test for "not recorded".
QString ruleText(const QVariantMap &m, const char *key)
{
    const QVariant v = m.value(QString::fromLatin1(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

bool ruleEmpty(const QVariantMap &m, const char *key)
{
    return ruleText(m, key).isEmpty();
}

// Text without a colon means no shift time, but text with one must read: "08:30" gives 08:30 on
// `today`, "08" gives none, "25:00" throws. Seconds are ignored.
std::optional<QDateTime> ruleShiftTime(const QString &text, const QDate &today)
{
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    if (!okH || !okM)
        throw vx::FormatError(QStringLiteral("FormatException: Invalid shift time: ") + text);
    const QDateTime at(today, QTime(h, m));
    if (!at.isValid())
        throw vx::FormatError(QStringLiteral("FormatException: Invalid shift time: ") + text);
    return at;
}

// From 08:00:00 to 08:00:59 is 0 minutes, and a span of -90 seconds is -1.
qint64 ruleWholeMinutes(const QDateTime &from, const QDateTime &to)
{
    // Truncated toward zero, as the backend's minutes are.
    return from.secsTo(to) / 60;
}

} // namespace

// ------------------------------------------------------------ points

double haversineMetres(double lat1, double lon1, double lat2, double lon2)
{
    // Arguments are in degrees and are turned into radians first. `a` is the haversine of the
    // central angle, and twice the radius times asin(sqrt(a)) is the length of the arc on the
    // sphere.
    constexpr double rad = M_PI / 180.0;
    const double p1 = lat1 * rad, p2 = lat2 * rad;
    const double dp = (lat2 - lat1) * rad, dl = (lon2 - lon1) * rad;
    const double a = std::sin(dp / 2) * std::sin(dp / 2)
        + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * EarthRadiusMetres * std::asin(std::sqrt(a));
}

std::optional<std::pair<double, double>> parsePosition(const std::optional<QString> &dinhVi)
{
    if (!dinhVi || !dinhVi->contains(u','))
        return std::nullopt;
    // Latitude comes first. The comma is the separator, so decimals need a point: "10.5,106.7"
    // reads, while "10,5,106,7" has four parts and gives none.
    const QStringList parts = dinhVi->split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> lat = vx::numtext::parseDecimal(parts[0]);
    const std::optional<double> lon = vx::numtext::parseDecimal(parts[1]);
    if (!lat || !lon)
        return std::nullopt;
    return std::make_pair(*lat, *lon);
}

Nearest findNearest(const QList<ChamCongModel> &points, double latitude, double longitude)
{
    Nearest best;
    for (int i = 0; i < points.size(); ++i) {
        const ChamCongModel &p = points[i];
        // Points without a pair are passed over silently. Only a pair whose numbers do not read
        // gets a log line below.
        if (!p.dinhVi || !p.dinhVi->contains(u',') || p.dinhVi->split(u',').size() != 2)
            continue;
        const auto position = parsePosition(p.dinhVi);
        if (!position) {
            qCInfo(lcAttendanceLogic).noquote()
                << "Invalid coordinates for location: " + p.tenGoi.value_or(QStringLiteral("null"));
            continue;
        }
        const double d = haversineMetres(latitude, longitude, position->first, position->second);
        // The strict comparison keeps the earlier of two equally near points. The index refers to
        // the list passed in and holds only while that list is unchanged; it stays unset when no
        // position reads.
        if (d < best.distance) {
            best.distance = d;
            best.index = i;
        }
    }
    return best;
}

QString rangeStatus(const Nearest &nearest)
{
    // An empty result means the user is in range. The index is tested first because the distance
    // means nothing without a point.
    if (!nearest.index)
        return QStringLiteral("Không tìm thấy điểm chấm công nào");
    if (!nearest.inRange())
        return QStringLiteral("Ngoài phạm vi chấm công (%1m)")
            .arg(vx::numtext::truncatedWhole(nearest.distance).value_or(0));
    return {};
}

QString distanceText(std::optional<double> distance)
{
    if (!distance || !std::isfinite(*distance))
        return QStringLiteral("N/A mét");
    // Rounded here but cut off in rangeStatus: 120.7 shows as 121 in this text and as 120 in the
    // out-of-range message.
    return QString::number(vx::numtext::roundHalfAwayFromZero(*distance)) + QStringLiteral(" mét");
}

// ------------------------------------------------------------ role

QString readRole(const QByteArray &body)
{
    try {
        // An object without a Role, or with a null one, gives an empty text and not the raw body.
        // Only a body that is no JSON object is read as plain text below.
        const QVariant decoded = vx::json::decode(body);
        if (decoded.typeId() == QMetaType::QVariantMap) {
            const QVariant role = decoded.toMap().value(QStringLiteral("Role"));
            return vx::data::value::isNull(role) ? QString() : vx::data::value::textForm(role);
        }
    } catch (const vx::FormatError &) {
        // Plain text: the other attendance screens read the body as it is.
    }
    return QString::fromUtf8(body).trimmed();
}

// ------------------------------------------------------------ conversions

qint64 safeParseInt(const QVariant &value)
{
    if (vx::data::value::isNull(value))
        return 0;
    // Past kLargestNumber a count is refused like a text that is not one:
    // the lateness minutes are added up and sent, and must not wrap.
    const auto refused = [&value] {
        qCInfo(lcAttendanceLogic).noquote()
            << "Error parsing int value: " + vx::data::value::textForm(value);
        return qint64(0);
    };
    const auto held = [](qint64 n) {
        return n >= -qint64(vx::numtext::kLargestNumber) && n <= qint64(vx::numtext::kLargestNumber);
    };
    // A double loses its fraction (12.9 gives 12), and a text must read as a whole number. Types
    // not listed, such as a bool, give 0 without a log line.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt: {
        const qint64 n = value.toLongLong();
        return held(n) ? n : refused();
    }
    // Compared as unsigned, since converting a huge value to signed first could turn it negative
    // and let it pass the range check.
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(vx::numtext::kLargestNumber)
            ? qint64(value.toULongLong())
            : refused();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return 0;
        const std::optional<qint64> n = vx::numtext::truncatedWhole(d);
        return n && held(*n) ? *n : refused();
    }
    case QMetaType::QString: {
        const std::optional<qint64> n = vx::numtext::parseWholeNumber(value.toString());
        return n ? *n : refused();
    }
    default:
        return 0;
    }
}

double parseDouble(const QVariant &value, double fallback)
{
    if (vx::data::value::isNull(value))
        return fallback;
    // Numbers and texts take the same path through their text form, so 0.5 and "0.5" read alike.
    const QString text = vx::data::value::textForm(value);
    if (text.isEmpty())
        return fallback;
    const std::optional<double> d = vx::numtext::parseDecimal(text);
    if (!d) {
        qCInfo(lcAttendanceLogic).noquote()
            << "Error parsing double: FormatException, value: " + text;
        return fallback;
    }
    return *d;
}

QDateTime parseDateTime(const QString &date, const QString &time)
{
    const QStringList d = date.split(u'-');
    const QStringList t = time.split(u':');
    auto whole = [&](const QString &part) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok)
            throw vx::FormatError(QStringLiteral("FormatException: Invalid date or time: ")
                + date + u' ' + time);
        return n;
    };
    if (d.size() != 3)
        throw vx::FormatError(QStringLiteral("FormatException: Invalid date: ") + date);
    const int year = whole(d[0]), month = whole(d[1]), day = whole(d[2]);
    // The hour is required, so an empty time throws. Minutes and seconds default to 0: "8" gives
    // 08:00:00 and "08:15" gives 08:15:00.
    const int hour = whole(t.value(0));
    const int minute = t.size() > 1 ? whole(t[1]) : 0;
    const int second = t.size() > 2 ? whole(t[2]) : 0;
    const QDateTime at(QDate(year, month, day), QTime(hour, minute, second));
    // Catches numbers that read but name no real moment, such as 30 February or 24:00.
    if (!at.isValid())
        throw vx::FormatError(QStringLiteral("FormatException: Invalid date or time: ")
            + date + u' ' + time);
    return at;
}

// Null or blank means "no day", which buildDayRecord replaces with today; any other text that is
// no date throws, so a damaged day is not quietly taken for today.
std::optional<QDate> recordDate(const QVariant &ngay)
{
    if (vx::data::value::isNull(ngay))
        return std::nullopt;
    const QString text = vx::data::value::textForm(ngay).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The backend lists days as dates, some with a time of day: the date counts.
    const auto parsed = vx::data::value::parseIso(text);
    if (!parsed)
        throw vx::FormatError(QStringLiteral("FormatException: Invalid date format: ") + text);
    return parsed->at.date();
}

QString dayType(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7. The result is the day type fetchSchedule puts into
    // its address.
    switch (date.dayOfWeek()) {
    case 6:
        return QStringLiteral("T7");
    case 7:
        return QStringLiteral("CN");
    default:
        return QStringLiteral("T2T6");
    }
}

QString decimalText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("null");
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back to the same double,
    // with no exponent and no regard to the locale. A whole number gets ".0" added: 12 becomes
    // "12.0".
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buf, int(r.ptr - buf));
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

// ------------------------------------------------------------ day record

double dayValue(qint64 workedMinutes, qint64 standardMinutes, double standardValue, int faults)
{
    // Covers a day without a schedule and keeps the division below from dividing by zero.
    if (standardMinutes < 1)
        return 0.0;
    const double raw = double(workedMinutes) / double(standardMinutes) * standardValue;
    // With a standard of 480 minutes worth 1.0, 360 minutes give 0.75, 120 give 0.25 raised to
    // 0.5, and 600 are capped at 1.0. The cap is applied after the floor, so a standard value of 0
    // stays 0 in spite of the 0.5.
    double v = std::min(standardValue, std::max(0.5, raw));
    if (faults >= 2)
        v -= 1.0;
    else if (faults == 1)
        v -= 0.5;
    // Deductions come after the floor and may go below it: 0.5 with one fault is 0, and 1.0 with
    // three faults is also 0.
    return v < 0 ? 0.0 : v;
}

namespace {

// The defaults stand for "no schedule": no shift times, so no lateness, and 0 minutes, for which
// dayValue gives 0.
struct RuleSchedule {
    std::optional<QDateTime> start, end;
    qint64 minutes = 0;
    double value = 0;
};

RuleSchedule ruleScheduleOf(const SubmissionInput &in, bool post24G, const QDate &today)
{
    RuleSchedule s;
    if (!in.schedule || in.schedule->isEmpty())
        return s;
    // The shift times come from the first row, even for a 24G point; only the minutes and the
    // value are looked up in a row of that kind.
    const QVariantMap first = in.schedule->first().toMap();
    s.start = ruleShiftTime(ruleText(first, "GioBatDau"), today);
    s.end = ruleShiftTime(ruleText(first, "GioKetThuc"), today);
    const QString soPhut = QStringLiteral("SoPhut");
    const QString soCong = QStringLiteral("SoCong");
    if (post24G) {
        // The first row stands in when none is marked 24G. A chosen row without minutes borrows
        // those of the first row, but one without a value counts as 1.0, where an ordinary shift
        // would get 0.0.
        QVariantMap row = first;
        for (const QVariant &r : *in.schedule)
            if (ruleText(r.toMap(), "PhanLoai") == kind::Post24G) {
                row = r.toMap();
                break;
            }
        const QVariant minutes = !vx::data::value::isNull(row.value(soPhut)) ? row.value(soPhut)
                                                                             : first.value(soPhut);
        s.minutes = safeParseInt(minutes);
        s.value = parseDouble(row.value(soCong), 1.0);
        // A night shift ends on the next day.
        if (s.end) {
            const QTime e = s.end->time();
            // A start of 18:00 with an end of 06:00 puts the end on the next day. With no start
            // known, an end before noon is taken to be the next morning.
            const bool nextDay = s.start
                ? (e.hour() < s.start->time().hour()
                      || (e.hour() == s.start->time().hour() && e.minute() < s.start->time().minute()))
                : e.hour() < 12;
            if (nextDay)
                s.end = s.end->addDays(1);
        }
    } else {
        s.minutes = safeParseInt(first.value(soPhut));
        s.value = parseDouble(first.value(soCong), 0.0);
    }
    return s;
}

QString ruleDateText(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ruleTimeText(const QDateTime &t)
{
    return t.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

DayRecord buildDayRecord(const SubmissionInput &in)
{
    using nlohmann::ordered_json;
    // The half being sent is written in full by halfFields. If the record already holds the other
    // half, its lateness and approver are carried over and the day's totals are worked out;
    // otherwise only an empty approver is written for it and no totals.
    const QDate today = in.now.date();
    const bool post24G = in.point.phanLoai.value_or(QString()) == kind::Post24G;
    const QVariantMap rec = in.record.value_or(QVariantMap());
    // A record without a UID is treated as new, because the update address needs one and
    // backendUrl refuses an empty segment.
    const bool existing = in.record && !ruleText(rec, "UID").isEmpty();

    DayRecord out;
    out.existing = existing;
    out.uid = existing ? ruleText(rec, "UID") : newUid(in.username, in.now);
    const std::optional<QDate> recDay = existing ? recordDate(rec.value(QStringLiteral("Ngay")))
                                                 : std::nullopt;
    // Recorded halves hold only a time of day, so this is the date they are joined to before any
    // comparison.
    const QString recDayText = ruleDateText(recDay.value_or(today));

    RuleSchedule shift = ruleScheduleOf(in, post24G, today);

    ordered_json &o = out.object;
    o["UID"] = out.uid.toStdString();
    o["NguoiDung"] = in.username.toStdString();
    o["Ngay"] = ruleDateText(today).toStdString();

    const QString pointKind = in.point.phanLoai.value_or(QString());
    const QString recordedKind = in.abnormal ? kind::Abnormal : pointKind;
    // Same "latitude,longitude" form that parsePosition splits; a coordinate that is not known is
    // written as the word null.
    const std::string position = (in.latitude ? decimalText(*in.latitude) : QStringLiteral("null"))
                                     .toStdString()
        + "," + (in.longitude ? decimalText(*in.longitude) : QStringLiteral("null")).toStdString();
    const qint64 distance
        = in.distance ? vx::numtext::truncatedWhole(*in.distance).value_or(0) : 0;
    const std::string validity = in.inRange ? "Hợp lệ" : "Sai vị trí";
    // An abnormal check-in waits for a decision wherever it was made; only otherwise does the
    // position decide between OK and NOK.
    const std::string approval = in.abnormal ? "Chưa xem" : (in.inRange ? "OK" : "NOK");
    // True when the other half, not the one being sent, is already recorded.
    const bool completed = existing
        && !ruleEmpty(rec, in.half == StartHalf ? "KetThuc" : "BatDau");

    // The half's name completes each key, so "BatDau" yields PhanLoaiBatDau, DiemChamBatDau and so
    // on. For the end half, `late` holds the minutes left too early, stored under the same DiMuon
    // prefix.
    auto halfFields = [&](const std::string &h, const QDateTime &at,
                          const std::optional<QDateTime> &shiftAt, qint64 late) {
        o[h] = ruleTimeText(at).toStdString();
        o["PhanLoai" + h] = recordedKind.toStdString();
        o["DiemCham" + h] = in.point.tenGoi.value_or(QString()).toStdString();
        o["DinhVi" + h] = position;
        o["KhoangCach" + h] = distance;
        o["HopLe" + h] = validity;
        o["TrangThai" + h] = approval;
        o["NguoiDuyet" + h] = in.approver.toStdString();
        o["GioLam" + h] = shiftAt ? ruleTimeText(*shiftAt).toStdString()
                                  : std::string();
        o["DiMuon" + h] = late;
    };
    // Keeps the approver already named for the other half, and falls back to this submission's
    // approver when there is none.
    auto recordedApprover = [&](const char *key) {
        const QString a = ruleText(rec, key);
        return (a.isEmpty() ? in.approver : a).toStdString();
    };

    if (in.half == StartHalf) {
        QDateTime start = in.now;
        // A repeated start keeps the earlier time: 07:55 recorded and 09:00 now leaves 07:55. The
        // place, distance and approval are still those of the new check-in.
        if (existing && !ruleEmpty(rec, "BatDau")) {
            const QDateTime first = parseDateTime(recDayText, ruleText(rec, "BatDau"));
            if (first < start)
                start = first;
        }
        const bool waived = in.abnormal || pointKind == kind::Post24G || pointKind == kind::Abnormal;
        // With a shift from 08:00, a start at 08:12:40 is 12 minutes late. Abnormal and 24G starts
        // have no lateness.
        const qint64 late = shift.start && start > *shift.start && !waived
            ? ruleWholeMinutes(*shift.start, start) : 0;
        halfFields("BatDau", start, shift.start, late);
        if (completed) {
            QDateTime end = parseDateTime(recDayText, ruleText(rec, "KetThuc"));
            // Both times were joined to a single date, so an end before the start belongs to the
            // next day: 18:00 to 06:00 becomes 720 minutes and not a negative span.
            if (post24G && end < start)
                end = end.addDays(1);
            QDateTime from = start;
            // Ordinary work counts only inside the shift: 07:40 to 17:30 in a shift of 08:00 to
            // 17:00 gives 540 minutes. 24G and abnormal work counts as recorded.
            if (!(post24G || recordedKind == kind::Abnormal)) {
                if (shift.start && from < *shift.start)
                    from = *shift.start;
                if (shift.end && end > *shift.end)
                    end = *shift.end;
            }
            const bool penalised = recordedKind != kind::Abnormal
                && ruleText(rec, "PhanLoaiKetThuc") != kind::Abnormal;
            // One fault for each half outside the range. The other half counts as a fault unless
            // its text is exactly the valid one, so an empty text counts too. An abnormal half on
            // either side lifts both.
            const int faults = penalised
                ? int(!in.inRange) + int(ruleText(rec, "HopLeKetThuc") != QStringLiteral("Hợp lệ"))
                : 0;
            const qint64 otherLate = safeParseInt(rec.value(QStringLiteral("DiMuonKetThuc")));
            o["DiMuonKetThuc"] = otherLate;
            o["TongDiMuonNgay"] = late + otherLate;
            o["TongCongNgay"] = dayValue(ruleWholeMinutes(from, end), shift.minutes, shift.value, faults);
            o["NguoiDuyetKetThuc"] = recordedApprover("NguoiDuyetKetThuc");
        } else {
            o["NguoiDuyetKetThuc"] = "";
        }
    } else {
        QDateTime end = in.now;
        // Mirrors the start: a repeated end keeps the later of the two times.
        if (existing && !ruleEmpty(rec, "KetThuc")) {
            const QDateTime last = parseDateTime(recDayText, ruleText(rec, "KetThuc"));
            if (last > end)
                end = last;
        }
        // ruleScheduleOf counts from today, so a night shift's end lies on tomorrow. For a record
        // begun yesterday the shift ends today: begun on the 3rd and closed on the 4th, an end of
        // 06:00 moves from the 5th back to the 4th.
        if (post24G && existing && recDay && *recDay != today && shift.end)
            shift.end = QDateTime(today, QTime(shift.end->time().hour(), shift.end->time().minute()));
        // The end half is judged by the kind recorded at the start, not by the kind of the point
        // where the user checks out.
        const QString startKind = ruleText(rec, "PhanLoaiBatDau");
        const bool waived = in.abnormal || startKind == kind::Post24G || startKind == kind::Abnormal;
        // Minutes left before the shift's end: 16:45 against 17:00 gives 15.
        const qint64 early = shift.end && end < *shift.end && !waived
            ? ruleWholeMinutes(end, *shift.end) : 0;
        halfFields("KetThuc", end, shift.end, early);
        if (completed) {
            QDateTime start = parseDateTime(recDayText, ruleText(rec, "BatDau"));
            // For these kinds the span is not cut to the shift, and the day's total lateness is 0
            // even though the start's own minutes are carried over.
            const bool asIs = startKind == kind::Post24G || startKind == kind::Abnormal || in.abnormal;
            QDateTime to = end;
            if (!asIs) {
                if (shift.start && start < *shift.start)
                    start = *shift.start;
                if (shift.end && to > *shift.end)
                    to = *shift.end;
            }
            const bool penalised = startKind != kind::Abnormal && recordedKind != kind::Abnormal;
            const int faults = penalised
                ? int(ruleText(rec, "HopLeBatDau") != QStringLiteral("Hợp lệ")) + int(!in.inRange)
                : 0;
            const qint64 otherLate = safeParseInt(rec.value(QStringLiteral("DiMuonBatDau")));
            o["DiMuonBatDau"] = otherLate;
            o["TongDiMuonNgay"] = asIs ? qint64(0) : early + otherLate;
            o["TongCongNgay"] = dayValue(ruleWholeMinutes(start, to), shift.minutes, shift.value, faults);
            o["NguoiDuyetBatDau"] = recordedApprover("NguoiDuyetBatDau");
        } else {
            o["NguoiDuyetBatDau"] = "";
        }
    }

    // A 24G shift begun yesterday stays on its own day.
    if (existing && recDay && *recDay != today)
        o["Ngay"] = ruleDateText(*recDay).toStdString();
    // Ngay names the day the record belongs to and Ngay2 the day of this submission: a 24G shift
    // begun on the 3rd and closed on the 4th has the 3rd in Ngay and the 4th in Ngay2.
    o["Ngay2"] = ruleDateText(today).toStdString();
    // The picture itself is not part of this object; dayRecordForm adds it as a separate part of
    // the form.
    o["HinhAnhBatDau"] = "";
    o["HinhAnhKetThuc"] = "";
    return out;
}

std::optional<QVariantMap> pickOpen24G(const QVariantList &records)
{
    for (const QVariant &r : records) {
        const QVariantMap m = r.toMap();
        // Open means started as 24G and with no end recorded. The first such record in the list
        // wins.
        if (ruleText(m, "PhanLoaiBatDau") == kind::Post24G && ruleEmpty(m, "KetThuc"))
            return m;
    }
    return std::nullopt;
}

std::optional<QVariantMap> pickRecord(const QVariantList &records, bool post24G)
{
    const QString wanted = post24G ? kind::Post24G : kind::Ordinary;
    for (const QVariant &r : records) {
        const QVariantMap m = r.toMap();
        // Matching on the kind of the start keeps a 24G record and an ordinary one of the same day
        // apart.
        if (ruleText(m, "PhanLoaiBatDau") == wanted)
            return m;
    }
    return std::nullopt;
}

QString newUid(const QString &username, const QDateTime &now)
{
    // Unique only per user and millisecond: two records of one user made in the same millisecond
    // would share a UID.
    return username + u'_' + QString::number(now.toMSecsSinceEpoch());
}

QList<QPair<QString, QString>> formFields(const nlohmann::ordered_json &object)
{
    QList<QPair<QString, QString>> out;
    for (const auto &[key, value] : object.items()) {
        QString text;
        // A string is taken as it is because dump() would put it in quotes. Floats go through
        // decimalText, so 1 is sent as "1.0", while whole numbers such as 15 stay "15".
        if (value.is_string())
            text = QString::fromStdString(value.get<std::string>());
        else if (value.is_number_float())
            text = decimalText(value.get<double>());
        else if (value.is_null())
            text = QStringLiteral("null");
        else
            text = QString::fromStdString(value.dump());
        out.append({ QString::fromStdString(key), text });
    }
    return out;
}

std::optional<QString> autoCheckInHalf(const QVariantList &todays, double standardValue)
{
    if (todays.isEmpty())
        return StartHalf;
    // Only the first record is looked at. With a standard of 1.0, a record with a start and no end
    // suggests the end half; one with both halves suggests none. If the standard is 0, an existing
    // record with a value of 0 or more suggests none.
    const QVariantMap first = todays.first().toMap();
    const double recorded = parseDouble(first.value(QStringLiteral("TongCongNgay")));
    const bool startMissing = ruleEmpty(first, "BatDau");
    const bool endMissing = ruleEmpty(first, "KetThuc");
    if (recorded < standardValue && (startMissing || endMissing))
        return startMissing ? StartHalf : EndHalf;
    return std::nullopt;
}

double standardValueOf(const std::optional<QVariantList> &schedule)
{
    if (!schedule || schedule->isEmpty())
        return 0.0;
    return parseDouble(schedule->first().toMap().value(QStringLiteral("SoCong")));
}

// ------------------------------------------------------------ history

void sortNewestFirst(QList<ChamCongLSModel> &records)
{
    // The stable sort leaves records of the same moment in the order the backend sent them.
    std::stable_sort(records.begin(), records.end(),
        [](const ChamCongLSModel &a, const ChamCongLSModel &b) {
            return a.ngay && b.ngay && a.ngay->at > b.ngay->at;
        });
}

QStringList monthOptions(const QList<ChamCongLSModel> &records)
{
    QStringList out;
    for (const ChamCongLSModel &r : records) {
        if (!r.ngay || !r.ngay->isValid())
            continue;
        const QString m = r.ngay->at.date().toString(QStringLiteral("MM/yyyy"));
        if (!out.contains(m))
            out.append(m);
    }
    std::sort(out.begin(), out.end(), std::greater<QString>());
    return out;
}

std::optional<QString> chooseMonth(const QStringList &options, const QDate &today)
{
    // Must use the same "MM/yyyy" form as monthOptions, as the two are compared as text. When the
    // current month has no records, the first option in the given order is taken.
    const QString current = today.toString(QStringLiteral("MM/yyyy"));
    if (options.contains(current))
        return current;
    if (!options.isEmpty())
        return options.first();
    return std::nullopt;
}

QList<ChamCongLSModel> filterByMonth(
    const QList<ChamCongLSModel> &records, const std::optional<QString> &month, const QString &user)
{
    // Without a month the list comes back whole, with neither the month nor the user filter
    // applied.
    if (!month)
        return records;
    const QStringList parts = month->split(u'/');
    // A part that does not read becomes 0, which matches no valid date, so the result is then
    // empty.
    const int m = parts.value(0).toInt();
    const int y = parts.value(1).toInt();
    QList<ChamCongLSModel> out;
    for (const ChamCongLSModel &r : records) {
        if (!r.ngay || !r.ngay->isValid())
            continue;
        const QDate d = r.ngay->at.date();
        if (d.month() == m && d.year() == y && r.nguoiDung.value_or(QString()) == user)
            out.append(r);
    }
    return out;
}

QString formatDate(const std::optional<QDate> &date)
{
    if (!date || !date->isValid())
        return QStringLiteral("N/A");
    return date->toString(QStringLiteral("dd/MM/yyyy"));
}

double drawUniform()
{
    const QByteArray b = vx::RandomSource::current().bytes(4);
    quint32 n = 0;
    for (int i = 0; i < 4 && i < b.size(); ++i)
        n = (n << 8) | quint8(b.at(i));
    // The four bytes form a 32-bit number divided by 2^32, so the result is at least 0 and below
    // 1: bytes 80 00 00 00 in hex give 0.5.
    return double(n) / 4294967296.0;
}

} // namespace vx::attendance
