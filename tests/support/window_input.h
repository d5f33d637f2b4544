#pragma once

// Input as the window system delivers it: to a window (QWindow), which the
// toolkit's modality may block, never straight to a widget.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace vx::test {

inline QPoint inWindow(QWidget *widget, QPoint at)
{
    if (at.isNull())
        at = widget->rect().center();
    return widget->mapTo(widget->window(), at);
}

// A click on the window of `widget`, at `at` of the widget (its centre).
inline void windowClick(QWidget *widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget->window()->windowHandle(), button, {}, inWindow(widget, at));
}

inline void windowPress(QWidget *widget, QPoint at = {})
{
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, at));
}

inline void windowRelease(QWidget *widget, QPoint at = {})
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, {}, inWindow(widget, at));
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
