/*
 * Turns a zone's corner list into one path and uses it to fill, outline or clip. Both painters and
 * the clipper build that path with zoneOutline, so the area they fill and the area the clip lets
 * through agree. Corner lists travel as shared pointers, and shouldRepaint goes by the identity of
 * the list. A missing or empty list draws nothing.
 */
#include "maps/zone_painters.h"

#include <QPainter>

#include "maps/map_geometry.h"

namespace vx::maps {

namespace {
const QColor MarkerRed(0xF4, 0x43, 0x36);
const QList<QPointF> NoPoints;

// A null pointer reads as the empty list, so callers test only the size. The reference is good
// only while `points` holds its list.
const QList<QPointF> &listOf(const PointList &points)
{
    return points ? *points : NoPoints;
}
} // namespace

PointList makePointList(QList<QPointF> points)
{
    return std::make_shared<const QList<QPointF>>(std::move(points));
}

QPainterPath zoneOutline(const QList<QPointF> &points, bool closed)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    if (points.isEmpty())
        return path;
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    if (closed)
        path.closeSubpath();
    return path;
}

ZoneAreaPainter::ZoneAreaPainter(PointList points, QColor color, bool isSelected, bool isDrawing)
    : m_points(std::move(points))
    , m_color(color)
    , m_isSelected(isSelected)
    , m_isDrawing(isDrawing)
{
}

void ZoneAreaPainter::paint(QPainter &painter, QSizeF) const
{
    const QList<QPointF> &points = listOf(m_points);
    if (points.isEmpty())
        return;
    // While drawing, two corners stay an open line and the third closes the shape; a zone that is
    // not being drawn is closed whatever its count.
    const bool closed = !(m_isDrawing && points.size() < 3);
    const QPainterPath path = zoneOutline(points, closed);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, m_color);
    if (m_isSelected)
        painter.strokePath(path, QPen(Qt::white, 3));
    if (m_isSelected || m_isDrawing) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarkerRed);
        for (const QPointF &p : points)
            painter.drawEllipse(p, 5.0, 5.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(MarkerRed, 2));
        // Edges between neighbours: four corners give 0-1, 1-2 and 2-3 here, and the closing 3-0
        // comes below.
        for (qsizetype i = 0; i + 1 < points.size(); ++i)
            painter.drawLine(points[i], points[i + 1]);
        if (closed && points.size() > 1)
            painter.drawLine(points.last(), points.first());
    }
    painter.restore();
}

bool ZoneAreaPainter::shouldRepaint(const ZoneAreaPainter &previous) const
{
    // Compares the pointers, not the corners: an equal list from a second makePointList call still
    // repaints.
    return !(previous.m_points == m_points && previous.m_color == m_color
        && previous.m_isSelected == m_isSelected && previous.m_isDrawing == m_isDrawing);
}

ReportZoneAreaPainter::ReportZoneAreaPainter(PointList points, QColor color)
    : m_points(std::move(points))
    , m_color(color)
{
}

void ReportZoneAreaPainter::paint(QPainter &painter, QSizeF) const
{
    const QList<QPointF> &points = listOf(m_points);
    if (points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(zoneOutline(points), m_color);
    painter.restore();
}

bool ReportZoneAreaPainter::shouldRepaint(const ReportZoneAreaPainter &previous) const
{
    return !(previous.m_points == m_points && previous.m_color == m_color);
}

bool ReportZoneAreaPainter::hitTest(QPointF position) const
{
    const QList<QPointF> &points = listOf(m_points);
    if (points.size() < 3)
        return false;
    // Even-odd differs from the winding fill where an outline crosses itself: the middle of a
    // five-pointed star is painted but not hit.
    return evenOddContains(position, points);
}

ZoneClipper::ZoneClipper(PointList points)
    : m_points(std::move(points))
{
}

QPainterPath ZoneClipper::getClip(QSizeF) const
{
    return zoneOutline(listOf(m_points));
}

} // namespace vx::maps
