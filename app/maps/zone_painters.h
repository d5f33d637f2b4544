#pragma once

// The drawing objects of zones: immutable values made anew on every build
// of a zone layer. Points are pixels in the frame of their floor box.

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <memory>

class QPainter;

namespace vx::maps {

// Shared so that "the same list" can be told from an equal one.
using PointList = std::shared_ptr<const QList<QPointF>>;
PointList makePointList(QList<QPointF> points);

// The outline through the points, closed unless told otherwise; filled
// under the non-zero winding rule.
QPainterPath zoneOutline(const QList<QPointF> &points, bool closed = true);

// The editor's painter: the zone's fill; a white outline when selected; red
// corner dots and edges when selected or while the polygon is being drawn.
// Its whole box counts as hit; the editor limits taps with ZoneClipper.
class ZoneAreaPainter final {
public:
    ZoneAreaPainter(PointList points, QColor color, bool isSelected, bool isDrawing);

    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const ZoneAreaPainter &previous) const;

    const PointList &points() const { return m_points; }
    QColor color() const { return m_color; }
    bool isSelected() const { return m_isSelected; }
    bool isDrawing() const { return m_isDrawing; }

private:
    PointList m_points;
    QColor m_color;
    bool m_isSelected;
    bool m_isDrawing;
};

// The report map's painter: a plain closed fill; its hit test is even-odd.
class ReportZoneAreaPainter final {
public:
    ReportZoneAreaPainter(PointList points, QColor color);

    void paint(QPainter &painter, QSizeF size) const;
    bool shouldRepaint(const ReportZoneAreaPainter &previous) const;
    bool hitTest(QPointF position) const;

    const PointList &points() const { return m_points; }
    QColor color() const { return m_color; }

private:
    PointList m_points;
    QColor m_color;
};

// The editor's zone outline as a clip: empty without points, so the layer
// shows nothing and takes no tap.
class ZoneClipper final {
public:
    explicit ZoneClipper(PointList points);

    QPainterPath getClip(QSizeF size) const;
    bool contains(QPointF position) const { return getClip({}).contains(position); }

private:
    PointList m_points;
};

} // namespace vx::maps
