// The manager's detail view over 5,000 workers in 100 projects, each with a
// profile and a staffing record: reading the three tables alone, against
// the view's tabs built from the rows it holds up to the first paint of the
// staff list, and of the staffing records; then a tap that opens the first
// group, and the memory the view holds above the rows. Best of several runs.
//
// manager_staff_bench [days]: each worker's staffing history over that many
// days, one record a day (default 1); the view shows only the newest.
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "projects/manager/projectviewscreen.h"

namespace {

// The first processEvents delivers waiting show and layout events, repaint then draws at once
// instead of queuing an update, and the last call handles what the painting itself posted. Without
// the first, the paint could run on an outdated layout.
void paintNow(QWidget *w)
{
    QApplication::processEvents();
    w->repaint();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value from the user's environment is kept, which allows a run on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    constexpr int Workers = 5000, Projects = 100, Runs = 5;
    // atoi gives 0 for text that is not a number, and max lifts that and negative values to 1, so
    // each worker has at least one record.
    const int days = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    const QDate lastDay(2024, 5, 2);
    QList<vx::data::ColumnMap> projects, staff, bios, records;
    for (int p = 0; p < Projects; ++p)
        projects.append(vx::data::ColumnMap { { "MaBP", QStringLiteral("BP%1").arg(p) },
            { "BoPhan", QStringLiteral("Tòa nhà Hoa Sen số %1").arg(p) } });
    // Worker 142 gets the code NV00142 and project BP42, so 5,000 workers make 50 in each of the
    // 100 projects. The code joins staff, profile and records, and BoPhan in the staff rows holds
    // the project's code, the MaBP of projectlist, not its name.
    for (int i = 0; i < Workers; ++i) {
        const QString code = QStringLiteral("NV%1").arg(i, 5, 10, QChar('0'));
        const QString project = QStringLiteral("BP%1").arg(i % Projects);
        staff.append(vx::data::ColumnMap { { "UID", QStringLiteral("W%1").arg(i) }, { "MaNV", code },
            { "VT", QStringLiteral("Sảnh %1").arg(i % 7) }, { "BoPhan", project } });
        bios.append(vx::data::ColumnMap { { "UID", QStringLiteral("B%1").arg(i) }, { "MaNV", code },
            { "Ho_ten", QStringLiteral("Nguyễn Thị Hồng Nhung %1").arg(i) }, { "SDT", "0901234567" } });
        // Runs from the oldest day to the newest. With 3 days the records fall on 30 April, 1 May
        // and 2 May 2024, and d = 0 gives the newest one the plain UID "V" plus i. Adding d to i
        // in the state and notes makes a worker's days differ from each other.
        for (int d = days - 1; d >= 0; --d)
            records.append(vx::data::ColumnMap {
                { "UID", d ? QStringLiteral("V%1-%2").arg(i).arg(d) : QStringLiteral("V%1").arg(i) },
                { "Ngay", lastDay.addDays(-d).toString(Qt::ISODate) }, { "Gio", "07:00" }, { "NhanVien", code },
                { "BoPhan", project },
                { "TrangThai", (i + d) % 5 ? QStringLiteral("Đang làm việc") : QStringLiteral("Nghỉ") },
                { "HoTro", (i + d) % 3 ? QString() : QStringLiteral("Hỗ trợ ca chiều tòa bên cạnh") },
                { "PhuongAn", (i + d) % 4 ? QString() : QStringLiteral("Điều người từ tổ dự phòng") } });
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("projectlist"), projects));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("stafflist"), staff));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("staffbio"), bios));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("vthistory"), records));
    // The index is made after the bulk insert, so it is built once over the full table and not
    // updated row by row.
    vx::bench::waitFor(db.rawQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS bench_vt ON vthistory (NhanVien, BoPhan)")));

    double readBest = 1e18;
    long readKb = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        const long before = vx::bench::residentKb();
        QList<QVariantMap> a, b, c;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            a = co_await db.query(QStringLiteral("stafflist"));
            b = co_await db.query(QStringLiteral("staffbio"));
            c = co_await db.query(QStringLiteral("vthistory"));
        }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));
        // The three lists are still alive here, so the growth includes them. The largest growth is
        // kept because later runs can reuse memory freed by earlier ones and then show little or
        // none.
        readKb = std::max(readKb, vx::bench::residentKb() - before);
    }

    // From making the view (its reads start there) to its first paint.
    double openMs = 1e18;
    long heldKb = 0;
    ProjectViewScreen *view = nullptr;
    for (int run = 0; run < Runs; ++run) {
        delete view;
        // Widgets released with deleteLater wait for a DeferredDelete event, which processEvents
        // does not deliver without a running event loop. Sending these events here clears the old
        // view fully before the memory and time of the next one are taken.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = vx::bench::residentKb();
        QElapsedTimer open;
        open.start();
        // The date is the newest day of the generated records, so it must change together with
        // lastDay.
        view = new ProjectViewScreen(QStringLiteral("2024-05-02"), QStringLiteral("Tất cả"));
        view->resize(1000, 760);
        view->show();
        // Waiting for events avoids a busy loop while the reads finish; isLoading is asked again
        // after each round.
        while (view->isLoading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        paintNow(view);
        openMs = std::min(openMs, vx::bench::elapsedMs(open));
        // The first run is used because a later view can fill the heap space its predecessor gave
        // back, which would make it look smaller than it is.
        if (run == 0)
            heldKb = vx::bench::residentKb() - before;
    }

    double staffBest = 1e18, recordsBest = 1e18;
    for (int run = 0; run < Runs; ++run)
        for (int tab : { 1, 2 }) {
            // The tab is switched and painted before the timer starts, so the time covers
            // rebuilding from the held rows and painting, without the switch itself. The view is
            // the one left by the last opening run, so nothing is loaded again here.
            view->tabs()->setCurrentIndex(tab);
            paintNow(view);
            QElapsedTimer t;
            t.start();
            view->rebuildTabs();
            paintNow(view);
            (tab == 1 ? staffBest : recordsBest) = std::min(tab == 1 ? staffBest : recordsBest, vx::bench::elapsedMs(t));
        }
    std::printf("manager detail staff tabs, %d workers in %d projects, %d day(s) of staffing history"
                " (%lld held, %lld records), best of %d\n",
        Workers, Projects, days, static_cast<long long>(view->staffRows().size()),
        static_cast<long long>(view->latestRecords().size()), Runs);
    std::printf("  reading the three tables alone:    %8.2f ms\n", readBest);
    std::printf("  opening (reads, lookups, paint):   %8.2f ms  ratio %.2f (best of %d)\n", openMs, openMs / readBest, Runs);
    std::printf("  held rows to staff list painted:   %8.2f ms  ratio %.2f (aim <= 200 ms)\n", staffBest,
        staffBest / readBest);
    std::printf("  held rows to records painted:      %8.2f ms  ratio %.2f (aim <= 200 ms)\n", recordsBest,
        recordsBest / readBest);
    std::printf("  memory of the read rows alone:     %8ld kB\n", readKb);
    std::printf("  memory held by the open view:      %8ld kB (above the rows %ld kB)\n", heldKb, heldKb - readKb);
    // findChildren searches the whole tree below the view, so the count includes nested widgets
    // and not just direct children.
    std::printf("  widgets under the view:            %8lld\n",
        static_cast<long long>(view->findChildren<QWidget *>().size()));
    // The view has no parent, so main owns it and must delete it while the QApplication still
    // exists.
    delete view;
    return 0;
}
