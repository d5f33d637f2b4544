// The supervisor's and the work-request screens over 5,000 stored rows each:
// the request dashboard (cards by week, other accounts), the worker's tasks
// of today, the project's
// workers (list and grid), the worker and position rosters, the report
// history and the staffing table. For each: reading the screen's rows from
// SQLite alone, the screen's own load up to its first paint, the loaded rows
// shown again up to the repaint, and the memory the screen holds above the
// rows it read. None of these screens has a search field. Prints the best
// of several runs and the ratios; `projects_lists_bench NAME` runs one.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "projects/requests/projectmanagement4ad.h"
#include "projects/requests/projectmanagement4kt.h"
#include "projects/supervision/projectmanagement.h"
#include "projects/supervision/staff_list_tab.h"
#include "projects/supervision/staff_status_tab.h"
#include "projects/supervision/task_history_tab.h"
#include "session/user_credentials.h"

namespace {

// Rows is also the count that the worker screen is waited on, so a change here must keep fill
// storing that many workers.
constexpr int Rows = 5000, Runs = 2;
// Goes into the rows stored by fill and is passed to the tabs below, which must ask for the same
// name to find them.
const QString Project = QStringLiteral("Tòa nhà VX Tower");

// Heap in use, in kilobytes: unlike the resident size it does not hide what
// a screen takes in the pages an earlier one gave back.
long heapKb()
{
    // uordblks counts the bytes in use inside the allocator; the division turns them into
    // kilobytes.
    return long(mallinfo2().uordblks / 1024);
}

void paintNow(QWidget *w)
{
    // Events go first, so that pending show, layout and update requests are done; repaint then
    // paints at once and does not wait for the event loop.
    QApplication::processEvents();
    w->repaint();
}

void spinUntil(const std::function<bool()> &done)
{
    // Gives up after 120,000 ms without an error. A screen that never meets its condition
    // therefore shows up as a load of about two minutes instead of hanging the run.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Stores everything the screens read, before any of them is timed. The rows are tied together by
// shared keys: the worker code joins staff, names and history, and the request id joins requests
// and jobs.
void fill(vx::data::DBHelper &db)
{
    using vx::data::ColumnMap;
    QList<ColumnMap> staff, bios, history, reports, positions;
    const char *statuses[] = { "Đang làm việc", "Nghỉ", "Đi hỗ trợ", "Thiếu" };
    for (int i = 0; i < Rows; ++i) {
        // Five digits with leading zeros, so worker 7 is CN00007 and the codes sort in number
        // order.
        const QString code = QStringLiteral("CN%1").arg(i, 5, 10, QLatin1Char('0'));
        staff.append({ { "UID", QStringLiteral("S%1").arg(i) }, { "MaNV", code }, { "NguoiDung", "giamsat1" },
            { "VT", QStringLiteral("Sảnh tầng %1").arg(i % 40) }, { "BoPhan", Project } });
        bios.append({ { "UID", QStringLiteral("H%1").arg(i) }, { "MaNV", code },
            { "Ho_ten", QStringLiteral("Nguyễn Thị Hoa %1").arg(i) } });
        // Days stay between 1 and 28, and the four states take turns. Row 7 is dated 2024-05-08
        // and gets the fourth state.
        history.append({ { "UID", QStringLiteral("V%1").arg(i) }, { "NguoiDung", "giamsat1" },
            { "Ngay", QStringLiteral("2024-05-%1T08:00:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')) },
            { "Gio", "08:00" }, { "BoPhan", Project }, { "ViTri", "Sảnh" }, { "NhanVien", code },
            { "TrangThai", QString::fromUtf8(statuses[i % 4]) }, { "HoTro", "Kho, Sảnh" }, { "PhuongAn", "" } });
        // Every third report carries the warning sign. The word "null" in some fields is stored as
        // ordinary text and is not a database null.
        reports.append({ { "UID", QStringLiteral("T%1").arg(i) }, { "NguoiDung", "giamsat1" }, { "TaskID", "CL-1" },
            { "KetQua", i % 3 ? "✔️" : "⚠️" },
            { "Ngay", QStringLiteral("2024-05-%1T09:30:00.000").arg(1 + i % 28, 2, 10, QLatin1Char('0')) },
            { "Gio", "09:30" }, { "ChiTiet", QStringLiteral("Lau sàn khu %1").arg(i % 60) },
            { "ChiTiet2", i % 2 ? QStringLiteral("Mã QR %1").arg(i) : QStringLiteral("null") }, { "ViTri", "Sảnh" },
            { "BoPhan", Project }, { "PhanLoai", i % 5 ? "" : "Kiểm tra chất lượng" }, { "HinhAnh", "null" } });
        positions.append({ { "UID", QStringLiteral("P%1").arg(i) }, { "BoPhan", Project }, { "NguoiDung", "giamsat1" },
            { "VT", QStringLiteral("VỊ TRÍ %1").arg(i) }, { "KhuVuc", QStringLiteral("Tầng %1").arg(i % 30) },
            { "Ca_batdau", "08:00" }, { "Ca_ketthuc", "17:00" } });
    }
    // Each insert is waited for in turn, so all five tables are complete when the next part
    // begins.
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("stafflist"), staff));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("staffbio"), bios));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("vthistory"), history));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("taskhistory"), reports));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("positionlist"), positions));

    QList<ColumnMap> accounts, requests, jobs;
    // The account that main signs in for the request screens. It comes on top of the 5,000 others,
    // so this table holds 5,001 rows.
    accounts.append({ { "TaiKhoan", "dichvu4" }, { "PhanLoai", "Admin" }, { "Nhom", "Quản lý" } });
    const char *states[] = { "Chờ xác nhận", "Đang thực hiện", "Đã hoàn thành", "Đã xác nhận" };
    for (int i = 0; i < Rows; ++i) {
        accounts.append({ { "TaiKhoan", QStringLiteral("kythuat%1").arg(i) }, { "PhanLoai", "Kỹ thuật" },
            { "Nhom", QStringLiteral("Nhóm %1").arg(i % 9) } });
        const QString id = QStringLiteral("YC%1").arg(i, 6, 10, QLatin1Char('0'));
        // A step of 37 days, wrapped at 365, scatters neighbouring requests over the year, so they
        // are not stored in date order. Request 10 starts at 370 % 365 = 5 days after the first,
        // on 2024-01-06. As 37 and 365 share no factor, every offset comes up before one repeats.
        const QDate start = QDate(2024, 1, 1).addDays((i * 37) % 365);
        requests.append({ { "GiaoViecID", id }, { "NguoiTao", "dichvu4" },
            { "DiaDiem", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 7) },
            { "MoTaCongViec", QStringLiteral("Vệ sinh tổng thể khu vực sảnh và hành lang %1").arg(i) },
            { "NgayBatDau", QString(start.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")) },
            { "NgayKetThuc", QString(start.addDays(3).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")) },
            { "XacNhan", QString::fromUtf8(states[i % 4]) }, { "SoNguoiThucHien", 2 } });
        // Two jobs for each request, of which only the second has a picture. With the worker's own
        // job below, that makes 15,000 jobs.
        for (int n = 0; n < 2; ++n)
            jobs.append({ { "LichLamViecID", QString(id + QStringLiteral("_%1").arg(n)) }, { "GiaoViecID", id },
                { "HinhAnhTruoc", n ? "http://images/t.jpg" : "" } });
        // The signed-in worker's jobs of today.
        jobs.append({ { "LichLamViecID", QString(id + QStringLiteral("_me")) }, { "GiaoViecID", id },
            { "NguoiThucHien", "dichvu4" }, { "XacNhan", "Chưa có" },
            { "Ngay", QString(QDate::currentDate().toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")) } });
    }
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_TaiKhoan"), accounts));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_YeuCau"), requests));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_CongViec"), jobs));
}

struct Figures {
    // Times keep the smallest of the runs and start high so that the first one counts; the memory
    // keeps the largest and starts at 0.
    double read = 1e18, load = 1e18, shown = 1e18;
    long heldKb = 0;
};

// The two ratios divide by the bare read time of the same tables. Flushing shows each screen's
// result before the next long measurement starts.
void print(const char *name, const Figures &f)
{
    std::printf("%s, %d rows, best of %d\n", name, Rows, Runs);
    std::printf("  reading the rows alone:       %8.2f ms\n", f.read);
    std::printf("  screen's load to first paint: %8.2f ms  ratio %.2f\n", f.load, f.load / f.read);
    std::printf("  loaded rows to first paint:   %8.2f ms  ratio %.2f (aim <= 200 ms)\n", f.shown,
        f.shown / f.read);
    std::printf("  memory held by the screen:    %8ld kB\n", f.heldKb);
    std::fflush(stdout);
}

// Reads the tables whole, one after another, into plain maps. No screen code runs, which makes
// this the floor that the ratios refer to.
double readMs(const QStringList &tables)
{
    auto &db = vx::data::DBHelper::instance();
    QElapsedTimer t;
    t.start();
    for (const QString &table : tables) {
        QList<QVariantMap> rows;
        // The lambda captures by reference, which holds because waitFor does not return before the
        // coroutine has ended.
        vx::bench::waitFor([&]() -> QCoro::Task<> { rows = co_await db.query(table); }());
    }
    return vx::bench::elapsedMs(t);
}

// One screen: `open` makes it and waits for its load, `again` shows its loaded rows anew.
Figures measure(const QStringList &tables, const std::function<QWidget *()> &open,
    const std::function<void(QWidget *)> &again)
{
    Figures f;
    for (int run = 0; run < Runs; ++run) {
        // Read again in every run, before the screen exists, so the read and the load are sampled
        // under like conditions.
        f.read = std::min(f.read, readMs(tables));
        // Taken before the screen is made, so the difference after its first paint is what opening
        // it has added.
        const long before = heapKb();
        QElapsedTimer t;
        t.start();
        // The wait for the load sits inside open, so the load time runs from construction to the
        // first paint with rows.
        QWidget *screen = open();
        paintNow(screen);
        f.load = std::min(f.load, vx::bench::elapsedMs(t));
        f.heldKb = std::max(f.heldKb, heapKb() - before);
        t.restart();
        // Works on the screen that is already loaded, with the clock restarted, so the opening is
        // not counted twice.
        again(screen);
        paintNow(screen);
        f.shown = std::min(f.shown, vx::bench::elapsedMs(t));
        delete screen;
        // processEvents alone does not carry out deleteLater calls made outside a running event
        // loop. Sending them here frees those objects before the next run takes its heap baseline.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    return f;
}

// Returns the same type it was given, so that the callers can go on using the screen's own methods
// without a cast.
template <class W> W *shown(W *w)
{
    w->resize(1280, 800);
    w->show();
    return w;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when the platform plugin is
    // chosen. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false\nqt.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    fill(db);
    // Without an argument every group runs. The names are requests, tasks, workers, rosters,
    // history and staffing; with any other word the tables are filled but nothing is measured.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto wanted = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };

    // Stored before the credentials object is first asked for on the next line. The name is the
    // admin account that fill adds, and also the one on the worker's jobs of today.
    vx::prefs::setString(QStringLiteral("username"), QStringLiteral("dichvu4"));
    vx::bench::waitFor([]() -> QCoro::Task<> { co_await UserCredentials::instance(); }());

    if (wanted("requests")) {
        print("request dashboard, cards by week",
            measure({ "Brisko_TaiKhoan", "Brisko_YeuCau", "Brisko_CongViec" },
                [] {
                    auto *d = shown(new AdminDashboard);
                    // The screen is shown first and loads while events are handled here, so the
                    // load time covers both.
                    spinUntil([d] { return !d->isLoading(); });
                    return d;
                },
                [](QWidget *w) { static_cast<AdminDashboard *>(w)->setShowsOtherUsers(false); }));
        print("request dashboard, other accounts",
            measure({ "Brisko_TaiKhoan" },
                [] {
                    auto *d = shown(new AdminDashboard);
                    spinUntil([d] { return !d->isLoading(); });
                    // Switched only once the load has ended, but still inside open, so the cost of
                    // the switch belongs to the load figure.
                    d->setShowsOtherUsers(true);
                    return d;
                },
                [](QWidget *w) { static_cast<AdminDashboard *>(w)->setShowsOtherUsers(true); }));
    }

    if (wanted("tasks"))
        print("worker's tasks of today",
            measure({ "Brisko_TaiKhoan", "Brisko_YeuCau", "Brisko_CongViec" },
                [] {
                    auto *d = shown(new WorkerDashboard);
                    spinUntil([d] { return !d->isLoading(); });
                    return d;
                },
                [](QWidget *w) {
                    auto *d = static_cast<WorkerDashboard *>(w);
                    // Leaves the tab of today and comes back to it, so its list is brought up
                    // anew. The single paint follows the second switch.
                    d->setCurrentTab(WorkerDashboard::UpcomingTab);
                    d->setCurrentTab(WorkerDashboard::TodayTab);
                }));

    // From here on the screens belong to the supervisor whose name is on the staff, history,
    // report and position rows. It stands outside the groups, so a run of just one of them has the
    // right account too.
    vx::bench::waitFor(UserCredentials::current()->setCredentials(QStringLiteral("giamsat1"), QStringLiteral("x")));
    if (wanted("workers")) {
        vx::prefs::setString(QStringLiteral("lastProjectSync"), QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
        // The value is a JSON array with one name in it. The project name has no quotes or
        // backslashes, so it can be put in without escaping.
        vx::prefs::setString(QStringLiteral("update_response4"), QStringLiteral("[\"") + Project + QStringLiteral("\"]"));
        // List and grid are measured as two separate entries, each with newly made screens.
        for (const bool grid : { false, true })
            print(grid ? "project workers, grid" : "project workers, list",
                measure({ "stafflist", "staffbio", "vthistory" },
                    [grid] {
                        auto *s = shown(new ProjectManagement);
                        // Waits for the full number of workers instead of a loading flag, so a
                        // partly filled list does not pass as loaded.
                        spinUntil([s] { return s->workers().size() == Rows; });
                        s->setGrid(grid);
                        return s;
                    },
                    [grid](QWidget *w) { static_cast<ProjectManagement *>(w)->setGrid(grid); }));
    }
    if (wanted("rosters")) {
        // Showing the rows again means running the tab's own load once more here, so for both
        // rosters the second figure includes that load.
        print("worker roster",
            measure({ "stafflist" },
                [] {
                    auto *s = shown(new StaffListTab(Project));
                    // Both conditions must hold, so a screen that is idle but still empty does not
                    // count as loaded.
                    spinUntil([s] { return !s->isLoading() && !s->rows().isEmpty(); });
                    return s;
                },
                [](QWidget *w) { vx::bench::waitFor(static_cast<StaffListTab *>(w)->loadStaffList()); }));
        print("position roster",
            measure({ "positionlist" },
                [] {
                    auto *s = shown(new PositionListTab(Project));
                    spinUntil([s] { return !s->isLoading() && !s->rows().isEmpty(); });
                    return s;
                },
                [](QWidget *w) { vx::bench::waitFor(static_cast<PositionListTab *>(w)->loadPositionList()); }));
    }
    if (wanted("history")) {
        vx::bench::waitFor(UserCredentials::current()->setCredentials(QStringLiteral("giamsat1"), QStringLiteral("x")));
        // The second step makes the window one pixel narrower than the 1280 set by shown. Qt
        // ignores a resize to the same size, so the width has to differ for the table to be laid
        // out again.
        print("report history",
            measure({ "taskhistory" },
                [] {
                    auto *s = shown(new TaskHistoryTab(Project));
                    spinUntil([s] { return !s->isLoading() && !s->records().isEmpty(); });
                    return s;
                },
                [](QWidget *w) { w->resize(1279, 800); }));
    }
    if (wanted("staffing")) {
        print("staffing table",
            measure({ "stafflist", "staffbio", "vthistory" },
                [] {
                    auto *s = shown(new StaffStatusTab(Project, QStringLiteral("giamsat1")));
                    // Only the loading flag is checked here, so this entry does not prove that the
                    // table has rows.
                    spinUntil([s] { return !s->isLoading(); });
                    return s;
                },
                [](QWidget *w) { w->resize(1279, 800); }));
    }
    return 0;
}
