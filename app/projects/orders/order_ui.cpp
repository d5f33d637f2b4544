#include "projects/orders/order_ui.h"

#include <QBoxLayout>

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
