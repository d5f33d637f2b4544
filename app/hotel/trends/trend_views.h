#pragma once

// The widgets of the trend screens: the statistic, metric and
// recommendation items and the future-forecast view. Their line charts are
// made by trendCharts() (trend_charts.h).

#include <QColor>
#include <QDate>
#include <QFrame>
#include <QIcon>
#include <QPen>
#include <QString>

class QLabel;

#include "hotel/trends/trend_run.h"

namespace vx::hotel::trends {

// Off in tests: a chart then shows its final picture at once.
void setTrendChartAnimations(bool on);
bool trendChartAnimations();

// The icons of the trend screens ("trending_up", "analytics", "gear",
// "share", "verified", "swap_vert", "refresh") in one colour.
QIcon trendIcon(const QString &name, const QColor &colour, int size = 24);

// `colour` at opacity `alpha`.
QColor trendTint(QColor colour, qreal alpha);

// The pen a series' line is drawn with: its tint and width, dashed 5 by 5
// pixels where it is dashed.
QPen trendSeriesPen(const TrendSeriesModel &series);

// Left labels at a readable spacing: about five over the drawn range.
qreal trendLabelStep(qreal yMin, qreal yMax);

struct TrendTipLine {
    QString text;
    QColor colour;
};
// What a touch at `x` shows: for each series with a point at that whole
// position, its tooltip line in the series colour, in series order.
QList<TrendTipLine> trendTipLines(const TrendChartModel &model, qreal x);

// A label of `px` pixels in `colour`, bold or not.
QLabel *trendTextLabel(
    const QString &text, int px, bool bold, const QColor &colour, QWidget *parent = nullptr);

// A small grey label above a larger bold value in `colour`.
QWidget *statisticItem(
    const QString &label, const QString &value, const QColor &colour, QWidget *parent = nullptr);
// The icon in a tinted circle, the value and the label under it.
QWidget *metricItem(const QString &label, const QString &value, const QString &icon,
    const QColor &colour, QWidget *parent = nullptr);
// A dot in `colour` beside the wrapping text.
QWidget *recommendationItem(const QString &text, const QColor &colour, QWidget *parent = nullptr);

// The "Dự báo tương lai" view: a fresh picture from `random` each time.
QWidget *buildFutureForecastView(
    TrendRandom &random, const QDate &today, QWidget *parent = nullptr);

} // namespace vx::hotel::trends
