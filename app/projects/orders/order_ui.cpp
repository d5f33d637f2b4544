/*
 * Turns supply orders and order lines into painted rows of list models, and reaches the window's
 * Navigator for notices and the busy layer. Month groups go through setGroups() and orderCardRow()
 * into the rows of the card list, and headings() and shownIds() read those same rows back. In the
 * removal chooser a tap reaches toggle(), which writes the tick through
 * RemovalLinesModel::setData(), and tickedUids() collects the result. The ticks live in that model
 * alone, so a new setLines() starts with none.
 */
#include "projects/orders/order_ui.h"

#include <QBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>

#include "core/money_text.h"

#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"

void vx::orders::notify(const QWidget *from, const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = vx::Navigator::of(from);
    // A widget outside any navigator's tree falls back to the root one; with neither, the notice
    // is dropped without an error.
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

vx::projects::CardRow vx::orders::orderCardRow(const OrderModel &o)
{
    using vx::projects::CardLine;
    vx::projects::CardRow row;
    row.id = o.orderID;
    row.background = statusColor(o.trangThai.value_or(QString()));
    // Missing fields still give a full card: no status leaves the label alone, no total reads as
    // 0. The total is not digit-grouped, so 1500000 shows as "Tổng tiền: 1500000 đ".
    row.lines = {
        CardLine { o.tenDon.value_or(QString()), 16, true, QColor(0x21, 0x21, 0x21), true, QStringLiteral("orderTitle") },
        CardLine { QStringLiteral("Trạng thái: ") + o.trangThai.value_or(QString()), 14, false,
            QColor(0x21, 0x21, 0x21), false, QStringLiteral("orderStatus") },
        CardLine { QStringLiteral("Tổng tiền: %1 đ").arg(o.tongTien.value_or(0)), 14, false, QColor(0x21, 0x21, 0x21),
            false, QStringLiteral("orderTotal") },
    };
    row.trailing = CardLine { QStringLiteral("›"), 24 };
    return row;
}

vx::orders::OrderListView::OrderListView(QWidget *parent)
    : CardListView(parent)
{
    connect(this, &CardListView::cardTapped, this, &OrderListView::orderOpened);
}

void vx::orders::OrderListView::setGroups(const QList<MonthGroup> &groups)
{
    QList<vx::projects::CardRow> rows;
    for (const MonthGroup &g : groups) {
        vx::projects::CardRow heading;
        // The kind is what headings() and shownIds() tell rows apart by; a heading gets no order
        // id.
        heading.kind = vx::projects::CardRow::Heading;
        heading.padding = QMargins(0, 4, 0, 0);
        heading.lines = { vx::projects::CardLine { g.key, 18, true, QColor(0x21, 0x21, 0x21), true,
            QStringLiteral("monthHeading") } };
        rows.append(std::move(heading));
        for (const OrderModel &o : g.orders)
            rows.append(orderCardRow(o));
    }
    setRows(std::move(rows));
}

QStringList vx::orders::OrderListView::headings() const
{
    QStringList out;
    for (const vx::projects::CardRow &r : rows())
        if (r.kind == vx::projects::CardRow::Heading)
            out << r.lines.first().text;
    return out;
}

QStringList vx::orders::OrderListView::shownIds() const
{
    QStringList out;
    for (const vx::projects::CardRow &r : rows())
        if (r.kind == vx::projects::CardRow::Card)
            out << r.id;
    return out;
}

vx::orders::BusyLayer::BusyLayer(QWidget *over)
    : m_nav(vx::Navigator::of(over))
{
    // Without a navigator no layer is shown and m_route stays empty, so close() later finds
    // nothing to do.
    if (!m_nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog(m_nav->window());
    dialog->setObjectName(QStringLiteral("orderBusyLayer"));
    dialog->setDismissible(false);
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    dialog->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new vx::ui::BusyRing(40, dialog), 0, Qt::AlignCenter);
    m_route = m_nav->showDialog(dialog);
}

vx::orders::BusyLayer::~BusyLayer() { close(); }

void vx::orders::BusyLayer::close()
{
    // The navigator may have gone first, or the route may have been closed by other means.
    // Clearing m_route afterwards makes a second call harmless, such as the destructor's after an
    // explicit close().
    if (m_nav && !m_route.isNull() && m_nav->isOpen(m_route))
        m_nav->close(m_route);
    m_route = {};
}

void vx::orders::RemovalLinesModel::setLines(const QList<OrderChiTietModel> &lines)
{
    // A full reset, since both the number of rows and their texts change. Each text is composed
    // once here, so a later change to a line shows only after another setLines().
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const OrderChiTietModel &l : lines)
        m_rows.append(Row { l.uid, RemovalChooser::lineText(l) });
    endResetModel();
}

int vx::orders::RemovalLinesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows, and a row has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant vx::orders::RemovalLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return r.text;
    case Qt::CheckStateRole:
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    case Qt::UserRole:
        return r.uid;
    default:
        return {};
    }
}

bool vx::orders::RemovalLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // Only Qt::Checked, which is 2, ticks the row. A bool true converts to 1 and would untick it,
    // so callers pass a Qt::CheckState.
    const bool on = value.toInt() == Qt::Checked;
    // Setting the state a row already has succeeds but emits no dataChanged, so nothing is
    // repainted.
    if (m_rows[index.row()].ticked == on)
        return true;
    m_rows[index.row()].ticked = on;
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags vx::orders::RemovalLinesModel::flags(const QModelIndex &index) const
{
    // Rows are enabled and checkable but not selectable: the tick is the only choice a row
    // carries.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::NoItemFlags;
}

QStringList vx::orders::RemovalLinesModel::tickedUids() const
{
    QStringList out;
    for (const Row &r : m_rows)
        if (r.ticked)
            out << r.uid;
    return out;
}

vx::orders::RemovalChooser::RemovalChooser(const QList<OrderChiTietModel> &lines, QWidget *parent)
    : TickListView(parent)
    , m_model(new RemovalLinesModel(this))
{
    setObjectName(QStringLiteral("lineBoxes"));
    m_model->setLines(lines);
    setModel(m_model);
    // The boxes of a box layout, in a framed scroll area; a click anywhere
    // on a line ticks it.
    setFrameShape(QFrame::StyledPanel);
    setBoxSpacing(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this));
    setWholeRowTaps(true);
    connect(this, &TickListView::tapped, this, &RemovalChooser::toggle);
    // Space works on the current row, so the first one is made current for keyboard use; an empty
    // list has none to offer.
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
}

QString vx::orders::RemovalChooser::lineText(const OrderChiTietModel &l)
{
    // A line without a name reads "Không có tên", and a missing quantity or amount counts as 0.
    // The newline puts the name over the figures.
    return l.ten.value_or(QStringLiteral("Không có tên")) + QLatin1Char('\n') + QStringLiteral("SL: ")
        + vx::decimalText(l.soLuong.value_or(0.0)) + QLatin1Char(' ') + l.donVi.value_or(QString())
        + QStringLiteral(" - ") + vx::moneyText(l.thanhTien.value_or(0));
}

void vx::orders::RemovalChooser::toggle(int row)
{
    if (!isEnabled() || row < 0 || row >= m_model->rowCount())
        return;
    // The new state goes through the model rather than straight to the row, so that dataChanged is
    // emitted and the box repainted.
    m_model->setData(m_model->index(row), isTicked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

