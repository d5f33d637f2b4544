#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

#include "core/running_writes.h"
#include "support/test_env.h"

namespace vx::test {

// A close of `window` as the window system asks for it (its close button,
// Alt+F4): through the platform window, not QWidget::close.
inline void requestWindowClose(QWidget *window)
{
    window->windowHandle()->close();
    QCoreApplication::processEvents();
}

// The busy state the window shows while the program waits for its writes.
inline QWidget *endingNotice(QWidget *window)
{
    auto *notice = window->findChild<QWidget *>(QStringLiteral("vxEndingNotice"), Qt::FindDirectChildrenOnly);
    return notice && notice->isVisible() ? notice : nullptr;
}

// The window system's close of `window` while a write is held: the window
// stays, showing its busy state, until `release` lets the write end; then it
// closes by itself.
inline void expectCloseWaitsFor(QWidget *window, const std::function<void()> &release)
{
    requestWindowClose(window);
    EXPECT_TRUE(window->isVisible()) << "closed while a write was under way";
    EXPECT_NE(endingNotice(window), nullptr) << "no busy state while waiting";
    release();
    EXPECT_TRUE(waitUntil([window] { return !window->isVisible(); })) << "not closed after the write";
    EXPECT_EQ(runningWrites(), 0);
}

} // namespace vx::test
