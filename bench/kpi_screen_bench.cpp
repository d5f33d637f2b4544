// The staff KPI screen over 5,000 customers of 40 staff, 5,000 orders over
// the past year (quotations, completed and other orders) and 5,000 contacts:
// reading the three tables from SQLite alone; the screen's open up to its
// first paint and the part of it after one read of the rows; each filter
// change (staff, month, period type) up to its paint, with and without the
// read it starts; the indicators' computation alone; the memory the screen
// holds above the rows. Prints the best of several runs and the ratios to the
// read.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_home.h"
#include "bench_lists.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "hotel/trends/hs_xuhuongkpi.h"
#include "hotel/trends/kpi_indicators.h"

namespace {

// Stores rows whose links spread over staff, names and dates by simple remainders, so each run of
// the program has the same distribution. Dates count back from the clock's today, which keeps the
// orders within the past year whenever the bench is run.
void fillKpiTables(vx::data::DBHelper &db)
{
    const QDate today = vx::Clock::current().now().date();
    QList<vx::data::ColumnMap> customers, orders, contacts;
    const char *statuses[] = { "Báo giá", "Hoàn thành", "Đang giao", "Hoàn thành" };
    for (int i = 0; i < 5000; ++i) {
        const QString staff = QStringLiteral("nv%1").arg(i % 40);
        // There are 4,000 different names for 5,000 customers, so the first 1,000 names occur
        // twice and an order's name can match two customers.
        const QString name = QStringLiteral("Khách sạn Hoa Sen chi nhánh %1").arg(i % 4000);
        customers.append(vx::data::ColumnMap { { "uid", QStringLiteral("KH%1").arg(i) },
            { "nguoiDung", staff }, { "tenDuAn", name },
            { "kenhTiepCan", i % 3 ? QStringLiteral("Zalo") : QString() },
            { "soDienThoai", QStringLiteral("09%1").arg(10000000 + i) },
            { "phanLoai", QStringLiteral("Khách sạn") },
            { "ngayKhoiTao", today.addDays(-(i % 700)).toString(Qt::ISODate) } });
        // Steps of seven days wrapped at 365: i = 60 gives 420 % 365, so the order is 55 days old.
        // The requested delivery follows 0 to 79 days after it and can lie in the future.
        const QDate day = today.addDays(-(i * 7 % 365));
        orders.append(vx::data::ColumnMap { { "soPhieu", QStringLiteral("DH%1").arg(i) },
            { "nguoiTao", QStringLiteral("nv%1").arg(i * 7 % 40) },
            { "ngay", day.toString(Qt::ISODate) },
            { "ngayYeuCauGiao", day.addDays(i % 80).toString(Qt::ISODate) },
            { "trangThai", QString::fromUtf8(statuses[i % 4]) },
            { "tenKhachHang", QStringLiteral("Khách sạn Hoa Sen chi nhánh %1").arg(i * 3 % 4000) },
            { "tongTien", 1500000 + i }, { "tongCong", 1650000 + i } });
        // Twice the index wrapped at 5,000 reaches only even customers, so 2,500 of them have two
        // contacts each and the others none; rows 0 and 2500 both belong to KH0.
        contacts.append(vx::data::ColumnMap { { "uid", QStringLiteral("LH%1").arg(i) },
            { "boPhan", QStringLiteral("KH%1").arg(i * 2 % 5000) },
            { "hoTen", QStringLiteral("Nguyễn Văn %1").arg(i) } });
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("KhachHang"), customers));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), orders));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("KhachHangContact"), contacts));
}

// One read of the three tables; `computeMs` gets the time both indicator
// sets of the year take over the rows read.
double readOnceMs(vx::data::DBHelper &db, double &computeMs)
{
    QElapsedTimer t;
    t.start();
    QList<vx::data::DonHangModel> orders;
    QList<vx::data::KhachHangModel> customers;
    QList<vx::data::KhachHangContactModel> contacts;
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        orders = co_await db.getAllDonHang();
        customers = co_await db.getAllKhachHang();
        contacts = co_await db.getAllKhachHangContact();
    }());
    // The read time is fixed before the range is worked out and the clock restarted, so reading
    // and computing do not overlap.
    const double readMs = vx::bench::elapsedMs(t);
    namespace tr = vx::hotel::trends;
    tr::KpiRange year;
    tr::calculateKpiDateRange(QStringLiteral("Năm"), 1, 1,
        vx::Clock::current().now().date().year(), year);
    t.restart();
    const tr::CustomerKpis c
        = tr::computeCustomerKpis(customers, contacts, orders, year, std::nullopt);
    const tr::TransactionKpis k
        = tr::computeTransactionKpis(customers, contacts, orders, year, std::nullopt);
    computeMs = vx::bench::elapsedMs(t);
    // Uses both results and warns on stderr if either has no detail rows, since the computation
    // would then have had little to do. The run still goes on.
    if (c.details.isEmpty() || k.details.isEmpty())
        std::fprintf(stderr, "unexpected KPI result\n");
    return readMs;
}

// Waits until no load is running and a staff choice exists, then paints. The second condition
// matters on opening, when the count of running loads can be zero before the screen has its state.
// WaitForMoreEvents sleeps between events, so the loop relies on an event arriving when a load
// ends.
void settle(HSXuHuongKPIScreen *screen)
{
    while (screen->runningLoads() > 0 || !screen->state().selectedStaff)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    vx::bench::paintNow(screen);
}

// Prints the total and what is left after one bare read, each with its ratio. With ms 30 and
// readMs 12 these are 2.50, then 18 ms and 1.50; a total below the read gives 0 for the rest.
void line(const char *what, double ms, double readMs)
{
    const double after = std::max(0.0, ms - readMs);
    std::printf("    %-34s %8.2f ms  ratio %5.2f   after the read %8.2f ms  ratio %5.2f\n", what,
        ms, ms / readMs, after, after / readMs);
}

} // namespace

// Fills the tables once, then in each run reads them bare, opens a new screen, goes through the
// filter changes and deletes the screen. Times keep their smallest value over the runs and memory
// its largest.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    // At least one run is made: atoi gives 0 for text that is not a number, and that is raised to
    // 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    fillKpiTables(db);

    double computeBest = 1e18;
    double readBest = 1e18, openBest = 1e18, staffBest = 1e18, monthBest = 1e18,
           yearBest = 1e18;
    long heldKb = 0, heapHeldKb = 0;
    qsizetype customers = 0, transactions = 0, staffRows = 0;
    for (int run = 0; run < runs; ++run) {
        double computeMs = 0;
        readBest = std::min(readBest, readOnceMs(db, computeMs));
        computeBest = std::min(computeBest, computeMs);

        // Both memory figures are taken after the bare read has released its rows and before the
        // screen exists, so the growth is due to the screen.
        const long before = vx::bench::residentKb();
        const long heapBefore = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        auto *screen = new HSXuHuongKPIScreen;
        screen->resize(1200, 800);
        screen->show();
        QApplication::processEvents();
        settle(screen);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        // The maximum is kept because later runs can reuse memory that the process already holds
        // and then show little or no growth.
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        heapHeldKb = std::max(heapHeldKb, vx::bench::heapKb() - heapBefore);

        // The clock covers the choice, any load it starts and the paint, since settle returns only
        // once all of these are done.
        const auto timed = [&](double &best, const std::function<void()> &choose) {
            QElapsedTimer c;
            c.start();
            choose();
            settle(screen);
            best = std::min(best, vx::bench::elapsedMs(c));
        };
        timed(staffBest, [&] { screen->chooseStaff(QStringLiteral("nv7")); });
        // Read while nv7 is still chosen; the next step returns to all staff. Both changes count
        // towards the same staff figure, which keeps the faster one.
        staffRows = screen->state().customerDetails.size();
        timed(staffBest, [&] { screen->chooseStaff(QStringLiteral("Tất cả")); });
        timed(yearBest, [&] { screen->choosePeriodType(QStringLiteral("Năm")); });
        // The detail counts are taken while the year is selected, so the printed totals are those
        // of the year and not of the month chosen next.
        customers = screen->state().customerDetails.size();
        transactions = screen->state().transactionDetails.size();
        timed(monthBest, [&] { screen->choosePeriodType(QStringLiteral("Tháng")); });
        // Moves to the following month and wraps at the end of the year: 3 gives 4, and 12 gives
        // 12 % 12 + 1 = 1. The choice therefore always differs from the current one.
        timed(monthBest,
            [&] { screen->chooseMonth(screen->state().selectedMonth % 12 + 1); });
        // Deleted before the next run takes its memory figures, so that two screens never exist
        // together.
        delete screen;
        QApplication::processEvents();
    }
    std::printf("KPI screen: 5,000 customers, 5,000 orders, 5,000 contacts; over the year %lld "
                "customer and %lld transaction detail rows (%lld of one staff member); best of %d\n",
        static_cast<long long>(customers), static_cast<long long>(transactions),
        static_cast<long long>(staffRows), runs);
    std::printf("    reading the three tables alone:  %8.2f ms\n", readBest);
    std::printf("    both indicator sets of the year over the rows read: %8.2f ms\n", computeBest);
    line("open to first paint", openBest, readBest);
    line("staff choice to paint", staffBest, readBest);
    line("month choice to paint", monthBest, readBest);
    line("period type \"Năm\" to paint", yearBest, readBest);
    std::printf("    memory held by the screen:       %8ld kB resident, %ld kB heap\n", heldKb,
        heapHeldKb);
    return 0;
}
