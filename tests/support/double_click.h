#pragma once

// A double click as a window system delivers it: press and release to the
// window under the pointer, then, once the first click has been handled,
// the second press (which the toolkit makes a double click) and its release
// to whichever window lies there now: the dialog or the popup the first
// click opened, else the same window. Each window is then free to block or
// take it, as the toolkit's modality decides. (When the first click closed
// its own window, the second is not sent.)
// (QTest::mouseDClick on a widget sends the double-click event alone, which
// a button takes as a press that is never released, and passes by modality.)

#include <QApplication>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "support/window_input.h"

namespace vx::test {

namespace detail {

// The window a press at `global` lands on: the open popup, else the topmost
// modal dialog, else `from` or the window it lies over.
inline QWidget *windowAt(QPoint global, QWidget *from)
{
    const auto holds = [global](QWidget *w) {
        return w && w->isVisible() && w->windowHandle() && w->geometry().contains(global);
    };
    if (QWidget *popup = QApplication::activePopupWidget(); holds(popup))
        return popup;
    if (QWidget *modal = QApplication::activeModalWidget(); holds(modal))
        return modal;
    for (QWidget *w = from; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (holds(w))
            return w;
    return nullptr;
}

inline ulong nextStamp()
{
    // Above what QTest's own events use, and far apart between double clicks.
    static ulong stamp = 1ul << 30;
    stamp += 10000;
    return stamp;
}

} // namespace detail

inline void doubleClick(QWidget *widget, QPoint at = {})
{
    if (at.isNull())
        at = widget->rect().center();
    QWidget *top = widget->window();
    if (!top->isVisible() || !top->windowHandle()) {
        // Not on screen: straight to the widget.
        const QPointer<QWidget> target(widget);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        if (!target)
            return;
        QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
        if (target)
            QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
        return;
    }
    const QPoint global = widget->mapToGlobal(at);
    const ulong stamp = detail::nextStamp();
    QPointer<QWindow> first = top->windowHandle();
    const QPointF local = first->mapFromGlobal(QPointF(global));
    qt_handleMouseEvent(first, local, QPointF(global), Qt::LeftButton, Qt::LeftButton,
        QEvent::MouseButtonPress, {}, int(stamp));
    if (first)
        qt_handleMouseEvent(first, local, QPointF(global), Qt::NoButton, Qt::LeftButton,
            QEvent::MouseButtonRelease, {}, int(stamp + 5));
    QCoreApplication::processEvents();
    // A first click that closed its own window (a confirmation's button)
    // leaves its second click to that window, as the helper always did.
    const bool closedItsWindow = !first || !top->isVisible();
    QWidget *under = closedItsWindow ? nullptr : detail::windowAt(global, top);
    if (!under)
        return;
    QPointer<QWindow> second = under->windowHandle();
    const QPointF local2 = second->mapFromGlobal(QPointF(global));
    // A window held back by the dialog the first click opened gives it to
    // that dialog's dimmed layer, when one lies there.
    pointerEvent(second, local2, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress, stamp + 80);
    if (second)
        pointerEvent(second, local2, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease, stamp + 85);
    QCoreApplication::processEvents();
}

} // namespace vx::test
