/*
 * Loads two views of a date range for a department choice: report counts per day and department,
 * and a grid of staffing texts per day. Both loaders return an empty list when a bound is missing,
 * and both use dailyDepartmentCondition to extend the SQL and its arguments together. SQLite
 * aggregates the counts, while the grid is folded here in one pass that depends on the query's
 * sort order. dayList gives the grid its columns and formatStatus its cell texts; formatKetQua
 * separately turns result marks into words.
 */
#include "projects/manager/manager_daily.h"

#include <QDate>
#include <vector>

#include "core/report_figures.h"
#include "data/db_helper.h"
#include "data/sqlite.h"

namespace vx::manager {
namespace {

// Blanks count as text here, whereas the unresolved count's SQL trims them away.
bool dailyHasText(const QVariant &value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// Appends the department condition: none for every department, an equality
// otherwise (an unset choice binds NULL, which matches nothing).
void dailyDepartmentCondition(const DepartmentChoice &department, QString &sql, QVariantList &args)
{
    if (department == QStringLiteral("Tất cả"))
        return;
    sql += QStringLiteral(" AND BoPhan = ?");
    args << (department ? QVariant(*department) : QVariant());
}

// Two NULLs are equal, unlike in SQL, so rows without a department or position form one group.
// NULL and an empty string stay different.
bool dailySameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    return a.toString() == b.toString();
}

} // namespace

// Both ends are included, so Monday to Wednesday gives three days. A start after the end gives
// none. The ISO form sorts as text in date order, which the grid's comparisons need.
QStringList dayList(const std::optional<QString> &start, const std::optional<QString> &end)
{
    QStringList days;
    if (!start || !end)
        return days;
    const QDate first = QDate::fromString(*start, Qt::ISODate);
    const QDate last = QDate::fromString(*end, Qt::ISODate);
    if (!first.isValid() || !last.isValid())
        return days;
    for (QDate d = first; d <= last; d = d.addDays(1))
        days << d.toString(Qt::ISODate);
    return days;
}

// "A", "B" and "C" give "A / B + C"; with the middle one empty the result is "A + C".
QString formatStatus(const QVariant &trangThai, const QVariant &phuongAn, const QVariant &hoTro)
{
    QStringList parts;
    if (dailyHasText(trangThai))
        parts << trangThai.toString();
    if (dailyHasText(phuongAn))
        parts << phuongAn.toString();
    QString text = parts.join(QStringLiteral(" / "));
    if (dailyHasText(hoTro))
        text += QStringLiteral(" + ") + hoTro.toString();
    return text;
}

// NULL becomes an empty text, and a mark that isn't recognised is returned unchanged.
QString formatKetQua(const QVariant &ketQua)
{
    if (!ketQua.isValid() || ketQua.isNull())
        return QString();
    const QString mark = ketQua.toString();
    if (mark == ReportFigures::checkMark())
        return QStringLiteral("Đạt");
    if (mark == QStringLiteral("❌"))
        return QStringLiteral("Không làm");
    if (mark == QStringLiteral("⚠️"))
        return QStringLiteral("Chưa tốt");
    return mark;
}

QCoro::Task<QList<DailyReportRow>> loadDailyReports(
    std::optional<QString> start, std::optional<QString> end, DepartmentChoice department)
{
    QList<DailyReportRow> out;
    if (!start || !end)
        co_return out;
    // A missing mark is no issue here; a solution of blanks is none.
    QString sql = QStringLiteral(
        "SELECT date(Ngay) AS day, BoPhan, COUNT(*) AS report_count,"
        " SUM(CASE WHEN KetQua IS NOT NULL AND KetQua <> ?1 THEN 1 ELSE 0 END) AS issue_count,"
        " SUM(CASE WHEN KetQua IS NOT NULL AND KetQua <> ?1"
        " AND (GiaiPhap IS NULL OR trim(GiaiPhap, ' ') = '') THEN 1 ELSE 0 END)"
        " AS unresolved_count"
        " FROM taskhistory WHERE date(Ngay) BETWEEN ?2 AND ?3");
    // ?1 appears twice in the SQL but is bound once.
    QVariantList args { ReportFigures::checkMark(), *start, *end };
    // The added plain ? takes number 4, after ?3, so its value must come fourth in args.
    dailyDepartmentCondition(department, sql, args);
    sql += QStringLiteral(" GROUP BY date(Ngay), BoPhan ORDER BY day DESC, BoPhan ASC");
    const QList<QVariantMap> rows = co_await data::DBHelper::instance().rawQuery(sql, args);
    for (const QVariantMap &row : rows) {
        DailyReportRow r;
        r.date = row.value(QStringLiteral("day")).toString();
        r.boPhan = row.value(QStringLiteral("BoPhan"));
        r.reportCount = row.value(QStringLiteral("report_count")).toInt();
        r.issueCount = row.value(QStringLiteral("issue_count")).toInt();
        r.unresolvedCount = row.value(QStringLiteral("unresolved_count")).toInt();
        out << r;
    }
    co_return out;
}

QCoro::Task<QList<StaffingRow>> loadStaffingGrid(
    std::optional<QString> start, std::optional<QString> end, DepartmentChoice department)
{
    QList<StaffingRow> out;
    // A non-empty list also means both bounds are set, which dereferencing them below requires.
    const QStringList days = dayList(start, end);
    if (days.isEmpty())
        co_return out;
    // One read in the grid's order: pair, day, latest time first.
    QString sql = QStringLiteral("SELECT BoPhan, ViTri, date(Ngay) AS day, TrangThai, PhuongAn,"
                                 " HoTro FROM vthistory WHERE date(Ngay) BETWEEN ? AND ?");
    QVariantList args { *start, *end };
    dailyDepartmentCondition(department, sql, args);
    sql += QStringLiteral(" ORDER BY BoPhan, ViTri, day, Gio DESC");
    auto *db = co_await data::DBHelper::instance().database();
    // Read by column position: a map per row would cost more than the grid.
    struct StaffingGridRecord {
        QVariant boPhan, viTri;
        QString day;
        QVariant trangThai, phuongAn, hoTro;
    };
    std::vector<StaffingGridRecord> rows;
    {
        // The inner block ends the statement's life before the folding starts.
        sqlite::Statement st(db->handle(), sql);
        st.bindAll(args);
        while (st.step())
            rows.push_back({ st.column(0), st.column(1), st.column(2).toString(), st.column(3),
                st.column(4), st.column(5) });
    }

    const auto count = rows.size();
    size_t i = 0;
    // Each round builds one department and position pair. Its first row matches itself, so i
    // always advances.
    while (i < count) {
        StaffingRow grid;
        grid.boPhan = rows[i].boPhan;
        grid.viTri = rows[i].viTri;
        QStringList statuses;
        statuses.reserve(days.size());
        // Holds the latest text and starts empty. With five days and records "A" on the second and
        // "B" on the fourth, the cells become "", A, A, B, B.
        QString carried;
        qsizetype dayIndex = 0;
        while (i < count && dailySameValue(rows[i].boPhan, grid.boPhan)
            && dailySameValue(rows[i].viTri, grid.viTri)) {
            const QString day = rows[i].day;
            // Days before this record's day repeat the last text.
            while (dayIndex < days.size() && days[dayIndex] < day) {
                statuses << carried;
                ++dayIndex;
            }
            if (dayIndex < days.size() && days[dayIndex] == day) {
                const StaffingGridRecord &latest = rows[i];
                carried = formatStatus(latest.trangThai, latest.phuongAn, latest.hoTro);
                statuses << carried;
                ++dayIndex;
            }
            // The rest of that day's records are older.
            ++i;
            while (i < count && dailySameValue(rows[i].boPhan, grid.boPhan)
                && dailySameValue(rows[i].viTri, grid.viTri) && rows[i].day == day)
                ++i;
        }
        // Fills the days after the last record, so statuses has exactly one entry per day.
        while (dayIndex < days.size()) {
            statuses << carried;
            ++dayIndex;
        }
        grid.statuses = statuses;
        out << grid;
    }
    co_return out;
}

} // namespace vx::manager
