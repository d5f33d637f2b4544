// The product forecast detail: impact bands and texts, the large chart's
// model, the sections with their fall-backs, and the two foot actions.

#include <QChart>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <QToolButton>
#include <cmath>
#include <limits>

#include "hotel/trends/trend_card_list.h"
#include "hotel/trends/trend_chart_view.h"
#include "hotel/trends/trend_detail.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "hotel/trends/trend_views.h"
#include "trends_dialog_fixture.h"

namespace vx::test::trends {
namespace {

using tr::ProductTrendResult;

// Pins the edges of the colour bands: 5 is still light green and 5.1 is green, -5 is still orange
// and -5.8 is red, and exactly 0 is blue.
TEST(TrendDetailImpact, BandsAndShortestTexts)
{
    struct Case {
        double impact;
        QColor colour;
        const char *text;
    };
    const Case cases[] = {
        { 5.1, tr::TrendGreen, "+5.1%" }, { 5, tr::TrendLightGreen, "+5.0%" },
        { 7.2, tr::TrendGreen, "+7.2%" }, { 0, tr::TrendBlue, "0.0%" },
        { -5, tr::TrendOrange, "-5.0%" }, { -5.8, tr::TrendRed, "-5.8%" },
        { 0.1 + 0.2, tr::TrendLightGreen, "+0.30000000000000004%" }, // no rounding
    };
    for (const Case &c : cases) {
        EXPECT_EQ(tr::impactColour(c.impact), c.colour) << c.impact;
        // A positive value gets a plus sign and zero gets no sign. A whole number keeps one
        // decimal, so 5 reads +5.0%, while other values show as many digits as they need.
        EXPECT_EQ(tr::impactText(c.impact), QString::fromUtf8(c.text)) << c.impact;
    }
    // NaN fails every comparison with a limit, and it has to end up in the colour of zero.
    EXPECT_EQ(tr::impactColour(std::numeric_limits<double>::quiet_NaN()), tr::TrendBlue);
    EXPECT_EQ(tr::factorIconName("price"), "money");
    EXPECT_EQ(tr::factorIconName("volatility"), "swap_vert");
    // A type without an icon of its own falls back to the general one.
    EXPECT_EQ(tr::factorIconName("promotion"), "info");
}

// The series come in a fixed order that the indexes below rely on: history, forecast, upper bound,
// lower bound.
TEST(TrendDetailChart, TenHistoryPointsThenTheForecastWithItsBand)
{
    ProductTrendResult r;
    r.historyData = QList<double> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    r.forecastData = QList<double> { 11, 12, 13, 14, 15, 16 };
    r.upperBound = QList<double> { 12, 13, 14, 15, 16, 17 };
    r.lowerBound = QList<double> { 10, 11, 12, 13, 14, 15.25 };

    const tr::TrendChartModel m = tr::detailChartModel(r, true);
    ASSERT_EQ(m.series.size(), 4);
    EXPECT_EQ(m.series[0].colour, tr::TrendBlue);
    EXPECT_DOUBLE_EQ(m.series[0].fillOpacity, 0.1);
    // History takes positions 0 to 9, so the first forecast value, 11, stands at 10 and the last
    // at 15.
    EXPECT_EQ(m.series[1].points.first(), QPointF(10, 11)) << "the forecast begins at n";
    EXPECT_TRUE(m.series[1].dashed);
    EXPECT_DOUBLE_EQ(m.series[1].fillOpacity, 0.1);
    // The two bound lines are drawn at half strength and without a fill.
    for (int i : { 2, 3 }) {
        EXPECT_DOUBLE_EQ(m.series[i].opacity, 0.5);
        EXPECT_DOUBLE_EQ(m.series[i].fillOpacity, 0.0);
    }
    // Sixteen positions, 0 to 15, get a label at every fifth one.
    EXPECT_EQ(m.bottomLabels.keys(), (QList<int> { 0, 5, 10, 15 }));
    EXPECT_EQ(m.bottomLabels.value(10).text, "10");
    EXPECT_DOUBLE_EQ(m.yGrid, 10);
    // Tips are indexed by series, then by the point within that series. The fourth history value
    // is 4, at position 3.
    EXPECT_EQ(m.tips[0][3], "3: 4.0");
    // The sixth lower bound stands at position 10 + 5. Its value 15.25 is exact in binary, so 15.3
    // shows that a half rounds away from zero, where rounding to even would give 15.2.
    EXPECT_EQ(m.tips[3][5], "15: 15.3");

    const tr::TrendChartModel off = tr::detailChartModel(r, false);
    ASSERT_EQ(off.series.size(), 2) << "no band lines with intervals off";
    EXPECT_EQ(off.series[1].name, "forecast");
}

// The step grows to keep the labels at 21 or fewer. 101 points span 0 to 100, which step 5 fills
// with exactly 21 labels; 102 points move on to step 10. 2000 points at step 100 carry labels from
// 0 to 1900, which is 20.
TEST(TrendDetailChart, LongHistoriesLabelFewerPositions)
{
    struct Case {
        int points;
        int every;
    };
    for (const Case c : { Case { 16, 5 }, Case { 101, 5 }, Case { 102, 10 }, Case { 2000, 100 } }) {
        ProductTrendResult r;
        r.historyData = QList<double>(c.points, 3.0);
        const tr::TrendChartModel m = tr::detailChartModel(r, true);
        ASSERT_FALSE(m.bottomLabels.isEmpty());
        EXPECT_EQ(m.bottomLabels.firstKey(), 0) << c.points;
        // The keys are sorted and begin at 0, so the second one equals the step. With a single
        // label, -1 makes the comparison fail instead of reading a missing key.
        EXPECT_EQ(m.bottomLabels.size() > 1 ? m.bottomLabels.keys()[1] : -1, c.every) << c.points;
        EXPECT_LE(m.bottomLabels.size(), 21) << c.points;
    }
}

// The value axis: labels at their own readable spacing, the grid every
// `yGrid` units until that would draw more than 40 lines.
TEST(TrendChartAxes, LabelsKeepTheirSpacingAndTheGridStaysBounded)
{
    // The inputs are the value range and the wanted grid distance; the last two fields are the
    // intervals expected for labels and grid.
    struct Case {
        qreal yMin, yMax, yGrid;
        qreal labelEvery, gridEvery;
    };
    // A range of 380 at 10 units makes 38 grid steps and keeps its distance. At 38000 the same
    // distance would make 3800, so it widens to 1000, again 38 steps. The label intervals split
    // these ranges into three to four parts, whatever the grid does.
    const Case cases[] = {
        { 0, 60, 10, 20, 10 },
        { 0, 380, 10, 100, 10 },
        { 0, 38000, 10, 10000, 1000 },
        { -20, 20, 5, 10, 5 },
        { 0, 3, 10, 1, 10 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.yMax);
        tr::TrendChartModel m;
        m.yMin = c.yMin;
        m.yMax = c.yMax;
        m.xMax = 10;
        m.yGrid = c.yGrid;
        tr::TrendChartView view(m, { true, false });
        ASSERT_NE(view.valueAxis(), nullptr);
        ASSERT_NE(view.gridAxis(), nullptr);
        // Labels and grid sit on two separate axes, which lets their intervals differ: the value
        // axis shows labels but no grid lines, and the grid axis shows lines but no labels.
        EXPECT_DOUBLE_EQ(view.valueAxis()->tickInterval(), c.labelEvery);
        EXPECT_FALSE(view.valueAxis()->isGridLineVisible());
        EXPECT_DOUBLE_EQ(view.gridAxis()->tickInterval(), c.gridEvery);
        EXPECT_FALSE(view.gridAxis()->labelsVisible());
        EXPECT_LE((c.yMax - c.yMin) / view.gridAxis()->tickInterval(), 40);
    }
    // With default options the view has neither axes nor a tip box, and the accessors return null,
    // so a caller must check before using them.
    tr::TrendChartView mini(tr::TrendChartModel {}, {});
    EXPECT_EQ(mini.valueAxis(), nullptr);
    EXPECT_EQ(mini.gridAxis(), nullptr);
    EXPECT_EQ(mini.tipBox(), nullptr);
}

TEST(TrendChartTips, OneBoldLinePerSeriesAtTheTouchedPositionOnWhite)
{
    ProductTrendResult r;
    r.historyData = QList<double> { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    r.forecastData = QList<double> { 11, 12, 13 };
    r.upperBound = QList<double> { 12, 13, 14 };
    r.lowerBound = QList<double> { 10, 11, 12 };
    const tr::TrendChartModel m = tr::detailChartModel(r, true);

    // Joins text and colour of a line into one string, so that a single list comparison covers
    // wording, colour and order.
    const auto texts = [](const QList<tr::TrendTipLine> &lines) {
        QStringList out;
        for (const tr::TrendTipLine &l : lines)
            out << l.text + " " + l.colour.name();
        return out;
    };
    const QString blue = tr::TrendBlue.name(), orange = tr::TrendOrange.name();
    // A touch is taken to the nearest whole position: 3.2 becomes 3, where only the history has a
    // point.
    EXPECT_EQ(texts(tr::trendTipLines(m, 3.2)), (QStringList { "3: 4.0 " + blue }));
    // 10.4 becomes 10, the first forecast position. The lines follow the series order: forecast
    // 11, upper bound 12, lower bound 10.
    EXPECT_EQ(texts(tr::trendTipLines(m, 10.4)),
        (QStringList { "10: 11.0 " + orange, "10: 12.0 " + orange, "10: 10.0 " + orange }));
    // The last point stands at position 12, so 20 has nothing to report.
    EXPECT_TRUE(tr::trendTipLines(m, 20).isEmpty());

    // A touch anywhere above position 11, not only on a stroke.
    tr::TrendChartView view(m, { true, true });
    view.resize(600, 300);
    view.show();
    // The window has to be up before a chart value is turned into a pixel, because that depends on
    // the laid-out drawing area.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QChart *chart = view.chart();
    // Value 2 at position 11 lies far below the strokes there, which run at 11, 12 and 13. The
    // point goes from chart values to chart, scene and view coordinates, since the mouse event
    // needs a pixel of the viewport.
    const QPointF inChart = chart->mapToPosition(QPointF(11, 2), chart->series().first());
    const QPoint at = view.mapFromScene(chart->mapToScene(inChart));
    QTest::mouseMove(view.viewport(), at);
    QLabel *tip = view.tipBox();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->isVisible());
    const QString html = tip->text();
    // One line each for forecast, upper and lower bound; the history ended at position 9.
    EXPECT_EQ(html.count("<b "), 3) << html.toStdString();
    EXPECT_TRUE(html.contains("11: 12.0")) << html.toStdString();
    EXPECT_TRUE(html.contains("11: 13.0")) << html.toStdString();
    EXPECT_TRUE(html.contains("11: 11.0")) << html.toStdString();
    EXPECT_FALSE(html.contains(blue)) << "no history point at 11";
    const QImage box = tip->grab().toImage();
    // A pixel near the top edge, halfway across, is taken as the box's background.
    EXPECT_EQ(box.pixelColor(box.width() / 2, 3), QColor(Qt::white));
    view.grab().save(QStringLiteral(VX_BINARY_DIR "/trend_tip.png"));

    // The view's corner lies in the margin around the drawing area, and moving there has to hide
    // the tip again.
    QTest::mouseMove(view.viewport(), QPoint(2, 2));
    EXPECT_FALSE(tip->isVisible()) << "outside the drawing area";
}

// The first two texts would be rendered as markup by a label that detects rich text; the third has
// angle brackets but is no markup.
TEST(TrendPlainText, CardsShowOutsideTextsAsWritten)
{
    for (const char *text : { "<b>x</b>", "<img src=\"/tmp/x.png\">", "A < B > C" }) {
        SCOPED_TRACE(text);
        ProductTrendResult r;
        r.productName = QString::fromUtf8(text);
        r.category = QString::fromUtf8(text);
        r.brand = QString::fromUtf8(text);
        r.recommendation = QString::fromUtf8(text);
        // The painted card draws its texts as plain text, as written.
        tr::TrendCardModel cards({ r }, true, false);
        // The texts are read from the model by row, without painting. Prefixes may be added, but
        // the outside text has to follow unchanged, neither escaped nor stripped.
        const tr::TrendCardModel::Texts t = cards.texts(0);
        const QString raw = QString::fromUtf8(text);
        EXPECT_EQ(t.name, raw);
        EXPECT_EQ(t.category, "Danh mục: " + raw);
        EXPECT_EQ(t.brand, "Thương hiệu: " + raw);
        EXPECT_EQ(t.recommendation, raw);
    }
}

// Reads the chips of the figure rows by index: 0 is the average quantity, 1 the forecast quantity,
// 3 the trend score and 4 the accuracy. The row must exist, as the helpers use it without a check.
class TrendDetailDialog : public TrendDialogTest {
protected:
    static QString chipText(const QWidget *dialog, int row)
    {
        const auto rows = dialog->findChildren<QWidget *>("metricRow");
        return rows.value(row)->findChild<QLabel *>("tintChip")->text();
    }
    static QColor chipColour(const QWidget *dialog, int row)
    {
        const auto rows = dialog->findChildren<QWidget *>("metricRow");
        // The colour is taken from a property on the chip, not from its painted pixels.
        return rows.value(row)
            ->findChild<QLabel *>("tintChip")
            ->property("chipColour")
            .value<QColor>();
    }
};

TEST_F(TrendDetailDialog, BareRecordShowsTheFallBacksAndNoDetailBox)
{
    HSXuHuongScreen *screen = openScreen();
    // A default record, with no name, figures or lists filled in.
    ProductTrendResult bare;
    ui::BarrierDialog *dialog = tr::showProductDetailDialog(screen, bare);
    ASSERT_TRUE(shownDialog("productDetailDialog"));
    EXPECT_EQ(dialog->windowTitle(), "Chi tiết sản phẩm");
    EXPECT_EQ(labelTexts(dialog, "infoValue"),
        (QStringList {
            "N/A", "Không phân loại", "Không xác định", "Không xác định", "Không xác định" }));
    // A missing figure reads as a plain 0, without the decimal a real one carries.
    EXPECT_EQ(chipText(dialog, 0), "0");
    EXPECT_EQ(chipText(dialog, 3), "0");
    EXPECT_EQ(chipColour(dialog, 3), QColor(0x9E, 0x9E, 0x9E)) << "no trend score: grey";
    EXPECT_EQ(chipText(dialog, 4), "0%");
    EXPECT_EQ(dialog->findChild<QLabel *>("recommendationText")->text(), "Không có khuyến nghị");
    EXPECT_EQ(dialog->findChild<QFrame *>("recommendationDetailsBox"), nullptr);
    EXPECT_TRUE(dialog->findChildren<QWidget *>("factorRow").isEmpty());
    // The method comes from the preferences, not from the record. Nothing was stored here, so this
    // is the default.
    EXPECT_EQ(dialog->findChild<QLabel *>("methodLine")->text(), "Phương pháp dự báo: ARIMA");
    // The cast cuts off the fraction: a window 701 high gives a card of 560, from 560.8.
    EXPECT_EQ(dialog->cardRect().height(), int(window().height() * 0.8));
    EXPECT_EQ(dialog->cardRect().width(), window().width() - 32);
}

TEST_F(TrendDetailDialog, FullRecordShowsFiguresDetailsAndFactors)
{
    // Stored before the screen opens, and expected again in the dialog's method line.
    prefs().setString(QStringLiteral("forecastMethod"), QStringLiteral("Moving Average"));
    HSXuHuongScreen *screen = openScreen();
    ProductTrendResult r;
    r.productId = "P7";
    r.productName = "Nước giặt hương chanh";
    r.avgQuantity = 12.25;
    r.forecastQuantity = 14;
    r.currentStock = 3;
    r.trendScore = 45;
    r.forecastAccuracy = 70;
    r.recommendation = "Nên nhập thêm hàng";
    r.recommendationDetails = QStringList { "Tăng tồn kho", "Theo dõi giá" };
    r.historyData = QList<double> { 5, 8, 12, 9, 14, 20, 18, 22, 25, 21 };
    r.forecastData = QList<double> { 23, 24, 26 };
    r.upperBound = QList<double> { 27, 29, 32 };
    r.lowerBound = QList<double> { 19, 19, 20 };
    // Four factors that cover both signs, zero, and a type without an icon of its own. The rows
    // must keep this order, since the checks below go by index.
    r.influenceFactors = { { "price", "Giá bán", -5.8 }, { "seasonal", "Mùa vụ", 5 },
        { "holiday", "Ngày lễ", 0 }, { "promotion", "Khuyến mại", 7.2 } };
    ui::BarrierDialog *dialog = tr::showProductDetailDialog(screen, r);
    ASSERT_TRUE(shownDialog("productDetailDialog"));

    EXPECT_EQ(dialog->windowTitle(), "Nước giặt hương chanh");
    // One decimal with halves rounded away from zero, as in the chart's tips: 12.25 becomes 12.3.
    EXPECT_EQ(chipText(dialog, 0), "12.3");
    EXPECT_EQ(chipText(dialog, 1), "14.0");
    EXPECT_EQ(chipText(dialog, 4), "70%");
    EXPECT_EQ(chipColour(dialog, 3), tr::trendChip(45).colour);
    EXPECT_EQ(
        dialog->findChild<QLabel *>("methodLine")->text(), "Phương pháp dự báo: Moving Average");
    auto *box = dialog->findChild<QFrame *>("recommendationDetailsBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChildren<QWidget *>("detailLine").size(), 2);

    const auto factors = dialog->findChildren<QWidget *>("factorRow");
    ASSERT_EQ(factors.size(), 4);
    const char *icons[] = { "money", "calendar", "celebration", "info" };
    const char *texts[] = { "-5.8%", "+5.0%", "0.0%", "+7.2%" };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(factors[i]->findChild<QLabel *>("factorIcon")->property("iconName").toString(),
            icons[i]);
        EXPECT_EQ(factors[i]->findChild<QLabel *>("tintChip")->text(), texts[i]);
    }
    // Four series mean that the two bound lines are shown along with history and forecast.
    EXPECT_EQ(dialog->findChild<tr::TrendChartView *>("detailChart")->model().series.size(), 4);
    screenshot("trend_detail_dialog", dialog);
    screenshot("trend_detail_content", dialog->findChild<QWidget *>("detailContent"));

    // An empty list still shows its box, with nothing in it.
    dialog->close();
    // A list that is present but empty differs from no list at all: the bare record above gets no
    // box.
    r.recommendationDetails = QStringList {};
    dialog = tr::showProductDetailDialog(screen, r);
    // Looked up again in the new dialog, because the earlier pointer belongs to the closed one.
    box = dialog->findChild<QFrame *>("recommendationDetailsBox");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->findChildren<QWidget *>("detailLine").isEmpty());
}

TEST_F(TrendDetailDialog, ShareOnlyReportsAndUpdateClosesBeforeTheLoadingView)
{
    HSXuHuongScreen *screen = openScreenWithResults();
    ASSERT_FALSE(screen->state().overallResults.isEmpty());
    // A copy, so the check after sharing compares with the record as it was before.
    const ProductTrendResult first = screen->state().overallResults.first();

    // The card opens the detail of its own record.
    clickCard(screen->body(), 0);
    ui::BarrierDialog *dialog = shownDialog("productDetailDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), *first.productName);

    // Shares twice, since the first click must leave the dialog open and its button usable.
    for (int i = 0; i < 2; ++i) {
        click(dialog->findChild<QPushButton *>("shareProductButton"));
        EXPECT_EQ(nav->lastSnackBarText(), "Đã chia sẻ thông tin sản phẩm thành công");
        EXPECT_EQ(nav->lastSnackBarColor(), tr::TrendGreen);
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    }
    // Sharing must not touch the results.
    EXPECT_EQ(screen->state().overallResults.first().productId, first.productId);

    // Starts as true, so the test also fails if no redraw in the loading state ever comes.
    bool dialogShownAtLoading = true;
    // Becomes null by itself when the dialog is deleted, so the handler can ask about it at any
    // time.
    QPointer<ui::BarrierDialog> watched(dialog);
    // Connected before the click, because the loading redraw is expected during the click itself:
    // the flag is checked right after it, without waiting.
    QObject::connect(screen, &HSXuHuongScreen::redrawn, screen, [&] {
        if (screen->state().isLoading)
            dialogShownAtLoading = watched && watched->isVisible();
    });
    click(dialog->findChild<QPushButton *>("updateForecastButton"));
    EXPECT_FALSE(dialogShownAtLoading);
    // The new forecast arrives later. Both the end of loading and the message are awaited, as one
    // alone would not show that the update succeeded.
    EXPECT_TRUE(waitUntil([&] {
        return !screen->state().isLoading
            && nav->lastSnackBarText() == QStringLiteral("Đã cập nhật dự báo thành công");
    }));
}

} // namespace
} // namespace vx::test::trends
