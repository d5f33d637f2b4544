// The approving side's supply order list over 5,000 stored orders: reading
// the table alone, against the list's own load (read, keep, group) up to its
// first paint, and one search keystroke up to its repaint; then the memory
// the screen holds above the rows it has read. Prints the best of several
// runs and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "projects/orders/projectorder2.h"

// Stores 5,000 generated orders, then runs five rounds against them. Each round times a plain
// query, then builds a fresh screen and times its load, a redisplay and a search in that order,
// because each step works on what the one before left in the screen. The lowest times and the
// largest memory growth go into the closing report, where the ratios divide by the plain query's
// best time.
int main(int argc, char **argv)
{
    // QApplication picks its platform plugin while it is constructed, so the variable has to be
    // set before it. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    constexpr int Orders = 5000, Runs = 5;
    const char *statuses[] = {"Gửi", "Duyệt", "Từ chối", "Hoàn thành"};
    QList<vx::data::ColumnMap> rows;
    // Values come from i by modulo, so the data is the same in each run. Order 13 gets 2024-02-14,
    // status index 1 and the amount 150013; days stop at 28, so each month has a valid date.
    for (int i = 0; i < Orders; ++i)
        rows.append(vx::data::ColumnMap {{"OrderID", QStringLiteral("DH%1").arg(i)},
            {"Ngay", QStringLiteral("2024-%1-%2T09:30:00.000").arg(1 + i % 12, 2, 10, QChar('0'))
                         .arg(1 + i % 28, 2, 10, QChar('0'))},
            {"TenDon", QStringLiteral("Tháng %1/2024 Định kỳ Tòa nhà Hoa Sen số %2").arg(1 + i % 12).arg(i % 300)},
            {"BoPhan", QStringLiteral("Tòa nhà Hoa Sen số %1").arg(i % 300)},
            {"NguoiDung", QStringLiteral("giamsat%1").arg(i % 40)},
            {"TrangThai", QString::fromUtf8(statuses[i % 4])},
            {"TongTien", 150000 + i},
            {"PhanLoai", QStringLiteral("1. Đơn định kỳ")}});
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("orders"), rows));

    // Far above any real time, so the first measurement replaces it through std::min.
    double readBest = 1e18, loadBest = 1e18, shownBest = 1e18, keyBest = 1e18;
    long heldKb = 0;
    qsizetype shown = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        QList<QVariantMap> read;
        // The closure is a temporary that dies with this statement, so the task it captures for
        // has to finish inside waitFor.
        vx::bench::waitFor([&]() -> QCoro::Task<> { read = co_await db.query(QStringLiteral("orders")); }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));
        // Frees the plain rows before the memory baseline below is taken.
        read.clear();

        const long before = vx::bench::residentKb();
        auto *screen = new ProjectOrder2(QStringLiteral("QLDV"));
        screen->resize(1000, 760);
        screen->show();
        // Handles the events of showing the empty screen before the clock starts, which keeps
        // construction out of the load time.
        QApplication::processEvents();
        t.restart();
        vx::bench::waitFor(screen->loadOrders());
        vx::bench::paintNow(screen);
        loadBest = std::min(loadBest, vx::bench::elapsedMs(t));
        // Keeps the largest growth, because a later round can reuse memory that an earlier one
        // freed and so appear to grow less.
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);

        // The loaded rows shown again (group, model, layout, paint).
        t.restart();
        screen->filterOrders(QString());
        vx::bench::paintNow(screen);
        shownBest = std::min(shownBest, vx::bench::elapsedMs(t));

        // The search field is opened and painted before the clock restarts, so only the change of
        // text is timed.
        screen->toggleSearch();
        vx::bench::paintNow(screen);
        t.restart();
        screen->searchField()->setText(QStringLiteral("hoa sen số 12"));
        vx::bench::paintNow(screen);
        keyBest = std::min(keyBest, vx::bench::elapsedMs(t));
        shown = screen->shownOrders().size();
        delete screen;
        QApplication::processEvents();
    }
    std::printf("supply order list (approver), %d orders, %lld after the keystroke, best of %d\n", Orders,
        static_cast<long long>(shown), Runs);
    std::printf("  reading the table alone:      %8.2f ms\n", readBest);
    std::printf("  read, keep and first paint:   %8.2f ms  ratio %.2f\n", loadBest,
        loadBest / readBest);
    std::printf("  loaded rows to first paint:   %8.2f ms  ratio %.2f (aim <= 200 ms)\n", shownBest,
        shownBest / readBest);
    std::printf("  one keystroke to repaint:     %8.2f ms  ratio %.2f (aim <= 50 ms)\n", keyBest, keyBest / readBest);
    std::printf("  memory held by the screen:    %8ld kB\n", heldKb);
    return 0;
}
