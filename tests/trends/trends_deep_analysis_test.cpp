// The deep analysis views: season rows and factors, year comparison bands,
// category slices and sentences, correlation strengths, and the dialog's
// tabs.

#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "hotel/trends/trend_chart_view.h"
#include "hotel/trends/trend_deep_analysis.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "trends_dialog_fixture.h"

namespace vx::test::trends {
namespace {

TEST(TrendDeepSeason, RowsFactorsAndTheirDraws)
{
    // Keys are added out of order and some are unusable: a month above 12, a month that is no
    // number and a key without the prefix must all be dropped without an error, which leaves three
    // rows.
    tr::SeasonalData data;
    data["month_3"] = { 10, 20 };
    data["month_1"] = { 4 };
    data["month_02"] = {};
    data["month_13"] = { 99 };
    data["month_x"] = { 99 };
    data["other"] = { 99 };
    const QList<tr::SeasonalRow> rows = tr::seasonalRows(data);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].month, "Tháng 1");
    // The leading zero of "month_02" does not matter, and the rows are sorted by month number,
    // which starts at 1.
    EXPECT_EQ(rows[1].monthIndex, 2);
    EXPECT_DOUBLE_EQ(rows[1].avgSales, 0.0) << "an empty month averages 0";
    EXPECT_DOUBLE_EQ(rows[2].avgSales, 15.0);
    const tr::TrendChartModel chart = tr::seasonalChartModel(rows);
    EXPECT_DOUBLE_EQ(chart.yMin, 0);
    EXPECT_GE(chart.yMax, 15);
    // The axis labels all twelve months even though only three have a row.
    EXPECT_EQ(chart.bottomLabels.size(), 12);
    EXPECT_EQ(chart.bottomLabels.value(12).text, "T12");
    // A month outside the calendar gets a fallback text rather than an error.
    EXPECT_EQ(tr::monthlyTrend(11), "Mua sắm Black Friday");
    EXPECT_EQ(tr::monthlyTrend(0), "Không xác định");

    // Hands out the coins and uniforms listed in it and counts the draws, so the outcome of the
    // random factors is known beforehand.
    ScriptedTrendRandom random;
    // Fixed months draw nothing; February always has its one factor.
    const auto feb = tr::monthlyInfluenceFactors(2, random);
    ASSERT_EQ(feb.size(), 1);
    EXPECT_EQ(feb[0].name, "Sau kỳ nghỉ Tết");
    EXPECT_EQ(tr::monthFactorText(feb[0].impact), "-5.7%");
    EXPECT_EQ(tr::monthlyInfluenceFactors(12, random).size(), 2);
    // Shows that neither February nor December touched the generator; a draw there would shift the
    // scripted values used below.
    EXPECT_EQ(random.draws, 0);
    // Months 3–6 and 8–10: a coin, then on heads a value in [−5, 5).
    random.coins = { true, false };
    // Maps onto the range as -5 + 0.75 × 10 = 2.5, the impact expected for March.
    random.uniforms = { 0.75 };
    const auto march = tr::monthlyInfluenceFactors(3, random);
    ASSERT_EQ(march.size(), 1);
    EXPECT_EQ(march[0].name, "Yếu tố theo mùa");
    EXPECT_EQ(tr::monthFactorText(march[0].impact), "+2.5%");
    // September takes the second coin, tails, so it has no factor and needs no uniform. The calls
    // must stay in this order, since March has to use up the first coin.
    EXPECT_TRUE(tr::monthlyInfluenceFactors(9, random).empty());
    EXPECT_EQ(tr::monthFactorText(15.5), "+15.5%");
    // Only a positive value gets a plus sign; zero is written without one.
    EXPECT_EQ(tr::monthFactorText(0), "0.0%");
}

TEST(TrendDeepYear, BandsOrderAndAverages)
{
    struct Case {
        double growth;
        QColor colour;
    };
    // Exactly 10 and -10 still belong to the inner bands. Only beyond them, at 10.01 and -10.01,
    // do the strong green and red begin.
    for (const Case &c : { Case { 10.01, tr::TrendGreen }, Case { 10, tr::TrendLightGreen },
             Case { 0, tr::TrendBlue }, Case { -10, tr::TrendOrange },
             Case { -10.01, tr::TrendRed } })
        EXPECT_EQ(tr::growthColour(c.growth), c.colour) << c.growth;

    // Year 999 is there for the sort and the empty 2023 for the average: a year without months
    // still gets a row.
    tr::YearOverYearData data;
    data.yoyGrowth[2024]["1"] = 100;
    data.yoyGrowth[2024]["3"] = -10;
    data.yoyGrowth[999]["2"] = 4;
    data.yoyGrowth[2023] = {};
    const QList<tr::YearRow> rows = tr::yearRows(data);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].year, 2023);
    EXPECT_EQ(rows[1].year, 2024);
    // As text "999" comes after "2024"; sorted as a number it would be first.
    EXPECT_EQ(rows[2].year, 999) << "ordered by the year's text";
    // Averages only the months present: (100 - 10) / 2 = 45. Dividing by twelve would give 7.5.
    EXPECT_DOUBLE_EQ(tr::yearAverageGrowth(rows[1]), 45.0);
    // No months means 0, not a division by zero.
    EXPECT_DOUBLE_EQ(tr::yearAverageGrowth(rows[0]), 0.0);

    const tr::TrendChartModel chart = tr::yearChartModel(rows);
    // The axis keeps to -20 and 20 although the data reaches 100.
    EXPECT_DOUBLE_EQ(chart.yMin, -20);
    EXPECT_DOUBLE_EQ(chart.yMax, 20);
    EXPECT_EQ(chart.leftSuffix, "%");
    ASSERT_EQ(chart.series.size(), 3);
    // An average growth of 45 would be green in growthColour, so a line's colour does not come
    // from the growth bands.
    EXPECT_EQ(chart.series[1].colour, tr::TrendRed);
    // Each line has a point for every month, though 2024 has only two values.
    EXPECT_EQ(chart.series[1].points.size(), 12);
    EXPECT_EQ(chart.series[1].points[0], QPointF(1, 100)) << "kept, though off the chart";
    EXPECT_EQ(chart.series[1].points[1], QPointF(2, 0)) << "a missing month is 0";
}

TEST(TrendDeepCategory, SmallSlicesFromTheSixthOnAreGreyAndUnlabelled)
{
    // Names the categories C0, C1 and so on by their place in the list, so a test can tell which
    // quantity ended up in which slice after sorting. Most lists here sum to 100, which makes each
    // quantity its own percentage.
    const auto categories = [](QList<double> quantities) {
        tr::CategoryData data;
        for (qsizetype i = 0; i < quantities.size(); ++i)
            data[QStringLiteral("C%1").arg(i)].totalQuantity = quantities[i];
        return tr::categorySlices(tr::categoryRows(data));
    };
    // Listed out of order: the rows go by quantity.
    QList<tr::CategorySlice> s = categories({ 4, 30, 20, 20, 15, 7, 4 });
    ASSERT_EQ(s.size(), 7);
    // C1 holds the 30, the largest quantity, and moves from second place to first.
    EXPECT_EQ(s[0].category, "C1");
    EXPECT_EQ(s[5].share, "4.0%");
    EXPECT_FALSE(s[5].labelled);
    // Sixth place with 4 % is too small, so it loses its own colour as well as its label, while
    // the fifth slice with 7 % keeps both.
    EXPECT_EQ(s[5].colour, tr::TrendGrey);
    EXPECT_EQ(s[4].colour, tr::TrendPurple);
    EXPECT_TRUE(s[4].labelled);

    // Same places, but the last two now hold 6 % each, which is enough for a label and a colour of
    // their own.
    s = categories({ 30, 20, 18, 13, 7, 6, 6 });
    EXPECT_TRUE(s[5].labelled);
    EXPECT_EQ(s[5].colour, tr::TrendTeal);
    EXPECT_EQ(s[5].share, "6.0%");
    EXPECT_TRUE(s[6].labelled) << "6 % from the seventh on still counts";

    // The first five keep their colour and label however small; exactly 5 % is small.
    s = categories({ 95, 1, 1, 1, 1, 1 });
    for (int j = 0; j < 5; ++j)
        EXPECT_TRUE(s[j].labelled) << j;
    EXPECT_EQ(s[1].share, "1.0%");
    EXPECT_FALSE(s[5].labelled);
    // The sixth slice is 5 of 100, right on the limit, and the limit itself does not earn a label.
    s = categories({ 30, 25, 20, 10, 10, 5 });
    EXPECT_EQ(s[5].share, "5.0%");
    EXPECT_FALSE(s[5].labelled);

    // Nothing sold: every share reads 0.0 %.
    s = categories({ 0, 0 });
    // The total is 0 here, so the share must not be worked out by a plain division.
    EXPECT_EQ(s[0].share, "0.0%");
    EXPECT_EQ(s[1].share, "0.0%");
}

TEST(TrendDeepCategory, AnalysisSentencesAtTheirStrictLimits)
{
    // Builds a summary with just the trend and the growth, the two values that vary between the
    // sentences.
    const auto analysis = [](const char *trend, double g) {
        tr::CategorySummary c;
        c.trend = QString::fromUtf8(trend);
        c.avgMonthlyGrowth = g;
        return tr::categoryAnalysis("Đồ vải", c);
    };
    // The growth is rounded to one decimal in the sentence, 5.06 to 5.1, but the strong wording
    // needs it to be above 5: exactly 5 gives the mild one. Falling trends mirror this at -5.
    EXPECT_EQ(analysis("Tăng", 5.06),
        "Danh mục Đồ vải đang phát triển mạnh với tốc độ tăng trưởng 5.1%. Cân nhắc tăng lượng đặt "
        "hàng và mở rộng danh mục sản phẩm này.");
    EXPECT_EQ(analysis("Tăng", 5),
        "Danh mục Đồ vải có xu hướng tăng nhẹ. Duy trì chiến lược hiện tại và theo dõi để điều "
        "chỉnh kịp thời.");
    EXPECT_EQ(analysis("Giảm", -5.01),
        "Danh mục Đồ vải đang có xu hướng giảm đáng kể. Cân nhắc giảm lượng đặt hàng hoặc tìm cách "
        "thúc đẩy tiêu thụ.");
    EXPECT_EQ(analysis("Giảm", -5),
        "Danh mục Đồ vải có dấu hiệu giảm nhẹ. Theo dõi chặt chẽ trong những tháng tới.");
    // The trend text picks the sentence before the growth does: without a known trend even 30
    // reads as stable.
    EXPECT_EQ(analysis("", 30), "Danh mục Đồ vải duy trì ổn định. Tiếp tục chiến lược hiện tại.");
    EXPECT_EQ(tr::categoryTrendColour("Giảm"), tr::TrendRed);
    EXPECT_EQ(tr::categoryTrendColour("Ổn định"), tr::TrendOrange);
}

TEST(TrendDeepCorrelation, StrengthsOnTheAbsoluteValue)
{
    struct Case {
        double value;
        const char *strength;
    };
    // A value right on a limit belongs to the weaker band, so 0.7 is not yet "Rất mạnh" and 0.1 is
    // still negligible. The sign is dropped first, which is why -0.5 reads as 0.5.
    for (const Case &c :
        { Case { 0.7, "Mạnh" }, Case { 0.7000001, "Rất mạnh" }, Case { -0.5, "Trung bình" },
            Case { 0.3, "Yếu" }, Case { 0.1, "Không đáng kể" }, Case { 0, "Không đáng kể" } })
        EXPECT_EQ(tr::correlationStrength(c.value), QString::fromUtf8(c.strength)) << c.value;
    QStringList fixed;
    // The rows are made without any input, so their strengths can be listed here in full.
    for (const tr::CorrelationRow &r : tr::correlationRows())
        fixed << tr::correlationStrength(r.value);
    EXPECT_EQ(fixed, (QStringList { "Rất mạnh", "Mạnh", "Trung bình", "Yếu", "Rất mạnh" }));
    EXPECT_EQ(tr::correlationExplanation(tr::correlationRows()[3]),
        "Ngày trong tuần có ảnh hưởng nhẹ đến doanh số, cuối tuần thường cao hơn.");
}

class TrendDeepDialog : public TrendDialogTest {
protected:
    // Looks the tabs up by object name, so renaming "analysisTabs" makes this return null.
    QTabWidget *tabsOf(QWidget *dialog) { return dialog->findChild<QTabWidget *>("analysisTabs"); }
};

TEST_F(TrendDeepDialog, EmptyAnalysesShowTheirTextsAndTheTabIsKept)
{
    // No analysis is run on this screen, so the dialog opens on empty results.
    HSXuHuongScreen *screen = openScreen();
    ui::BarrierDialog *dialog = tr::showDeepAnalysisDialog(screen);
    ASSERT_TRUE(shownDialog("deepAnalysisDialog"));
    QTabWidget *tabs = tabsOf(dialog);
    // Stops the test here if a tab is missing, since the code below reads the tabs by index.
    ASSERT_EQ(tabs->count(), 5);
    QStringList titles;
    for (int i = 0; i < 5; ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles,
        (QStringList {
            "Theo mùa", "So sánh năm", "Theo danh mục", "Tương quan", "Dự báo tương lai" }));
    // Season: the chart without a line and no cards; year and category: their texts.
    QWidget *season = tabs->widget(0);
    EXPECT_TRUE(season->findChild<tr::TrendChartView *>("seasonalChart")->model().series.isEmpty());
    EXPECT_TRUE(season->findChildren<QFrame *>("trendSectionCard").isEmpty());
    // The tab's page is the text label itself, not a view that contains it.
    EXPECT_EQ(tabs->widget(1)->objectName(), "yearInsufficient");
    EXPECT_EQ(qobject_cast<QLabel *>(tabs->widget(1))->text(),
        "Không đủ dữ liệu để phân tích so sánh năm.");
    EXPECT_EQ(qobject_cast<QLabel *>(tabs->widget(2))->text(),
        "Không đủ dữ liệu để phân tích theo danh mục.");
    // Five cards show even without data, because the correlation rows do not depend on an
    // analysis.
    EXPECT_EQ(tabs->widget(3)->findChildren<QFrame *>("trendSectionCard").size(), 5);
    EXPECT_EQ(tabs->widget(4)->objectName(), "futureForecastView");

    // Only the close button ends it; the tab chosen comes back next time.
    dialog->reject();
    // A rejected dialog stays open, so callers cannot count on reject() to close it.
    EXPECT_TRUE(dialog->isVisible());
    tabs->setCurrentIndex(3);
    screenshot("trend_deep_correlation", dialog);
    click(dialog->findChild<QToolButton *>("closeButton"));
    // Waits instead of checking at once, as the dialog may still be visible right after the click.
    EXPECT_TRUE(waitUntil([&] { return !visibleDialog("deepAnalysisDialog"); }));
    // A new dialog on the same screen; the index 3 chosen in the first one has to carry over.
    dialog = tr::showDeepAnalysisDialog(screen);
    EXPECT_EQ(tabsOf(dialog)->currentIndex(), 3);
}

TEST_F(TrendDeepDialog, OneYearOfLinesShowsTheYearTabWithoutCards)
{
    // 31 completed lines of one year: the deep analyses run, "yoyGrowth" stays empty.
    addCatalogueItem("P1", "Khăn tắm", "Đồ vải");
    addCatalogueItem("P2", "Dầu gội", "Vệ sinh");
    for (int i = 0; i < 31; ++i)
        addCompletedLine(QStringLiteral("L%1").arg(i), i % 3 ? "P1" : "P2", 5 + i,
            QStringLiteral("2024-%1-05").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
    HSXuHuongScreen *screen = openScreen();
    run(screen->performTrendAnalysis());
    // Checks that the data really is the case wanted here, categories filled but no growth, before
    // the dialog is opened.
    ASSERT_TRUE(screen->state().yearOverYearData.yoyGrowth.isEmpty());
    ASSERT_FALSE(screen->state().categoryData.isEmpty());

    // Set before the click, because the dialog takes its first tab from the screen.
    screen->setAnalysisTab(1);
    click(screen->deepAnalysisButton());
    ui::BarrierDialog *dialog = shownDialog("deepAnalysisDialog");
    ASSERT_NE(dialog, nullptr);
    QTabWidget *tabs = tabsOf(dialog);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QWidget *year = tabs->widget(1);
    // An analysis was run, so the full view appears with its introduction and heading, not the
    // "insufficient" text, even though there are no cards to show.
    EXPECT_EQ(year->objectName(), "yearView");
    EXPECT_NE(year->findChild<QLabel *>("tabIntro"), nullptr);
    EXPECT_EQ(year->findChild<QLabel *>("cardsHeading")->text(), "Chi tiết theo năm");
    EXPECT_TRUE(year->findChildren<QFrame *>("trendSectionCard").isEmpty());
    screenshot("trend_deep_year", dialog);

    QWidget *season = tabs->widget(0);
    // One card per month, since the 31 lines reach all twelve.
    EXPECT_EQ(season->findChildren<QFrame *>("trendSectionCard").size(), 12);
    tabs->setCurrentIndex(0);
    screenshot("trend_deep_season", dialog);

    QWidget *category = tabs->widget(2);
    const auto cards = category->findChildren<QFrame *>("trendSectionCard");
    ASSERT_EQ(cards.size(), 2);
    // P1's category leads with 400 pieces against 220.
    EXPECT_EQ(cards[0]->property("category").toString(), "Đồ vải") << "largest quantity first";
    auto *pie = category->findChild<QChartView *>("categoryPie");
    ASSERT_NE(pie, nullptr);
    // The chart gives out its series by their base type, so a cast is needed to reach the slices;
    // it yields null if the first series is no pie.
    auto *series = qobject_cast<QPieSeries *>(pie->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->count(), 2);
    EXPECT_TRUE(series->slices()[0]->isLabelVisible());
    EXPECT_EQ(category->findChildren<QWidget *>("categoryLegendItem").size(), 2);
    tabs->setCurrentIndex(2);
    screenshot("trend_deep_category", dialog);
}

TEST_F(TrendDeepDialog, AComputedComparisonWithoutGrowthShowsItsEmptyChart)
{
    // Computed from lines of one year, or from lines without a readable
    // date: the introduction, a chart without lines and no cards.
    const auto line = [](const char *at) {
        return QVariantMap { { "idHang", "P1" }, { "soLuongYeuCau", 3 },
            { "updateTime", QString::fromLatin1(at) } };
    };
    const QList<QList<QVariantMap>> inputs {
        { line("2024-01-05"), line("2024-07-05") },
        { line(""), line("hôm qua") },
    };
    // Both inputs leave yoyGrowth empty, so the view has to tell a computed result from a default
    // one by something else.
    for (const QList<QVariantMap> &lines : inputs) {
        const tr::YearOverYearData data = tr::TrendEngine::_yearOverYearAnalysis(lines);
        ASSERT_TRUE(data.yoyGrowth.isEmpty());
        // The view is built without a parent, so the pointer owns it and deletes it after each
        // round.
        std::unique_ptr<QWidget> view(tr::buildYearOverYearView(data));
        EXPECT_EQ(view->objectName(), "yearView") << lines.first().value("updateTime").toString().toStdString();
        auto *chart = view->findChild<tr::TrendChartView *>("yearChart");
        ASSERT_NE(chart, nullptr);
        EXPECT_TRUE(chart->model().series.isEmpty());
        EXPECT_TRUE(view->findChildren<QFrame *>("trendSectionCard").isEmpty());
    }
    // Never computed (a run of 30 lines or fewer): the text alone.
    std::unique_ptr<QWidget> none(tr::buildYearOverYearView(tr::YearOverYearData {}));
    EXPECT_EQ(none->objectName(), "yearInsufficient");
}

TEST_F(TrendDeepDialog, YearCardsShowTheirBadgeAndMonthGrid)
{
    tr::YearOverYearData data;
    // The growth below is set by hand and not worked out from these sales, so the view can be
    // checked without the engine.
    data.yearMonthSales[2023][1] = 5;
    data.yearMonthSales[2024][1] = 10;
    data.yoyGrowth[2024]["1"] = 100;
    data.yoyGrowth[2024]["2"] = -12;
    std::unique_ptr<QWidget> view(tr::buildYearOverYearView(data));
    const auto cards = view->findChildren<QFrame *>("trendSectionCard");
    // 2023 has sales but no growth entry, and only years with growth get a card.
    ASSERT_EQ(cards.size(), 1);
    auto *badge = cards[0]->findChild<QLabel *>("yearAverage");
    // The mean of the two months given: (100 - 12) / 2 = 44, which lies above 10 and so makes the
    // badge green.
    EXPECT_EQ(badge->text(), "TT TB: 44.0%");
    EXPECT_EQ(badge->property("chipColour").value<QColor>(), tr::TrendGreen);
    const auto values = cards[0]->findChildren<QLabel *>("monthValue");
    // The grid always has twelve cells, and the ones read by index below rely on that.
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(values[0]->text(), "100.0%");
    EXPECT_EQ(values[0]->property("valueColour").value<QColor>(), tr::TrendGreen);
    EXPECT_EQ(values[1]->text(), "-12.0%");
    EXPECT_EQ(values[1]->property("valueColour").value<QColor>(), tr::TrendRed);
    // A month without growth shows a dash in grey here, while the year chart draws it as 0.
    EXPECT_EQ(values[2]->text(), "-");
    EXPECT_EQ(values[2]->property("valueColour").value<QColor>(), tr::TrendGrey);
    // The view is not inside a dialog that would size it, so it gets a size before the screenshot.
    view->resize(860, 900);
    screenshot("trend_deep_year_cards", view.get());
}

} // namespace
} // namespace vx::test::trends
