#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace vx::ui {

// What a chart card draws, computed apart from any widget so the figures
// behind every slice, point, label and range can be checked on their own.

// One legend line of a pie, and its slice when `drawn` (a zero value is
// listed but has no slice).
struct PieSliceModel {
    QString name;
    int value = 0;
    QColor colour;
    // The value's share of the pie's total ("33.3%").
    QString label;
    bool drawn = false;
    QString legendText() const { return name + QStringLiteral(": ") + QString::number(value); }
};

struct PieChartModel {
    QString title;
    QString chartKey;
    QList<PieSliceModel> slices;
    int total = 0;
    // Radial thickness of the ring; the hole takes what the drawing area's
    // shorter side leaves.
    static constexpr qreal Thickness = 100;
    // Gap between neighbouring slices.
    static constexpr qreal SliceGap = 2;
    static qreal outerRadius(QSizeF area);
    static qreal holeRadius(QSizeF area);
    QList<PieSliceModel> drawnSlices() const;
};

struct LineSeriesModel {
    QString name;
    QColor colour;
    QList<QPointF> points;
};

struct LineChartModel {
    QString title;
    QString chartKey;
    QList<LineSeriesModel> series;
    qreal xMax = 0;
    qreal yMax = 1;
    // Bottom labels by whole position; positions without one stay bare.
    QMap<int, QString> bottomLabels;
    // The tooltip of each position.
    QStringList tips;
    static constexpr qreal Smoothness = 0.35;
};

struct BarGroupModel {
    QString name;
    QList<int> values;
    QString tip;
};

struct BarChartModel {
    QString title;
    QString chartKey;
    QStringList setNames;
    QList<QColor> setColours;
    QList<BarGroupModel> groups;
    qreal yMax = 1;
    qreal gridStep = 20;
    static constexpr qreal BarWidth = 16;
    static constexpr qreal BarGap = 2;
    static constexpr qreal CornerRadius = 4;
};

// A curve through `points` (ascending x) made of cubic pieces whose tangents
// are `smoothness` × half the neighbours' difference, sampled `steps` times
// per piece; the given points are all on it.
QList<QPointF> smoothCurve(const QList<QPointF> &points, qreal smoothness, int steps = 12);

// The smallest of 1, 2 and 5 times a power of ten that is at least `rough`,
// and never below 1: the spacing of whole-number axis labels and grids.
qreal niceChartStep(qreal rough);

// `step` itself while `span` holds at most `maxLines` of it; otherwise the
// smallest 1, 2 or 5 times a power of ten multiple of it that does, so a
// grid's line count stays bounded whatever the values' magnitude.
qreal boundedGridStep(qreal span, qreal step, int maxLines = 40);

// value ÷ total × 100 with one decimal, halves away from zero, and "%".
QString shareText(int value, int total);

} // namespace vx::ui
