#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include "core/dialog_hold.h"
#include "support/test_env.h"
#include "support/window_input.h"
#include "ui/barrier_dialog.h"

namespace vx::test {

// A press on `pressed` that is under way when a dialog comes up over its
// window: the hold gives the press its release at once, off the widget and
// marked as cancelled, and the user's own release lands on the dialog. The
// dialog closes again, so a later click reaches the widget.
inline void pressUnderADialog(QWidget *pressed, QPoint at = {})
{
    windowPress(pressed, at);
    QPointer<ui::BarrierDialog> dialog
        = new ui::BarrierDialog(dialog_hold::parentFor(pressed->window()));
    dialog->setObjectName(QStringLiteral("dialogOverThePress"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(100, 60);
    dialog->open();
    QCoreApplication::processEvents();
    windowRelease(pressed, at);
    dialog->close();
    waitUntil([&] { return dialog.isNull(); });
}

// A press on `pressed` whose release comes off it (the pointer dragged away).
inline void pressAndReleaseOff(QWidget *pressed)
{
    windowPress(pressed);
    windowRelease(pressed, QPoint(pressed->width() + 40, pressed->height() + 40));
}

} // namespace vx::test
