#pragma once

// Input as the window system delivers it: to a window (QWindow), which the
// toolkit's modality may block, never straight to a widget. The pointer over
// a window that a dialog holds back goes first to the dialog hold, which
// gives it to the dialog's dimmed layer lying there: the program's X11 reader
// does so with the server's events; the offscreen platform the tests run on
// has none, and the helpers here stand in for it.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "core/dialog_hold.h"

namespace vx::test {

// A pointer event the window system reports for `window`: the hold's, when
// it takes it (see above), else the window's.
inline void pointerEvent(QWindow *window, QPointF local, Qt::MouseButtons buttons,
    Qt::MouseButton button, QEvent::Type type, ulong stamp)
{
    if (vx::dialog_hold::deliverHeldPointer(window, type, local, button, buttons, {}, stamp))
        return;
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), buttons, button, type, {}, int(stamp));
}

// A press (and its release) that a dialog's layer takes: true when one did.
inline bool heldPress(QWindow *window, QPoint at, Qt::MouseButton button, bool release)
{
    QTest::lastMouseTimestamp += 20;
    const ulong stamp = ulong(QTest::lastMouseTimestamp);
    if (!vx::dialog_hold::deliverHeldPointer(
            window, QEvent::MouseButtonPress, at, button, button, {}, stamp))
        return false;
    if (release)
        vx::dialog_hold::deliverHeldPointer(
            window, QEvent::MouseButtonRelease, at, button, Qt::NoButton, {}, stamp + 5);
    QTest::lastMouseTimestamp += 20;
    return true;
}

inline QPoint inWindow(QWidget *widget, QPoint at)
{
    if (at.isNull())
        at = widget->rect().center();
    return widget->mapTo(widget->window(), at);
}

// A click on the window of `widget`, at `at` of the widget (its centre).
inline void windowClick(QWidget *widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow *window = widget->window()->windowHandle();
    if (!heldPress(window, inWindow(widget, at), button, true))
        QTest::mouseClick(window, button, {}, inWindow(widget, at));
}

inline void windowPress(QWidget *widget, QPoint at = {})
{
    QWindow *window = widget->window()->windowHandle();
    if (!heldPress(window, inWindow(widget, at), Qt::LeftButton, false))
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(widget, at));
}

inline void windowRelease(QWidget *widget, QPoint at = {})
{
    QWindow *window = widget->window()->windowHandle();
    QTest::lastMouseTimestamp += 20;
    if (!vx::dialog_hold::deliverHeldPointer(window, QEvent::MouseButtonRelease, inWindow(widget, at),
            Qt::LeftButton, Qt::NoButton, {}, ulong(QTest::lastMouseTimestamp)))
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(widget, at));
}

// Keys typed into `window` (by default the window that has the focus).
inline void typeKeys(const QString &text, QWindow *window = nullptr)
{
    if (!window)
        window = QGuiApplication::focusWindow();
    if (!window)
        return;
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

inline void typeKey(Qt::Key key, QWindow *window = nullptr)
{
    if (!window)
        window = QGuiApplication::focusWindow();
    if (window)
        QTest::keyClick(window, key);
}

// Text the input method (IBus, Fcitx) commits: it goes to the focus object
// of the focus window, as the platform's input context sends it.
inline void commitText(const QString &text)
{
    QObject *target = QGuiApplication::focusObject();
    if (!target)
        return;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace vx::test
