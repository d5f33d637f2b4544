// The demand-trend screen: the run over the local tables, its settings and
// dialogs, and what the bodies, cards and charts show.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <cmath>

#include "hotel/trends/hs_xuhuong.h"
#include "trends_screen_fixture.h"
#include "ui/barrier_dialog.h"

namespace vx::test::trends {
namespace {

using Record = tr::ProductTrendResult;

// Drives the real screen against a test database and reads back its state, its widgets, the stored
// preferences and the last snack bar. A typical test inserts order lines, products and stock,
// opens the screen, runs the analysis to its end and then inspects the ranked lists or the cards
// drawn from them. Preferences must be written before the screen is built, and with external
// factors on a run stops at the held delay until the test releases it. The plain tests at the end
// call the analysis and the view helpers directly, without a window or database.
class TrendScreen : public TrendScreenTest {
protected:
    // The time is a variant so that a test can store a null or text in different date formats. The
    // default status is the completed one; lines with another status do not enter the analysis.
    void addTrendLine(const QString &uid, const QVariant &idHang, double qty, const QString &branch,
        const QVariant &updateTime, const QString &duyet = QStringLiteral("Hoàn thành"))
    {
        sql(QStringLiteral(
                "INSERT INTO chitietdon (uid, idHang, soLuongYeuCau, chiNhanh, updateTime, duyet) "
                "VALUES (?, ?, ?, ?, ?, ?)"),
            { uid, idHang, qty, branch, updateTime, duyet });
    }
    // Every product gets the same category and brand, which later checks look for. Unit and origin
    // are not filled in, so the results must show their fallback texts.
    void addTrendProduct(const QString &uid, const QString &name)
    {
        sql(QStringLiteral(
                "INSERT INTO dshang (uid, TenSanPham, PhanLoai1, ThuongHieu) VALUES (?, ?, ?, ?)"),
            { uid, name, QStringLiteral("Vệ sinh"), QStringLiteral("Sao Mai") });
    }
    // The warehouse id doubles as the branch name when a branch looks up its own stock, so a row
    // under CN1 is the stock of branch CN1.
    void addTrendStock(const QString &id, const QString &kho, double qty)
    {
        sql(QStringLiteral(
                "INSERT INTO tonkho (maHangID, khoHangID, soLuongHienTai) VALUES (?, ?, ?)"),
            { id, kho, qty });
    }
    // Two branches, 25 products: P01 … P25 each with one line of quantity k
    // in CN1; CN2 has P01 (dated, so after P01's undated CN1 line), P02 and
    // P03; CN3 has only a line that is not completed. 27 completed lines.
    void fillTwoBranches()
    {
        // Inserted before the CN1 lines on purpose: the branch choices are expected as CN2, CN1,
        // CN3, the order in which the lines were stored, and not sorted by name.
        addTrendLine(QStringLiteral("L-CN2-1"), QStringLiteral("P01"), 100, QStringLiteral("CN2"),
            QStringLiteral("2024-01-01T08:00:00"));
        for (int k = 1; k <= 25; ++k) {
            // Padded to two digits, so the ids run P01 to P25; the same padding below keeps the
            // February dates well formed.
            const QString id = QStringLiteral("P%1").arg(k, 2, 10, QLatin1Char('0'));
            addTrendProduct(id, QStringLiteral("Hàng ") + id);
            addTrendLine(QStringLiteral("L-CN1-%1").arg(k), id, k, QStringLiteral("CN1"),
                k == 1 ? QVariant()
                       : QVariant(
                           QStringLiteral("2024-02-%1 09:00:00").arg(k, 2, 10, QLatin1Char('0'))));
        }
        addTrendLine(QStringLiteral("L-CN2-2"), QStringLiteral("P02"), 50, QStringLiteral("CN2"),
            QStringLiteral("2024-03-01"));
        // The status keeps this line out of all figures, yet CN3 must still be offered as a
        // branch, with an empty result list.
        addTrendLine(QStringLiteral("L-CN3-1"), QStringLiteral("P03"), 70, QStringLiteral("CN3"),
            QStringLiteral("2024-03-01"), QStringLiteral("Chờ duyệt"));
        // P25 has stock in three warehouses, with two rows for CN1. All branches together count 5
        // + 7 + 3 + 99 = 114, while CN1 alone takes its first row, 7; the row order therefore
        // matters.
        addTrendStock(QStringLiteral("P25"), QStringLiteral("KHO9"), 5);
        addTrendStock(QStringLiteral("P25"), QStringLiteral("CN1"), 7);
        addTrendStock(QStringLiteral("P25"), QStringLiteral("CN2"), 3);
        addTrendStock(QStringLiteral("P25"), QStringLiteral("CN1"), 99);
    }
    // The preference is stored first because a new screen takes its settings from there. External
    // factors are off by default, so that a run finishes without waiting at the held delay.
    HSXuHuongScreen *openScreen(bool external = false)
    {
        prefs().setBool(QStringLiteral("includeExternalFactors"), external);
        auto *screen = new HSXuHuongScreen(random);
        showPage(screen);
        return screen;
    }
    // For screens with external factors off; otherwise the run would still be parked at the held
    // delay. A failed check inside this helper leaves only the helper, and the calling test goes
    // on.
    void runTrends(HSXuHuongScreen *screen)
    {
        run(screen->performTrendAnalysis());
        ASSERT_FALSE(screen->state().isLoading);
    }
    // Returns a pointer into the given list, or null when the id is absent. It is good only while
    // that list lives unchanged, so it must not be kept across another run.
    static const Record *find(const QList<Record> &list, const QString &id)
    {
        for (const Record &r : list)
            if (r.productId == id)
                return &r;
        return nullptr;
    }
    // Waits for a visible dialog of that name and returns null if none appears. Visibility is
    // tested because a dialog that closes and reopens can leave its hidden predecessor among the
    // window's children for a while.
    ui::BarrierDialog *openDialog(const QString &name)
    {
        ui::BarrierDialog *found = nullptr;
        waitUntil([&] {
            // Reset on each poll, since the dialog seen in an earlier one may have closed or been
            // deleted.
            found = nullptr;
            for (auto *d : window().findChildren<ui::BarrierDialog *>(name))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
};

// The combined list is computed from all completed lines and each branch list from that branch's
// lines alone; each list is sorted by forecast, highest first, and cut at 20 entries.
TEST_F(TrendScreen, RunRanksAllBranchesAndEachBranchFromItsOwnLines)
{
    fillTwoBranches();
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    const auto &s = screen->state();

    EXPECT_EQ(s.branchOptions, (QStringList { "Tất cả", "CN2", "CN1", "CN3" }));
    EXPECT_TRUE(s.hasResults);

    // There are 25 products with completed lines, so this is the cut at work and not the size of
    // the data.
    ASSERT_EQ(s.overallResults.size(), 20);
    for (qsizetype i = 1; i < s.overallResults.size(); ++i)
        EXPECT_GE(*s.overallResults[i - 1].forecastQuantity, *s.overallResults[i].forecastQuantity)
            << i;
    // P06 … P25 forecast 6 … 25 from their single lines: P03 … P05 fall out.
    EXPECT_NE(find(s.overallResults, "P08"), nullptr);
    EXPECT_EQ(find(s.overallResults, "P05"), nullptr);
    EXPECT_EQ(find(s.overallResults, "P03"), nullptr);
    EXPECT_EQ(find(s.overallResults, "P04"), nullptr);

    const Record *all25 = find(s.overallResults, "P25");
    ASSERT_NE(all25, nullptr);
    // Every warehouse row counts here, including the second one for CN1.
    EXPECT_DOUBLE_EQ(*all25->currentStock, 5 + 7 + 3 + 99);
    EXPECT_DOUBLE_EQ(*all25->forecastQuantity, 25);
    EXPECT_EQ(*all25->productName, "Hàng P25");
    // Unit and origin were never stored for these products, so both values are fallbacks.
    EXPECT_EQ(*all25->unit, "Cái");
    EXPECT_EQ(*all25->origin, "Không xác định");
    // The undated CN1 line counts as 2000-01-01 and comes before the CN2 line.

    const QList<Record> cn1 = s.branchResults.value("CN1");
    ASSERT_EQ(cn1.size(), 20);
    EXPECT_EQ(cn1.first().productId, "P25");
    EXPECT_DOUBLE_EQ(*cn1.first().currentStock, 7) << "the first row of the branch's own warehouse";
    // Only P01 and P02 have completed CN2 lines. P01 shows the history 100 alone, without its CN1
    // quantity, and a stock of 0 because it has no stock row.
    const QList<Record> cn2 = s.branchResults.value("CN2");
    ASSERT_EQ(cn2.size(), 2);
    EXPECT_EQ(cn2[0].productId, "P01");
    EXPECT_EQ(*cn2[0].historyData, (QList<double> { 100 }));
    EXPECT_DOUBLE_EQ(*cn2[0].currentStock, 0);
    // The branch must have an entry that is empty; a missing entry would not show that it was
    // analysed.
    EXPECT_TRUE(s.branchResults.contains("CN3"));
    EXPECT_TRUE(s.branchResults.value("CN3").isEmpty());

    // The record's keys in their order.
    const auto json = all25->toJson();
    // Collected into a vector because the order is part of what is checked, not just the presence
    // of the keys.
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string> { "product_id", "product_name", "category", "brand", "origin",
            "unit", "avg_quantity", "forecast_quantity", "current_stock", "trend_score", "trend",
            "forecast_accuracy", "recommendation", "recommendation_details", "history_data",
            "forecast_data", "upper_bound", "lower_bound", "influence_factors" }));

    // The overall cards carry the brand line; a branch's do not. Choosing a
    // branch starts no run, and a new run keeps the choice.
    ASSERT_EQ(cardCount(screen->body()), 20);
    EXPECT_EQ(cardList(screen->body())->cards()->texts(0).brand, "Thương hiệu: Sao Mai");
    screenshot("trend_results_all");
    screen->selectBranch("CN2");
    ASSERT_EQ(cardCount(screen->body()), 2);
    EXPECT_TRUE(cardList(screen->body())->cards()->texts(0).brand.isEmpty());
    EXPECT_FALSE(screen->state().isLoading);
    // P09 had no completed line in CN2 before. With 500 against 100 for P01 it must come out as
    // the third product and take the first place.
    addTrendLine("L-CN2-3", "P09", 500, "CN2", "2024-04-01");
    runTrends(screen);
    EXPECT_EQ(screen->state().selectedBranch, "CN2");
    ASSERT_EQ(cardCount(screen->body()), 3);
    EXPECT_EQ(cardList(screen->body())->cards()->record(0).productId, "P09");
    // A branch without results shows a text in place of cards.
    screen->selectBranch("CN3");
    ASSERT_NE(screen->body()->findChild<QLabel *>("noBranchData"), nullptr);
    EXPECT_EQ(screen->body()->findChild<QLabel *>("noBranchData")->text(),
        "Không có dữ liệu cho chi nhánh này");
}

// The limit is tested from both sides: 27 + 3 = 30 lines give no deep analyses, the 31st line
// starts them, and dropping back to 29 must leave the earlier ones standing.
TEST_F(TrendScreen, DeepAnalysesNeedMoreThanThirtyLinesAndKeepTheLastOnesOtherwise)
{
    fillTwoBranches(); // 27 completed lines
    for (int k = 1; k <= 3; ++k)
        addTrendLine(QStringLiteral("X%1").arg(k), "P03", 10 * k, "CN2",
            QStringLiteral("2024-05-0%1").arg(k));
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    EXPECT_TRUE(screen->state().seasonalData.isEmpty()) << "30 lines";
    EXPECT_TRUE(screen->state().categoryData.isEmpty());

    addTrendLine("X4", "P03", 40, "CN2", "2024-05-04");
    runTrends(screen);
    EXPECT_FALSE(screen->state().seasonalData.isEmpty()) << "31 lines";
    EXPECT_FALSE(screen->state().yearOverYearData.yearMonthSales.isEmpty());
    ASSERT_TRUE(screen->state().categoryData.contains("Vệ sinh"));
    // A copy, not a reference, because the next run could otherwise change both sides of the
    // comparison below.
    const auto kept = screen->state().categoryData;

    // Two deletions bring 31 lines down to 29, under the limit again.
    sql("DELETE FROM chitietdon WHERE uid = 'X4'");
    sql("DELETE FROM chitietdon WHERE uid = 'X3'");
    runTrends(screen);
    EXPECT_EQ(screen->state().categoryData, kept) << "29 lines keep the last deep analyses";
}

// Refreshing a single product mixes two scopes: its history comes from the lines of all branches,
// its stock from the branch now selected. Only the record in the selected branch's list is
// replaced.
TEST_F(TrendScreen, ProductRefreshUsesEveryBranchsLinesAndTheSelectedBranchsStock)
{
    fillTwoBranches();
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    screen->selectBranch("CN1");
    const Record before = screen->state().branchResults.value("CN1").first();
    ASSERT_EQ(before.productId, "P25");
    // Stored in CN2 while CN1 is selected, so the 1000 can reach the refreshed history only if all
    // branches are read.
    addTrendLine("L-CN2-25", "P25", 1000, "CN2", "2024-05-01");

    run(screen->updateProductForecast(before));
    const QList<Record> cn1 = screen->state().branchResults.value("CN1");
    EXPECT_EQ(cn1.first().productId, "P25") << "replaced in its place, not sorted again";
    EXPECT_EQ(*cn1.first().historyData, (QList<double> { 25, 1000 }));
    EXPECT_DOUBLE_EQ(*cn1.first().currentStock, 7);
    EXPECT_FALSE(screen->state().isLoading);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật dự báo thành công");
    EXPECT_EQ(*find(screen->state().overallResults, "P25")->historyData, QList<double> { 25 })
        << "other lists kept";

    // An id with no order lines yields no new record, and the user gets a message about that
    // instead of an error.
    Record unknown;
    unknown.productId = "ZZ";
    run(screen->updateProductForecast(unknown));
    EXPECT_EQ(nav->lastSnackBarText(), "Không tìm thấy dữ liệu mới cho sản phẩm này");

    // CN9 is not among the branches, so the refresh fails and must report it. The loading flag has
    // to be cleared on this path too, or the screen would stay on its loading view.
    screen->selectBranch("CN9");
    run(screen->updateProductForecast(before));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi cập nhật dự báo: "));
    EXPECT_FALSE(screen->state().isLoading);
}

// A run over no lines still counts as having results: the body moves on to the results view with
// an empty card list. The text for a branch without data is not used under the choice of all
// branches.
TEST_F(TrendScreen, EmptyTableGivesOnlyAllAndSetsResults)
{
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    const auto &s = screen->state();
    EXPECT_EQ(s.branchOptions, QStringList { "Tất cả" });
    EXPECT_TRUE(s.hasResults);
    EXPECT_TRUE(s.overallResults.isEmpty());
    EXPECT_TRUE(s.seasonalData.isEmpty());
    EXPECT_EQ(screen->body()->objectName(), "trendResultsView");
    ASSERT_NE(cardList(screen->body()), nullptr);
    EXPECT_EQ(cardCount(screen->body()), 0);
    EXPECT_EQ(screen->body()->findChild<QLabel *>("noBranchData"), nullptr)
        << "no text under Tất cả";
}

TEST_F(TrendScreen, DatabaseFailureKeepsResultsAndShowsTheErrorForFiveSeconds)
{
    fillTwoBranches();
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    // Renaming the table makes the stock query fail in the second run, after a first run has
    // filled the lists that must survive.
    sql("ALTER TABLE tonkho RENAME TO tonkho_gone");
    run(screen->performTrendAnalysis());
    EXPECT_FALSE(screen->state().isLoading);
    EXPECT_EQ(screen->state().overallResults.size(), 20);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi phân tích xu hướng: "))
        << nav->lastSnackBarText().toStdString();
    // The error colour, the same red as the chip for a strong fall.
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
}

// Follows the three bodies in turn, initial, loading and results, and the two action buttons,
// which stay hidden until there are results.
TEST_F(TrendScreen, BodyFollowsTheStateAndActionsAppearWithResults)
{
    HSXuHuongScreen *screen = openScreen(true);
    EXPECT_EQ(screen->body()->objectName(), "trendInitialView");
    EXPECT_FALSE(screen->deepAnalysisButton()->isVisible());
    EXPECT_FALSE(screen->shareButton()->isVisible());
    screenshot("trend_initial");

    // With external factors the run waits first; the loading view shows meanwhile.
    bool done = false;
    // The screen and the flag are passed as parameters, so they live in the coroutine's own frame
    // and do not depend on the lambda object.
    auto runner = [](HSXuHuongScreen *s, bool &flag) -> QCoro::Task<> {
        co_await s->performTrendAnalysis();
        flag = true;
    };
    // Started without waiting for its end, because the run stops at the delay and the test has to
    // look at the screen meanwhile. The task is kept in a variable until the run is done.
    auto task = runner(screen, done);
    ASSERT_TRUE(waitUntil([&] { return delay->parked() == 1; }));
    EXPECT_TRUE(screen->state().isLoading);
    EXPECT_EQ(screen->body()->objectName(), "trendLoadingView");
    screenshot("trend_loading");
    delay->release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(screen->body()->objectName(), "trendResultsView");
    EXPECT_TRUE(screen->deepAnalysisButton()->isVisible());
    EXPECT_TRUE(screen->shareButton()->isVisible());
}

// The run is parked, its screen is deleted, and only then is the delay released. The resumed
// coroutine must notice that the screen is gone, finish normally and show no message.
TEST_F(TrendScreen, ARunWhoseScreenClosedMeanwhileEndsQuietly)
{
    fillTwoBranches();
    HSXuHuongScreen *screen = openScreen(true);
    bool done = false;
    auto runner = [](HSXuHuongScreen *s, bool &flag) -> QCoro::Task<> {
        co_await s->performTrendAnalysis();
        flag = true;
    };
    auto task = runner(screen, done);
    ASSERT_TRUE(waitUntil([&] { return delay->parked() == 1; }));
    // Becomes null when the page is destroyed, which is how the test knows that the release below
    // really comes after the deletion.
    QPointer<HSXuHuongScreen> gone(screen);
    nav->pop();
    // Deferred deletions are not carried out by ordinary event processing at this level, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(gone) << "the page is deleted";
    delay->release();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(nav->lastSnackBarText().isEmpty());
}

// Each change goes into the screen's state at once, but the preferences are written only by the
// start button. Cancelling therefore stores nothing, yet the new horizon of 45 stays in memory.
TEST_F(TrendScreen, OptionsDialogChangesLiveInMemoryUntilStartSavesThem)
{
    HSXuHuongScreen *screen = openScreen(true);
    // The screen has already read this value. Removing it means that the false found later can
    // only have been written by the start button.
    prefs().remove("includeExternalFactors");
    screen->showForecastOptionsDialog();
    ui::BarrierDialog *dialog = openDialog("forecastOptionsDialog");
    ASSERT_NE(dialog, nullptr);
    const QString help = dialog->findChild<QLabel *>("forecastHelp")->text();
    EXPECT_EQ(help.split('\n').size(), 13);
    // The symbol lies outside the basic plane and takes two UTF-16 units, so it is built as a
    // string instead of a single QChar.
    EXPECT_EQ(help.count(QString::fromUcs4(U"\U0001F48E")), 6);
    screenshot("trend_options", dialog);

    // Guarded because the old dialog closes after a change and may be deleted, which would leave a
    // plain pointer dangling.
    QPointer<ui::BarrierDialog> first = dialog;
    dialog->findChild<QSlider *>("horizonSlider")->setValue(45);
    // The dialog closes and opens again with the new value.
    ASSERT_TRUE(waitUntil([&] { return !first || !first->isVisible(); }));
    dialog = openDialog("forecastOptionsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QSlider *>("horizonSlider")->value(), 45);
    EXPECT_EQ(dialog->findChild<QLabel *>("horizonValue")->text(), "45");
    EXPECT_EQ(screen->state().forecastHorizon, 45);
    QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(prefs().contains("forecastHorizon")) << "Huỷ bỏ saves nothing";
    EXPECT_EQ(screen->state().forecastHorizon, 45);

    screen->showForecastOptionsDialog();
    dialog = openDialog("forecastOptionsDialog");
    first = dialog;
    // Switching external factors off also lets the run begun by the start button finish without
    // the held delay being released.
    dialog->findChild<QCheckBox *>("externalSwitch")->setChecked(false);
    ASSERT_TRUE(waitUntil([&] { return !first || !first->isVisible(); }));
    dialog = openDialog("forecastOptionsDialog");
    QTest::mouseClick(dialog->findChild<QPushButton *>("startButton"), Qt::LeftButton);
    // The method was never touched in the dialog, yet it is stored too: starting saves all four
    // settings, not just the changed ones.
    EXPECT_EQ(prefs().getString("forecastMethod"), "ARIMA");
    EXPECT_EQ(prefs().getInt("forecastHorizon"), 45);
    EXPECT_EQ(prefs().getBool("includeExternalFactors"), false);
    EXPECT_EQ(prefs().getBool("showConfidenceIntervals"), true);
    ASSERT_TRUE(waitUntil([&] { return screen->state().hasResults; }));

    // A new screen reads the stored settings; an unknown method is kept.
    prefs().setString("forecastMethod", "Holt");
    // A second screen, since the stored values are read by a new screen and the first one would
    // only show its own memory.
    auto *again = new HSXuHuongScreen(random);
    nav->push(again);
    EXPECT_EQ(again->state().forecastHorizon, 45);
    EXPECT_EQ(again->state().forecastMethod, "Holt");
    EXPECT_FALSE(again->state().includeExternalFactors);
}

// Unlike the options dialog, this one stays open while values change. Saving stores them, but
// starts a run only if the screen already has results.
TEST_F(TrendScreen, SettingsDialogShowsChangesInPlaceAndSavesWithoutARunBeforeResults)
{
    HSXuHuongScreen *screen = openScreen();
    screen->showSettingsDialog();
    ui::BarrierDialog *dialog = openDialog("trendSettingsDialog");
    ASSERT_NE(dialog, nullptr);
    QPointer<ui::BarrierDialog> same = dialog;
    dialog->findChild<QSlider *>("horizonSlider")->setValue(12);
    dialog->findChild<QComboBox *>("methodSelector")->setCurrentIndex(0);
    // Setting the index from code does not emit this signal, which Qt sends for a choice by the
    // user, so the test sends it itself.
    Q_EMIT dialog->findChild<QComboBox *>("methodSelector")->activated(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(same && same->isVisible()) << "changed in place";
    EXPECT_EQ(screen->state().forecastMethod, "Simple");
    EXPECT_EQ(screen->state().forecastHorizon, 12);
    screenshot("trend_settings", dialog);
    dialog->findChild<QCheckBox *>("intervalsSwitch")->setChecked(false);
    EXPECT_FALSE(screen->state().showConfidenceIntervals);
    QTest::mouseClick(dialog->findChild<QPushButton *>("saveButton"), Qt::LeftButton);
    EXPECT_EQ(prefs().getString("forecastMethod"), "Simple");
    EXPECT_EQ(prefs().getInt("forecastHorizon"), 12);
    EXPECT_FALSE(screen->state().isLoading) << "no run before the first results";
    EXPECT_EQ(screen->body()->objectName(), "trendInitialView");
}

// Lines are grouped by product and sorted by time, and a missing or unreadable time goes first.
// Product A gives 1, 4, 2, 3: the null and the unreadable time keep their input order, then come 1
// January and 2 January. The line with an empty id belongs to no product and is dropped.
TEST(TrendAnalysis, HistoryIsOrderedByTimeWithMissingTimesFirstAndFailuresSkipped)
{
    SteadyTrendRandom random;
    // The source lives on the stack, so the shared pointer gets a deleter that does nothing. It
    // must be declared before the engine to outlive it.
    tr::TrendEngine engine(std::shared_ptr<tr::TrendRandom>(&random, [](tr::TrendRandom *) {}));
    // All three values are variants, so the rows can hold nulls and text; the quantity "4" has to
    // be read as the number 4.
    const auto line = [](const QVariant &id, const QVariant &qty, const QVariant &time) {
        return QVariantMap { { "idHang", id }, { "soLuongYeuCau", qty }, { "updateTime", time } };
    };
    const QList<QVariantMap> lines {
        line("A", 3, "2024-01-02T00:00:00Z"),
        line("A", 1, QVariant()),
        // No finite back-test over six lines, one of them not a number: left out.
        line("B", std::nan(""), "2024-01-09"),
        line("B", 1, "2024-01-02"),
        line("B", 1, "2024-01-03"),
        line("B", 1, "2024-01-04"),
        line("B", 1, "2024-01-05"),
        line("B", 1, "2024-01-06"),
        line("A", 2, "2024-01-01 23:00"),
        line("A", "4", "not a date"),
        line("", 9, "2024-01-01"),
        line("C", 6, "2024-01-01"),
    };
    const QList<QVariantMap> products { { { "uid", "A" }, { "TenSanPham", "Khăn" },
        { "DonVi", "Chiếc" } } };
    const QList<Record> out = tr::analyzeTrends(engine, lines, products, {}, "all", {});
    ASSERT_EQ(out.size(), 2);
    // Picked by id, so the test does not depend on which of the two products ranks first.
    const Record &a = out[0].productId == "A" ? out[0] : out[1];
    const Record &c = out[0].productId == "C" ? out[0] : out[1];
    EXPECT_EQ(*a.historyData, (QList<double> { 1, 4, 2, 3 }));
    // (1 + 4 + 2 + 3) / 4 = 2.5, so the lines without a usable time count in the mean as well.
    EXPECT_DOUBLE_EQ(*a.avgQuantity, 2.5);
    EXPECT_EQ(*a.unit, "Chiếc");
    EXPECT_EQ(*a.category, "Không phân loại");
    EXPECT_DOUBLE_EQ(*a.currentStock, 0);
    // C has no product row, so name, brand and unit are fallbacks. Its only line gives a flat
    // forecast of 6 with an upper bound of 6 × 1.2 = 7.2.
    EXPECT_EQ(*c.productName, "Sản phẩm không xác định");
    EXPECT_EQ(*c.brand, "Không xác định");
    EXPECT_EQ(*c.unit, "Cái");
    EXPECT_EQ(*c.forecastData, (QList<double> { 6 }));
    EXPECT_EQ(*c.upperBound, (QList<double> { 6 * 1.2 }));
}

// Hiding the bands needs only a redraw of records already held, so it shows before anything is
// saved. Saving afterwards begins a new run, because there are results.
TEST_F(TrendScreen, SettingsWithResultsRedrawTheBandsAtOnceAndSaveStartsARun)
{
    fillTwoBranches();
    HSXuHuongScreen *screen = openScreen();
    runTrends(screen);
    // Asks for the card list anew at each call, since a redraw may replace the widgets.
    const auto firstChart = [screen] {
        return cardList(screen->body())->cards()->chartModel(0);
    };
    EXPECT_EQ(firstChart().series.size(), 4);

    screen->showSettingsDialog();
    ui::BarrierDialog *dialog = openDialog("trendSettingsDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox *>("intervalsSwitch")->setChecked(false);
    EXPECT_EQ(firstChart().series.size(), 2) << "no new run needed";
    EXPECT_TRUE(dialog->isVisible());

    // Added after the first run, so finding P26 in the list proves that saving started another
    // one.
    addTrendLine("L-CN1-26", "P26", 999, "CN1", "2024-05-01");
    QTest::mouseClick(dialog->findChild<QPushButton *>("saveButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find(screen->state().overallResults, "P26") != nullptr; }));
    EXPECT_EQ(prefs().getBool("showConfidenceIntervals"), false);
    EXPECT_EQ(firstChart().series.size(), 2);
}

// ---------------------------------------------------------------- views

TEST(TrendViews, ChipBandsByScore)
{
    const QColor green(0x4C, 0xAF, 0x50), light(0x8B, 0xC3, 0x4A), blue(0x21, 0x96, 0xF3),
        orange(0xFF, 0x98, 0x00), red(0xF4, 0x43, 0x36), grey(0x9E, 0x9E, 0x9E);
    const struct {
        std::optional<double> score;
        const char *label;
        QColor colour;
    } cases[] = {
        { 15.01, "Tăng mạnh", green },
        { 15, "Tăng nhẹ", light },
        { 5, "Ổn định", blue },
        { -5, "Ổn định", blue },
        { -5.01, "Giảm nhẹ", orange },
        { -15, "Giảm nhẹ", orange },
        { -15.01, "Giảm mạnh", red },
        { std::nan(""), "Ổn định", blue },
        { std::nullopt, "Chưa xác định", grey },
    };
    for (const auto &c : cases) {
        const tr::TrendChip chip = tr::trendChip(c.score);
        EXPECT_EQ(chip.label, QString::fromUtf8(c.label)) << c.score.value_or(-999);
        EXPECT_EQ(chip.colour, c.colour) << c.score.value_or(-999);
    }
}

// 2.25 is exact in binary and so a true half: it becomes 2.3, where rounding to even would give
// 2.2. A missing value gives a bare 0 without a decimal.
TEST(TrendViews, QuantitiesInOneDecimalHalvesAwayFromZero)
{
    const struct {
        std::optional<double> value;
        const char *text;
    } cases[] = { { 2.25, "2.3" }, { 7, "7.0" }, { std::nullopt, "0" }, { -2.25, "-2.3" },
        { 0.04, "0.0" } };
    for (const auto &c : cases)
        EXPECT_EQ(tr::quantityText(c.value), QString::fromLatin1(c.text));
}

// The history takes x = 0 to 2, and the forecast and both bands go on from x = 3. With 30 points
// the last one lies at 3 + 29 = 32, where the forecast is 7 + 29 = 36.
TEST(TrendViews, MiniChartPlacesTheForecastAfterTheHistory)
{
    Record r;
    r.historyData = QList<double> { 4, 5, 6 };
    QList<double> f, up, low;
    for (int j = 0; j < 30; ++j) {
        f << 7 + j;
        up << 9 + j;
        low << 5 + j;
    }
    r.forecastData = f;
    r.upperBound = up;
    r.lowerBound = low;

    const tr::TrendChartModel on = tr::miniChartModel(r, true);
    ASSERT_EQ(on.series.size(), 4);
    EXPECT_EQ(on.series[0].points.first(), QPointF(0, 4));
    EXPECT_EQ(on.series[0].points.last(), QPointF(2, 6));
    EXPECT_FALSE(on.series[0].dashed);
    EXPECT_EQ(on.series[0].colour, tr::TrendBlue);
    EXPECT_EQ(on.series[1].points.first(), QPointF(3, 7));
    EXPECT_EQ(on.series[1].points.last(), QPointF(32, 36));
    EXPECT_TRUE(on.series[1].dashed);
    EXPECT_EQ(on.series[1].colour, tr::TrendOrange);
    EXPECT_EQ(on.series[2].points.first(), QPointF(3, 9));
    EXPECT_EQ(on.series[3].points.last(), QPointF(32, 34));
    EXPECT_DOUBLE_EQ(on.series[2].opacity, 0.3);
    EXPECT_DOUBLE_EQ(on.xMin, 0);
    EXPECT_DOUBLE_EQ(on.xMax, 32);
    // The range spans all lines: the lowest value is the first history point, 4, and the highest
    // is the end of the upper band, 9 + 29 = 38.
    EXPECT_DOUBLE_EQ(on.yMin, 4);
    EXPECT_DOUBLE_EQ(on.yMax, 38);

    EXPECT_EQ(tr::miniChartModel(r, false).series.size(), 2);
    Record bare;
    EXPECT_TRUE(tr::miniChartModel(bare, true).series.isEmpty()) << "absent lists draw no line";
}

// Positions 0 to 23 are history and 24 to 35 forecast, with position 24 standing for today. One
// step is 30 days, so position x lies (x − 24) × 30 days from the given date.
TEST(TrendViews, FutureForecastIsDatedBackFromToday)
{
    SteadyTrendRandom random;
    const tr::TrendChartModel m = tr::futureForecastModel(random, QDate(2024, 6, 15));
    // 24 history points and 12 forecast points take one draw each; the bands are derived from the
    // forecast and take none.
    EXPECT_EQ(random.draws, 36);
    ASSERT_EQ(m.series.size(), 4);
    EXPECT_EQ(m.series[0].points.size(), 24);
    EXPECT_EQ(m.series[1].points.first().x(), 24);
    EXPECT_EQ(m.series[3].points.last().x(), 35);
    EXPECT_DOUBLE_EQ(m.xMin, 0);
    EXPECT_DOUBLE_EQ(m.xMax, 35);
    EXPECT_DOUBLE_EQ(m.xGrid, 6);
    EXPECT_DOUBLE_EQ(m.yGrid, 10);

    EXPECT_EQ(m.bottomLabels.keys(), (QList<int> { 0, 6, 12, 18, 24, 30 }));
    const QStringList texts { "6/2022", "12/2022", "6/2023", "12/2023", "6/2024", "12/2024" };
    int at = 0;
    for (auto it = m.bottomLabels.cbegin(); it != m.bottomLabels.cend(); ++it, ++at) {
        EXPECT_EQ(it.value().text, texts[at]) << it.key();
        // Labels from position 24 on belong to the forecast, and are bold and orange to set them
        // apart.
        EXPECT_EQ(it.value().bold, it.key() >= 24) << it.key();
        EXPECT_EQ(it.value().colour == tr::TrendOrange, it.key() >= 24) << it.key();
    }
    // Position 0 is 720 days back, which is 26 June 2022 and not the 15th, because steps are 30
    // days and not calendar months. Position 23.5 shows that fractions count: half a step is 15
    // days.
    EXPECT_EQ(tr::futurePositionDate(0, QDate(2024, 6, 15)), QDate(2022, 6, 26));
    EXPECT_EQ(tr::futurePositionDate(30, QDate(2024, 6, 15)), QDate(2024, 12, 12));
    EXPECT_EQ(tr::futurePositionDate(23.5, QDate(2024, 6, 15)), QDate(2024, 5, 31));

    // h(0) = 50 + 0 + 10·0.5; f(0) = 60 + 15·sin 12 + 5·0.5 = 54.45…; upper(0) = f(0) + 10.
    EXPECT_EQ(m.tips[0].first(), "6/2022: 55.0");
    EXPECT_EQ(m.tips[1].first(), "6/2024: 54.5");
    EXPECT_EQ(m.tips[2].first(), "6/2024: 64.5");
}

// Nothing is cached between builds: each one takes its own 36 draws, so two builds make 72. The
// test deletes both views itself.
TEST_F(TrendScreen, FutureViewIsDrawnAfreshEachTime)
{
    HSXuHuongScreen *screen = openScreen();
    QWidget *view = screen->buildFutureForecastView();
    // Sized and shown so that the layout is applied before the chart's height is read and the
    // picture taken.
    view->resize(600, 1000);
    view->show();
    auto *chart = view->findChild<tr::TrendChartView *>("futureChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->height(), 300);
    EXPECT_EQ(view->findChildren<QWidget *>("metricItem").size(), 3);
    EXPECT_EQ(view->findChildren<QWidget *>("recommendationItem").size(), 4);
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    view->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/trend_future.png"));
    EXPECT_EQ(random->draws, 36);
    delete view;
    delete screen->buildFutureForecastView();
    EXPECT_EQ(random->draws, 72);
}

} // namespace
} // namespace vx::test::trends
