/*
 * Checks the director charts at two levels: the plain models worked out from report data (slices,
 * points, groups, axis tops, tips) and the Qt Charts cards built from such data. The model tests
 * compare exact numbers without building a card. The card tests call the build functions, cast the
 * returned widget to its card type and read the values back from the Qt series and axes. A card
 * must be shown and its events processed before it is grabbed or its plot area measured, since
 * layout happens there. Widgets are held in unique_ptr, so they go at the end of their scope.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>
#include <QTextDocument>
#include <QValueAxis>
#include <cmath>
#include <memory>

#include "projects/director/director_charts.h"
#include "ui/chart_views.h"

using vx::CategoryEntry;
using vx::DailyReportEntry;
using vx::DepartmentPerformance;

namespace {

// Offset 15 gives "2024-04-16T00:00:00.000". addDays carries over the month end, so offsets from
// 30 on fall in May.
QString ngayOf(int dayOffset)
{
    return QDate(2024, 4, 1).addDays(dayOffset).toString("yyyy-MM-dd") + "T00:00:00.000";
}

// The days share the same counts, by default 2 reports and 1 issue. A test can then raise one day
// and know that a different value in the result came from it.
QList<DailyReportEntry> days(int count, int reports = 2)
{
    QList<DailyReportEntry> out;
    for (int i = 0; i < count; ++i)
        out << DailyReportEntry { ngayOf(i), reports, 1 };
    return out;
}

} // namespace

TEST(DirectorChartModels, PieSharesColoursAndZeroSlices)
{
    const auto third = vx::director::pieChartModel("Tỉ lệ vấn đề được giải quyết",
        { { "Đã giải quyết", 1 }, { "Chưa giải quyết", 2 } }, "issueResolutionChart");
    ASSERT_EQ(third.drawnSlices().size(), 2);
    // 2 of 3 is 66.66... %, so "66.7%" shows that shares are rounded to one decimal and not cut
    // off.
    EXPECT_EQ(third.slices.at(0).label, "33.3%");
    EXPECT_EQ(third.slices.at(1).label, "66.7%");
    EXPECT_EQ(third.slices.at(0).colour, QColor(0x66BB6A));
    EXPECT_EQ(third.slices.at(1).colour, QColor(0xEF5350));

    // All solved: one ring of 100.0%, the zero entry still listed.
    const auto solved = vx::director::pieChartModel("Tỉ lệ vấn đề được giải quyết",
        { { "Đã giải quyết", 4 }, { "Chưa giải quyết", 0 } }, "issueResolutionChart");
    ASSERT_EQ(solved.drawnSlices().size(), 1);
    EXPECT_EQ(solved.drawnSlices().at(0).label, "100.0%");
    EXPECT_EQ(solved.slices.at(1).legendText(), "Chưa giải quyết: 0");
    EXPECT_FALSE(solved.slices.at(1).drawn);

    // Nothing at all: both listed, no slice, no label made of 0 ÷ 0.
    const auto none = vx::director::pieChartModel("Tỉ lệ vấn đề được giải quyết",
        { { "Đã giải quyết", 0 }, { "Chưa giải quyết", 0 } }, "issueResolutionChart");
    EXPECT_TRUE(none.drawnSlices().isEmpty());
    EXPECT_EQ(none.slices.size(), 2);

    // Seven entries are enough to run past the colours of both charts. The topic chart is back at
    // its first colour with entry 6, the issue chart already with entry 5, so the two do not share
    // one colour list.
    QList<CategoryEntry> seven;
    for (int i = 0; i < 7; ++i)
        seven << CategoryEntry { QString::number(i), 1 };
    const auto topics = vx::director::pieChartModel("Chủ đề báo cáo", seven, "phanLoaiChart");
    EXPECT_EQ(topics.slices.at(6).colour, QColor(0x42A5F5));
    EXPECT_EQ(topics.slices.at(6).colour, topics.slices.at(0).colour);
    const auto issues = vx::director::pieChartModel("Phân loại vấn đề", seven, "issueTypeChart");
    EXPECT_EQ(issues.slices.at(0).colour, QColor(0xFF7043));
    EXPECT_EQ(issues.slices.at(5).colour, QColor(0xFF7043));
    // An entry with an empty name is kept as it is; its legend text then starts with the colon.
    EXPECT_EQ(vx::director::pieChartModel("Chủ đề báo cáo", { { "", 12 } }, "k")
                  .slices.at(0)
                  .legendText(),
        ": 12");

    // The ring is 100 thick; the hole takes the rest of the shorter side.
    EXPECT_EQ(vx::ui::PieChartModel::holeRadius(QSizeF(500, 250)), 25);
    // Half the shorter side less the ring: 250 / 2 - 100 = 25 above. Here 150 / 2 - 100 would be
    // -25, so the radius is held at 0.
    EXPECT_EQ(vx::ui::PieChartModel::holeRadius(QSizeF(150, 150)), 0);
}

TEST(DirectorChartModels, LineKeepsTheLastThirtyDaysAndLabelsEveryFifth)
{
    // Of 45 days the last thirty are days 15 to 44. The raised day 40 must therefore land at x =
    // 40 - 15 = 25, which shows both that the early days were cut and that x counts from the first
    // kept day.
    QList<DailyReportEntry> series = days(45);
    series[40].reports = 10;
    const auto model = vx::director::lineChartModel(series);
    ASSERT_EQ(model.series.size(), 2);
    ASSERT_EQ(model.series.at(0).points.size(), 30);
    EXPECT_EQ(model.series.at(0).points.first(), QPointF(0, 2));
    EXPECT_EQ(model.series.at(1).points.last(), QPointF(29, 1));
    EXPECT_EQ(model.series.at(0).points.at(25), QPointF(25, 10));
    EXPECT_EQ(model.xMax, 29);
    // The axis ends at 1.2 times the largest value: 10 * 1.2 = 12.
    EXPECT_DOUBLE_EQ(model.yMax, 12);
    // Kept element k is day 15 + k: 04/16 first.
    QMap<int, QString> labels;
    // Labels stand at 0, 5, ... 25. Comparing the whole map below also proves that no other point
    // has one, not even the last at 29.
    for (int k = 0; k < 30; k += 5)
        labels.insert(k, QDate(2024, 4, 16).addDays(k).toString("MM/dd"));
    EXPECT_EQ(model.bottomLabels, labels);
    EXPECT_EQ(model.bottomLabels.value(0), "04/16");
    EXPECT_EQ(model.series.at(0).name, "Số báo cáo");
    EXPECT_EQ(model.series.at(1).name, "Số vấn đề");
    EXPECT_EQ(model.series.at(0).colour, QColor(0x2196F3));

    // A single day leaves the model with xMax 0. Widening that to a span that can be drawn is the
    // card's work, checked in the card test further down.
    const auto single = vx::director::lineChartModel({ { "2024-05-13T00:00:00.000", 3, 0 } });
    EXPECT_EQ(single.xMax, 0);
    EXPECT_EQ(single.series.at(0).points, (QList<QPointF> { QPointF(0, 3) }));
    EXPECT_EQ(single.bottomLabels.value(0), "05/13");
    EXPECT_TRUE(std::isfinite(single.yMax));
}

TEST(DirectorChartModels, BarDrawsTheFirstTenDepartments)
{
    // Department i has 30 - i reports, so the input is in falling order and the first ten are BP0
    // to BP9. BP0 has as many issues as reports, which gives the pair 30, 30 and a top of 30 * 1.2
    // = 36.
    QList<DepartmentPerformance> series;
    for (int i = 0; i < 12; ++i)
        series << DepartmentPerformance { QString("BP%1").arg(i), 30 - i, i == 0 ? 30 : 3, 0 };
    const auto model = vx::director::barChartModel(series);
    ASSERT_EQ(model.groups.size(), 10);
    EXPECT_EQ(model.groups.last().name, "BP9");
    EXPECT_EQ(model.groups.first().values, (QList<int> { 30, 30 }));
    EXPECT_DOUBLE_EQ(model.yMax, 36);
    EXPECT_EQ(model.gridStep, 20);
    EXPECT_EQ(model.setNames, (QStringList { "Tổng báo cáo", "Vấn đề" }));
    EXPECT_EQ(model.setColours, (QList<QColor> { QColor(0x42A5F5), QColor(0xEF5350) }));
}

TEST(DirectorChartModels, TipsShowOutsideNamesAsWritten)
{
    // A tip is shown as the toolkit reads it: what a reader sees is the
    // document's plain text.
    const auto shown = [](const QString &tip) {
        // Qt tool tips make the same choice through mightBeRichText. Unescaped markup would lose
        // its tags here, and a tip escaped but not taken for rich text would show its entities as
        // letters.
        QTextDocument document;
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        return document.toPlainText();
    };
    // Each name can break a tip in its own way: a real tag, place markers that a later
    // QString::arg would fill in, a bare ampersand, and comparison signs that look like a tag.
    for (const QString &name : { QStringLiteral("<b>Kho</b> A"), QStringLiteral("Kho %2 và %1"),
             QStringLiteral("R&D"), QStringLiteral("A < B > C") }) {
        SCOPED_TRACE(name.toStdString());
        const auto bars = vx::director::barChartModel({ DepartmentPerformance { name, 7, 3, 0 } });
        EXPECT_EQ(shown(bars.groups.at(0).tip),
            name + QString::fromUtf8("\nTổng báo cáo: 7\nVấn đề: 3"));
        const auto line = vx::director::lineChartModel({ DailyReportEntry { name, 4, 1 } });
        EXPECT_EQ(shown(line.tips.at(0)), name + QString::fromUtf8("\nSố báo cáo: 4\nSố vấn đề: 1"));
    }
}

TEST(DirectorChartModels, SmoothCurvePassesThroughEveryPoint)
{
    const QList<QPointF> points { { 0, 1 }, { 1, 5 }, { 2, 2 }, { 3, 2 } };
    const QList<QPointF> curve = vx::ui::smoothCurve(points, 0.35, 10);
    // Three gaps of 10 steps plus the starting point make 31, so the given points sit at indexes
    // 0, 10, 20 and 30.
    ASSERT_EQ(curve.size(), 31);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(curve.at(i * 10), points.at(i));
    // x may stand still but not go back, or the smoothed line would bend back over an earlier day.
    for (qsizetype i = 1; i < curve.size(); ++i)
        EXPECT_GE(curve.at(i).x(), curve.at(i - 1).x());
}

TEST(DirectorChartCards, EmptySeriesHaveNoCardAndCardsDrawTheirModels)
{
    std::unique_ptr<QWidget> empty(
        vx::director::buildPieChart("Chủ đề báo cáo", {}, "phanLoaiChart"));
    EXPECT_EQ(empty->size(), QSize(0, 0));
    EXPECT_EQ(qobject_cast<vx::ui::ChartCard *>(empty.get()), nullptr);
    // The temporary unique_ptr owns the widget until the comparison is done, then deletes it.
    EXPECT_EQ(qobject_cast<vx::ui::ChartCard *>(
                  std::unique_ptr<QWidget>(vx::director::buildLineChart({})).get()),
        nullptr);
    EXPECT_EQ(qobject_cast<vx::ui::ChartCard *>(
                  std::unique_ptr<QWidget>(vx::director::buildBarChart({})).get()),
        nullptr);

    std::unique_ptr<QWidget> pieWidget(vx::director::buildPieChart("Tỉ lệ vấn đề được giải quyết",
        { { "Đã giải quyết", 2 }, { "Chưa giải quyết", 0 } }, "issueResolutionChart"));
    auto *pie = qobject_cast<vx::ui::RingPieCard *>(pieWidget.get());
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->height(), 300);
    EXPECT_EQ(pie->view()->objectName(), "issueResolutionChart");
    // The zero entry has no slice in the Qt series, yet the legend still lists it.
    ASSERT_EQ(pie->series()->count(), 1);
    EXPECT_EQ(pie->series()->slices().at(0)->label(), "100.0%");
    EXPECT_EQ(pie->legendTexts(), (QStringList { "Đã giải quyết: 2", "Chưa giải quyết: 0" }));
    EXPECT_EQ(pie->chart()->animationDuration(), 150);

    // One day: a span to draw over, no NaN anywhere.
    std::unique_ptr<QWidget> lineWidget(
        vx::director::buildLineChart({ { "2024-05-13T00:00:00.000", 3, 1 } }));
    auto *line = qobject_cast<vx::ui::SmoothLineCard *>(lineWidget.get());
    ASSERT_TRUE(line);
    line->resize(600, 350);
    line->show();
    QApplication::processEvents();
    EXPECT_EQ(line->axisX()->min(), 0);
    // The only point is at x = 0. The axis must still end above 0, as a range from 0 to 0 has no
    // width to draw over.
    EXPECT_GT(line->axisX()->max(), 0);
    EXPECT_DOUBLE_EQ(line->axisY()->max(), 3.6);
    EXPECT_FALSE(line->grab().isNull());
    EXPECT_TRUE(std::isfinite(line->chart()->plotArea().width()));

    QList<DepartmentPerformance> twelve;
    for (int i = 0; i < 12; ++i)
        twelve << DepartmentPerformance { QString("BP%1").arg(i), 12 - i, 1, 0 };
    std::unique_ptr<QWidget> barWidget(vx::director::buildBarChart(twelve));
    auto *bar = qobject_cast<vx::ui::GroupedBarCard *>(barWidget.get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->series()->barSets().size(), 2);
    EXPECT_EQ(bar->series()->barSets().at(0)->count(), 10);
    EXPECT_DOUBLE_EQ(bar->axisY()->max(), 14.4);
    // Grid lines come from a second axis without labels, while the labelled axis draws none. Both
    // must end at the same value (12 * 1.2 = 14.4), or a line would not stand at the height it
    // marks.
    EXPECT_DOUBLE_EQ(bar->gridAxis()->max(), 14.4);
    EXPECT_EQ(bar->gridAxis()->tickInterval(), 20);
    EXPECT_TRUE(bar->gridAxis()->isGridLineVisible());
    EXPECT_FALSE(bar->gridAxis()->labelsVisible());
    EXPECT_FALSE(bar->axisY()->isGridLineVisible());
}

TEST(DirectorCharts, BarLabelsTakeAFewRoundStepsWhateverTheCounts)
{
    // Largest total -> the labelled values (0 up to 1.2 times it).
    struct Case {
        int largest;
        QList<int> labels;
    };
    // The last label is the highest step within 1.2 times the total: 12 reaches 14.4, so steps of
    // 5 stop at 10; 16 reaches 19.2, so 15 is still in and 20 is not.
    for (const Case &c : { Case { 3, { 0, 1, 2, 3 } }, Case { 12, { 0, 5, 10 } },
             Case { 16, { 0, 5, 10, 15 } }, Case { 2000, { 0, 500, 1000, 1500, 2000 } } }) {
        std::unique_ptr<QWidget> widget(vx::director::buildBarChart(
            { DepartmentPerformance { "BP", c.largest, 1, 0 } }));
        auto *bar = qobject_cast<vx::ui::GroupedBarCard *>(widget.get());
        ASSERT_TRUE(bar);
        QList<int> labels;
        // Walks the ticks as the axis places them, from the anchor by the interval. The 1e-9 keeps
        // a last tick that equals the top but comes out slightly above it in floating point.
        for (qreal v = bar->axisY()->tickAnchor(); v <= bar->axisY()->max() + 1e-9;
             v += bar->axisY()->tickInterval())
            labels << int(v);
        EXPECT_EQ(labels, c.labels) << c.largest;
        EXPECT_EQ(bar->gridAxis()->tickInterval(), 20);
    }
    std::unique_ptr<QWidget> many(vx::director::buildBarChart(
        { DepartmentPerformance { "Bệnh viện B", 2000, 400, 0 },
            DepartmentPerformance { "Kho A", 1200, 90, 0 } }));
    many->resize(700, 350);
    many->show();
    QApplication::processEvents();
    // The pictures are for looking at: nothing is asserted on them or on whether saving worked.
    many->grab().save(QStringLiteral(VX_BINARY_DIR "/director_bar_chart_2000.png"));
    std::unique_ptr<QWidget> few(vx::director::buildBarChart(
        { DepartmentPerformance { "Bệnh viện B", 9, 4, 0 }, DepartmentPerformance { "Kho A", 5, 1, 0 } }));
    few->resize(700, 350);
    few->show();
    QApplication::processEvents();
    few->grab().save(QStringLiteral(VX_BINARY_DIR "/director_bar_chart_9.png"));
}
