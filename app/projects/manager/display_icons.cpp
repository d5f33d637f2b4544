/*
 * Draws line icons with QPainter strokes instead of loading image resources. displayPixmap
 * prepares a transparent pixmap, a 24-unit grid and one round pen, then a switch adds the strokes
 * of the requested glyph; displayIcon wraps that pixmap. Nothing is cached, so each call paints
 * again. As QPixmap is involved, a QGuiApplication must exist first.
 */
#include "projects/manager/display_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace vx::manager {

QPixmap displayPixmap(DisplayGlyph glyph, const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it must be cleared before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 24-unit grid.
    p.scale(size / 24.0, size / 24.0);
    // The width is in grid units and scales with the icon: 2 pixels at size 24, 4 at size 48.
    QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Without a brush, open paths such as the refresh arrow's head stay lines instead of being
    // filled.
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case DisplayGlyph::Dashboard:
        p.drawRect(QRectF(3, 3, 8, 10));
        p.drawRect(QRectF(13, 3, 8, 6));
        p.drawRect(QRectF(13, 11, 8, 10));
        p.drawRect(QRectF(3, 15, 8, 6));
        break;
    case DisplayGlyph::Clock:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case DisplayGlyph::Refresh: {
        // drawArc counts sixteenths of a degree, counter-clockwise from three o'clock. From 60°
        // the arc sweeps 290° to 350°, leaving a 70° gap at the upper right for the arrow head.
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(20, 3);
        head.lineTo(20, 9);
        head.lineTo(14, 9);
        p.drawPath(head);
        break;
    }
    case DisplayGlyph::FolderOpen: {
        QPainterPath path;
        path.moveTo(3, 19);
        path.lineTo(3, 5);
        path.lineTo(9, 5);
        path.lineTo(11, 7);
        path.lineTo(19, 7);
        path.lineTo(19, 10);
        p.drawPath(path);
        QPainterPath front;
        front.moveTo(3, 19);
        front.lineTo(6, 10);
        front.lineTo(22, 10);
        front.lineTo(19, 19);
        front.closeSubpath();
        p.drawPath(front);
        break;
    }
    case DisplayGlyph::PhotoLibrary:
        p.drawRect(QRectF(7, 3, 14, 14));
        p.drawPolyline(QPolygonF({ QPointF(3, 7), QPointF(3, 21), QPointF(17, 21) }));
        p.drawPolyline(QPolygonF({ QPointF(9, 15), QPointF(12.5, 10), QPointF(15, 13),
            QPointF(16.5, 11.5), QPointF(19, 15) }));
        break;
    case DisplayGlyph::BrokenImage:
        p.drawPolyline(QPolygonF({ QPointF(3, 13), QPointF(3, 3), QPointF(21, 3), QPointF(21, 11),
            QPointF(17, 14), QPointF(13, 11), QPointF(9, 14), QPointF(3, 10) }));
        // This jagged edge runs 4 units below the upper piece's at x = 9, 13, 17 and 21, so a gap
        // remains between the 2-unit strokes.
        p.drawPolyline(QPolygonF({ QPointF(3, 15), QPointF(9, 18), QPointF(13, 15), QPointF(17, 18),
            QPointF(21, 15), QPointF(21, 21), QPointF(3, 21), QPointF(3, 15) }));
        break;
    case DisplayGlyph::Analytics:
        p.drawRect(QRectF(3, 3, 18, 18));
        p.drawLine(QPointF(8, 17), QPointF(8, 12));
        p.drawLine(QPointF(12, 17), QPointF(12, 7));
        p.drawLine(QPointF(16, 17), QPointF(16, 10));
        break;
    case DisplayGlyph::Location: {
        QPainterPath pin;
        pin.moveTo(12, 22);
        pin.cubicTo(6, 15, 5, 12, 5, 9);
        // arcTo takes whole degrees, unlike drawArc. It starts at (5, 9), where the curve ended,
        // and the negative sweep goes clockwise over the top to (19, 9).
        pin.arcTo(QRectF(5, 2, 14, 14), 180, -180);
        pin.cubicTo(19, 12, 18, 15, 12, 22);
        p.drawPath(pin);
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        break;
    }
    case DisplayGlyph::List:
        for (int y : { 6, 12, 18 }) {
            // The pen's round cap turns a single point into a dot 2 units wide.
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        break;
    case DisplayGlyph::Camera:
        p.drawRoundedRect(QRectF(2, 7, 20, 14), 2, 2);
        p.drawPolyline(
            QPolygonF({ QPointF(8, 7), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(16, 7) }));
        p.drawEllipse(QPointF(12, 14), 4, 4);
        break;
    case DisplayGlyph::PieChart:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 3), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(20, 16));
        break;
    case DisplayGlyph::CheckCircle:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawPolyline(QPolygonF({ QPointF(8, 12), QPointF(11, 15), QPointF(16, 9) }));
        break;
    case DisplayGlyph::Person:
        p.drawEllipse(QPointF(12, 8), 4, 4);
        // Only the upper half of the ellipse is drawn: shoulders from (20, 21) over y = 14 to (4,
        // 21).
        p.drawArc(QRectF(4, 14, 16, 14), 0, 180 * 16);
        break;
    case DisplayGlyph::Building:
        p.drawRect(QRectF(5, 3, 14, 18));
        for (int y : { 7, 11, 15 }) {
            p.drawPoint(QPointF(9, y));
            p.drawPoint(QPointF(15, y));
        }
        break;
    case DisplayGlyph::Category:
        p.drawPolygon(QPolygonF({ QPointF(12, 3), QPointF(17, 10), QPointF(7, 10) }));
        p.drawEllipse(QPointF(7, 17), 4, 4);
        p.drawRect(QRectF(13, 13, 8, 8));
        break;
    case DisplayGlyph::DragHandle:
        p.drawLine(QPointF(5, 10), QPointF(19, 10));
        p.drawLine(QPointF(5, 14), QPointF(19, 14));
        break;
    case DisplayGlyph::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    return pixmap;
}

// The icon holds this one pixmap, and QIcon shrinks pixmaps but doesn't enlarge them, so size
// should cover the largest use.
QIcon displayIcon(DisplayGlyph glyph, const QColor &color, int size)
{
    return QIcon(displayPixmap(glyph, color, size));
}

} // namespace vx::manager
