/*
 * Draws the program's widgets in the Fusion style, except that a scroll bar's handle gets a flat
 * rounded shape painted over it. The base style draws first, so its groove and buttons stay.
 */
#include "ui/program_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace vx::ui {

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
    QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ScrollBar)
        return;
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    // With equal ends there is nothing to scroll, so no handle is added.
    if (!bar || bar->minimum == bar->maximum)
        return;
    const QRect handle = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    if (handle.isEmpty())
        return;
    // Inset by 2 across the bar and 1 along it: a vertical 12x40 handle gives an 8x38 shape.
    const QRect shape = bar->orientation == Qt::Vertical ? handle.adjusted(2, 1, -2, -1)
                                                         : handle.adjusted(1, 2, -1, -2);
    // Darker only while the handle itself is hovered or pressed, not the groove.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider)
        && (bar->state & (State_MouseOver | State_Sunken));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(active ? QColor(0x75, 0x75, 0x75) : QColor(0x9E, 0x9E, 0x9E));
    painter->drawRoundedRect(QRectF(shape), 3, 3);
    painter->restore();
}

} // namespace vx::ui
