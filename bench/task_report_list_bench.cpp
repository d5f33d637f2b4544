// The task report dialog over a checklist of 5,000 tasks of one position:
// reading and sorting the rows alone (what the dialog's load does before it
// shows them), the dialog opened up to its first paint, the difference
// (rows in hand to first paint), and the memory and widgets the dialog holds
// above the rows. Prints the best of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScrollBar>
#include <cstdio>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "data/record.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/task_report_dialog.h"
#include "projects/supervision/task_report_support.h"

namespace {

constexpr int Rows = 5000, Runs = 3;
const QString Project = QStringLiteral("Tòa nhà VX Tower");
const QString Position = QStringLiteral("Sảnh chính");

void fill(vx::data::DBHelper &db)
{
    using vx::data::ColumnMap;
    const QStringList words { "Lau", "sàn", "sảnh", "kính", "thang máy", "hành lang", "kiểm tra", "thùng rác",
        "tay vịn", "khu vực", "nhà vệ sinh", "tầng", "phía đông", "khung nhôm" };
    QList<ColumnMap> rows;
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i) {
        // Four to eleven words, one task in seven long enough to wrap; one in
        // ten without times.
        QStringList task;
        const int count = i % 7 == 0 ? 28 : 4 + i % 8;
        for (int w = 0; w < count; ++w)
            task << words.at((i * 3 + w * 5) % words.size());
        const int start = (i * 37) % (24 * 60);
        const QVariant from = i % 10 == 0 ? QVariant() : QVariant(QTime(start / 60, start % 60).toString("H:mm"));
        const QVariant to = i % 10 == 0 ? QVariant() : QVariant(QTime(start / 60, start % 60).addSecs(1800).toString("H:mm"));
        ColumnMap row;
        row.insert("DUAN", Project);
        row.insert("VITRI", Position);
        row.insert("WEEKDAY", QString::number(2 + i % 6));
        row.insert("START", from);
        row.insert("END", to);
        row.insert("TASK", QString(task.join(' ') + QStringLiteral(" %1").arg(i)));
        row.insert("TASKID", QStringLiteral("T%1").arg(i / 3));
        rows.append(row);
    }
    vx::bench::waitFor(db.replaceTable(QStringLiteral("checklist"), rows));
}

// What the dialog's load does before it shows the rows.
QCoro::Task<QList<ChecklistModel>> readRows()
{
    const QString table = QStringLiteral("checklist");
    const QString where = QStringLiteral("DUAN = ? AND VITRI = ?");
    const QVariantList args { Project, Position };
    const auto rows = co_await vx::data::DBHelper::instance().query(table, where, args);
    QList<ChecklistModel> tasks;
    tasks.reserve(rows.size());
    for (const QVariantMap &row : rows)
        tasks.append(vx::data::readStoredRow<ChecklistModel>(row, table));
    vx::supervision::sortByStart(tasks, vx::supervision::hourMinute(vx::Clock::current().now()));
    co_return tasks;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false\nqt.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    fill(db);

    double read = 1e18, open = 1e18, scroll = 1e18;
    long rowsKb = 0, heldKb = 0;
    int widgets = 0, listed = 0;
    for (int run = 0; run < Runs; ++run) {
        {
            const long before = vx::bench::heapKb();
            QElapsedTimer t;
            t.start();
            const QList<ChecklistModel> tasks = vx::bench::waitFor(readRows());
            read = std::min(read, t.nsecsElapsed() / 1e6);
            rowsKb = vx::bench::heapKb() - before;
        }
        const long before = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        auto *dialog = new TaskReportDialog(Position, Project, QStringLiteral("GiamSat1"));
        dialog->resize(480, 800);
        dialog->show();
        // The load may end before the constructor returns.
        while (dialog->isLoading())
            QCoreApplication::processEvents();
        vx::bench::paintNow(dialog);
        open = std::min(open, t.nsecsElapsed() / 1e6);
        heldKb = vx::bench::heapKb() - before;
        widgets = int(dialog->findChildren<QWidget *>().size()) + 1;
        listed = int(dialog->tasks().size());
        // Half way down the list and painted there.
        QScrollBar *bar = nullptr;
        for (auto *b : dialog->findChildren<QScrollBar *>())
            if (b->orientation() == Qt::Vertical && b->maximum() > 0)
                bar = b;
        if (bar) {
            QElapsedTimer s;
            s.start();
            bar->setValue(bar->maximum() / 2);
            vx::bench::paintNow(dialog);
            scroll = std::min(scroll, s.nsecsElapsed() / 1e6);
        }
        delete dialog;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::printf("task report dialog, %d checklist tasks (%d listed), best of %d\n", Rows, listed, Runs);
    std::printf("  reading and sorting the rows alone: %9.2f ms\n", read);
    std::printf("  dialog opened to first paint:       %9.2f ms\n", open);
    std::printf("  rows in hand to first paint:        %9.2f ms  ratio %.2f to the read (aim <= 200 ms)\n",
        open - read, (open - read) / read);
    std::printf("  a scroll to the middle, painted:    %9.2f ms\n", scroll);
    std::printf("  memory: rows %ld kB; the dialog above them %ld kB; %d widgets\n", rowsKb,
        heldKb - rowsKb, widgets);
    return 0;
}
