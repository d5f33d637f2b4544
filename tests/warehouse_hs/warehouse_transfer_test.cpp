/*
 * Drives the moving of batches between shelves and the product search that leads back to the map.
 * A move starts at a cell's details, goes through the transfer dialog and its confirmation, is
 * posted to the stubbed backend, and on success updates the stored batch and reloads the floor.
 * Reply gates hold an answer back so that a test can look at the screen, close it or press again
 * while the move is under way. The search tests build on the same seed, add a catalogue and a
 * second warehouse, and follow a found batch to its position. Lists load asynchronously and cards
 * are painted, so tests wait for the list and click on computed rectangles.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "support/covered_controls.h"
#include "support/program_end.h"
#include "support/window_input.h"
#include "hotel/warehouse/hs_kho2_detail.h"
#include "hotel/warehouse/hs_kho2_transfer.h"
#include "hotel/warehouse/hs_kho2tim.h"
#include "support/qt_printers.h"
#include "support/double_click.h"
#include "support/window_input.h"
#include "core/dialog_hold.h"
#include "warehouse_fixture.h"
#include "support/program_dialog.h"

using namespace vx::warehouse;
using vx::test::MapSpot;
using vx::test::Reply;
using vx::test::run;
using vx::test::waitUntil;

namespace {

// The batches differ in place, quantity and date, so each is kept, dropped or ordered in the
// transfer list for a reason of its own.
class BatchMoves : public vx::test::MapTest {
protected:
    // HN, floor HN-T1, room P1: shelf A (levels 1, 2) at 1-1, shelf B at 2-1;
    // room P2: another shelf named B at 1-1.
    void seedMoves()
    {
        addWarehouse("HN", { "HN-T1", "HN-T2" });
        addSpot({ "A-1", "HN-T1", "P1", "A", "1", "1-1", 10 });
        addSpot({ "A-2", "HN-T1", "P1", "A", "2", "1-1", 20 });
        addSpot({ "B-1", "HN-T1", "P1", "B", {}, "2-1", 30 });
        addSpot({ "B-9", "HN-T1", "P2", "B", {}, "1-1", 30 });
        // The fields are batch id, item code, warehouse, location, quantity and date. This batch
        // already lies on shelf A, so a transfer to that shelf must not offer it.
        addBatch("LO-onA", "HS001", "HN", "A-1", 5, "2024-05-02");
        addBatch("LO-onB", "HS002", "HN", "B-1", 5, "2024-05-03");
        // The mixed case in both code and id gives the search two hits for "ab", written "Ab" and
        // "aB".
        addBatch("LO-xAbyaB", "HSxAbyaB", "HN", "B-9", 3, "2024-05-01");
        // Its location has no row in the seed. The batch is offered all the same, and as the
        // newest one with a place it becomes the first card.
        addBatch("LO-far", "HS003", "HN", "HN-T2-Z", 0.5, "2024-05-04");
        // This is the newest batch, but it has neither a place nor a quantity, and the transfer
        // list leaves it out.
        addBatch("LO-empty", "HS004", "HN", {}, 0, "2024-05-05");
    }
    // The transfer into shelf A of position 1-1, opened from its details.
    BatchTransferDialog *openTransfer(HSKho2Screen *screen)
    {
        // The map opens on room P1, where position 1-1 is cell (0, 0) and holds both levels of
        // shelf A.
        const GridGroup *cell = screen->gridView()->layoutData().at(0, 0);
        EXPECT_NE(cell, nullptr);
        auto *details = screen->showCellDetailsDialog(cell->position, cell->locations);
        details->findChild<QPushButton *>("moveHere")->click();
        auto *dialog = top<BatchTransferDialog>();
        // The dialog appears first and gets its list once the batches are loaded. The helper
        // returns a value, so this has to be an EXPECT and not an ASSERT.
        EXPECT_TRUE(waitUntil([&] { return dialog->list() != nullptr; }));
        return dialog;
    }
    QStringList shownIds(SearchableBatchList *list)
    {
        QStringList out;
        for (const auto &b : list->shown())
            out << *b.loHangID;
        return out;
    }
    // A batch made in memory, for calling transferBatch directly without the dialogs. Nothing is
    // written to the database, so a test that checks the stored row has to pass a seeded id.
    vx::data::LoHangModel batch(const char *id)
    {
        vx::data::LoHangModel b;
        b.loHangID = QString::fromLatin1(id);
        b.maHangID = QStringLiteral("HS001");
        b.soLuongHienTai = 2;
        return b;
    }
    // Stands for a location on shelf A, level 1, and shares no record with the map.
    Location target(const char *id)
    {
        Location l;
        l.chiTietID = QString::fromLatin1(id);
        l.ke = QStringLiteral("A");
        l.tangKe = QStringLiteral("1");
        return l;
    }
};

} // namespace

TEST_F(BatchMoves, TheListOffersOtherShelvesNewestFirstAndSearchesCodesAndIds)
{
    seedMoves();
    auto *screen = openMap();
    auto *dialog = openTransfer(screen);
    EXPECT_EQ(dialog->findChild<QLabel *>("transferTitle")->text(), "Chuyển lô hàng về kệ A");
    vx::test::expectProgramDialog(dialog, screen->window());
    SearchableBatchList *list = dialog->list();
    // The last id is appended to the expected list, which makes three, dated 4, 3 and 1 May. The
    // batch on shelf A and the one without a place are missing.
    EXPECT_EQ(shownIds(list), (QStringList { "LO-far", "LO-onB" }) << "LO-xAbyaB");
    EXPECT_EQ(list->countLabel()->text(), "Tìm thấy 3 lô hàng");
    QStringList badges;
    for (int i = 0; i < list->cardCount(); ++i)
        badges << list->card(i).quantity;
    // The badge shows no fraction, so the 0.5 of LO-far reads as 0.
    EXPECT_TRUE(badges.contains("0 sản phẩm"));
    EXPECT_FALSE(list->card(0).matched);

    list->searchField()->setText("ab");
    // The search ignores case. "LO-onB" and "LO-far" do not contain "ab" in either their id or
    // their code.
    ASSERT_EQ(shownIds(list), QStringList { "LO-xAbyaB" });
    EXPECT_EQ(list->countLabel()->text(), "Tìm thấy 1 lô hàng");
    QCoreApplication::processEvents();
    ASSERT_EQ(list->cardCount(), 1);
    EXPECT_TRUE(list->card(0).matched);
    // The text is cut into runs that join up to the original, each flagged when it is a hit. Both
    // hits are marked and keep their own spelling.
    EXPECT_EQ(list->card(0).code,
        (QList<TextRun> { { "HSx", false }, { "Ab", true }, { "y", false }, { "aB", true } }));
    EXPECT_EQ(list->card(0).batch, (QList<TextRun> { { "LO-x", false }, { "Ab", true }, { "y", false }, { "aB", true } }));
    // The cards are painted: no widget per batch.
    EXPECT_TRUE(list->listView()->viewport()->findChildren<QWidget *>().isEmpty());
    screenshotOf(dialog, "warehouse_transfer_list");

    list->searchField()->setText("zz");
    EXPECT_TRUE(list->shown().isEmpty());
    QStringList lines;
    for (QLabel *l : list->findChild<QWidget *>("noMatches")->findChildren<QLabel *>())
        lines << l->text();
    EXPECT_TRUE(lines.contains("với từ khóa \"zz\""));
    list->findChild<QPushButton *>("clearFilter")->click();
    EXPECT_EQ(list->searchText(), "");
    // Clearing the filter empties the search field and brings back the three batches offered at
    // the start.
    EXPECT_EQ(list->shown().size(), 3);
}

TEST_F(BatchMoves, AConfirmedMovePostsBothIdsEncodedThenReloadsTheFloor)
{
    seedMoves();
    // The shelf's first row at 1-1 carries an id that needs encoding.
    run(db().rawQuery("UPDATE khuvuckhochitiet SET chiTietID = 'A 1/x' WHERE chiTietID = 'A-1'"));
    // The gate keeps the answer back, so the state during the move can be checked before it is let
    // through.
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}").heldBy(gate));
    auto *screen = openMap();
    auto *dialog = openTransfer(screen);
    // A click on the first card's painted "Chuyển về đây" asks to confirm it.
    QListView *view = dialog->list()->listView();
    // The rectangle of a row is right only once the list has been laid out, so pending events are
    // worked off first.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // The button on a card is painted and is no widget, so the click goes to the viewport at the
    // rectangle the delegate computes from the row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        TransferCardDelegate::moveRect(view->visualRect(view->model()->index(0, 0))).center());
    QDialog *confirm = nullptr;
    // Another dialog may still be the top one when this is first asked, so the object name decides
    // whether it is the confirmation.
    ASSERT_TRUE(waitUntil([&] { return (confirm = top<QDialog>()) && confirm->objectName() == "transferConfirm"; }));
    QStringList values;
    for (QLabel *l : confirm->findChildren<QLabel *>("infoValue"))
        values << l->text();
    // The target is the shelf's first row at this position, level 1, although shelf A has two
    // levels there.
    EXPECT_EQ(values, (QStringList { "HS003", "LO-far", "0 sản phẩm", "Kệ A - 1" }));
    screenshotOf(confirm, "warehouse_transfer_confirm");
    // The second press of a double click must not start another move. The request count after the
    // reload proves it.
    vx::test::doubleClick(confirm->findChild<QPushButton *>("confirmTransfer"));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    EXPECT_TRUE(screen->isLoading());
    // Both dialogs are closed as soon as the move is confirmed, without waiting for the answer.
    EXPECT_EQ(nav->dialogCount(), 0);
    // Changed behind the map's back: a reload shows it.
    run(db().rawQuery("UPDATE khuvuckhochitiet SET dungTich = 75 WHERE chiTietID = 'B-1'"));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    const auto request = backend.requests().first();
    // The batch id comes first and the target second, each encoded as one path segment: the space
    // becomes %20 and the slash %2F. An unencoded slash would split the id in two.
    EXPECT_EQ(request.requestLine, "POST /chuyenlohang/LO-far/A%201%2Fx HTTP/1.1");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    // The two ids in the path say everything, so the body stays empty.
    EXPECT_TRUE(request.body.isEmpty());
    EXPECT_EQ(backend.count(), 1); // the double click moved the batch once
    EXPECT_EQ(nav->lastSnackBarText(), "Đã chuyển lô hàng thành công");
    // The message lies over no button of the page it is shown on, its only
    // one, "Chuyển lô hàng về đây", included.
    ASSERT_TRUE(waitUntil([&] { return nav->messageBar()->label() != nullptr; }));
    QCoreApplication::processEvents();
    QLabel *message = nav->messageBar()->label();
    EXPECT_EQ(vx::test::controlsUnderMessage(nav->messageBar()), QStringList());
    for (QPushButton *move : message->window()->findChildren<QPushButton *>("moveHere"))
        if (move->isVisible())
            EXPECT_FALSE(QRect(move->mapToGlobal(QPoint()), move->size())
                             .intersects(QRect(message->mapToGlobal(QPoint()), message->size())));
    screenshotOf(message->window(), "warehouse_transfer_message");
    bool reloaded = false;
    // B-1 was given a fill of 75 in the database while the move was held. Finding that value here
    // proves that the floor was read again.
    for (const LocationRef &l : screen->floorDetails())
        reloaded |= l->chiTietID == "B-1" && l->dungTich == 75;
    EXPECT_TRUE(reloaded);
    // The stored batch takes its new place, so a later issue cannot post the old one back.
    EXPECT_EQ(select("SELECT khuVucKhoID FROM lohang WHERE loHangID = 'LO-far'").value(0).value("khuVucKhoID"),
        "A 1/x");
    // A batch that was not moved keeps its place.
    EXPECT_EQ(select("SELECT khuVucKhoID FROM lohang WHERE loHangID = 'LO-onB'").value(0).value("khuVucKhoID"),
        "B-1");
}

// The confirmation lies over the transfer dialog, which lies over the map,
// each modal over the one beneath: driven by the window system only, it
// confirms by mouse (the move sent once) and cancels by mouse and by Escape,
// after which the transfer dialog takes the keys again without a click.
TEST_F(BatchMoves, TheConfirmationOverTheTransferAnswersTheMouseAndEscape)
{
    seedMoves();
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}"));
    auto *screen = openMap();
    enum class Answer { CancelByMouse, CancelByEscape, ConfirmByMouse };
    // Confirming comes last because it ends the loop. The two cancelled rounds before it must
    // leave the backend without a request.
    for (const Answer answer : { Answer::CancelByMouse, Answer::CancelByEscape, Answer::ConfirmByMouse }) {
        SCOPED_TRACE(int(answer));
        // The cell is looked up afresh in each round and not kept from the round before.
        const GridGroup *cell = screen->gridView()->layoutData().at(0, 0);
        ASSERT_NE(cell, nullptr);
        // The shelf's details, a page over the map.
        QWidget *details = screen->showCellDetailsDialog(cell->position, cell->locations);
        ASSERT_NE(details, nullptr);
        QCoreApplication::processEvents();
        vx::test::windowClick(details->findChild<QPushButton *>("moveHere"));
        BatchTransferDialog *transfer = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (transfer = top<BatchTransferDialog>()) && transfer->list(); }));
        // Window system input reaches a window only when it is on screen, so the test waits for
        // that before it clicks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(transfer));
        QListView *view = transfer->list()->listView();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        vx::test::windowClick(view->viewport(),
            TransferCardDelegate::moveRect(view->visualRect(view->model()->index(0, 0))).center());
        QDialog *confirm = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (confirm = top<QDialog>()) && confirm->objectName() == "transferConfirm"; }));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
        EXPECT_EQ(confirm->parentWidget(), transfer);
        // The search field of the transfer dialog is held back for as long as the confirmation is
        // open.
        EXPECT_TRUE(vx::dialog_hold::isHeldBack(transfer->list()->searchField()));
        // Typing under the confirmation reaches nothing.
        vx::test::typeKeys("zz", transfer->windowHandle());
        EXPECT_EQ(transfer->list()->searchText(), "");
        if (answer == Answer::ConfirmByMouse)
            vx::test::windowClick(confirm->findChild<QPushButton *>("confirmTransfer"));
        else if (answer == Answer::CancelByMouse)
            vx::test::windowClick(confirm->findChild<QPushButton *>("cancelTransfer"));
        else
            vx::test::typeKey(Qt::Key_Escape);
        if (answer == Answer::ConfirmByMouse) {
            ASSERT_TRUE(waitUntil([&] { return backend.count() == 1 && !screen->isLoading(); }));
            // LO-far is still the first card after two cancelled rounds, so neither of them moved
            // it.
            EXPECT_EQ(backend.requests().first().requestLine, "POST /chuyenlohang/LO-far/A-1 HTTP/1.1");
            EXPECT_EQ(nav->lastSnackBarText(), "Đã chuyển lô hàng thành công");
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return top<BatchTransferDialog>() == transfer; }));
        // Being on top is not enough: keys sent without naming a window need the transfer dialog
        // to be the active one.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == transfer; }));
        transfer->list()->searchField()->setFocus();
        vx::test::typeKeys("ab");
        EXPECT_EQ(transfer->list()->searchText(), "ab");
        EXPECT_EQ(backend.count(), 0);
        // Escape leaves the transfer too.
        vx::test::typeKey(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
        // Closes the details page that is still open, so the next round starts from the map again.
        nav->popToHome();
    }
    EXPECT_EQ(backend.count(), 1);
}

TEST_F(BatchMoves, AFailedMoveSaysWhyAndKeepsTheFloor)
{
    seedMoves();
    // The id LO1 is not among the seeded batches. The request needs nothing but the two ids.
    backend.on("POST", "/chuyenlohang/LO1/A-1", Reply::text("x", 500));
    auto *screen = openMap();
    const Locations before = screen->floorDetails();
    run(screen->transferBatch(batch("LO1"), target("A-1")));
    // The message carries both the status code and the text of the reply.
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi chuyển lô hàng: 500\nPhản hồi: x");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(screen->floorDetails(), before);
    EXPECT_FALSE(screen->isLoading());

    // A target without an id is refused before a request is made, so the count below stays at the
    // one from the failed move.
    run(screen->transferBatch(batch("LO1"), Location {}));
    EXPECT_EQ(nav->lastSnackBarText(), "Thông tin không hợp lệ");
    EXPECT_EQ(backend.count(), 1);
}

TEST_F(BatchMoves, ASilentServerEndsTheMoveAsATimeOut)
{
    seedMoves();
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100)); // 15 s in 150 ms
    // The reply is held back past the limit, so the time-out is what ends the move.
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}").heldBy(vx::test::ReplyGate::late()));
    auto *screen = openMap();
    run(screen->transferBatch(batch("LO1"), target("A-1")));
    // Only the start of the message is compared, because the error's own text follows it.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Hết thời gian chờ kết nối: ")) << nav->lastSnackBarText().toStdString();
    EXPECT_FALSE(screen->isLoading());
}

TEST_F(BatchMoves, AMoveAnsweredAfterTheScreenClosedDoesNothingMore)
{
    seedMoves();
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}").heldBy(gate));
    auto *screen = openMap();
    // The move is started without waiting for it. LO-onB is a seeded id, so the change of its
    // stored row can be observed later.
    vx::detach(screen->transferBatch(batch("LO-onB"), target("A-1")));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // Deleting the navigator takes the map with it while the answer is still held.
    delete nav.data();
    gate->open();
    // The answer reaches a coroutine whose screen is gone: it still moves the
    // stored batch, then ends quietly.
    EXPECT_TRUE(waitUntil([&] { return backend.allAnswered() && vx::http::requestsInFlight() == 0; }));
    // The local row is written after the answer has arrived, so it needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] {
        return select("SELECT khuVucKhoID FROM lohang WHERE loHangID = 'LO-onB'").value(0).value("khuVucKhoID") == "A-1";
    }));
    // Gives whatever the ended move has left in the queue a chance to run before the test
    // finishes.
    QCoreApplication::processEvents();
}

// "Chuyển lô hàng về đây" is held from its press through the transfer dialog
// and while the confirmed move runs: a second move confirmed meanwhile would
// close its dialogs and be dropped.
TEST_F(BatchMoves, TheMoveButtonIsHeldUntilTheMoveItLedToHasEnded)
{
    seedMoves();
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}").heldBy(gate));
    auto *screen = openMap();
    const GridGroup *cell = screen->gridView()->layoutData().at(0, 0);
    ASSERT_NE(cell, nullptr);
    QWidget *details = screen->showCellDetailsDialog(cell->position, cell->locations);
    auto *move = details->findChild<QPushButton *>("moveHere");
    ASSERT_TRUE(waitUntil([&] { return move->isVisible(); }));
    // The click goes through the window system, so a disabled button ignores it as it would for a
    // user.
    const auto press = [&] { vx::test::windowClick(move); };
    press();
    auto *dialog = top<BatchTransferDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(move->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return dialog->list() != nullptr && dialog->list()->cardCount() > 0; }));
    QListView *view = dialog->list()->listView();
    vx::test::windowClick(view->viewport(),
        TransferCardDelegate::moveRect(view->visualRect(view->model()->index(0, 0))).center());
    QDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = top<QDialog>()) && confirm->objectName() == "transferConfirm"; }));
    vx::test::windowClick(confirm->findChild<QPushButton *>("confirmTransfer"));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // The details page being on top again means that both dialogs have closed, while the gate
    // still holds the move.
    ASSERT_TRUE(waitUntil([&] { return top<QWidget>() == details; }));
    EXPECT_FALSE(move->isEnabled()) << "the move runs";
    press();
    QCoreApplication::processEvents();
    // The press on the disabled button has opened no second transfer dialog.
    EXPECT_EQ(top<QWidget>(), details);

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    // The button comes back with the end of the move, not with the closing of the dialogs.
    EXPECT_TRUE(move->isEnabled());
    EXPECT_EQ(backend.count(), 1);

    // A dialog closed without a move gives the button back.
    press();
    ASSERT_TRUE(top<BatchTransferDialog>());
    EXPECT_FALSE(move->isEnabled());
    vx::test::typeKey(Qt::Key_Escape, top<BatchTransferDialog>()->windowHandle());
    ASSERT_TRUE(waitUntil([&] { return !top<BatchTransferDialog>(); }));
    EXPECT_TRUE(move->isEnabled());
}

// ---------------------------------------------------------------- product search

namespace {

// Inherits the batches and dialog helpers of the move tests, and adds products to match the
// batches against and a second warehouse to travel to.
class ProductSearch : public BatchMoves {
protected:
    void seedCatalogue()
    {
        seedMoves();
        // HN2-T1 is the second floor of HN2, so reaching it takes a change of both warehouse and
        // floor.
        addWarehouse("HN2", { "HN2-T0", "HN2-T1" });
        // Q-1 comes first but has no position, so a search that ends on this floor has to pass
        // over it and mark Q-2 at 3-2.
        addSpot({ "Q-1", "HN2-T1", "P3", "Q", {}, "", 10 });
        addSpot({ "Q-2", "HN2-T1", "P4", "Q", {}, "3-2", 10 });
        addSpot({ "Q-3", "HN2-T1", "P3", "Q", {}, "1-1", 10 });
        // Item codes HSxAbyaB and HS004 have no product here, so their batches are found without a
        // catalogue entry.
        for (const auto &[uid, name, brand] : { std::tuple { "HS001", "Kem đánh răng", "Sao Mai" },
                 std::tuple { "HS002", "Dầu gội", "Hoa Sen" }, std::tuple { "HS003", "Xà bông", "Hoa Sen" } })
            run(db().insert(QStringLiteral("dshang"),
                QVariantMap { { "uid", uid }, { "TenSanPham", name }, { "ThuongHieu", brand }, { "DonVi", "Tuýp" } }));
        run(db().rawQuery("UPDATE lohang SET trangThai = 'Còn hàng' WHERE loHangID = 'LO-onB'"));
        // This status differs from the one above in its first letter alone, which tells an exact
        // comparison from one that ignores case.
        run(db().rawQuery("UPDATE lohang SET trangThai = 'còn hàng' WHERE loHangID = 'LO-far'"));
        // The place is now a floor's id and not a location's, so following this batch leads to a
        // floor on which a position still has to be picked.
        run(db().rawQuery("UPDATE lohang SET khuVucKhoID = 'HN2-T1' WHERE loHangID = 'LO-onA'"));
    }
    ProductSearchScreen *openSearch(HSKho2Screen *screen)
    {
        // The call is left running while the helper waits for the search page to be on top and to
        // have finished loading.
        vx::detach(screen->openProductSearch());
        ProductSearchScreen *search = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            search = top<ProductSearchScreen>();
            return search && !search->isBusy();
        }));
        return search;
    }
    QStringList resultIds(ProductSearchScreen *s)
    {
        QStringList out;
        for (const auto &r : s->results())
            out << *r.batch.loHangID;
        return out;
    }
    // A failed ASSERT leaves this helper only, and the calling test goes on to its next line.
    void searchNow(ProductSearchScreen *s)
    {
        s->findChild<QPushButton *>("runSearch")->click();
        ASSERT_TRUE(waitUntil([&] { return !s->isBusy(); }));
    }
};

} // namespace

TEST_F(ProductSearch, FiltersApplyOnlyWhenSearchingAndABrandChangeKeepsTheResults)
{
    seedCatalogue();
    auto *screen = openMap();
    ProductSearchScreen *search = openSearch(screen);
    EXPECT_EQ(search->brands(), (QStringList { "Tất cả thương hiệu", "Hoa Sen", "Sao Mai" }));
    EXPECT_EQ(search->products().value(0), "Tất cả sản phẩm");
    EXPECT_TRUE(search->results().isEmpty());

    searchNow(search);
    // A search without filters returns all five batches in the order they were added, not by date,
    // including the one without place or quantity.
    EXPECT_EQ(resultIds(search), (QStringList { "LO-onA", "LO-onB", "LO-xAbyaB", "LO-far", "LO-empty" }));

    search->chooseStatus("Còn hàng");
    searchNow(search);
    // LO-far, with its lower-case status, is not among the results: the status has to match
    // exactly.
    EXPECT_EQ(resultIds(search), QStringList { "LO-onB" });

    // The status is put back first, so that the text alone decides the next result.
    search->chooseStatus("Tất cả");
    search->setFreeText("KEM");
    searchNow(search);
    // "KEM" finds the product name "Kem đánh răng" whatever the case, and through its code HS001
    // the batch LO-onA.
    EXPECT_EQ(resultIds(search), QStringList { "LO-onA" });

    // Not in the catalogue: found by its item code only.
    search->setFreeText("hsxab");
    searchNow(search);
    EXPECT_EQ(resultIds(search), QStringList { "LO-xAbyaB" });
    // A batch without a catalogue entry gets a placeholder as its brand.
    EXPECT_EQ(search->results().first().product.value("thuongHieu"), "Không xác định");
    screenshot("warehouse_product_search");

    search->chooseBrand("Hoa Sen");
    ASSERT_TRUE(waitUntil([&] { return !search->isBusy(); }));
    // The product list shrinks to the two products of the chosen brand and the chosen product goes
    // back to the entry for all, while the results wait for the next search.
    EXPECT_EQ(search->products(), (QStringList { "Tất cả sản phẩm", "Dầu gội", "Xà bông" }));
    EXPECT_EQ(search->chosenProduct(), "Tất cả sản phẩm");
    EXPECT_EQ(resultIds(search), QStringList { "LO-xAbyaB" });
}

TEST_F(ProductSearch, NoResultIsReportedBeforeTheFirstSearch)
{
    seedCatalogue();
    auto *screen = openMap();
    ProductSearchScreen *search = openSearch(screen);
    // Looks for a label with exactly this text that is on screen. A hidden label with the text
    // does not count.
    const auto saying = [search](const QString &text) {
        for (QLabel *l : search->findChildren<QLabel *>())
            if (l->text() == text && l->isVisible())
                return true;
        return false;
    };
    // The result list is empty here too, but nothing has been searched yet, so the message for an
    // empty result must stay away.
    EXPECT_FALSE(saying("Không có kết quả tìm kiếm"));
    EXPECT_FALSE(saying("Vui lòng thay đổi tiêu chí tìm kiếm"));
    screenshot("warehouse_product_search_unsearched");

    search->setFreeText("không có sản phẩm này");
    searchNow(search);
    EXPECT_TRUE(search->results().isEmpty());
    EXPECT_TRUE(saying("Không có kết quả tìm kiếm"));
    EXPECT_TRUE(saying("Vui lòng thay đổi tiêu chí tìm kiếm"));
    screenshot("warehouse_product_search_nothing_found");
}

TEST_F(ProductSearch, ABatchWithoutAPlaceOffersNoWayToIt)
{
    seedCatalogue();
    auto *screen = openMap();
    ProductSearchScreen *search = openSearch(screen);
    searchNow(search);
    const auto results = search->results();
    // An unfiltered search keeps the order of the seed, so index 0 is LO-onA, which has a place,
    // and index 4 is LO-empty, which has none.
    QWidget *placed = search->showProductDetailsDialog(results[0]);
    EXPECT_NE(placed->findChild<QPushButton *>("showLocation"), nullptr);
    screenshotOf(placed, "warehouse_product_details");
    placed->findChild<QPushButton *>("detailsOk")->click();
    QWidget *unplaced = search->showProductDetailsDialog(results[4]);
    EXPECT_EQ(unplaced->findChild<QPushButton *>("showLocation"), nullptr);
    // Without a place there is nowhere to go, so the search page stays open.
    search->navigateToLocation(results[4].batch);
    EXPECT_EQ(top<QWidget>() != nullptr, true);
    EXPECT_EQ(nav->routeOf(search).isNull(), false);
}

TEST_F(ProductSearch, AFoundBatchBringsTheMapToItsAreaAndMarksAPositionForThreeSeconds)
{
    seedCatalogue();
    // The time scale turns the three seconds of the mark into 300 ms.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(10));
    auto *screen = openMap();
    // The mark is short-lived, so its values are recorded at each state change instead of being
    // read at a moment that might miss it.
    QStringList marks;
    QObject::connect(screen, &HSKho2Screen::stateChanged, screen,
        [&] { marks << screen->highlightedPosition().value_or("-"); });
    ProductSearchScreen *search = openSearch(screen);
    searchNow(search);
    const vx::data::BatchInfo first = search->results().first();
    ASSERT_EQ(first.batch.khuVucKhoID, "HN2-T1");
    QWidget *details = search->showProductDetailsDialog(first);
    details->findChild<QPushButton *>("showLocation")->click();

    ASSERT_TRUE(waitUntil([&] { return marks.contains("3-2"); }));
    EXPECT_EQ(screen->selectedWarehouse(), "HN2");
    EXPECT_EQ(screen->selectedFloor(), "HN2-T1");
    // The room follows the marked position: Q-2 lies in P4, although the same floor also has P3.
    EXPECT_EQ(screen->selectedRoom(), "P4");
    EXPECT_EQ(nav->lastSnackBarText(), "Vị trí tìm kiếm: 3-2");
    // The search has been closed, and the map is the one page left.
    EXPECT_EQ(nav->depth(), 1);
    ASSERT_TRUE(waitUntil([&] { return !screen->highlightedPosition().has_value(); }));

    // The clear of a screen that closed first does nothing.
    screen->highlightPosition("1-1");
    delete nav.data();
    // Half a second is longer than the scaled 300 ms, so the moment of the removal passes while
    // the test is still running.
    QTest::qWait(500);
}

// The window's close button while a confirmed move is on its way: the window
// stays, busy, until the backend has answered and the stored batch has taken
// its new place, then it closes.
TEST_F(BatchMoves, ACloseDuringAMoveWaitsForItAndItsLocalRow)
{
    seedMoves();
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/chuyenlohang/.*", Reply::json("{}").heldBy(gate));
    // The window is told to wait for running writes before the move starts, so that the move falls
    // under this rule.
    vx::closeAfterRunningWrites(&window());
    auto *screen = openMap();
    auto *dialog = openTransfer(screen);
    QListView *view = dialog->list()->listView();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    vx::test::windowClick(
        view->viewport(), TransferCardDelegate::moveRect(view->visualRect(view->model()->index(0, 0))).center());
    QDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = top<QDialog>()) && confirm->objectName() == "transferConfirm"; }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(confirm));
    vx::test::windowClick(confirm->findChild<QPushButton *>("confirmTransfer"));
    // The request has to be on its way before the window is asked to close, or there would be
    // nothing to wait for.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));

    // The gate is opened through the callback and not beforehand, so the answer is still held when
    // the check begins.
    vx::test::expectCloseWaitsFor(&window(), [&] { gate->open(); });
    EXPECT_EQ(select("SELECT khuVucKhoID FROM lohang WHERE loHangID = 'LO-far'").value(0).value("khuVucKhoID"), "A-1");
}
