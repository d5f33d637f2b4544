// The trend screen's dialogs over the demo backend's own orders: a product's
// detail, the deep analysis with fourteen months of lines, and the CSV
// export of the run.

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTabWidget>
#include <QToolButton>

#include "core/http.h"
#include "hotel/hub/hs_stat.h"
#include "hotel/hub/hs_sync.h"
#include "hotel/trends/trend_actions.h"
#include "hotel/trends/trend_deep_analysis.h"
#include "hotel/trends/trend_detail.h"
#include "platform/registry.h"
#include "support/demo_backend_process.h"
#include "support/fake_share_sheet.h"
#include "trends_demo_fixture.h"
#include "trends_dialog_fixture.h"

namespace vx::test::trends {
namespace {

// Stacks the backend fixture on the dialog fixture, so a test here has both the backend's address
// in `base` and the helpers that find and click dialogs.
class TrendDemoDialogs : public WithDemoBackend<TrendDialogTest> {
protected:
    void SetUp() override
    {
        WithDemoBackend::SetUp();
        share = std::make_shared<FakeShareSheet>();
        // Registered before a screen is opened. The test keeps its own shared pointer to the same
        // fake, through which it later reads what was shared.
        platform::Registry::instance().add(platform::channel::Share, share);
    }

    std::shared_ptr<FakeShareSheet> share;
};

TEST_F(TrendDemoDialogs, DetailDeepAnalysisAndExportOfTheDemoOrders)
{
    ASSERT_FALSE(base.isEmpty());
    // The three downloads fill the local tables before the analysis runs on them.
    run(vx::hotel::syncDSHang());
    run(vx::hotel::syncTonKho());
    run(vx::hotel::syncOrderHistory(QStringLiteral("quanly2")));
    HSXuHuongScreen *screen = openScreen();
    run(screen->performTrendAnalysis());
    // A reference, not a copy: the row count further down is compared with the list as it stands
    // at that moment.
    const auto &state = screen->state();
    ASSERT_FALSE(state.overallResults.isEmpty());

    clickCard(screen->body(), 0);
    ui::BarrierDialog *detail = shownDialog("productDetailDialog");
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(detail->findChildren<QWidget *>("factorRow").isEmpty());
    EXPECT_NE(detail->findChild<QFrame *>("recommendationDetailsBox"), nullptr);
    screenshot("trend_demo_detail", detail);
    detail->close();

    click(screen->deepAnalysisButton());
    ui::BarrierDialog *deep = shownDialog("deepAnalysisDialog");
    ASSERT_NE(deep, nullptr);
    auto *tabs = deep->findChild<QTabWidget *>("analysisTabs");
    // Fourteen months of lines: a year comparison with cards, and categories.
    EXPECT_FALSE(tabs->widget(1)->findChildren<QFrame *>("trendSectionCard").isEmpty());
    EXPECT_FALSE(tabs->widget(2)->findChildren<QFrame *>("trendSectionCard").isEmpty());
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        screenshot(QStringLiteral("trend_demo_deep_%1").arg(i), deep);
    }
    deep->findChild<QWidget *>("closeButton")->setFocus();
    click(deep->findChild<QWidget *>("closeButton"));
    // The dialog has to be gone before the screen's share button below it is clicked.
    ASSERT_TRUE(waitUntil([&] { return !visibleDialog("deepAnalysisDialog"); }));

    click(screen->shareButton());
    ui::BarrierDialog *exportDialog = shownDialog("exportDialog");
    ASSERT_NE(exportDialog, nullptr);
    click(exportDialog->findChild<QWidget *>("exportCsvEntry"));
    // The export finishes some time after the click, so the recorded share is waited for.
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    // value(0) gives an empty name when no file was attached, so the open below fails the test
    // instead of reading past the list.
    QFile f(share->shares[0].files.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // One header and one row per result, with no line break after the last row, which split would
    // turn into an extra empty entry: 8 results make 9 rows.
    EXPECT_EQ(rows.size(), state.overallResults.size() + 1);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Mã sản phẩm,Tên sản phẩm,")));
    EXPECT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == "Đã xuất dữ liệu CSV thành công"; }));
}

} // namespace
} // namespace vx::test::trends
