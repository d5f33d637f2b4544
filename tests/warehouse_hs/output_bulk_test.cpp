/*
 * Runs the bulk issue of an order, and the dialog that starts it, against a test database and a
 * backend that records requests. One fixture seeds batches over several warehouses and mostly
 * calls the bulk run directly, comparing its outcome with the stored batches, the transactions and
 * the posts. The other opens the issue form with a batch already chosen, lets the stock change
 * underneath, and checks that the next issue goes by the stored row. Work started from a dialog
 * ends later, so the tests wait until it is no longer busy before they click or compare again.
 */
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>

#include "output_fixture.h"
#include "support/double_click.h"

namespace vx::test {
namespace {

using warehouse::BulkOutcome;
using warehouse::BulkRequest;
using warehouse::WarehouseOutputDialog;

// A result box's heading and its lines as painted, each after its bullet.
QStringList resultBoxText(QWidget *dialog, const char *name)
{
    QStringList texts;
    auto *box = dialog->findChild<QWidget *>(name);
    // A box that is not there gives an empty list, so a comparison fails with a readable
    // difference instead of a crash.
    if (!box)
        return texts;
    if (auto *head = box->findChild<QLabel *>("bulkResultHeading"))
        texts << head->text();
    // The heading comes first, so entry 1 is the first line and the size is the number of lines
    // plus one. The bullet is not part of the model's text and is added here to match what is
    // seen.
    if (auto *lines = box->findChild<QListView *>("bulkResultLines"))
        for (int r = 0; r < lines->model()->rowCount(); ++r)
            texts << QStringLiteral("• ") + lines->model()->index(r, 0).data().toString();
    return texts;
}

// Stock of the branch: batches of one product spread over HN and HN2.
class BulkIssueTest : public IssueTest {
protected:
    void SetUp() override
    {
        IssueTest::SetUp();
        // Each product is split so that the order of drawing shows. A-HN2 is newer than A-HN by
        // date but has 6 against 12 in the months column, and B-8 stands to B-2 in the same way,
        // so going by date alone would reverse both pairs.
        addBatch("A-HN2", "A", "HN2", 4, 6, "2026-01-05");
        addBatch("A-HN", "A", "HN", 3, 12, "2025-12-01");
        addBatch("B-8", "B", "HN", 8, 6, "2026-01-01");
        addBatch("B-2", "B", "HN2", 2, 12, "2025-06-01");
        addBatch("C-1", "C", "HN", 5, 6, "2026-01-01");
        addBatch("A-SG", "A", "SG", 50, 1, "2020-01-01"); // another branch
    }
    // Reads the order's lines from the database at the moment of the call, so a test must add its
    // lines first. It returns when the whole run is over.
    BulkOutcome bulk(const QStringList &warehouses = { "HN", "HN2" })
    {
        BulkRequest request { QStringLiteral("kho1"), QStringLiteral("SP9"),
            run(db().getChiTietDonBySoPhieu(QStringLiteral("SP9"))), warehouses };
        return run(warehouse::runBulkIssue(request));
    }
    // Gives one "batch=quantity" entry for each stored transaction, so a batch drawn from twice
    // appears twice.
    QStringList drawn()
    {
        QStringList out;
        for (const QVariantMap &r : issues())
            out << r.value("loHangID").toString() + u'=' + QString::number(r.value("soLuong").toDouble());
        return out;
    }
};

TEST_F(BulkIssueTest, DrawsEachLineFromTheBestBatchesOfBothWarehouses)
{
    // Seven lines for seven cases: too little stock, one batch shared by two lines, no quantity,
    // no product code with and without a name, and a product with no batch.
    addLine("SP9", "A", "Dầu gội", 10, "chai");
    addLine("SP9", "B", "Xà phòng", 5);
    addLine("SP9", "B", "Xà phòng", 4);
    addLine("SP9", "C", "Bàn chải", {});
    addLine("SP9", {}, "Lược", 1);
    addLine("SP9", {}, "", 1);
    addLine("SP9", "D", "Mũ tắm", 1);
    const BulkOutcome out = bulk();
    // Issued are the two B lines and the C line, which asks for nothing and so counts as done. The
    // other four are the failures.
    EXPECT_EQ(out.total, 7);
    EXPECT_EQ(out.issued, 3);
    // Line A wants 10 and the two batches hold 4 + 3 = 7, so 3 are missing and the line counts as
    // failed although the 7 were drawn. A line without a name is listed under a substitute text.
    EXPECT_EQ(out.failures,
        (QStringList { "Dầu gội (thiếu 3 chai)", "Lược", "Mặt hàng không tên", "Mũ tắm (không có lô hàng)" }));
    EXPECT_TRUE(out.unsynced.isEmpty());
    // The 6-month HN2 batch before the 12-month HN one; the second B line takes
    // what the first left of B-8, then B-2; C asked for nothing and got nothing.
    EXPECT_EQ(drawn(), (QStringList { "A-HN2=4", "A-HN=3", "B-8=5", "B-8=3", "B-2=1" }));
    // A batch emptied to 0 gets the status "Đã hết", while one with something left keeps "Bình
    // thường".
    EXPECT_EQ(stored("A-HN2"), std::make_pair(0.0, QStringLiteral("Đã hết")));
    EXPECT_EQ(stored("B-8"), std::make_pair(0.0, QStringLiteral("Đã hết")));
    EXPECT_EQ(stored("B-2"), std::make_pair(1.0, QStringLiteral("Bình thường")));
    EXPECT_EQ(stored("C-1").first, 5.0);
    // The 50 in SG would have covered the shortage of A, but SG is not among the warehouses passed
    // in.
    EXPECT_EQ(stored("A-SG").first, 50.0);

    const QVariantMap first = issues().first();
    EXPECT_EQ(first.value("loaiGiaoDich"), QStringLiteral("Xuất kho tự động"));
    EXPECT_EQ(first.value("ghiChu"), QStringLiteral("Xuất tự động - Dầu gội"));
    EXPECT_EQ(first.value("maGiaoDich"), QStringLiteral("SP9"));
    EXPECT_EQ(first.value("trangThai"), QStringLiteral("-"));
    // Each of the five draws posts the batch and the transaction once. B-8 is posted twice because
    // two lines drew from it.
    EXPECT_EQ(backend.requestsTo("/hotelupdatelohang/.*").size(), 5);
    EXPECT_EQ(backend.requestsTo("/hotelnewgiaodich/.*").size(), 5);
    EXPECT_FALSE(prefs().contains("last_lohang_sync"));
}

TEST_F(BulkIssueTest, PartOfABatchLeavesItNormal)
{
    addLine("SP9", "B", "Xà phòng", 5);
    const BulkOutcome out = bulk();
    EXPECT_EQ(out.issued, 1);
    EXPECT_EQ(drawn(), QStringList { "B-8=5" });
    // The first batch covers the whole line, 8 - 5 = 3, so the second one is not touched.
    EXPECT_EQ(stored("B-8"), std::make_pair(3.0, QStringLiteral("Bình thường")));
    EXPECT_EQ(stored("B-2").first, 2.0);
}

TEST_F(BulkIssueTest, FailedTransactionInsertLeavesTheBatchAndDrawsTheNext)
{
    // The database rejects transactions for A-HN2, the batch that would be drawn first, so its
    // quantity must not be lowered either.
    refuse("giaodikhkho", "loHangID", "A-HN2");
    // The first line passes over A-HN2 and takes all 3 of A-HN. The second finds A-HN empty and
    // A-HN2 refused again, so its 1 is reported missing.
    addLine("SP9", "A", "Dầu gội", 3);
    addLine("SP9", "A", "Dầu gội", 1);
    const BulkOutcome out = bulk();
    // A-HN2 kept its 4: nothing was drawn from it, nor twice from A-HN.
    EXPECT_EQ(stored("A-HN2"), std::make_pair(4.0, QStringLiteral("Bình thường")));
    EXPECT_EQ(drawn(), (QStringList { "A-HN=3" }));
    EXPECT_EQ(stored("A-HN").first, 0.0);
    EXPECT_EQ(out.issued, 1);
    EXPECT_EQ(out.failures, QStringList { "Dầu gội (thiếu 1 cái)" });
    // Only the draw from A-HN was posted; the rejected one sends nothing to the server.
    EXPECT_EQ(backend.requestsTo("/hotelupdatelohang/.*").size(), 1);
}

TEST_F(BulkIssueTest, RefusedPostsStillCountButAreListed)
{
    // The first status answers the batch update and the second the new transaction, as the error
    // texts in these tests show.
    answer(500, 200);
    addLine("SP9", "C", "Bàn chải", 2);
    const BulkOutcome out = bulk({ "HN" });
    EXPECT_EQ(out.issued, 1);
    EXPECT_TRUE(out.failures.isEmpty());
    EXPECT_EQ(out.unsynced, QStringList { "C-1: Lỗi khi cập nhật lô hàng: 500" });
    // The local write stands when the server refuses: 5 - 2 = 3 and one transaction. The line
    // counts as issued and the refusal is listed on its own, apart from the failures.
    EXPECT_EQ(stored("C-1").first, 3.0);
    EXPECT_EQ(issues().size(), 1);
}

TEST_F(BulkIssueTest, DialogConfirmsNamesBothWarehousesAndShowsTheResult)
{
    answer(200, 502);
    addLine("SP9", "A", "Dầu gội", 10, "chai");
    const QList<data::KhoModel> branch { { "HN", "Kho Hà Nội", {} }, { "HN2", "Kho Hà Nội 2", {} } };
    showNavigator();
    // The callback counts how often the dialog reports a finished issue to its opener.
    auto *d = new WarehouseOutputDialog(QStringLiteral("kho1"), branch, { order("SP9") }, QStringLiteral("HN"), db(),
        [this] { ++doneCalls; }, &window());
    nav->showDialog(d);
    // The order's lines load after the dialog is shown, so the bulk button is used only once they
    // have arrived.
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy() && d->lines().size() == 1; }));
    EXPECT_TRUE(d->bulkButton()->isVisibleTo(d));
    d->bulkButton()->click();
    ui::BarrierDialog *ask = nullptr;
    // The issue dialog is itself a BarrierDialog and would satisfy the search, so the wait goes on
    // until something else is on top.
    ASSERT_TRUE(waitUntil([&] { return (ask = topDialog<ui::BarrierDialog>()) && ask != d; }));
    EXPECT_EQ(ask->objectName(), QStringLiteral("bulkConfirmation"));
    EXPECT_TRUE(ask->findChild<QLabel *>("questionText")
                    ->text()
                    .contains(QStringLiteral("• Sử dụng lô hàng có sẵn tốt nhất từ kho: Kho Hà Nội và Kho Hà Nội 2")));
    EXPECT_NE(ask->findChild<QLabel *>("bulkWarning"), nullptr);
    shoot(ask, QStringLiteral("output-bulk-confirm"));
    ask->findChild<QPushButton *>("bulkConfirm")->click();
    ui::BarrierDialog *result = nullptr;
    // The confirmation may still be on top right after the click, so the result is recognised by
    // its object name.
    ASSERT_TRUE(waitUntil([&] { return (result = topDialog<ui::BarrierDialog>()) && result->objectName() == "bulkResult"; }));
    // The opener is told once, while the result is still open, and the issue dialog is already
    // free again.
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(d->isBusy());
    const auto boxText = [&](const char *name) { return resultBoxText(result, name); };
    // The order's only line wants 10 and gets 7, so it is not counted as issued, yet both partial
    // draws appear among the unsynced ones.
    EXPECT_EQ(boxText("bulkIssued"), QStringList { "Đã xuất thành công: 0/1 mặt hàng" });
    EXPECT_EQ(boxText("bulkFailures"), (QStringList { "Không thể xuất:", "• Dầu gội (thiếu 3 chai)" }));
    EXPECT_EQ(boxText("bulkUnsynced"),
        (QStringList { "Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ.", "• A-HN2: Lỗi khi tạo giao dịch: 502",
            "• A-HN: Lỗi khi tạo giao dịch: 502" }));
    shoot(result, QStringLiteral("output-bulk-result"));
    result->findChild<QPushButton *>("bulkResultClose")->click();
    EXPECT_TRUE(waitUntil([&] { return topDialog<WarehouseOutputDialog>() == d; }));
}

TEST_F(BulkIssueTest, TheResultsLinesAreOnePaintedListWhateverTheirNumber)
{
    showNavigator();
    // Builds a result with the given number of failures and as many unsynced lines, shows it and
    // returns it. The one issued line makes the total `lines` + 1. Tags are put in the failure
    // text to show that it is painted as written.
    const auto open = [&](int lines) {
        BulkOutcome outcome;
        outcome.total = lines + 1;
        outcome.issued = 1;
        for (int i = 0; i < lines; ++i) {
            outcome.failures << QStringLiteral("<b>Dầu gội</b> số %1 (thiếu 3 chai)").arg(i);
            outcome.unsynced << QStringLiteral("LÔ-%1: Lỗi khi tạo giao dịch: 502").arg(i);
        }
        ui::BarrierDialog *dialog = warehouse::bulkResultDialog(&window(), outcome);
        nav->showDialog(dialog);
        // Showing and sizing take several rounds of events, and the geometry read afterwards needs
        // them done.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return dialog;
    };
    ui::BarrierDialog *few = open(3);
    EXPECT_EQ(resultBoxText(few, "bulkIssued"), QStringList { "Đã xuất thành công: 1/4 mặt hàng" });
    EXPECT_EQ(resultBoxText(few, "bulkFailures").value(1), "• <b>Dầu gội</b> số 0 (thiếu 3 chai)")
        << "outside text as written";
    auto *lines = few->findChild<QWidget *>("bulkFailures")->findChild<QListView *>("bulkResultLines");
    ASSERT_NE(lines, nullptr);
    // Short lists show every line, one under another.
    EXPECT_FALSE(lines->verticalScrollBar()->isVisible());
    EXPECT_EQ(lines->verticalScrollBar()->maximum(), 0);
    const QRect first = lines->visualRect(lines->model()->index(0, 0));
    const QRect last = lines->visualRect(lines->model()->index(2, 0));
    EXPECT_GT(first.height(), 10);
    // QRect::bottom() is the last row of pixels inside, hence the + 1. The third line must end
    // exactly at the viewport's edge, with neither a gap nor a cut line.
    EXPECT_EQ(last.bottom() + 1, lines->viewport()->height());
    shoot(few, QStringLiteral("output-bulk-result-few"));
    // Kept for comparison with the long result: the same number of widgets for 3 and for 500 lines
    // proves that no widget is made per line.
    const qsizetype widgets = few->findChildren<QWidget *>().size();
    few->done(1);
    QCoreApplication::processEvents();

    ui::BarrierDialog *many = open(500);
    EXPECT_EQ(many->findChildren<QWidget *>().size(), widgets);
    // 500 lines and the heading.
    EXPECT_EQ(resultBoxText(many, "bulkUnsynced").size(), 501);
    // The long list scrolls inside the dialog, which stays within its window.
    EXPECT_LE(many->height(), window().height());
    auto *longList = many->findChild<QWidget *>("bulkUnsynced")->findChild<QListView *>("bulkResultLines");
    EXPECT_GT(longList->verticalScrollBar()->maximum(), 0);
    shoot(many, QStringLiteral("output-bulk-result-many"));
    many->done(1);
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

using warehouse::WarehouseOutputDialog;

// The form's chosen batch after stock moved under it: the issue writes from
// the row as stored now, never from the form's copy.
class StaleFormTest : public IssueTest {
protected:
    // Leaves the form ready to issue: batch LO10 with 10 in stock, a line asking for 4, that line
    // chosen and 4.0 filled in. The tests below change the stock from this point.
    WarehouseOutputDialog *openWithLine()
    {
        addBatch("LO10", "A", "HN", 10, 6, "2026-01-05");
        addLine("SP9", "A", "Dầu gội", 4);
        WarehouseOutputDialog *d = open("SP9", { "HN" }, "HN");
        choose(d, 0);
        EXPECT_EQ(d->quantityField()->text(), QStringLiteral("4.0"));
        return d;
    }
};

TEST_F(StaleFormTest, AnIssueAfterTheBulkRunPostsWhatIsLeft)
{
    WarehouseOutputDialog *d = openWithLine();
    d->bulkButton()->click();
    ui::BarrierDialog *ask = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ask = topDialog<ui::BarrierDialog>()) && ask != d; }));
    ask->findChild<QPushButton *>("bulkConfirm")->click();
    ui::BarrierDialog *result = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (result = topDialog<ui::BarrierDialog>()) && result->objectName() == "bulkResult"; }));
    result->findChild<QPushButton *>("bulkResultClose")->click();
    ASSERT_TRUE(waitUntil([&] { return topDialog<WarehouseOutputDialog>() == d && !d->isBusy(); }));
    // The bulk run drew the line's 4 from the 10.
    EXPECT_EQ(stored("LO10").first, 6.0);
    // The form offers the batch as the run left it.
    ASSERT_TRUE(d->chosenBatch().has_value());
    EXPECT_EQ(d->chosenBatch()->soLuongHienTai, 6.0);

    // The form still asks for 4 and issues them on top of the bulk run. Starting from the stored 6
    // leaves 2, whereas the old copy of 10 would have written 6 again.
    d->issueButton()->click();
    // One transaction post belongs to the bulk run and one to this issue.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelnewgiaodich/.*").size() == 2 && !d->isBusy(); }));
    EXPECT_EQ(stored("LO10"), std::make_pair(2.0, QStringLiteral("Bình thường")));
    const auto posts = backend.requestsTo("/hotelupdatelohang/.*");
    ASSERT_EQ(posts.size(), 2);
    // The quantity is posted as a decimal number, so the text is "2.0" and not "2".
    EXPECT_EQ(bodyOf(posts.last())["soLuongHienTai"].dump(), "2.0");
}

TEST_F(StaleFormTest, ADoubleClickOnXuatToanBoIssuesTheOrderOnce)
{
    WarehouseOutputDialog *d = openWithLine();
    doubleClick(d->bulkButton());
    ui::BarrierDialog *ask = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (ask = topDialog<ui::BarrierDialog>()) && ask != d; }));
    // Leaves time for a second confirmation to appear, if the second click had asked for one.
    QTest::qWait(50);
    // The two are the issue dialog and a single confirmation. The bulk button stays disabled while
    // the question is open.
    EXPECT_EQ(nav->dialogCount(), 2);
    EXPECT_FALSE(d->bulkButton()->isEnabled());
    // The confirming button gets the same double click: a second run would draw 4 more and leave 2
    // instead of 6.
    doubleClick(ask->findChild<QPushButton *>("bulkConfirm"));
    ui::BarrierDialog *result = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (result = topDialog<ui::BarrierDialog>()) && result->objectName() == "bulkResult"; }));
    QTest::qWait(50);
    EXPECT_EQ(backend.requestsTo("/hotelupdatelohang/.*").size(), 1);
    EXPECT_EQ(backend.requestsTo("/hotelnewgiaodich/.*").size(), 1);
    EXPECT_EQ(stored("LO10").first, 6.0);
    EXPECT_EQ(issues().size(), 1);
    EXPECT_EQ(doneCalls, 1);
    result->findChild<QPushButton *>("bulkResultClose")->click();
    ASSERT_TRUE(waitUntil([&] { return topDialog<WarehouseOutputDialog>() == d && !d->isBusy(); }));
    // The button comes back once the result is closed, so another run can be started on purpose.
    EXPECT_TRUE(d->bulkButton()->isEnabled());
}

TEST_F(StaleFormTest, ABatchDrawnOnBehindTheFormIsRefusedAndOfferedAgain)
{
    WarehouseOutputDialog *d = openWithLine();
    // Another issue left 3 of the 10 the form read.
    run(db().rawQuery("UPDATE lohang SET soLuongHienTai = 3, khuVucKhoID = 'K-9' WHERE loHangID = 'LO10'"));
    // The form still holds 10 and asks for 4, but the row now has 3, so the check against the
    // stored quantity refuses it.
    d->issueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Số lượng xuất vượt quá số lượng hiện có trong lô hàng"); }));
    // After the refusal the batch is read again and the wanted quantity drops to what is there,
    // from 4 to 3.
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy() && d->chosenBatch() && d->chosenBatch()->soLuongHienTai == 3.0; }));
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("3.0"));
    // The refusal comes before any write, so there is neither a post nor a transaction.
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(issues().isEmpty());

    // Issued now, the row as stored is what is written and posted, its place included.
    d->issueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelnewgiaodich/.*").size() == 1 && !d->isBusy(); }));
    EXPECT_EQ(stored("LO10"), std::make_pair(0.0, QStringLiteral("Đã hết")));
    const auto body = bodyOf(backend.requestsTo("/hotelupdatelohang/.*").first());
    // The place was changed only in the database, so finding it in the post shows that the whole
    // row was read again and not just its quantity.
    EXPECT_EQ(body["khuVucKhoID"], "K-9");
    EXPECT_EQ(body["soLuongHienTai"].dump(), "0.0");
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// "XUẤT KHO" grows in its show event to the window's size: it lies wholly
// on the window's screen, its buttons too, with the window at the right edge
// of a 1600-wide screen.
TEST_F(StaleFormTest, TheIssueDialogLiesWhollyOnTheScreen)
{
    // The available area leaves out parts of the screen the desktop keeps for itself, such as a
    // task bar.
    const QRect screen = window().screen()->availableGeometry();
    window().resize(1280, 860);
    // QRect::right() is the last column inside, hence the + 1. On a screen 1600 wide that starts
    // at 0 the window's left edge lands at 1599 + 1 - 1280 = 320.
    window().move(screen.right() + 1 - 1280, screen.top());
    warehouse::WarehouseOutputDialog *d = openWithLine();
    // The dialog takes its final size while being shown, so pending events are handled before its
    // frame is measured.
    QCoreApplication::processEvents();
    // The card is the dialog's own window.
    const QRect card = d->frameGeometry();
    EXPECT_TRUE(screen.contains(card)) << card.x() << "," << card.y() << " " << card.width() << "x" << card.height();
    for (QWidget *w : { static_cast<QWidget *>(d->issueButton()), static_cast<QWidget *>(d->bulkButton()),
             static_cast<QWidget *>(d->quantityField()) }) {
        // A widget's own position is relative to its parent, so its corner is mapped to global
        // coordinates before it is compared with the screen.
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(screen.contains(at)) << w->objectName().toStdString();
    }
    // Saves a picture in the temporary directory for looking at by eye; the test does not depend
    // on it.
    d->grab().save(QDir::temp().filePath("vx_xuat_kho.png"));
}

} // namespace
} // namespace vx::test
