/*
 * Works out the figures and geometry behind the charts without touching a widget: ring radii, the
 * slices to draw, a smoothed curve and axis spacings. The functions keep no state between calls.
 * The two spacing functions answer zero, negative or non-finite input with a usable step.
 */
#include "ui/chart_models.h"

#include <algorithm>
#include <cmath>

#include "core/report_figures.h"

namespace vx::ui {

qreal PieChartModel::outerRadius(QSizeF area)
{
    return std::max<qreal>(0, std::min(area.width(), area.height()) / 2);
}

qreal PieChartModel::holeRadius(QSizeF area)
{
    // A shorter side of 300 gives an outer radius of 150 and a hole of 50; at 200 or less the hole
    // is 0 and the ring closes into a disc.
    return std::max<qreal>(0, outerRadius(area) - Thickness);
}

QList<PieSliceModel> PieChartModel::drawnSlices() const
{
    QList<PieSliceModel> out;
    for (const PieSliceModel &slice : slices)
        if (slice.drawn)
            out << slice;
    return out;
}

QList<QPointF> smoothCurve(const QList<QPointF> &points, qreal smoothness, int steps)
{
    const qsizetype n = points.size();
    if (n < 3 || steps < 1)
        return points;
    // Tangent at each point: none at the first, half the neighbours'
    // difference after it (the last point's "next" is itself).
    QList<QPointF> tangent(n);
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF next = points.at(std::min(i + 1, n - 1));
        tangent[i] = (next - points.at(i - 1)) / 2 * smoothness;
    }
    QList<QPointF> out;
    out.reserve((n - 1) * steps + 1);
    out << points.first();
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF p0 = points.at(i - 1);
        const QPointF p3 = points.at(i);
        const QPointF p1 = p0 + tangent.at(i - 1);
        const QPointF p2 = p3 - tangent.at(i);
        for (int s = 1; s <= steps; ++s) {
            const qreal t = qreal(s) / steps;
            const qreal u = 1 - t;
            QPointF p = u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
            // Keep x ascending whatever the control points do.
            p.setX(std::clamp(p.x(), p0.x(), p3.x()));
            // The last sample of a piece is the given point itself, so rounding cannot move it.
            out << (s == steps ? p3 : p);
        }
    }
    return out;
}

qreal niceChartStep(qreal rough)
{
    // The negated test also catches NaN, which fails every comparison.
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    // For 30 the power is 10, and 10 and 20 are too small, so the result is 50.
    const qreal power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const qreal factor : { 1.0, 2.0, 5.0, 10.0 })
        if (factor * power >= rough)
            return std::max<qreal>(1, factor * power);
    return std::max<qreal>(1, 10 * power);
}

qreal boundedGridStep(qreal span, qreal step, int maxLines)
{
    if (!(step > 0) || !std::isfinite(step))
        return 1;
    if (!(span > 0) || !std::isfinite(span) || maxLines < 1)
        return step;
    // With span 1000, step 20 and 40 lines, 1000 / 800 = 1.25 rounds up to 2, giving a step of 40.
    return step * niceChartStep(span / (step * maxLines));
}

QString shareText(int value, int total)
{
    return vx::ReportFigures::percentText(value, total);
}

} // namespace vx::ui
