#pragma once

// A double click as a window system delivers it to a widget: press, release,
// then the second press as a double-click event, and its release.
// (QTest::mouseDClick on a widget sends the double-click event alone, which
// a button takes as a press that is never released.)

#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace vx::test {

inline void doubleClick(QWidget *widget, QPoint at = {})
{
    if (at.isNull())
        at = widget->rect().center();
    const QPointer<QWidget> target(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    if (!target)
        return;
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    if (target)
        QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace vx::test
