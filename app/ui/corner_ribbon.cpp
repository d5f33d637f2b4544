/*
 * Draws a tilted text band for the top right corner of a widget and moves rows of controls out
 * from under it. CornerRibbon::over() climbs the ancestors of a widget to find a ribbon on its
 * corner. RibbonClearance, an event filter owned by the holder, asks over() when the holder's
 * geometry or layout changes and derives the row's right margin from the answer. Both measure the
 * distance to the corner as dx + dy against CornerRibbon::Reach.
 */
#include "ui/corner_ribbon.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <climits>
#include <functional>

namespace vx::ui {

namespace {

// The band, drawn turned by 45° about the corner: its near edge 28 px from
// the corner, its far edge 40 px, 80 px long.
constexpr double NearEdge = 28;
// The far edge meets the parent's top edge 40 * √2, about 56.6 px, from the corner. Reach (59) has
// to stay above that, so change the two together.
constexpr double FarEdge = 40;
// Equal to FarEdge, so the far edge just touches both sides of the corner; what sticks out nearer
// the corner is clipped by the widget.
constexpr double HalfLength = 40;

} // namespace

CornerRibbon::CornerRibbon(const QString &text, const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_colour(colour)
{
    setObjectName(QStringLiteral("cornerRibbon"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(Reach + 1, Reach + 1);
}

// The search starts at the parent, so a ribbon that is a child of `widget` itself is not found.
CornerRibbon *CornerRibbon::over(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (QWidget *area = widget->parentWidget(); area; area = area->parentWidget()) {
        // With an area 400 wide, a widget ending at x = 380 with top 20 gives 20 + 20 = 40 and may
        // lie under the band; with top 40 it gives 60 and is clear. The search then ends, since
        // the corners of enclosing ancestors are no nearer.
        const QRect at(widget->mapTo(area, QPoint(0, 0)), widget->size());
        // Whether `widget` reaches into the corner of `area` at all.
        if (area->width() - (at.right() + 1) + at.top() >= Reach)
            return nullptr;
        // isHidden() and not isVisible(): a ribbon in a window that has yet to be shown counts
        // too.
        for (CornerRibbon *ribbon : area->findChildren<CornerRibbon *>(Qt::FindDirectChildrenOnly))
            if (!ribbon->isHidden())
                return ribbon;
        if (area->isWindow())
            break;
    }
    return nullptr;
}

void CornerRibbon::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Puts the origin in the top right corner and turns it, so that y grows diagonally into the
    // widget and the band is a plain upright rectangle.
    p.translate(width(), 0);
    p.rotate(45);
    const QRectF band(-HalfLength, NearEdge, 2 * HalfLength, FarEdge - NearEdge);
    p.fillRect(band, m_colour);
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, m_text);
}

namespace {

// Watches the holder of a row and moves the row's right edge out of the way
// of a ribbon over it.
class RibbonClearance final : public QObject {
public:
    // The margin found here is the one the row returns to, so set the row's own margin first; a
    // later change to it is overwritten by update().
    RibbonClearance(QWidget *holder, QBoxLayout *row)
        : QObject(holder)
        , m_holder(holder)
        , m_row(row)
        , m_base(row->contentsMargins().right())
    {
        holder->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_holder)
            switch (event->type()) {
            case QEvent::Show:
            case QEvent::Resize:
            case QEvent::Move:
            case QEvent::LayoutRequest:
            case QEvent::ParentChange:
                update();
                break;
            default:
                break;
            }
        return false;
    }

private:
    // Calls `f` for every shown widget of `layout` that is not stretched:
    // the ones that move with the row's right edge.
    static void forEachTrailing(
        QLayout *layout, bool nested, const std::function<void(QWidget *)> &f)
    {
        // Stretched items of the row itself are skipped, as they give up width when the margin
        // grows. Inside a nested layout stretched items count as well.
        auto *box = qobject_cast<QBoxLayout *>(layout);
        for (int i = 0; i < layout->count(); ++i) {
            if (!nested && box && box->stretch(i) > 0)
                continue;
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *w = item->widget()) {
                if (!w->isHidden())
                    f(w);
            } else if (QLayout *inner = item->layout()) {
                forEachTrailing(inner, true, f);
            }
        }
    }

    void update()
    {
        // Setting the margin and activating the layout can send events back to this filter; m_busy
        // stops that loop. The row may also be deleted before its holder, which clears m_row.
        if (m_busy || !m_row)
            return;
        m_busy = true;
        QMargins margins = m_row->contentsMargins();
        int wanted = m_base;
        if (CornerRibbon *ribbon = CornerRibbon::over(m_holder)) {
            QWidget *area = ribbon->parentWidget();
            int worst = INT_MIN;
            forEachTrailing(m_row, false, [&](QWidget *w) {
                const QRect at(w->mapTo(area, QPoint(0, 0)), w->size());
                const int dx = area->width() - (at.right() + 1);
                worst = std::max(worst, CornerRibbon::Reach - (dx + at.top()));
            });
            // The overlap is measured with the current margin in place, so it corrects that
            // margin: at margin 8, a button with dx 8 and top 10 gives 59 - 18 = 41 and a margin
            // of 49. The next pass finds an overlap of 0 and keeps 49. A negative overlap shrinks
            // the margin again, down to m_base.
            if (worst != INT_MIN)
                wanted = std::clamp(margins.right() + worst, m_base, m_base + CornerRibbon::Reach);
        }
        if (wanted != margins.right()) {
            margins.setRight(wanted);
            m_row->setContentsMargins(margins);
            // Lays the row out at once, so the next measurement sees positions that match the new
            // margin.
            if (QLayout *top = m_holder->layout())
                top->activate();
        }
        m_busy = false;
    }

    QWidget *m_holder;
    QPointer<QBoxLayout> m_row;
    const int m_base;
    bool m_busy = false;
};

} // namespace

void keepClearOfCornerRibbon(QWidget *holder, QBoxLayout *row)
{
    if (holder && row)
        new RibbonClearance(holder, row);
}

} // namespace vx::ui
