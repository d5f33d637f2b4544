#pragma once

// What the message on screen lies over: the enabled controls of its window
// (buttons, fields, drop-downs) whose visible part it covers.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include "ui/message_bar.h"

namespace vx::test {

// Each covered control by its text, or its object name where it has none.
inline QStringList controlsUnderMessage(const vx::ui::MessageBar *bar)
{
    QStringList out;
    const QLabel *label = bar->label();
    if (!label || !label->isVisible())
        return out;
    const QRect shown(label->mapToGlobal(QPoint()), label->size());
    for (const QWidget *w : label->window()->findChildren<QWidget *>()) {
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        if ((!button && !qobject_cast<const QLineEdit *>(w) && !qobject_cast<const QComboBox *>(w))
            || !w->isVisible() || !w->isEnabled() || w->window() != label->window())
            continue;
        const QRect visible = w->visibleRegion().boundingRect();
        if (QRect(w->mapToGlobal(visible.topLeft()), visible.size()).intersects(shown))
            out << (button && !button->text().isEmpty() ? button->text() : w->objectName());
    }
    return out;
}

} // namespace vx::test
