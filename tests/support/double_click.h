#pragma once

// A double click as the window system delivers it to a widget: press,
// release, the double-click press, release. QTest::mouseDClick on a widget
// sends the double-click press alone.

#include <QTest>

namespace vx::test {

inline void doubleClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace vx::test
