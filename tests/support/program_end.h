#pragma once

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "core/running_writes.h"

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

} // namespace vx::test
