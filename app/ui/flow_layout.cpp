/*
 * Places children in rows that wrap at the available width. One routine, arrange(), breaks the
 * rows for measuring, counting and placing, so the height reported for a width matches what
 * setGeometry produces at it. Empty items, such as hidden widgets, take neither room nor gap. The
 * layout owns its items until takeAt hands one out.
 */
#include "ui/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace vx::ui {

FlowLayout::FlowLayout(QWidget *parent, int spacing, bool evenly)
    : QLayout(parent)
    , m_gap(spacing)
    , m_evenly(evenly)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize FlowLayout::sizeHint() const
{
    // One line when there is room for it.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The gap goes only between items: widths 50 and 30 with a gap of 8 make 88.
        width += (width > 0 ? m_gap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return { width + m.left() + m.right(), height + m.top() + m.bottom() };
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    // The widest single item sets the width, at its preferred width rather than its minimum,
    // because arrange() places items at their preferred widths.
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(
                item->minimumSize().expandedTo(QSize(item->sizeHint().width(), 0)));
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::heightForWidth(int width) const
{
    // Only the width matters to arrange(); the zero height is not read.
    return arrange(QRect(0, 0, width, 0), false);
}

int FlowLayout::lineCount(int width) const
{
    int lines = 0;
    arrange(QRect(0, 0, width, 0), false, &lines);
    return lines;
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply, int *lines) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    QList<QLayoutItem *> shown;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown << item;
    int y = area.y();
    int lineCount = 0;
    qsizetype first = 0;
    while (first < shown.size()) {
        // Take as many items as fit; at least one.
        qsizetype last = first;
        // The first item of a row is taken without a width check, so the outer loop advances even
        // when one item is wider than the area.
        int used = shown[first]->sizeHint().width();
        int lineHeight = shown[first]->sizeHint().height();
        while (last + 1 < shown.size()
            && used + m_gap + shown[last + 1]->sizeHint().width() <= area.width()) {
            ++last;
            used += m_gap + shown[last]->sizeHint().width();
            lineHeight = std::max(lineHeight, shown[last]->sizeHint().height());
        }
        if (apply) {
            const int n = int(last - first + 1);
            const int free = std::max(0, area.width() - used);
            // With a width of 200, a gap of 8 and two items of 60, 128 is used and 72 is free, so
            // each share is 24. The items start at 24 and 116 and leave 24 at the right. A
            // remainder of the division stays at the right end.
            const int share = m_evenly ? free / (n + 1) : 0;
            int x = area.x() + share;
            for (qsizetype i = first; i <= last; ++i) {
                const QSize hint = shown[i]->sizeHint();
                // An item too wide for the area is narrowed to it. Lower items are centred in the
                // row: a height of 20 in a row of 30 starts 5 down.
                const int w = std::min(hint.width(), area.width());
                shown[i]->setGeometry(
                    QRect(x, y + (lineHeight - hint.height()) / 2, w, hint.height()));
                x += w + m_gap + share;
            }
        }
        ++lineCount;
        y += lineHeight + m_gap;
        first = last + 1;
    }
    if (lines)
        *lines = lineCount;
    // After the last row y is one gap too far: rows of 30 and 30 with a gap of 8 end at 76, which
    // gives 68. Without rows only the margins remain.
    const int content = lineCount > 0 ? y - m_gap - area.y() : 0;
    return content + m.top() + m.bottom();
}

} // namespace vx::ui
