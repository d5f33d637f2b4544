// The three lists as the hub's pane shows them.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "hotel/orders/order_list_screens.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;

namespace {
QStringList shownNumbers(QWidget *screen)
{
    QStringList out;
    auto *list = screen->findChild<QTreeWidget *>("orderList");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0);
    return out;
}
void saveScreen(QWidget *screen, const QString &name)
{
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
}
} // namespace

TEST_F(OrdersHsTest, OrderListScreenDrawsTheFilteredOrders)
{
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-09", "2024-05-09 08:00", "Khách Sạn Sen"},
               {"DH-2", "an", "Đã giao", "HN", "2024-05-08", QVariant(), "Biển Xanh"},
               {"DH-3", "binh", "Gửi", "HN"}});
    signIn("an");
    HSDonHangScreen screen;
    screen.resize(900, 500);
    screen.show();
    ASSERT_TRUE(waitUntil([&] { return shownNumbers(&screen).size() == 2; }));
    EXPECT_EQ(shownNumbers(&screen), (QStringList {"DH-1", "DH-2"}));
    auto *list = screen.findChild<QTreeWidget *>("orderList");
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("Chờ duyệt"));
    saveScreen(&screen, "order_list_mine");

    screen.findChild<QLineEdit *>("orderSearch")->setText(QStringLiteral("biển"));
    EXPECT_EQ(shownNumbers(&screen), QStringList {"DH-2"});
    screen.findChild<QToolButton *>("pendingChip")->click();
    EXPECT_TRUE(shownNumbers(&screen).isEmpty());
    EXPECT_EQ(screen.findChild<QLabel *>("orderListMessage")->text(), QStringLiteral("Không có đơn hàng"));
}

TEST_F(OrdersHsTest, SummaryScreenShowsTheRefusal)
{
    HSDonHangXNKDailyScreen screen(QStringLiteral("Kho_HN"));
    EXPECT_EQ(screen.username(), QStringLiteral("kho_hn"));
    screen.resize(900, 300);
    screen.show();
    auto *message = screen.findChild<QLabel *>("orderListMessage");
    ASSERT_TRUE(waitUntil([&] { return message->text() == QStringLiteral("Bạn không có quyền truy cập màn hình này"); }));
    EXPECT_FALSE(screen.findChild<QTreeWidget *>("orderList")->isVisible());
    saveScreen(&screen, "order_list_xnk_refused");
}
