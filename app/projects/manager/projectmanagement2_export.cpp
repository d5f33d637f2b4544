// The dashboard's "Xuất": the statistics PDF and workbook, shared together.
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "projects/manager/manager_export.h"
#include "projects/manager/projectmanagement2.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/category_pie.h"
#include "ui/plain_label.h"

// Builds the export from what the dashboard holds at the moment of the click, then shares the
// files. exportReport copies the figures, the choice and the chart pictures into one report value
// before its first suspension, so a later change on the screen cannot mix into the PDF. The PDF is
// written from that value, the workbook from the chosen days and department alone. Errors from any
// step meet in one place, after the progress dialog is closed.
Q_LOGGING_CATEGORY(lcManagerExport, "vx.manager")

namespace {

// A progress ring and a line of text that only the export closes.
QPointer<vx::ui::BarrierDialog> exportShowProgress(QWidget *from, const QString &text)
{
    // With no navigator there is nowhere to show the dialog; the export then runs on without a
    // ring, since a null pointer is accepted wherever the dialog is closed.
    vx::Navigator *navigator = vx::Navigator::of(from);
    if (!navigator)
        return nullptr;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("exportProgress"));
    dialog->setDismissible(false);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(new vx::ui::BusyRing(32, dialog), 0, Qt::AlignHCenter);
    auto *label = vx::ui::plainLabel(text, dialog);
    label->setObjectName(QStringLiteral("exportProgressText"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    navigator->showDialog(dialog);
    return dialog;
}

// Clears the caller's pointer as well, so a second close does nothing. exportReport relies on this
// when it closes between two texts and once more at the end.
void exportCloseProgress(QPointer<vx::ui::BarrierDialog> &dialog)
{
    if (dialog)
        dialog->accept();
    dialog = nullptr;
}

} // namespace

void ProjectManagement2::exportToPdf()
{
    vx::detach(exportReport());
}

// Every failure ends as a logged warning and an empty optional, so a pie that cannot be drawn
// costs the report one picture and not the whole export.
std::optional<QByteArray> ProjectManagement2::captureChart(const QString &key) const
{
    try {
        if (key != QLatin1String(PhanLoaiChartKey) && key != QLatin1String(IssueResolutionChartKey)
            && key != QLatin1String(IssueTypeChartKey)) {
            qCWarning(lcManagerExport).noquote() << "Key not found for chart: " + key;
            return std::nullopt;
        }
        // A known key can still have no pie: buildPieChart makes none for an empty category list.
        vx::ui::CategoryPieCard *card = chart(key);
        if (!card) {
            qCWarning(lcManagerExport).noquote() << "No context found for chart: " + key;
            return std::nullopt;
        }
        const QImage image = card->renderChart(3.0);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (image.isNull() || !image.save(&buffer, "PNG") || png.isEmpty()) {
            qCWarning(lcManagerExport).noquote() << "Failed to get byte data for chart: " + key;
            return std::nullopt;
        }
        qCInfo(lcManagerExport).noquote() << "Successfully captured chart: " + key;
        return png;
    } catch (...) {
        qCWarning(lcManagerExport).noquote() << "Error capturing chart " + key
                + QStringLiteral(": ") + vx::describeError(std::current_exception());
        return std::nullopt;
    }
}

QCoro::Task<> ProjectManagement2::exportReport()
{
    // The dashboard may be deleted while this coroutine is suspended. After each co_await, self
    // has to be checked before a member is used.
    QPointer<ProjectManagement2> self(this);
    QPointer<vx::ui::BarrierDialog> progress
        = exportShowProgress(this, QStringLiteral("Đang tạo báo cáo..."));
    std::exception_ptr failure;
    try {
        vx::manager::StatisticsReport report;
        report.userName = m_username.toUpper();
        report.now = vx::Clock::current().now().toLocalTime();
        report.choice = { m_startDate, m_endDate, m_department };
        // The "every department" entry is a choice in the dropdown and not a department, so it
        // stays out of the list.
        for (const QString &name : m_departments)
            if (name != allDepartments())
                report.departments << name;
        const vx::ReportFigures figures(m_statRows);
        report.totalReports = figures.totalReports();
        report.uniqueProjects = figures.uniqueProjects();
        report.issuesCount = figures.issuesCount();
        report.phanLoaiStats = figures.phanLoaiStats();
        report.issueResolutionStats = figures.issueResolutionStats();
        report.issuePhanLoaiStats = figures.issuePhanLoaiStats();
        // An empty array stands for a missing picture.
        report.phanLoaiChart = captureChart(QLatin1String(PhanLoaiChartKey)).value_or(QByteArray());
        report.issueResolutionChart
            = captureChart(QLatin1String(IssueResolutionChartKey)).value_or(QByteArray());
        report.issueTypeChart
            = captureChart(QLatin1String(IssueTypeChartKey)).value_or(QByteArray());

        QString pdfPath;
        {
            vx::exports::StagedFile pdf(vx::manager::pdfName(report.choice));
            vx::manager::writeStatisticsPdf(report, pdf.file());
            pdfPath = pdf.commit();
        }
        // The workbook needs both days. The throw lands in the catch below and reaches the user
        // through showError.
        if (!report.choice.startDate || !report.choice.endDate)
            throw vx::Error(QStringLiteral("chưa có ngày bắt đầu hoặc ngày kết thúc"));
        const QString workbookPath
            = vx::exports::reserveNew(vx::manager::workbookName(report.choice, report.now));
        co_await vx::manager::writeStatisticsWorkbook(report.choice, workbookPath);
        // Without the dashboard nothing is shared. The progress pointer lives in the coroutine and
        // not in the widget, so the dialog can still be closed.
        if (!self) {
            exportCloseProgress(progress);
            co_return;
        }
        exportCloseProgress(progress);
        progress = exportShowProgress(this, QStringLiteral("Đang chia sẻ báo cáo..."));
        auto &sheet = vx::platform::Registry::get<vx::platform::ShareSheet>();
        const QStringList files { pdfPath, workbookPath };
        const QString text = QStringLiteral("Báo cáo thống kê");
        co_await sheet.share(files, text);
    } catch (...) {
        failure = std::current_exception();
    }
    // Success and failure both pass here, so the dialog is gone before an error is shown.
    exportCloseProgress(progress);
    if (!failure || !self)
        co_return;
    const QString text = vx::describeError(failure);
    qCWarning(lcManagerExport).noquote() << "Error exporting report: " + text;
    showError(QStringLiteral("Không thể xuất báo cáo: ") + text);
}
