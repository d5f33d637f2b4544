// Completing an order: the finalize and review dialogs, the sending of the
// header and its lines to the fake backend, and the wizard's result.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/http.h"
#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/order_completion.h"
#include "hotel/entry/order_submission.h"
#include "support/fake_backend.h"
#include "support/program_end.h"
#include "support/stalling_server.h"
#include "support/window_input.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

// Builds a line whose amounts agree with each other: the amount is quantity times price, and the
// VAT is taken from that amount. The default stamp is a day older than the date in the expected
// header, so a line that was restamped on sending would differ from the expected text.
data::ChiTietDonModel sentLine(const QString &uid, const QString &name, double qty, qint64 price,
    qint64 vatPercent, std::optional<QString> stamp = QStringLiteral("2024-03-04 08:00:00"))
{
    data::ChiTietDonModel l;
    l.uid = uid;
    l.soPhieu = QStringLiteral("SG2-050324-10");
    l.trangThai = QStringLiteral("Nháp");
    l.tenHang = name;
    l.maHang = QStringLiteral("KT-01");
    l.donViTinh = QStringLiteral("Cái");
    l.soLuongYeuCau = qty;
    l.donGia = price;
    // The product is taken as a double and cut to whole dong: 1.5 × 50000 gives 75000.
    l.thanhTien = qint64(qty * double(price));
    l.soLuongThucGiao = 0.0;
    l.chiNhanh = QStringLiteral("SG");
    l.idHang = QStringLiteral("KT01");
    l.soLuongKhachNhan = 0.0;
    l.duyet = QStringLiteral("Chưa xong");
    // Set but empty, which is not the same as unset: FirstLine expects "" for these two fields and
    // null for HinhAnh and GhiChu, which are left alone here.
    l.xuatXuHangKhac = QString();
    l.baoGia = QString();
    l.phanTramVAT = vatPercent;
    // The multiplication comes first because the division is integral: 75000 × 8 / 100 is 6000,
    // while 8 / 100 taken first would be 0.
    l.vat = *l.thanhTien * vatPercent / 100;
    l.tenKhachHang = QStringLiteral("Khách sạn Đông Á");
    l.updateTime = stamp;
    return l;
}

// A purchase order's goods state on a bare page: what the finalize dialog
// and the sending need of a wizard, and nothing else.
class BarePurchaseOrder final : public OrderCompletion {
public:
    // One page serves both as the state's constructor argument and as its dialog context, so a
    // test has to push only this one widget. The host itself does not delete the state.
    explicit BarePurchaseOrder(QWidget *page)
        : state(new OrderGoodsState(LineFormMode::ImportExport, page))
    {
        state->setDialogContext(page);
    }
    OrderGoodsState &completionState() override { return *state; }
    // This choice decides the shape of the header: the purchase order test expects 45 fields with
    // the receiver's two near the end, where an order from the wizard has 46.
    SubmissionKind submissionKind() const override { return SubmissionKind::PurchaseOrder; }
    OrderGoodsState *state;
};

class EntrySubmitTest : public EntryHsTest {
protected:
    void SetUp() override
    {
        EntryHsTest::SetUp();
        // The user "nv.sg" is given branch SG and prefix SG2. Both come back in the expected
        // header, as ThoiGianDatHang and at the start of SoPhieu, so changing them here means
        // changing NewOrderHeader too.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "hotelOrderBranchByUser",
                QJsonArray { QJsonArray { "nv.sg", "SG" }, QJsonArray { "kho", "HN" } } },
            { "hotelOrderPrefixByUser",
                QJsonArray { QJsonArray { "nv.sg", "SG2" }, QJsonArray { "kho", "Kho" } } } });
        // These are the default answers. A test that needs another one registers the same path
        // again, and the later registration takes the place of the earlier.
        backend.on("POST", "/hoteldonhangmoi", Reply::text("OK"));
        backend.on("POST", "/hotelchitietdonmoi", Reply::text("OK"));
        // Results are stored by route id because the wizard itself may be gone once its route has
        // closed; a test therefore reads the id while the wizard is still open.
        QObject::connect(nav, &Navigator::routeClosed, nav,
            [this](quint64 id, const QVariant &result) { closed[id] = result; });
    }
    void TearDown() override
    {
        // The backend is a member of the fixture and is destroyed only after TearDown, so the
        // client's connections are dropped first, while both ends still exist.
        http::resetConnections();
        EntryHsTest::TearDown();
    }

    // A new order for "Khách sạn Đông Á" on the goods step with `lines`.
    HSDonHangMoiScreen *newOrderWith(const QList<data::ChiTietDonModel> &lines)
    {
        // Name, address and "0301" reappear in NewOrderHeader as TenKhachHang, DiaChi and MST; the
        // address also fills DiaChiGiaoHang.
        addCustomers({ customer("K1", QStringLiteral("Khách sạn Đông Á"),
            QStringLiteral("Số 1 Lê Lợi"), {}, {}, QStringLiteral("0301")) });
        HSDonHangMoiScreen *wizard = openWizard();
        chooseCustomer(wizard, 0, "orderNormal");
        wizard->view()->continueButton()->click();
        // The lines are added once loading has ended, so the load cannot interfere with them.
        // EXPECT is used because the fatal ASSERT macros need a function that returns void, and
        // this one returns the wizard.
        EXPECT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
        for (const auto &l : lines)
            wizard->state().addLine(l);
        return wizard;
    }
    FinalizeOrderDialog *finalize(HSDonHangMoiScreen *wizard)
    {
        // Each call presses the action anew, so a test can cancel a dialog and call this again to
        // see which figures the next one starts with.
        wizard->finalizeAction()->click();
        return waitForDialog<FinalizeOrderDialog>();
    }
    static void type(FinalizeOrderDialog *d, const QStringList &figures)
    {
        // The order of this array is the order of the figures in every call: commission field,
        // deposit, tax, transport. A list shorter than four would run past its end in at().
        QLineEdit *fields[]
            = { d->hoaHongField(), d->tienGuiField(), d->thueTNDNField(), d->vanChuyenField() };
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(figures.at(i));
    }
    // The text of the dialog that ends the sending, then its "OK".
    QString finishingText(bool pressOk = true)
    {
        ui::BarrierDialog *end = nullptr;
        waitUntil([&] {
            QWidget *top = topDialog();
            // The progress dialog can still be on top when polling starts, so only the two closing
            // dialogs are accepted, told apart by object name. That name is also what the cast
            // below relies on.
            if (top
                && (top->objectName() == "submitSuccessDialog"
                    || top->objectName() == "submitErrorDialog"))
                end = static_cast<ui::BarrierDialog *>(top);
            return end != nullptr;
        });
        // When neither dialog comes in time the text is empty, so the caller's comparison fails
        // with a readable difference instead of a null access here.
        if (!end)
            return {};
        // The text is copied before "OK" is pressed, since the press may take the dialog and its
        // label away.
        const QString text = end->findChild<QLabel *>("questionText")->text();
        if (pressOk)
            end->findChild<QPushButton *>("submitOk")->click();
        return text;
    }
    // Keeps the order of the backend's record, which lets the tests treat index 0 as the first
    // line sent, index 1 as the second, and so on.
    QList<QByteArray> bodiesTo(const QString &path) const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &r : backend.requestsTo(path))
            out << r.body;
        return out;
    }

    // GoogleTest makes a new fixture object for each test, so the record of requests starts empty
    // and the counts below are exact.
    FakeBackend backend;
    QHash<quint64, QVariant> closed;
};

// Compared as text, so key order, null against "" and number format all count. The sums follow
// from the two lines of the first test: 300000 + 75000 = 375000, VAT 30000 + 6000 = 36000,
// together 411000. The deductions 8000 + 0 − 5000 + 0 make 3000, which leaves 408000.
// NgayYeuCauGiao lies seven days after Ngay.
const QByteArray NewOrderHeader
    = R"({"SoPhieu":"SG2-050324-10","NguoiTao":"nv.sg","Ngay":"2024-03-05",)"
      R"("TenKhachHang":"Khách sạn Đông Á","SdtKhachHang":null,"SoPO":null,"DiaChi":"Số 1 Lê Lợi",)"
      R"("MST":"0301","TapKH":"KH Truyền thống","TenNguoiGiaoDich":null,"BoPhanGiaoDich":null,)"
      R"("SDTNguoiGiaoDich":null,"NguoiNhanHang":null,"SDTNguoiNhanHang":null,"ThoiGianDatHang":"SG",)"
      R"("NgayYeuCauGiao":"2024-03-12","ThoiGianCapNhatTrangThai":"2024-03-05 10:15:30",)"
      R"("PhuongThucThanhToan":"Chuyển khoản","ThanhToanSauNhanHangXNgay":40,"DatCocSauXNgay":0,)"
      R"("GiayToCanKhiGiaoHang":null,"ThoiGianVietHoaDon":"Hoá đơn viết ngay khi giao hàng",)"
      R"("ThongTinVietHoaDon":null,"DiaChiGiaoHang":"Số 1 Lê Lợi","HoTenNguoiNhanHoaHong":null,)"
      R"("SDTNguoiNhanHoaHong":null,"HinhThucChuyenHoaHong":null,"ThongTinNhanHoaHong":null,)"
      R"("NgaySeGiao":null,"ThoiGianCapNhatMoiNhat":"2024-03-05 10:15:30","PhuongThucGiaoHang":"VXGROUP",)"
      R"("PhuongTienGiaoHang":null,"HoTenNguoiGiaoHang":null,"GhiChu":null,"GiaNet":null,)"
      R"("TongTien":375000,"VAT10":36000,"TongCong":411000,"HoaHong10":8000,"TienGui10":0,)"
      R"("ThueTNDN":-5000,"VanChuyen":0,"ThucThu":408000,"PhieuXuatKho":"","TrangThai":"Chưa xong",)"
      R"("TenKhachHang2":"Khách sạn Đông Á"})";

// Quantities are written as doubles ("2.0") and amounts as integers ("150000"); a change of either
// type in the model would alter this text.
const QByteArray FirstLine
    = R"({"UID":"TEMP-1709633730000-7","SoPhieu":"SG2-050324-10",)"
      R"("TrangThai":"Nháp","TenHang":"Khăn tắm Đỏ","MaHang":"KT-01","DonViTinh":"Cái",)"
      R"("SoLuongYeuCau":2.0,"DonGia":150000,"ThanhTien":300000,"SoLuongThucGiao":0.0,)"
      R"("ChiNhanh":"SG","IdHang":"KT01","SoLuongKhachNhan":0.0,"Duyet":"Chưa xong",)"
      R"("XuatXuHangKhac":"","BaoGia":"","HinhAnh":null,"GhiChu":null,"PhanTramVAT":10,"VAT":30000,)"
      R"("TenKhachHang":"Khách sạn Đông Á","UpdateTime":"2024-03-04 08:00:00"})";

} // namespace

// Follows one order from the finalize dialog to the wizard's result. The backend's reply is held
// back so that the progress dialog can be examined, then let go, and afterwards the recorded
// requests are compared with the constants above.
TEST_F(EntrySubmitTest, NewOrderGoesOutByteForByteAndClosesWithItsNumber)
{
    HSDonHangMoiScreen *wizard = newOrderWith(
        { sentLine("TEMP-1709633730000-7", QStringLiteral("Khăn tắm Đỏ"), 2, 150000, 10),
            sentLine("TEMP-1709633730000-8", QStringLiteral("Dép"), 1.5, 50000, 8) });
    // Read now, because the wizard must not be touched after its route has closed.
    const quint64 route = nav->routeOf(wizard).id;
    auto gate = std::make_shared<ReplyGate>();
    // Held until gate->open() below; with an immediate answer the progress dialog could be gone
    // before its title and text were read.
    backend.on("POST", "/hoteldonhangmoi", Reply::text("OK").heldBy(gate));

    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->hoaHongField()->text(), QStringLiteral("0"));
    // Empty fields count as 0 and a negative deduction raises the net: 411000 − 8000 − 0 + 5000 −
    // 0 = 408000.
    type(dialog, { "8000", "", "-5000", "" });
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("408.000 VNĐ"));
    screenshot(dialog, "entry_finalize_dialog");
    dialog->completeButton()->click();

    // The wait cannot be dismissed while the header is on its way.
    auto *progress = waitForDialog<SubmissionProgressDialog>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->title(), QStringLiteral("Đang gửi đơn hàng"));
    EXPECT_EQ(progress->text(), QStringLiteral("Vui lòng đợi trong giây lát..."));
    EXPECT_FALSE(progress->isDismissible());
    screenshot(progress, "entry_submit_progress");
    gate->open();

    EXPECT_EQ(finishingText(), QStringLiteral("Đơn hàng đã được tạo thành công."));
    // The route closes after "OK" has been pressed in finishingText(), possibly a little later,
    // hence the wait before the result is read.
    ASSERT_TRUE(waitUntil([&] { return closed.contains(route); }));
    const QVariantMap result = closed.value(route).toMap();
    EXPECT_EQ(result, (QVariantMap { { "status", "success" }, { "soPhieu", "SG2-050324-10" } }));

    const auto headers = backend.requestsTo("/hoteldonhangmoi");
    ASSERT_EQ(headers.size(), 1);
    EXPECT_EQ(headers[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_FALSE(headers[0].hasHeader("Authorization"));
    // Both sides become QString so that a mismatch is printed as readable Vietnamese and not as
    // escaped bytes.
    EXPECT_EQ(QString::fromUtf8(headers[0].body), QString::fromUtf8(NewOrderHeader));
    const auto lines = bodiesTo("/hotelchitietdonmoi");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QString::fromUtf8(lines[0]), QString::fromUtf8(FirstLine));
    // A fractional quantity stays fractional, while its amount is whole: 1.5 × 50000 = 75000.
    EXPECT_TRUE(lines[1].contains(R"("SoLuongYeuCau":1.5,"DonGia":50000,"ThanhTien":75000,)"));
    // FirstLine has the same 22 fields, so unset values go out as null and are not dropped.
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[1].toStdString()).size(), 22u);
}

// "Tiền gửi" and the other deductions take whole dong within what a double
// holds exactly: a letter or a huge amount typed or pasted is refused in the
// field, and one that is there anyway (an order opened for editing) stops
// "Hoàn thành" with its reason before anything is sent.
TEST_F(EntrySubmitTest, DeductionsTheFieldsCannotHoldAreRefusedAndNothingIsSent)
{
    HSDonHangMoiScreen *wizard = newOrderWith(
        { sentLine("TEMP-1709633730000-7", QStringLiteral("Khăn tắm Đỏ"), 2, 150000, 10) });
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    // The keys are sent to the window and reach whichever field has the focus, as real typing
    // does; that is why the deposit field is focused first.
    QWindow *window = dialog->window()->windowHandle();
    QLineEdit *deposit = dialog->tienGuiField();
    deposit->clear();
    deposit->setFocus();
    typeKeys(QStringLiteral("12abc"), window);
    EXPECT_EQ(deposit->text(), QStringLiteral("12"));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    // Twenty digits are beyond the exact range of a double, which ends near 9.007 × 10^15. The
    // paste is refused as a whole: "12" stays and no part of the number is taken over.
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(deposit->text(), QStringLiteral("12"));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Giá trị quá lớn"));
    // 300000 of goods and 30000 VAT less the 12 that stayed in the field: 329988.
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("329.988 VNĐ"));
    screenshot(dialog, "entry_finalize_refused");

    // setText gets past the refusal on typing and so stands for a value that was already there;
    // now the check on completing has to catch it.
    deposit->setText(QStringLiteral("99999999999999999999"));
    // Focus and notice are both moved off their expected values first. Otherwise the checks after
    // the click could pass on what the refused paste left behind.
    dialog->hoaHongField()->setFocus();
    nav->showSnackBar(QStringLiteral("-"));
    windowClick(dialog->completeButton());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Giá trị quá lớn"));
    EXPECT_TRUE(deposit->hasFocus());
    EXPECT_EQ(topDialog(), dialog);
    // A lone minus has to be allowed while typing, as the start of a negative number, but it is
    // not a number when the order is completed.
    deposit->setText(QStringLiteral("-"));
    windowClick(dialog->completeButton());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    EXPECT_EQ(topDialog(), dialog);
    EXPECT_TRUE(backend.requestsTo("/hoteldonhangmoi").isEmpty());

    // The same dialog goes on working after two refusals: a valid figure is enough, and just one
    // header is sent.
    deposit->setText(QStringLiteral("5000"));
    windowClick(dialog->completeButton());
    EXPECT_EQ(finishingText(), QStringLiteral("Đơn hàng đã được tạo thành công."));
    const QList<RecordedRequest> sent = backend.requestsTo("/hoteldonhangmoi");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().body.contains("\"TienGui10\":5000")) << sent.first().body.toStdString();
}

TEST_F(EntrySubmitTest, EditKeepsItsOwnFieldsAndFiguresAndStampsEmptyLines)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Đầu Tiên")),
        customer("K2", QStringLiteral("Khách sạn Thứ Hai")) });
    // The order names a customer who is not stored and gives its delivery date as dd/MM/yyyy, so
    // both fallbacks checked below are used. Its creator, date, status and branch differ from a
    // new order's values, which shows whether they are kept.
    addOrder({ { "soPhieu", "SG2-010324-15" }, { "nguoiTao", "kho.hn" }, { "ngay", "2024-03-01" },
        { "tenKhachHang", "Khách không còn lưu" }, { "trangThai", "Gửi" },
        { "thoiGianDatHang", "NT" }, { "ngayYeuCauGiao", "15/03/2024" },
        { "ngaySeGiao", "2024-03-20" }, { "hoaHong10", 12000 }, { "tienGui10", 3000 },
        { "thueTNDN", 0 }, { "vanChuyen", 5000 } });
    // The stamp is an empty string, not a missing value; such a line is expected to get the time
    // of sending.
    run(db().insert(QStringLiteral("chitietdon"),
        data::ColumnMap { { "uid", "CT-1" }, { "soPhieu", "SG2-010324-15" }, { "tenHang", "Khăn" },
            { "soLuongYeuCau", 2.0 }, { "donGia", 100000 }, { "thanhTien", 200000 },
            { "vat", 20000 }, { "updateTime", "" } }));
    HSDonHangMoiScreen *wizard = openWizard(true, QStringLiteral("SG2-010324-15"));
    auto &s = wizard->state();
    ASSERT_TRUE(waitUntil([&] { return s._currentStep == 1; }));
    // No stored customer has the order's name: the first is taken; a date
    // that is no yyyy-MM-dd gives seven days after loading.
    EXPECT_EQ(s._selectedKhachHang->uid, QStringLiteral("K1"));
    EXPECT_EQ(s._ngayYeuCauGiao, clock->now().addDays(7));
    wizard->view()->continueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return s._currentStep == 2 && !s._isLoading; }));

    // Moving the clock after loading tells the two kinds of time apart: the header's status time
    // stays at the loading time, 2024-03-05 10:15:30, while the empty line stamp becomes
    // 2024-03-06 14:00:00.
    clock->set(QDateTime(QDate(2024, 3, 6), QTime(14, 0, 0)));
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    // Figures typed and cancelled give way to the stored ones again.
    type(dialog, { "1", "2", "3", "4" });
    dialog->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->hoaHongField()->text(), QStringLiteral("12000"));
    EXPECT_EQ(dialog->tienGuiField()->text(), QStringLiteral("3000"));
    EXPECT_EQ(dialog->vanChuyenField()->text(), QStringLiteral("5000"));
    // 200000 + 20000 VAT − 12000 − 3000 − 0 − 5000 = 200000. The net equals the goods amount only
    // because the deductions happen to cancel the VAT.
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("200.000 VNĐ"));
    dialog->completeButton()->click();
    auto *progress = waitForDialog<SubmissionProgressDialog>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(finishingText(), QStringLiteral("Đơn hàng đã được cập nhật thành công."));

    const auto header = nlohmann::ordered_json::parse(
        backend.requestsTo("/hoteldonhangmoi").at(0).body.toStdString());
    EXPECT_EQ(header.size(), 46u);
    EXPECT_EQ(header["SoPhieu"], "SG2-010324-15");
    EXPECT_EQ(header["NguoiTao"], "kho.hn");
    EXPECT_EQ(header["Ngay"], "2024-03-01");
    EXPECT_EQ(header["TrangThai"], "Gửi");
    EXPECT_EQ(header["ThoiGianDatHang"], "NT");
    // The order's own name is sent, although the wizard selected K1 for want of a match.
    EXPECT_EQ(header["TenKhachHang"], "Khách không còn lưu");
    // The stored 2024-03-20 is not carried over: this kind of header sends the field as null.
    EXPECT_TRUE(header["NgaySeGiao"].is_null());
    // The seven-day fallback, counted from 2024-03-05 when the order was loaded and not from the
    // later clock.
    EXPECT_EQ(header["NgayYeuCauGiao"], "2024-03-12");
    EXPECT_EQ(header["ThoiGianCapNhatTrangThai"], "2024-03-05 10:15:30");
    EXPECT_EQ(header["HoaHong10"], 12000);
    EXPECT_EQ(header["ThucThu"], 200000);
    const auto line = nlohmann::ordered_json::parse(
        backend.requestsTo("/hotelchitietdonmoi").at(0).body.toStdString());
    EXPECT_EQ(line["UID"], "CT-1");
    EXPECT_EQ(line["UpdateTime"], "2024-03-06 14:00:00");
}

// The header goes first and decides about the rest: unless it is accepted, the lines stay unsent,
// the wizard stays open and the figures remain for another attempt.
TEST_F(EntrySubmitTest, RefusedHeaderSendsNoLineAndKeepsTheTypedFigures)
{
    HSDonHangMoiScreen *wizard
        = newOrderWith({ sentLine("TEMP-1-1", QStringLiteral("Khăn"), 1, 1000, 0) });
    const quint64 route = nav->routeOf(wizard).id;
    // 201 is a success code in HTTP, yet the sending treats it as a refusal and puts the code and
    // the body into its message.
    backend.on("POST", "/hoteldonhangmoi", Reply::text("Đã tạo", 201));
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    type(dialog, { "300", "200", "0", "600" });
    dialog->completeButton()->click();
    EXPECT_EQ(finishingText(),
        QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: Exception: Failed to submit order: 201 "
                       "Đã tạo"));
    EXPECT_TRUE(backend.requestsTo("/hotelchitietdonmoi").isEmpty());
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_FALSE(closed.contains(route));

    // Sending again starts from the header, with the figures last typed.
    dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->vanChuyenField()->text(), QStringLiteral("600"));
    // 1000 − 300 − 200 − 0 − 600 = −100. A negative net is shown but does not prevent the sending
    // that follows.
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("-100 VNĐ"));
    backend.on("POST", "/hoteldonhangmoi", Reply::text("OK"));
    dialog->completeButton()->click();
    EXPECT_EQ(finishingText(/*pressOk=*/false), QStringLiteral("Đơn hàng đã được tạo thành công."));
    // Two headers, the refused one and the repeated one, but a single line, because the first
    // attempt ended before its lines.
    EXPECT_EQ(backend.requestsTo("/hoteldonhangmoi").size(), 2);
    EXPECT_EQ(bodiesTo("/hotelchitietdonmoi").size(), 1);
}

// A double press of "Hoàn thành" sends the order once; while it is on its
// way the wizard's finalize and review actions are off, so no second
// sending can start, and they come back when the sending has ended.
TEST_F(EntrySubmitTest, OneSendingPerIntention)
{
    HSDonHangMoiScreen *wizard
        = newOrderWith({ sentLine("TEMP-1-1", QStringLiteral("Khăn"), 1, 1000, 0) });
    // Holding the reply keeps the sending in progress for as long as the disabled actions are
    // being checked; the 500 then shows that a failure enables them again as well.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/hoteldonhangmoi", Reply::text("Lỗi", 500).heldBy(gate));
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    // Both presses of a double click reach the button before it is gone.
    dialog->completeButton()->click();
    dialog->completeButton()->click();
    ASSERT_TRUE(waitForDialog<SubmissionProgressDialog>());
    EXPECT_FALSE(wizard->finalizeAction()->isEnabled());
    EXPECT_FALSE(wizard->reviewAction()->isEnabled());
    QTest::mouseClick(wizard->finalizeAction(), Qt::LeftButton);
    // Gives a finalize dialog that was opened by mistake the chance to appear; without this the
    // next check could pass too early.
    QCoreApplication::processEvents();
    EXPECT_FALSE(qobject_cast<FinalizeOrderDialog *>(topDialog()));
    gate->open();
    EXPECT_TRUE(finishingText().startsWith(QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: ")));
    ASSERT_TRUE(waitUntil([&] { return wizard->finalizeAction()->isEnabled(); }));
    EXPECT_TRUE(wizard->reviewAction()->isEnabled());
    EXPECT_EQ(backend.requestsTo("/hoteldonhangmoi").size(), 1);
    EXPECT_TRUE(backend.requestsTo("/hotelchitietdonmoi").isEmpty());
}

// Lines go out one after another, each waiting for the answer to the one before, so a refusal at
// the second leaves the third unsent.
TEST_F(EntrySubmitTest, RefusedSecondLineStopsTheSending)
{
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0),
        sentLine("L2", QStringLiteral("Hai"), 1, 20, 0),
        sentLine("L3", QStringLiteral("Ba"), 1, 30, 0) });
    // The answer depends on the UID in the raw body, so exactly one of the three lines fails,
    // whatever the number of requests before it.
    backend.on("POST", "/hotelchitietdonmoi", [](const RecordedRequest &r) {
        return r.body.contains("\"UID\":\"L2\"") ? Reply::text("Lỗi máy chủ", 500)
                                                 : Reply::text("OK");
    });
    finalize(wizard)->completeButton()->click();
    EXPECT_EQ(finishingText(),
        QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: Exception: Failed to submit order item: "
                       "500 Lỗi máy chủ"));
    EXPECT_EQ(backend.requestsTo("/hoteldonhangmoi").size(), 1);
    const auto lines = bodiesTo("/hotelchitietdonmoi");
    // The refused L2 is recorded too: two requests, L1 and L2, and none for L3.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("\"UID\":\"L1\""));
    // The progress text stays at the line that failed and is not cleared or moved on.
    EXPECT_EQ(wizard->state()._submissionProgress, QStringLiteral("Đang gửi sản phẩm 2/3..."));
}

TEST_F(EntrySubmitTest, TransportFailureIsReportedWithTheClientsText)
{
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0) });
    // The address changes only after the wizard is ready, so the failure falls on the sending and
    // not on the preparation.
    useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:9" } });
    finalize(wizard)->completeButton()->click();
    const QString text = finishingText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: ")))
        << text.toStdString();
    // Only the presence of some text after the prefix is checked; the wording of a connection
    // error comes from the client and is not fixed here.
    EXPECT_GT(text.size(), QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: ").size());
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(EntrySubmitTest, FinalizeFiguresReadOnlyWholeNumbers)
{
    struct Case {
        const char *typed;
        qint64 counted;
    };
    // Text that is not wholly an integer counts as 0 and is not read up to the first bad
    // character: "12a" gives 0, not 12, and "1.000.000" gives 0 because of its points. Leading
    // zeros are accepted.
    const Case cases[] = { { "", 0 }, { "12a", 0 }, { "-5000", -5000 }, { "1.000.000", 0 },
        { "1.5", 0 }, { "007", 7 } };
    for (const Case &c : cases) {
        const FinalizeFigures f = FinalizeFigures::read(QString::fromUtf8(c.typed), "0", "0", "0");
        EXPECT_EQ(f.hoaHong10, c.counted) << c.typed;
        // The figure is subtracted, so −5000 turns 1000 into 6000.
        EXPECT_EQ(netAmountOf(1000, f).amount, 1000 - c.counted) << c.typed;
    }

    HSDonHangMoiScreen *wizard
        = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 1000, 0) });
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    // The totals are the details step's label and value rows.
    const QList<QStringList> totals { { "finalizeGoods", "Tổng tiền hàng:", "1.000 VNĐ" },
        { "finalizeVat", "VAT:", "0 VNĐ" }, { "finalizeTotal", "Tổng cộng:", "1.000 VNĐ" } };
    for (const QStringList &t : totals) {
        auto *row = dialog->findChild<QWidget *>(t[0]);
        ASSERT_TRUE(row) << t[0].toStdString();
        auto *label = row->findChild<QLabel *>("infoLabel");
        auto *value = row->findChild<QLabel *>("infoValue");
        ASSERT_TRUE(label && value) << t[0].toStdString();
        EXPECT_EQ(label->text(), t[1]);
        EXPECT_EQ(value->text(), t[2]);
        EXPECT_EQ(label->width(), 110);
    }
    // The fields take digits and a leading minus only.
    dialog->hoaHongField()->clear();
    // Typed key by key, the points are refused and the digits stay, so a grouped amount becomes
    // 1000000; read() above would have counted the same text as 0.
    QTest::keyClicks(dialog->hoaHongField(), QStringLiteral("1.000.000"));
    EXPECT_EQ(dialog->hoaHongField()->text(), QStringLiteral("1000000"));
    type(dialog, { "300", "200", "0", "600" });
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("-100 VNĐ"));
    EXPECT_TRUE(dialog->netLabel()->styleSheet().contains(EntryRed.name()));
    // 1000 − 300 − 200 − 0 − 500 is exactly 0, the border case: zero is still green, and red
    // begins below it.
    type(dialog, { "300", "200", "0", "500" });
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("0 VNĐ"));
    EXPECT_TRUE(dialog->netLabel()->styleSheet().contains(EntryGreen.name()));
    // "Hủy" sends nothing and keeps nothing of what was typed.
    dialog->cancelButton()->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(wizard->state()._vanChuyenController, QStringLiteral("0"));
    EXPECT_TRUE(backend.requests().isEmpty());
    dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->hoaHongField()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->vanChuyenField()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog->netLabel()->text(), QStringLiteral("1.000 VNĐ"));
}

TEST_F(EntrySubmitTest, ReviewRowsEditAndContinue)
{
    data::ChiTietDonModel unnamed = sentLine("L2", QString(), 3, 150000, 0);
    // sentLine always sets the name, here to an empty string; the reset makes it truly absent, the
    // case for which the row shows "Không có tên".
    unnamed.tenHang.reset();
    HSDonHangMoiScreen *wizard
        = newOrderWith({ sentLine("L1", QStringLiteral("Khăn tắm"), 2, 1500, 0), unnamed });
    wizard->reviewAction()->click();
    auto *review = waitForDialog<ProductReviewDialog>();
    ASSERT_TRUE(review);
    ASSERT_EQ(review->rowCount(), 2);
    // The quantity keeps one decimal even when whole, and the price is grouped with points: 2
    // becomes "2.0" and 1500 becomes "1.500".
    EXPECT_EQ(review->rowTexts(0), QStringList({ "Khăn tắm", "2.0 Cái x 1.500 VNĐ" }));
    EXPECT_EQ(review->rowTexts(1), QStringList({ "Không có tên", "3.0 Cái x 150.000 VNĐ" }));
    screenshot(review, "entry_review_dialog");
    // The index is the row's, so 1 opens the unnamed line; its quantity 3.0 in the editor confirms
    // that the right one was taken.
    review->editButton(1)->click();
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isAdding());
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("3.0"));
    editor->done(QDialog::Rejected);
    // The count falls to 0 after only the editor is rejected, so the review dialog does not remain
    // beneath it and has to be opened again.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    wizard->reviewAction()->click();
    review = waitForDialog<ProductReviewDialog>();
    ASSERT_TRUE(review);
    review->continueButton()->click();
    EXPECT_TRUE(waitForDialog<FinalizeOrderDialog>());
}

// Runs the shared dialogs with a host that is not the wizard, to show that they need only an
// OrderCompletion. The header then differs from the wizard's in its fields, their order and its
// use of "" in place of null.
TEST_F(EntrySubmitTest, PurchaseOrderSendsItsOwnHeaderAndBracketsTheStaffMember)
{
    auto *page = new QWidget;
    nav->push(page);
    BarePurchaseOrder host(page);
    OrderGoodsState &s = *host.state;
    data::DonHangModel o;
    o.soPhieu = QStringLiteral("SG2-140326-57");
    o.nguoiTao = QStringLiteral("nv.sg");
    o.tenKhachHang = QStringLiteral("XNK Đặt hàng tháng 03/2026");
    // Empty strings are set here on purpose: they are to arrive as "", while GiaNet, which is left
    // unset, is to arrive as null.
    o.sdtKhachHang = QString();
    o.ngaySeGiao = QString();
    // Marked values that must not reach the backend: the first is sent as "", and the second has
    // no field at all in this header.
    o.nguoiNhanHang = QStringLiteral("không gửi");
    o.sdtNguoiNhanHoaHong = QStringLiteral("không gửi");
    o.trangThai = QStringLiteral("XNK Đặt hàng");
    s._currentOrder = o;
    data::ChiTietDonModel line = sentLine("TEMP-9-1", QStringLiteral("Khăn"), 2, 1000, 10);
    // For a purchase order this field holds the staff member, whom the review and the batch
    // removal rows put in brackets before the quantity.
    line.baoGia = QStringLiteral("nv.hoa");
    s.addLine(line);

    showFinalProductReviewDialog(host);
    auto *review = waitForDialog<ProductReviewDialog>();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->rowTexts(0).at(1), QStringLiteral("[nv.hoa] 2.0 Cái x 1.000 VNĐ"));
    review->done(QDialog::Rejected);
    s._showBatchOperationsDialog();
    auto *batch = waitForDialog<BatchRemovalDialog>();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->rows()->item(0)->text(), QStringLiteral("Khăn\n[nv.hoa] 2.0 Cái x 1.000 VNĐ"));
    batch->done(QDialog::Rejected);

    showFinalizeOrderDialog(host);
    auto *dialog = waitForDialog<FinalizeOrderDialog>();
    ASSERT_TRUE(dialog);
    dialog->tienGuiField()->setText("100");
    dialog->completeButton()->click();
    EXPECT_EQ(finishingText(/*pressOk=*/false), QStringLiteral("Đơn hàng đã được tạo thành công."));

    const QByteArray body = backend.requestsTo("/hoteldonhangmoi").at(0).body;
    // ordered_json keeps the keys as they stood in the body; the plain json type would sort them
    // and make the check of the last six meaningless.
    const auto header = nlohmann::ordered_json::parse(body.toStdString());
    std::vector<std::string> keys;
    for (auto it = header.begin(); it != header.end(); ++it)
        keys.push_back(it.key());
    ASSERT_EQ(keys.size(), 45u);
    EXPECT_FALSE(header.contains("SDTNguoiNhanHoaHong"));
    EXPECT_EQ(std::vector<std::string>(keys.end() - 6, keys.end()),
        (std::vector<std::string> { "ThucThu", "NguoiNhanHang", "SDTNguoiNhanHang", "PhieuXuatKho",
            "TrangThai", "TenKhachHang2" }));
    EXPECT_EQ(header["NguoiNhanHang"], "");
    EXPECT_EQ(header["SDTNguoiNhanHang"], "");
    EXPECT_EQ(header["PhieuXuatKho"], "");
    EXPECT_EQ(header["NgaySeGiao"], "");
    EXPECT_EQ(header["SdtKhachHang"], "");
    EXPECT_TRUE(header["GiaNet"].is_null());
    // 2 × 1000 plus 200 VAT is 2200, and the deposit of 100 leaves 2100.
    EXPECT_EQ(header["TongCong"], 2200);
    EXPECT_EQ(header["ThucThu"], 2100);
    EXPECT_TRUE(body.contains("\"TenKhachHang\":\"XNK Đặt hàng tháng 03/2026\""));
    // The record kept by the wizard is the one sent.
    EXPECT_EQ(s._currentOrder->nguoiNhanHang, QString());
    EXPECT_EQ(s._currentOrder->thucThu, 2100);
    EXPECT_EQ(bodiesTo("/hotelchitietdonmoi").size(), 1);
}

TEST_F(EntrySubmitTest, SendingGoesOnWhenTheWizardCloses)
{
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0),
        sentLine("L2", QStringLiteral("Hai"), 1, 20, 0) });
    const RouteHandle route = nav->routeOf(wizard);
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/hoteldonhangmoi", Reply::text("OK").heldBy(gate));
    finalize(wizard)->completeButton()->click();
    // Once the header has arrived and its answer is held, the sending is certainly under way when
    // the route is closed.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hoteldonhangmoi").size() == 1; }));
    nav->close(route);
    ASSERT_FALSE(nav->isOpen(route));
    gate->open();
    // Both lines still go out, so the sending cannot depend on the wizard's widgets being alive.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hotelchitietdonmoi").size() == 2; }));
    // The dialogs of the sending have to go away without the wizard as well; on failure the name
    // of the one left on top is printed.
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }))
        << (topDialog() ? topDialog()->objectName().toStdString() : std::string("none"));
    EXPECT_EQ(nav->depth(), 1);
}

// The window's close button while the order goes out, held at its second
// line: the window stays, busy, until the header and all three lines are
// sent, then it closes by itself. The notice lies above "Đang gửi đơn hàng",
// which stays up (it refuses Escape).
TEST_F(EntrySubmitTest, AClosedWindowWaitsForTheHeaderAndEveryLine)
{
    // Has to be in place before the close is requested, as this is what makes the window wait for
    // running writes.
    vx::closeAfterRunningWrites(&window());
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0),
        sentLine("L2", QStringLiteral("Hai"), 1, 20, 0), sentLine("L3", QStringLiteral("Ba"), 1, 30, 0) });
    auto gate = std::make_shared<ReplyGate>();
    // The gate is captured by value, so the handler shares its ownership. L1 and L3 are answered
    // at once and only L2 is held.
    backend.on("POST", "/hotelchitietdonmoi", [gate](const RecordedRequest &r) {
        return r.body.contains("\"UID\":\"L2\"") ? Reply::text("OK").heldBy(gate) : Reply::text("OK");
    });
    FinalizeOrderDialog *dialog = finalize(wizard);
    ASSERT_TRUE(dialog);
    windowClick(dialog->completeButton());
    // A request is recorded on arrival, before its answer, so a count of 2 means that L1 is done
    // and L2 is waiting.
    ASSERT_TRUE(waitUntil([&] { return bodiesTo("/hotelchitietdonmoi").size() == 2; }));

    expectCloseWaitsFor(&window(), [&] {
        screenshot(&window(), "entry_close_waits_for_the_order");
        auto *progress = qobject_cast<SubmissionProgressDialog *>(topDialog());
        ASSERT_NE(progress, nullptr);
        // Only direct children are searched, because the notice has to belong to the progress
        // dialog itself to lie over its contents.
        auto *notice = progress->findChild<QWidget *>(
            QStringLiteral("vxEndingNotice"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(notice, nullptr) << "the notice lies beneath the progress dialog";
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(notice->geometry(), progress->rect());
        // childAt gives the topmost child at a point, so this shows that the notice covers the
        // dialog's own widgets and is not hidden under them.
        EXPECT_EQ(progress->childAt(progress->rect().center()), notice);
        screenshot(progress, "entry_close_notice_over_the_progress");
        // Opened last: from here on L2 is answered, L3 follows and the window can close.
        gate->open();
    });
    EXPECT_EQ(backend.requestsTo("/hoteldonhangmoi").size(), 1);
    const auto lines = bodiesTo("/hotelchitietdonmoi");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains("\"UID\":\"L3\""));
}

// A backend that takes the request and never answers: the sending ends
// after the silence limit with its failure message and its wait closes; the
// same action then works against a backend that answers.
TEST_F(EntrySubmitTest, ASilentBackendEndsTheSendingAndTheActionWorksAgain)
{
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0) });
    StallingServer dead(StallingServer::Stall::Silent);
    useSettings(QJsonObject { { "backend_url", dead.baseUrl() } });
    // A short limit, adjusted by scaledLimit, keeps the test from waiting out the usual one.
    http::setInactivityLimit(std::chrono::milliseconds(scaledLimit(1500)));
    windowClick(finalize(wizard)->completeButton());
    // Proves that the request did reach the server, the case in which the message must warn that
    // the order may have arrived.
    ASSERT_TRUE(waitUntil([&] { return dead.requestLines().size() == 1; }));
    EXPECT_EQ(finishingText(),
        QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: Hết thời gian chờ máy chủ trả lời (mã 5). "
                       "Yêu cầu có thể đã đến máy chủ; hãy kiểm tra trước khi gửi lại."));
    EXPECT_FALSE(qobject_cast<SubmissionProgressDialog *>(topDialog()));
    // The failed sending must no longer count as a running write, or a later close of the window
    // would wait for it.
    EXPECT_EQ(vx::runningWrites(), 0);

    // The limit is not tied to this wizard, so the short value is taken back before sending again
    // and before other tests run.
    http::setInactivityLimit({});
    useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
    windowClick(finalize(wizard)->completeButton());
    EXPECT_EQ(finishingText(), QStringLiteral("Đơn hàng đã được tạo thành công."));
    EXPECT_EQ(bodiesTo("/hotelchitietdonmoi").size(), 1);
}

// An answer that stops in its middle: a close of the window meanwhile ends
// the program once the stalled request has given up.
TEST_F(EntrySubmitTest, ACloseDuringAStalledAnswerEndsTheProgram)
{
    vx::closeAfterRunningWrites(&window());
    HSDonHangMoiScreen *wizard = newOrderWith({ sentLine("L1", QStringLiteral("Một"), 1, 10, 0) });
    StallingServer dead(StallingServer::Stall::MidBody);
    useSettings(QJsonObject { { "backend_url", dead.baseUrl() } });
    http::setInactivityLimit(std::chrono::milliseconds(scaledLimit(1500)));
    windowClick(finalize(wizard)->completeButton());
    ASSERT_TRUE(waitUntil([&] { return dead.requestLines().size() == 1; }));
    // The close comes while the answer is stalled. The window has to be visible directly
    // afterwards and may disappear only when the silence limit has ended the request.
    requestWindowClose(&window());
    EXPECT_TRUE(window().isVisible());
    ASSERT_TRUE(waitUntil([&] { return !window().isVisible(); }));
    EXPECT_EQ(vx::runningWrites(), 0);
    http::setInactivityLimit({});
}
