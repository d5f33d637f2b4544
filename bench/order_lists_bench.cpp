// The hotel-supply order lists over 5,000 stored orders: a whole load (read,
// visibility, sort, filter) against reading the table alone, and one search
// keystroke against the same read; then the grouped card view of the same
// orders built with every section collapsed, and the largest section opened,
// each against the same read. Prints the best of several runs and the ratios.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/orders/order_grouped_view.h"
#include "hotel/orders/order_list_controller.h"
#include "session/user_credentials.h"
#include "memory_secure_store.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "bench_home.h"

// Works in two halves over the same stored orders. The first times the controller without any
// widget: read, load, keystroke. The second signs a user in and times the grouped view on top of a
// loaded controller. The read time of the first half is the divisor for the ratios of both.
int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plugin while it is constructed. A
    // platform named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    using namespace vx::platform;
    // The same user name stands in each of these lists, in both branch entries, in the daily
    // controller below and in the credentials set later. Changing it in one place alone would
    // change which orders the lists show.
    vx::Settings::setCurrent(vx::Settings(
        QJsonObject {{"dailySummaryUsers", QJsonArray {"kho1"}}, {"orderListApprovers", QJsonArray {"kho1"}},
            {"dailyBranchUsers", QJsonObject {{"HN", QJsonArray {"kho1"}}, {"SG", QJsonArray {"kho1"}}}}},
        "bench"));
    auto &db = vx::data::DBHelper::instance();

    constexpr int Orders = 5000, Runs = 7;
    // Statuses repeat every six orders and branches every four, so the pairs repeat every twelve.
    // Order 3 gets "Xuất Nội bộ xong" with " NT ", a branch stored with blanks around it.
    const char *statuses[] = {"Duyệt", "Cần xuất", "Đang xử lý", "Xuất Nội bộ xong", "Hoàn thành", "Gửi"};
    const char *branches[] = {"HN", "SG", "DN", " NT "};
    QList<vx::data::ColumnMap> rows;
    const QDate today = vx::Clock::current().now().date();
    // Dates run from today back to 44 days ago, which reaches beyond the 30 days asked for below,
    // so the date range has rows to drop. The update time varies too: order 65 gets
    // 2024-05-10T09:05:00, from 1 + 65 % 28 and 65 % 60, which gives the sort unsorted input.
    for (int i = 0; i < Orders; ++i)
        rows.append(vx::data::ColumnMap {{"soPhieu", QStringLiteral("DH%1").arg(i)},
            {"nguoiTao", QStringLiteral("nv%1").arg(i % 40)},
            {"ngay", today.addDays(-(i % 45)).toString(Qt::ISODate)},
            {"tenKhachHang", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 300)},
            {"trangThai", QString::fromUtf8(statuses[i % 6])},
            {"thoiGianDatHang", QString::fromUtf8(branches[i % 4])},
            {"thoiGianCapNhatMoiNhat", QStringLiteral("2024-05-%1T09:%2:00").arg(1 + i % 28, 2, 10, QChar('0'))
                                           .arg(i % 60, 2, 10, QChar('0'))}});
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), rows));

    double readBest = 1e18, loadBest = 1e18, keyBest = 1e18;
    qsizetype shown = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        // The bare read of the table, without visibility, sort or filter. The result is dropped
        // inside the coroutine, so freeing the records is counted here as well.
        vx::bench::waitFor([&]() -> QCoro::Task<> { auto all = co_await db.getAllDonHang(); Q_UNUSED(all); }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));

        // A new controller for each run, so no run starts from the orders or the search text of
        // the one before.
        vx::hotel::OrderListController list(vx::hotel::OrderListKind::Daily, QStringLiteral("kho1"));
        const QDateTime now = vx::Clock::current().now();
        // Set before the clock restarts, so the load is timed with the range already in place.
        list.setDateRange(now.addDays(-30), now);
        t.restart();
        vx::bench::waitFor(list.loadUserAndOrders());
        loadBest = std::min(loadBest, vx::bench::elapsedMs(t));

        t.restart();
        // No view is attached here: this is the cost of the search text in the controller alone.
        // The filtered list is counted after the clock has been read.
        list.setSearchText(QStringLiteral("hoa sen 12"));
        keyBest = std::min(keyBest, vx::bench::elapsedMs(t));
        shown = list.filteredOrders().size();
    }
    // The grouped view of every order (an approver's list), all sections
    // collapsed as a load leaves them, then the largest section opened.
    vx::bench::waitFor([]() -> QCoro::Task<> {
        // The controllers of the second half are given no user name, unlike the daily one above,
        // so the credentials are stored before the first of them loads.
        UserCredentials *credentials = co_await UserCredentials::instance();
        const QString user = QStringLiteral("kho1"), password = QStringLiteral("x");
        co_await credentials->setCredentials(user, password);
    }());
    double buildBest = 1e18, expandBest = 1e18;
    qsizetype grouped = 0, largestSize = 0, cardsBuilt = 0;
    for (int run = 0; run < Runs; ++run) {
        vx::hotel::OrderListController list(vx::hotel::OrderListKind::Mine);
        vx::bench::waitFor(list.loadUserAndOrders());
        // Done after the load and before the view exists, so that the count and the cards both
        // cover the unfiltered list.
        list.clearFilters();
        grouped = list.filteredOrders().size();
        // The callback does nothing, since no button is pressed in this run. The view is declared
        // after the controller it refers to and is therefore destroyed before it.
        vx::hotel::OrderGroupedView view(list, [](auto, const auto &) {});
        view.resize(1200, 800);
        view.show();
        // Handles the pending events of showing the window first, so they are not charged to the
        // rebuild.
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        view.rebuild(3);
        buildBest = std::min(buildBest, vx::bench::elapsedMs(t));
        QString largest;
        // The first key is taken whatever its count, and a later one replaces it on a strictly
        // greater count, so the earlier of two equal sections wins. With 5,000 orders over six
        // statuses, the first two statuses have 834 orders each and the others 833.
        for (const QString &key : view.sectionKeys())
            if (view.sectionCount(key) > largestSize || largest.isEmpty()) {
                largest = key;
                largestSize = view.sectionCount(key);
            }
        t.restart();
        // The collapsed state is kept by the controller, not by the view, so the view has to be
        // refreshed after the change. Both steps are timed together.
        list.setSectionCollapsed(largest, false);
        view.refresh();
        expandBest = std::min(expandBest, vx::bench::elapsedMs(t));
        // Counted after the section is open, so the figure printed beside the opening time covers
        // the cards present at that moment.
        cardsBuilt = view.cardCount();
        largestSize = 0;
    }
    std::printf("orders stored: %d, shown after the keystroke: %lld\n", Orders, static_cast<long long>(shown));
    std::printf("getAllDonHang alone:           %8.2f ms\n", readBest);
    std::printf("load (read+visibility+sort+filter): %8.2f ms  ratio %.2f (aim <= 1.5)\n", loadBest,
                loadBest / readBest);
    std::printf("one search keystroke:          %8.2f ms  ratio %.3f (aim <= 0.2)\n", keyBest, keyBest / readBest);
    std::printf("grouped view of %lld orders, all collapsed: %8.2f ms  ratio %.2f (aim <= 1)\n",
                static_cast<long long>(grouped), buildBest, buildBest / readBest);
    std::printf("largest section opened (%lld cards): %8.2f ms  ratio %.2f (aim <= 1)\n",
                static_cast<long long>(cardsBuilt), expandBest, expandBest / readBest);
    return 0;
}
