// The dialogs of the work-request flows over 5,000 rows: the confirmation's
// tick list of technical workers and its job assignment cards, the request
// detail's job cards, and the new request's list of a place's inspectors.
// For each:
// reading the dialog's rows from SQLite alone, the dialog built and shown
// up to its first paint from the rows read, and the memory the dialog holds
// above those rows. Prints the best of several runs; `request_flows_bench
// NAME` runs one (workers, assign, jobs, jobs-every, inspectors).
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/card_list.h"
#include "projects/requests/projectmanagement4moi.h"
#include "projects/requests/projectmanagement4xacnhan.h"
#include "projects/requests/request_details.h"

namespace {

constexpr int Rows = 5000, Runs = 3;

long heapKb()
{
    return long(mallinfo2().uordblks / 1024);
}

void fill(vx::data::DBHelper &db)
{
    using vx::data::ColumnMap;
    QList<ColumnMap> accounts, jobs;
    for (int i = 0; i < Rows; ++i) {
        accounts.append({ { "TaiKhoan", QStringLiteral("kythuat%1").arg(i) }, { "PhanLoai", "Kỹ thuật" },
            { "Nhom", QStringLiteral("Nhóm kỹ thuật %1").arg(i % 9) } });
        const QDate day = QDate(2024, 1, 1).addDays(i % 366);
        jobs.append({ { "LichLamViecID", QStringLiteral("YC000001_%1").arg(i) }, { "GiaoViecID", "YC000001" },
            { "Ngay", QString(day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")) },
            { "NguoiThucHien", QStringLiteral("kythuat%1").arg(i % 3) }, { "XacNhan", "Chưa có" } });
        // Two jobs in three started, one in three finished: cards of three to five lines.
        const QString at = day.toString(Qt::ISODate);
        ColumnMap &job = jobs.last();
        job.insert("MocBatDau", i % 3 != 0 ? at + QStringLiteral("T08:00:00.000") : QString());
        job.insert("HinhAnhTruoc", i % 3 != 0 ? QStringLiteral("http://127.0.0.1:9/truoc.jpg") : QString());
        job.insert("MocKetThuc", i % 3 == 2 ? at + QStringLiteral("T10:30:00.000") : QString());
        job.insert("HinhAnhSau", i % 3 == 2 ? QStringLiteral("http://127.0.0.1:9/sau.jpg") : QString());
    }
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_TaiKhoan"), accounts));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_CongViec"), jobs));
}

struct Figures {
    double read = 1e18, shown = 1e18, toEnd = 1e18;
    long heldKb = 0;
    int widgets = 0;
};

void flowsShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("VX_BENCH_SHOTS");
    if (!folder.isEmpty())
        w->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

// Scrolls to the end until the range stops growing, painting each step.
void flowsScrollToEnd(QWidget *w)
{
    auto *scroll = qobject_cast<QAbstractScrollArea *>(w);
    if (!scroll)
        scroll = w->findChild<QAbstractScrollArea *>();
    if (!scroll)
        return;
    QScrollBar *bar = scroll->verticalScrollBar();
    for (int guard = 0, still = 0; guard < 100000 && still < 5; ++guard) {
        const int before = bar->maximum();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        w->repaint();
        still = bar->maximum() == before && bar->value() == bar->maximum() ? still + 1 : 0;
    }
}

void print(const char *name, const Figures &f)
{
    std::printf("%s, %d rows, best of %d\n", name, Rows, Runs);
    std::printf("  reading the rows alone:        %9.2f ms\n", f.read);
    std::printf("  rows read to first paint:      %9.2f ms  ratio %.2f (aim <= 200 ms)\n", f.shown,
        f.shown / f.read);
    if (f.toEnd < 1e17)
        std::printf("  scrolled to the last row:      %9.2f ms\n", f.toEnd);
    std::printf("  memory held by the dialog:     %9ld kB, %d widgets\n", f.heldKb, f.widgets);
    std::fflush(stdout);
}

// With `shots`, the end is timed too, and the first run grabs the list at
// the top and the end, wide and narrow (VX_BENCH_SHOTS names the folder).
template <class Rows> Figures measure(const std::function<QCoro::Task<Rows>()> &read,
    const std::function<QWidget *(const Rows &)> &build, const QString &shots = {})
{
    Figures f;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Rows rows = vx::bench::waitFor(read());
        f.read = std::min(f.read, vx::bench::elapsedMs(t));
        QApplication::processEvents();
        const long before = heapKb();
        t.restart();
        QWidget *dialog = build(rows);
        dialog->show();
        QApplication::processEvents();
        dialog->repaint();
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, heapKb() - before);
        f.widgets = int(dialog->findChildren<QWidget *>().size());
        if (!shots.isEmpty()) {
            if (run == 0)
                flowsShot(dialog, shots + QStringLiteral("_top"));
            t.restart();
            flowsScrollToEnd(dialog);
            f.toEnd = std::min(f.toEnd, vx::bench::elapsedMs(t));
            if (run == 0) {
                flowsShot(dialog, shots + QStringLiteral("_end"));
                // Narrow, where the texts wrap.
                dialog->resize(180, 600);
                if (auto *scroll = qobject_cast<QAbstractScrollArea *>(dialog))
                    scroll->verticalScrollBar()->setValue(0);
                QApplication::processEvents();
                dialog->repaint();
                flowsShot(dialog, shots + QStringLiteral("_narrow_top"));
                flowsScrollToEnd(dialog);
                flowsShot(dialog, shots + QStringLiteral("_narrow_end"));
            }
        }
        delete dialog;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    return f;
}

// The wizard open on its first step, its accounts read; then the time from
// choosing the place of 5,000 active inspectors to the list's first paint.
Figures measureInspectors(vx::data::DBHelper &db)
{
    using vx::data::ColumnMap;
    QList<ColumnMap> accounts;
    for (int i = 0; i < Rows; ++i)
        accounts.append({ { "TaiKhoan", QStringLiteral("nghiemthu%1").arg(i) },
            { "PhanLoai", i % 4 ? QStringLiteral("Nghiệm thu") : QStringLiteral("Trưởng nghiệm thu") },
            { "DiaDiem", "Khách sạn Biển Xanh" }, { "DiaChi", "12 Trần Phú" }, { "Admin", "Active" } });
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_TaiKhoan"), accounts));
    Figures f;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const QList<BriskoTaiKhoanModel> rows = vx::bench::waitFor(db.getAllBriskoTaiKhoan());
        f.read = std::min(f.read, vx::bench::elapsedMs(t));
        auto *screen = new vx::requests::CreateWorkRequestScreen;
        screen->resize(420, 800);
        screen->show();
        vx::bench::waitFor(screen->open());
        QApplication::processEvents();
        const long before = heapKb();
        t.restart();
        screen->_onLocationSelected(QStringLiteral("Khách sạn Biển Xanh"));
        QApplication::processEvents();
        screen->repaint();
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, heapKb() - before);
        f.widgets = int(screen->findChildren<QWidget *>().size());
        delete screen;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    return f;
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
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto wanted = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };

    if (wanted("workers"))
        print("confirmation, technical workers to tick",
            measure<QList<BriskoTaiKhoanModel>>([&db] { return db.getAllBriskoTaiKhoan(); },
                [](const QList<BriskoTaiKhoanModel> &accounts) {
                    auto choice = std::make_shared<QStringList>(QStringList { "kythuat1", "kythuat7" });
                    return vx::requests::workersDialog(nullptr, accounts, choice);
                }));
    if (wanted("assign"))
        print("confirmation, job assignment cards",
            measure<QList<BriskoCongViecModel>>([&db] { return db.getAllBriskoCongViec(); },
                [](const QList<BriskoCongViecModel> &jobs) {
                    auto table = std::make_shared<vx::requests::AssignmentTable>();
                    const QStringList chosen { "kythuat0", "kythuat1", "kythuat2" };
                    for (const BriskoCongViecModel &j : jobs)
                        table->set(*j.lichLamViecID, *j.nguoiThucHien);
                    return vx::requests::assignmentDialog(jobs, chosen, table);
                }));
    // "jobs-every": every card measured before the first paint, as the list
    // did before it measured only the cards it shows.
    for (const bool everyRow : { false, true })
        if (wanted(everyRow ? "jobs-every" : "jobs"))
            print(everyRow ? "request detail, job cards, every card measured first (as before)"
                           : "request detail, job cards",
                measure<QList<BriskoCongViecModel>>([&db] { return db.getAllBriskoCongViec(); },
                    [everyRow](const QList<BriskoCongViecModel> &jobs) -> QWidget * {
                        BriskoYeuCauModel request;
                        request.giaoViecID = QStringLiteral("YC000001");
                        QWidget *tab = vx::requests::buildJobsListTab(request, jobs, {});
                        if (auto *list = qobject_cast<vx::projects::PaintedRowsView *>(tab); list && everyRow)
                            list->estimatedHeight = nullptr;
                        tab->resize(400, 600);
                        return tab;
                    },
                    everyRow ? QStringLiteral("jobs_every") : QStringLiteral("jobs")));
    // Last: it replaces the accounts the worker list read.
    if (wanted("inspectors"))
        print("new request, a place's inspectors to tick", measureInspectors(db));
    return 0;
}
