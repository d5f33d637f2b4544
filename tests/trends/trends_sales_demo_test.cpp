// The sales and import/export dashboards on the demo backend's own data,
// downloaded through the hub's calls, on today's date.

#include <QJsonObject>
#include <QProcess>
#include <algorithm>

#include "core/http.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/trends/hs_xuhuongkd.h"
#include "hotel/trends/hs_xuhuongxnk.h"
#include "support/demo_backend_process.h"
#include "trends_demo_fixture.h"
#include "trends_screen_fixture.h"

namespace {

using namespace vx::test;
using namespace vx::test::trends;
namespace hs = vx::hotel;

// Puts the demo backend under the dashboard fixture, so each test starts with goods, orders and
// order lines already downloaded into the tables the screens read.
class SalesDemoTest : public WithDemoBackend<TrendScreenTest> {
protected:
    void SetUp() override
    {
        WithDemoBackend::SetUp();
        // Without a backend address the fatal assertion leaves SetUp here, before the downloads
        // are tried.
        ASSERT_FALSE(base.isEmpty());
        run(hs::syncDSHang());
        run(hs::syncDonHang("quanly2"));
        run(hs::syncChiTietDon("quanly2"));
    }
};

TEST_F(SalesDemoTest, ThisMonthsSalesOfSeveralCreatorsAndBrands)
{
    auto *screen = new HSXuHuongKDScreen;
    showPage(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
    const auto &state = screen->state();
    for (const char *creator : { "Tất cả", "kinhdoanh2", "nhanvien1", "quanly2" })
        EXPECT_TRUE(state.creatorChoices.contains(QString::fromUtf8(creator))) << creator;
    // Creators are offered in lower case, so the spelling "NhanVien1" must have merged into
    // "nhanvien1".
    EXPECT_FALSE(state.creatorChoices.contains("NhanVien1"));
    const auto &f = state.figures;
    // The demo data moves with today's date, so the figures are checked against lower bounds, not
    // exact numbers.
    EXPECT_GT(f.completedOrders, 3);
    EXPECT_GT(f.totalRevenue, 0.0);
    EXPECT_GE(f.brandRevenue.size(), 4);
    EXPECT_TRUE(f.brandRevenue.contains("Không rõ thương hiệu"));
    EXPECT_EQ(f.revenueSeries.size(), QDate::currentDate().daysInMonth());
    screenshot("tr5-sales-demo");

    screen->chooseCreator("nhanvien1");
    ASSERT_TRUE(waitUntil([&] { return state.figures.completedOrders > 0; }));
    // The orders keep the spelling they were stored with, so the creator is lower-cased before the
    // comparison.
    EXPECT_TRUE(std::all_of(state.figures.orders.begin(), state.figures.orders.end(),
        [](const auto &o) { return o.nguoiTao->toLower() == "nhanvien1"; }));
}

TEST_F(SalesDemoTest, ApprovedImportOrdersAgainstWhatTheirSalesPersonsSold)
{
    auto *screen = new HSXuHuongXNKScreen;
    showPage(screen);
    // The end of loading is not enough here: the sale agent is an optional that must also have
    // been filled in.
    ASSERT_TRUE(waitUntil(
        [&] { return !screen->state().isLoading && screen->state().selectedSaleAgent; }));
    const auto &state = screen->state();
    // Unlike the sales dashboard's creators, sale agents keep their stored capitals.
    for (const char *agent : { "Tất cả", "NhanVien1", "kinhdoanh2" })
        EXPECT_TRUE(state.availableSaleAgents.contains(QString::fromUtf8(agent))) << agent;
    EXPECT_GE(state.figures.approvedOrderCount, 1);
    EXPECT_GE(state.figures.xnkItems.size(), 4);

    // Last month: its two following months have sales too.
    const QString last = QDate::currentDate().addMonths(-1).toString("yyyy-MM");
    screen->chooseMonth(last);
    ASSERT_TRUE(waitUntil([&] { return !state.isLoading; }));
    const auto &rows = state.figures.xnkItems;
    ASSERT_GE(rows.size(), 4);
    EXPECT_GT(state.figures.totalActual, 0.0);
    // The three rate checks together need a row at or above 100, one strictly between 0 and 100,
    // and one at exactly 0, so each band appears in the screenshot.
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
        [](const auto &r) { return vx::hotel::trends::xnkRowRate(r) >= 100; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto &r) {
        const double rate = vx::hotel::trends::xnkRowRate(r);
        return rate > 0 && rate < 100;
    }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
        [](const auto &r) { return vx::hotel::trends::xnkRowRate(r) == 0; }));
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto &r) { return r.actualMonth1 > 0; }));
    screenshot("tr5-xnk-demo");
}

} // namespace
