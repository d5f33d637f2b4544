#include "hotel/orders/order_list_screens.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "user_credentials.h"

namespace vx::hotel {

namespace {
QString actingUser(const QString &given)
{
    if (!given.isEmpty())
        return given.toLower();
    UserCredentials *credentials = UserCredentials::current();
    return credentials ? credentials->username().toLower() : QString();
}
} // namespace

OrderListView::OrderListView(OrderListKind kind, const QString &title, const QString &user, QWidget *parent)
    : QWidget(parent), m_controller(new OrderListController(kind, user, this))
{
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("orderListTitle"));
    QFont font = heading->font();
    font.setPixelSize(20);
    font.setBold(true);
    heading->setFont(font);
    layout->addWidget(heading);

    auto *bar = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("orderSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm theo số phiếu, khách hàng"));
    m_pending = new QToolButton(this);
    m_pending->setObjectName(QStringLiteral("pendingChip"));
    m_pending->setText(QStringLiteral("Chờ duyệt"));
    m_pending->setCheckable(true);
    auto *clear = new QPushButton(QStringLiteral("Xoá bộ lọc"), this);
    clear->setObjectName(QStringLiteral("clearFilters"));
    bar->addWidget(m_search, 1);
    bar->addWidget(m_pending);
    bar->addWidget(clear);
    layout->addLayout(bar);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("orderListMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("orderList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Số phiếu"), QStringLiteral("Khách hàng"), QStringLiteral("Trạng thái"),
                             QStringLiteral("Ngày"), QStringLiteral("Người tạo")});
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, m_controller, &OrderListController::setSearchText);
    connect(m_pending, &QToolButton::clicked, m_controller, &OrderListController::togglePendingFilter);
    connect(clear, &QPushButton::clicked, m_controller, &OrderListController::clearFilters);
    connect(m_controller, &OrderListController::changed, this, &OrderListView::redraw);
    m_controller->start();
    redraw();
}

void OrderListView::redraw()
{
    const OrderListController &c = *m_controller;
    if (m_search->text() != c.searchText())
        m_search->setText(c.searchText());
    m_pending->setChecked(c.showPendingOnly());
    QString message;
    if (c.isLoading())
        message = QStringLiteral("Đang tải...");
    else if (!c.errorMessage().isEmpty())
        message = c.errorMessage();
    else if (c.filteredOrders().isEmpty())
        message = QStringLiteral("Không có đơn hàng");
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    const bool showList = !c.isLoading() && c.errorMessage().isEmpty();
    m_list->setVisible(showList);
    m_list->clear();
    if (!showList)
        return;
    for (const data::DonHangModel &order : c.filteredOrders()) {
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, order.soPhieu.value_or(QString()));
        item->setText(1, order.tenKhachHang.value_or(QString()));
        item->setText(2, c.statusDisplayName(order.trangThai));
        item->setForeground(2, QColor::fromRgba(c.statusColor(order.trangThai)));
        item->setText(3, order.ngay.value_or(QString()));
        item->setText(4, order.nguoiTao.value_or(QString()));
    }
}

} // namespace vx::hotel

HSDonHangScreen::HSDonHangScreen(QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Mine, QStringLiteral("Đơn hàng của tôi"), QString(), parent)
{
    setObjectName(QStringLiteral("HSDonHangScreen"));
}

HSDonHangDailyScreen::HSDonHangDailyScreen(const QString &username, QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Daily, QStringLiteral("Tổng hợp đơn hàng"),
                    vx::hotel::actingUser(username), parent),
      m_username(vx::hotel::actingUser(username))
{
    setObjectName(QStringLiteral("HSDonHangDailyScreen"));
}

HSDonHangXNKDailyScreen::HSDonHangXNKDailyScreen(const QString &username, QWidget *parent)
    : OrderListView(vx::hotel::OrderListKind::Xnk, QStringLiteral("XNK đặt hàng"), vx::hotel::actingUser(username),
                    parent),
      m_username(vx::hotel::actingUser(username))
{
    setObjectName(QStringLiteral("HSDonHangXNKDailyScreen"));
}
