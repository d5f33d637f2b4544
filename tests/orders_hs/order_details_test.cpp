// The order detail sheet of the three lists and the import date of the
// import/export lines: texts, buttons, the request and its failures.
#include <QCoroTimer>
#include <gtest/gtest.h>

#include "core/errors.h"
#include "hotel/orders/order_detail_sheet.h"
#include "hotel/orders/order_import_date.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::OrderListKind;

namespace {

// Labels of the sheet's text and value lines, in the order shown.
QStringList detailLabels(QWidget *in)
{
    // Lines are recognised by object name and named by their dynamic "label" property, so the
    // inner layout of a line doesn't matter here. The order is the one findChildren gives, and the
    // checks by position further down, such as at(17), rest on it.
    QStringList out;
    for (QWidget *w : in->findChildren<QWidget *>())
        if (w->objectName() == QLatin1String("detailItem") || w->objectName() == QLatin1String("detailRow"))
            out << w->property("label").toString();
    return out;
}

QString detailValue(QWidget *in, const QString &label)
{
    for (QWidget *w : in->findChildren<QWidget *>())
        if ((w->objectName() == QLatin1String("detailItem") || w->objectName() == QLatin1String("detailRow"))
            && w->property("label").toString() == label)
            return w->findChild<QLabel *>("detailValue")->text();
    return QStringLiteral("<none>");
}

// One entry for each label with this object name, empty texts included. Comparing the whole list
// therefore checks how many goods lines show the label as well as what it says.
QStringList detailTexts(QWidget *in, const char *name)
{
    QStringList out;
    for (QLabel *label : in->findChildren<QLabel *>(QString::fromLatin1(name)))
        out << label->text();
    return out;
}

} // namespace

// Plain functions only, so the test needs no fixture, database or screen.
TEST(OrderDetailTexts, LineTitlesQuantitiesDaysAndNotes)
{
    using namespace vx::hotel;
    // The id is cut at " - " with its blanks and the second part is the title: "KT01 - Khăn tắm -
    // trắng" gives "Khăn tắm" and drops the colour. Hyphens without blanks don't cut, so
    // "KT01-Khăn-tắm" stays whole, as does an id of one part. An absent id gives "N/A".
    const QList<QPair<std::optional<QString>, QString>> titles {
        {QStringLiteral("KT01 - Khăn tắm - trắng"), QStringLiteral("Khăn tắm")},
        {QStringLiteral("KT01 - Khăn tắm"), QStringLiteral("Khăn tắm")},
        {QStringLiteral("KT01-Khăn-tắm"), QStringLiteral("KT01-Khăn-tắm")},
        {QStringLiteral("KHAC"), QStringLiteral("KHAC")},
        {std::nullopt, QStringLiteral("N/A")}};
    for (const auto &[id, title] : titles)
        EXPECT_EQ(orderLineTitle(id), title) << id.value_or("<absent>").toStdString();

    // Quantities have one decimal even when whole, so 3 becomes "3.0". The blank before the unit
    // stays when there is no unit, which is why the first expected text ends in a space.
    data::ChiTietDonModel line;
    line.soLuongYeuCau = 3;
    EXPECT_EQ(orderLineQuantity(line), QStringLiteral("SL: 3.0 "));
    line.donViTinh = QStringLiteral("kg");
    line.soLuongYeuCau = 2.5;
    EXPECT_EQ(orderLineQuantity(line), QStringLiteral("SL: 2.5 kg"));
    EXPECT_EQ(orderQuantityText(std::nullopt), QStringLiteral("0.0"));

    // Note → holds a date, and what the sheet shows of it.
    struct NoteCase {
        // Optional, because an absent note and a note of blanks are separate cases.
        std::optional<QString> note;
        bool holdsDate;
        QString shown;
    };
    // A note holds a date when four, two and two digits joined by hyphens stand anywhere in it.
    // Only the shape counts for holdsDate: "2024-13-05" passes though there is no month 13, and
    // "2024-1-5" fails for its single digits. With a real date the surrounding words are dropped,
    // so "x 2024-11-05 y" shows 05/11/2024.
    const QList<NoteCase> notes {
        {std::nullopt, false, QString()},
        {QStringLiteral("   "), false, QStringLiteral("   ")},
        {QStringLiteral("giao sớm"), false, QStringLiteral("giao sớm")},
        {QStringLiteral("2024-11-05"), true, QStringLiteral("05/11/2024")},
        {QStringLiteral("x 2024-11-05 y"), true, QStringLiteral("05/11/2024")},
        {QStringLiteral("2024-13-05"), true, QStringLiteral("2024-13-05")}, // no real date: the note as it is
        {QStringLiteral("2024-1-5"), false, QStringLiteral("2024-1-5")},
    };
    for (const NoteCase &c : notes) {
        const std::string name = c.note.value_or("<absent>").toStdString();
        EXPECT_EQ(isDateInGhiChu(c.note), c.holdsDate) << name;
        // The formatter takes a plain string, so the absent note is tried on the first function
        // alone.
        if (c.note)
            EXPECT_EQ(formatDateFromGhiChu(*c.note), c.shown) << name;
    }

    // The calendar at a fixed clock.
    const QDateTime now(QDate(2024, 5, 10), QTime(9, 41, 7));
    // Both ends of the range are open to choice: today and today plus 365 days, here 10/05/2024 to
    // 10/05/2025. Only the day counts, not the hour: today passes although the clock already
    // stands at 09:41.
    EXPECT_FALSE(isSchedulableDay(QDate(2024, 5, 9), now));
    EXPECT_TRUE(isSchedulableDay(QDate(2024, 5, 10), now));
    EXPECT_TRUE(isSchedulableDay(QDate(2024, 5, 10).addDays(365), now));
    EXPECT_FALSE(isSchedulableDay(QDate(2024, 5, 10).addDays(366), now));
}

// Adds to the base fixture the users who may move orders, and short ways to store a goods line and
// open a sheet.
class OrderDetailsTest : public OrdersHsTest {
protected:
    void SetUp() override
    {
        // The base goes first; the settings are then built anew around the backend's address and
        // put in use as a whole.
        OrdersHsTest::SetUp();
        QJsonObject settings = settingsWith(backend.baseUrl());
        // Users left out of these lists, such as kho_sg and xnk2, serve below as the ones who may
        // not move an order.
        settings["dailyStatusMovers"] = QJsonArray {"kho_hn", "kho_all"};
        settings["xnkStatusMovers"] = QJsonArray {"xnk1"};
        useSettings(settings);
    }

    // Writes to the local table without a request, so lines added this way don't disturb the
    // request counts that the tests check.
    void addLine(const data::ColumnMap &line) { run(db().insert("chitietdon", line)); }

    // The sheet of `number` over `screen`, once it is shown.
    hotel::OrderDetailSheet *openSheet(hotel::OrderListView *screen, const QString &number)
    {
        // The result is null when the dialog is not an OrderDetailSheet, so callers assert it
        // before they use it.
        screen->loadOrderItems(number);
        return qobject_cast<hotel::OrderDetailSheet *>(dialogNamed("orderDetailSheet"));
    }
};

TEST_F(OrderDetailsTest, TheOrderListSheetShowsTheOrderItsLinesAndTheCustomerLines)
{
    // The two customer names differ on purpose, to show which column feeds which line:
    // tenKhachHang2 appears as "Tên khách hàng" and tenKhachHang as "Tên khách hàng gốc". The
    // branch is held in thoiGianDatHang. soPO and ghiChu are left out so that their substitute
    // texts can be checked.
    run(db().insert("donhang",
        data::ColumnMap {{"soPhieu", "DH-1"}, {"nguoiTao", "an"}, {"ngay", "2024-05-09"}, {"trangThai", "Gửi"},
            {"tenKhachHang", "Công ty Biển Xanh"}, {"tenKhachHang2", "KS Biển Xanh"}, {"thoiGianDatHang", "HN"},
            {"phuongThucThanhToan", "Chuyển khoản"}, {"giaNet", 1500000}, {"tongTien", 900000}, {"vat10", 90000},
            {"tongCong", 990000}}));
    // Each of the three lines lacks something else: L1 the delivered quantity, L2 the unit, amount
    // and code, L3 the id, unit and code. An absent amount adds nothing to the line sum: 300000 +
    // 0 + 250000 = 550000.
    addLine({{"uid", "L1"}, {"soPhieu", "DH-1"}, {"idHang", "KT01 - Khăn tắm - trắng"}, {"maHang", "KT01"},
             {"soLuongYeuCau", 3}, {"donViTinh", "cái"}, {"donGia", 100000}, {"thanhTien", 300000}});
    addLine({{"uid", "L2"}, {"soPhieu", "DH-1"}, {"idHang", "XP-02"}, {"soLuongYeuCau", 3}});
    addLine({{"uid", "L3"}, {"soPhieu", "DH-1"}, {"soLuongYeuCau", 2.5}, {"soLuongThucGiao", 1},
             {"thanhTien", 250000}});
    // This user together with the status "Gửi" is what brings up the approval button checked at
    // the end.
    signIn("duyet1");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    hotel::OrderDetailSheet *sheet = openSheet(screen, "DH-1");
    ASSERT_TRUE(sheet);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.9);
    EXPECT_EQ(labelText(sheet, "sheetNumber"), QStringLiteral("Số phiếu: DH-1"));
    // The sheet shows a wording of its own for the stored status "Gửi".
    EXPECT_EQ(labelText(sheet, "sheetStatus"), QStringLiteral("Chờ duyệt"));
    EXPECT_EQ(detailValue(sheet, "Ngày tạo"), QStringLiteral("09/05/2024"));
    // Absent fields don't share one substitute: the PO number falls back to "N/A", the note to
    // "Không có".
    EXPECT_EQ(detailValue(sheet, "Số PO"), QStringLiteral("N/A"));
    EXPECT_EQ(detailValue(sheet, "Ghi chú"), QStringLiteral("Không có"));
    EXPECT_EQ(labelText(sheet, "sheetLineCount"), QStringLiteral("Danh sách sản phẩm (3)"));
    // The line sum and the order's total are shown as they are, though they differ.
    EXPECT_EQ(labelText(sheet, "sheetLineSum"), QStringLiteral("550.000\u00A0đ"));
    // Taken from the order's tongTien, not added up from the lines.
    EXPECT_EQ(labelText(sheet, "sheetTongTien"), QStringLiteral("900.000\u00A0đ"));
    EXPECT_EQ(detailTexts(sheet, "lineTitle"), (QStringList {"Khăn tắm", "XP-02", "N/A"}));
    EXPECT_EQ(detailTexts(sheet, "lineQuantity"), (QStringList {"SL: 3.0 cái", "SL: 3.0 ", "SL: 2.5 "}));
    EXPECT_EQ(detailTexts(sheet, "lineDelivered"), (QStringList {"Thực giao: 0.0", "Thực giao: 0.0", "Thực giao: 1.0"}));
    // Formatted amounts have a no-break space before the currency sign, while the text for an
    // absent amount has an ordinary one. The two look alike on screen but don't compare equal.
    EXPECT_EQ(detailTexts(sheet, "lineAmount"), (QStringList {"300.000\u00A0đ", "0 đ", "250.000\u00A0đ"}));
    EXPECT_EQ(detailTexts(sheet, "lineCode"), (QStringList {"Mã hàng: KT01", "Mã hàng: N/A", "Mã hàng: N/A"}));

    // The customer block: 32 lines after the totals, numbers as bare digits.
    QWidget *totals = sheet->findChild<QWidget *>("sheetTotals");
    // Searching inside the totals block leaves out the order's own lines above it, so the
    // positions below count from the first customer line.
    const QStringList customer = detailLabels(totals);
    // Asserted rather than expected, since the access by position below needs the full list.
    ASSERT_EQ(customer.size(), 32);
    EXPECT_EQ(customer.first(), QStringLiteral("Tên khách hàng"));
    EXPECT_EQ(customer.at(17), QStringLiteral("Gía net"));
    EXPECT_EQ(customer.last(), QStringLiteral("Tên khách hàng gốc"));
    EXPECT_EQ(detailValue(totals, "Tên khách hàng"), QStringLiteral("KS Biển Xanh"));
    EXPECT_EQ(detailValue(totals, "Gía net"), QStringLiteral("1500000"));
    EXPECT_EQ(detailValue(totals, "Hoa hồng 10%"), QStringLiteral("N/A"));
    EXPECT_EQ(detailValue(totals, "Chi nhánh"), QStringLiteral("HN"));
    EXPECT_EQ(detailValue(totals, "Tên khách hàng gốc"), QStringLiteral("Công ty Biển Xanh"));

    // Asserted first, as actionButton() is null on a sheet that offers no action.
    ASSERT_TRUE(sheet->actionButton());
    EXPECT_TRUE(sheet->actionButton()->text().endsWith(QStringLiteral("Duyệt đơn hàng")));
    saveShot(sheet, "order_detail_sheet_mine");

    // Approving closes the sheet first, then asks.
    sheet->actionButton()->click();
    ui::BarrierDialog *ask = dialogNamed("approveDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionText"), QStringLiteral("Xác nhận duyệt đơn hàng DH-1?"));
    // The question itself is the one dialog counted, so the sheet has already gone.
    EXPECT_EQ(nav->dialogCount(), 1);
    press(ask, "answerNo");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Answering no ends the matter without a request.
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(OrderDetailsTest, MissingOrdersAndUnreadableLinesOpenNoSheet)
{
    // The values are the order number, its creator, the status and the branch.
    addOrders({{"DH-2", "an", "Gửi", "HN"}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    screen->loadOrderItems("DH-none");
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Không tìm thấy thông tin đơn hàng"); }));
    EXPECT_EQ(nav->dialogCount(), 0);

    // With the table gone the order can still be found but its lines can't be read. That separates
    // this failure from the unknown number above, which has a message of its own.
    raw().exec("DROP TABLE chitietdon");
    screen->loadOrderItems("DH-2");
    ASSERT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Lỗi: Không thể tải chi tiết đơn hàng"); }));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // Waited for instead of read once, so that a dialog still on its way out doesn't fail the
    // test.
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
}

TEST_F(OrderDetailsTest, AQuantityThatIsNotANumberFailsTheReadAndOpensNoSheet)
{
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    // A quantity that is not a number fails the read instead of showing 0.0,
    // whichever of the three quantities holds it.
    addOrders({{"DH-3", "an", "Gửi", "HN"}});
    // A readable line beside the bad one: a single bad quantity fails the read of the whole order.
    // Its two absent quantities also show that absent is accepted where an empty text is not.
    addLine({{"uid", "L1"}, {"soPhieu", "DH-3"}, {"soLuongYeuCau", 2}});
    for (const char *column : {"soLuongYeuCau", "soLuongThucGiao", "soLuongKhachNhan"})
        for (const QVariant &bad : {QVariant("5,5"), QVariant("abc"), QVariant("")}) {
            SCOPED_TRACE(std::string(column) + " " + bad.toString().toStdString());
            // L2 is removed before each of the nine turns, so the table holds exactly one bad
            // value at a time and the column under test is the only possible cause.
            raw().exec("DELETE FROM chitietdon WHERE uid = 'L2'");
            addLine({{"uid", "L2"}, {"soPhieu", "DH-3"}, {column, bad}});
            EXPECT_THROW(run(db().getChiTietDonBySoPhieu("DH-3")), vx::FormatError);
        }
    raw().exec("DELETE FROM chitietdon WHERE uid = 'L2'");
    // Numbers stored as text are still read when they are well formed: "5.5" gives 5.5, and " 1e1
    // " gives 10.0 in spite of its blanks and exponent. A decimal comma is refused.
    addLine({{"uid", "L2"}, {"soPhieu", "DH-3"}, {"soLuongYeuCau", "5.5"}, {"soLuongThucGiao", " 1e1 "}});
    const auto readable = run(db().getChiTietDonBySoPhieu("DH-3"));
    // Guards the access to the second line below.
    ASSERT_EQ(readable.size(), 2);
    EXPECT_EQ(readable[1].soLuongYeuCau, 5.5);
    EXPECT_EQ(readable[1].soLuongThucGiao, 10.0);
    // The same kind of bad value is now met through the screen, where the user gets the message
    // for unreadable lines instead of an exception.
    raw().exec("UPDATE chitietdon SET soLuongYeuCau = '5,5' WHERE uid = 'L2'");
    screen->loadOrderItems("DH-3");
    ASSERT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == QStringLiteral("Lỗi: Không thể tải chi tiết đơn hàng"); }));
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
}

TEST_F(OrderDetailsTest, OutsideTextsAreShownAsWritten)
{
    // Two texts that look like markup and one that merely has angle brackets. A QLabel left at its
    // default format guesses from the text and would show the first as a bold x.
    const QStringList marked {"<b>x</b>", "<img src=\"/etc/hosts\">", "A < B > C"};
    // The marked texts go into four order fields here and two line fields below, so both parts of
    // the sheet are covered.
    run(db().insert("donhang",
        data::ColumnMap {{"soPhieu", "DH-9"}, {"nguoiTao", "an"}, {"trangThai", marked[0]}, {"soPO", marked[1]},
            {"tenKhachHang2", marked[2]}, {"ghiChu", marked[0]}}));
    addLine({{"uid", "L1"}, {"soPhieu", "DH-9"}, {"idHang", marked[1]}, {"maHang", marked[2]}});
    signIn("an");
    auto *screen = showScreen(new HSDonHangScreen, 900);
    hotel::OrderDetailSheet *sheet = openSheet(screen, "DH-9");
    ASSERT_TRUE(sheet);
    // Every label that shows one of the texts shows it literally.
    int seen = 0;
    // text() returns what was set, however it is drawn, so finding the text proves nothing about
    // its display. The format of the label has to be checked as well.
    for (QLabel *label : sheet->findChildren<QLabel *>())
        for (const QString &text : marked)
            if (label->text().contains(text)) {
                ++seen;
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
            }
    // Without a lower bound the loop would also pass if no label showed the texts at all.
    EXPECT_GE(seen, 5);
    saveShot(sheet, "order_detail_sheet_marked");
    // The sheet is closed and waited for, so the QR dialog opens with no other dialog around.
    press(sheet, "sheetClose");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The QR dialog gets the customer's name as an argument and doesn't take it from the sheet, so
    // its label needs a check of its own.
    screen->showQrCode("DH-9", marked[1]);
    ui::BarrierDialog *qr = dialogNamed("orderQrDialog");
    ASSERT_TRUE(qr);
    auto *customer = qr->findChild<QLabel *>("qrCustomer");
    EXPECT_EQ(customer->text(), "Khách hàng: " + marked[1]);
    EXPECT_EQ(customer->textFormat(), Qt::PlainText);
}

TEST_F(OrderDetailsTest, TheSheetsOfferTheirActionByUserStatusAndBranch)
{
    // One row for each question to a list: who looks at which order, and which of the two actions
    // the sheet should offer.
    struct Case {
        OrderListKind kind;
        QString user;
        QString status;
        QString branch;
        bool approve;
        bool move;
    };
    // Approval needs the right user and "Gửi" or "Dự trù". A move needs a listed mover, a status
    // that the list moves, and a matching or empty branch. Blanks around the branch are ignored,
    // so " HN " matches for kho_hn. kho_all is refused "HN", so its name opens no branch, and an
    // empty branch doesn't help a user who isn't a mover.
    const QList<Case> cases {
        {OrderListKind::Mine, "duyet1", "Gửi", "HN", true, false},
        {OrderListKind::Mine, "duyet1", "Dự trù", "", true, false},
        {OrderListKind::Mine, "an", "Gửi", "HN", false, false},
        {OrderListKind::Mine, "duyet1", "Duyệt", "HN", false, false},
        {OrderListKind::Daily, "kho_hn", "Duyệt", "HN", false, true},
        {OrderListKind::Daily, "kho_hn", "Hoàn thành", " HN ", false, true},
        {OrderListKind::Daily, "kho_hn", "Gửi", "HN", false, false},
        {OrderListKind::Daily, "kho_all", "Cần xuất", "", false, true},   // an empty branch passes
        {OrderListKind::Daily, "kho_all", "Cần xuất", "HN", false, false},
        {OrderListKind::Daily, "kho_hn", "Duyệt", "DN", false, false},    // a branch the map lacks
        {OrderListKind::Daily, "kho_sg", "Duyệt", "", false, false},      // not a mover
        {OrderListKind::Xnk, "xnk1", "XNK Đặt hàng", "HN", false, true},
        {OrderListKind::Xnk, "xnk1", "XNK Đặt hàng đã duyệt", "HN", false, false},
        {OrderListKind::Xnk, "xnk2", "XNK Đặt hàng", "", false, false},
    };
    for (const Case &c : cases) {
        // A fresh list for each row, since the kind and the user are fixed when it is loaded.
        auto list = loaded(c.kind, c.user);
        // The order exists in memory only; both answers are worked out from the fields set here.
        data::DonHangModel order;
        order.soPhieu = QStringLiteral("X");
        order.trangThai = c.status;
        order.thoiGianDatHang = c.branch;
        // Names the row in a failure. The brackets make an empty branch or one with blanks
        // visible.
        const std::string name = QString(c.user + " " + c.status + " [" + c.branch + "]").toStdString();
        EXPECT_EQ(list->sheetOffersApproval(order), c.approve) << name;
        EXPECT_EQ(list->sheetOffersStatusMove(order), c.move) << name;
    }
}

TEST_F(OrderDetailsTest, TheDailySheetMovesAGroupOrderWithoutAQuestion)
{
    backend.on("GET", "/hoteldonhangchuyen/.*", Reply::text("ok"));
    // The delivery method "vxgroup" is what sets this order apart from DH-8 below, which has the
    // same status and branch: it changes the button's caption, the request and whether a question
    // comes first.
    run(db().insert("donhang",
        data::ColumnMap {{"soPhieu", "VX-9"}, {"nguoiTao", "an"}, {"trangThai", "Duyệt"}, {"thoiGianDatHang", "HN"},
            {"phuongThucGiaoHang", "vxgroup"}, {"tenKhachHang2", "KS Biển Xanh"}, {"tenKhachHang", "Biển Xanh"}}));
    addOrders({{"DH-8", "an", "Duyệt", "HN"}});
    addLine({{"uid", "L1"}, {"soPhieu", "VX-9"}, {"idHang", "A - B"}, {"soLuongYeuCau", 1}, {"donGia", 5000}});
    // This screen is given its user directly, so the test signs nobody in.
    auto *screen = showScreen(new HSDonHangDailyScreen("kho_hn"), 900);

    hotel::OrderDetailSheet *sheet = openSheet(screen, "VX-9");
    ASSERT_TRUE(sheet);
    // The customer block comes first, with its 22 text lines and no value line.
    const QStringList labels = detailLabels(sheet);
    ASSERT_GE(labels.size(), 22);
    EXPECT_EQ(labels.mid(0, 4), (QStringList {"Tên khách hàng", "Số điện thoại", "Địa chỉ", "Mã số thuế"}));
    EXPECT_EQ(labels.at(4), QStringLiteral("Tên người giao dịch"));
    EXPECT_EQ(labels.at(21), QStringLiteral("Tên khách hàng gốc"));
    EXPECT_EQ(labels.at(22), QStringLiteral("Ngày tạo"));
    // The lines with numbers that the first list shows are absent here, and so is the delivered
    // quantity of the goods; the unit price is shown instead.
    EXPECT_TRUE(sheet->findChildren<QWidget *>("detailRow").isEmpty());
    EXPECT_TRUE(sheet->findChildren<QLabel *>("lineDelivered").isEmpty());
    EXPECT_EQ(detailTexts(sheet, "linePrice"), QStringList {"Đơn giá: 5.000\u00A0đ"});
    ASSERT_TRUE(sheet->actionButton());
    EXPECT_TRUE(sheet->actionButton()->text().endsWith(QStringLiteral("Chuyển TT nhanh")));
    saveShot(sheet, "order_detail_sheet_daily");

    // The click alone sends the request, and the next dialog is already its result.
    sheet->actionButton()->click();
    ui::BarrierDialog *result = dialogNamed("orderResultDialog");
    ASSERT_TRUE(result);
    EXPECT_EQ(backend.requests().size(), 1);
    EXPECT_EQ(backend.requests().first().target, QStringLiteral("/hoteldonhangchuyen/VX-9"));
    // The result is closed before the second order is opened, so the next dialogs start from an
    // empty stack.
    press(result, "closeButton");
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // Any other order asks first; while its move runs the button waits.
    backend.on("POST", "/ab/.*", Reply::json("{}").heldBy(ReplyGate::late()));
    // The reply to the move is held back from here on, which keeps the order in its processing
    // state long enough to open the sheet again.
    sheet = openSheet(screen, "DH-8");
    ASSERT_TRUE(sheet && sheet->actionButton());
    EXPECT_TRUE(sheet->actionButton()->text().endsWith(QStringLiteral("Chuyển trạng thái")));
    sheet->actionButton()->click();
    ui::BarrierDialog *ask = dialogNamed("moveDialog");
    ASSERT_TRUE(ask);
    EXPECT_EQ(labelText(ask, "questionText"), QStringLiteral("Xác nhận chuyển trạng thái đơn hàng DH-8?"));
    press(ask, "answerYes");
    // The sheet must not be reopened before the controller lists the order as processing, or it
    // could still show the ordinary button.
    ASSERT_TRUE(waitUntil([&] { return screen->controller()->processingOrders().contains("DH-8"); }));
    sheet = openSheet(screen, "DH-8");
    ASSERT_TRUE(sheet && sheet->actionButton());
    // The button stays in view but is disabled, so a second move of the same order can't be
    // started from the sheet.
    EXPECT_TRUE(sheet->actionButton()->text().endsWith(QStringLiteral("Đang xử lý...")));
    EXPECT_FALSE(sheet->actionButton()->isEnabled());
}

// One import order whose four lines cover the kinds of note: a plain remark, a date inside a
// remark, none, and blanks only.
class ImportDateTest : public OrderDetailsTest {
protected:
    void SetUp() override
    {
        OrderDetailsTest::SetUp();
        run(db().insert("donhang",
            data::ColumnMap {{"soPhieu", "XK-1"}, {"nguoiTao", "an"}, {"trangThai", "XNK Đặt hàng đã duyệt"},
                {"thoiGianDatHang", "HN"}, {"tenKhachHang", "Công ty Biển Xanh"}, {"tenKhachHang2", "KS Biển"}}));
        // Nearly every column is filled, so the posted body can be checked field by field; the few
        // left out must come back as null. The update time is older than the test's clock, which
        // shows that the post replaces it.
        addLine({{"uid", "L1"}, {"soPhieu", "XK-1"}, {"trangThai", "Nháp"}, {"tenHang", "Khăn tắm"},
                 {"maHang", "KT01"}, {"donViTinh", "cái"}, {"soLuongYeuCau", 5}, {"donGia", 12000},
                 {"thanhTien", 60000}, {"soLuongThucGiao", 2.5}, {"chiNhanh", "HN"},
                 {"idHang", "KT01 - Khăn tắm - trắng"}, {"baoGia", "nv.an"}, {"ghiChu", "giao sớm"},
                 {"phanTramVAT", 10}, {"vat", 6000}, {"tenKhachHang", "KS Biển"}, {"updateTime", "2024-05-01 08:00:00"}});
        addLine({{"uid", "L2"}, {"soPhieu", "XK-1"}, {"tenHang", "Xà phòng"}, {"ghiChu", "nhập 2024-11-05"}});
        addLine({{"uid", "L3"}, {"soPhieu", "XK-1"}, {"tenHang", "Dầu gội"}});
        addLine({{"uid", "L4"}, {"soPhieu", "XK-1"}, {"ghiChu", "   "}});
    }

    // Reads the line anew from the local database. The digit in the uid gives the position, so
    // "L3" becomes index 2; this holds as long as the lines come back in the order they were added
    // and their uids count up from 1.
    data::ChiTietDonModel lineOf(const QString &uid)
    {
        return run(db().getChiTietDonBySoPhieu("XK-1")).at(uid.mid(1).toInt() - 1);
    }
};

TEST_F(ImportDateTest, ALineIsScheduledThroughTheThreeDialogsAndPostedWhole)
{
    // A reply with status 200 stands for success; the next test shows that 201 doesn't.
    backend.on("POST", "/hotelchitietdonmoi", Reply::json("{\"ok\":true}"));
    auto *screen = showScreen(new HSDonHangXNKDailyScreen("xnk1"), 900);
    hotel::OrderDetailSheet *sheet = openSheet(screen, "XK-1");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(detailLabels(sheet).mid(0, 4), (QStringList {"Tên khách hàng", "Số điện thoại", "Địa chỉ", "Mã số thuế"}));
    // This sheet puts tenKhachHang under the label for which the first list uses tenKhachHang2.
    EXPECT_EQ(detailValue(sheet, "Tên khách hàng"), QStringLiteral("Công ty Biển Xanh"));
    // The seller comes from the line's baoGia, with a question mark where it is absent.
    EXPECT_EQ(detailTexts(sheet, "lineSeller"), (QStringList {"NVKD: nv.an", "NVKD: ?", "NVKD: ?", "NVKD: ?"}));
    EXPECT_TRUE(sheet->findChildren<QLabel *>("linePrice").isEmpty());
    // Plain remark: grey box and the button; a date inside a note: the date
    // alone and no button; no note, or blanks only: no box and the button.
    EXPECT_EQ(detailTexts(sheet, "lineNote"), (QStringList {"Ghi chú: giao sớm", "Ngày nhập: 05/11/2024"}));
    ASSERT_EQ(sheet->findChildren<QWidget *>("noteBox").size(), 1);
    ASSERT_EQ(sheet->findChildren<QWidget *>("importDateBox").size(), 1);
    // The list has an entry for each goods line, null where there is no button, so an index here
    // is also the index of the line.
    const QList<QPushButton *> buttons = sheet->scheduleButtons();
    ASSERT_EQ(buttons.size(), 4);
    EXPECT_TRUE(buttons[0] && !buttons[1] && buttons[2] && buttons[3]);
    EXPECT_FALSE(sheet->actionButton()); // not in "XNK Đặt hàng"
    saveShot(sheet, "order_detail_sheet_xnk");

    buttons[0]->click();
    auto *pick = qobject_cast<hotel::ImportDateDialog *>(dialogNamed("importDateDialog"));
    ASSERT_TRUE(pick);
    EXPECT_EQ(labelText(pick, "importDateGoods"), QStringLiteral("Chọn ngày nhập cho: Khăn tắm"));
    // Today is chosen from the start, so the dialog could be confirmed without a tap.
    EXPECT_EQ(labelText(pick, "importDateChosen"), QStringLiteral("Ngày đã chọn: 10/05/2024"));
    EXPECT_EQ(pick->calendar()->firstDayOfWeek(), Qt::Sunday);
    // tap() tells whether the day was accepted. The day before today and the day after the last
    // one are refused; the last day, 10/05/2025, is accepted and then replaced by the next tap.
    EXPECT_FALSE(pick->calendar()->tap(QDate(2024, 5, 9)));
    EXPECT_FALSE(pick->calendar()->tap(QDate(2025, 5, 11)));
    EXPECT_TRUE(pick->calendar()->tap(QDate(2025, 5, 10)));
    EXPECT_TRUE(pick->calendar()->tap(QDate(2024, 5, 13)));
    EXPECT_EQ(labelText(pick, "importDateChosen"), QStringLiteral("Ngày đã chọn: 13/05/2024"));
    saveShot(pick, "order_import_date_dialog");
    press(pick, "importDateConfirm");

    ui::BarrierDialog *confirm = dialogNamed("importDateConfirmDialog");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(labelText(confirm, "questionTitle"), QStringLiteral("Xác nhận hẹn ngày nhập"));
    EXPECT_EQ(detailTexts(confirm, "confirmLine"),
              (QStringList {"Sản phẩm: Khăn tắm", "Mã hàng: KT01", "Số phiếu: XK-1"}));
    EXPECT_EQ(labelText(confirm, "confirmDate"), QStringLiteral("Ngày nhập dự kiến: 13/05/2024"));
    // Choosing and confirming a day in the first dialog sends nothing yet; the request waits for
    // the yes to this question.
    EXPECT_EQ(backend.count(), 0);
    press(confirm, "answerYes");

    ui::BarrierDialog *done = dialogNamed("importDateResult");
    ASSERT_TRUE(done);
    EXPECT_EQ(labelText(done, "questionTitle"), QStringLiteral("Thành công"));
    EXPECT_EQ(labelText(done, "questionText"), QStringLiteral("Đã cập nhật ngày nhập thành công!"));
    const QList<RecordedRequest> posts = backend.requestsTo("/hotelchitietdonmoi");
    // Asserted before the first request is looked at, and proof that one yes posts once.
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].method, QStringLiteral("POST"));
    EXPECT_EQ(posts[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(posts[0].hasHeader("Authorization"));
    // Compared as text, so the order of the keys and the form of the numbers count too: quantities
    // keep a decimal, as in 5.0, while prices are whole numbers. The remark "giao sớm" is
    // overwritten by the bare date in year-month-day form, and the update time is the test's
    // clock.
    EXPECT_EQ(QString::fromUtf8(posts[0].body),
              QStringLiteral("{\"UID\":\"L1\",\"SoPhieu\":\"XK-1\",\"TrangThai\":\"Nháp\",\"TenHang\":\"Khăn tắm\","
                             "\"MaHang\":\"KT01\",\"DonViTinh\":\"cái\",\"SoLuongYeuCau\":5.0,\"DonGia\":12000,"
                             "\"ThanhTien\":60000,\"SoLuongThucGiao\":2.5,\"ChiNhanh\":\"HN\","
                             "\"IdHang\":\"KT01 - Khăn tắm - trắng\",\"SoLuongKhachNhan\":null,\"Duyet\":null,"
                             "\"XuatXuHangKhac\":null,\"BaoGia\":\"nv.an\",\"HinhAnh\":null,\"GhiChu\":\"2024-05-13\","
                             "\"PhanTramVAT\":10,\"VAT\":6000,\"TenKhachHang\":\"KS Biển\","
                             "\"UpdateTime\":\"2024-05-10 09:41:07\"}"));
    // The line can be scheduled again from the open sheet.
    EXPECT_TRUE(waitUntil([&] { return buttons[0]->isEnabled(); }));
    EXPECT_TRUE(buttons[2]->isEnabled());
    // The local line keeps its note until the next download.
    EXPECT_EQ(lineOf("L1").ghiChu, QStringLiteral("giao sớm"));

    // OK reloads the list underneath; the sheet stays as it was read.
    const quint64 before = screen->controller()->generation();
    // The reload is recognised by a higher generation together with the end of loading. Either one
    // alone could be true before the new list is there.
    press(done, "okButton");
    EXPECT_TRUE(waitUntil([&] { return screen->controller()->generation() > before && !screen->controller()->isLoading(); }));
    EXPECT_TRUE(sheet->isVisible());

    // Leaving the date dialog sends nothing.
    buttons[2]->click();
    // Cancelling must leave the sheet on top and the number of posts at one.
    press(dialogNamed("importDateDialog"), "importDateCancel");
    ASSERT_TRUE(waitUntil([&] { return nav->topRoute() == nav->routeOf(sheet); }));
    EXPECT_EQ(backend.requestsTo("/hotelchitietdonmoi").size(), 1);

    // A second scheduling of the same line posts it whole again with the new day.
    ASSERT_TRUE(buttons[0]->isEnabled());
    // The sheet was not rebuilt, so the button found at the start is still valid and still belongs
    // to L1.
    buttons[0]->click();
    pick = qobject_cast<hotel::ImportDateDialog *>(dialogNamed("importDateDialog"));
    ASSERT_TRUE(pick);
    EXPECT_TRUE(pick->calendar()->tap(QDate(2024, 5, 20)));
    press(pick, "importDateConfirm");
    press(dialogNamed("importDateConfirmDialog"), "answerYes");
    ASSERT_TRUE(dialogNamed("importDateResult"));
    const QList<RecordedRequest> again = backend.requestsTo("/hotelchitietdonmoi");
    ASSERT_EQ(again.size(), 2);
    // Only the day may differ between the two bodies. Even the update time is equal, because the
    // clock stands still during the test.
    EXPECT_EQ(QString::fromUtf8(again[1].body),
              QString::fromUtf8(again[0].body).replace("\"GhiChu\":\"2024-05-13\"", "\"GhiChu\":\"2024-05-20\""));
}

// The two failures differ in what the user is told: a status other than the expected one is named,
// while silence leaves open whether the request arrived.
TEST_F(ImportDateTest, ARefusalOrASilentServerIsReportedAndLeavesTheButton)
{
    backend.on("POST", "/hotelchitietdonmoi", Reply::text("created", 201));
    auto *screen = showScreen(new HSDonHangXNKDailyScreen("xnk1"), 900);
    hotel::OrderDetailSheet *sheet = openSheet(screen, "XK-1");
    ASSERT_TRUE(sheet);
    // value() gives null when the list is too short, which the assertion below then catches.
    QPushButton *button = sheet->scheduleButtons().value(2);
    ASSERT_TRUE(button);
    // Starts as true, so the false checked later must have come from the callback.
    bool finished = false, scheduled = true;
    // Calls the submitting step directly and so skips the date and question dialogs, which the
    // test before this one goes through.
    QCoro::connect(screen->submitDeliveryDate(lineOf("L3"), "2024-05-20"), screen, [&](bool ok) {
        finished = true;
        scheduled = ok;
    });
    ui::BarrierDialog *failed = dialogNamed("importDateResult");
    ASSERT_TRUE(failed);
    EXPECT_EQ(labelText(failed, "questionTitle"), QStringLiteral("Lỗi"));
    EXPECT_EQ(labelText(failed, "questionText"), QStringLiteral("Không thể cập nhật ngày nhập. Mã lỗi: 201"));
    // The call ends while the failure dialog is still open; it doesn't wait for the OK pressed
    // further down.
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    EXPECT_FALSE(scheduled);
    EXPECT_TRUE(button->isEnabled());
    // A null for every absent field; the note is the date alone.
    EXPECT_EQ(QString::fromUtf8(backend.requestsTo("/hotelchitietdonmoi").first().body).section(",\"PhanTramVAT\"", 0, 0),
              QStringLiteral("{\"UID\":\"L3\",\"SoPhieu\":\"XK-1\",\"TrangThai\":null,\"TenHang\":\"Dầu gội\","
                             "\"MaHang\":null,\"DonViTinh\":null,\"SoLuongYeuCau\":null,\"DonGia\":null,"
                             "\"ThanhTien\":null,\"SoLuongThucGiao\":null,\"ChiNhanh\":null,\"IdHang\":null,"
                             "\"SoLuongKhachNhan\":null,\"Duyet\":null,\"XuatXuHangKhac\":null,\"BaoGia\":null,"
                             "\"HinhAnh\":null,\"GhiChu\":\"2024-05-20\""));
    saveShot(failed, "order_import_date_failed");
    press(failed, "okButton");
    // The failure leaves the sheet open underneath, where the line can be scheduled again.
    ASSERT_TRUE(waitUntil([&] { return nav->topRoute() == nav->routeOf(sheet); }));

    // The request gives up after its time-out (60 s, scaled down here).
    Delay::setCurrent(std::make_shared<ScaledDelay>(300));
    // Takes the place of the 201 reply for the same path. The answer is held back, so the time-out
    // comes first.
    backend.on("POST", "/hotelchitietdonmoi", Reply::json("{}").heldBy(ReplyGate::late()));
    QCoro::connect(screen->submitDeliveryDate(lineOf("L3"), "2024-05-20"), screen, [](bool) {});
    ui::BarrierDialog *silent = dialogNamed("importDateResult");
    ASSERT_TRUE(silent);
    // The text warns against simply sending again, since a request without an answer may still
    // have been carried out.
    EXPECT_EQ(labelText(silent, "questionText"), QStringLiteral("Đã xảy ra lỗi: Hết thời gian chờ máy chủ trả lời (mã 5). Yêu cầu có thể đã đến máy chủ; hãy kiểm tra trước khi gửi lại."));
    // The delay is set by a static call and would outlive this test, so the scaled one is taken
    // out again before anything else runs.
    Delay::setCurrent(nullptr);
}
