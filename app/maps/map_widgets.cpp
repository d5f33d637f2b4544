/*
 * Draws small pieces for the map screens and empties layouts so they can be filled again. Widgets
 * made here belong to the parent passed in, while icons are painted once into a pixmap and
 * returned by value.
 */
#include "maps/map_widgets.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOption>

namespace vx::maps {

void ClickableRow::mouseReleaseEvent(QMouseEvent *event)
{
    // The widget that took the press also gets the release, wherever the pointer is by then, so
    // sliding off the row before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

void ClickableRow::paintEvent(QPaintEvent *)
{
    // Lets style sheets paint the row's background.
    QStyleOption option;
    option.initFrom(this);
    QPainter p(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
}

ColorDot::ColorDot(QColor color, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(diameter, diameter);
}

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(rect());
}

QLabel *centredText(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setObjectName(QStringLiteral("centredText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QProgressBar *busyBar(QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("busyIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

void clearLayout(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater() acts only back in the event loop, so without hide() the old widget
            // could stay visible beside its replacement until then.
            w->hide();
            w->deleteLater();
        }
        // A nested layout is itself the item, so it is emptied first and then destroyed by the
        // delete below.
        if (QLayout *child = item->layout())
            clearLayout(child);
        delete item;
    }
}

QIcon glyphIcon(const QString &glyph, const QColor &color, int size)
{
    // For size 20 the pixmap is 40 by 40 device pixels; the ratio of 2 lets the drawing below keep
    // using 0 to 20.
    QPixmap pm(size * 2, size * 2);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f;
    f.setPixelSize(size - 2);
    p.setFont(f);
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QIcon syncIcon(bool busy)
{
    if (!busy)
        return glyphIcon(QStringLiteral("⟳"), Qt::white, 24);
    QPixmap pm(48, 48);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2.5));
    // Angles are in sixteenths of a degree: start at 12 o'clock and sweep 270 degrees clockwise,
    // leaving the upper left quarter open.
    p.drawArc(QRectF(5, 5, 14, 14), 90 * 16, -270 * 16);
    QIcon icon(pm);
    // Keeps the ring white on the disabled button.
    icon.addPixmap(pm, QIcon::Disabled);
    return icon;
}

} // namespace vx::maps
