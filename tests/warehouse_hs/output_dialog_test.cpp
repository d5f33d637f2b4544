/*
 * These tests drive the issue dialog from choosing an order line to the rows in the local database
 * and the two posts to the backend. issueReady() sets up one order line and opens the dialog with
 * that line chosen; submit() then writes the batch and its transaction locally, posts the batch
 * and after it the transaction. The outcome is read from the stored rows, the recorded requests,
 * the snack bar and the done callback. Local writes come first, so a failed post leaves them in
 * place, while a failed local write sends nothing.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "output_fixture.h"
#include "support/program_end.h"
#include "support/window_input.h"

namespace vx::test {
namespace {

using warehouse::WarehouseOutputDialog;

class IssueDialogTest : public IssueTest {
protected:
    // Opens order SP1 at warehouse HN with its single line chosen. The line asks for 10 but the HN
    // batch holds 4, so the quantity is preset to 4. The batch id carries a slash, a space and a
    // hash to exercise path encoding.
    WarehouseOutputDialog *issueReady()
    {
        addBatch("LO/4 #1", "HS001", "HN", 4, 6, "2026-01-10", "HN-A");
        addBatch("LO-OTHER", "HS001", "SG", 9, 6, "2026-01-10");
        addLine("SP1", "HS001", "Khăn tắm", 10);
        WarehouseOutputDialog *d = open("SP1", { "HN", "SG" }, "HN");
        choose(d, 0);
        return d;
    }
};

TEST_F(IssueDialogTest, QuantityIsPresetToWhatTheBatchHoldsAndCappedOnEdit)
{
    WarehouseOutputDialog *d = issueReady();
    // The SG batch has the same item but lies in another warehouse than the initial one, so it is
    // not offered.
    ASSERT_EQ(d->batches().size(), 1);
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("4.0"));
    EXPECT_EQ(d->maximumLabel()->text(), QStringLiteral("Tối đa: 4.0"));
    EXPECT_TRUE(d->issueButton()->isEnabled());
    d->quantityField()->clear();
    QTest::keyClicks(d->quantityField(), QStringLiteral("7"));
    // A typed 7 exceeds the 4 in the batch and is rewritten to the maximum; the cursor lands
    // behind the three characters of "4.0".
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("4.0"));
    EXPECT_EQ(d->quantityField()->cursorPosition(), 3);
    d->quantityField()->clear();
    QTest::keyClicks(d->quantityField(), QStringLiteral("2.5"));
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("2.5"));
    // No sign, no second point, no comma, no letter: refused as typed.
    d->quantityField()->clear();
    QTest::keyClicks(d->quantityField(), QStringLiteral("-1,.5.a"));
    // Characters are refused one by one: of "-1,.5.a" the 1, the first point and the 5 remain,
    // giving 1.5, which is below the maximum and so stays as typed.
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("1.5"));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    shoot(d, QStringLiteral("output-dialog"));
}

TEST_F(IssueDialogTest, IssuingTheWholeBatchEmptiesItAndPostsBothRecords)
{
    WarehouseOutputDialog *d = issueReady();
    d->notesField()->setText(QStringLiteral("giao gấp"));
    run(d->submit());
    // 4 held less 4 issued leaves 0, and the status changes along with the quantity.
    EXPECT_EQ(stored("LO/4 #1"), std::make_pair(0.0, QStringLiteral("Đã hết")));
    const QList<QVariantMap> rows = issues();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("trangThai"), QStringLiteral("-"));
    EXPECT_EQ(rows[0].value("loaiGiaoDich"), QStringLiteral("Xuất kho"));
    // The transaction's maGiaoDich holds the order number, not the transaction's own id, which is
    // in giaoDichID.
    EXPECT_EQ(rows[0].value("maGiaoDich"), QStringLiteral("SP1"));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Xuất kho thành công"));
    // Both sync times come from the fixed clock and are written here after both posts were
    // answered with 200.
    EXPECT_EQ(prefs().getString("last_lohang_sync"), QStringLiteral("2026-03-14 09:05:07"));
    EXPECT_EQ(prefs().getString("last_giaodichkho_sync"), QStringLiteral("2026-03-14 09:05:07"));
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(d->chosenLine());

    // The batch id is one path segment, the bodies keep the records' order.
    const auto batchPosts = backend.requestsTo("/hotelupdatelohang/.*");
    const auto txPosts = backend.requestsTo("/hotelnewgiaodich/.*");
    ASSERT_EQ(batchPosts.size(), 1);
    ASSERT_EQ(txPosts.size(), 1);
    // Unescaped, the slash would split the id into two segments and the hash would cut the path
    // off, so they travel as %2F and %23, the space as %20.
    EXPECT_EQ(batchPosts[0].requestLine, QStringLiteral("POST /hotelupdatelohang/LO%2F4%20%231 HTTP/1.1"));
    EXPECT_EQ(batchPosts[0].header("Content-Type"), "application/json");
    // The body is compared as bytes, so field order and number form count: quantities are written
    // as 4.0 and 0.0, the shelf life as the integer 6.
    EXPECT_EQ(batchPosts[0].body,
        QByteArray(R"({"loHangID":"LO/4 #1","soLuongBanDau":4.0,"soLuongHienTai":0.0,"ngayNhap":"2026-01-10",)"
                   R"("ngayCapNhat":"2026-03-14 09:05:07","hanSuDung":6,"trangThai":"Đã hết","maHangID":"HS001",)"
                   R"("khoHangID":"HN","khuVucKhoID":"HN-A"})"));
    const QString txId = rows[0].value("giaoDichID").toString();
    // Only the prefix and the clock's milliseconds are checked here; the full id is taken from the
    // stored row and must reappear in the path and body of the post.
    EXPECT_TRUE(txId.startsWith(QStringLiteral("GDOUT-") + QString::number(Clock::current().now().toMSecsSinceEpoch()) + "-"));
    EXPECT_EQ(txPosts[0].path, QStringLiteral("/hotelnewgiaodich/") + txId);
    EXPECT_EQ(txPosts[0].body,
        QByteArray(R"({"giaoDichID":")") + txId.toUtf8()
            + R"(","ngay":"2026-03-14","gio":"09:05:07","nguoiDung":"kho1","trangThai":"-","loaiGiaoDich":"Xuất kho",)"
              R"("maGiaoDich":"SP1","loHangID":"LO/4 #1","soLuong":4.0,"ghiChu":"giao gấp","thucTe":null})");

    // An empty batch is no longer offered.
    choose(d, 0);
    EXPECT_TRUE(d->batches().isEmpty());
    EXPECT_FALSE(d->issueButton()->isEnabled());
}

TEST_F(IssueDialogTest, RefusedPostsKeepTheRowsAndSayWhichFailed)
{
    // Each ending follows the fixed first sentence of the message. When only the transaction
    // fails, the batch's part stays empty and leaves a blank line, hence the two line breaks in
    // the second case.
    struct Case {
        int batchStatus, txStatus;
        const char *ending;
    } cases[] = {
        { 500, 200, "\nLỗi khi cập nhật lô hàng: 500" },
        { 200, 503, "\n\nLỗi khi tạo giao dịch: 503" },
        { 500, 500, "\nLỗi khi cập nhật lô hàng: 500\nLỗi khi tạo giao dịch: 500" },
    };
    WarehouseOutputDialog *d = issueReady();
    // Every round issues 1 from the same batch, so the stored quantity goes 4, 3, 2, 1 although a
    // post fails each time.
    double left = 4;
    for (const Case &c : cases) {
        answer(c.batchStatus, c.txStatus);
        // A finished issue clears the chosen line, so each round has to choose it again.
        choose(d, 0);
        d->quantityField()->setText(QStringLiteral("1"));
        run(d->submit());
        left -= 1;
        EXPECT_EQ(nav->lastSnackBarText(),
            QStringLiteral("Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ.") + QString::fromUtf8(c.ending));
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF5, 0x7C, 0x00));
        EXPECT_EQ(stored("LO/4 #1").first, left);
    }
    EXPECT_EQ(issues().size(), 3);
    EXPECT_EQ(doneCalls, 3);
    // The second case had its batch post accepted with 200, yet the batch sync time is not written
    // when the other post fails.
    EXPECT_FALSE(prefs().contains("last_lohang_sync"));
}

TEST_F(IssueDialogTest, FailedLocalWriteChangesNothingAndKeepsTheForm)
{
    WarehouseOutputDialog *d = issueReady();
    // The refusal hits the transaction row, not the batch row, so the test shows that the batch
    // change does not survive alone.
    refuse("giaodikhkho", "loHangID", "LO/4 #1");
    run(d->submit());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(QStringLiteral("Lỗi khi xuất kho: "))) << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The batch still holds 4 with its old status: both local writes take effect together or not
    // at all.
    EXPECT_EQ(stored("LO/4 #1"), std::make_pair(4.0, QStringLiteral("Bình thường")));
    EXPECT_TRUE(issues().isEmpty());
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(doneCalls, 0);
    // The line and the quantity stay in the form, so the user can submit again without entering
    // them anew.
    EXPECT_EQ(d->chosenLine(), 0);
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("4.0"));
}

TEST_F(IssueDialogTest, ChecksRunInOrder)
{
    WarehouseOutputDialog *d = issueReady();
    struct Case {
        const char *quantity;
        const char *message;
    } cases[] = {
        { "", "Vui lòng nhập số lượng hợp lệ" },
        { "abc", "Vui lòng nhập số lượng hợp lệ" },
        { "0", "Vui lòng nhập số lượng hợp lệ" },
        { "nan", "Vui lòng nhập số lượng hợp lệ" },
        { "4.5", "Số lượng xuất vượt quá số lượng hiện có trong lô hàng" },
        { "4", "" },
    };
    for (const Case &c : cases) {
        // Setting the text from code is not typing, so values such as "abc" or 4.5 reach the check
        // without being filtered or capped first. NaN needs its own case because it compares false
        // with every number, so a test for zero or less alone would let it through.
        d->quantityField()->setText(QString::fromUtf8(c.quantity));
        EXPECT_EQ(d->validationMessage(), QString::fromUtf8(c.message)) << c.quantity;
    }
    d->resetButton()->click();
    // With no line chosen, the message about the item is the one shown.
    EXPECT_EQ(d->validationMessage(), QStringLiteral("Vui lòng chọn mặt hàng"));
    EXPECT_FALSE(d->issueButton()->isEnabled());
}

TEST_F(IssueDialogTest, LocationsAreReadOncePerDialogAndNamedInTheItems)
{
    run(db().insert(QStringLiteral("khuvuckhochitiet"),
        QVariantMap { { "chiTietID", "C-1" }, { "khuVucKhoID", "HN-A" }, { "tangKe", "2" }, { "ke", "A3" }, { "gio", "4" } }));
    // This location has an id but no shelf, rack or basket, so its item falls back to the id.
    run(db().insert(QStringLiteral("khuvuckhochitiet"), QVariantMap { { "chiTietID", "C-EMPTY" }, { "khuVucKhoID", "HN-A" } }));
    addBatch("B1", "HS001", "HN", 4, 6, "2026-01-01", "C-1");
    addBatch("B2", "HS001", "HN", 5, 12, "2026-01-01", "C-EMPTY");
    addBatch("B3", "HS001", "HN", 6, 24, "2026-01-01", "HN-A"); // a received batch holds its area id
    addBatch("B4", "HS001", "HN", 7, 24, "2026-01-02", "C-1");
    addLine("SP1", "HS001", "Khăn tắm", 3);
    addLine("SP1", "HS001", "Khăn tắm", 2);
    WarehouseOutputDialog *d = open("SP1", { "HN" }, "HN");
    choose(d, 0);
    // The items follow shelf life, 6, 12, 24, 24 months; B3 and B4 tie there.
    ASSERT_EQ(d->batchBox()->count(), 4);
    EXPECT_EQ(d->batchBox()->itemText(0), QStringLiteral("B1 | SL: 4.0 | HSD: 6 tháng | Tầng 2 - Kệ A3 - Giỏ 4"));
    EXPECT_EQ(d->batchBox()->itemText(1), QStringLiteral("B2 | SL: 5.0 | HSD: 12 tháng | Vị trí: C-EMPTY"));
    EXPECT_EQ(d->batchBox()->itemText(2), QStringLiteral("B3 | SL: 6.0 | HSD: 24 tháng | Vị trí: HN-A"));
    // The line asks for 3 and the first batch holds 4, so the smaller value is preset.
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("3.0"));
    // Four batches name three distinct places, C-1 twice, so three reads suffice; HN-A counts
    // although no location has that id.
    EXPECT_EQ(d->locationReads(), 3);
    choose(d, 1);
    // The second line is for the same item and offers the same batches, so their places are
    // already known and the count stays at 3.
    EXPECT_EQ(d->locationReads(), 3);
    EXPECT_EQ(d->quantityField()->text(), QStringLiteral("2.0"));
}

TEST_F(IssueDialogTest, OrderWithoutLinesOffersNoLineListNorBulkIssue)
{
    // A line of another order must not show up in the dialog for SP-EMPTY.
    addLine("SP1", "HS001", "Khăn tắm", 3);
    WarehouseOutputDialog *empty = open("SP-EMPTY", { "HN" }, "HN");
    EXPECT_TRUE(empty->lines().isEmpty());
    EXPECT_FALSE(empty->bulkButton()->isVisibleTo(empty));
    EXPECT_FALSE(empty->lineList()->isVisibleTo(empty));
    EXPECT_FALSE(empty->issueButton()->isEnabled());
    EXPECT_EQ(empty->findChild<QLabel *>("orderTitle")->text(), QStringLiteral("SP-EMPTY - Khách sạn Hoa Sen"));
}

} // namespace
} // namespace vx::test

// The window's close button between the issue's two posts (the dialog still
// over the window): the dialog closes as with Escape, the window stays,
// busy, until the transaction is posted too, then it closes.
TEST_F(IssueDialogTest, ACloseBetweenTheTwoPostsWaitsForBoth)
{
    // The gate holds back the reply to the transaction post, which keeps the issue running after
    // the batch post has been answered.
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/hotelnewgiaodich/.*", vx::test::Reply::json("{}").heldBy(gate));
    vx::closeAfterRunningWrites(&window());
    WarehouseOutputDialog *d = issueReady();
    // A click through the window needs a button that is shown and enabled, so the test waits for
    // both.
    ASSERT_TRUE(waitUntil([&] { return d->issueButton()->isVisible() && d->issueButton()->isEnabled(); }));
    vx::test::windowClick(d->issueButton());
    // Once the transaction request has arrived, the issue stands exactly between its two posts'
    // completions.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelnewgiaodich/.*").size() == 1; }));

    // The gate is opened from the callback, so the close is asked for while the reply is still
    // held.
    vx::test::expectCloseWaitsFor(&window(), [&] { gate->open(); });
    EXPECT_EQ(backend.requestsTo("/hotelupdatelohang/.*").size(), 1);
    EXPECT_EQ(stored("LO/4 #1"), std::make_pair(0.0, QStringLiteral("Đã hết")));
    EXPECT_EQ(issues().size(), 1);
    EXPECT_EQ(prefs().getString("last_giaodichkho_sync"), QStringLiteral("2026-03-14 09:05:07"));
}
