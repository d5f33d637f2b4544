/*
 * Writes the manager's figures for a chosen range and department as an Excel workbook of seven
 * sheets or as a PDF of one or two pages. The workbook streams two sheets straight from SQLite,
 * takes two from the shared daily and staffing loaders, and folds the last three from one read of
 * vthistory and one of taskhistory, grouped by department and sorted by day. Days are kept as
 * "yyyy-MM-dd" text throughout, so comparing strings compares dates; the binary searches and
 * period limits depend on that. The PDF is laid out by a small painter with a running vertical
 * position, built in memory and then written to the device.
 */
#include "projects/manager/manager_export.h"

#include <QBuffer>
#include <QFileDevice>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "core/errors.h"
#include "core/xlsx_writer.h"
#include "data/db_helper.h"
#include "data/sqlite.h"

namespace vx::manager {
namespace {

// The choice that switches the department filter off. It is matched by exact text, so it has to
// stay equal to what the views put in DepartmentChoice.
const QString ExportAllDepartments = QStringLiteral("Tất cả");

// A NULL becomes "", so a missing and an empty value give the same map key and the same cell text.
QString exportText(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Extends a WHERE clause that is already there, so it must be called before ORDER BY is added and
// after the earlier arguments are in `args`. An unset department binds NULL: "BoPhan = NULL" is
// not true for a row, so nothing matches.
void exportDepartmentCondition(const DepartmentChoice &department, QString &sql, QVariantList &args)
{
    if (department == ExportAllDepartments)
        return;
    sql += QStringLiteral(" AND BoPhan = ?");
    args << (department ? QVariant(*department) : QVariant());
}

// The count goes on the first line and the items below it: "A" and "B" give "2\nA\nB". An empty
// list still gives "0" and a line break.
QString exportListCell(const QStringList &items)
{
    return QString::number(items.size()) + QLatin1Char('\n') + items.join(QLatin1Char('\n'));
}

// The topics of the supervisor sheets, each pair of columns by index:
// quality (two topics together), supplies, machines, carts, customer opinion.
const QStringList ExportTopics { QStringLiteral("Kiểm tra chất lượng"),
    QStringLiteral("Chất lượng"), QStringLiteral("Vật tư"), QStringLiteral("Máy móc"),
    QStringLiteral("Xe/Giỏ đồ"), QStringLiteral("Ý kiến khách hàng") };
// Folds the six topics into five column pairs: 0 and 1 share pair 0, then 2 becomes 1 and 5
// becomes 4.
int exportTopicColumn(int topic)
{
    return topic <= 1 ? 0 : topic - 1;
}

// One vthistory row. `day` comes from SQLite's date(), without a time; the time is used up in the
// sort order of the list. `rowid` serves to put the departments in table order.
struct ExportStaffRecord {
    QString day;
    QString viTri;
    QVariant trangThai;
    qint64 rowid;
};
// One taskhistory row. `topic` is its index in ExportTopics, and `text` is the finished line of
// the list cell.
struct ExportTaskRecord {
    QString day;
    int topic;
    bool passed;
    QString text;
};
// Per department (a missing BoPhan is the department ""), its records by day.
struct ExportDepartment {
    // The stored value as read, written to the sheet unchanged, while the map key is its text
    // form.
    QVariant name;
    std::vector<ExportStaffRecord> staff; // ordered by day, then time
    std::vector<ExportTaskRecord> tasks; // ordered by day, then as stored
};

// The records from `from` to `to`, both days included, found by binary search, so the list must be
// sorted by day. With days 01, 03, 03 and 05, the range 02 to 03 gives the two records of 03.
template <class Record>
std::pair<typename std::vector<Record>::const_iterator,
    typename std::vector<Record>::const_iterator>
exportDayRange(const std::vector<Record> &records, const QString &from, const QString &to)
{
    const auto first = std::lower_bound(records.begin(), records.end(), from,
        [](const Record &r, const QString &day) { return r.day < day; });
    // Searching from `first` keeps the pair in order: if `to` lies before `from`, the result is an
    // empty range, not a reversed one.
    const auto last = std::upper_bound(
        first, records.end(), to, [](const QString &day, const Record &r) { return day < r.day; });
    return { first, last };
}

// The supervisor rows of one sheet: for each period and each department with
// staffing records in it, the twelve list cells. `cumulative` takes the
// staffing records from the beginning (the daily sheet) instead of the period.
void exportSupervisorRows(XlsxWriter::Sheet &sheet, const QList<ExportPeriod> &periods,
    const std::map<QString, ExportDepartment> &departments, bool cumulative)
{
    using StaffRange = std::pair<std::vector<ExportStaffRecord>::const_iterator,
        std::vector<ExportStaffRecord>::const_iterator>;
    for (const ExportPeriod &period : periods) {
        // "" sorts before every date, so the cumulative range starts at the department's first
        // record. A position last recorded before the period thus still counts with its old
        // status.
        const QString staffFrom = cumulative ? QString() : period.startDate;
        // The departments with staffing rows in the period, in the order the
        // database lists them: by their first such row in the table.
        std::vector<std::tuple<qint64, const ExportDepartment *, StaffRange>> shown;
        for (const auto &[key, department] : departments) {
            // Staffing records alone decide whether a department gets a row; one with only task
            // records in the period is left out.
            const StaffRange range = exportDayRange(department.staff, staffFrom, period.endDate);
            if (range.first == range.second)
                continue;
            // The list is sorted by day and time, so the lowest rowid can be anywhere in the range
            // and has to be looked for.
            qint64 first = range.first->rowid;
            for (auto it = range.first; it != range.second; ++it)
                first = std::min(first, it->rowid);
            shown.emplace_back(first, &department, range);
        }
        std::sort(shown.begin(), shown.end(),
            [](const auto &a, const auto &b) { return std::get<0>(a) < std::get<0>(b); });
        for (const auto &[first, shownDepartment, range] : shown) {
            const ExportDepartment &department = *shownDepartment;
            const auto [staffBegin, staffEnd] = range;
            // Each position as of its latest record (latest time of that day).
            std::map<QString, QVariant> positions;
            // Later records overwrite earlier ones, which gives the latest status only because the
            // list is ordered by day, then time. A position "Nghỉ" at 07:00 and "Đang làm việc" at
            // 13:00 ends as the second. The map also sorts the positions by name.
            for (auto it = staffBegin; it != staffEnd; ++it)
                positions[it->viTri] = it->trangThai;
            QStringList staffed, missing;
            // Only the exact working status counts as staffed. Everything else is listed with its
            // status in brackets, and a missing status shows as empty brackets.
            for (const auto &[viTri, status] : positions) {
                if (exportText(status) == QStringLiteral("Đang làm việc"))
                    staffed << viTri;
                else
                    missing << viTri + QStringLiteral(" (") + exportText(status) + QLatin1Char(')');
            }
            // Index 0 stays empty through the loop and is filled from the two quality lists
            // afterwards.
            QList<QStringList> passed(5), failed(5);
            // Quality: the first topic's items before the second's.
            QList<QStringList> qualityPassed(2), qualityFailed(2);
            // Tasks keep to the period even when `cumulative` is set: a report belongs to its own
            // day, while a staffing status lasts until the next record.
            const auto [taskBegin, taskEnd]
                = exportDayRange(department.tasks, period.startDate, period.endDate);
            for (auto it = taskBegin; it != taskEnd; ++it) {
                if (it->topic <= 1)
                    (it->passed ? qualityPassed : qualityFailed)[it->topic] << it->text;
                else
                    (it->passed ? passed : failed)[exportTopicColumn(it->topic)] << it->text;
            }
            passed[0] = qualityPassed[0] + qualityPassed[1];
            failed[0] = qualityFailed[0] + qualityFailed[1];
            // The cells must follow the order of supervisorHeader: period, department, two
            // staffing cells, then a passed and a failed cell for the five topic columns, fourteen
            // in total.
            QVariantList row { period.dateRange, department.name, exportListCell(staffed),
                exportListCell(missing) };
            for (int c = 0; c < 5; ++c)
                row << exportListCell(passed[c]) << exportListCell(failed[c]);
            sheet.appendRow(row);
        }
    }
}

// The same form SQLite's date() returns, so period limits and record days can be compared as text.
QString exportDayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// The ISO week, with the year that week belongs to, which may differ from the calendar year:
// 2024-12-30 is a Monday in the week of 1 January 2025 and gives "2025-W01".
QString weekNumber(const QDate &day)
{
    int year = 0;
    const int week = day.weekNumber(&year);
    return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

QString monthYear(const QDate &day)
{
    return QStringLiteral("%1-%2").arg(day.year()).arg(day.month(), 2, 10, QLatin1Char('0'));
}

// Calendar weeks touching the range. The first reaches back to its Monday, even before `start`,
// while the last is cut at `end`. From Wednesday 2024-05-08 to 2024-05-14 the periods are 05-06 to
// 05-12 and 05-13 to 05-14. An unreadable date, or a start after the end, gives an empty list.
QList<ExportPeriod> weeklyPeriods(const QString &start, const QString &end)
{
    QList<ExportPeriod> out;
    const QDate last = QDate::fromString(end, Qt::ISODate);
    QDate cursor = QDate::fromString(start, Qt::ISODate);
    if (!cursor.isValid() || !last.isValid())
        return out;
    while (cursor <= last) {
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Sunday goes back six days and a
        // Monday stays.
        const QDate monday = cursor.addDays(1 - cursor.dayOfWeek());
        const QDate weekEnd = std::min(monday.addDays(6), last);
        out << ExportPeriod { QStringLiteral("Tuần ") + weekNumber(cursor), exportDayText(monday),
            exportDayText(weekEnd) };
        // Moves to the next Monday, or to the day after `last`, which ends the loop.
        cursor = weekEnd.addDays(1);
    }
    return out;
}

// Works like weeklyPeriods with calendar months: 2024-01-20 to 2024-02-10 gives 01-01 to 01-31 and
// 02-01 to 02-10.
QList<ExportPeriod> monthlyPeriods(const QString &start, const QString &end)
{
    QList<ExportPeriod> out;
    const QDate last = QDate::fromString(end, Qt::ISODate);
    QDate cursor = QDate::fromString(start, Qt::ISODate);
    if (!cursor.isValid() || !last.isValid())
        return out;
    while (cursor <= last) {
        const QDate first(cursor.year(), cursor.month(), 1);
        // Stepping back one day from the next month's first finds the month's end whatever its
        // length, 29 February in 2024.
        const QDate monthEnd = std::min(first.addMonths(1).addDays(-1), last);
        out << ExportPeriod { QStringLiteral("Tháng ") + monthYear(cursor), exportDayText(first),
            exportDayText(monthEnd) };
        // Counting from the first of the month, not from `cursor`, makes later periods start on
        // day 1 and lets no month be skipped.
        cursor = first.addMonths(1);
    }
    return out;
}

// The time of the export, to the second, keeps repeated exports of one range apart. An unset date
// leaves its part of the name empty.
QString workbookName(const ExportChoice &choice, const QDateTime &now)
{
    return QStringLiteral("BaoCaoTongHop_") + choice.startDate.value_or(QString())
        + QLatin1Char('_') + choice.endDate.value_or(QString()) + QLatin1Char('_')
        + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

// Carries no time, so the same range gives the same name again.
QString pdfName(const ExportChoice &choice)
{
    return QStringLiteral("bao_cao_") + choice.startDate.value_or(QString()) + QLatin1Char('_')
        + choice.endDate.value_or(QString()) + QStringLiteral(".pdf");
}

// The arguments are taken by value because the coroutine still uses them after its suspensions.
// Both dates must be set, which is checked before the writer is created.
QCoro::Task<> writeStatisticsWorkbook(ExportChoice choice, QString path)
{
    if (!choice.startDate || !choice.endDate)
        throw Error(QStringLiteral("chưa có ngày bắt đầu hoặc ngày kết thúc"));
    const QString start = *choice.startDate;
    const QString end = *choice.endDate;
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    // Rows are read by column position straight off the statement: the
    // sheets take tens of thousands of them, and a map per row costs more
    // than writing the cell.
    const auto eachRow = [&](const QString &sql, const QVariantList &args, const auto &take) {
        // One statement object serves the whole read and moves on with step(), so `take` must read
        // the columns it needs before it returns.
        sqlite::Statement st(db->handle(), sql);
        st.bindAll(args);
        while (st.step())
            take(st);
    };
    // The placeholders are bound in the order start, end, department, so the condition is appended
    // before `order`, which has to begin with a space. date() drops a time of day from Ngay, so
    // records of the end day are included.
    const auto eachRanged = [&](const QString &select, const QString &order, const auto &take) {
        QString sql = select + QStringLiteral(" WHERE date(Ngay) BETWEEN ? AND ?");
        QVariantList args { start, end };
        exportDepartmentCondition(choice.department, sql, args);
        eachRow(sql + order, args, take);
    };

    XlsxWriter book(path);

    XlsxWriter::Sheet &interactions = book.addSheet(QStringLiteral("Tương tác"));
    interactions.appendRow({ QStringLiteral("Ngày"), QStringLiteral("Giờ"),
        QStringLiteral("Người dùng"), QStringLiteral("Bộ phận"), QStringLiteral("Giám sát"),
        QStringLiteral("Nội dung"), QStringLiteral("Chủ đề"), QStringLiteral("Phân loại") });
    // Columns are copied by position: the SELECT list and the header above must keep the same
    // order.
    eachRanged(QStringLiteral("SELECT Ngay, Gio, NguoiDung, BoPhan, GiamSat, NoiDung, ChuDe,"
                              " PhanLoai FROM interaction"),
        QStringLiteral(" ORDER BY date(Ngay) DESC, Gio DESC"), [&](const sqlite::Statement &st) {
            QVariantList cells;
            cells.reserve(8);
            for (int c = 0; c < 8; ++c)
                cells << st.column(c);
            interactions.appendRow(cells);
        });

    XlsxWriter::Sheet &daily = book.addSheet(QStringLiteral("Tổng hợp theo ngày"));
    daily.appendRow(
        { QStringLiteral("Ngày"), QStringLiteral("Bộ phận"), QStringLiteral("Số báo cáo"),
            QStringLiteral("Số vấn đề"), QStringLiteral("Vấn đề chưa giải quyết") });
    const QList<DailyReportRow> dailyRows
        = co_await loadDailyReports(choice.startDate, choice.endDate, choice.department);
    for (const DailyReportRow &row : dailyRows)
        daily.appendRow(
            { row.date, row.boPhan, row.reportCount, row.issueCount, row.unresolvedCount });

    XlsxWriter::Sheet &details = book.addSheet(QStringLiteral("Chi tiết báo cáo"));
    details.appendRow({ QStringLiteral("Ngày"), QStringLiteral("Giờ"), QStringLiteral("Bộ phận"),
        QStringLiteral("Vị trí"), QStringLiteral("Phân loại"), QStringLiteral("Kết quả"),
        QStringLiteral("Chi tiết"), QStringLiteral("Lịch làm việc"), QStringLiteral("Giải pháp"),
        QStringLiteral("Hình ảnh") });
    eachRanged(QStringLiteral("SELECT Ngay, Gio, BoPhan, ViTri, PhanLoai, KetQua, ChiTiet,"
                              " ChiTiet2, GiaiPhap, HinhAnh FROM taskhistory"),
        QStringLiteral(" ORDER BY date(Ngay) DESC, Gio DESC"), [&](const sqlite::Statement &st) {
            // The result mark is written as its word through formatKetQua, and a missing picture
            // as empty text. The other columns go out as stored.
            details.appendRow({ st.column(0), st.column(1), st.column(2), st.column(3),
                st.column(4), formatKetQua(st.column(5)), st.column(6), st.column(7), st.column(8),
                exportText(st.column(9)) });
        });

    XlsxWriter::Sheet &staffing = book.addSheet(QStringLiteral("Báo cáo nhân sự"));
    // The grid holds one status per day of this same list, so the header and loadStaffingGrid must
    // be given the same range for the columns to line up.
    const QStringList days = dayList(choice.startDate, choice.endDate);
    QVariantList staffingHeader { QStringLiteral("Bộ phận"), QStringLiteral("Vị trí") };
    for (const QString &day : days)
        staffingHeader << day;
    staffing.appendRow(staffingHeader);
    const QList<StaffingRow> grid
        = co_await loadStaffingGrid(choice.startDate, choice.endDate, choice.department);
    for (const StaffingRow &row : grid) {
        QVariantList cells { row.boPhan, row.viTri };
        for (const QString &status : row.statuses)
            cells << status;
        staffing.appendRow(cells);
    }

    // The three supervisor sheets fold one read of vthistory and one of
    // taskhistory, from the earliest period start to the end day.
    const QList<ExportPeriod> weeks = weeklyPeriods(start, end);
    const QList<ExportPeriod> months = monthlyPeriods(start, end);
    QList<ExportPeriod> dayPeriods;
    for (const QString &day : days)
        dayPeriods << ExportPeriod { day, day, day };
    // A week or month may begin before `start`, so tasks are read from the earliest of the three.
    // A start of 2024-05-01, a Wednesday, gives 2024-04-29 from its week; 2024-05-15 gives
    // 2024-05-01 from its month.
    QString from = start;
    if (!weeks.isEmpty())
        from = std::min(from, weeks.first().startDate);
    if (!months.isEmpty())
        from = std::min(from, months.first().startDate);
    std::map<QString, ExportDepartment> departments;
    // Finds or creates the department. The name is taken while both lists are still empty, so the
    // first record sets it, and NULL and "" share one entry. The caller adds a record right away,
    // which fixes the name.
    const auto departmentOf = [&](const QVariant &name) -> ExportDepartment & {
        ExportDepartment &d = departments[exportText(name)];
        if (d.staff.empty() && d.tasks.empty())
            d.name = name;
        return d;
    };
    {
        // There is no lower limit because the daily supervisor sheet needs statuses recorded
        // before the range. A Ngay that date() cannot read gives NULL and fails the comparison.
        QString sql = QStringLiteral("SELECT date(Ngay) AS day, BoPhan, ViTri, TrangThai, rowid"
                                     " FROM vthistory WHERE date(Ngay) <= ?");
        QVariantList args { end };
        exportDepartmentCondition(choice.department, sql, args);
        // This order is what exportDayRange and the latest-status fold in exportSupervisorRows
        // rely on.
        eachRow(sql + QStringLiteral(" ORDER BY day, Gio"), args, [&](const sqlite::Statement &st) {
            departmentOf(st.column(1))
                .staff.push_back(
                    { st.column(0).toString(), exportText(st.column(2)), st.column(3),
                        st.column(4).toLongLong() });
        });
    }
    {
        // The six topic placeholders must match the entries of ExportTopics in number. A new topic
        // also needs its place in exportTopicColumn and in the header.
        QString sql = QStringLiteral(
            "SELECT date(Ngay) AS day, BoPhan, PhanLoai, KetQua, ChiTiet, ChiTiet2 FROM taskhistory"
            " WHERE date(Ngay) BETWEEN ? AND ? AND PhanLoai IN (?, ?, ?, ?, ?, ?)");
        QVariantList args { from, end };
        for (const QString &topic : ExportTopics)
            args << topic;
        exportDepartmentCondition(choice.department, sql, args);
        const QString check = ReportFigures::checkMark();
        // Columns: day, BoPhan, PhanLoai, KetQua, ChiTiet, ChiTiet2.
        eachRow(
            sql + QStringLiteral(" ORDER BY day, rowid"), args, [&](const sqlite::Statement &st) {
                // ChiTiet2 follows in brackets when it has text: "A" and "B" give "A (B)", and "A"
                // alone stays "A".
                QString text = exportText(st.column(4));
                const QString more = exportText(st.column(5));
                if (!more.isEmpty())
                    text += QStringLiteral(" (") + more + QLatin1Char(')');
                // The IN filter of the query is what keeps this index within ExportTopics; a topic
                // not in the list would give -1, which exportSupervisorRows cannot use. Marks
                // other than the check mark go to the problem column.
                departmentOf(st.column(1))
                    .tasks.push_back({ st.column(0).toString(),
                        int(ExportTopics.indexOf(st.column(2).toString())),
                        exportText(st.column(3)) == check, text });
            });
    }
    const QStringList supervisorTail { QStringLiteral("Vật tư đủ"), QStringLiteral("Vật tư vấn đề"),
        QStringLiteral("Máy móc đủ"), QStringLiteral("Máy móc vấn đề"),
        QStringLiteral("Xe/Giỏ đồ đủ"), QStringLiteral("Xe/Giỏ đồ vấn đề"),
        QStringLiteral("Ý kiến KH đạt"), QStringLiteral("Ý kiến KH vấn đề") };
    // The three supervisor sheets differ only in the first heading and in the sixth, the one for
    // quality problems.
    const auto supervisorHeader = [&](const QString &first, const QString &sixth) {
        QVariantList header { first, QStringLiteral("Bộ phận"), QStringLiteral("Nhân sự Đủ"),
            QStringLiteral("Nhân sự Thiếu"), QStringLiteral("Chất lượng đạt"), sixth };
        for (const QString &h : supervisorTail)
            header << h;
        return header;
    };

    XlsxWriter::Sheet &supervisor = book.addSheet(QStringLiteral("Báo cáo giám sát"));
    supervisor.appendRow(
        supervisorHeader(QStringLiteral("Ngày"), QStringLiteral("Chất lượng vấn đề")));
    // Cumulative, so a day shows positions whose status was last recorded on an earlier day. The
    // weekly and monthly sheets below count only records inside their period.
    exportSupervisorRows(supervisor, dayPeriods, departments, true);

    XlsxWriter::Sheet &weekly = book.addSheet(QStringLiteral("Báo cáo tuần"));
    weekly.appendRow(supervisorHeader(QStringLiteral("Thời gian"), QStringLiteral("CL phát sinh")));
    exportSupervisorRows(weekly, weeks, departments, false);

    XlsxWriter::Sheet &monthly = book.addSheet(QStringLiteral("Báo cáo tháng"));
    monthly.appendRow(
        supervisorHeader(QStringLiteral("Thời gian"), QStringLiteral("CL phát sinh")));
    exportSupervisorRows(monthly, months, departments, false);

    for (XlsxWriter::Sheet *sheet :
        { &interactions, &daily, &details, &staffing, &weekly, &monthly })
        sheet->setDataColumnsWidth(25);
    supervisor.setDataColumnsWidth(35);
    book.close();
}

// ------------------------------------------------------------------ PDF

namespace {

// Registers the font on the first successful call and keeps its family name for later ones. A
// failure throws with the name still empty, so the next call tries again.
QString exportFontFamily()
{
    static QString family;
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(":/assets/fonts/RobotoCondensed-Regular.ttf"));
        const QStringList families
            = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw Error(QStringLiteral("không đọc được phông chữ của báo cáo"));
        family = families.first();
    }
    return family;
}

// Draws the pages top to bottom in points (the writer runs at 72 dpi).
class ExportPdfPainter {
public:
    // Keeps a reference, so the QPainter must outlive this object. The position starts at 0 and
    // nothing here begins a new page: the caller does that and makes a new object for it.
    ExportPdfPainter(QPainter &painter, QString family, qreal width)
        : m_painter(painter)
        , m_family(std::move(family))
        , m_width(width)
    {
    }

    // Sized in pixels, which are points at the writer's 72 dpi. The metrics, taken without the
    // writer, then do not vary with the screen's resolution.
    QFont font(int size, bool bold = false) const
    {
        QFont f(m_family);
        f.setPixelSize(size);
        f.setBold(bold);
        return f;
    }
    void gap(qreal points) { m_y += points; }
    // Draws one line without wrapping and moves down by the font's height, so the next call starts
    // right below it.
    void line(const QString &text, int size = 12, bool bold = false)
    {
        const QFont f = font(size, bold);
        const QFontMetricsF metrics(f);
        const QRectF box(0, m_y, m_width, metrics.height());
        m_painter.setFont(f);
        m_painter.setPen(Qt::black);
        m_painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        m_y += metrics.height();
    }
    void divider()
    {
        m_y += 8;
        m_painter.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 0.8));
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_width, m_y));
        m_y += 8;
    }
    void band(const QImage &logo, const QString &title)
    {
        const QFont f = font(24);
        const QFontMetricsF metrics(f);
        // The band is at least as high as the 50-point logo box and grows with a taller title
        // font; the 20 added below are 10 points of margin above and below.
        const qreal inner = std::max<qreal>(50, metrics.height());
        const QRectF box(0, m_y, m_width, inner + 20);
        m_painter.fillRect(box, QColor(0xFF, 0x00, 0x00));
        // Fits the logo into 50 by 50 and centres it there: 200 by 100 becomes 50 by 25, set 12.5
        // points down when `inner` is 50.
        const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(50, 50), Qt::KeepAspectRatio);
        const QRectF logoBox(10 + (50 - fitted.width()) / 2,
            m_y + 10 + (inner - fitted.height()) / 2, fitted.width(), fitted.height());
        m_painter.drawImage(logoBox, logo);
        m_painter.setFont(f);
        m_painter.setPen(Qt::white);
        // The title starts after margin, logo box and gap (10 + 50 + 10), and the 80 taken off the
        // width leaves 10 points free on the right.
        m_painter.drawText(QRectF(70, m_y + 10, m_width - 80, inner),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
        m_y += box.height();
    }
    // The pie (two thirds, 180 high, fitted and centred) beside its legend.
    void chartRow(const QByteArray &png, const QList<CategoryEntry> &entries)
    {
        const qreal height = 180;
        const QImage picture = QImage::fromData(png, "PNG");
        const QRectF left(0, m_y, m_width * 2 / 3, height);
        // A picture that cannot be decoded leaves its space blank; the legend is still drawn in
        // the same place.
        if (!picture.isNull()) {
            const QSizeF fitted = QSizeF(picture.size()).scaled(left.size(), Qt::KeepAspectRatio);
            m_painter.drawImage(
                QRectF(left.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                picture);
        }
        const QFont f = font(12);
        const QFontMetricsF metrics(f);
        m_painter.setFont(f);
        m_painter.setPen(Qt::black);
        const qreal lines = metrics.height() * entries.size();
        // Centres the legend beside the pie: four lines of 14 points take 56 and start 62 down.
        // One taller than the row starts at its top and runs past its bottom, as the position
        // moves on by 180 regardless.
        qreal y = m_y + std::max<qreal>(0, (height - lines) / 2);
        for (const CategoryEntry &e : entries) {
            m_painter.drawText(QRectF(left.right(), y, m_width - left.width(), metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                e.name + QStringLiteral(": ") + QString::number(e.value));
            y += metrics.height();
        }
        m_y += height;
    }
    void chartSection(
        const QString &heading, const QByteArray &png, const QList<CategoryEntry> &entries)
    {
        line(heading, 16, true);
        gap(8);
        chartRow(png, entries);
    }

private:
    QPainter &m_painter;
    QString m_family;
    qreal m_width;
    qreal m_y = 0;
};

} // namespace

// The font and the logo are loaded first, and the device is not touched until the pages are
// complete, so an error while drawing leaves an unopened file as it was.
void writeStatisticsPdf(const StatisticsReport &report, QIODevice *device)
{
    const QString family = exportFontFamily();
    const QImage logo(QStringLiteral(":/assets/logo2.png"));
    if (logo.isNull())
        throw Error(QStringLiteral("không đọc được logo của báo cáo"));

    // QPdfWriter takes no notice of a device that fails a write (a full
    // disk): the pages are made in memory and written with every write checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("không tạo được tệp PDF"));
    // Declared after the buffer and before the painter: destruction runs in reverse, so each
    // outlives what draws into it, also when an error is thrown.
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("BÁO CÁO THỐNG KÊ"));
    writer.setCreator(QStringLiteral("VX Group"));
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
        QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("không tạo được tệp PDF"));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The width inside the margins, in points. It is right only after the resolution and the page
    // layout are set.
    const qreal width = writer.width();

    ExportPdfPainter page(painter, family, width);
    page.band(logo, QStringLiteral("BÁO CÁO THỐNG KÊ"));
    page.gap(10);
    page.line(
        QStringLiteral("Ngày giờ: ") + report.now.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    page.line(QStringLiteral("Người dùng: ") + report.userName);
    page.divider();
    page.line(QStringLiteral("Khoảng thời gian: ") + report.choice.startDate.value_or(QString())
        + QStringLiteral(" đến ") + report.choice.endDate.value_or(QString()));
    page.line(QStringLiteral("Bộ phận: ") + report.choice.department.value_or(QString()));
    page.line(
        QStringLiteral("Danh sách bộ phận: ") + report.departments.join(QStringLiteral(", ")));
    page.gap(20);
    page.line(QStringLiteral("Thống kê tổng quan:"), 16);
    page.line(QStringLiteral("- Số lượt báo cáo: ") + QString::number(report.totalReports));
    page.line(QStringLiteral("- Số dự án báo cáo: ") + QString::number(report.uniqueProjects));
    page.line(QStringLiteral("- Số vấn đề xảy ra: ") + QString::number(report.issuesCount));
    // An empty chart drops the whole section, heading and legend included.
    if (!report.phanLoaiChart.isEmpty()) {
        page.gap(20);
        page.chartSection(
            QStringLiteral("Chủ đề báo cáo"), report.phanLoaiChart, report.phanLoaiStats);
    }

    if (!report.issueResolutionChart.isEmpty() || !report.issueTypeChart.isEmpty()) {
        if (!writer.newPage())
            throw Error(QStringLiteral("không thêm được trang PDF"));
        // A new object puts the position back to the top of the new page while drawing on with the
        // same QPainter.
        ExportPdfPainter second(painter, family, width);
        if (!report.issueResolutionChart.isEmpty()) {
            second.chartSection(QStringLiteral("Tỉ lệ vấn đề được giải quyết"),
                report.issueResolutionChart, report.issueResolutionStats);
            second.gap(30);
        }
        if (!report.issueTypeChart.isEmpty())
            second.chartSection(QStringLiteral("Phân loại vấn đề"), report.issueTypeChart,
                report.issuePhanLoaiStats);
    }
    // Ending the painter completes the PDF, so `bytes` must not be written before this.
    if (!painter.end())
        throw Error(QStringLiteral("không ghi được tệp PDF"));
    // A device that is already open is written from its current position. The device is not closed
    // here; that stays with the caller.
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("không ghi được tệp PDF: ") + device->errorString());
    // Null for a device that is not a file, such as a QBuffer, which is then judged by the byte
    // count alone.
    auto *file = qobject_cast<QFileDevice *>(device);
    // A file may accept the bytes into its own buffer and fail later, so it is flushed and its
    // error checked before the export counts as done.
    if (device->write(bytes) != bytes.size()
        || (file && (!file->flush() || file->error() != QFileDevice::NoError)))
        throw Error(QStringLiteral("không ghi được tệp PDF: ") + device->errorString());
}

} // namespace vx::manager
