// Goods receipt: the ids it draws, its checks, the two records as the server
// receives them, what stays when a post or the local write fails, the custom
// batch id and the batch label.
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimeZone>

#include "support/program_end.h"
#include "support/window_input.h"
#include "core/clock.h"
#include "hotel/warehouse/hs_kho_input.h"
#include "hotel/warehouse/hs_kho_labels.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "ui/searchable_dropdown.h"
#include "kho_fixture.h"
#include "support/double_click.h"
#include "platform/linux/zxing_scanner.h"
#include "platform/preferences.h"
#include "platform/printer.h"
#include "support/fake_backend.h"
#include "support/field_icon.h"

using namespace vx::warehouse;
using vx::data::DSHangModel;
using namespace vx::test;

namespace {

// Four bytes per draw, taken from the scripted values in turn (then zeros).
class ScriptedRandom final : public vx::RandomSource {
public:
    // Each call uses up one scripted value, whatever the count, and writes it with the highest
    // byte first: 9017 is 0x2339 and gives 00 00 23 39. With fewer than four bytes asked for, the
    // low bytes are dropped; bytes past the fourth stay zero.
    QByteArray bytes(int count) override
    {
        const quint32 v = values.isEmpty() ? 0 : values.takeFirst();
        QByteArray out(count, '\0');
        for (int i = 0; i < 4 && i < count; ++i)
            out[i] = char((v >> (8 * (3 - i))) & 0xFF);
        return out;
    }
    QList<quint32> values;
};

class KhoInput : public vx::test::KhoTest {
protected:
    void SetUp() override
    {
        // The base class has already written settings with its own backend address, so they are
        // written again here to point at the fake backend, before any screen is opened.
        KhoTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "warehousePermissions", vx::test::khoPermissions() } });
        // The expected dates and stamps below all follow from this instant: 140326 in batch ids,
        // 2026-03-14 10:20:30 in the records and preferences.
        clock = std::make_shared<vx::test::FixedClock>(QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)));
        vx::Clock::setCurrent(clock);
        // Left without values it draws zeros, so by default a batch id ends in 1000 and a
        // transaction id in 0000.
        random = std::make_shared<ScriptedRandom>();
        vx::RandomSource::setCurrent(random);
        // HN has two areas and SG none, which lets a test reach the missing-area check by
        // switching to SG.
        addWarehouse("HN", "Kho Hà Nội", { "HN-A", "HN-B" });
        addWarehouse("SG", "Kho Sài Gòn");
        // The tests choose products by their place in this order: 0 has no shelf life, 1 needs one
        // and has a counter wider than five digits, 2 has neither id nor counter.
        addProduct("HS001", "Khăn tắm", 1, false);
        addProduct("HS002", "Sữa tắm", 123456, true);
        addProduct(QVariant(), "Hàng không mã", QVariant(), false);
    }
    void TearDown() override
    {
        // These three are process-wide, so they are unset here to keep a fixed clock, scripted
        // draws or shortened delays from reaching the next test.
        vx::Clock::setCurrent(nullptr);
        vx::RandomSource::setCurrent(nullptr);
        vx::Delay::setCurrent(nullptr);
        KhoTest::TearDown();
    }
    // The code is made from the first three characters of the name, so "Khăn tắm" gets SKU-Khă. An
    // invalid uid or counter leaves its column out of the insert.
    void addProduct(const QVariant &uid, const QString &name, const QVariant &counter, bool shelfLife)
    {
        QVariantMap row { { "tenSanPham", QVariant(name) }, { "sku", QVariant("SKU-" + name.left(3)) },
            { "donVi", QVariant(QStringLiteral("Cái")) }, { "coThoiHan", QVariant(shelfLife ? 1 : 0) } };
        if (uid.isValid())
            row.insert("uid", uid);
        if (counter.isValid())
            row.insert("counter", counter);
        run(db().insert(QStringLiteral("dshang"), row));
    }
    // The receipt dialog opened from the screen's "Nhập kho" for kho1.
    WarehouseInputDialog *openDialog()
    {
        // The screen is opened once and kept, so a test can call this repeatedly and get a new
        // receipt dialog on the same screen each time.
        if (!screen)
            screen = openScreen();
        screen->findChild<QPushButton *>("inputButton")->click();
        EXPECT_TRUE(waitUntil([&] { return topDialog<WarehouseInputDialog>() != nullptr; }));
        auto *dialog = topDialog<WarehouseInputDialog>();
        // Three is the number of products SetUp adds; a test that adds or removes one before
        // opening the dialog would wait here in vain.
        EXPECT_TRUE(waitUntil([&] { return !dialog->isBusy() && dialog->products().size() == 3; }));
        return dialog;
    }
    // Reads the same fixed clock as the code under test, so the transaction id can be worked out
    // in advance.
    qint64 ms() const { return clock->now().toMSecsSinceEpoch(); }

    vx::test::FakeBackend backend;
    std::shared_ptr<vx::test::FixedClock> clock;
    std::shared_ptr<ScriptedRandom> random;
    QPointer<HSKhoScreen> screen;
};

} // namespace

TEST_F(KhoInput, IdsComeFromTheClockAndTheRandomSource)
{
    // A missing counter counts as 0. The middle part is padded to five digits, and the last part
    // is the draw plus 1000, here 0 + 1000.
    EXPECT_EQ(generateLoHangID(std::nullopt), "140326-00000-1000");
    EXPECT_EQ(generateLoHangID(7), "140326-00007-1000");
    EXPECT_EQ(generateLoHangID(123456), "140326-123456-1000"); // written whole
    // The draw is reduced to 0–8999 before 1000 is added: 8999 gives 9999, the highest ending,
    // while 9017 wraps round to 17 and gives 1017. The ending therefore has four digits in both
    // cases.
    random->values = { 8999, 9000 + 17 };
    EXPECT_EQ(generateLoHangID(1), "140326-00001-9999");
    EXPECT_EQ(generateLoHangID(1), "140326-00001-1017");
    // The transaction id takes its draw without the 1000 added and pads it to four digits, so 42
    // becomes 0042.
    random->values = { 42 };
    EXPECT_EQ(generateGiaoDichID(), QStringLiteral("GDIN-%1-0042").arg(ms()));
}

TEST(KhoReceiptChecks, TheSixChecksInOrder)
{
    DSHangModel plain;
    plain.uid = QStringLiteral("HS001");
    DSHangModel dated = plain;
    dated.coThoiHan = true;
    struct Case {
        ReceiptForm form;
        // An empty message means that the form is accepted.
        QString message;
    };
    // Fills in a valid warehouse and area, so that the cases built with it get as far as the
    // product, quantity and shelf life checks.
    const auto with = [](std::optional<DSHangModel> p, QString qty, QString shelf) {
        return ReceiptForm { QStringLiteral("HN"), QStringLiteral("HN-A"), std::move(p), qty, shelf, {} };
    };
    // The first form breaks several rules at once and must still report the warehouse, which fixes
    // the order. A shelf life of 0 passes for the plain product and is refused only for the one
    // with coThoiHan set; an empty, fractional or negative one is refused before that question
    // comes up.
    const QList<Case> cases {
        { ReceiptForm { std::nullopt, std::nullopt, std::nullopt, "0", "x", {} }, "Vui lòng chọn kho hàng" },
        { ReceiptForm { QStringLiteral("HN"), std::nullopt, plain, "1", "0", {} }, "Vui lòng chọn khu vực kho" },
        { with(std::nullopt, "1", "0"), "Vui lòng chọn sản phẩm" },
        { with(plain, "0", "0"), "Vui lòng nhập số lượng hợp lệ" },
        { with(plain, "-1", "0"), "Vui lòng nhập số lượng hợp lệ" },
        { with(plain, "", "0"), "Vui lòng nhập số lượng hợp lệ" },
        { with(plain, "abc", "0"), "Vui lòng nhập số lượng hợp lệ" },
        { with(plain, "2.5", ""), "Hạn sử dụng không hợp lệ" },
        { with(plain, "2.5", "1.5"), "Hạn sử dụng không hợp lệ" },
        { with(plain, "2.5", "-1"), "Hạn sử dụng không hợp lệ" },
        { with(dated, "2.5", "0"), "Sản phẩm này cần có thời hạn sử dụng" },
        { with(dated, "2.5", "12"), "" },
        { with(plain, "2.5", "0"), "" },
        { with(plain, "3", "0"), "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(validateReceipt(c.form), c.message) << c.form.quantity.toStdString() << "/" << c.form.shelfLife.toStdString();
}

TEST(KhoReceiptChecks, TheCustomIdFormatRule)
{
    struct Case {
        QString text;
        bool accepted;
    };
    // The cases sit on both sides of each limit. Of the digit-only texts, 12 and 13 digits are
    // refused but 11 and 14 pass; with eight letters and digits, three digits are too few and four
    // are enough; and a slash or a hyphen makes up for having no digits at all, provided the text
    // is long enough.
    const QList<Case> cases {
        { "123456789012", false }, // UPC
        { "1234567890123", false }, // EAN-13
        { "12345678901", true }, // 11 digits
        { "12345678901234", true },
        { "AB-12CD", false }, // 7 characters
        { "ABCDEFGH", false }, // letters only
        { "ABCDE123", false }, // 37.5 % digits
        { "ABCD1234", true }, // 50 %
        { "ABCDEFG/", true },
        { "ABCDEFG-", true },
        { "LÔHÀNGAB", true }, // characters outside A–Z
        { " ABCDEFG", true }, // not trimmed: the blank counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidBarcodeFormat(c.text), c.accepted) << c.text.toStdString();
}

TEST_F(KhoInput, TheDialogOpensOnTheFirstPermittedWarehouseWithItsAreas)
{
    auto *dialog = openDialog();
    EXPECT_EQ(dialog->selectedKho(), "HN");
    EXPECT_EQ(dialog->selectedArea(), "HN-A");
    EXPECT_EQ(dialog->quantityField()->text(), "1");
    EXPECT_EQ(dialog->shelfLifeField()->text(), "0");
    EXPECT_TRUE(vx::test::showsAnIcon(dialog->searchField()));
    // The quantity takes a decimal above 0, the shelf life whole months:
    // what neither reads is refused as it is typed, with its reason.
    dialog->quantityField()->clear();
    // The keys go in one by one: the minus, the comma and the x are refused, while 2, the point
    // and 5 stay, which leaves 2.5.
    QTest::keyClicks(dialog->quantityField(), QStringLiteral("-2,.5x"));
    EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(snack(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    // Overwrites the message from the quantity field. The shelf life field reports the same text,
    // so without this the next check would pass on the old one.
    nav->showSnackBar(QStringLiteral("-"));
    dialog->shelfLifeField()->clear();
    // Only the point is refused here, so the digits on either side of it close up to 15.
    QTest::keyClicks(dialog->shelfLifeField(), QStringLiteral("1.5"));
    EXPECT_EQ(dialog->shelfLifeField()->text(), QStringLiteral("15"));
    EXPECT_EQ(snack(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    dialog->quantityField()->setText(QStringLiteral("1"));
    dialog->shelfLifeField()->setText(QStringLiteral("0"));
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    dialog->searchField()->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/receipt_search.png"));
    // Matches the code SKU-Khă of the first product in another case.
    dialog->searchField()->setText(QStringLiteral("SKU-KHĂ"));
    ASSERT_EQ(dialog->filteredProducts().size(), 1);
    // The index counts in the full product list, not in the filtered one: the search shows one row
    // at this point, yet 1 chooses HS002.
    dialog->chooseProduct(1);
    dialog->searchField()->setText(QStringLiteral("hs00"));
    EXPECT_EQ(dialog->filteredProducts().size(), 2);
    EXPECT_EQ(dialog->selectedProduct()->uid, "HS002"); // kept though the search changed
    // The flag is looked for while HS002 is chosen, the product that needs a shelf life.
    ASSERT_NE(dialog->findChild<QLabel *>("shelfLifeFlag"), nullptr);
    QCoreApplication::processEvents();
    shot(dialog, "kho-input");

    dialog->chooseWarehouse(QStringLiteral("SG")); // no areas
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_FALSE(dialog->selectedArea().has_value());
    // The chosen product needs a shelf life and the field holds 0, so this form breaks two rules.
    // The area message shows that the area is checked first.
    dialog->findChild<QPushButton *>("submitButton")->click();
    EXPECT_TRUE(waitUntil([&] { return snack() == "Vui lòng chọn khu vực kho"; }));
    // Only the receipt form is open: a refused form does not get as far as the confirmation.
    EXPECT_EQ(nav->dialogCount(), 1);
}

TEST_F(KhoInput, BothPostsAnswered200SetTheStampsAndSendTheRecordsAsTheyAre)
{
    backend.on("POST", "/hotelnewlohang/.*", vx::test::Reply::json("{}"));
    backend.on("POST", "/hotelnewgiaodich/.*", vx::test::Reply::json("{}"));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    dialog->quantityField()->setText(QStringLiteral("3"));
    dialog->noteField()->setPlainText(QStringLiteral("Hàng về đợt 2"));
    // Added after the screen's first load, so the screen can show it only if the finished receipt
    // makes it reload. The last check of this test depends on that.
    addOrder({ "HN-7", "0", "HN" });

    dialog->findChild<QPushButton *>("submitButton")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    auto *confirm = dialog->confirmation();
    // Counter 1 is padded to 00001 and the unscripted draw of 0 gives the ending 1000.
    EXPECT_EQ(confirm->findChild<QLabel *>("batchIdLabel")->text(), "Mã lô: 140326-00001-1000");
    // The strip belongs to ids that were scanned in; a drawn id must not show it.
    EXPECT_EQ(confirm->findChild<QLabel *>("customIdStrip"), nullptr);
    shot(confirm, "kho-confirm");
    confirm->findChild<QPushButton *>("confirmButton")->click();
    ASSERT_TRUE(waitUntil([&] { return snack() == "Nhập kho thành công"; }));
    // Success closes the confirmation and the receipt form beneath it.
    EXPECT_EQ(nav->dialogCount(), 0);

    const auto batchPosts = backend.requestsTo("/hotelnewlohang/.*");
    const auto transactionPosts = backend.requestsTo("/hotelnewgiaodich/.*");
    ASSERT_EQ(batchPosts.size(), 1);
    ASSERT_EQ(transactionPosts.size(), 1);
    EXPECT_EQ(batchPosts[0].target, "/hotelnewlohang/140326-00001-1000");
    EXPECT_EQ(batchPosts[0].header("Content-Type"), "application/json");
    // The bodies are compared byte for byte, so the order of the keys, the quantity written as 3.0
    // and not 3, and the unescaped Vietnamese text all count as part of what the server receives.
    EXPECT_EQ(batchPosts[0].body,
        QByteArray(R"({"loHangID":"140326-00001-1000","soLuongBanDau":3.0,"soLuongHienTai":3.0,)"
                   R"("ngayNhap":"2026-03-14","ngayCapNhat":"2026-03-14 10:20:30","hanSuDung":0,)"
                   R"("trangThai":"Bình thường","maHangID":"HS001","khoHangID":"HN","khuVucKhoID":"HN-A"})"));
    // The script is still empty for this second draw, hence 0000 after the clock's milliseconds.
    const QString gd = QStringLiteral("GDIN-%1-0000").arg(ms());
    EXPECT_EQ(transactionPosts[0].target, "/hotelnewgiaodich/" + gd);
    // thucTe is sent as an explicit null, and maGiaoDich as an empty string, rather than being
    // left out.
    EXPECT_EQ(transactionPosts[0].body,
        (R"({"giaoDichID":")" + gd + R"(","ngay":"2026-03-14","gio":"10:20:30","nguoiDung":"kho1",)"
            R"("trangThai":"+","loaiGiaoDich":"Nhập kho","maGiaoDich":"","loHangID":"140326-00001-1000",)"
            R"("soLuong":3.0,"ghiChu":"Hàng về đợt 2","thucTe":null})")
            .toUtf8());
    EXPECT_EQ(prefs().getString("last_lohang_sync"), "2026-03-14 10:20:30");
    EXPECT_EQ(prefs().getString("last_giaodichkho_sync"), "2026-03-14 10:20:30");
    EXPECT_EQ(select("SELECT soLuongBanDau, loHangID FROM lohang").size(), 1);
    EXPECT_EQ(count("giaodikhkho"), 1);
    // The callback reloaded the screen's pending orders.
    EXPECT_TRUE(waitUntil([&] { return screen->filteredOrders().size() == 1; }));
}

TEST_F(KhoInput, AFailedPostKeepsBothRowsAndSaysWhatFailed)
{
    struct Case {
        int batch, transaction;
        bool silent;
        QString ending;
    };
    // A refused batch does not hold back the transaction, so the third case reports both codes.
    // When only the transaction fails, the batch's line stays in the message but is empty, which
    // explains the two line breaks. With silent set, the batch gets no answer in time and the
    // message speaks of the connection instead.
    const QList<Case> cases {
        { 500, 200, false, "\nLỗi khi tạo lô hàng: 500" },
        { 200, 500, false, "\n\nLỗi khi tạo giao dịch: 500" },
        { 500, 500, false, "\nLỗi khi tạo lô hàng: 500\nLỗi khi tạo giao dịch: 500" },
        { 200, 200, true, "\nLỗi kết nối máy chủ: " },
    };
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20)); // 10 s -> 0.5 s
    int round = 0;
    for (const Case &c : cases) {
        ++round;
        // Requests are counted per round, while the database rows are left to add up from round to
        // round.
        backend.clearRequests();
        vx::test::Reply first = vx::test::Reply::json("{}", c.batch);
        // Holds the batch's reply back, so the request runs into the shortened time limit.
        if (c.silent)
            first = first.heldBy(vx::test::ReplyGate::late());
        backend.on("POST", "/hotelnewlohang/.*", first);
        backend.on("POST", "/hotelnewgiaodich/.*", vx::test::Reply::json("{}", c.transaction));
        auto *dialog = openDialog();
        // Rounds 1 and 3 take the product HS001, rounds 2 and 4 the one without an id. LOT-2 is
        // therefore the row to look at for an absent maHangID.
        dialog->chooseProduct(round % 2 ? 0 : 2);
        // The fraction is used in the first round only; LOT-1 is read back after the loop to see
        // that 2.5 was stored unrounded in both tables.
        dialog->quantityField()->setText(round == 1 ? QStringLiteral("2.5") : QStringLiteral("1"));
        // Clears the message of the round before, which starts with the same sentence.
        nav->showSnackBar(QString());
        // Calls the submit step directly with a chosen id, so no confirmation is opened, and waits
        // until it has finished.
        run(dialog->submitWarehouseInput(QStringLiteral("LOT-%1").arg(round)));
        const QString text = snack();
        EXPECT_TRUE(text.startsWith("Dữ liệu đã lưu cục bộ, nhưng chưa đồng bộ lên máy chủ.\n")) << text.toStdString();
        // The connection message goes on with a text from the network layer, so only its beginning
        // can be checked.
        if (c.silent)
            EXPECT_TRUE(text.contains(c.ending)) << text.toStdString();
        else
            EXPECT_TRUE(text.endsWith(c.ending)) << text.toStdString();
        EXPECT_EQ(snackColour(), QColor(0xF5, 0x7C, 0x00));
        EXPECT_EQ(nav->dialogCount(), 0);
        // Each round must add exactly one batch and one transaction, whatever the server answered.
        EXPECT_EQ(count("lohang"), round);
        EXPECT_EQ(count("giaodikhkho"), round);
        // Even the rounds in which the batch post got its 200 leave this stamp unwritten, since
        // the other post failed or the batch's own answer came too late.
        EXPECT_FALSE(prefs().contains("last_lohang_sync"));
        // After an unanswered batch the transaction is not posted at all, whereas after a 500 it
        // is.
        EXPECT_EQ(backend.requestsTo("/hotelnewgiaodich/.*").size(), c.silent ? 0 : 1);
    }
    const auto first = select("SELECT soLuongBanDau, soLuongHienTai, maHangID FROM lohang WHERE loHangID = 'LOT-1'");
    ASSERT_EQ(first.size(), 1);
    EXPECT_DOUBLE_EQ(first[0].value("soLuongBanDau").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(first[0].value("soLuongHienTai").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(select("SELECT soLuong FROM giaodikhkho WHERE loHangID = 'LOT-1'")[0].value("soLuong").toDouble(), 2.5);
    // A product without an id stores and posts none.
    EXPECT_TRUE(select("SELECT maHangID FROM lohang WHERE loHangID = 'LOT-2'")[0].value("maHangID").isNull());
}

TEST_F(KhoInput, AFailingTransactionInsertLeavesNoBatchAndTheDialogOpen)
{
    backend.on("POST", ".*", vx::test::Reply::json("{}"));
    // Makes the local insert of this one transaction fail. The batch belongs to the same write, so
    // it must not remain without its transaction.
    refuse(QStringLiteral("giaodikhkho"), QStringLiteral("loHangID"), QStringLiteral("LOT-X"));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    run(dialog->submitWarehouseInput(QStringLiteral("LOT-X")));
    EXPECT_TRUE(snack().startsWith("Lỗi khi nhập kho: ")) << snack().toStdString();
    EXPECT_EQ(count("lohang"), 0);
    EXPECT_EQ(count("giaodikhkho"), 0);
    // Nothing is posted, because the local write comes before both requests.
    EXPECT_EQ(backend.count(), 0);
    // The form stays open and is no longer busy, so the user can try again without filling it in
    // anew.
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_FALSE(dialog->isBusy());
}

TEST_F(KhoInput, AnIdWithReservedCharactersIsOnePathSegment)
{
    backend.on("POST", ".*", vx::test::Reply::json("{}"));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    // Unencoded, the slash would split the path, the question mark would start a query and the
    // hash a fragment. The percent sign is encoded as well, so %1 is sent as %251 and cannot be
    // read as the start of an escape.
    run(dialog->submitWarehouseInput(QStringLiteral("A/B?C#D%1")));
    ASSERT_EQ(backend.requestsTo("/hotelnewlohang/.*").size(), 1);
    EXPECT_EQ(backend.requestsTo("/hotelnewlohang/.*")[0].target, "/hotelnewlohang/A%2FB%3FC%23D%251");
}

TEST_F(KhoInput, ADrawnIdAlreadyInTheTableIsDrawnAgain)
{
    // This is the id that the first draw produces for the product with counter 1.
    run(db().insert(QStringLiteral("lohang"), QVariantMap { { "loHangID", "140326-00001-1000" } }));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    // Draw 0 gives the ending 1000, which is taken; draw 1 gives 1001, which is free.
    random->values = { 0, 1 };
    // Started without waiting for its end, so that the test can look at the confirmation while it
    // is open.
    vx::detach(dialog->showConfirmationDialog());
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    EXPECT_EQ(dialog->confirmation()->findChild<QLabel *>("batchIdLabel")->text(), "Mã lô: 140326-00001-1001");
}

TEST_F(KhoInput, ACustomIdIsCheckedForFormatAndLocalUse)
{
    // Its form is acceptable, so the second scan passes the format check and is stopped by the
    // lookup in the local table.
    run(db().insert(QStringLiteral("lohang"), QVariantMap { { "loHangID", "LOT-0001/A" } }));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);

    // Eight letters without a digit, a slash or a hyphen: refused for its format. The inner list
    // holds the codes found in one scan.
    scanner->detections = { { "ABCDEFGH" } };
    vx::detach(dialog->scanCustomLoHangID());
    EXPECT_TRUE(waitUntil([&] {
        return snack() == "Mã vạch không hợp lệ. Vui lòng quét mã vạch chuẩn GS1-128 hoặc Code 128.";
    }));
    EXPECT_EQ(nav->dialogCount(), 1);

    scanner->detections = { { "LOT-0001/A" } };
    vx::detach(dialog->scanCustomLoHangID());
    EXPECT_TRUE(waitUntil([&] {
        return snack() == "Mã lô hàng \"LOT-0001/A\" đã tồn tại trong hệ thống. Vui lòng sử dụng mã khác.";
    }));

    // One scan that finds two codes: the first one is used.
    scanner->detections = { { "LOT-0002/B", "LOT-0003/C" } };
    vx::detach(dialog->scanCustomLoHangID());
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    auto *confirm = dialog->confirmation();
    EXPECT_EQ(confirm->findChild<QLabel *>("batchIdLabel")->text(), "Mã lô: LOT-0002/B");
    EXPECT_NE(confirm->findChild<QLabel *>("customIdStrip"), nullptr);
    confirm->findChild<QPushButton *>("cancelButton")->click();
    // Cancelling takes away the confirmation and leaves the form.
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
}

TEST_F(KhoInput, TheBatchLabelCutsItsTextsAndItsQrHoldsTheWholeId)
{
    auto printer = std::make_shared<vx::platform::FakePrinter>();
    // Registered before the print button is pressed, so that the job lands in this printer's list.
    vx::platform::Registry::instance().add(vx::platform::channel::Printing, printer);
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    // The form's opening values, quantity 1 and shelf life 0, are valid for this product.
    dialog->findChild<QPushButton *>("submitButton")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    dialog->confirmation()->findChild<QPushButton *>("printButton")->click();
    ASSERT_TRUE(waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return snack() == "Đã gửi lệnh in mã QR thành công"; }));
    EXPECT_NE(dialog->confirmation(), nullptr); // the confirmation stays
    const auto &job = printer->jobs.first();
    EXPECT_EQ(job.name, "QR_140326-00001-1000_30x30.pdf");
    // 30 mm in points: 30 / 25.4 × 72 = 85.03937.
    EXPECT_NEAR(job.format.size.width(), 85.03937, 1e-4);

    // Built directly, so that the product id can be longer than those in the table. The batch text
    // is cut after 12 characters and the product text after 10, each followed by three dots.
    const QByteArray pdf = labels::batchLabelPdf(QStringLiteral("140326-00001-1000"), QStringLiteral("HS-ABCDEFGHIJ"));
    const QString path = root() + "/batch.pdf";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess text;
    // The dash sends the text to standard output. This and the next tool must be installed where
    // the tests run.
    text.start("pdftotext", { path, "-" });
    text.waitForFinished(60000);
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(content.contains("Lô: 140326-00001...")) << content.toStdString();
    EXPECT_TRUE(content.contains("SP: HS-ABCDEFG...")) << content.toStdString();
    // At 600 dpi the 30 mm label is about 709 pixels wide. With -singlefile the image is named
    // batch.png, without a page number.
    QProcess::execute("pdftoppm", { "-png", "-r", "600", "-singlefile", path, root() + "/batch" });
    EXPECT_EQ(vx::platform::ZxingScanner::decode(QImage(root() + "/batch.png")), QStringList { "140326-00001-1000" });
}

TEST(KhoPickEntries, RepeatedOrMissingNamesStayApartByTheirIds)
{
    struct Case {
        // Each pair is the shown name and the id behind it.
        QList<std::pair<QString, QString>> entries;
        QStringList texts;
    } cases[] = {
        { { { "Kho A", "HN" }, { "Kho B", "SG" } }, { "Kho A", "Kho B" } },
        { { { "Kho A", "HN" }, { "Kho A", "HN2" }, { "Kho B", "SG" } }, { "Kho A (HN)", "Kho A (HN2)", "Kho B" } },
        { { { "Kho không tên", "HN" }, { "Kho không tên", "" } }, { "Kho không tên (HN)", "Kho không tên (2)" } },
        // A real name that reads like a made-up one still gets its own text.
        { { { "Kho A (HN)", "X" }, { "Kho A", "HN" }, { "Kho A", "SG" } }, { "Kho A (HN)", "Kho A (2.2)", "Kho A (SG)" } },
    };
    for (const Case &c : cases) {
        const kui::PickEntries entries(c.entries);
        EXPECT_EQ(entries.texts(), c.texts);
        // Every text must lead back to the id of its own entry, an empty id included; only a text
        // that is not in the list gives nullopt.
        for (int i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(entries.idOf(c.texts[i]), c.entries[i].second) << c.texts[i].toStdString();
        }
        EXPECT_EQ(entries.idOf("nothing"), std::nullopt);
    }
    EXPECT_EQ(kui::PickEntries({ { "Kho A", "HN" }, { "Kho A", "SG" } }).textOf("SG"), "Kho A (SG)");
}

TEST_F(KhoInput, TwoWarehousesOfOneNameArePickedByTheirIds)
{
    // Renamed before the screen opens, so the dialog loads both warehouses under one name.
    run(db().rawQuery("UPDATE kho SET tenKho = 'Kho Hà Nội' WHERE khoHangID = 'SG'"));
    auto *dialog = openDialog();
    auto *box = dialog->findChild<vx::ui::SearchableDropdown *>("khoBox");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->items(), (QStringList { "Kho Hà Nội (HN)", "Kho Hà Nội (SG)" }));
    EXPECT_EQ(box->value(), "Kho Hà Nội (HN)");
    // Emits the dropdown's signal by hand, as if the entry had been picked. The dialog must turn
    // the text back into SG although the plain names are equal.
    Q_EMIT box->picked(QStringLiteral("Kho Hà Nội (SG)"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->selectedKho(), "SG");
    EXPECT_EQ(box->value(), "Kho Hà Nội (SG)");
}

TEST_F(KhoInput, ADoubleClickOnNhapKhoAsksOnceAndStoresOneBatch)
{
    backend.on("POST", "/hotelnewlohang/.*", vx::test::Reply::json("{}"));
    backend.on("POST", "/hotelnewgiaodich/.*", vx::test::Reply::json("{}"));
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    dialog->quantityField()->setText(QStringLiteral("3"));
    doubleClick(dialog->findChild<QPushButton *>("submitButton"));
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    // A second confirmation that must not appear cannot be waited for, so it is given 50 ms to
    // show up before the dialogs are counted.
    QTest::qWait(50);
    // The receipt form and a single confirmation.
    EXPECT_EQ(nav->dialogCount(), 2);
    auto *confirm = dialog->confirmation();
    // Copied now because the confirmation is closed by the time the posted id is compared with it.
    const QString shown = confirm->findChild<QLabel *>("batchIdLabel")->text();
    EXPECT_FALSE(dialog->findChild<QPushButton *>("submitButton")->isEnabled());
    // Whatever reaches the form meanwhile, what is stored is what was confirmed.
    dialog->quantityField()->setText(QStringLiteral("9"));
    doubleClick(confirm->findChild<QPushButton *>("confirmButton"));
    ASSERT_TRUE(waitUntil([&] { return snack() == "Nhập kho thành công"; }));
    QTest::qWait(50);
    const auto batchPosts = backend.requestsTo("/hotelnewlohang/.*");
    ASSERT_EQ(batchPosts.size(), 1);
    EXPECT_EQ(backend.requestsTo("/hotelnewgiaodich/.*").size(), 1);
    // Cuts the path's fixed beginning off the target; what is left must be the id the user saw.
    EXPECT_EQ(QStringLiteral("Mã lô: ") + batchPosts[0].target.mid(QStringLiteral("/hotelnewlohang/").size()), shown);
    // 3.0 is the confirmed quantity, not the 9 typed into the form afterwards.
    EXPECT_TRUE(batchPosts[0].body.contains(R"("soLuongBanDau":3.0,"soLuongHienTai":3.0)")) << batchPosts[0].body.toStdString();
    const auto rows = select("SELECT soLuongHienTai FROM lohang");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("soLuongHienTai").toDouble(), 3.0);
    EXPECT_EQ(count("giaodikhkho"), 1);
}

TEST_F(KhoInput, TheProductListIsOneModelThatATapChoosesFrom)
{
    auto *dialog = openDialog();
    auto *list = dialog->findChild<QListView *>("productList");
    ASSERT_NE(list, nullptr);
    // The pointer is kept for the whole test, so the row counts after each search show that this
    // same model is updated and not replaced.
    QAbstractItemModel *model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    // Lets the list lay out its rows, since the click below is aimed by a row's rectangle.
    QCoreApplication::processEvents();

    // A tap (and the double click's second press) chooses the tapped product;
    // its line turns bold with a filled mark.
    const QRect second = list->visualRect(model->index(1, 0));
    vx::test::doubleClick(list->viewport(), second.center());
    ASSERT_TRUE(dialog->selectedProduct().has_value());
    EXPECT_EQ(dialog->selectedProduct()->uid, "HS002");
    EXPECT_EQ(model->index(1, 0).data().toString(),
        QStringLiteral("◉  Sữa tắm\n      Mã: SKU-Sữa | ID: HS002"));
    EXPECT_TRUE(model->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(model->index(0, 0).data().toString().startsWith(QStringLiteral("○  Khăn tắm")));
    // A row that is not chosen returns no font, which leaves it in the list's own.
    EXPECT_FALSE(model->index(0, 0).data(Qt::FontRole).isValid());
    EXPECT_EQ(model->index(2, 0).data().toString(),
        QStringLiteral("○  Hàng không mã\n      Mã: SKU-Hàn | ID: N/A"));

    // The search matches any of the name, code, id and receipt code in any
    // case, and a tap chooses among the shown rows only.
    const struct {
        QString text;
        QStringList uids;
    } searches[] = {
        { QStringLiteral("KHĂN"), { "HS001" } },
        { QStringLiteral("sku-"), { "HS001", "HS002", QString() } },
        { QStringLiteral("hs00"), { "HS001", "HS002" } },
        { QStringLiteral("HÀNG KHÔNG"), { QString() } },
        { QStringLiteral("nothing"), {} },
        { QString(), { "HS001", "HS002", QString() } },
    };
    for (const auto &s : searches) {
        dialog->searchField()->setText(s.text);
        QStringList shown;
        for (const DSHangModel &p : dialog->filteredProducts())
            shown << p.uid.value_or(QString());
        EXPECT_EQ(shown, s.uids) << s.text.toStdString();
        EXPECT_EQ(model->rowCount(), s.uids.size()) << s.text.toStdString();
    }
    // HS002 is still chosen at this point, so the tap on the one remaining row has to change the
    // choice.
    dialog->searchField()->setText(QStringLiteral("khăn"));
    QCoreApplication::processEvents();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(0, 0)).center());
    EXPECT_EQ(dialog->selectedProduct()->uid, "HS001");
    shot(dialog, "kho-input-chosen");
}

// The window's close button between the receipt's two posts: the window
// stays, busy, until the transaction is posted too and the stamps are
// written, then it closes.
TEST_F(KhoInput, ACloseBetweenTheTwoPostsWaitsForBoth)
{
    // The gate holds the transaction's reply, which stops the receipt at a known point: the batch
    // is answered and the transaction is sent but not settled.
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/hotelnewlohang/.*", vx::test::Reply::json("{}"));
    backend.on("POST", "/hotelnewgiaodich/.*", vx::test::Reply::json("{}").heldBy(gate));
    // Put in place before the receipt starts, so the window already knows to wait when the close
    // comes.
    vx::closeAfterRunningWrites(&window());
    auto *dialog = openDialog();
    dialog->chooseProduct(0);
    dialog->quantityField()->setText(QStringLiteral("3"));
    vx::test::windowClick(dialog->findChild<QPushButton *>("submitButton"));
    ASSERT_TRUE(waitUntil([&] { return dialog->confirmation() != nullptr; }));
    // The click goes through the window, so the confirmation has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->confirmation()));
    vx::test::windowClick(dialog->confirmation()->findChild<QPushButton *>("confirmButton"));
    // The fake server has the request while its reply is still held: this is the moment between
    // the two posts.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelnewgiaodich/.*").size() == 1; }));

    // The callback opens the gate, so the window is asked to close while the write is still
    // running and may go only after the reply has arrived.
    vx::test::expectCloseWaitsFor(&window(), [&] { gate->open(); });
    EXPECT_EQ(backend.requestsTo("/hotelnewlohang/.*").size(), 1);
    // This stamp is written after the posts have succeeded, so its presence shows that the receipt
    // ran to its end despite the close.
    EXPECT_EQ(prefs().getString("last_giaodichkho_sync"), "2026-03-14 10:20:30");
    EXPECT_EQ(count("lohang"), 1);
    EXPECT_EQ(count("giaodikhkho"), 1);
}
