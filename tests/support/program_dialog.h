#pragma once

// What every dialog of the program is once shown over its window: one
// frameless window laid over that window (the page dimmed around the card),
// modal over it, with no buttons of the window manager.

#include <QDialog>
#include <gtest/gtest.h>

#include "ui/barrier_dialog.h"

namespace vx::test {

inline void expectProgramDialog(const QWidget *dialog, const QWidget *window)
{
    ASSERT_TRUE(dialog);
    const auto *barrier = qobject_cast<const vx::ui::BarrierDialog *>(dialog);
    ASSERT_TRUE(barrier) << dialog->metaObject()->className() << " is not one of the program's dialogs";
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_TRUE(dialog->isVisible());
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(barrier->coversParent());
    EXPECT_EQ(dialog->frameGeometry().topLeft(), window->mapToGlobal(QPoint(0, 0)));
    EXPECT_EQ(dialog->size(), window->size());
    // A card inside a dimmed rest, not the whole window.
    EXPECT_TRUE(window->rect().contains(barrier->cardRect()));
}

} // namespace vx::test
