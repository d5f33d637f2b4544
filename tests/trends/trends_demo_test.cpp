// The three trend screens on the demo backend's own data, downloaded through
// the hub's calls, on today's date: each must have figures to show.

#include <QJsonObject>
#include <QTabBar>
#include <algorithm>
#include <QProcess>

#include "core/http.h"
#include "hotel/hub/hs_customers.h"
#include "hotel/hub/hs_stat.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/hs_xuhuongkho.h"
#include "hotel/trends/hs_xuhuongkpi.h"
#include "support/demo_backend_process.h"
#include "trends_demo_fixture.h"
#include "trends_screen_fixture.h"

namespace {

using namespace vx::test;
using namespace vx::test::trends;
namespace hs = vx::hotel;

// The user for whom the order and customer downloads in these tests are made.
constexpr auto DemoTrendUser = "quanly2";

using TrendDemoTest = WithDemoBackend<TrendScreenTest>;

// Both passes share one database: the history pass runs on the tables the hub pass has filled, so
// that download has to leave orders and lines consistent over existing rows too.
TEST_F(TrendDemoTest, TheDemandTrendsForecastEveryBranchFromEitherOrderDownload)
{
    // `history` picks the download: one call that brings orders with their lines, or two separate
    // calls.
    struct Case {
        const char *name;
        bool history;
    };
    const Case cases[] = { { "hub", false }, { "history", true } };
    ASSERT_FALSE(base.isEmpty());
    // Products and stock are the same for both passes and are downloaded once.
    run(hs::syncDSHang());
    run(hs::syncTonKho());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.history) {
            run(hs::syncOrderHistory(DemoTrendUser));
        } else {
            // Orders and lines arrive by separate calls here. The query below finds lines whose
            // order is absent, which would show that the two calls disagree.
            run(hs::syncDonHang(DemoTrendUser));
            run(hs::syncChiTietDon(DemoTrendUser));
        }
        // Every line still belongs to a downloaded order.
        EXPECT_TRUE(run(db().rawQuery("SELECT uid FROM chitietdon WHERE soPhieu NOT IN "
                                      "(SELECT soPhieu FROM donhang)"))
                        .isEmpty());

        // Written before the screen exists, so the screen finds it whenever it reads its settings.
        prefs().setBool(QStringLiteral("includeExternalFactors"), false);
        auto *screen = new HSXuHuongScreen(random);
        showPage(screen);
        run(screen->performTrendAnalysis());
        const auto &state = screen->state();
        ASSERT_TRUE(state.hasResults);
        // The same eight results are expected from either download.
        EXPECT_EQ(state.overallResults.size(), 8);
        for (const char *branch : { "KHO1", "KHO2" }) {
            ASSERT_TRUE(state.branchOptions.contains(branch)) << branch;
            // value() gives an empty list for a branch without results, and any_of over an empty
            // list is false, so a missing branch fails both expectations instead of crashing.
            const auto list = state.branchResults.value(branch);
            EXPECT_FALSE(list.isEmpty()) << branch;
            // A branch's stock is its warehouse's.
            EXPECT_TRUE(std::any_of(list.begin(), list.end(),
                [](const auto &r) { return r.currentStock && *r.currentStock > 0; }))
                << branch;
        }
        // Fourteen months of lines: the long analyses run, with rising and
        // falling products among them.
        EXPECT_FALSE(state.seasonalData.isEmpty());
        // The score is optional and is tested before it is read. The limits are strict: a product
        // at exactly 5 or -5 counts as neither rising nor falling.
        EXPECT_TRUE(std::any_of(state.overallResults.begin(), state.overallResults.end(),
            [](const auto &r) { return r.trendScore && *r.trendScore > 5; }));
        EXPECT_TRUE(std::any_of(state.overallResults.begin(), state.overallResults.end(),
            [](const auto &r) { return r.trendScore && *r.trendScore < -5; }));
        screenshot(QStringLiteral("trend_demo_") + c.name);
        // Leaves this pass's page, so the next pass shows a new screen of its own.
        nav->pop();
    }
}

TEST_F(TrendDemoTest, TheKpiDashboardCountsThisMonthsDemoCustomersAndQuotations)
{
    ASSERT_FALSE(base.isEmpty());
    run(hs::syncDonHang(DemoTrendUser));
    run(hs::syncKhachHang(DemoTrendUser));
    run(hs::syncKhachHangContact(DemoTrendUser));

    auto *screen = new HSXuHuongKPIScreen;
    showPage(screen);
    // The end of loading is not enough: a staff member must be selected as well before the figures
    // are read.
    ASSERT_TRUE(
        waitUntil([&] { return !screen->state().isLoading && screen->state().selectedStaff; }));
    const auto &state = screen->state();
    int c1 = 0, d1 = 0, d2 = 0, l1 = 0, l3 = 0, l4 = 0, l5 = 0;
    double revenue = 0;
    // Adds up the rows of the whole staff, so the expected totals hold however the demo divides
    // its customers among them.
    for (const auto &k : state.staffCustomerKPIs) {
        c1 += k.c1;
        d1 += k.d1;
        d2 += k.d2;
        revenue += k.invoiceRevenue;
    }
    for (const auto &k : state.staffTransactionKPIs) {
        l1 += k.l1;
        l3 += k.l3;
        l4 += k.l4;
        l5 += k.l5;
    }
    EXPECT_GT(c1, 0);
    EXPECT_EQ(d1, 3); // one demo customer came through no channel
    EXPECT_EQ(d2, 3);
    EXPECT_GT(revenue, 0.0);
    EXPECT_EQ(l1, 3);
    // One customer's first quotation lies two months back.
    EXPECT_EQ(l3, 3);
    EXPECT_GT(l4, 0);
    EXPECT_GT(l5, 0);
    EXPECT_FALSE(state.customerDetails.isEmpty());
    EXPECT_FALSE(state.transactionDetails.isEmpty());
    screenshot(QStringLiteral("kpi_demo_customers"));
    screen->tabs()->setCurrentIndex(1);
    screenshot(QStringLiteral("kpi_demo_transactions"));
}

TEST_F(TrendDemoTest, TheWarehouseDashboardShowsThisMonthsMovementsAndBatchWarnings)
{
    ASSERT_FALSE(base.isEmpty());
    run(hs::syncKho());
    run(hs::syncDSHang());
    run(hs::syncLoHang());
    run(hs::syncGiaoDichKho());

    auto *screen = new HSXuHuongKHOScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    // Refers to the figures inside the screen's state. After the warehouse changes below, they are
    // fetched through state() again.
    const auto &f = screen->state().figures;
    // Without a choice by the user the filter stands on the current month, written like 2024-05.
    EXPECT_EQ(screen->state().filters.selectedMonth, QDate::currentDate().toString("yyyy-MM"));
    EXPECT_GT(f.inCount + f.outCount, 0);
    EXPECT_GT(f.totalCurrentStock, 0.0);
    // Stops here on an empty list, since the name check further down would otherwise pass without
    // looking at a single batch.
    ASSERT_FALSE(f.expiringBatches.isEmpty());
    // Expired, red and orange ones alike.
    const auto days = [&](auto pass) {
        // A batch without a known number of days matches no band.
        return std::any_of(f.expiringBatches.begin(), f.expiringBatches.end(),
            [&](const auto &b) { return b.daysUntilExpiry && pass(*b.daysUntilExpiry); });
    };
    // The bands meet without a gap: -1 is expired, 0 to 29 comes next, and 30 to 90 last, so a
    // batch that expires today belongs to the second.
    EXPECT_TRUE(days([](int d) { return d < 0; }));
    EXPECT_TRUE(days([](int d) { return d >= 0 && d <= 29; }));
    EXPECT_TRUE(days([](int d) { return d >= 30 && d <= 90; }));
    EXPECT_FALSE(f.slowMovingBatches.isEmpty());
    for (const auto &b : f.expiringBatches)
        EXPECT_FALSE(b.productName.startsWith("N/A")) << b.productName.toStdString();
    screenshot(QStringLiteral("kho_demo"));

    // Another warehouse still has its own movements.
    screen->chooseKho(QStringLiteral("KHO2"));
    // Read straight after the choice with no wait, so the new figures must be in the state when
    // chooseKho returns. Movements in and out are added together, so either kind is enough.
    EXPECT_GT(screen->state().figures.inCount + screen->state().figures.outCount, 0);
}

} // namespace
