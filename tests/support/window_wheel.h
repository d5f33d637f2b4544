#pragma once

// A wheel notch as the window system delivers it: through the toolkit's
// window-system queue to the QWindow, so it arrives spontaneous and goes on
// to the parents of a widget that leaves it (what a real mouse does; an
// event sent to a widget directly stops there). Qt Test has no wheel in
// Qt 6.4, and the window-system interface's header is not installed, so its
// one entry used here is declared as the toolkit exports it.

#include <QCoreApplication>
#include <QPointF>
#include <QWidget>
#include <QWindow>

class Q_GUI_EXPORT QWindowSystemInterface {
public:
    static bool handleWheelEvent(QWindow *window, const QPointF &local, const QPointF &global,
        QPoint pixelDelta, QPoint angleDelta, Qt::KeyboardModifiers mods,
        Qt::ScrollPhase phase, Qt::MouseEventSource source);
};

namespace vx::test {

// One notch (120 eighths of a degree; negative: towards the user, the page
// moves down) over `at` in `widget`'s coordinates.
inline void wheelNotch(QWidget *widget, QPoint at = {}, int notches = -1)
{
    if (at.isNull())
        at = widget->rect().center();
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    const QPoint local = widget->mapTo(top, at);
    QWindowSystemInterface::handleWheelEvent(window, local, top->mapToGlobal(local), QPoint(),
        QPoint(0, 120 * notches), Qt::NoModifier, Qt::NoScrollPhase,
        Qt::MouseEventNotSynthesized);
    QCoreApplication::processEvents();
}

} // namespace vx::test
