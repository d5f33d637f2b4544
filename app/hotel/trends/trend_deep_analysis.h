#pragma once

// The deep analysis dialog of the demand-trend screen: the seasonal, year
// comparison, category and correlation views over the last run's analyses,
// and the future-forecast view, in five tabs. The rows, colours and texts
// are worked out here apart from any widget.

#include <QColor>
#include <QList>
#include <QString>

#include "hotel/trends/trend_run.h"

class HSXuHuongScreen;
class QWidget;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel::trends {

// ---------------------------------------------------------------- season

struct SeasonalRow {
    QString month; // "Tháng 3"
    int monthIndex = 0;
    double avgSales = 0.0;
    QList<double> values;
};
// One row per "month_<1…12>" entry, by month; an empty list averages 0.
QList<SeasonalRow> seasonalRows(const SeasonalData &data);
// The orange line with dots and fill over months 1 … 12, from 0 up.
TrendChartModel seasonalChartModel(const QList<SeasonalRow> &rows);
// The fixed label of a month; "Không xác định" outside 1 … 12.
QString monthlyTrend(int month);

struct MonthFactor {
    QString name;
    double impact = 0.0; // percent
};
// The fixed factors of a month; months 3–6 and 8–10 draw a coin and, on
// heads, one "Yếu tố theo mùa" from [−5, 5).
QList<MonthFactor> monthlyInfluenceFactors(int month, TrendRandom &random);
// "+" above 0, one decimal, "%".
QString monthFactorText(double impact);

// ---------------------------------------------------------------- years

struct YearRow {
    int year = 0;
    OrderedMap<QString, double> monthData; // "1" … "12" -> growth in percent
};
// False when no analysis has filled the data: the tab then shows its
// insufficient-data text.
bool hasYearComparison(const YearOverYearData &data);
// The years of "yoyGrowth", ordered by their text.
QList<YearRow> yearRows(const YearOverYearData &data);
// Mean of the months present; 0 for none.
double yearAverageGrowth(const YearRow &row);
// Above 10 green, above 0 light green, 0 blue, from −10 orange, below red.
QColor growthColour(double growth);
// Blue, red, green, purple, orange, by position.
QColor yearColour(qsizetype index);
// One line per year over months 1 … 12 (0 for a missing month), fixed at
// −20 … 20 % with a grid every 5.
TrendChartModel yearChartModel(const QList<YearRow> &rows);

// ---------------------------------------------------------------- categories

struct CategoryRow {
    QString category;
    CategorySummary data;
};
// Largest total quantity first.
QList<CategoryRow> categoryRows(const CategoryData &data);
struct CategorySlice {
    QString category;
    double quantity = 0.0;
    QColor colour;
    bool labelled = true;
    QString share; // "12.5%"
};
// From the sixth row on, a share of at most 5 % is a grey slice without a
// label; every other row takes palette colour j mod 10. A total of 0 gives
// every share "0.0%".
QList<CategorySlice> categorySlices(const QList<CategoryRow> &rows);
const QList<QColor> &categoryPalette();
// Green for "Tăng", red for "Giảm", orange otherwise.
QColor categoryTrendColour(const QString &trend);
QString categoryAnalysis(const QString &name, const CategorySummary &data);

// ---------------------------------------------------------------- correlation

struct CorrelationRow {
    QString key;
    QString name;
    double value = 0.0;
    QString icon;
};
// The five fixed rows, in their order.
const QList<CorrelationRow> &correlationRows();
// On the absolute value: above 0.7 "Rất mạnh", 0.5 "Mạnh", 0.3 "Trung bình",
// 0.1 "Yếu", otherwise "Không đáng kể".
QString correlationStrength(double value);
QString correlationExplanation(const CorrelationRow &row);

// ---------------------------------------------------------------- views

QWidget *buildSeasonalAnalysisView(
    const SeasonalData &data, TrendRandom &random, QWidget *parent = nullptr);
QWidget *buildYearOverYearView(const YearOverYearData &data, QWidget *parent = nullptr);
QWidget *buildCategoryAnalysisView(const CategoryData &data, QWidget *parent = nullptr);
QWidget *buildCorrelationAnalysisView(QWidget *parent = nullptr);

// "Phân tích chuyên sâu" over the screen, on the tab last selected there.
vx::ui::BarrierDialog *showDeepAnalysisDialog(HSXuHuongScreen *screen);

} // namespace vx::hotel::trends
