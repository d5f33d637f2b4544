// The grouped card view of the user's order list over 5,000 stored orders
// (an approver's list: every card has its bar of buttons), 3,000 of them in
// one status: reading the orders alone, against the loaded rows shown up to
// the first paint (sections closed, as the list opens), the big section
// opened up to its paint, a scroll through it, and one search keystroke with
// it open; then the memory and the widgets the view holds above the rows.
// Prints the best of several runs and the ratios to the bare read.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "bench_lists.h"
#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/orders/order_grouped_view.h"
#include "hotel/orders/order_list_controller.h"
#include "session/user_credentials.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    vx::Settings::setCurrent(vx::Settings(QJsonObject {{"orderListApprovers", QJsonArray {"kho1"}}}, "bench"));
    auto &db = vx::data::DBHelper::instance();

    constexpr int Orders = 5000, Runs = 5, Columns = 3;
    // Three in five orders wait in "Gửi": the section a user opens.
    const char *statuses[] = {"Gửi", "Chờ duyệt", "Gửi", "Đã duyệt", "Gửi"};
    QList<vx::data::ColumnMap> rows;
    const QDate today = vx::Clock::current().now().date();
    for (int i = 0; i < Orders; ++i)
        rows.append(vx::data::ColumnMap {{"soPhieu", QStringLiteral("DH%1").arg(i)},
            {"nguoiTao", i % 3 == 0 ? QStringLiteral("kho1") : QStringLiteral("nv%1").arg(i % 40)},
            {"ngay", today.addDays(-(i % 45)).toString(Qt::ISODate)},
            {"tenKhachHang", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 300)},
            {"trangThai", QString::fromUtf8(statuses[i % 5])},
            {"thoiGianDatHang", QStringLiteral("HN")},
            {"phuongThucGiaoHang", i % 4 == 0 ? QStringLiteral("VXGROUP") : QStringLiteral("Xe")},
            {"tongCong", 150000 + i}});
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), rows));
    vx::bench::waitFor([]() -> QCoro::Task<> {
        UserCredentials *credentials = co_await UserCredentials::instance();
        const QString user = QStringLiteral("kho1"), password = QStringLiteral("x");
        co_await credentials->setCredentials(user, password);
    }());

    double readBest = 1e18, shownBest = 1e18, openBest = 1e18, scrollBest = 1e18, keyBest = 1e18;
    long heldKb = 0, heapKb = 1L << 40;
    qsizetype shown = 0, keyed = 0, widgetsClosed = 0, widgetsOpen = 0;
    int opened = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> { auto all = co_await db.getAllDonHang(); Q_UNUSED(all); }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));

        vx::hotel::OrderListController list(vx::hotel::OrderListKind::Mine);
        vx::bench::waitFor(list.loadUserAndOrders());
        list.clearFilters();
        shown = list.filteredOrders().size();
        const long before = vx::bench::residentKb();
        const long heapBefore = vx::bench::heapKb();
        // Inside a page, as the list shows it: a grab then holds the page's
        // background behind the cards.
        QWidget page;
        page.resize(1300, 800);
        auto *view = new vx::hotel::OrderGroupedView(list, [](auto, const auto &) {}, &page);
        view->resize(1300, 800);
        page.show();
        QApplication::processEvents();
        t.restart();
        view->rebuild(Columns);
        vx::bench::paintNow(view);
        shownBest = std::min(shownBest, vx::bench::elapsedMs(t));
        widgetsClosed = view->findChildren<QWidget *>().size();

        t.restart();
        list.setSectionCollapsed(QStringLiteral("gửi"), false);
        view->refresh();
        vx::bench::paintNow(view);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        // `order_grouped_bench FILE.png` keeps a grab of the opened section
        // (with a section of another status scrolled to as well), to compare
        // the drawing of two builds.
        if (run == 0 && argc > 1) {
            page.grab().save(QString::fromLocal8Bit(argv[1]));
            list.setSectionCollapsed(QStringLiteral("chờ duyệt"), false);
            view->refresh();
            vx::bench::paintNow(view);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
            vx::bench::paintNow(view);
            page.grab().save(QString::fromLocal8Bit(argv[1]).replace(QStringLiteral(".png"), QStringLiteral("_end.png")));
            list.setSectionCollapsed(QStringLiteral("chờ duyệt"), true);
            view->refresh();
            view->verticalScrollBar()->setValue(0);
            vx::bench::paintNow(view);
        }
        opened = 0;
        for (const auto &o : list.filteredOrders())
            opened += o.trangThai == QStringLiteral("Gửi");

        // Ten viewport heights down the open section, a paint at each.
        t.restart();
        QScrollBar *bar = view->verticalScrollBar();
        for (int step = 1; step <= 10; ++step) {
            bar->setValue(step * view->viewport()->height());
            vx::bench::paintNow(view);
        }
        scrollBest = std::min(scrollBest, vx::bench::elapsedMs(t) / 10);
        heldKb = std::max(heldKb, vx::bench::residentKb() - before);
        heapKb = std::min(heapKb, vx::bench::heapKb() - heapBefore);
        widgetsOpen = view->findChildren<QWidget *>().size();

        t.restart();
        list.setSearchText(QStringLiteral("hoa sen 12"));
        view->rebuild(Columns);
        vx::bench::paintNow(view);
        keyBest = std::min(keyBest, vx::bench::elapsedMs(t));
        keyed = list.filteredOrders().size();
        delete view;
        QApplication::processEvents();
    }
    std::printf("grouped order cards (approver, %d columns), %lld orders, %d in the opened section, "
                "%lld after the keystroke, best of %d\n",
        Columns, static_cast<long long>(shown), opened, static_cast<long long>(keyed), Runs);
    std::printf("  reading the orders alone:        %8.2f ms\n", readBest);
    std::printf("  loaded rows to first paint:      %8.2f ms  ratio %.2f (aim <= 200 ms)\n", shownBest,
        shownBest / readBest);
    std::printf("  opening the big section:         %8.2f ms  ratio %.2f\n", openBest, openBest / readBest);
    std::printf("  a scroll step to its paint:      %8.2f ms\n", scrollBest);
    std::printf("  one keystroke to repaint (open): %8.2f ms  ratio %.2f (aim <= 50 ms)\n", keyBest,
        keyBest / readBest);
    std::printf("  heap held by the view (open):    %8ld kB  (resident growth, first run: %ld kB)\n", heapKb,
        heldKb);
    std::printf("  widgets, sections closed / open: %8lld / %lld\n", static_cast<long long>(widgetsClosed),
        static_cast<long long>(widgetsOpen));
    return 0;
}
