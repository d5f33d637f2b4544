// The warehouse screen: which orders wait, the branch and search filters,
// the strike-through that outlives the screen, and the two permission checks.
#include <QLineEdit>
#include <QStackedWidget>

#include "kho_fixture.h"
#include "platform/preferences.h"
#include "ui/searchable_dropdown.h"

using namespace vx::warehouse;
using namespace vx::test;
using vx::test::KhoTest;

namespace {

class KhoScreen : public KhoTest {
protected:
    // Covers each way a row can pass or fail the filters: pending and other statuses, a null
    // status, two spellings of one branch, and an order with no branch.
    void addPendingMix()
    {
        addOrder({ "HN-1", "Cần xuất", "HN" });
        addOrder({ "HN-2", "Cần xuất ", "HN" }); // trailing blank: not pending
        addOrder({ "HN-3", "cần xuất", "HN" }); // other case: not pending
        addOrder({ "HN-4", "0", "HN" });
        addOrder({ "HN-5", "Xuất Nội bộ xong", "HN" });
        addOrder({ "HN-6", "1", "HN" });
        addOrder({ "DN-1", "0", "DN" });
        addOrder({ "DN-2", "0", QStringLiteral("ĐN") });
        addOrder({ "NB-1", "0", QVariant() });
        addOrder({ "NS-1", QVariant(), "HN" });
    }
};

} // namespace

// Pending means exactly "Cần xuất", "0" or "Xuất Nội bộ xong" among these rows; "1" and a null
// status are left out. The screen starts on branch HN.
TEST_F(KhoScreen, PendingOrdersByExactStatusAndBranch)
{
    addPendingMix();
    auto *screen = openScreen();
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "HN-1", "HN-4", "HN-5" }));

    screen->chooseBranch(QString::fromLatin1(AllBranches));
    // NB-1 has no branch, so it shows up only when all branches are chosen.
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "HN-1", "HN-4", "HN-5", "DN-1", "DN-2", "NB-1" }));
    screen->chooseBranch(QStringLiteral("ĐN"));
    // DN-1 is absent because "DN" and "ĐN" are compared as different codes.
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "DN-2" }));
    // An empty choice falls back to HN instead of selecting nothing or everything.
    screen->chooseBranch(QString());
    EXPECT_EQ(screen->selectedBranch(), "HN");

    // The drop-down's "Tất cả" stands for every branch.
    auto *box = screen->findChild<vx::ui::SearchableDropdown *>("branchBox");
    ASSERT_NE(box, nullptr);
    // Emitting the signal directly stands for a pick in the list without opening its popup. The
    // shown text has to be turned into the code "ALL", since no order has "Tất cả" as its branch.
    Q_EMIT box->picked(QStringLiteral("Tất cả"));
    EXPECT_EQ(screen->selectedBranch(), "ALL");
    EXPECT_EQ(screen->filteredOrders().size(), 6);
    screen->resize(900, 700);
    shot(screen, "kho-screen");
}

TEST_F(KhoScreen, SearchIgnoresCaseButNotBlanks)
{
    // The three rows differ in where "abc" can be found: in the fourth field, in the fifth, or
    // nowhere.
    addOrder({ "HN-1", "0", "HN", "abc hotel" });
    addOrder({ "HN-2", "0", "HN", "Resort", "ABCD.sales" });
    addOrder({ "HN-3", "0", "HN", "Resort" });
    auto *screen = openScreen();
    auto *field = screen->findChild<QLineEdit *>("orderSearch");
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("ABC"));
    // The typed text is kept in lower case, so the order's fields must be lowered too before
    // comparing: "ABCD.sales" matches "abc".
    EXPECT_EQ(screen->searchText(), "abc");
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "HN-1", "HN-2" }));
    // The leading blank is part of the search. No field has a blank before "abc", so nothing is
    // found, although "abc" alone finds two orders.
    field->setText(QStringLiteral(" abc"));
    EXPECT_TRUE(screen->filteredOrders().isEmpty());
    // The order number is searched as well, again without regard to case.
    field->setText(QStringLiteral("hn-3"));
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "HN-3" }));
}

TEST_F(KhoScreen, AnEmptyTableShowsTheEmptyText)
{
    auto *screen = openScreen();
    auto *area = screen->orderList()->parentWidget();
    // The list and the empty text are pages of one stack, so the list's parent is the stack and
    // its current page tells which of them is on show.
    auto *stack = qobject_cast<QStackedWidget *>(area);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget()->objectName(), "ordersEmpty");
    QStringList texts;
    for (auto *l : stack->currentWidget()->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Không có đơn hàng nào cần xử lý"));
}

TEST_F(KhoScreen, AStrikeSurvivesANewScreenAndTheOrderLeavingTheList)
{
    addOrder({ "HN-1", "0", "HN" });
    addOrder({ "HN-2", "0", "HN" });
    auto *screen = openScreen();
    // Cards are addressed by position in the filtered list, so 1 is HN-2 here.
    clickCard(screen, 1, CardAction::Strike);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Đã gạch chéo đơn hàng"; }));
    EXPECT_EQ(snackColour(), QColor(0x38, 0x8E, 0x3C));
    EXPECT_TRUE(screen->isOrderStrikedThrough(QStringLiteral("HN-2")));
    EXPECT_FALSE(screen->isOrderStrikedThrough(QStringLiteral("HN-1")));
    // An order without a number counts as not struck.
    EXPECT_FALSE(screen->isOrderStrikedThrough(std::nullopt));
    shot(screen, "kho-struck");

    // The order leaves the pending list; the stored number stays.
    run(db().rawQuery(QStringLiteral("UPDATE donhang SET trangThai = '3' WHERE soPhieu = 'HN-2'")));
    // The first screen is given up before another is opened, so the strike on HN-2 found below
    // must come from the stored preference rather than from the old screen's memory.
    delete nav.data();
    auto *again = openScreen();
    EXPECT_EQ(numbers(again->filteredOrders()), (QStringList { "HN-1" }));
    EXPECT_TRUE(again->isOrderStrikedThrough(QStringLiteral("HN-2")));
    EXPECT_EQ(prefs().getStringList(HSKhoScreen::StruckKey), QStringList { "HN-2" });

    // HN-2 has left the list, so position 0 is HN-1. Its number is appended after the stored HN-2,
    // which stays although no card shows it.
    clickCard(again, 0, CardAction::Strike);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Đã gạch chéo đơn hàng"; }));
    EXPECT_EQ(prefs().getStringList(HSKhoScreen::StruckKey), (QStringList { "HN-2", "HN-1" }));
    // A second click on the same card takes the strike away again and removes only that order's
    // number.
    clickCard(again, 0, CardAction::Strike);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Đã bỏ gạch chéo đơn hàng"; }));
    EXPECT_EQ(prefs().getStringList(HSKhoScreen::StruckKey), QStringList { "HN-2" });
}

TEST(KhoPermissions, LookUpByExactCodeElseDefault)
{
    const PermissionTable table = PermissionTable::fromJson(vx::test::khoPermissions());
    const QList<vx::data::KhoModel> all {
        { QStringLiteral("HN"), QStringLiteral("Kho HN"), {} },
        { std::nullopt, QStringLiteral("Kho không mã"), {} },
        { QStringLiteral("NT"), QStringLiteral("Kho NT"), {} },
        { QStringLiteral("SG"), QStringLiteral("Kho SG"), {} },
    };
    // Runs the permission check for one user and one right and returns the ids in the order of
    // `all`. A warehouse without an id would appear as "-", so one let through by mistake would
    // show in the comparison.
    const auto ids = [&](const QString &user, StockRight right) {
        QStringList out;
        for (const auto &k : permittedWarehouses(table, all, user, right))
            out << k.khoHangID.value_or("-");
        return out;
    };
    struct Case {
        QString user;
        StockRight right;
        QStringList expected;
    };
    // HN and SG have entries of their own, which replace the default list rather than add to it.
    // NT has none and falls back to the default, where "admin" is listed; that is why admin gets
    // NT but neither HN nor SG.
    const QList<Case> cases {
        { "admin", StockRight::Import, { "NT" } }, // only "default": not in HN, and never the warehouse without id
        { "admin", StockRight::Export, { "NT" } },
        { "kho1", StockRight::Import, { "HN", "SG" } },
        { "nhap1", StockRight::Import, { "HN" } },
        { "nhap1", StockRight::Export, {} },
        { "KHO1", StockRight::Import, {} }, // names compare exactly
        { "", StockRight::Import, {} },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(c.user, c.right), c.expected) << c.user.toStdString();
    // A missing id and the unknown code "sg" both get the default list, because codes are compared
    // with their case. "SG" has six entries of its own.
    EXPECT_EQ(table.forWarehouse(std::optional<QString>()).size(), 1);
    EXPECT_EQ(table.forWarehouse(QStringLiteral("SG")).size(), 6);
    EXPECT_EQ(table.forWarehouse(QStringLiteral("sg")).first().name, "admin");
}

TEST_F(KhoScreen, ChecksRefuseWithTheirTextsAndOpenWithThePermittedWarehouses)
{
    addOrder({ "HN-1", "0", "HN" });
    addWarehouse(QVariant(), "Kho không mã");
    addWarehouse("HN", "Kho Hà Nội", { "HN-A" });
    addWarehouse("SG", "Kho Sài Gòn");

    // No user name from the hub and none stored: both buttons say so.
    auto *screen = openScreen(QString());
    screen->findChild<QPushButton *>("inputButton")->click();
    EXPECT_TRUE(waitUntil([&] { return snack() == "Không thể xác định người dùng. Vui lòng đăng nhập lại."; }));
    EXPECT_EQ(snackColour(), QColor(0xD3, 0x2F, 0x2F));
    // Clears the message, so that the same text seen next must come from the second button and not
    // be left over from the first.
    nav->showSnackBar(QString());
    clickCard(screen, 0, CardAction::Export);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Không thể xác định người dùng. Vui lòng đăng nhập lại."; }));
    EXPECT_EQ(nav->dialogCount(), 0);

    // The stored name stands in; "nhap1" may receive in HN only, issue nowhere.
    prefs().setString(QStringLiteral("username"), QStringLiteral("nhap1"));
    // The screen is the one opened before the name was stored, so the name is looked up at the
    // click and not once at opening.
    clickCard(screen, 0, CardAction::Export);
    EXPECT_TRUE(waitUntil([&] { return snack() == "Bạn không có quyền xuất kho."; }));
    delete nav.data();
    // "nhap1" is still stored and may receive in HN. The refusal therefore also shows that a name
    // passed to the screen wins over the stored one.
    screen = openScreen(QStringLiteral("someone"));
    screen->findChild<QPushButton *>("inputButton")->click();
    EXPECT_TRUE(waitUntil([&] { return snack() == "Bạn không có quyền nhập kho."; }));
    EXPECT_EQ(nav->dialogCount(), 0);

    // The pointer is cleared before the navigator is deleted, so nothing can reach the old screen
    // through it until the new one is assigned.
    screen = nullptr;
    delete nav.data();
    screen = openScreen(QStringLiteral("kho1"));
    StockDialogArgs seen;
    // The opener is replaced to catch the arguments that would go to the issue dialog. It returns
    // null, so no dialog is built here.
    setOutputDialogOpener([&](HSKhoScreen *, StockDialogArgs args) -> QWidget * {
        seen = std::move(args);
        return nullptr;
    });
    clickCard(screen, 0, CardAction::Export);
    EXPECT_TRUE(waitUntil([&] { return !seen.user.isEmpty(); }));
    // The opener holds a reference to the local `seen`, so it must be reset before this test ends.
    setOutputDialogOpener({});
    EXPECT_EQ(seen.user, "kho1");
    EXPECT_EQ(seen.initialKho, "HN");
    // Of the three stored warehouses "kho1" gets the two with ids; the one without an id is left
    // out.
    ASSERT_EQ(seen.warehouses.size(), 2);
    EXPECT_EQ(seen.warehouses[1].khoHangID, "SG");
    ASSERT_EQ(seen.orders.size(), 1);
    EXPECT_EQ(seen.orders.first().soPhieu, "HN-1");

    // The callback reloads the pending orders.
    addOrder({ "HN-9", "Cần xuất", "HN" });
    // The new row was written behind the screen's back, so it can only appear through the reload
    // this call starts, which finishes later; hence the wait.
    seen.onDone();
    EXPECT_TRUE(waitUntil([&] { return screen->filteredOrders().size() == 2; }));
}
