// The actions as the user meets them on the screens: confirmations, result
// dialogs, message bars, the reload after an approval, the wizard pages and
// the in-flight panel.
#include <QCoroTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <gtest/gtest.h>

#include "hotel/entry/hs_donhangmoi.h"
#include "data/db_helper.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::CardButtonKind;
using vx::hotel::OrderListKind;

namespace {

// Plain orders are approved and moved by a POST to this path. Orders carrying the VXGROUP group go
// to GET paths that end in the order number, such as /hoteldonhangduyet/VX-1.
const QString DialogAppBuilderPath = QStringLiteral("/ab/api/v2/apps/app-123/tables/DonHang/Action");

// Counts the loads of a list while reading the real table.
struct LoadSpy {
    // The counter sits on the heap and is shared with the source built below, so the test can read
    // it after the controller or the screen holding that source is gone.
    std::shared_ptr<int> count = std::make_shared<int>(0);
    hotel::OrderListController::OrderSource source() const
    {
        // The lambda captures a copy of the pointer and not the spy itself. It touches the copy
        // only before its first co_await, so the count goes up when a load starts, not when it
        // ends. Tests that need the rows in place therefore also wait for isLoading() to turn
        // false.
        auto n = count;
        return [n]() -> QCoro::Task<QList<data::DonHangModel>> {
            ++*n;
            auto rows = co_await data::DBHelper::instance().getAllDonHang();
            co_return rows;
        };
    }
};

// Returns the lines the in-flight panel shows, in child order. A line counts as shown when its
// direct parent is not hidden; isHidden() reads that widget's own flag, so a hidden ancestor
// further up makes no difference here.
QStringList queueTexts(QWidget *screen)
{
    QStringList out;
    for (QLabel *label : screen->findChildren<QLabel *>("queueText"))
        if (!label->parentWidget()->isHidden())
            out << label->text();
    return out;
}

} // namespace

// One order goes through the whole flow twice: first the question is declined and nothing may
// reach the backend, then it is accepted and one delete is sent. The last part presses the same
// actions for an order that has no number.
TEST_F(OrdersHsTest, DeleteAsksFirstAndReportsTheOutcomeInADialog)
{
    backend.on("GET", "/hoteldonhangxoa/.*", Reply::text("đã xoá"));
    addOrders({{"DH-7", "an", "Chưa xong", "HN"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    LoadSpy spy;
    // The spy goes in after the screen is shown, so a load made while opening is not counted and
    // the 1 expected further down belongs to the reload button alone.
    screen->controller()->setOrderSource(spy.source());
    // Sections are keyed by the status in lower case: orders with "Chưa xong" are found under
    // "chưa xong".
    screen->controller()->setSectionCollapsed("chưa xong", false);
    pressCardButton(cardOf(screen, "DH-7"), CardButtonKind::Delete);

    ui::BarrierDialog *ask = dialogNamed("deleteDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionTitle"), QStringLiteral("Xác nhận xoá đơn"));
    EXPECT_EQ(labelText(ask, "questionText"),
              QStringLiteral("Bạn có chắc chắn muốn xoá đơn hàng DH-7?\n\nHành động này không thể hoàn tác."));
    saveShot(ask, "order_delete_confirm");
    press(ask, "answerNo");
    // The dialog may close only after the event loop has run, so the test waits for an empty
    // dialog stack before it looks at the backend.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(backend.count(), 0);
    // A declined confirmation ends the order's hold.
    ASSERT_TRUE(waitUntil([&] { return !screen->isOrderHeld("DH-7"); }));

    // This second press works only because the declined question gave up its hold on DH-7; an
    // order still held would ignore it.
    pressCardButton(cardOf(screen, "DH-7"), CardButtonKind::Delete);
    press(dialogNamed("deleteDialog"), "answerYes");
    ui::BarrierDialog *result = dialogNamed("orderResultDialog");
    ASSERT_TRUE(result);
    EXPECT_EQ(backend.requests().last().target, QStringLiteral("/hoteldonhangxoa/DH-7"));
    EXPECT_EQ(labelText(result, "questionTitle"), QStringLiteral("Thành công"));
    EXPECT_EQ(labelText(result, "questionText"),
              QStringLiteral("Đơn hàng DH-7 đã được xoá thành công.\n\nVui lòng nhấn đồng bộ ở trên để cập nhật danh sách."));
    EXPECT_EQ(result->findChild<QPushButton *>("reloadButton")->text(), QStringLiteral("Đã xong"));
    // The panel uses one wording for success whatever the action was, so a finished delete also
    // reads "Đã duyệt".
    EXPECT_EQ(queueTexts(screen), QStringList {"Đơn DH-7: Đã duyệt"});
    saveShot(result, "order_delete_done");
    press(result, "reloadButton");
    // Both conditions are needed: the count reaches 1 as soon as the load begins, while the list
    // is replaced only once loading has ended.
    ASSERT_TRUE(waitUntil([&] { return *spy.count == 1 && !screen->controller()->isLoading(); }));
    // The row stays until the hub downloads again.
    EXPECT_EQ(numbers(screen->controller()->allOrders()), QStringList {"DH-7"});

    // An order without a number: its delete, edit and send do nothing at all.
    data::DonHangModel unnumbered;
    // Creator and status are set as on DH-7, whose buttons do work for this user. The number stays
    // unset, which leaves it as the one reason for the presses to have no effect.
    unnumbered.nguoiTao = QStringLiteral("an");
    unnumbered.trangThai = QStringLiteral("Chưa xong");
    for (CardButtonKind kind : {CardButtonKind::Delete, CardButtonKind::Edit, CardButtonKind::Send})
        screen->pressCard(kind, unnumbered);
    // Posted work gets a chance to run first, so a dialog or page opened with a delay would still
    // be caught. A depth of 1 means the list screen is alone on the stack.
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->dialogCount(), 0);
}

// Covers the group orders, whose outcome comes in a dialog and not in a message bar. Three orders
// share the screen, and the order number in the path picks the reply: VX-1 is approved, VX-2 fails
// with a 500 and VX-3 is sent.
TEST_F(OrdersHsTest, QuickApprovalAndSendShowTheirResultsAndFailures)
{
    backend.on("GET", "/hoteldonhangduyet/VX-1", Reply::text("ok"));
    backend.on("GET", "/hoteldonhangduyet/VX-2", Reply::text("máy chủ lỗi", 500));
    backend.on("GET", "/hoteldonhanggui/VX-3", Reply::text("ok"));
    addOrders({{"VX-1", "an", "Gửi", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"},
               {"VX-2", "an", "Gửi", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"},
               {"VX-3", "duyet1", "Chưa xong", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"}});
    signIn("duyet1");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    screen->controller()->setSectionCollapsed("gửi", false);
    screen->controller()->setSectionCollapsed("chưa xong", false);

    pressCardButton(cardOf(screen, "VX-1"), CardButtonKind::Approve);
    ui::BarrierDialog *ask = dialogNamed("quickApproveDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionTitle"), QStringLiteral("Duyệt nhanh"));
    EXPECT_EQ(labelText(ask, "questionText"), QStringLiteral("Xác nhận duyệt nhanh đơn hàng VXGROUP VX-1?"));
    EXPECT_EQ(ask->findChild<QPushButton *>("answerYes")->text(), QStringLiteral("Duyệt nhanh"));
    press(ask, "answerYes");
    ui::BarrierDialog *done = dialogNamed("orderResultDialog");
    ASSERT_TRUE(done);
    EXPECT_EQ(labelText(done, "questionText"), QStringLiteral("Đơn hàng đã được duyệt nhanh thành công và trạng thái "
                                                              "đã được cập nhật thành \"Duyệt\"."));
    EXPECT_EQ(done->findChild<QPushButton *>("reloadButton")->text(), QStringLiteral("Làm mới từ server"));
    // The local row is changed as part of the approval itself. Nothing has been reloaded at this
    // point, since the dialog with its reload button is still open.
    EXPECT_EQ(storedStatus("VX-1"), QStringLiteral("Duyệt"));
    press(done, "closeButton");
    // The next question and result use the same object names, so the old dialogs have to be gone
    // before dialogNamed() is asked again.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    pressCardButton(cardOf(screen, "VX-2"), CardButtonKind::Approve);
    press(dialogNamed("quickApproveDialog"), "answerYes");
    ui::BarrierDialog *failed = dialogNamed("orderResultDialog");
    ASSERT_TRUE(failed);
    EXPECT_EQ(labelText(failed, "questionTitle"), QStringLiteral("Lỗi"));
    EXPECT_EQ(labelText(failed, "questionText"), QStringLiteral("Không thể duyệt nhanh đơn hàng. Vui lòng thử lại sau."));
    // The details are built from the request and its answer: the full address, the status code and
    // the reply body, each on a line of its own.
    EXPECT_EQ(labelText(failed, "resultDetails"),
              "URL: " + backend.baseUrl() + "/hoteldonhangduyet/VX-2\nMã lỗi: 500\nPhản hồi: máy chủ lỗi");
    // The button is missing altogether on a failure and not merely hidden; findChild() would still
    // return a hidden one.
    EXPECT_FALSE(failed->findChild<QPushButton *>("reloadButton"));
    saveShot(failed, "order_quick_approve_failed");
    press(failed, "closeButton");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // Sending asks nothing.
    pressCardButton(cardOf(screen, "VX-3"), CardButtonKind::Send);
    ui::BarrierDialog *sent = dialogNamed("orderResultDialog");
    ASSERT_TRUE(sent);
    EXPECT_EQ(labelText(sent, "questionText"), QStringLiteral("Đơn hàng đã được gửi thành công và trạng thái đã được "
                                                              "cập nhật thành \"Gửi\"."));
    EXPECT_EQ(storedStatus("VX-3"), QStringLiteral("Gửi"));
    // Finished entries stay in the panel after their dialogs are closed, failures included, and
    // they keep the order in which the actions were started.
    EXPECT_EQ(queueTexts(screen), (QStringList {"Đơn VX-1: Đã duyệt", "Đơn VX-2: Lỗi", "Đơn VX-3: Đã duyệt"}));
}

// A confirmed approval tells its outcome in a message bar and reloads 3 s
// later, unless the list has closed by then.
TEST_F(OrdersHsTest, ConfirmedApprovalShowsAMessageAndReloadsLater)
{
    // 3 s → 300 ms; the 60 s request limit (6 s) outlasts a held reply on a loaded machine.
    Delay::setCurrent(std::make_shared<ScaledDelay>(10.0));
    // The reply is kept back until the gate opens, which gives the test a stable moment to look at
    // the card and the panel while the request is under way.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", DialogAppBuilderPath, Reply::text("{}").heldBy(gate));
    // The approved status depends on the one before it: DH-1 goes from "Gửi" to "Duyệt", DH-2 from
    // "Dự trù" to "Dự trù đã duyệt".
    addOrders({{"DH-1", "an", "Gửi", "HN"}, {"DH-2", "an", "Dự trù", "HN"}});
    signIn("duyet1");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    LoadSpy spy;
    screen->controller()->setOrderSource(spy.source());
    screen->controller()->setSectionCollapsed("gửi", false);
    pressCardButton(cardOf(screen, "DH-1"), CardButtonKind::Approve);
    ui::BarrierDialog *ask = dialogNamed("approveDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionTitle"), QStringLiteral("Xác nhận duyệt đơn"));
    EXPECT_EQ(labelText(ask, "questionText"), QStringLiteral("Xác nhận duyệt đơn hàng DH-1?"));
    press(ask, "answerYes");
    // The request has arrived but its reply is held, so from here to the opening of the gate the
    // approval is certainly unfinished.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // In flight: the card's face and the panel say so.
    ShownCard card = cardOf(screen, "DH-1");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->bar().find(CardButtonKind::Approve)->label, QStringLiteral("Đang xử lý..."));
    EXPECT_FALSE(card->bar().find(CardButtonKind::Approve)->enabled);
    EXPECT_EQ(queueTexts(screen), QStringList {"Đơn DH-1: Đang xử lý..."});
    // An entry can be closed only when its action has ended, so a running one has no close button
    // at all.
    EXPECT_FALSE(screen->findChild<QToolButton *>("queueClose"));
    saveShot(&window(), "order_approval_in_flight");
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Đã duyệt đơn hàng DH-1"); }));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x38, 0x8E, 0x3C));
    EXPECT_EQ(storedStatus("DH-1"), QStringLiteral("Duyệt"));
    // The reload comes by itself after the shortened delay. Waiting for its end here keeps it from
    // being mistaken for a reload caused by the DH-2 steps that follow.
    ASSERT_TRUE(waitUntil([&] { return *spy.count == 1 && !screen->controller()->isLoading(); }));

    // A failure: red message, no reload.
    backend.on("POST", DialogAppBuilderPath, Reply::text("lỗi", 500));
    screen->controller()->setSectionCollapsed("dự trù", false);
    pressCardButton(cardOf(screen, "DH-2"), CardButtonKind::Approve);
    press(dialogNamed("approveDialog"), "answerYes");
    // The failed approval leaves DH-2 approvable, and the next step relies on that when it presses
    // the same button again.
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Lỗi khi duyệt đơn hàng DH-2"); }));

    // A success whose list closes before the reload: nothing is read.
    backend.on("POST", DialogAppBuilderPath, Reply::text("{}"));
    pressCardButton(cardOf(screen, "DH-2"), CardButtonKind::Approve);
    ASSERT_TRUE(dialogNamed("approveDialog"));
    press(dialogNamed("approveDialog"), "answerYes");
    // The stored status is the signal to go on: the approval has succeeded, and its delayed reload
    // has yet to run.
    ASSERT_TRUE(waitUntil([&] { return storedStatus("DH-2") == QStringLiteral("Dự trù đã duyệt"); }));
    const int loadsBefore = *spy.count;
    // Deleting the navigator closes the list while the reload is still pending. The screen pointer
    // must not be used after this line; the spy's counter is shared and stays readable.
    delete nav.data();
    bool later = false;
    // 6000 ms shrink to 600 ms with the factor of 10, twice the 300 ms reload delay, so a reload
    // that survived the closing would have shown up by then. The timer hangs on qApp because the
    // screens are gone.
    QTimer::singleShot(Delay::current().scaled(std::chrono::milliseconds(6000)), qApp, [&] { later = true; });
    ASSERT_TRUE(waitUntil([&] { return later; }));
    EXPECT_EQ(*spy.count, loadsBefore);
}

TEST_F(OrdersHsTest, SummaryMovesConfirmPlainOrdersOnlyAndTellTheOutcome)
{
    backend.on("POST", DialogAppBuilderPath, Reply::text("{}"));
    backend.on("GET", "/hoteldonhangchuyen/.*", Reply::text("ok"));
    // K-2 has its group in lower case and must still be treated as a group order, so the
    // comparison has to ignore case. K-1 has no group and takes the path with a question.
    addOrders({{"K-1", "x", "Cần xuất", "HN"},
               {"K-2", "x", "Cần xuất", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "vxgroup"}});
    auto *screen = showScreen(new HSDonHangDailyScreen(QStringLiteral("kho_hn")), 900);
    ASSERT_TRUE(cardOf(screen, "K-1"));
    pressCardButton(cardOf(screen, "K-1"), CardButtonKind::Move);
    ui::BarrierDialog *ask = dialogNamed("moveDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionTitle"), QStringLiteral("Xác nhận chuyển trạng thái"));
    EXPECT_EQ(labelText(ask, "questionText"), QStringLiteral("Xác nhận chuyển trạng thái đơn hàng K-1?"));
    EXPECT_EQ(ask->findChild<QPushButton *>("answerYes")->text(), QStringLiteral("Chuyển"));
    press(ask, "answerYes");
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Đã chuyển trạng thái đơn hàng K-1"); }));
    // The field joins the order number and the lower-case status with nothing between them: "K-1"
    // and "Cần xuất" give "K-1cần xuất".
    EXPECT_TRUE(backend.requests().last().body.contains("\"Phương thức giao hàng\":\"K-1cần xuất\""));
    EXPECT_EQ(storedStatus("K-1"), QStringLiteral("Cần xuất")); // the service decides; seen after a download

    // A group order moves at once and says so in a dialog.
    const int before = backend.count();
    pressCardButton(cardOf(screen, "K-2"), CardButtonKind::Move);
    ui::BarrierDialog *done = dialogNamed("orderResultDialog");
    ASSERT_TRUE(done);
    // Exactly one more request shows that a group order takes the GET path alone and does not post
    // to the table of plain orders as well.
    EXPECT_EQ(backend.count(), before + 1);
    EXPECT_EQ(backend.requests().last().target, QStringLiteral("/hoteldonhangchuyen/K-2"));
    // The reload button keeps its object name but is labelled by action: "Đã xong" after a delete,
    // "Làm mới từ server" after a quick approval and this text after a move.
    EXPECT_EQ(done->findChild<QPushButton *>("reloadButton")->text(), QStringLiteral("Làm mới ngay"));
    EXPECT_EQ(queueTexts(screen), (QStringList {"Đơn K-1: Đã duyệt", "Đơn K-2: Đã duyệt"}));
}

// The wizard is opened for real but not filled in. Popping its page with a chosen result stands
// for the user leaving it, and the list's reaction to that result is what gets checked.
TEST_F(OrdersHsTest, EditOpensTheWizardAndReloadsOnlyAfterASave)
{
    addOrders({{"DH-5", "an", "Chưa xong", "HN"}});
    // The wizard's edit load needs a customer to choose.
    data::KhachHangModel customer;
    customer.uid = QStringLiteral("KH-1");
    customer.tenDuAn = QStringLiteral("Khách sạn Sông Hàn");
    run(db().insertKhachHang(customer));
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    LoadSpy spy;
    screen->controller()->setOrderSource(spy.source());
    screen->controller()->setSectionCollapsed("chưa xong", false);

    // One way of leaving the wizard. The loads are a running total since the spy was installed,
    // not the number for this case alone.
    struct Case {
        QVariant result;
        int loads;
        QString snack;
    };
    // The order matters: the save comes last because the load count and the last message carry
    // over from one case to the next. An empty result and a "cancelled" one both have to leave
    // them at 0 and empty.
    const QList<Case> cases {
        {QVariant(), 0, QString()},
        {QVariantMap {{"status", "cancelled"}}, 0, QString()},
        {QVariantMap {{"status", "success"}, {"soPhieu", "DH-5"}}, 1,
         QStringLiteral("Đơn hàng đã được cập nhật thành công")},
    };
    for (const Case &c : cases) {
        pressCardButton(cardOf(screen, "DH-5"), CardButtonKind::Edit);
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 2; }));
        QWidget *page = nav->widgetOf(nav->topRoute());
        auto *wizard = qobject_cast<HSDonHangMoiScreen *>(page);
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->isEdit());
        // The wizard must have been given the pressed order, not just been opened in edit mode.
        EXPECT_EQ(wizard->state().soPhieu(), std::optional<QString>(QStringLiteral("DH-5")));
        nav->pop(c.result);
        ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1 && *spy.count == c.loads; }));
        // When no load is expected the wait above can succeed at once. Running the pending events
        // and comparing again catches a load or message that comes slightly late.
        QCoreApplication::processEvents();
        EXPECT_EQ(*spy.count, c.loads);
        EXPECT_EQ(nav->lastSnackBarText(), c.snack);
        if (!c.loads)
            continue;
        ASSERT_TRUE(waitUntil([&] { return !screen->controller()->isLoading(); }));
        screen->controller()->setSectionCollapsed("chưa xong", false);
    }

    // "Đơn mới" opens the wizard for a new order and reloads nothing after it.
    press(screen, "newOrderButton");
    ASSERT_EQ(nav->depth(), 2);
    auto *wizard = qobject_cast<HSDonHangMoiScreen *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(wizard, nullptr);
    EXPECT_FALSE(wizard->isEdit());
    nav->pop();
    // The total is still the 1 from the saved edit.
    EXPECT_EQ(*spy.count, 1);
}

TEST_F(OrdersHsTest, InFlightPanelCloseRemovesOnlyTheMapEntry)
{
    backend.on("GET", "/hoteldonhangduyet/VX-1", Reply::text("ok"));
    backend.on("GET", "/hoteldonhangduyet/VX-2", Reply::text("lỗi", 502));
    addOrders({{"VX-1", "an", "Gửi", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"},
               {"VX-2", "an", "Gửi", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"}});
    signIn("duyet1");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    hotel::OrderListController *list = screen->controller();
    // The approvals are run to their end directly on the controller, so no question or result
    // dialog gets in the way of the panel.
    run(list->quickApproveGroupOrder("VX-1"));
    run(list->quickApproveGroupOrder("VX-2"));
    EXPECT_EQ(queueTexts(screen), (QStringList {"Đơn VX-1: Đã duyệt", "Đơn VX-2: Lỗi"}));
    saveShot(&window(), "order_in_flight_panel");
    QList<QToolButton *> closes;
    // The same visibility rule as in queueTexts(), so the buttons match the lines that are shown.
    for (QToolButton *b : screen->findChildren<QToolButton *>("queueClose"))
        if (!b->parentWidget()->isHidden())
            closes << b;
    ASSERT_EQ(closes.size(), 2);
    closes.first()->click();
    // Closing the first line takes VX-1 out of the status map only. The controller still counts it
    // as being processed, as the checks below show, and the entry of VX-2 is untouched.
    EXPECT_EQ(queueTexts(screen), QStringList {"Đơn VX-2: Lỗi"});
    EXPECT_TRUE(list->processingOrders().contains("VX-1")); // until the next load
    EXPECT_TRUE(list->isOrderBeingProcessed("VX-1"));
    EXPECT_EQ(list->orderStatus("VX-2"), QStringLiteral("error"));
    // The buttons are looked up afresh, so the loop does not depend on pointers collected before
    // the first line was removed.
    for (QToolButton *b : screen->findChildren<QToolButton *>("queueClose"))
        if (!b->parentWidget()->isHidden())
            b->click();
    EXPECT_TRUE(list->orderStatusMap().isEmpty());
    // The panel's visibility follows the status map: with the last entry gone it hides itself.
    EXPECT_TRUE(screen->findChild<QWidget *>("processingQueue")->isHidden());
}

TEST_F(OrdersHsTest, ExcelIsOffWhileALoadRunsAndTheTableViewHasItsColumns)
{
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-08"},
               {"DH-2", "an", "Chưa xong", "HN", QVariant()},
               {"DH-3", "an", "Đã giao", "HN", "2024-05-09"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 1100);
    auto *excel = screen->findChild<QPushButton *>("excelButton");
    EXPECT_TRUE(excel->isEnabled());
    // The flag is shared with the order source, which checks it every 5 ms and reads the table
    // only after it is set. That keeps the load running for as long as the test needs.
    auto released = std::make_shared<bool>(false);
    screen->controller()->setOrderSource([released]() -> QCoro::Task<QList<data::DonHangModel>> {
        const std::chrono::milliseconds step(5);
        while (!*released)
            co_await QCoro::sleepFor(step);
        auto rows = co_await data::DBHelper::instance().getAllDonHang();
        co_return rows;
    });
    screen->refreshFromGesture();
    // There is no wait between the refresh and this check: the button has to be off by the time
    // the call returns, or a quick click could still export during the load.
    EXPECT_FALSE(excel->isEnabled());
    EXPECT_TRUE(screen->findChild<QLineEdit *>("orderSearch")->isEnabled());
    *released = true;
    ASSERT_TRUE(waitUntil([&] { return excel->isEnabled(); }));

    press(screen, "viewToggle");
    EXPECT_EQ(screen->findChild<QPushButton *>("viewToggle")->text(), QStringLiteral("Xem bình thường"));
    hotel::OrderTableView *table = screen->tableView();
    ASSERT_EQ(screen->findChild<QStackedWidget *>("orderContent")->currentWidget(), table);
    ASSERT_EQ(table->columnCount(), 7);
    EXPECT_EQ(table->horizontalHeaderItem(6)->text(), QStringLiteral("Thao tác"));
    // Newest first, the undated order last.
    ASSERT_EQ(table->rowCount(), 2); // the undated one is outside the date range
    // Clearing the filters lifts the date range, and DH-2, which has no date to match against it,
    // joins the other two rows.
    screen->controller()->clearFilters();
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("DH-3"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("DH-1"));
    EXPECT_EQ(table->item(2, 0)->text(), QStringLiteral("DH-2"));
    // Row 2 is DH-2, whose date is null; the date column shows a placeholder for it.
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("N/A"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("0 đ"));
    EXPECT_EQ(table->rowHeight(0), 50);
    QStringList tips;
    for (const hotel::TableAction &a : table->actionsOf(2))
        tips << a.toolTip;
    // This unfinished order has no group and gets no "Gửi đơn"; the unsent group orders in the
    // table test further down do have it.
    EXPECT_EQ(tips, (QStringList {"Sửa đơn", "Xoá đơn", "Xuất PXK", "Xuất PYC", "Hiện mã QR", "Xem chi tiết"}));
    EXPECT_EQ(table->item(2, 4)->text(), QStringLiteral("Chưa xong"));
    saveShot(&window(), "order_list_table");
    // A row's painted button runs the same action as the card's.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->actionRect(2, int(tips.indexOf("Xoá đơn"))).center());
    ui::BarrierDialog *ask = dialogNamed("deleteDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionText"),
              QStringLiteral("Bạn có chắc chắn muốn xoá đơn hàng DH-2?\n\nHành động này không thể hoàn tác."));
    press(ask, "answerNo");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Opening and declining the question from the table sends nothing, just as from a card.
    EXPECT_EQ(backend.count(), 0);
}

// A real double click on a card's write button starts one write: "Gửi" asks
// nothing, so its second click must find the order held.
TEST_F(OrdersHsTest, ADoubleClickOnSendPostsOnce)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hoteldonhanggui/VX-5", Reply::text("ok").heldBy(gate));
    addOrders({{"VX-5", "an", "Chưa xong", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    screen->controller()->setSectionCollapsed("chưa xong", false);
    ShownCard card;
    // The card is fetched again on each try until its view is visible. The click below goes to the
    // native window and needs a card that is really on screen.
    ASSERT_TRUE(waitUntil([&] { return (card = cardOf(screen, "VX-5")) && card.view->isVisible(); }));
    ASSERT_TRUE(card->buttonRect(CardButtonKind::Send).isValid());
    // The events enter at the window and not at the view, so they take the normal route to
    // whatever lies under the point. That is why the position is in window coordinates.
    QTest::mouseDClick(card.view->window()->windowHandle(), Qt::LeftButton, {}, card.windowPointOf(CardButtonKind::Send));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hoteldonhanggui/VX-5").size() == 1; }));
    // The hold lasts as long as the request does; it is what turns the second click away, since
    // sending has no dialog that could block it.
    EXPECT_TRUE(screen->isOrderHeld("VX-5"));
    gate->open();
    ASSERT_TRUE(dialogNamed("orderResultDialog"));
    // The hold has ended although the result dialog is still open, so it is tied to the write and
    // not to the dialog.
    EXPECT_FALSE(screen->isOrderHeld("VX-5"));
    // Counted again at the end, because a second request could have come in after the first wait
    // was satisfied.
    EXPECT_EQ(backend.requestsTo("/hoteldonhanggui/VX-5").size(), 1);
}

// The table paints its badges and buttons: it holds as many widgets for 500
// orders as for 5, and a painted button shows its tool tip and acts as the
// button did.
TEST_F(OrdersHsTest, TheTableHoldsNoWidgetPerOrderAndItsPaintedButtonsAct)
{
    // The upper bound is excluded: 0 to 5 makes five orders, and 5 to 500 adds 495 to reach the
    // 500 rows expected below.
    const auto ordersFrom = [](int from, int to) { return unsentGroupOrders(QStringLiteral("T"), from, to); };
    run(db().transactionalBatchInsert("donhang", ordersFrom(0, 5)));
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 1300);
    press(screen, "viewToggle");
    hotel::OrderTableView *table = screen->tableView();
    ASSERT_EQ(table->rowCount(), 5);
    QTest::qWait(50);
    // The baseline is taken after a short pause, so widgets the table creates while it is first
    // laid out and painted are already included.
    const qsizetype fewWidgets = table->findChildren<QWidget *>().size();
    saveShot(&window(), "order_list_table_5");

    run(db().transactionalBatchInsert("donhang", ordersFrom(5, 500)));
    screen->refreshFromGesture();
    ASSERT_TRUE(waitUntil([&] { return table->rowCount() == 500; }));
    QTest::qWait(50);
    // Jumping to the middle brings rows into view that have not been painted before. Widgets
    // created only when a row appears would then push the count above the baseline.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    QTest::qWait(50);
    EXPECT_EQ(table->findChildren<QWidget *>().size(), fewWidgets);

    // The first row in view: its buttons, their tool tips, and a tap.
    const int row = table->rowAt(0) + 1;
    // The row at the very top edge may be partly scrolled away, so the one after it is used.
    const QList<hotel::TableAction> actions = table->actionsOf(row);
    QStringList tips;
    for (const hotel::TableAction &a : actions)
        tips << a.toolTip;
    ASSERT_EQ(tips, (QStringList {"Sửa đơn", "Xoá đơn", "Gửi đơn", "Xuất PXK", "Xuất PYC", "Hiện mã QR", "Xem chi tiết"}));
    EXPECT_EQ(table->item(row, 4)->text(), QStringLiteral("Chưa xong"));
    for (int i = 0; i < actions.size(); ++i) {
        const QRect r = table->actionRect(row, i);
        // A button outside the viewport could be neither hovered nor clicked, so its place is
        // checked before the events are sent to it.
        ASSERT_TRUE(table->viewport()->rect().contains(r)) << i;
        // The tool tip is asked for directly, without hovering and waiting. The event is handled
        // before sendEvent() returns, so the text can be read on the next line.
        QHelpEvent help(QEvent::ToolTip, r.center(), table->viewport()->mapToGlobal(r.center()));
        QCoreApplication::sendEvent(table->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), tips.at(i));
    }
    // Which order is in this row depends on the scroll position, so the number for the expected
    // question is read from the table.
    const QString number = table->orderAt(row).soPhieu.value_or(QString());
    // Index 1 is "Xoá đơn" in the list of tool tips checked above.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->actionRect(row, 1).center());
    ui::BarrierDialog *ask = dialogNamed("deleteDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionText"),
              QStringLiteral("Bạn có chắc chắn muốn xoá đơn hàng %1?\n\nHành động này không thể hoàn tác.").arg(number));
    press(ask, "answerNo");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(backend.count(), 0);
}

// A real double click on a painted write button of the table starts one write.
TEST_F(OrdersHsTest, ADoubleClickOnTheTablesSendPostsOnce)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hoteldonhanggui/VX-5", Reply::text("ok").heldBy(gate));
    addOrders({{"VX-5", "an", "Chưa xong", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "VXGROUP"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 1300);
    press(screen, "viewToggle");
    hotel::OrderTableView *table = screen->tableView();
    ASSERT_EQ(table->rowCount(), 1);
    // The button is found by its kind and not by a fixed index, because the set of actions differs
    // between orders. The -1 makes the check below fail if sending is not offered.
    int send = -1;
    const QList<hotel::TableAction> actions = table->actionsOf(0);
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i).kind == hotel::TableActionKind::Send)
            send = i;
    ASSERT_GE(send, 0);
    // Button rectangles are in viewport coordinates, but the clicks go to the native window, so
    // the point has to be mapped.
    const QPoint at = table->viewport()->mapTo(table->window(), table->actionRect(0, send).center());
    QTest::mouseDClick(table->window()->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hoteldonhanggui/VX-5").size() == 1; }));
    EXPECT_TRUE(screen->isOrderHeld("VX-5"));
    // A further tap while it is in flight writes nothing either.
    QTest::mouseClick(table->window()->windowHandle(), Qt::LeftButton, {}, at);
    // The gate opens only after the extra click, so the first write was still pending when that
    // click was made.
    gate->open();
    ASSERT_TRUE(dialogNamed("orderResultDialog"));
    EXPECT_FALSE(screen->isOrderHeld("VX-5"));
    // Three clicks in all, one request: checked after the result has arrived, when a second write
    // would have had time to show.
    EXPECT_EQ(backend.requestsTo("/hoteldonhanggui/VX-5").size(), 1);
}
