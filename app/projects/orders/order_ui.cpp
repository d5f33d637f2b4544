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
    if (m_nav && !m_route.isNull() && m_nav->isOpen(m_route))
        m_nav->close(m_route);
    m_route = {};
}

void vx::orders::RemovalLinesModel::setLines(const QList<OrderChiTietModel> &lines)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const OrderChiTietModel &l : lines)
        m_rows.append(Row { l.uid, RemovalChooser::lineText(l) });
    endResetModel();
}

int vx::orders::RemovalLinesModel::rowCount(const QModelIndex &parent) const
{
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
    const bool on = value.toInt() == Qt::Checked;
    if (m_rows[index.row()].ticked == on)
        return true;
    m_rows[index.row()].ticked = on;
    Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags vx::orders::RemovalLinesModel::flags(const QModelIndex &index) const
{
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

namespace vx::orders {

// Each row drawn as the tick box it replaces: the style's own check box with
// the row's two lines, in the column a box layout gave the boxes (the
// style's child margins, its spacing between boxes).
class RemovalBoxDelegate final : public QStyledItemDelegate {
public:
    explicit RemovalBoxDelegate(RemovalChooser *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    int margin() const { return m_view->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, m_view); }
    int spacing() const
    {
        return std::max(0, m_view->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, m_view));
    }

    // The box's own rectangle inside a row's rectangle.
    QRect boxRect(const QRect &row, int index) const
    {
        const int count = m_view->model()->rowCount();
        const int top = index == 0 ? margin() : spacing() / 2;
        const int bottom = index == count - 1 ? margin() : spacing() - spacing() / 2;
        return row.adjusted(margin(), top, -margin(), -bottom);
    }

    QStyleOptionButton boxOption(const QModelIndex &index, const QRect &rect) const
    {
        QStyleOptionButton opt;
        opt.initFrom(m_view);
        opt.rect = rect;
        opt.text = index.data(Qt::DisplayRole).toString();
        opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
        opt.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        if (m_view->hasFocus() && m_view->currentIndex() == index)
            opt.state |= QStyle::State_HasFocus;
        if (m_view->isEnabled() && m_view->m_hovered == index.row()) {
            opt.state |= QStyle::State_MouseOver;
            if (m_view->m_pressed == index.row())
                opt.state |= QStyle::State_Sunken;
        }
        return opt;
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // A box is as tall as its lines: measured once per number of lines.
        const QString text = index.data(Qt::DisplayRole).toString();
        const int lines = int(text.count(QLatin1Char('\n'))) + 1;
        int &height = m_heights[lines];
        if (height == 0) {
            QStyleOptionButton opt = boxOption(index, QRect());
            // As a tick box measures itself.
            const QSize size
                = m_view->style()->itemTextRect(opt.fontMetrics, QRect(), Qt::TextShowMnemonic, false, opt.text).size();
            height = m_view->style()->sizeFromContents(QStyle::CT_CheckBox, &opt, size, m_view).height();
        }
        const int count = m_view->model()->rowCount();
        const int top = index.row() == 0 ? margin() : spacing() / 2;
        const int bottom = index.row() == count - 1 ? margin() : spacing() - spacing() / 2;
        return { m_view->viewport()->width(), height + top + bottom };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QStyleOptionButton opt = boxOption(index, boxRect(option.rect, index.row()));
        m_view->style()->drawControl(QStyle::CE_CheckBox, &opt, p, m_view);
    }

private:
    RemovalChooser *m_view;
    mutable QHash<int, int> m_heights;
};

} // namespace vx::orders

vx::orders::RemovalChooser::RemovalChooser(const QList<OrderChiTietModel> &lines, QWidget *parent)
    : QListView(parent)
    , m_model(new RemovalLinesModel(this))
{
    setObjectName(QStringLiteral("lineBoxes"));
    m_model->setLines(lines);
    setModel(m_model);
    setItemDelegate(new RemovalBoxDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    // The boxes sat on the window's colour inside a framed scroll area.
    viewport()->setBackgroundRole(QPalette::Window);
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0));
}

QString vx::orders::RemovalChooser::lineText(const OrderChiTietModel &l)
{
    return l.ten.value_or(QStringLiteral("Không có tên")) + QLatin1Char('\n') + QStringLiteral("SL: ")
        + vx::decimalText(l.soLuong.value_or(0.0)) + QLatin1Char(' ') + l.donVi.value_or(QString())
        + QStringLiteral(" - ") + vx::moneyText(l.thanhTien.value_or(0));
}

bool vx::orders::RemovalChooser::isTicked(int row) const
{
    return m_model->index(row).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void vx::orders::RemovalChooser::toggle(int row)
{
    if (!isEnabled() || row < 0 || row >= m_model->rowCount())
        return;
    m_model->setData(m_model->index(row), isTicked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void vx::orders::RemovalChooser::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressed = event->button() == Qt::LeftButton && at.isValid() ? at.row() : -1;
    if (at.isValid())
        setCurrentIndex(at);
    setFocus(Qt::MouseFocusReason);
    viewport()->update();
    event->accept();
}

// A box's double click is two clicks, each ticking or unticking it.
void vx::orders::RemovalChooser::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void vx::orders::RemovalChooser::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const int pressed = std::exchange(m_pressed, -1);
    viewport()->update();
    event->accept();
    if (event->button() == Qt::LeftButton && at.isValid() && at.row() == pressed)
        toggle(pressed);
}

void vx::orders::RemovalChooser::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const int hovered = at.isValid() ? at.row() : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        viewport()->update();
    }
    event->accept();
}

void vx::orders::RemovalChooser::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

void vx::orders::RemovalChooser::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && currentIndex().isValid()) {
        toggle(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}
