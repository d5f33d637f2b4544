// The three lists as screens: layout by width, sections, the in-flight panel,
// the content states and the table view.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::OrderListKind;

namespace {

// The names of the chips in use, in the order of the row's children. isHidden is true only for a
// chip hidden itself, so chips still count while the row around them is not on screen, which
// isVisible would not allow. Only direct children are taken, so that buttons nested deeper are
// left out.
QStringList chipNames(hotel::OrderListView *screen)
{
    QStringList out;
    const QWidget *holder = qobject_cast<QScrollArea *>(screen->chipRow())->widget();
    for (QPushButton *b : holder->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (!b->isHidden())
            out << b->objectName();
    return out;
}

// The header texts in the order of the sections. They differ from the keys wherever a status has a
// display name.
QStringList sectionNames(hotel::OrderListView *screen)
{
    QStringList out;
    for (const QString &key : screen->groupedView()->sectionKeys())
        out << screen->groupedView()->headerText(key);
    return out;
}

// The page the stack shows now. Searching below it finds an "emptyText" only if the empty state is
// really the one on display.
QWidget *shownContent(hotel::OrderListView *screen)
{
    return screen->findChild<QStackedWidget *>("orderContent")->currentWidget();
}

} // namespace

// Follows one list from its first display through a search to an empty result. The third row
// belongs to "binh", so the signed-in "an" starts with a count of 2.
TEST_F(OrdersHsTest, OrderListScreenDrawsTheFilteredOrders)
{
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-09", "2024-05-09 08:00", "Khách Sạn Sen", "KS Sen"},
               {"DH-2", "an", "Đã giao", "HN", "2024-05-08", QVariant(), "Biển Xanh", "Biển Xanh"},
               {"DH-3", "binh", "Gửi", "HN"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    EXPECT_EQ(screen->findChild<vx::ui::PageHeader *>()->title(), QStringLiteral("Đơn hàng của tôi"));
    EXPECT_EQ(labelText(screen, "orderCount"), QStringLiteral("Số đơn hàng: 2"));
    EXPECT_EQ(labelText(screen, "userLabel"), QStringLiteral("Người dùng: <b>an</b>"));
    // The headers show display names: "Gửi" appears as "Chờ duyệt" and "Đã giao" as "Đã giao
    // hàng".
    EXPECT_EQ(sectionNames(screen), (QStringList {"Chờ duyệt", "Đã giao hàng"}));
    // Every section with a status starts collapsed: only headers, no cards yet.
    EXPECT_EQ(screen->groupedView()->cardCount(), 0);
    // Sections are addressed by the status in lower case. A card can be looked up only once its
    // section is open, so this has to come before cardOf.
    screen->controller()->setSectionCollapsed("gửi", false);
    ASSERT_TRUE(cardOf(screen, "DH-1"));
    saveShot(&window(), "order_list_mine");

    // The lower-case text finds "Biển Xanh", the customer of DH-2, so case does not matter. DH-1
    // drops out, and its section goes with it.
    screen->findChild<QLineEdit *>("orderSearch")->setText(QStringLiteral("biển"));
    EXPECT_EQ(sectionNames(screen), QStringList {"Đã giao hàng"});
    EXPECT_EQ(labelText(screen, "orderCount"), QStringLiteral("Số đơn hàng: 1"));
    // The filter works on top of the search. The only order left is already delivered, so nothing
    // remains and the empty page is shown.
    screen->controller()->togglePendingFilter();
    EXPECT_EQ(shownContent(screen)->findChild<QLabel *>("emptyText")->text(),
              QStringLiteral("Không tìm thấy đơn hàng nào"));
    EXPECT_EQ(labelText(screen, "orderCount"), QStringLiteral("Số đơn hàng: 0"));
    // The chip of the active filter stays although the list is empty.
    EXPECT_TRUE(chipNames(screen).contains("pendingChip"));
}

// "kho_hn" is a user of the daily summary but is not among the xnkSummaryUsers of the test
// settings, so this screen has to refuse it. The name is handed over in mixed case and comes back
// in lower case.
TEST_F(OrdersHsTest, SummaryScreenShowsTheRefusalAtEveryRetry)
{
    auto *screen = showScreen(new HSDonHangXNKDailyScreen(QStringLiteral("Kho_HN")), 900);
    EXPECT_EQ(screen->username(), QStringLiteral("kho_hn"));
    EXPECT_EQ(screen->findChild<vx::ui::PageHeader *>()->title(), QStringLiteral("Tổng hợp Đơn hàng XNK theo ngày"));
    EXPECT_EQ(labelText(screen, "errorText"), QStringLiteral("Bạn không có quyền truy cập màn hình này"));
    EXPECT_FALSE(screen->findChild<QToolButton *>("newXnkOrderButton")->isVisible());
    // The retry loads again instead of only redrawing. The refusal must come back the same, and no
    // order may have slipped into the controller.
    press(screen, "retryButton");
    ASSERT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
    EXPECT_EQ(labelText(screen, "errorText"), QStringLiteral("Bạn không có quyền truy cập màn hình này"));
    EXPECT_TRUE(screen->controller()->allOrders().isEmpty());
    saveShot(&window(), "order_list_xnk_refused");
}

// 600 is narrow, 601 wide; 1000 gives 2 card columns, 1001 gives 3. A fresh
// narrow window shows the date chip and "Xoá bộ lọc"; a wide one the date
// button "dd/MM - dd/MM" and only "Xoá bộ lọc".
TEST_F(OrdersHsTest, WidthDecidesToolbarChipsAndColumns)
{
    QList<HsOrderRow> rows;
    // Five orders with one status make a single section that needs a second row at one, two and
    // three columns alike, which the position checks below rely on.
    for (int i = 0; i < 5; ++i)
        rows.append({QStringLiteral("K-%1").arg(i), "x", "Cần xuất", "HN"});
    addOrders(rows);
    struct Case {
        int width;
        bool wide;
        int columns;
        QStringList chips;
    };
    const QList<Case> cases {
        {600, false, 1, {"dateChip", "clearFiltersChip"}},
        {601, true, 2, {"clearFiltersChip"}},
        {1000, true, 2, {"clearFiltersChip"}},
        {1001, true, 3, {"clearFiltersChip"}},
    };
    for (const Case &c : cases) {
        auto *screen = new HSDonHangDailyScreen(QStringLiteral("kho_hn"));
        showScreen(screen, c.width);
        // Everything below depends on the width, so a window that did not get it ends the test
        // here.
        ASSERT_EQ(screen->width(), c.width);
        EXPECT_EQ(screen->isWide(), c.wide) << c.width;
        EXPECT_EQ(screen->findChild<QPushButton *>("dateButton")->isVisible(), c.wide) << c.width;
        EXPECT_EQ(screen->findChild<QPushButton *>("statusButton")->isVisible(), c.wide) << c.width;
        EXPECT_TRUE(screen->findChild<QPushButton *>("excelButton")->isVisible());
        EXPECT_TRUE(screen->findChild<QPushButton *>("ptButton")->isVisible()) << c.width;
        EXPECT_EQ(chipNames(screen), c.chips) << c.width;
        // The default range is the month up to the fixed "now" of 2024-05-10. The button leaves
        // out the year and the chip shows it.
        if (c.wide)
            EXPECT_EQ(screen->findChild<QPushButton *>("dateButton")->text(), QStringLiteral("10/04 - 10/05"));
        else
            EXPECT_EQ(screen->findChild<QPushButton *>("dateChip")->text(),
                      QStringLiteral("10/04/2024 - 10/05/2024"));
        EXPECT_EQ(screen->groupedView()->columns(), c.columns) << c.width;
        // The summaries' sections start expanded; the cells are 180 high.
        hotel::OrderGroupedView *view = screen->groupedView();
        ASSERT_EQ(view->cardCount(), 5) << c.width;
        const ShownCard first = cardOf(screen, *view->cardOrder(0)->soPhieu);
        ASSERT_TRUE(first);
        EXPECT_EQ(first.at.height(), 180);
        EXPECT_EQ(first->columns(), c.columns);
        // The first card of the second row, below the section's header.
        const ShownCard second = cardOf(screen, *view->cardOrder(c.columns)->soPhieu);
        ASSERT_TRUE(second);
        // QRect::bottom() is the last row inside the header, so the extra 1 makes this the number
        // of pixels between header and card. That is a gap of 8, then one cell of 180 with its
        // spacing of 8, together 196.
        EXPECT_EQ(second.at.top() - view->headerRect("cần xuất").bottom() - 1, 8 + 188) << c.width;
        // Only the left edges are compared, because bringing the second card into view may have
        // scrolled the list since the first was measured.
        EXPECT_EQ(second.at.left(), first.at.left()) << c.width;
        if (c.width == 1001)
            saveShot(&window(), "order_list_daily_3_columns");
        if (c.width == 600)
            saveShot(&window(), "order_list_daily_narrow");
        // Clearing the dates takes the chip row away on a wide window.
        screen->controller()->clearFilters();
        // A narrow window keeps its chip row even without dates.
        EXPECT_EQ(screen->chipRow()->isVisible(), !c.wide) << c.width;
        // Each width gets a fresh screen, so no filter or collapsed section carries over. Deleting
        // the navigator also clears the QPointer before showScreen sets it again.
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

TEST_F(OrdersHsTest, TheWindowNotTheListDecidesWideAndColumns)
{
    addOrders({{"K-1", "x", "Cần xuất", "HN"}, {"K-2", "x", "Cần xuất", "HN"}, {"K-3", "x", "Cần xuất", "HN"}});
    // Beside a sidebar of 15 %, as the hub shows the lists.
    const struct {
        // The widths are chosen so that window and list disagree. At 650 the sidebar takes 97 and
        // leaves the list 553, which would be narrow by itself. At 1100 it takes 165 and leaves
        // 935, which would give two columns and not three.
        int window;
        bool wide;
        int columns;
    } cases[] = {{600, false, 1}, {650, true, 2}, {1000, true, 2}, {1100, true, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        auto *screen = new HSDonHangDailyScreen(QStringLiteral("kho_hn"));
        // The page is built by hand because showScreen waits until the screen is as wide as the
        // window, which never happens beside a sidebar.
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *sidebar = new QWidget(page);
        sidebar->setFixedWidth(c.window * 15 / 100);
        row->addWidget(sidebar);
        nav = new Navigator(screen);
        row->addWidget(nav, 1);
        window().setCentralWidget(page);
        window().resize(c.window, 720);
        window().show();
        Navigator::setRoot(nav);
        ASSERT_TRUE(waitUntil([&] { return screen->isVisible() && window().width() == c.window; }));
        ASSERT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
        QCoreApplication::processEvents();
        EXPECT_LT(screen->width(), c.window);
        EXPECT_EQ(screen->isWide(), c.wide);
        EXPECT_EQ(screen->findChild<QPushButton *>("dateButton")->isVisible(), c.wide);
        EXPECT_EQ(screen->groupedView()->columns(), c.columns);
        // The root is cleared before the page holding the navigator is replaced, so that it does
        // not keep pointing at a navigator on its way out.
        Navigator::setRoot(nullptr);
        window().setCentralWidget(new QWidget);
        QCoreApplication::processEvents();
    }
}

TEST_F(OrdersHsTest, SectionsGroupByKeyAndKeepTheirFlagsAsEachListSays)
{
    // The statuses test the grouping key. "Gửi" and "gửi" fall together, "Gửi " with its trailing
    // blank stays apart, and NULL goes to the unknown section.
    addOrders({{"G-1", "an", "Gửi", "HN", "2024-05-09", "2024-05-09 10:00"},
               {"G-2", "an", "gửi", "HN", "2024-05-09", "2024-05-09 09:00"},
               {"G-3", "an", "Gửi ", "HN", "2024-05-09", "2024-05-09 12:00"},
               {"C-1", "an", "Chưa xong", "HN", "2024-05-09", "2024-05-09 11:00"},
               {"D-1", "an", "Đã giao", "HN"},
               {"N-1", "an", QVariant(), "HN", "2024-05-09", "2024-05-09 08:00"}});
    signIn("an");
    auto *mine = showScreen(new HSDonHangScreen, 900);
    hotel::OrderGroupedView *view = mine->groupedView();
    // The two statuses with a display name come first, even though D-1 has no time stamp. The
    // other three stand here in the order of their stamps, 12:00, 11:00 and 08:00.
    EXPECT_EQ(view->sectionKeys(), (QStringList {"gửi", "đã giao", "gửi ", "chưa xong", "không xác định"}));
    EXPECT_EQ(sectionNames(mine), (QStringList {"Chờ duyệt", "Đã giao hàng", "gửi ", "chưa xong", "không xác định"}));
    EXPECT_EQ(view->sectionCount("gửi"), 2);
    for (const QString &key : view->sectionKeys())
        EXPECT_EQ(view->isExpanded(key), key == hotel::UnknownStatusKey) << key.toStdString();

    // A tap on the header opens the section; a filter change keeps it open …
    tapHeader(view, "gửi");
    EXPECT_TRUE(view->isExpanded("gửi"));
    // The text matches the numbers of the orders in the open section, so the section survives the
    // filter and its flag can be checked.
    mine->findChild<QLineEdit *>("orderSearch")->setText(QStringLiteral("G-"));
    EXPECT_TRUE(view->isExpanded("gửi"));
    // … and a refresh closes it again on this list (the unknown section stays open).
    mine->findChild<QLineEdit *>("orderSearch")->clear();
    mine->refreshFromGesture();
    ASSERT_TRUE(waitUntil([&] { return !mine->controller()->isLoading(); }));
    EXPECT_FALSE(view->isExpanded("gửi"));
    EXPECT_TRUE(view->isExpanded(hotel::UnknownStatusKey));
    delete nav.data();

    // Both branches get the same three statuses, so the two users below differ only in the order
    // of their sections.
    addOrders({{"K-1", "x", "Duyệt", "SG"}, {"K-2", "x", "Đang xử lý", "SG"}, {"K-3", "x", "Hoàn thành", "SG"},
               {"K-4", "x", "Duyệt", "HN"}, {"K-5", "x", "Đang xử lý", "HN"}, {"K-6", "x", "Hoàn thành", "HN"}});
    struct DailyCase {
        const char *user;
        QStringList names;
    };
    // "kho_sg" is listed under dailyProcessingFirstUsers in the test settings, which moves "Đang
    // xử lý" ahead of "Duyệt". "kho_hn" is not and keeps the usual order.
    for (const DailyCase &c : {DailyCase {"kho_sg", {"Đang xử lý", "Duyệt", "Hoàn thành"}},
                               DailyCase {"kho_hn", {"Duyệt", "Đang xử lý", "Hoàn thành"}}}) {
        auto *daily = showScreen(new HSDonHangDailyScreen(QString::fromLatin1(c.user)), 900);
        EXPECT_EQ(sectionNames(daily), c.names) << c.user;
        // Sections start open on this list, so the tap closes one. Unlike on the user's own list,
        // the refresh must leave it closed, and the untouched section must stay open.
        tapHeader(daily->groupedView(), "duyệt");
        EXPECT_FALSE(daily->groupedView()->isExpanded("duyệt"));
        daily->refreshFromGesture();
        ASSERT_TRUE(waitUntil([&] { return !daily->controller()->isLoading(); }));
        EXPECT_FALSE(daily->groupedView()->isExpanded("duyệt"));
        EXPECT_TRUE(daily->groupedView()->isExpanded("hoàn thành"));
        delete nav.data();
    }

    // The import/export list keeps its fixed section order for a forecast-first user.
    addOrders({{"X-1", "x", "Dự trù", "HN"}, {"X-2", "x", "XNK Đặt hàng", "HN"}, {"X-3", "x", "Dự trù đã duyệt"}});
    auto *xnk = showScreen(new HSDonHangXNKDailyScreen(QStringLiteral("xnk2")), 900);
    // "xnk2" is a forecast-first user, so the controller puts X-1 with "Dự trù" at the head of the
    // orders. The sections do not follow that order and show the same status last.
    EXPECT_EQ(xnk->controller()->allOrders().first().soPhieu, QStringLiteral("X-1"));
    EXPECT_EQ(xnk->groupedView()->sectionKeys(), (QStringList {"xnk đặt hàng", "dự trù đã duyệt", "dự trù"}));
    auto *plus = xnk->findChild<QToolButton *>("newXnkOrderButton");
    // A permitted user sees the button that the refused one does not.
    EXPECT_TRUE(plus->isVisible());
}
