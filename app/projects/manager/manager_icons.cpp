/*
 * Turns a glyph and a colour into a QIcon by painting strokes rather than loading an image.
 * glyphIcon prepares a transparent double-resolution pixmap, scales its painter so that 16 units
 * span the icon, and sets the pen; draw then issues the strokes of the one glyph asked for. The
 * painter is all they share, and draw relies on its scale and pen being set beforehand.
 */
#include "projects/manager/manager_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QtMath>

namespace vx::manager {
namespace {

// Drawn on a 16 x 16 grid.
void draw(QPainter &p, Glyph glyph)
{
    // There is no default branch: a value without a case would leave the pixmap fully transparent.
    switch (glyph) {
    case Glyph::Sync: {
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs
        // cover 30 to 180 and 210 to 360 degrees, which leaves two 30 degree gaps for the arrow
        // heads.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
        p.drawLine(QPointF(13, 3), QPointF(12.8, 5.8));
        p.drawLine(QPointF(12.8, 5.8), QPointF(10, 5.2));
        p.drawLine(QPointF(3, 13), QPointF(3.2, 10.2));
        p.drawLine(QPointF(3.2, 10.2), QPointF(6, 10.8));
        break;
    }
    case Glyph::History:
        // The negative span runs clockwise, from 200 degrees through 300 to 260, and leaves the
        // gap at the lower left.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 200 * 16, -300 * 16);
        p.drawLine(QPointF(2.2, 6), QPointF(3, 8.3));
        p.drawLine(QPointF(3, 8.3), QPointF(5.2, 7.2));
        p.drawLine(QPointF(8, 5), QPointF(8, 8));
        p.drawLine(QPointF(8, 8), QPointF(10.2, 9.5));
        break;
    case Glyph::Clipboard:
        p.drawRoundedRect(QRectF(3, 3, 10, 11.5), 1.5, 1.5);
        p.drawRect(QRectF(6, 1.8, 4, 2.4));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        p.drawLine(QPointF(5.5, 11), QPointF(10.5, 11));
        break;
    case Glyph::Timeline:
        p.drawLine(QPointF(2, 12), QPointF(6, 6));
        p.drawLine(QPointF(6, 6), QPointF(10, 10));
        p.drawLine(QPointF(10, 10), QPointF(14, 4));
        p.setBrush(p.pen().color());
        for (const QPointF c : { QPointF(2, 12), QPointF(6, 6), QPointF(10, 10), QPointF(14, 4) })
            p.drawEllipse(c, 1.4, 1.4);
        p.setBrush(Qt::NoBrush);
        break;
    case Glyph::Briefcase:
        p.drawRoundedRect(QRectF(2, 5, 12, 8.5), 1.5, 1.5);
        p.drawRect(QRectF(6, 2.5, 4, 2.5));
        p.drawLine(QPointF(2, 9), QPointF(14, 9));
        break;
    case Glyph::Analytics:
        p.drawLine(QPointF(2, 14), QPointF(14, 14));
        p.drawRect(QRectF(3, 9, 2.5, 5));
        p.drawRect(QRectF(7, 5, 2.5, 9));
        p.drawRect(QRectF(11, 2, 2.5, 12));
        break;
    case Glyph::Download:
        p.drawLine(QPointF(8, 2), QPointF(8, 10.5));
        p.drawLine(QPointF(4.5, 7), QPointF(8, 10.5));
        p.drawLine(QPointF(11.5, 7), QPointF(8, 10.5));
        p.drawLine(QPointF(2.5, 14), QPointF(13.5, 14));
        break;
    case Glyph::Gear: {
        p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        QPainterPath teeth;
        // Eight spokes, 45 degrees apart, start at radius 4.2, just inside the ring of radius 4.4
        // drawn below, so ring and teeth join. For i = 2 the angle is 90 degrees and the spoke
        // runs from (8, 12.2) to (8, 14.3), downwards because y grows down.
        for (int i = 0; i < 8; ++i) {
            const qreal a = qDegreesToRadians(i * 45.0);
            teeth.moveTo(8 + 4.2 * qCos(a), 8 + 4.2 * qSin(a));
            teeth.lineTo(8 + 6.3 * qCos(a), 8 + 6.3 * qSin(a));
        }
        p.drawPath(teeth);
        p.drawEllipse(QPointF(8, 8), 4.4, 4.4);
        break;
    }
    case Glyph::Document:
        p.drawPolyline(
            QPolygonF({ QPointF(10, 2), QPointF(3.5, 2), QPointF(3.5, 14), QPointF(12.5, 14),
                QPointF(12.5, 4.5), QPointF(10, 2), QPointF(10, 4.5), QPointF(12.5, 4.5) }));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        p.drawLine(QPointF(5.5, 11), QPointF(10.5, 11));
        break;
    case Glyph::Building:
        p.drawRect(QRectF(3, 2.5, 10, 11.5));
        for (const qreal y : { 5.0, 8.0 })
            for (const qreal x : { 5.5, 9.0 })
                p.drawRect(QRectF(x, y, 1.5, 1.5));
        p.drawRect(QRectF(7, 11, 2, 3));
        break;
    case Glyph::Warning:
        p.drawPolygon(QPolygonF({ QPointF(8, 2), QPointF(14.5, 13.5), QPointF(1.5, 13.5) }));
        p.drawLine(QPointF(8, 6.5), QPointF(8, 9.5));
        p.drawPoint(QPointF(8, 11.6));
        break;
    case Glyph::CheckCircle:
        p.drawEllipse(QPointF(8, 8), 6, 6);
        p.drawPolyline(QPolygonF({ QPointF(5, 8.2), QPointF(7.2, 10.3), QPointF(11, 6) }));
        break;
    case Glyph::Image: // a framed picture: a sun over two hills
        p.drawRoundedRect(QRectF(2, 3, 12, 10), 1.5, 1.5);
        p.drawPolyline(QPolygonF({ QPointF(2.5, 12), QPointF(6, 8), QPointF(8.5, 10.5),
            QPointF(10.5, 8.5), QPointF(13.5, 12) }));
        p.setBrush(p.pen().color());
        p.drawEllipse(QPointF(10.8, 5.8), 1.1, 1.1);
        p.setBrush(Qt::NoBrush);
        break;
    case Glyph::Comment: { // a speech bubble with two lines of text
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 2.5, 12, 8.5), 2, 2);
        QPainterPath tail;
        tail.moveTo(4.5, 10.5);
        tail.lineTo(4.5, 14);
        tail.lineTo(8, 10.5);
        // Uniting the paths removes the edges where they overlap, between y 10.5 and 11, so tail
        // and bubble share one outline.
        p.drawPath(bubble.united(tail));
        p.drawLine(QPointF(5, 5.5), QPointF(11, 5.5));
        p.drawLine(QPointF(5, 8), QPointF(9, 8));
        break;
    }
    case Glyph::People: // two heads and shoulders, one behind the other
        p.drawEllipse(QPointF(6, 5.5), 2.3, 2.3);
        p.drawArc(QRectF(1.5, 9.5, 9, 8), 0, 180 * 16);
        // The rear head is no full circle: 270 degrees from -60 to 210 leave its lower left open,
        // towards the front figure.
        p.drawArc(QRectF(8.3, 2.2, 4.4, 4.4), -60 * 16, 270 * 16);
        p.drawArc(QRectF(10, 9, 6, 7), 0, 110 * 16);
        break;
    }
}

} // namespace

QIcon glyphIcon(Glyph glyph, const QColor &color, int size)
{
    constexpr qreal Ratio = 2.0;
    // Size 24 gives 48 x 48 device pixels. With the ratio set before the painter opens,
    // coordinates still run from 0 to 24, and the scale of 1.5 below maps the 16 unit grid onto
    // them.
    QPixmap pixmap(QSize(size, size) * Ratio);
    pixmap.setDevicePixelRatio(Ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    // The pen width is in grid units as well, so lines thicken with the icon: 1.5 at size 16, 3 at
    // size 32.
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(p, glyph);
    p.end();
    return QIcon(pixmap);
}

} // namespace vx::manager
