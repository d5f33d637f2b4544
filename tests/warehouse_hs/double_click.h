#pragma once

#include <QTest>
#include <QWidget>

namespace vx::test {

// A double click as a hand makes it: press, release, then the second press
// (which widgets receive as a double click) and its release, without waiting
// for the event loop in between.
inline void doubleClick(QWidget *w, QPoint at = {})
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

} // namespace vx::test
