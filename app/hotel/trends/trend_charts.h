#pragma once

// The charts of the trend screens, drawn by the chart module (see
// ui/chart_cards.h): the screens make them here and know them as plain
// widgets; the module's line chart is TrendChartView
// (hotel/trends/trend_chart_view.h).

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QWidget;

namespace vx::hotel::trends {

struct CategorySlice;
struct KdPieSection;
struct KhoChartModel;
struct SingleBarChart;
struct TrendChartModel;

struct TrendChartLook {
    bool axes = false; // labels, grid and border
    bool tooltips = false;
    int rightMargin = 0; // room for the last bottom label
};

class TrendCharts {
public:
    // The lines of `model`; with tooltips a touch shows the lines of the
    // touched position in a white box.
    virtual QWidget *lineChart(
        const TrendChartModel &model, TrendChartLook look, QWidget *parent) const = 0;
    // See singleBarChart (trend_screen_parts.h).
    virtual QWidget *singleBarChart(const SingleBarChart &look, const QList<double> &values,
        double maxY, const QStringList &bottomLabels,
        const QList<std::pair<double, QString>> &leftLabels, QWidget *parent) const = 0;
    // The sales pie: a hole of 0.4, each slice titled outside it.
    virtual QWidget *salesPie(
        const QList<KdPieSection> &sections, const QString &name, QWidget *parent) const = 0;
    // The warehouse's daily bars: "Nhập" in `in` beside "Xuất" in `out`.
    virtual QWidget *stockDailyBars(
        const KhoChartModel &model, const QColor &in, const QColor &out, QWidget *parent) const = 0;
    // The pie with a hole, each labelled slice showing its share in white.
    virtual QWidget *categoryPie(const QList<CategorySlice> &slices, QWidget *parent) const = 0;

protected:
    ~TrendCharts() = default;
};

// The chart module's trend charts, the module opened on the first call; when
// it cannot be opened each chart is a text saying so.
const TrendCharts &trendCharts();

} // namespace vx::hotel::trends
