/*
 * Uses an SVG as a stencil: its shapes are drawn first, then a flat colour takes the place of
 * theirs. tintedIcon repeats this for each state that has a colour.
 */
#include "ui/tinted_icon.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace vx::ui {

QPixmap tintedPixmap(const QString &svgResource, const QColor &colour, QSize size)
{
    QSvgRenderer renderer(svgResource);
    if (!renderer.isValid() || size.isEmpty())
        return {};
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // At a ratio of 2, a 24x24 icon gets 48x48 pixels while the painter still works in 24x24
    // units.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's content is undefined, and the SourceIn fill below would colour any leftover
    // alpha.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    return pixmap;
}

QIcon tintedIcon(
    const QString &svgResource, const QColor &colour, QSize size, const QColor &checkedColour)
{
    QIcon icon;
    icon.addPixmap(tintedPixmap(svgResource, colour, size), QIcon::Normal, QIcon::Off);
    if (checkedColour.isValid())
        icon.addPixmap(tintedPixmap(svgResource, checkedColour, size), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace vx::ui
