#include "hotel/orders/order_grouped_view.h"
#include "ui/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "hotel/orders/order_list_controller.h"

namespace vx::hotel {

using data::DonHangModel;

namespace {

int groupPriority(OrderListKind kind, const QString &key)
{
    QStringList order;
    switch (kind) {
    case OrderListKind::Mine:
        order = {QStringLiteral("gửi"), QStringLiteral("gửi xuất nội bộ"), QStringLiteral("dự trù"),
                 QStringLiteral("chờ duyệt"), QStringLiteral("đã duyệt"), QStringLiteral("đã giao"),
                 QStringLiteral("đã huỷ")};
        break;
    case OrderListKind::Daily:
        return 0; // first met first: the list is already in the user's status order
    case OrderListKind::Xnk:
        order = {QStringLiteral("xnk đặt hàng"), QStringLiteral("xnk đặt hàng đã duyệt"),
                 QStringLiteral("dự trù đã duyệt"), QStringLiteral("dự trù")};
        break;
    }
    const int at = order.indexOf(key);
    return at < 0 ? 999 : at;
}

QString groupRgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

QList<OrderGroup> groupOrders(const QList<DonHangModel> &orders, OrderListKind kind)
{
    QList<OrderGroup> groups;
    QHash<QString, int> at;
    for (int i = 0; i < orders.size(); ++i) {
        const DonHangModel &order = orders.at(i);
        const QString key = order.trangThai ? order.trangThai->toLower() : UnknownStatusKey;
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(groups.size()));
            groups.append({key, {}});
        }
        groups[*it].rows.append(i);
    }
    std::stable_sort(groups.begin(), groups.end(), [kind](const OrderGroup &a, const OrderGroup &b) {
        return groupPriority(kind, a.key) < groupPriority(kind, b.key);
    });
    return groups;
}

// ---- section ------------------------------------------------------------

OrderSection::OrderSection(OrderListController &list, OrderGroup group, int columns, OrderCard::Press press,
                           QWidget *parent)
    : QWidget(parent), m_list(list), m_group(std::move(group)), m_columns(columns), m_press(std::move(press))
{
    setObjectName(QStringLiteral("orderSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QColor colour = QColor::fromRgba(m_list.statusColor(m_group.key));
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setStyleSheet(QStringLiteral("#sectionHeader { background: %1; border-radius: 6px; }")
                                .arg(groupRgba(colour, 0.1)));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 8, 12, 8);
    auto *arrow = new QLabel(m_header);
    arrow->setObjectName(QStringLiteral("sectionArrow"));
    auto *name = ui::plainLabel(headerText(), m_header);
    name->setObjectName(QStringLiteral("sectionName"));
    QFont f = name->font();
    f.setPixelSize(16);
    f.setBold(true);
    name->setFont(f);
    arrow->setFont(f);
    auto *badge = new QLabel(QString::number(count()), m_header);
    badge->setObjectName(QStringLiteral("sectionBadge"));
    QFont bf = badge->font();
    bf.setPixelSize(12);
    bf.setBold(true);
    badge->setFont(bf);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;")
                             .arg(groupRgba(colour, 0.2)));
    const QString ink = QStringLiteral("color: %1;").arg(colour.name());
    arrow->setStyleSheet(ink);
    name->setStyleSheet(ink);
    badge->setStyleSheet(badge->styleSheet() + ink);
    auto *star = new QLabel(QStringLiteral("★"), m_header);
    star->setStyleSheet(QStringLiteral("color: #FFC107;"));
    row->addWidget(arrow);
    row->addWidget(name);
    row->addWidget(badge);
    row->addStretch(1);
    row->addWidget(star);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("sectionBody"));
    const int rows = (count() + m_columns - 1) / m_columns;
    m_body->setFixedHeight(rows * (OrderCard::Height + OrderGroupedView::Gap) + OrderGroupedView::Gap);
    m_body->installEventFilter(this);
    column->addWidget(m_body);
    setExpanded(!m_list.collapsedSections().value(m_group.key, false));
}

QString OrderSection::headerText() const { return m_list.statusDisplayName(m_group.key); }

void OrderSection::setExpanded(bool expanded)
{
    m_expanded = expanded;
    if (auto *arrow = m_header->findChild<QLabel *>(QStringLiteral("sectionArrow")))
        arrow->setText(expanded ? QStringLiteral("▼") : QStringLiteral("▶"));
    m_body->setVisible(expanded);
}

void OrderSection::buildBody()
{
    if (m_built)
        return;
    m_built = true;
    const QList<DonHangModel> &orders = m_list.filteredOrders();
    m_cards.reserve(m_group.rows.size());
    for (int row : m_group.rows) {
        if (row >= orders.size())
            break;
        m_cards.append(new OrderCard(m_list, orders.at(row), m_columns, m_press, m_body));
    }
    placeCards();
    for (OrderCard *card : m_cards)
        card->show();
}

void OrderSection::placeCards()
{
    const int gap = OrderGroupedView::Gap;
    const int cell = std::max(1, (m_body->width() - gap * (m_columns + 1)) / m_columns);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int r = i / m_columns, c = i % m_columns;
        m_cards.at(i)->setGeometry(gap + c * (cell + gap), gap + r * (OrderCard::Height + gap), cell,
                                   OrderCard::Height);
    }
}

void OrderSection::refreshCards()
{
    for (OrderCard *card : m_cards)
        card->refreshBar();
}

bool OrderSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_list.setSectionCollapsed(m_group.key, m_expanded);
        return true;
    }
    if (watched == m_body && event->type() == QEvent::Resize)
        placeCards();
    return QWidget::eventFilter(watched, event);
}

// ---- view ---------------------------------------------------------------

OrderGroupedView::OrderGroupedView(OrderListController &list, OrderCard::Press press, QWidget *parent)
    : QScrollArea(parent), m_list(list), m_press(std::move(press))
{
    setObjectName(QStringLiteral("groupedOrders"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &OrderGroupedView::buildVisible);
}

void OrderGroupedView::rebuild(int columns)
{
    m_columns = columns;
    m_sectionList.clear();
    // The old content may hold the card whose press led here.
    if (QWidget *old = takeWidget())
        old->deleteLater();
    auto *content = new QWidget;
    m_sections = new QVBoxLayout(content);
    m_sections->setContentsMargins(Gap, Gap, Gap, Gap);
    m_sections->setSpacing(Gap);
    for (OrderGroup &group : groupOrders(m_list.filteredOrders(), m_list.kind())) {
        auto *section = new OrderSection(m_list, std::move(group), columns, m_press, content);
        m_sections->addWidget(section);
        m_sectionList.append(section);
    }
    m_sections->addStretch(1);
    setWidget(content);
    m_content = content;
    buildVisible();
}

void OrderGroupedView::refresh()
{
    for (OrderSection *section : m_sectionList) {
        const bool expanded = !m_list.collapsedSections().value(section->key(), false);
        if (expanded != section->isExpanded())
            section->setExpanded(expanded);
        section->refreshCards();
    }
    buildVisible();
}

void OrderGroupedView::buildVisible()
{
    if (!m_content)
        return;
    if (m_content->layout())
        m_content->layout()->activate();
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (OrderSection *section : m_sectionList) {
        if (!section->isExpanded() || section->isBuilt())
            continue;
        const int y = section->y();
        if (y <= bottom && y + section->height() >= top)
            section->buildBody();
    }
}

QStringList OrderGroupedView::sectionKeys() const
{
    QStringList out;
    for (OrderSection *section : m_sectionList)
        out << section->key();
    return out;
}

OrderSection *OrderGroupedView::section(const QString &key) const
{
    for (OrderSection *section : m_sectionList)
        if (section->key() == key)
            return section;
    return nullptr;
}

QList<OrderCard *> OrderGroupedView::builtCards() const
{
    QList<OrderCard *> out;
    for (OrderSection *section : m_sectionList)
        out += section->cards();
    return out;
}

void OrderGroupedView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void OrderGroupedView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    buildVisible();
}

} // namespace vx::hotel
