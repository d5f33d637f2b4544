/*
 * Reads the chamcongcn table through DBHelper and shapes what it finds for the payroll screens.
 * loadAttendanceRows fetches one project and month and passes each row through toDailyRow, which
 * turns the columns into text and fills the gaps. The other two coroutines build the lists of
 * months and projects, merging the table's values with the one the caller gives. Nothing is caught
 * here, so a failed query reaches the awaiting caller.
 */
#include "projects/payroll/attendance_rows.h"

#include <QLocale>
#include <cmath>

#include "core/clock.h"
#include "data/db_helper.h"
#include "data/record_rules.h"

namespace vx::payroll {

namespace {

// Null and empty values become "0", and integers print as they are. Decimals, and texts that parse
// as one, lose a zero fraction: 2.0 gives "2" and 1.5 stays "1.5". A text that is no number is
// returned unchanged.
QString attendanceRowsNumberText(const QVariant &v)
{
    if (vx::data::value::isNull(v))
        return QStringLiteral("0");
    double d = 0;
    if (vx::data::value::isInteger(v))
        return QString::number(v.toLongLong());
    if (vx::data::value::isDecimal(v)) {
        d = v.toDouble();
    } else {
        const auto parsed = vx::data::value::parseDecimal(v.toString());
        if (!parsed)
            return v.toString().isEmpty() ? QStringLiteral("0") : v.toString();
        d = *parsed;
    }
    // The finite test comes first because NaN and infinity must not be cast. Below 1e15 a whole
    // double is exact and fits qint64.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // The shortest digits that read back as the same double, so 0.1 prints as "0.1".
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString attendanceRowsText(const QVariant &v, const QString &fallback)
{
    if (vx::data::value::isNull(v))
        return fallback;
    // The fallback also replaces a value whose text is empty, not just a null.
    const QString t = vx::data::value::textForm(v);
    return t.isEmpty() ? fallback : t;
}

} // namespace

DailyRow toDailyRow(
    const QVariantMap &row, const QString &username, const QString &project, const QTime &now)
{
    DailyRow out;
    out.insert(QStringLiteral("UID"), attendanceRowsText(row.value("UID"), QString()));
    out.insert(QStringLiteral("Ngay"), attendanceRowsText(row.value("Ngay"), QString()));
    out.insert(QStringLiteral("Gio"),
        attendanceRowsText(row.value("Gio"), now.toString(QStringLiteral("HH:mm:ss"))));
    out.insert(QStringLiteral("NguoiDung"), attendanceRowsText(row.value("NguoiDung"), username));
    out.insert(QStringLiteral("BoPhan"), attendanceRowsText(row.value("BoPhan"), project));
    out.insert(QStringLiteral("MaBP"), attendanceRowsText(row.value("MaBP"), project));
    out.insert(QStringLiteral("PhanLoai"), attendanceRowsText(row.value("PhanLoai"), QString()));
    out.insert(QStringLiteral("MaNV"), attendanceRowsText(row.value("MaNV"), QString()));
    out.insert(QStringLiteral("CongThuongChu"),
        attendanceRowsText(row.value("CongThuongChu"), QStringLiteral("Ro")));
    for (const char *c : { "NgoaiGioThuong", "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "HoTro",
             "PartTime", "PartTimeSang", "PartTimeChieu", "CongLe" })
        out.insert(QLatin1String(c), attendanceRowsNumberText(row.value(QLatin1String(c))));
    return out;
}

QCoro::Task<QList<DailyRow>> loadAttendanceRows(QString project, QString month, QString username)
{
    const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE BoPhan = ? AND "
                                       "strftime('%Y-%m', Ngay) = ? ORDER BY MaNV, Ngay");
    QVariantList args { project, month };
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    // Taken once, so the rows of one load that lack Gio share the same time.
    const QTime now = vx::Clock::current().now().time();
    QList<DailyRow> out;
    out.reserve(rows.size());
    for (const QVariantMap &r : rows)
        out.append(toDailyRow(r, username, project, now));
    co_return out;
}

QCoro::Task<QStringList> loadAttendanceMonths(QString currentMonth)
{
    const QString sql = QStringLiteral(
        "SELECT DISTINCT strftime('%Y-%m', Ngay) as month FROM chamcongcn ORDER BY month DESC");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
    QStringList months;
    // strftime gives NULL for an Ngay it cannot read as a date; such rows name no month.
    for (const QVariantMap &r : rows)
        if (!vx::data::value::isNull(r.value("month")))
            months << r.value("month").toString();
    // In its place in the newest-first order: the front, unless rows of a
    // later month (future-dated) exist, which then stay first.
    if (!months.contains(currentMonth)) {
        // "yyyy-MM" texts compare in date order. With 2025-06 and 2025-04 present, 2025-05 stops
        // at index 1 and lands between them.
        qsizetype at = 0;
        while (at < months.size() && months[at] > currentMonth)
            ++at;
        months.insert(at, currentMonth);
    }
    co_return months;
}

QCoro::Task<QStringList> mergeLocalProjects(QStringList remote)
{
    const QString sql = QStringLiteral("SELECT DISTINCT BoPhan FROM chamcongcn ORDER BY BoPhan");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
    QStringList all = remote;
    for (const QVariantMap &r : rows)
        if (!vx::data::value::isNull(r.value("BoPhan")))
            all << vx::data::value::textForm(r.value("BoPhan"));
    // A project may be in `remote` and in the table. The sort is needed although the query is
    // ordered, since its rows were appended after `remote`.
    all.removeDuplicates();
    all.sort();
    co_return all;
}

} // namespace vx::payroll
