// The grouped card view paints its cards: no widget per order, its painted
// areas act as the card's buttons did (once on a double click), the keyboard
// reaches every card, and a held order's write buttons paint disabled.
#include <QCursor>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include "data/db_helper.h"
#include "support/double_click.h"
#include "hotel/orders/order_detail_sheet.h"
#include "hotel/orders/order_table_view.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::CardButtonKind;

TEST_F(OrdersHsTest, TheGroupedViewHoldsNoWidgetPerOrderAndItsPaintedCardsAct)
{
    run(db().transactionalBatchInsert("donhang", unsentGroupOrders("G", 0, 5)));
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 1100);
    hotel::OrderGroupedView *view = screen->groupedView();
    screen->controller()->setSectionCollapsed("chưa xong", false);
    ASSERT_EQ(view->cardCount(), 5);
    QTest::qWait(50);
    const qsizetype fewWidgets = screen->findChildren<QWidget *>().size();

    run(db().transactionalBatchInsert("donhang", unsentGroupOrders("G", 5, 500)));
    screen->refreshFromGesture();
    ASSERT_TRUE(waitUntil(
        [&] { return screen->controller()->allOrders().size() == 500 && !screen->controller()->isLoading(); }));
    // A refresh closes the sections of this list again.
    screen->controller()->setSectionCollapsed("chưa xong", false);
    ASSERT_EQ(view->cardCount(), 500);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    QTest::qWait(50);
    EXPECT_EQ(screen->findChildren<QWidget *>().size(), fewWidgets);
    saveShot(&window(), "order_grouped_500");

    // A card half way down: its buttons show their labels as tool tips.
    const QString number = *view->cardOrder(250)->soPhieu;
    const ShownCard card = cardOf(screen, number);
    ASSERT_TRUE(card);
    ASSERT_TRUE(view->viewport()->rect().contains(card.at));
    for (const hotel::CardButton &b : card->bar().buttons) {
        const QPoint at = card.pointOf(b.kind);
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), b.label);
    }

    // A double click on the card's upper part opens its details once. The
    // pointer is moved there first, as a user's is: the press hides the tool
    // tip, and the window beneath is entered where the pointer is.
    const QPoint upper = card.at.topLeft() + card->upperRect().center();
    QCursor::setPos(view->viewport()->mapToGlobal(upper));
    doubleClick(view->viewport(), upper);
    auto *sheet = qobject_cast<hotel::OrderDetailSheet *>(dialogNamed("orderDetailSheet"));
    ASSERT_TRUE(sheet);
    for (int i = 0; i < 10; ++i)
        QTest::qWait(10);
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_EQ(sheet->detail().order.soPhieu, number);
    nav->close(nav->topRoute());
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The gap between two cards and the bar beside the buttons do nothing.
    const ShownCard next = cardOf(screen, *view->cardOrder(251)->soPhieu);
    for (const QPoint at : {QPoint(card.at.right() + 4, card.at.center().y()),
                            QPoint(card.at.left() + 3, card.at.bottom() - 3)}) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(20);
        EXPECT_EQ(nav->dialogCount(), 0);
    }
    ASSERT_TRUE(next);

    // The keyboard: Home is the first header, Enter closes and opens its
    // section, Down and Right reach a card, Enter opens that card.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->isExpanded("chưa xong"); }));
    EXPECT_EQ(view->cardCount(), 0);
    QTest::keyClick(view, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return view->isExpanded("chưa xong"); }));
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Right);
    const int keyed = view->currentCard();
    ASSERT_EQ(keyed, view->columns() + 1);
    QTest::keyClick(view, Qt::Key_Enter);
    sheet = qobject_cast<hotel::OrderDetailSheet *>(dialogNamed("orderDetailSheet"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->detail().order.soPhieu, view->cardOrder(keyed)->soPhieu);
}

// While a write holds an order (its confirmation is open), the order's write
// buttons paint disabled, on the card and in the table; they come back when
// the hold ends.
TEST_F(OrdersHsTest, AHeldOrdersWriteButtonsPaintDisabledUntilItsWriteEnds)
{
    run(db().transactionalBatchInsert("donhang", unsentGroupOrders("G", 0, 2)));
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 1300);
    screen->controller()->setSectionCollapsed("chưa xong", false);
    const auto cardButton = [&](CardButtonKind kind) {
        const ShownCard card = cardOf(screen, "G-000");
        const hotel::CardButton *b = card ? card->bar().find(kind) : nullptr;
        return b ? std::optional<bool>(b->enabled) : std::nullopt;
    };
    EXPECT_EQ(cardButton(CardButtonKind::Delete), true);
    pressCardButton(cardOf(screen, "G-000"), CardButtonKind::Delete);
    ASSERT_TRUE(dialogNamed("deleteDialog"));
    ASSERT_TRUE(screen->isOrderHeld("G-000"));
    EXPECT_EQ(cardButton(CardButtonKind::Delete), false);
    EXPECT_EQ(cardButton(CardButtonKind::Send), false);
    EXPECT_EQ(cardButton(CardButtonKind::Edit), true);
    EXPECT_EQ(cardOf(screen, "G-001")->bar().find(CardButtonKind::Delete)->enabled, true);
    press(dialogNamed("deleteDialog"), "answerNo");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && !screen->isOrderHeld("G-000"); }));
    EXPECT_EQ(cardButton(CardButtonKind::Delete), true);

    press(screen, "viewToggle");
    hotel::OrderTableView *table = screen->tableView();
    ASSERT_EQ(table->rowCount(), 2);
    const int row = table->orderAt(0).soPhieu == QStringLiteral("G-000") ? 0 : 1;
    const auto enabled = [&] {
        QMap<hotel::TableActionKind, bool> out;
        for (const hotel::TableAction &a : table->actionsOf(row))
            out.insert(a.kind, a.enabled);
        return out;
    };
    const QList<hotel::TableAction> actions = table->actionsOf(row);
    int remove = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i).kind == hotel::TableActionKind::Delete)
            remove = i;
    ASSERT_GE(remove, 0);
    const QRect at = table->actionRect(row, remove);
    const QImage free = table->viewport()->grab(at).toImage();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at.center());
    ASSERT_TRUE(dialogNamed("deleteDialog"));
    EXPECT_FALSE(enabled().value(hotel::TableActionKind::Delete));
    EXPECT_FALSE(enabled().value(hotel::TableActionKind::Send));
    EXPECT_TRUE(enabled().value(hotel::TableActionKind::Edit));
    EXPECT_TRUE(enabled().value(hotel::TableActionKind::Details));
    // Painted so: the held button's glyph is fainter than the free one's.
    QCoreApplication::processEvents();
    const QImage held = table->viewport()->grab(at).toImage();
    EXPECT_NE(held, free);
    press(dialogNamed("deleteDialog"), "answerNo");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && !screen->isOrderHeld("G-000"); }));
    EXPECT_TRUE(enabled().value(hotel::TableActionKind::Delete));
    EXPECT_EQ(backend.count(), 0);
}
