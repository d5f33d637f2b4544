/*
 * Paints the reply button, the row mark and the two decision texts straight into table cells, and
 * turns mouse events on the viewport into replyTapped and decisionTapped. Painting, hit testing
 * and tooltips all take their rectangles from areaIn, so what is drawn and what reacts stay in
 * step. A tap is a left press on an area followed by a release on the same area of the same row;
 * the press is remembered in between as a persistent index. No area exists until setColumns has
 * named the columns.
 */
#include "projects/planning/plan_table_cells.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QToolTip>

#include "projects/planning/plan_rules.h"

namespace vx::planning {

namespace {

const QColor ReplyBlue(0x1E, 0x88, 0xE5);
const QColor ApproveGreen(0x43, 0xA0, 0x47);
const QColor RejectRed(0xE5, 0x39, 0x35);
const QString ReplyText = QStringLiteral("Trả lời");
const QString ReplyTip = QStringLiteral("Phản hồi kế hoạch");

constexpr int LeadMargin = 6, LeadGap = 4, MarkSize = 20, IconSize = 16, IconGap = 4, ButtonPad = 4;
constexpr int DecisionMargin = 4, DecisionPadX = 6, DecisionGap = 6, MinHeight = 28;

// Measuring and painting both go through this font; a width taken at another size would shift the
// hit areas away from the drawn text.
QFont cellFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

// A text 45 px wide gives 4 + 16 + 4 + 45 + 4 = 73 px.
int replyWidth(const QFontMetrics &fm)
{
    return ButtonPad + IconSize + IconGap + fm.horizontalAdvance(ReplyText) + ButtonPad;
}

int decisionWidth(const QFontMetrics &fm, const QString &text)
{
    return fm.horizontalAdvance(text) + 2 * DecisionPadX;
}

} // namespace

PlanTableCells::PlanTableCells(QTableWidget *table, QPixmap greyMark, QPixmap redMark, QIcon replyIcon)
    : QStyledItemDelegate(table)
    , m_table(table)
    , m_marks { std::move(greyMark), std::move(redMark) }
    , m_reply(std::move(replyIcon))
{
    // Mouse events of an item view arrive at its viewport, not at the table. Tracking makes moves
    // arrive with no button held, which the hover cursor needs.
    table->viewport()->installEventFilter(this);
    table->viewport()->setMouseTracking(true);
}

void PlanTableCells::setColumns(int lead, int decision)
{
    // The old columns are released before the new ones are stored; otherwise a column that lost
    // its role would keep this delegate.
    for (int c : { m_lead, m_decision })
        if (c >= 0)
            m_table->setItemDelegateForColumn(c, nullptr);
    m_lead = lead;
    m_decision = decision;
    for (int c : { m_lead, m_decision })
        if (c >= 0)
            m_table->setItemDelegateForColumn(c, this);
}

// Gives an empty rectangle for an area the cell does not have. An empty rectangle contains no
// point, so areaAt needs no separate check.
QRect PlanTableCells::areaIn(const QRect &cell, const QModelIndex &index, Area area) const
{
    const QFontMetrics fm(cellFont(m_table->font()));
    // Room for the text, at least 24 px, but within the cell less 4 px. A 40 px cell with a 17 px
    // font gives 25 px, starting 7 px down.
    const int h = std::min(cell.height() - 4, std::max(fm.height() + 8, 24));
    const int top = cell.top() + (cell.height() - h) / 2;
    if (area == Reply && index.column() == m_lead) {
        // The button starts 6 px in, or 6 + 20 + 4 = 30 px in when a mark stands before it.
        int x = cell.left() + LeadMargin;
        if (index.data(PlanMarkRole).toInt() > 0)
            x += MarkSize + LeadGap;
        return QRect(x, top, replyWidth(fm), h);
    }
    if ((area == Approve || area == Reject) && index.column() == m_decision
        && index.data(PlanDecisionRole).toBool()) {
        const int approve = decisionWidth(fm, PlanApproved);
        if (area == Approve)
            return QRect(cell.left() + DecisionMargin, top, approve, h);
        // With an approve area 50 px wide, the reject area starts at 4 + 50 + 6 = 60 px.
        return QRect(cell.left() + DecisionMargin + approve + DecisionGap, top, decisionWidth(fm, PlanRejected), h);
    }
    return {};
}

QString PlanTableCells::areaText(Area area)
{
    switch (area) {
    case Reply:
        return ReplyText;
    case Approve:
        return PlanApproved;
    case Reject:
        return PlanRejected;
    default:
        return {};
    }
}

QRect PlanTableCells::areaRect(int row, Area area) const
{
    const int column = area == Reply ? m_lead : m_decision;
    if (column < 0 || row < 0 || row >= m_table->rowCount())
        return {};
    const QModelIndex index = m_table->model()->index(row, column);
    return areaIn(m_table->visualRect(index), index, area);
}

PlanTableCells::Area PlanTableCells::areaAt(const QPoint &pos, int *row) const
{
    const QModelIndex index = m_table->indexAt(pos);
    if (!index.isValid())
        return None;
    const QRect cell = m_table->visualRect(index);
    for (Area a : { Reply, Approve, Reject })
        if (areaIn(cell, index, a).contains(pos)) {
            // Written on a hit only, so a caller's initial -1 survives a miss.
            if (row)
                *row = index.row();
            return a;
        }
    return None;
}

void PlanTableCells::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The item's tint first, as any other cell of the row.
    QStyledItemDelegate::paint(p, option, index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QFont font = cellFont(option.font);
    p->setFont(font);
    const QRect cell = option.rect;
    if (index.column() == m_lead) {
        const int mark = index.data(PlanMarkRole).toInt();
        if (mark > 0) {
            // Mark 1 takes the grey pixmap; 2 and above take the red one.
            const QPixmap &pm = m_marks[mark > 1 ? 1 : 0];
            p->drawPixmap(cell.left() + LeadMargin, cell.top() + (cell.height() - MarkSize) / 2, pm);
        }
        const QRect reply = areaIn(cell, index, Reply);
        const QRect icon(reply.left() + ButtonPad, reply.top() + (reply.height() - IconSize) / 2, IconSize, IconSize);
        m_reply.paint(p, icon);
        p->setPen(ReplyBlue);
        // QRect::right() is the last pixel inside, hence the + 1 to start after the icon.
        p->drawText(QRect(icon.right() + 1 + IconGap, reply.top(), reply.right() - icon.right() - IconGap, reply.height()),
            Qt::AlignLeft | Qt::AlignVCenter, ReplyText);
    } else if (index.column() == m_decision && index.data(PlanDecisionRole).toBool()) {
        p->setPen(ApproveGreen);
        p->drawText(areaIn(cell, index, Approve), Qt::AlignCenter, PlanApproved);
        p->setPen(RejectRed);
        p->drawText(areaIn(cell, index, Reject), Qt::AlignCenter, PlanRejected);
    }
    p->restore();
}

// Adds up the same parts as areaIn, so a column sized to this hint shows its areas whole.
QSize PlanTableCells::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QFontMetrics fm(cellFont(option.font));
    const int h = std::max(MinHeight, fm.height() + 12);
    if (index.column() == m_lead) {
        int w = LeadMargin + replyWidth(fm) + LeadMargin;
        if (index.data(PlanMarkRole).toInt() > 0)
            w += MarkSize + LeadGap;
        return { w, h };
    }
    if (index.column() == m_decision && index.data(PlanDecisionRole).toBool())
        return { 2 * DecisionMargin + decisionWidth(fm, PlanApproved) + DecisionGap + decisionWidth(fm, PlanRejected),
            h };
    return QStyledItemDelegate::sizeHint(option, index);
}

bool PlanTableCells::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_table->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint pos = e->position().toPoint();
        const Area area = areaAt(pos);
        // A press elsewhere drops any pending tap and goes on to the table, which handles it as a
        // normal click.
        if (area == None) {
            m_pressed = QPersistentModelIndex();
            return false;
        }
        // A hit area takes its own press: the row's tap does not follow.
        m_pressed = e->button() == Qt::LeftButton ? QPersistentModelIndex(m_table->indexAt(pos)) : QPersistentModelIndex();
        m_pressedArea = area;
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(event);
        // The second press of a double click is no second tap.
        m_pressed = QPersistentModelIndex();
        return areaAt(e->position().toPoint()) != None;
    }
    case QEvent::MouseButtonRelease: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint pos = e->position().toPoint();
        int row = -1;
        const Area area = areaAt(pos, &row);
        // Cleared before any signal goes out, so one press gives at most one tap, even if a slot
        // runs further events.
        const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
        // The table never saw a press that began on an area, so its release is kept from it too.
        if (area == None)
            return pressed.isValid();
        // The persistent index follows its row when rows move and turns invalid when the row is
        // removed, so a tap cannot land on a row that took its place.
        if (e->button() != Qt::LeftButton || !pressed.isValid() || pressed.row() != row || area != m_pressedArea)
            return true;
        if (area == Reply)
            Q_EMIT replyTapped(row);
        else
            Q_EMIT decisionTapped(row, area == Approve ? PlanApproved : PlanRejected);
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        const bool over = areaAt(e->position().toPoint()) != None;
        m_table->viewport()->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return false;
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = -1;
        // The rectangle passed along makes the tip vanish once the pointer leaves the button.
        if (areaAt(help->pos(), &row) == Reply) {
            QToolTip::showText(help->globalPos(), ReplyTip, m_table->viewport(), areaRect(row, Reply));
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace vx::planning
