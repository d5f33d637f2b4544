/*
 * Shows the controller's filtered orders as a table, newest first, with the status badge and the
 * action buttons painted by a delegate instead of being widgets. rebuild copies and sorts the
 * orders, and every row number afterwards refers to that copy. Buttons aren't stored: painting,
 * hit tests, tooltips and the spinner each ask actionsOf again, so they agree on order, state and
 * place. It follows that refresh is enough when an order goes in flight or is held, while changed
 * orders need rebuild. A completed click leaves through the press callback with a copy of the
 * order.
 */
#include "hotel/orders/order_table_view.h"
#include "ui/plain_label.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

#include "hotel/orders/order_card.h"
#include "hotel/orders/order_list_controller.h"
#include "hotel/orders/order_palette.h"
#include "ui/busy_ring.h"

namespace vx::hotel {

using data::DonHangModel;

namespace {


// A text whose time part can't be read falls back to its date, taken at the start of that day. A
// missing or unreadable date gives nothing, which tableOrder sorts last.
std::optional<QDateTime> tableDayOf(const DonHangModel &order)
{
    if (!order.ngay)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(*order.ngay, Qt::ISODateWithMs);
    if (at.isValid())
        return at;
    const QDate day = QDate::fromString(*order.ngay, Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay();
}

// Pxk and Pyc share a glyph, so only their tooltips tell them apart. The switch has no default,
// which lets a compiler warn when a new kind lacks a case.
QString tableGlyph(TableActionKind kind)
{
    switch (kind) {
    case TableActionKind::Edit:
        return QStringLiteral("✎");
    case TableActionKind::Delete:
        return QStringLiteral("✕");
    case TableActionKind::Send:
        return QStringLiteral("➤");
    case TableActionKind::Pxk:
    case TableActionKind::Pyc:
        return QStringLiteral("▤");
    case TableActionKind::Qr:
        return QStringLiteral("▦");
    case TableActionKind::Approve:
        return QStringLiteral("✓");
    case TableActionKind::Details:
        return QStringLiteral("ℹ");
    }
    return {};
}

QString tableNa(const std::optional<QString> &text) { return text.value_or(QStringLiteral("N/A")); }

// These positions must match the header labels and the setItem calls in rebuild; the delegate is
// attached to these two columns alone.
enum TableColumn { StatusColumn = 4, ActionsColumn = 6 };

// Paints the status badge and the row's buttons; the view does the hit test
// at the same rects.
class OrderTableDelegate final : public QStyledItemDelegate {
public:
    OrderTableDelegate(const OrderListController &list, OrderTableView *view)
        : QStyledItemDelegate(view), m_list(list), m_view(view)
    {
    }

    // The base class isn't called, so the cell's text isn't drawn a second time under the badge.
    // The clip keeps a row of buttons wider than its column out of the neighbouring cell, and save
    // and restore keep it from leaking to the next cell.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const DonHangModel &o = m_view->orderAt(row);
        p->save();
        p->setClipRect(option.rect);
        p->setRenderHint(QPainter::Antialiasing);
        if (index.column() == StatusColumn)
            paintBadge(p, option, index, o);
        else
            paintActions(p, option, index);
        p->restore();
    }

private:
    void paintBadge(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index,
                    const DonHangModel &o) const
    {
        // The colour comes from the order's raw status, while the text is the display name that
        // rebuild put into the item.
        const QColor colour = QColor::fromRgba(m_list.statusColor(o.trangThai));
        QColor tint = colour;
        tint.setAlphaF(0.1);
        const QRect box = OrderTableView::badgeRectIn(option.rect);
        p->setPen(colour);
        p->setBrush(tint);
        // Moving in by half a pixel puts the one-pixel outline on whole pixels and inside the box.
        p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        QFont f = option.font;
        f.setPixelSize(12);
        f.setBold(true);
        p->setFont(f);
        // In a 170-pixel column the badge is 130 wide and leaves 112 for the text; a longer status
        // is cut with an ellipsis.
        const QRect text = box.adjusted(9, 3, -9, -3);
        const QString status = index.data().toString();
        p->drawText(text, Qt::AlignCenter, QFontMetrics(f).elidedText(status, Qt::ElideRight, text.width()));
    }

    void paintActions(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        QFont f = option.font;
        f.setPixelSize(18);
        p->setFont(f);
        const QList<TableAction> actions = m_view->actionsOf(index.row());
        const int hover = m_view->hoveredAction(option.rect);
        for (int i = 0; i < actions.size(); ++i) {
            const TableAction &a = actions.at(i);
            const QRect r = OrderTableView::actionRectIn(option.rect, i);
            // Buttons starting past the cell's right edge are not drawn. actionIndexAt stops at
            // the same point, so a button that can't be seen can't be pressed either.
            if (r.left() >= option.rect.right())
                break;
            QColor colour = QColor::fromRgba(a.colour);
            if (i == hover && a.enabled) {
                QColor raised = colour;
                raised.setAlphaF(0.12);
                p->setPen(Qt::NoPen);
                p->setBrush(raised);
                p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
            }
            // The ring takes the glyph's place and keeps the full colour, although such an action
            // is disabled; hence this comes before the fading below.
            if (a.spinner) {
                ui::paintBusyRing(*p, QRectF(r.left() + 7, r.top() + 7, 18, 18), m_view->spinnerAngle(), colour);
                continue;
            }
            if (!a.enabled)
                colour.setAlphaF(0.4);
            p->setPen(colour);
            p->drawText(r, Qt::AlignCenter, tableGlyph(a.kind));
        }
    }

    const OrderListController &m_list;
    OrderTableView *m_view;
};

} // namespace

// The order of the appends is the order from left to right, and a button's index in this list is
// what the hit test and the hover state carry. An own group order in "chưa xong" that is held, but
// not in flight, keeps Edit active and shows Send greyed out.
QList<TableAction> tableRowActions(const OrderListController &list, const DonHangModel &order, bool held)
{
    QList<TableAction> out;
    const QString st = OrderListController::statusKey(order);
    // Compared without regard to case. An order without a creator counts as an empty name, so it
    // doesn't belong to a user who has one.
    const bool mine = order.nguoiTao.value_or(QString()).toLower() == list.username().toLower();
    const bool group = OrderListController::isGroupOrder(order);
    const bool inFlight = list.isOrderBeingProcessed(order.soPhieu.value_or(QString()));
    // Edit writes nothing itself (the form it opens does); the others are held.
    const bool writable = !inFlight && !held;
    // The statuses from which an order can be sent. A draft ("nháp") can be edited too, but gets
    // no Send button.
    const bool unsent = st == QStringLiteral("chưa xong") || st == QStringLiteral("xuất nội bộ");
    if (mine && (unsent || st == QStringLiteral("nháp")))
        out.append({TableActionKind::Edit, QStringLiteral("Sửa đơn"), palette::Blue, !inFlight});
    if (list.canDeleteOrder(order))
        out.append({TableActionKind::Delete, QStringLiteral("Xoá đơn"), palette::Red, writable});
    if (mine && group && unsent)
        out.append({TableActionKind::Send, QStringLiteral("Gửi đơn"), palette::Blue, writable});
    // The printed forms and the QR label need an order number and aren't offered for drafts. They
    // ignore writable, so they stay available while a write is running.
    if (order.soPhieu && st != QStringLiteral("nháp")) {
        out.append({TableActionKind::Pxk, QStringLiteral("Xuất PXK"), palette::Olive});
        out.append({TableActionKind::Pyc, QStringLiteral("Xuất PYC"), palette::Olive});
        out.append({TableActionKind::Qr, QStringLiteral("Hiện mã QR"), palette::Olive});
    }
    if (list.isListApprover() && list.pendingStatuses().contains(st)) {
        const QRgb colour = group ? palette::Orange : palette::Green;
        // A running write turns the approval into a disabled ring, whereas a mere hold only greys
        // it out. This is the one place that sets spinner, so the ring shows only to an approver
        // and on a pending order.
        if (inFlight)
            out.append({TableActionKind::Approve, QStringLiteral("Đang xử lý..."), colour, false, true});
        else
            out.append({TableActionKind::Approve, list.approvalButtonText(order.soPhieu.value_or(QString()), group),
                        colour, !held});
    }
    out.append({TableActionKind::Details, QStringLiteral("Xem chi tiết"), palette::Blue});
    return out;
}

// Returns positions in the given list and leaves the list alone: for days of none, 3 May and 5 May
// the result is 2, 1, 0. The dates are parsed once up front, not again at each comparison, and the
// stable sort keeps orders with equal times in the controller's order.
QList<int> tableOrder(const QList<DonHangModel> &orders)
{
    QList<std::optional<QDateTime>> days;
    days.reserve(orders.size());
    QList<int> at;
    at.reserve(orders.size());
    for (int i = 0; i < orders.size(); ++i) {
        days.append(tableDayOf(orders.at(i)));
        at.append(i);
    }
    // A strict weak order: dated before undated, newest first among the dated.
    std::stable_sort(at.begin(), at.end(), [&](int a, int b) {
        const auto &da = days.at(a);
        const auto &db = days.at(b);
        if (da && db)
            return *da > *db;
        return da.has_value() && !db.has_value();
    });
    return at;
}

OrderTableView::OrderTableView(OrderListController &list, Press press, QWidget *parent)
    : QTableWidget(parent), m_list(list), m_press(std::move(press))
{
    setObjectName(QStringLiteral("orderTable"));
    setColumnCount(7);
    setHorizontalHeaderLabels({QStringLiteral("Số phiếu"), QStringLiteral("Ngày"), QStringLiteral("Khách hàng"),
                               QStringLiteral("Tổng cộng"), QStringLiteral("Trạng thái"), QStringLiteral("Người tạo"),
                               QStringLiteral("Thao tác")});
    verticalHeader()->hide();
    // Rows have one fixed height; updateSpinner divides by RowHeight to estimate how many fit.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    // Together 1230 pixels. The last column isn't stretched, so a narrower view scrolls sideways
    // and a wider one stays blank on the right.
    const int widths[] {140, 110, 220, 140, 170, 120, 330};
    for (int c = 0; c < 7; ++c)
        setColumnWidth(c, widths[c]);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0 10px; }"));
    // Without tracking, move events come only while a button is held down, and neither the hover
    // effect nor the hand cursor would appear.
    setMouseTracking(true);
    // One delegate serves both columns. The view owns it as its parent, because setting a column's
    // delegate doesn't pass ownership.
    auto *delegate = new OrderTableDelegate(m_list, this);
    setItemDelegateForColumn(StatusColumn, delegate);
    setItemDelegateForColumn(ActionsColumn, delegate);
    m_spinner = new QTimer(this);
    // 30 degrees every 50 ms makes a full turn in 12 steps, or 600 ms.
    m_spinner->setInterval(50);
    connect(m_spinner, &QTimer::timeout, this, [this] {
        m_spinnerAngle = (m_spinnerAngle + 30) % 360;
        viewport()->update();
    });
    // Scrolling can bring a row with a ring into view or take the last one out, so the timer is
    // decided again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OrderTableView::updateSpinner);
}

void OrderTableView::rebuild()
{
    const QList<DonHangModel> &shown = m_list.filteredOrders();
    // A sorted copy of the orders: later changes to the controller's list don't show, and rows
    // don't shift, until the next rebuild.
    m_orders.clear();
    for (int i : tableOrder(shown))
        m_orders.append(shown.at(i));
    // The row numbers now mean other orders, so the old hover is dropped until the mouse moves
    // again.
    m_hoverRow = -1;
    clearContents();
    // The row count must equal the size of m_orders, as the delegate looks up an order by its row.
    // The actions column gets no items; its cells are painted from m_orders.
    setRowCount(int(m_orders.size()));
    for (int row = 0; row < m_orders.size(); ++row) {
        const DonHangModel &o = m_orders.at(row);
        setItem(row, 0, new QTableWidgetItem(tableNa(o.soPhieu)));
        setItem(row, 1, new QTableWidgetItem(orderDayText(o.ngay).value_or(QStringLiteral("N/A"))));
        setItem(row, 2, new QTableWidgetItem(tableNa(o.tenKhachHang2)));
        setItem(row, 3, new QTableWidgetItem(orderMoneyText(o.tongCong)));
        setItem(row, 4, new QTableWidgetItem(o.trangThai ? m_list.statusDisplayName(o.trangThai)
                                                         : QStringLiteral("N/A")));
        setItem(row, 5, new QTableWidgetItem(tableNa(o.nguoiTao)));
    }
    updateSpinner();
}

void OrderTableView::refresh()
{
    viewport()->update();
    updateSpinner();
}

// A row out of range simply has no actions. Without a hold callback, or for an order without a
// number, nothing counts as held.
QList<TableAction> OrderTableView::actionsOf(int row) const
{
    if (row < 0 || row >= m_orders.size())
        return {};
    const DonHangModel &order = m_orders.at(row);
    const bool held = m_held && order.soPhieu && m_held(*order.soPhieu);
    return tableRowActions(m_list, order, held);
}

// Each button starts its own width plus 2 pixels after the one before, so index 2 begins 24 pixels
// plus two button widths into the cell. Painting, tooltips and clicks all use this rect; a change
// here moves them together.
QRect OrderTableView::actionRectIn(const QRect &cell, int index)
{
    // As the buttons stood in their cell: 20 px in, 2 px apart, centred.
    return QRect(cell.left() + 20 + index * (ButtonSize + 2), cell.top() + (cell.height() - ButtonSize) / 2,
                 ButtonSize, ButtonSize);
}

QRect OrderTableView::badgeRectIn(const QRect &cell) { return cell.adjusted(20, 8, -20, -8); }

int OrderTableView::hoveredAction(const QRect &cell) const
{
    // The row is recognised by its cell's rect, which differs between visible rows, so the
    // delegate needs to pass nothing else.
    return m_hoverRow >= 0 && visualRect(model()->index(m_hoverRow, ActionsColumn)) == cell ? m_hoverIndex : -1;
}

QRect OrderTableView::actionRect(int row, int index) const
{
    if (row < 0 || row >= m_orders.size() || index < 0 || index >= actionsOf(row).size())
        return {};
    const QRect cell = visualRect(model()->index(row, ActionsColumn));
    // A cell scrolled out of view gives an empty rect, as a bad row or index does.
    if (!cell.intersects(viewport()->rect()))
        return {};
    return actionRectIn(cell, index);
}

QRect OrderTableView::badgeRect(int row) const
{
    if (row < 0 || row >= m_orders.size())
        return {};
    return badgeRectIn(visualRect(model()->index(row, StatusColumn)));
}

// Writes row only when a button is hit, so callers set it to -1 beforehand. Disabled buttons are
// found as well, because their tooltips still show; each caller checks enabled itself.
int OrderTableView::actionIndexAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || index.column() != ActionsColumn)
        return -1;
    const QRect cell = visualRect(index);
    const QList<TableAction> actions = actionsOf(index.row());
    for (int i = 0; i < actions.size(); ++i) {
        const QRect r = actionRectIn(cell, i);
        if (r.left() >= cell.right())
            break;
        if (r.contains(at)) {
            *row = index.row();
            return i;
        }
    }
    return -1;
}

void OrderTableView::mousePressEvent(QMouseEvent *event)
{
    QTableWidget::mousePressEvent(event);
    // As a button does, a tap acts where it both went down and came up.
    m_pressRow = -1;
    // Other mouse buttons record -1, which can't match a button found at release.
    m_pressIndex = event->button() == Qt::LeftButton ? actionIndexAt(event->position().toPoint(), &m_pressRow) : -1;
}

// Qt reports a double click as press, release, double click, release. The flag swallows that last
// release, so double-clicking Approve asks for one approval and not two.
void OrderTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair has acted already.
    m_skipRelease = true;
    event->accept();
}

void OrderTableView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableWidget::mouseReleaseEvent(event);
    // The exchange stands first so that the flag is cleared whichever way the condition turns out;
    // left set, it would swallow the next real click.
    if (std::exchange(m_skipRelease, false) || event->button() != Qt::LeftButton || !m_press)
        return;
    int row = -1;
    const int at = actionIndexAt(event->position().toPoint(), &row);
    const bool same = at >= 0 && at == m_pressIndex && row == m_pressRow;
    m_pressIndex = m_pressRow = -1;
    if (!same)
        return;
    // The actions are asked for again because the order may have gone in flight between press and
    // release: the state at release decides.
    const QList<TableAction> actions = actionsOf(row);
    if (!actions.at(at).enabled)
        return;
    // The press may rebuild the table: act on a copy of the order.
    const DonHangModel order = m_orders.at(row);
    m_press(actions.at(at).kind, order);
}

bool OrderTableView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        int row = -1;
        const int at = actionIndexAt(help->pos(), &row);
        if (at >= 0) {
            const QRect cell = visualRect(model()->index(row, ActionsColumn));
            // The button's rect goes along so that the tooltip closes once the pointer leaves that
            // button.
            QToolTip::showText(help->globalPos(), actionsOf(row).at(at).toolTip, viewport(), actionRectIn(cell, at));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    case QEvent::MouseMove: {
        // The hovered button is drawn raised, and the cursor says it is one.
        int row = -1;
        const int at = actionIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint(), &row);
        // A disabled button keeps the arrow cursor. It is still recorded as hovered below, but the
        // delegate doesn't raise it.
        const bool onButton = at >= 0 && actionsOf(row).at(at).enabled;
        viewport()->setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setHover(at >= 0 ? row : -1, at);
        break;
    }
    case QEvent::Leave:
        setHover(-1, -1);
        break;
    default:
        break;
    }
    return QTableWidget::viewportEvent(event);
}

void OrderTableView::setHover(int row, int index)
{
    // Moving within one button changes nothing, so it causes no repaint.
    if (row == m_hoverRow && index == m_hoverIndex)
        return;
    // Only the actions cell is repainted, first for the row being left and then for the new one.
    // The row is checked because the remembered one may no longer exist.
    const auto repaintRow = [this](int r) {
        if (r >= 0 && r < rowCount())
            viewport()->update(visualRect(model()->index(r, ActionsColumn)));
    };
    repaintRow(m_hoverRow);
    m_hoverRow = row;
    m_hoverIndex = index;
    repaintRow(m_hoverRow);
}

void OrderTableView::updateSpinner()
{
    // The ring turns only while an order in view is in flight.
    bool spinning = false;
    if (!m_orders.isEmpty()) {
        // rowAt gives -1 below the last row. With 3 orders in a tall view the bottom lookup fails,
        // and the estimate is capped at row 2, the last one.
        int first = rowAt(0), last = rowAt(viewport()->height() - 1);
        if (first < 0)
            first = 0;
        if (last < 0)
            last = std::min(int(m_orders.size()) - 1, first + viewport()->height() / RowHeight + 1);
        for (int row = first; row <= last && !spinning; ++row)
            for (const TableAction &a : actionsOf(row))
                spinning = spinning || a.spinner;
    }
    // Starting a running timer would restart its interval, so frequent refreshes could hold the
    // ring still. With no ring in view the timer stops, which ends the repaint of the whole
    // viewport at every tick.
    if (spinning && !m_spinner->isActive())
        m_spinner->start();
    else if (!spinning)
        m_spinner->stop();
}

} // namespace vx::hotel
