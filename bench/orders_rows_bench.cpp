// The table view of the user's order list over 5,000 stored orders (an
// approver's list: every row has its badge and a bar of buttons): reading the
// orders alone, against the loaded rows shown up to the first paint, and one
// search keystroke up to its repaint; then the memory and the widgets the
// table holds above the rows. Prints the best of several runs and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/orders/order_list_controller.h"
#include "hotel/orders/order_table_view.h"
#include "session/user_credentials.h"

// Stores the orders, signs in the approver, and then in each run reads the table, loads a new
// controller and puts a new table view on it. The load itself is not timed here; the view's clock
// starts with the rows already in the controller.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    // The name has to equal the user of the credentials below for the list to be an approver's. It
    // is also the creator of every third order.
    vx::Settings::setCurrent(vx::Settings(QJsonObject {{"orderListApprovers", QJsonArray {"kho1"}}}, "bench"));
    auto &db = vx::data::DBHelper::instance();

    constexpr int Orders = 5000, Runs = 5;
    // Six statuses in turn, so neighbouring rows differ in their badge and a screenful shows each
    // of them.
    const char *statuses[] = {"Gửi", "Chờ duyệt", "Chưa xong", "Đã duyệt", "Đã giao", "Dự trù"};
    QList<vx::data::ColumnMap> rows;
    const QDate today = vx::Clock::current().now().date();
    // Orders 0, 3, 6 and so on belong to the signed-in user, 1,667 of the 5,000; the others are
    // spread over the nv names. Customer names repeat every 300 orders, so one search text finds
    // many rows.
    for (int i = 0; i < Orders; ++i)
        rows.append(vx::data::ColumnMap {{"soPhieu", QStringLiteral("DH%1").arg(i)},
            {"nguoiTao", i % 3 == 0 ? QStringLiteral("kho1") : QStringLiteral("nv%1").arg(i % 40)},
            {"ngay", today.addDays(-(i % 45)).toString(Qt::ISODate)},
            {"tenKhachHang", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 300)},
            {"trangThai", QString::fromUtf8(statuses[i % 6])},
            {"thoiGianDatHang", QStringLiteral("HN")},
            {"tongCong", 150000 + i}});
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), rows));
    // Waited for before the loop, because the controllers in it are given no user name of their
    // own.
    vx::bench::waitFor([]() -> QCoro::Task<> {
        UserCredentials *credentials = co_await UserCredentials::instance();
        const QString user = QStringLiteral("kho1"), password = QStringLiteral("x");
        co_await credentials->setCredentials(user, password);
    }());

    double readBest = 1e18, shownBest = 1e18, keyBest = 1e18;
    long heldKb = 0;
    qsizetype shown = 0, keyed = 0, widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> { auto all = co_await db.getAllDonHang(); Q_UNUSED(all); }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));

        vx::hotel::OrderListController list(vx::hotel::OrderListKind::Mine);
        vx::bench::waitFor(list.loadUserAndOrders());
        // Drops the filters before counting, so the table is timed with the whole list the user
        // may see.
        list.clearFilters();
        shown = list.filteredOrders().size();
        // Taken with the orders already loaded and before the table exists, so the growth measured
        // later leaves out the records themselves.
        const long before = vx::bench::residentKb();
        // Created with new so that it can be deleted at a chosen point below, while the controller
        // it refers to is still alive.
        auto *view = new vx::hotel::OrderTableView(list, [](auto, const auto &) {});
        view->resize(1300, 800);
        view->show();
        // Showing the window and its first events are dealt with before the clock starts; the
        // timed part is the rebuild and one paint.
        QApplication::processEvents();
        t.restart();
        view->rebuild();
        vx::bench::paintNow(view);
        shownBest = std::min(shownBest, vx::bench::elapsedMs(t));
        // The greatest growth of the runs is kept. Later runs can reuse memory the process already
        // holds, so their growth may come out far smaller than the table's real need.
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        widgets = view->findChildren<QWidget *>().size();

        t.restart();
        // The controller filters, but the table has to be rebuilt to show the result. The time
        // therefore covers filter, rebuild and paint, which is what a user waits for.
        list.setSearchText(QStringLiteral("hoa sen 12"));
        view->rebuild();
        vx::bench::paintNow(view);
        keyBest = std::min(keyBest, vx::bench::elapsedMs(t));
        keyed = view->rowCount();
        // Removed before the controller leaves scope at the end of the run. The events left over
        // are then handled, so they do not fall into the next run's read time.
        delete view;
        QApplication::processEvents();
    }
    std::printf("order table (approver), %lld orders shown, %lld after the keystroke, best of %d\n",
        static_cast<long long>(shown), static_cast<long long>(keyed), Runs);
    std::printf("  reading the orders alone:     %8.2f ms\n", readBest);
    // The aim is for the milliseconds in front of it, not for the ratio, which relates the time to
    // this machine's read speed.
    std::printf("  loaded rows to first paint:   %8.2f ms  ratio %.2f (aim <= 200 ms)\n", shownBest,
        shownBest / readBest);
    std::printf("  one keystroke to repaint:     %8.2f ms  ratio %.2f (aim <= 50 ms)\n", keyBest, keyBest / readBest);
    std::printf("  memory held by the table:     %8ld kB\n", heldKb);
    std::printf("  widgets in the table:         %8lld\n", static_cast<long long>(widgets));
    return 0;
}
