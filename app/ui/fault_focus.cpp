/*
 * Finds the topmost visible faulty field of a scrolled form, scrolls to it in two steps and gives
 * it the focus.
 */
#include "ui/fault_focus.h"

#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace vx::ui {

QWidget *focusFirstFault(QScrollArea *area, const QList<FaultyField> &faults)
{
    QWidget *content = area ? area->widget() : nullptr;
    if (!content)
        return nullptr;
    // Applies a pending layout now; otherwise the positions read below would date from before the
    // messages appeared.
    if (content->layout())
        content->layout()->activate();
    // Asks only about hiding inside the form, so a field scrolled out of view still counts as
    // shown.
    const auto shown = [content](QWidget *w) { return w && w->isVisibleTo(content); };
    const FaultyField *first = nullptr;
    QPoint firstAt;
    for (const FaultyField &f : faults) {
        if (!shown(f.field))
            continue;
        const QPoint at = f.field->mapTo(content, QPoint());
        // A field at (10, 40) beats (200, 40), which beats (0, 90); on equal positions the earlier
        // entry stays.
        if (!first || at.y() < firstAt.y() || (at.y() == firstAt.y() && at.x() < firstAt.x())) {
            first = &f;
            firstAt = at;
        }
    }
    if (!first)
        return nullptr;
    const auto rectOf
        = [content](QWidget *w) { return QRect(w->mapTo(content, QPoint()), w->size()); };
    QRect together = rectOf(first->field);
    for (QWidget *w : first->around)
        if (shown(w))
            together |= rectOf(w);
    constexpr int Margin = 16;
    const QPoint centre = together.center();
    // Half the size plus the margin, measured from the centre, covers the whole group: 200 by 60
    // pixels gives 116 and 46.
    area->ensureVisible(
        centre.x(), centre.y(), together.width() / 2 + Margin, together.height() / 2 + Margin);
    // Whatever does not fit around it, the field itself does.
    area->ensureWidgetVisible(first->field, Margin, Margin);
    first->field->setFocus(Qt::OtherFocusReason);
    return first->field;
}

} // namespace vx::ui
