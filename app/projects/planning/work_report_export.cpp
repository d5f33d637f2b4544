/*
 * Turns the reports of a chosen period into an .xlsx workbook and hands it to the share sheet.
 * showWorkReportExport asks for the days, then generateWorkReport shows a spinner, selects the
 * reports, has the file written off the interface thread and shares it. The grouping keys are
 * computed once, into vectors that run parallel to the report list, and the sheet builders read
 * both by the same index. These flows suspend while the user or the worker is busy, so widgets are
 * held through QPointer and tested again after the wait.
 */
#include "projects/planning/work_report_export.h"

#include <QColor>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/off_thread.h"
#include "core/xlsx_writer.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "projects/planning/work_report_range_dialog.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"

Q_LOGGING_CATEGORY(lcWorkReportExport, "vx.planning.workreport.export")

namespace vx::planning {
namespace {

// Compared exactly with a report's nhom, so a different case or accent leaves the report out.
const QString WorkReportExportGroup = QStringLiteral("Báo cáo");
const QColor WorkReportExportRed(0xF4, 0x43, 0x36);

// The local calendar day of a report. Local values are taken as they are:
// a conversion through the time zone costs more than the rest of a row.
QDate workReportExportLocal(const data::DateTime &ngay)
{
    // On a device at UTC+7, a UTC value of 2024-05-08 18:00 becomes 01:00 of the next day and
    // counts for 2024-05-09.
    return ngay.at.timeSpec() == Qt::LocalTime ? ngay.at.date() : ngay.at.toLocalTime().date();
}

// One row of a per-day, per-week or per-month sheet.
struct WorkReportExportRow {
    QString key;
    // Distinct boPhan values: two reports on the same one count once.
    QSet<QString> projects;
    int solved = 0;
    int count = 0;
};

// Groups in a single pass. keys[i] belongs to reports[i], so keys must be at least as long as
// reports. Three reports under one key, all on one boPhan and two of them with a giaiPhapChung,
// give the row key, 1, "2/3". Without reports only the heading row is written.
void workReportExportSummary(XlsxWriter &book, const QString &name, const QString &heading,
    const QList<BaocaoModel> &reports, const std::vector<QString> &keys)
{
    XlsxWriter::Sheet &sheet = book.addSheet(name);
    sheet.appendRow({ heading, QStringLiteral("Số dự án"), QStringLiteral("Đã xử lý") });
    // Groups in the order their key first occurs.
    std::vector<WorkReportExportRow> groups;
    // Maps a key to its position in groups. A position stays right when the vector grows, which a
    // pointer to an element would not.
    QHash<QString, int> index;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const QString &key = keys[std::size_t(i)];
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, int(groups.size()));
            groups.push_back({ key, {}, 0, 0 });
        }
        // Taken only after the push_back above, because growing the vector moves its elements.
        WorkReportExportRow &group = groups[std::size_t(*found)];
        const BaocaoModel &report = reports[i];
        group.projects.insert(report.boPhan);
        group.solved += report.giaiPhapChung.isEmpty() ? 0 : 1;
        ++group.count;
    }
    for (const WorkReportExportRow &group : groups)
        sheet.appendRow({ group.key, int(group.projects.size()),
            QString(
                QString::number(group.solved) + QLatin1Char('/') + QString::number(group.count)) });
}

void workReportExportDetail(XlsxWriter &book, const QList<BaocaoModel> &reports)
{
    XlsxWriter::Sheet &sheet = book.addSheet(QStringLiteral("Chi tiết báo cáo"));
    // Headings and values are matched by position alone: a column added, removed or moved here
    // needs the same change in the row below.
    sheet.appendRow({ QStringLiteral("Ngày"), QStringLiteral("Giờ"), QStringLiteral("Người dùng"),
        QStringLiteral("Bộ phận"), QStringLiteral("Phân loại"), QStringLiteral("Mô tả chung"),
        QStringLiteral("Giải pháp chung"), QStringLiteral("Đánh giá NS"),
        QStringLiteral("Giải pháp NS"), QStringLiteral("Đánh giá CL"),
        QStringLiteral("Giải pháp CL"), QStringLiteral("Đánh giá VT"),
        QStringLiteral("Giải pháp VT"), QStringLiteral("Đánh giá YKKH"),
        QStringLiteral("Giải pháp YKKH"), QStringLiteral("Đánh giá máy móc"),
        QStringLiteral("Giải pháp máy móc"), QStringLiteral("Chia sẻ với"),
        QStringLiteral("Hình ảnh") });
    for (const BaocaoModel &r : reports)
        sheet.appendRow({ workReportDateText(r.ngay), r.gio, r.nguoiDung, r.boPhan, r.phanLoai,
            r.moTaChung, r.giaiPhapChung, r.danhGiaNS, r.giaiPhapNS, r.danhGiaCL, r.giaiPhapCL,
            r.danhGiaVT, r.giaiPhapVT, r.danhGiaYKienKhachHang, r.giaiPhapYKienKhachHang,
            r.danhGiaMayMoc, r.giaiPhapMayMoc, r.chiaSe, r.hinhAnh });
}

// One cell of the per-employee grid.
struct WorkReportExportCell {
    QSet<QString> projects;
    int count = 0;
    // Reports with an empty giaiPhapChung, the opposite of what the summary sheets count as
    // solved.
    int unsolved = 0;
};

// Writes a grid of employees against days, each filled cell reading reports/projects/unsolved.
// Three reports on two boPhan values, one of them without a giaiPhapChung, give "3/2/1". dayKeys
// runs parallel to reports.
void workReportExportEmployees(
    XlsxWriter &book, const QList<BaocaoModel> &reports, const std::vector<QString> &dayKeys)
{
    XlsxWriter::Sheet &sheet = book.addSheet(QStringLiteral("Tổng hợp theo NV"));
    QHash<QString, QHash<QString, WorkReportExportCell>> cells; // employee -> day -> cell
    QSet<QString> daySet;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const BaocaoModel &report = reports[i];
        const QString &day = dayKeys[std::size_t(i)];
        daySet.insert(day);
        // Both lookups create what is missing, so the first report of an employee or of a day
        // starts from zero counts.
        WorkReportExportCell &cell = cells[report.nguoiDung][day];
        cell.projects.insert(report.boPhan);
        ++cell.count;
        cell.unsolved += report.giaiPhapChung.isEmpty() ? 1 : 0;
    }
    QStringList days(daySet.cbegin(), daySet.cend());
    // The set and the hash have no dependable order. For yyyy-MM-dd keys text order is date order;
    // the employees below are sorted by character code, not by the Vietnamese alphabet.
    std::sort(days.begin(), days.end());
    QStringList employees = cells.keys();
    std::sort(employees.begin(), employees.end());

    QVariantList header { QStringLiteral("Nhân viên") };
    for (const QString &day : days)
        header << day;
    sheet.appendRow(header);
    for (int e = 0; e < employees.size(); ++e) {
        // Row 0 holds the header and column 0 the names, so employee e goes to row e + 1 and day d
        // to column d + 1, under its heading.
        const int row = e + 1;
        sheet.writeCell(row, 0, employees[e]);
        const QHash<QString, WorkReportExportCell> &own = cells[employees[e]];
        for (int d = 0; d < days.size(); ++d) {
            // A day on which the employee has no report leaves its cell unwritten instead of
            // showing zeros.
            const auto cell = own.constFind(days[d]);
            if (cell == own.cend())
                continue;
            const QString counts = QString::number(cell->count) + QLatin1Char('/')
                + QString::number(cell->projects.size()) + QLatin1Char('/')
                + QString::number(cell->unsolved);
            sheet.writeCell(row, d + 1, counts);
        }
    }
}

// The centred spinner of the generation; only the flow closes it.
QPointer<vx::ui::BarrierDialog> workReportExportShowSpinner(QWidget *context)
{
    // Without a context or a navigator the result is null and the generation runs on without a
    // spinner.
    vx::Navigator *nav = context ? vx::Navigator::of(context) : nullptr;
    if (!nav)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("workReportExportProgress"));
    dialog->setDismissible(false);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new vx::ui::BusyRing(40, dialog), 0, Qt::AlignCenter);
    nav->showDialog(dialog);
    return dialog;
}

void workReportExportCloseSpinner(QPointer<vx::ui::BarrierDialog> &spinner)
{
    // The dialog may already be gone with its screen. Clearing the caller's pointer makes a second
    // call do nothing, which generateWorkReport relies on when it closes the spinner again at its
    // end.
    if (spinner)
        spinner->accept();
    spinner = nullptr;
}

void workReportExportNotify(const QPointer<QWidget> &context, const QString &text)
{
    // Once the screen is gone there is nowhere to show the text, and it is dropped.
    if (!context)
        return;
    if (vx::Navigator *nav = vx::Navigator::of(context))
        nav->showSnackBar(text, WorkReportExportRed);
}

} // namespace

QString workReportDayKey(const data::DateTime &ngay)
{
    return workReportExportLocal(ngay).toString(QStringLiteral("yyyy-MM-dd"));
}

QString workReportWeekKey(const data::DateTime &ngay)
{
    const QDate day = workReportExportLocal(ngay);
    // Whole calendar days, so that a daylight-saving shift cannot move a day.
    const qint64 days = QDate(day.year(), 1, 1).daysTo(day);
    // 9 May 2024 lies 129 days after 1 January, and (129 + 6) / 7 gives 19. These are not ISO
    // weeks: they begin on the weekday of 2 January, and 31 December stays in its own year, as W53
    // in a leap year. The number is not padded, so the keys do not sort by date as text.
    return QString::number(day.year()) + QStringLiteral("-W") + QString::number((days + 6) / 7);
}

QString workReportMonthKey(const data::DateTime &ngay)
{
    return workReportExportLocal(ngay).toString(QStringLiteral("yyyy-MM"));
}

QString workReportDateText(const data::DateTime &ngay)
{
    QString text = ngay.toIso();
    // Only the first "T" is replaced, the separator between date and time; a text without one is
    // returned unchanged.
    const qsizetype t = text.indexOf(QLatin1Char('T'));
    if (t >= 0)
        text[t] = QLatin1Char(' ');
    return text;
}

QList<BaocaoModel> workReportsOfPeriod(const QList<BaocaoModel> &reports, QDate start, QDate end)
{
    QList<BaocaoModel> out;
    if (!start.isValid() || !end.isValid() || end < start)
        return out;
    out.reserve(reports.size());
    for (const BaocaoModel &report : reports) {
        // An invalid ngay has no day to compare, so it is dropped before the conversion. Every
        // report that gets past here therefore yields real keys in the workbook.
        if (report.nhom != WorkReportExportGroup || !report.ngay.isValid())
            continue;
        const QDate day = workReportExportLocal(report.ngay);
        if (start <= day && day <= end)
            out << report;
    }
    return out;
}

QString workReportFileName(QDate start, QDate end, const QDateTime &now)
{
    return QStringLiteral("BaoCaoCongViec_") + start.toString(QStringLiteral("yyyy-MM-dd"))
        + QLatin1Char('_') + end.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('_')
        + now.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

// Works on values alone and touches no widget, because generateWorkReport runs it on another
// thread. The reports are not filtered again here.
void writeWorkReportWorkbook(const QList<BaocaoModel> &reports, const QString &path)
{
    // Entry i of each vector belongs to reports[i]. The day keys serve twice, for the daily
    // summary and for the employee grid.
    std::vector<QString> days, weeks, months;
    days.reserve(std::size_t(reports.size()));
    weeks.reserve(std::size_t(reports.size()));
    months.reserve(std::size_t(reports.size()));
    for (const BaocaoModel &report : reports) {
        days.push_back(workReportDayKey(report.ngay));
        weeks.push_back(workReportWeekKey(report.ngay));
        months.push_back(workReportMonthKey(report.ngay));
    }
    XlsxWriter book(path);
    // The sheet a new workbook starts with elsewhere; the writer adds none.
    book.addSheet(QStringLiteral("Sheet1"));
    workReportExportSummary(
        book, QStringLiteral("Tổng hợp ngày"), QStringLiteral("Ngày"), reports, days);
    workReportExportSummary(
        book, QStringLiteral("Tổng hợp tuần"), QStringLiteral("Tuần"), reports, weeks);
    workReportExportSummary(
        book, QStringLiteral("Tổng hợp tháng"), QStringLiteral("Tháng"), reports, months);
    workReportExportDetail(book, reports);
    workReportExportEmployees(book, reports, days);
    book.close();
}

// The list is taken by value, so the coroutine keeps its own copy across its suspensions, whatever
// the caller does with the original.
QCoro::Task<> generateWorkReport(
    QWidget *context, QList<BaocaoModel> reports, QDate start, QDate end)
{
    QPointer<QWidget> self(context);
    QPointer<vx::ui::BarrierDialog> spinner = workReportExportShowSpinner(context);
    // Stays null on success. The catch block only stores the exception, and the reporting happens
    // after the spinner is closed.
    std::exception_ptr failure;
    try {
        qCInfo(lcWorkReportExport).noquote()
            << "Start Date: " + workReportDateText(data::DateTime::localMidnight(start));
        qCInfo(lcWorkReportExport).noquote()
            << "End Date: " + workReportDateText(data::DateTime::localMidnight(end));
        const QList<BaocaoModel> selected = workReportsOfPeriod(reports, start, end);
        qCInfo(lcWorkReportExport).noquote()
            << "Filtered Reports Count: " + QString::number(selected.size());
        // An empty selection ends the flow before a file name is reserved, so no empty workbook is
        // left behind.
        if (selected.isEmpty()) {
            workReportExportCloseSpinner(spinner);
            workReportExportNotify(
                self, QStringLiteral("Không có báo cáo trong khoảng thời gian này"));
            co_return;
        }
        const QDateTime now = vx::Clock::current().now();
        const QString path = vx::exports::reserveNew(workReportFileName(start, end, now));
        // Encoded off the interface thread, so that the spinner keeps turning.
        auto write = [selected, path] { writeWorkReportWorkbook(selected, path); };
        QCoro::Task<> writing = vx::runOffThread(std::move(write));
        co_await std::move(writing);
        // Closed before sharing, so that the undismissible spinner does not stay up behind the
        // share sheet.
        workReportExportCloseSpinner(spinner);
        // If the screen went away during the writing, nothing is shared; the finished file stays
        // at its path.
        if (!self)
            co_return;
        auto &sheet = vx::platform::Registry::get<vx::platform::ShareSheet>();
        const QStringList files { path };
        const QString text = QStringLiteral("Báo cáo công việc");
        co_await sheet.share(files, text);
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed for a failure that came before the close above; after a share, or a failed one, the
    // pointer is already null.
    workReportExportCloseSpinner(spinner);
    if (!failure)
        co_return;
    const QString text = vx::describeError(failure);
    // Logged in any case, since the notice below is not shown once the screen is gone.
    qCWarning(lcWorkReportExport).noquote() << "Error generating report: " + text;
    workReportExportNotify(self, QStringLiteral("Lỗi tạo báo cáo: ") + text);
}

QCoro::Task<> showWorkReportExport(QWidget *context, QList<BaocaoModel> reports)
{
    QPointer<QWidget> self(context);
    const std::optional<vx::ui::DateRange> range = co_await WorkReportRangeDialog::ask(context);
    // Ends quietly when the dialog was cancelled, or when the screen was destroyed while it was
    // open.
    if (!self || !range)
        co_return;
    QWidget *target = self;
    const QDate start = range->first;
    const QDate end = range->second;
    co_await generateWorkReport(target, std::move(reports), start, end);
}

} // namespace vx::planning
