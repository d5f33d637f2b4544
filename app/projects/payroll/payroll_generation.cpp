/*
 * Runs the creation of a month's payroll rows for a screen, either once or for each listed project
 * in turn. Both runs first check canEdit and ask through the hooks, then hand the selected month
 * to runPayrollGeneration. What the screen shows is kept in public fields, and a group of changes
 * to them ends with notify. The single run reloads the screen's data itself, while the batch run
 * leaves that to its closing dialog. A project that fails in the batch is noted and the next one
 * still runs.
 */
#include "projects/payroll/payroll_generation.h"

#include "projects/payroll/payroll_generator.h"

#include <QDebug>
#include <QTimer>
#include <exception>
#include <qcorotimer.h>

namespace vx::payroll {

namespace {

// Has to equal the entry in projectList letter for letter: the batch run removes it by this text
// and would otherwise process it as a project.
const QString kGenerationAll = QStringLiteral("Tất cả");
const QString kGenerationWarn = QStringLiteral("\u26A0\uFE0F");

QString generationErrorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

PayrollGeneration::PayrollGeneration(Hooks hooks)
    : m_hooks(std::move(hooks))
{
}

// The changed hook may be left empty. The other hooks are called without a test, and calling an
// empty std::function throws std::bad_function_call.
void PayrollGeneration::notify()
{
    if (m_hooks.changed)
        m_hooks.changed();
}

QString PayrollGeneration::confirmText()
{
    return QStringLiteral("Chức năng này sẽ tạo và cập nhật dữ liệu tổng hợp tháng dựa trên dữ "
                          "liệu chấm công. "
                          "Tiếp tục?\n")
        + kGenerationWarn + QStringLiteral(" 1. Phần này sẽ chạy lại cho tất cả\n ")
        + kGenerationWarn
        + QStringLiteral(
            " 2. Đảm bảo đã đồng bộ hết dữ liệu chấm công, nhân viên trước khi bắt đầu \n")
        + kGenerationWarn
        + QStringLiteral(" 3. Chỉ chạy được cho tháng hiện tại cho tới trước ngày 8 tháng kế tiếp");
}

QString PayrollGeneration::confirmAllText()
{
    return QStringLiteral("Chức năng này sẽ tạo và cập nhật dữ liệu tổng hợp tháng cho tất cả dự "
                          "án lần lượt.\n\n")
        + kGenerationWarn + QStringLiteral(" 1. Phần này sẽ chạy lần lượt cho từng dự án\n")
        + kGenerationWarn
        + QStringLiteral(
            " 2. Đảm bảo đã đồng bộ hết dữ liệu chấm công, nhân viên trước khi bắt đầu\n")
        + kGenerationWarn + QStringLiteral(" 3. Quá trình này có thể mất nhiều thời gian");
}

QCoro::Task<> PayrollGeneration::createAutoData()
{
    // Only reads the flag; whoever owns this object must keep canEdit in line with the chosen
    // month.
    if (!canEdit) {
        m_hooks.message(
            QStringLiteral("Không thể tạo dữ liệu sau ngày 8 của tháng tiếp theo"), Tone::Failure);
        co_return;
    }
    const QString title = QStringLiteral("Tạo dữ liệu tự động");
    const bool yes = co_await m_hooks.confirm(title, confirmText());
    if (!yes)
        co_return;
    // From here on, each way out has to clear isLoading and notify again, as the missing-month
    // branch does; no guard object does it.
    isLoading = true;
    notify();
    if (selectedMonth.isEmpty()) {
        m_hooks.message(QStringLiteral("Vui lòng chọn tháng"), Tone::Failure);
        isLoading = false;
        notify();
        co_return;
    }
    try {
        // Month and project are read after the question was answered, so a choice changed while
        // the dialog was open is the one used.
        const PayrollRunResult r = co_await runPayrollGeneration(selectedMonth, selectedProject);
        // Awaited before the message, so the screen has the new rows by the time the user reads
        // the counts.
        co_await m_hooks.reload();
        const QString counts = QStringLiteral("%1 mới, %2 cập nhật, %3 xóa")
                                   .arg(r.created)
                                   .arg(r.updated)
                                   .arg(r.deleted);
        // A failed request does not throw; it comes back inside the result, after the local rows
        // were committed. Checking only for exceptions would report success here.
        if (r.uploadsOk())
            m_hooks.message(QStringLiteral("Cập nhật thành công: ") + counts, Tone::Success);
        else
            // The rows are written locally; the user must know the backend does not have them.
            m_hooks.message(QStringLiteral("Đã lưu trên máy (") + counts
                    + QStringLiteral(") nhưng chưa gửi được lên máy chủ. ") + r.uploadProblem(),
                Tone::Failure);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error creating auto data:" << generationErrorText(e);
        m_hooks.message(QStringLiteral("Lỗi khi tạo dữ liệu tự động: ") + generationErrorText(e),
            Tone::Failure);
    }
    isLoading = false;
    notify();
}

// Turns both kinds of failure into text, a thrown error and a request the backend refused, so the
// batch loop can go on. A returned text therefore does not mean that nothing was written: the
// local rows may already be stored. The true passed below limits the run to this project's own
// rows.
QCoro::Task<std::optional<QString>> PayrollGeneration::createAutoDataForSingleProject(
    QString project)
{
    std::optional<QString> failure;
    try {
        if (selectedMonth.isEmpty())
            throw std::runtime_error("Tháng không được chọn");
        const PayrollRunResult r = co_await runPayrollGeneration(selectedMonth, project, true);
        if (!r.uploadsOk())
            failure = r.uploadProblem();
    } catch (const std::exception &e) {
        failure = generationErrorText(e);
    }
    if (failure)
        qWarning().noquote() << "Error creating auto data for project"
                             << project + QStringLiteral(":") << *failure;
    co_return failure;
}

QCoro::Task<> PayrollGeneration::createAutoDataForAllProjects()
{
    if (!canEdit) {
        m_hooks.message(
            QStringLiteral("Không thể tạo dữ liệu sau ngày 8 của tháng tiếp theo"), Tone::Failure);
        co_return;
    }
    const QString title = QStringLiteral("Tạo dữ liệu tự động cho tất cả dự án");
    const bool yes = co_await m_hooks.confirm(title, confirmAllText());
    if (!yes)
        co_return;
    // Without a month every project would fail the same way: stop before the loop.
    if (selectedMonth.isEmpty()) {
        m_hooks.message(QStringLiteral("Vui lòng chọn tháng"), Tone::Failure);
        co_return;
    }
    // The loop overwrites selectedProject to show the project at work; the user's choice is put
    // back on the normal path and in the handler.
    const QString remembered = selectedProject;
    // A copy, so a change to projectList during one of the waits can't shift the indexes or the
    // total.
    QStringList projects = projectList;
    projects.removeAll(kGenerationAll);
    const int n = int(projects.size());
    isLoading = true;
    isBatchRunning = true;
    batchIndex = 0;
    batchTotal = n;
    batchText = QStringLiteral("Đang xử lý dự án 1/%1...").arg(n);
    notify();
    QStringList failed;
    try {
        for (int i = 0; i < n; ++i) {
            batchIndex = i;
            // batchIndex counts from 0 and the text from 1: the first of 5 projects reads "1/5".
            // The name is filled in last, so a "%1" inside it is not replaced by a later arg.
            batchText
                = QStringLiteral("Đang xử lý dự án %1/%2: %3").arg(i + 1).arg(n).arg(projects[i]);
            selectedProject = projects[i];
            notify();
            const std::optional<QString> failure
                = co_await createAutoDataForSingleProject(projects[i]);
            if (failure)
                failed << projects[i];
            QTimer pause;
            pause.setSingleShot(true);
            // The timer has to run before it is awaited, as the wait ends with its timeout. The
            // pause also follows the last project, so 5 projects at 1000 ms add about 5 seconds.
            pause.start(pauseBetweenProjectsMs);
            co_await pause;
        }
        selectedProject = remembered;
        notify();
        QString content = QStringLiteral("Đã xử lý xong tất cả %1 dự án.").arg(n);
        // The title stays "Hoàn thành" even with failures. If 2 projects fail, a second line gives
        // the count 2 and their names; the reasons are only in the log.
        if (!failed.isEmpty())
            content += QStringLiteral("\nLỗi ở %1 dự án: %2")
                           .arg(failed.size())
                           .arg(failed.join(QStringLiteral(", ")));
        m_hooks.finished(QStringLiteral("Hoàn thành"), content);
    } catch (const std::exception &e) {
        selectedProject = remembered;
        qWarning().noquote() << "Error processing all projects:" << generationErrorText(e);
        m_hooks.message(
            QStringLiteral("Lỗi khi xử lý tất cả dự án: ") + generationErrorText(e), Tone::Failure);
    }
    isLoading = false;
    isBatchRunning = false;
    notify();
}

} // namespace vx::payroll
