/*
 * Collects the monthly summary of the workers of several projects into one sheet, saves the
 * workbook and shares it. exportAllProjectsToSingleSheet takes the projects one at a time:
 * loadProject has to complete first, because workers, staffNames and summary are then asked about
 * the project just loaded. A failure inside one project is logged and the loop goes on; a failure
 * outside the loop's own handlers ends the export with a red notice. SheetProgress keeps the
 * dialog up meanwhile, and writeAllProjectsWorkbook lays out the collected rows.
 */
#include "projects/payroll/export_all_projects_helper.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/xlsx_writer.h"
#include "data/db_helper.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "projects/payroll/payroll_dialogs.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace vx::payroll {

namespace {

// These 22 keys fill the columns after project, code and name, so their order must match headers()
// from "Tuần 1+2" on: 3 + 22 = 25 columns. A key added or moved here needs the same change there.
const char *const kSheetSummaryKeys[] = { "tuan12", "p12", "ht12", "tuan34", "p34", "ht34", "cong",
    "phep", "le", "hv", "dem", "cd", "ht", "ng_total", "hotro_total", "pt_total", "pts_total",
    "ptc_total", "ngk_total", "ng15_total", "ng2_total", "congle_total" };

// The progress dialog and what is needed to update and close it. The pointers are guarded because
// the window can go away while the export waits. Without a navigator open() creates nothing, and
// show() and close() then have no effect.
struct SheetProgress {
    QPointer<vx::ui::BarrierDialog> dialog;
    QPointer<QLabel> count;
    QPointer<QLabel> project;
    QPointer<vx::Navigator> nav;
    vx::RouteHandle route;

    void open(QWidget *context, int total, const QString &first)
    {
        nav = context ? vx::Navigator::of(context) : nullptr;
        if (!nav)
            return;
        auto *d = new vx::ui::BarrierDialog(context->window());
        d->setObjectName(QStringLiteral("allProjectsProgress"));
        d->setDismissible(false);
        d->setWindowTitle(QStringLiteral("Đang xuất Excel tất cả dự án"));
        auto *column = new QVBoxLayout(d);
        column->setContentsMargins(24, 20, 24, 20);
        auto *title = vx::ui::plainLabel(QStringLiteral("Đang xuất Excel tất cả dự án"), d);
        QFont f = title->font();
        f.setPixelSize(18);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title);
        column->addWidget(new vx::ui::BusyRing(36, d), 0, Qt::AlignHCenter);
        column->addSpacing(16);
        count = vx::ui::plainLabel({}, d);
        count->setObjectName(QStringLiteral("progressCount"));
        project = vx::ui::plainLabel({}, d);
        project->setObjectName(QStringLiteral("progressProject"));
        project->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        column->addWidget(count, 0, Qt::AlignHCenter);
        column->addWidget(project, 0, Qt::AlignHCenter);
        dialog = d;
        // The texts are set before the dialog is shown, so it opens with "1/total" and the first
        // project instead of two empty labels.
        show(1, total, first);
        route = nav->showDialog(d);
    }
    void show(int n, int total, const QString &name)
    {
        if (count)
            count->setText(QStringLiteral("Đang xử lý dự án %1/%2").arg(n).arg(total));
        if (project)
            project->setText(name);
    }
    void close()
    {
        // Clearing the route below makes a second call do nothing. The export relies on this: it
        // closes once after the loop and again when a failure is reported.
        if (nav && !route.isNull())
            nav->close(route);
        route = {};
    }
};

// Rows count from 0: the title is merged over row 0, row 1 stays empty, the headers are in row 2
// and the data starts in row 3. Project and worker code, the first two columns, are bold.
void writeAllProjectsWorkbook(
    const QString &path, const QString &title, const QList<QStringList> &rows)
{
    // Staged beside the target: a failure leaves the last good file.
    vx::XlsxWriter book(path, QStringLiteral("không ghi được tệp Excel"));
    vx::XlsxWriter::Sheet &sheet = book.addSheet(QStringLiteral("Tổng hợp tất cả dự án"));
    const vx::XlsxWriter::Format titleFormat
        = book.addFormat(vx::xlsx::CellFormat().bolded().sized(16));
    const vx::XlsxWriter::Format bold = book.addFormat(vx::xlsx::CellFormat().bolded());
    const QStringList &heads = ExportAllProjectsHelper::headers();
    // Index of the last column, 24 for the 25 headers; the title's merge and the widths both reach
    // to it.
    const int last = int(heads.size()) - 1;
    sheet.mergeRange(0, 0, 0, last, title, titleFormat);
    for (int c = 0; c < heads.size(); ++c)
        sheet.writeText(2, c, heads[c], bold);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            sheet.writeText(3 + r, c, rows[r][c], c < 2 ? bold : vx::XlsxWriter::NoFormat);
    sheet.setColumnsWidth(0, 0, 20);
    sheet.setColumnsWidth(1, 1, 12);
    sheet.setColumnsWidth(2, 2, 25);
    sheet.setColumnsWidth(3, last, 10);
    book.close();
}

} // namespace

const QStringList &ExportAllProjectsHelper::headers()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList list { QStringLiteral("Dự án"), QStringLiteral("Mã NV"),
        QStringLiteral("Họ tên"), QStringLiteral("Tuần 1+2"), QStringLiteral("P1+2"),
        QStringLiteral("HT1+2"), QStringLiteral("Tuần 3+4"), QStringLiteral("P3+4"),
        QStringLiteral("HT3+4"), QStringLiteral("Công"), QStringLiteral("Phép"),
        QStringLiteral("Lễ"), QStringLiteral("HV"), QStringLiteral("Đêm"), QStringLiteral("CĐ"),
        QStringLiteral("HT"), QStringLiteral("NG thường"), QStringLiteral("Hỗ trợ"),
        QStringLiteral("Part time"), QStringLiteral("PT sáng"), QStringLiteral("PT chiều"),
        QStringLiteral("NG khác"), QStringLiteral("NG x1.5"), QStringLiteral("NG x2"),
        QStringLiteral("Công lễ") };
    return list;
}

// Works from the last letter to the first. The letters have no zero digit, hence the 1 taken off
// before each division: 28 gives 27 % 26 = 1, a B, then 27 / 26 = 1, an A, so "AB". Zero or a
// negative column gives an empty text.
QString ExportAllProjectsHelper::getColumnLetter(int column)
{
    QString letters;
    while (column >= 1) {
        letters.prepend(QChar(u'A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return letters;
}

QCoro::Task<QStringList> ExportAllProjectsHelper::getAllProjectsWithData(QString month)
{
    const QString sql = QStringLiteral("SELECT DISTINCT BoPhan FROM chamcongcn\n"
                                       "WHERE strftime('%Y-%m', Ngay) = ?\n"
                                       "ORDER BY BoPhan");
    QVariantList args { month };
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    QStringList projects;
    for (const QVariantMap &r : rows) {
        const QVariant bp = r.value(QStringLiteral("BoPhan"));
        // Rows without a project have no project to export under.
        if (!bp.isNull())
            projects << bp.toString();
    }
    co_return projects;
}

QCoro::Task<> ExportAllProjectsHelper::exportAllProjectsToSingleSheet(SummaryOp summary,
    QWidget *context, NamesOp staffNames, WorkersOp workers, LoadProjectOp loadProject,
    QStringList projects, QString month)
{
    // `context` may be destroyed during a wait, so the notices below go through this guarded
    // pointer.
    QPointer<QWidget> screen(context);
    SheetProgress progress;
    const int total = int(projects.size());
    // value(0) gives an empty text for an empty list, where indexing would be out of range.
    progress.open(context, total, projects.value(0));
    QString failure;
    try {
        const QDate first
            = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
        // The added "-01" makes the month a full date that can be checked, so 2025-13 fails here.
        // The throw is inside the try, so it ends in the red notice like other errors.
        if (month.size() != 7 || !first.isValid())
            throw vx::Error(QStringLiteral("Tháng không hợp lệ: \"") + month + u'"');
        const QString title = QStringLiteral("BÁO CÁO TỔNG HỢP TẤT CẢ DỰ ÁN - THÁNG ")
            + first.toString(QStringLiteral("MM/yyyy"));
        QList<QStringList> rows;
        for (int i = 0; i < total; ++i) {
            const QString project = projects[i];
            progress.show(i + 1, total, project);
            qInfo().noquote() << QStringLiteral("Processing project %1/%2: %3")
                                      .arg(i + 1)
                                      .arg(total)
                                      .arg(project);
            QStringList codes;
            QHash<QString, QString> names;
            QString projectFailure;
            try {
                // The order matters: the codes and names belong to whichever project was loaded
                // last.
                co_await loadProject(project);
                codes = workers();
                names = staffNames();
            } catch (...) {
                projectFailure = vx::describeError(std::current_exception());
            }
            if (!projectFailure.isEmpty()) {
                qInfo().noquote() << "Error processing project " + project + ": " + projectFailure;
                // One project that cannot be loaded does not stop the others.
                continue;
            }
            if (codes.isEmpty()) {
                qInfo().noquote() << "No employees found for project: " + project;
                continue;
            }
            // Rows are added worker by worker, so those before a failing worker stay in the sheet
            // and the rest of that project is left out.
            try {
                for (const QString &code : codes) {
                    const SummaryMap map = summary(code);
                    // A code without a name gets an empty name cell, which keeps the figures in
                    // their columns.
                    QStringList row { project, code, names.value(code) };
                    for (const char *key : kSheetSummaryKeys)
                        row << summaryValue(map, QLatin1String(key));
                    rows << row;
                }
            } catch (...) {
                qInfo().noquote() << "Error processing project " + project + ": "
                        + vx::describeError(std::current_exception());
            }
        }
        // Closed before the share sheet or a notice comes up, so that the progress dialog does not
        // stand in front of them.
        progress.close();
        if (rows.isEmpty()) {
            if (screen)
                payrollSnack(screen, QStringLiteral("Không có dữ liệu để xuất"), kPayrollOrange);
            co_return;
        }
        // The time down to the second keeps exports made at different moments apart.
        const QString name = QStringLiteral("TongHop_TatCaDuAn_") + month + u'_'
            + vx::Clock::current().now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))
            + QStringLiteral(".xlsx");
        const QString dir = vx::platform::Registry::get<vx::platform::Paths>().documentsDir();
        // mkpath also succeeds when the folder is already there, so only a real failure throws.
        if (dir.isEmpty() || !QDir().mkpath(dir))
            throw vx::Error(QStringLiteral("Không có thư mục tài liệu"));
        const QString path = QDir(dir).filePath(name);
        writeAllProjectsWorkbook(path, title, rows);
        const QStringList files { path };
        const QString text = QStringLiteral("Báo cáo tổng hợp tất cả dự án tháng ")
            + first.toString(QStringLiteral("MM/yyyy"));
        co_await vx::platform::Registry::get<vx::platform::ShareSheet>().share(files, text);
        if (screen)
            payrollSnack(screen, QStringLiteral("Đã xuất Excel thành công: ") + name, kPayrollGreen);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // An error raised before or in the loop finds the dialog still open; after a later one
        // this call has no effect.
        progress.close();
        qInfo().noquote() << "Excel export error: " + failure;
        if (screen)
            payrollSnack(screen, QStringLiteral("Lỗi khi xuất Excel: ") + failure, kPayrollRed);
    }
}

} // namespace vx::payroll
