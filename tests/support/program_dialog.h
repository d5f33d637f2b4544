#pragma once

// What every dialog of the program is once shown over its window: a
// frameless window of the card's size laid over that window, modal over it,
// with no buttons of the window manager, while the window beneath dims itself
// with a layer of its own (no second window as large as it, no picture of it).

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <algorithm>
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
    EXPECT_TRUE(barrier->coversParent());
    // The card's own window, laid over the window's part the card takes.
    const QRect card = barrier->cardRect();
    EXPECT_TRUE(window->rect().contains(card));
    EXPECT_EQ(dialog->frameGeometry(), QRect(window->mapToGlobal(card.topLeft()), card.size()));
    // The dim is a layer of the window beneath, over all of it.
    const QWidget *layer = barrier->barrier();
    ASSERT_TRUE(layer);
    EXPECT_FALSE(layer->isWindow());
    EXPECT_EQ(layer->window(), window);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->geometry(), window->rect());
}

// What the user sees of `window`: its own picture (with the layers it
// holds) and over it every shown window of the program that lies on it, the
// windows opened over others last.
inline QImage seenOn(QWidget *window)
{
    QImage seen = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<QWidget *> above;
    const auto depth = [](const QWidget *w) {
        int d = 0;
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            d += p->isWindow() ? 1 : 0;
        return d;
    };
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && w->parentWidget() && w->window() != window)
            above << w;
    std::stable_sort(above.begin(), above.end(),
        [&](const QWidget *a, const QWidget *b) { return depth(a) < depth(b); });
    QPainter painter(&seen);
    for (QWidget *w : above)
        painter.drawImage(window->mapFromGlobal(w->mapToGlobal(QPoint(0, 0))), w->grab().toImage());
    return seen;
}

} // namespace vx::test
