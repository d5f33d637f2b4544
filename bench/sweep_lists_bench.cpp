// List screens over 5,000 rows that had no benchmark of their own: the
// manager's day summary (reports per day and department; staffing per
// position and day), the warehouse dashboard's tables of expiring and
// slow-moving batches (5,000 of each) and the KPI screen's customer and
// transaction details (5,000 customers, 5,000 orders of the month). For each: reading the rows from SQLite alone, the
// screen's open up to its first paint, the part of it after the rows are
// read, and the memory the screen holds above the rows. Prints the best of
// several runs and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "hotel/trends/hs_xuhuongkho.h"
#include "hotel/trends/hs_xuhuongkpi.h"
#include "projects/manager/manager_daily.h"
#include "projects/manager/projectdailyview.h"

namespace {

void printFigures(double readMs, double openMs, long heldKb)
{
    // The two times are separate bests and may come from different runs, so their difference could
    // fall below zero and is held at 0. With 40 ms read and 120 ms open this gives 80 ms, printed
    // with ratio 2.00 next to the open's 3.00.
    const double after = std::max(0.0, openMs - readMs);
    std::printf("    reading the rows alone:       %8.2f ms\n", readMs);
    std::printf("    open, read and first paint:   %8.2f ms  ratio %.2f\n", openMs, openMs / readMs);
    std::printf("    rows read to first paint:     %8.2f ms  ratio %.2f (aim <= 200 ms)\n", after,
        after / readMs);
    std::printf("    memory held by the screen:    %8ld kB\n", heldKb);
}

// 5,000 (day, department) report groups: 50 days of 100 departments, two
// reports each; 5,000 (department, position) staffing rows over 30 days.
void fillDailyTables(vx::data::DBHelper &db)
{
    QList<vx::data::ColumnMap> reports;
    // Day 49 is 2024-04-19, the end of the first range in benchDailyView; changing the number of
    // days means changing that range too. The loops make 50 x 100 x 2 = 10,000 reports.
    for (int d = 0; d < 50; ++d) {
        const QString day = QDate(2024, 3, 1).addDays(d).toString(Qt::ISODate);
        for (int b = 0; b < 100; ++b) {
            for (int k = 0; k < 2; ++k) {
                // The list's size before the append serves as a running number, which keeps the
                // UIDs unique over three loops: d = 1, b = 0, k = 0 gives TH200.
                const int i = reports.size();
                // The two reports of a group differ in hour (07:00 and 08:00) and in result, so
                // each group holds one of both marks. The tick carries the variation selector
                // U+FE0F, which makes it a two-unit string.
                reports.append(vx::data::ColumnMap { { "UID", QStringLiteral("TH%1").arg(i) },
                    { "TaskID", QStringLiteral("T%1").arg(i % 70) },
                    { "Ngay", QString(day + QStringLiteral("T00:00:00.000")) },
                    { "Gio", QStringLiteral("%1:00").arg(7 + k, 2, 10, QChar('0')) },
                    { "KetQua", k ? QStringLiteral("❌") : QString::fromUtf16(u"\u2714\uFE0F") },
                    { "GiaiPhap", b % 3 ? QStringLiteral("Lau lại") : QString() },
                    { "BoPhan", QStringLiteral("Bộ phận vệ sinh tòa nhà số %1").arg(b) },
                    { "ChiTiet", QStringLiteral("Sàn sảnh còn vết bẩn sau ca sáng") } });
            }
        }
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("taskhistory"), reports));

    QList<vx::data::ColumnMap> staffing;
    const char *statuses[] = { "Đang làm việc", "Nghỉ", "Thiếu" };
    for (int b = 0; b < 100; ++b) {
        for (int p = 0; p < 50; ++p) {
            // Offsets 0, 9 and 19 are April 1, 10 and 20, so the 5,000 department and position
            // pairs give 15,000 stored rows within the 30-day range asked for later.
            for (int d : { 0, 9, 19 }) {
                const int i = staffing.size();
                // The status index (b + p + d) % 3 varies along both axes of the grid. For b = p =
                // 0 the three days give 0, 0 and 1, so a position keeps its status on the second
                // day and changes on the third.
                staffing.append(vx::data::ColumnMap { { "UID", QStringLiteral("VT%1").arg(i) },
                    { "Ngay",
                        QString(QDate(2024, 4, 1).addDays(d).toString(Qt::ISODate)
                            + QStringLiteral("T00:00:00.000")) },
                    { "Gio", QStringLiteral("08:00") },
                    { "BoPhan", QStringLiteral("Bộ phận vệ sinh tòa nhà số %1").arg(b) },
                    { "ViTri", QStringLiteral("Vị trí %1").arg(p) },
                    { "TrangThai", QString::fromUtf8(statuses[(b + p + d) % 3]) },
                    { "PhuongAn", d ? QStringLiteral("Tăng ca") : QString() } });
            }
        }
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("vthistory"), staffing));
}

// Each run first loads the rows without a view and then opens a view on the same range, so the two
// times can be set against each other. A fresh view per run makes each open a first paint.
void benchDailyView(int runs)
{
    struct Range {
        const char *what;
        QString start, end;
        bool staffing;
    };
    const Range ranges[] = {
        { "manager day summary, tab \"Báo cáo\": 5,000 day and department rows",
            QStringLiteral("2024-03-01"), QStringLiteral("2024-04-19"), false },
        { "manager day summary, tab \"Nhân sự\": 5,000 position rows over 30 days",
            QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"), true },
    };
    for (const Range &r : ranges) {
        // 1e18 is larger than a real time in milliseconds, so the first run replaces it.
        double readBest = 1e18, openBest = 1e18;
        long heldKb = 0;
        qsizetype rows = 0;
        // The same three values go to the loaders and to the view, so both times cover the same
        // selection.
        const std::optional<QString> start = r.start, end = r.end,
                                     all = QStringLiteral("Tất cả");
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            t.start();
            // The view reads both tables whichever tab it shows.
            vx::bench::waitFor([&]() -> QCoro::Task<> {
                // The coroutine reaches the outer variables through the lambda's captures. The
                // lambda is a temporary that lives until the whole waitFor statement ends; storing
                // the task and waiting in a later statement would leave it with dangling captures.
                auto daily = co_await vx::manager::loadDailyReports(start, end, all);
                auto grid = co_await vx::manager::loadStaffingGrid(start, end, all);
                // Only the count leaves the coroutine. The rows themselves are released when it
                // ends, before the memory baseline below is taken.
                rows = r.staffing ? grid.size() : daily.size();
            }());
            readBest = std::min(readBest, vx::bench::elapsedMs(t));

            const long before = vx::bench::residentKb();
            t.restart();
            auto *view = new ProjectDailyView(start, end, all);
            view->resize(1200, 800);
            // The tab is chosen before show(), so the first paint is that of the table being
            // measured.
            view->tabs()->setCurrentIndex(r.staffing ? 1 : 0);
            view->show();
            // WaitForMoreEvents sleeps until something arrives instead of spinning. The condition
            // is tested first, so a load that is already over does not wait for an event that may
            // never come.
            while (view->isLoading())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            vx::bench::paintNow(view);
            openBest = std::min(openBest, vx::bench::elapsedMs(t));
            // The largest growth is kept, not the smallest: after the first run the process may
            // still hold pages freed by the previous view, and a later view that reuses them shows
            // too little.
            heldKb = std::max(heldKb, vx::bench::residentKb() - before);
            delete view;
            // Handles events left over from the deleted view here, so they do not fall into the
            // next run's time.
            QApplication::processEvents();
        }
        std::printf("%s (%lld rows), best of %d\n", r.what, static_cast<long long>(rows), runs);
        printFigures(readBest, openBest, heldKb);
    }
}

// 5,000 batches expiring within the month and 5,000 not issued for months,
// over 40 products in 8 warehouses, and a month of receipts and issues.
void fillBatchTables(vx::data::DBHelper &db)
{
    QList<vx::data::ColumnMap> kho, products, batches, moves;
    for (int k = 0; k < 8; ++k)
        kho.append(vx::data::ColumnMap { { "khoHangID", QStringLiteral("K%1").arg(k) },
            { "tenKho", QStringLiteral("Kho tổng khu vực số %1").arg(k) } });
    for (int p = 0; p < 40; ++p)
        products.append(vx::data::ColumnMap { { "uid", QStringLiteral("P%1").arg(p) },
            { "TenSanPham", QStringLiteral("Khăn tắm cotton 70x140 loại dày mẫu %1").arg(p) } });
    // All dates below are counted from this day, so the batches stay expiring or slow-moving
    // whenever the benchmark runs.
    const QDate today = vx::Clock::current().now().date();
    for (int i = 0; i < 5000; ++i) {
        // The date is one month before a day that lies 1 to 20 days ahead. Taken as one month, the
        // term of 1 then ends on that day: on 15 May, i = 0 gives 16 April and an end on 16 May.
        // At month ends addMonths falls back to the last valid day.
        batches.append(vx::data::ColumnMap { { "loHangID", QStringLiteral("LOE%1").arg(i) },
            { "soLuongHienTai", 10 + i % 90 },
            { "ngayNhap", today.addDays(1 + i % 20).addMonths(-1).toString(Qt::ISODate) },
            { "hanSuDung", 1 }, { "maHangID", QStringLiteral("P%1").arg(i % 40) },
            { "khoHangID", QStringLiteral("K%1").arg(i % 8) } });
        // These came in 200 to 299 days ago with a term of 36, so they are old without being near
        // their end. No movement below names an LOS batch, which is what leaves them unissued.
        batches.append(vx::data::ColumnMap { { "loHangID", QStringLiteral("LOS%1").arg(i) },
            { "soLuongHienTai", 5 + i % 50 },
            { "ngayNhap", today.addDays(-200 - i % 100).toString(Qt::ISODate) },
            { "hanSuDung", 36 }, { "maHangID", QStringLiteral("P%1").arg(i % 40) },
            { "khoHangID", QStringLiteral("K%1").arg(i % 8) } });
    }
    // Movements touch LOE0 to LOE2999 and lie within the last 28 days, today included. Every third
    // one, starting with the first, is a "-"; the others are "+".
    for (int i = 0; i < 3000; ++i)
        moves.append(vx::data::ColumnMap { { "giaoDichID", QStringLiteral("G%1").arg(i) },
            { "ngay", today.addDays(-(i % 28)).toString(Qt::ISODate) },
            { "trangThai", i % 3 ? QStringLiteral("+") : QStringLiteral("-") },
            { "loHangID", QStringLiteral("LOE%1").arg(i) }, { "soLuong", 1 + i % 7 } });
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("kho"), kho));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("dshang"), products));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("lohang"), batches));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("giaodikhkho"), moves));
}

void benchBatchTables(int runs)
{
    auto &db = vx::data::DBHelper::instance();
    double readBest = 1e18, openBest = 1e18;
    long heldKb = 0;
    // The counts come from the screen's own state and go into the heading, so a change in the data
    // or the screen's rules that empties a table shows in the output.
    qsizetype expiring = 0, slow = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The four reads the dashboard runs, alone.
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            // The four results stay alive together until the coroutine ends, and the reads run one
            // after another. Q_UNUSED just quiets the compiler.
            auto kho = co_await db.getAllKho();
            auto products = co_await db.getAllDSHang();
            auto moves = co_await db.getAllGiaoDichKho();
            auto batches = co_await db.getAllLoHang();
            Q_UNUSED(kho);
            Q_UNUSED(products);
            Q_UNUSED(moves);
            Q_UNUSED(batches);
        }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));

        const long before = vx::bench::residentKb();
        t.restart();
        auto *screen = new HSXuHuongKHOScreen;
        screen->resize(1200, 800);
        screen->show();
        while (screen->state().isLoading)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        vx::bench::paintNow(screen);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        // The state belongs to the screen, so the counts must be taken before it is deleted.
        expiring = screen->state().figures.expiringBatches.size();
        slow = screen->state().figures.slowMovingBatches.size();
        delete screen;
        QApplication::processEvents();
    }
    std::printf("warehouse dashboard, %lld expiring and %lld slow-moving batches, best of %d\n",
        static_cast<long long>(expiring), static_cast<long long>(slow), runs);
    printFigures(readBest, openBest, heldKb);
}

// 5,000 customers of 40 staff created this month, each with one order of the
// month (quotes and completed orders alternating).
void fillKpiTables(vx::data::DBHelper &db)
{
    const QDate today = vx::Clock::current().now().date();
    const QDate first(today.year(), today.month(), 1);
    QList<vx::data::ColumnMap> customers, orders;
    for (int i = 0; i < 5000; ++i) {
        const QString staff = QStringLiteral("nv%1").arg(i % 40);
        const QString name = QStringLiteral("Khách sạn Hoa Sen chi nhánh %1").arg(i);
        // The remainder keeps the dates between the first of the month and today: on the 10th the
        // offsets are 0 to 9, and on the 1st all rows fall on that day. No row lies in the future.
        const QString day = first.addDays(i % today.day()).toString(Qt::ISODate);
        customers.append(vx::data::ColumnMap { { "uid", QStringLiteral("KH%1").arg(i) },
            { "nguoiDung", staff }, { "tenDuAn", name },
            { "kenhTiepCan", i % 3 ? QStringLiteral("Zalo") : QString() },
            { "soDienThoai", QStringLiteral("09%1").arg(10000000 + i) },
            { "phanLoai", QStringLiteral("Khách sạn") }, { "ngayKhoiTao", day } });
        // Order i repeats the staff, day and name of customer i, so the two tables match row by
        // row. As 40 is even, a staff member's orders share one status: nv0 has quotes, nv1
        // completed orders.
        orders.append(vx::data::ColumnMap { { "soPhieu", QStringLiteral("DH%1").arg(i) },
            { "nguoiTao", staff }, { "ngay", day },
            { "trangThai", i % 2 ? QStringLiteral("Hoàn thành") : QStringLiteral("Báo giá") },
            { "tenKhachHang", name }, { "tongTien", 1500000 + i }, { "tongCong", 1650000 + i } });
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("KhachHang"), customers));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), orders));
}

void benchKpiTables(int runs)
{
    auto &db = vx::data::DBHelper::instance();
    double readBest = 1e18, openBest = 1e18;
    long heldKb = 0;
    qsizetype customers = 0, orders = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // One read of each table the screen reads.
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            // All three reads are awaited in turn, so this time is their sum.
            auto o = co_await db.getAllDonHang();
            auto k = co_await db.getAllKhachHang();
            auto c = co_await db.getAllKhachHangContact();
            Q_UNUSED(o);
            Q_UNUSED(k);
            Q_UNUSED(c);
        }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));

        const long before = vx::bench::residentKb();
        t.restart();
        auto *screen = new HSXuHuongKPIScreen;
        screen->resize(1200, 800);
        screen->show();
        QApplication::processEvents();
        // Both conditions must be met: the load is over and a staff member is selected. Without a
        // selection this loop does not end, so the KPI tables have to be filled before the screen
        // opens.
        while (screen->state().isLoading || !screen->state().selectedStaff)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        vx::bench::paintNow(screen);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        customers = screen->state().customerDetails.size();
        orders = screen->state().transactionDetails.size();
        delete screen;
        QApplication::processEvents();
    }
    std::printf("KPI screen, %lld customer and %lld transaction detail rows, best of %d\n",
        static_cast<long long>(customers), static_cast<long long>(orders), runs);
    printFigures(readBest, openBest, heldKb);
}

} // namespace

// The three fills come before the first measurement, so all screens are timed against the same
// full database.
int main(int argc, char **argv)
{
    // The platform is picked when QApplication is constructed, so the variable has to be set
    // before. A value from outside is respected, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Turns off the program's own log categories, so writing messages does not count in the times.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    fillDailyTables(db);
    fillBatchTables(db);
    fillKpiTables(db);
    benchDailyView(5);
    benchBatchTables(5);
    benchKpiTables(5);
    return 0;
}
