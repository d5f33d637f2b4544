// The order wizard's frame, customer step, details step and order header.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include "entry_hs/entry_hs_fixture.h"
#include "ui/day_calendar.h"
#include "ui/page_header.h"
#include "ui/wheel_rule.h"
#include "support/window_input.h"
#include "support/window_wheel.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

// Returns the value of the first row with this label. A label that isn't there gives "<missing>"
// rather than an empty string, because an empty value is itself a valid result: an edited order
// may carry an empty branch.
QString wizardRow(const QList<QPair<QString, QString>> &rows, const QString &label)
{
    for (const auto &[l, v] : rows)
        if (l == label)
            return v;
    return QStringLiteral("<missing>");
}

// Replaces the whole text of a line or multi-line input through its setter. No key events are sent
// and a validator would not be consulted, so text that typing would refuse still gets in. A null
// or other kind of widget is passed over silently, and a wrong input name then shows only in a
// later expectation.
void typeInto(QWidget *input, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(input))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(input))
        plain->setPlainText(text);
}

} // namespace

// Sets the step directly on the state of a wizard that is never pushed, then reads the title back.
// Editing has a title of its own for each of the three steps.
TEST_F(EntryHsTest, TitlesByStepAndMode)
{
    struct Case {
        bool edit;
        int step;
        QString title;
    };
    const QList<Case> cases { { false, 0, "Chọn khách hàng" }, { false, 1, "Thông tin đơn hàng" },
        { false, 2, "Thêm sản phẩm" }, { true, 0, "Sửa đơn hàng" },
        { true, 1, "Sửa thông tin đơn hàng" }, { true, 2, "Sửa sản phẩm" } };
    for (const Case &c : cases) {
        // The order number goes in only when editing; a new order starts with none.
        HSDonHangMoiScreen wizard(
            c.edit, c.edit ? std::optional<QString>("SG2-010324-11") : std::nullopt);
        // The loading flag is cleared by hand, since nothing here waits for a load to finish, and
        // the title wanted is that of a wizard at rest.
        wizard.state()._isLoading = false;
        wizard.state().setStep(c.step);
        EXPECT_EQ(wizard.header()->title(), c.title) << c.edit << " " << c.step;
    }
    // The header carries the wizard's gradient.
    HSDonHangMoiScreen wizard(false);
    EXPECT_TRUE(wizard.header()->styleSheet().contains("stop:0 #024965, stop:1 #03A6CF"));
}

// Follows one query through the search box, the state's query, the list of cards and the empty
// state, which have to change together.
TEST_F(EntryHsTest, CustomerStepSearchAndEmptyStates)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("12 Lê Lợi"),
                       QStringLiteral("028 1111"), QStringLiteral("0909 555")),
        customer("K2", QStringLiteral("Resort Biển Xanh"), QStringLiteral("Nha Trang")) });
    HSDonHangMoiScreen *wizard = openWizard();
    WizardView *view = wizard->view();
    EXPECT_EQ(view->customerCards()->rowCount(), 2);
    EXPECT_FALSE(view->searchClearShown());
    screenshot(&window(), "entry_customer_step");

    // This matches the second telephone of K1, "0909 555", which the card does not show: the
    // search reaches further than the visible text.
    view->customerSearch()->setText(QStringLiteral("0909"));
    EXPECT_EQ(view->customerCards()->rowCount(), 1);
    EXPECT_TRUE(view->searchClearShown());
    view->customerSearch()->setText(QStringLiteral("không có"));
    EXPECT_TRUE(view->customerEmpty()->isVisible());
    EXPECT_TRUE(view->clearFilterButton()->isVisible());
    // One click has to reset the box, the query in the state and the list. A query left in the
    // state would keep the list filtered under an empty box.
    view->clearFilterButton()->click();
    EXPECT_EQ(view->customerSearch()->text(), QString());
    EXPECT_EQ(wizard->state()._searchQuery, QString());
    EXPECT_EQ(view->customerCards()->rowCount(), 2);
    EXPECT_FALSE(view->customerEmpty()->isVisible());
    // The card shows name, address and the shown telephone.
    EXPECT_EQ(cardTexts(view->customerCards(), 0),
        QStringList({ "Khách sạn Hoa Sen", "12 Lê Lợi", "ĐT: 028 1111" }));
    // A customer without a telephone gets two lines, not a third one with a bare "ĐT:".
    EXPECT_EQ(cardTexts(view->customerCards(), 1), QStringList({ "Resort Biển Xanh", "Nha Trang" }));
}

// With no customers at all the empty state shows, but there is no filter to clear, so the button
// that clears it stays hidden.
TEST_F(EntryHsTest, EmptyCustomerTableShowsNoClearButton)
{
    HSDonHangMoiScreen *wizard = openWizard();
    EXPECT_TRUE(wizard->view()->customerEmpty()->isVisible());
    EXPECT_FALSE(wizard->view()->clearFilterButton()->isVisible());
}

// A forecast order replaces the customer's name by a text made from the signed-in user, while the
// uid, tax number, address and contacts remain those of the chosen customer. Both the state and
// the inputs of the details step are checked, as the values pass from one to the other.
TEST_F(EntryHsTest, ForecastOrderTakesTheUserBasedNameAndTheCustomersAddress)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("12 Lê Lợi"),
        QStringLiteral("028 1111"), QStringLiteral("0909 555"), QStringLiteral("0301234567")) });
    addContact(
        "K1", QStringLiteral("Trần Thu"), QStringLiteral("Quản lý buồng"), QStringLiteral("0903"));
    // This contact belongs to another customer and must not turn up in the list of one contact
    // expected below.
    addContact("K2", QStringLiteral("Người khác"));
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderForecast");
    const auto &s = wizard->state();
    EXPECT_EQ(s._orderType, QStringLiteral("Dự trù"));
    // Stops the test here if no customer was set, since reading through an empty optional is
    // undefined.
    ASSERT_TRUE(s._selectedKhachHang);
    EXPECT_EQ(s._selectedKhachHang->tenDuAn, QStringLiteral("Đơn đặt hàng dự trù của nv.sg"));
    EXPECT_EQ(s._selectedKhachHang->uid, QStringLiteral("K1"));
    EXPECT_EQ(s._selectedKhachHang->maSoThue, QStringLiteral("0301234567"));
    // The selected customer of a forecast carries no telephone. The number is found only in the
    // input's controller, checked a few lines below.
    EXPECT_EQ(s._selectedKhachHang->soDienThoai, std::nullopt);
    EXPECT_EQ(s._tenKhachHang2Controller, QStringLiteral("Đơn đặt hàng dự trù của nv.sg"));
    EXPECT_EQ(s._diaChiController, QStringLiteral("12 Lê Lợi"));
    EXPECT_EQ(s._diaChiGiaoHangController, QStringLiteral("12 Lê Lợi"));
    EXPECT_EQ(s._sdtKhachHangController, QStringLiteral("028 1111"));
    ASSERT_EQ(s._customerContacts.size(), 1);
    EXPECT_EQ(s._customerContacts[0].hoTen, QStringLiteral("Trần Thu"));
    // The details step shows what the customer step filled.
    auto *name2 = qobject_cast<QLineEdit *>(wizard->view()->detailInput("tenKhachHang2"));
    EXPECT_EQ(name2->text(), QStringLiteral("Đơn đặt hàng dự trù của nv.sg"));
    EXPECT_EQ(
        wizardRow(wizard->view()->shownHeaderRows(), "Trạng thái:"), QStringLiteral("Dự trù"));
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Thông tin đơn hàng"));
}

// Goes back and picks a second customer. What belongs to the customer (name, address, contacts) is
// replaced, even where it was edited by hand; what belongs to the order (the PO number, the drawn
// order number) stays.
TEST_F(EntryHsTest, ChoosingAnotherCustomerKeepsTheOtherDetails)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("12 Lê Lợi")),
        customer("K2", QStringLiteral("Resort Biển Xanh"), QStringLiteral("Nha Trang"),
            QStringLiteral("0258")) });
    addContact("K2", QStringLiteral("Lê Văn B"));
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    // Kept for comparison after the second choice, which must show the same number.
    const QString number = wizard->state()._drawnSoPhieu.value_or(QString());
    typeInto(wizard->view()->detailInput("soPO"), QStringLiteral("PO-77"));
    // A hand-made change to the address, there to be overwritten: the second customer brings "Nha
    // Trang" with it.
    typeInto(wizard->view()->detailInput("diaChi"), QStringLiteral("sửa tay"));
    wizard->view()->backButton()->click();
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Chọn khách hàng"));
    chooseCustomer(wizard, 1, "orderQuote");
    const auto &s = wizard->state();
    EXPECT_EQ(s._orderType, QStringLiteral("Báo giá"));
    EXPECT_EQ(s._soPOController, QStringLiteral("PO-77"));
    EXPECT_EQ(s._diaChiController, QStringLiteral("Nha Trang"));
    EXPECT_EQ(s._tenKhachHang2Controller, QStringLiteral("Resort Biển Xanh"));
    // The first customer has no contacts and the second has one, so a size of 1 means that the
    // list was loaded again for the new choice.
    ASSERT_EQ(s._customerContacts.size(), 1);
    // The number was drawn once, the first time the step showed.
    EXPECT_EQ(wizardRow(wizard->view()->shownHeaderRows(), "Số phiếu:"), number);
    EXPECT_EQ(qobject_cast<QLineEdit *>(wizard->view()->detailInput("soPO"))->text(),
        QStringLiteral("PO-77"));
}

// Losing the contacts must not block the order: the error is reported in the snack bar, the list
// stays empty and the wizard still moves on to the details.
TEST_F(EntryHsTest, FailedContactQueryStillReachesTheDetails)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    HSDonHangMoiScreen *wizard = openWizard();
    // The table is dropped only after the wizard has opened, so the customer list is already there
    // and the failure falls on the contact query made by the choice.
    raw().execute("DROP TABLE KhachHangContact");
    chooseCustomer(wizard, 0, "orderNormal");
    EXPECT_TRUE(wizard->state()._customerContacts.isEmpty());
    // Only the start of the message is compared, because the error's own text follows it.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith(
        QStringLiteral("Lỗi khi tải dữ liệu liên hệ khách hàng: ")))
        << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(wizard->state()._currentStep, 1);
}

// A number is the user's prefix, the day as ddMMyy and a two-digit suffix, so suffix 47 on 5 March
// 2024 gives SG2-050324-47. Suffixes are drawn until one is free, and the result then stays with
// the wizard through later visits to the details step.
TEST_F(EntryHsTest, OrderNumberIsDrawnOnceAndNeverRepeatsAStoredOne)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    addOrder({ { "soPhieu", "SG2-050324-10" }, { "trangThai", "Gửi" } });
    // 10 is stored, 47 is free.
    random->suffix(10);
    // The queue is read in order: 10 gives SG2-050324-10, which is stored already, so the draw is
    // repeated and 47 is taken.
    random->suffix(47);
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    EXPECT_EQ(
        wizardRow(wizard->view()->shownHeaderRows(), "Số phiếu:"), QStringLiteral("SG2-050324-47"));
    wizard->view()->backButton()->click();
    // Queued as a trap: a second draw on the way forward would show SG2-050324-55 instead of the
    // number already held.
    random->suffix(55);
    chooseCustomer(wizard, 0, "orderQuote");
    EXPECT_EQ(
        wizardRow(wizard->view()->shownHeaderRows(), "Số phiếu:"), QStringLiteral("SG2-050324-47"));
    wizard->view()->continueButton()->click();
    ASSERT_TRUE(wizard->state()._currentOrder);
    // The order that is built carries the number the header showed; building it does not draw
    // another.
    EXPECT_EQ(wizard->state()._currentOrder->soPhieu, QStringLiteral("SG2-050324-47"));

    // A second wizard of the same run does not hand out 47 again.
    nav->pop();
    // 55 was never drawn: the number is not drawn again on the way back.
    random->pairs.clear();
    // The leftover 55 had to go first, as it is free and would have been taken at once. Now 47 is
    // drawn and refused, and 12 becomes the number.
    random->suffix(47);
    random->suffix(12);
    HSDonHangMoiScreen *second = openWizard();
    chooseCustomer(second, 0, "orderNormal");
    EXPECT_EQ(second->state()._drawnSoPhieu, QStringLiteral("SG2-050324-12"));
}

// Compares the complete list, so the order of the rows and their labels count as well as the
// values. A user found in neither table gets the prefix 9999 and the branch HN, where the usual
// user of these tests gets SG2 and SG.
TEST_F(EntryHsTest, HeaderRowsOfANewOrder)
{
    signIn(QStringLiteral("an.nguyen")); // in neither table
    addCustomers(
        { customer("K1", QStringLiteral("Kho Nội Bộ Q7"), {}, {}, {}, QStringLiteral("0311")) });
    random->suffix(33);
    HSDonHangMoiScreen *wizard = openWizard();
    // The choice is an ordinary order, yet for this customer the status row reads "Xuất Nội bộ"
    // and not the "Chưa xong" that the other ordinary orders get.
    chooseCustomer(wizard, 0, "orderNormal");
    const QList<QPair<QString, QString>> expected { { "Số phiếu:", "9999-050324-33" },
        { "Người tạo:", "an.nguyen" }, { "Ngày:", "2024-03-05" },
        { "Tên khách hàng:", "Kho Nội Bộ Q7" }, { "MST:", "0311" }, { "Thời gian đặt hàng:", "HN" },
        { "Trạng thái:", "Xuất Nội bộ" } };
    EXPECT_EQ(wizard->view()->shownHeaderRows(), expected);
    screenshot(&window(), "entry_details_step");
}

// A wheel notch over a combo box must move the page around it and not change the choice. A plain
// QComboBox may step to another item under the wheel, which would alter an order while the user
// merely scrolls.
TEST_F(EntryHsTest, TheWheelOverTheDetailsScrollsThemAndLeavesTheChoicesAsTheyWere)
{
    vx::ui::installWheelRule(qApp);
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("12 Lê Lợi"),
        QStringLiteral("028 1111"), {}, QStringLiteral("0301")) });
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    // A low window makes the details taller than the page. Without that there is nothing to
    // scroll, and the check of the scroll bar's maximum below stops the test.
    window().resize(800, 420);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto *box = wizard->findChild<QComboBox *>("detail_tapKH");
    ASSERT_NE(box, nullptr);
    QScrollArea *page = nullptr;
    // Climbs from the box to the nearest scroll area around it; the loop ends as soon as one is
    // found or the parents run out.
    for (QWidget *w = box->parentWidget(); w && !page; w = w->parentWidget())
        page = qobject_cast<QScrollArea *>(w);
    ASSERT_NE(page, nullptr);
    page->ensureWidgetVisible(box);
    // Lets the pending layout and scrolling finish, so that the position read next is the settled
    // one.
    QCoreApplication::processEvents();
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QString before = box->currentText();
    const int at = bar->value();
    // The notch goes down unless the page already stands at its end, where a downward notch would
    // move nothing and the last check would fail for the wrong reason. At the end it goes up
    // instead.
    vx::test::wheelNotch(box, {}, at == bar->maximum() ? 1 : -1);
    EXPECT_EQ(box->currentText(), before);
    EXPECT_NE(bar->value(), at);
}

// Fills the details, presses continue and checks the header of the order field by field: typed
// text, the customer's data, defaults and the fields that have no value yet.
TEST_F(EntryHsTest, NewOrderHeaderFromTheDetails)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen"), QStringLiteral("12 Lê Lợi"),
        QStringLiteral("028 1111"), {}, QStringLiteral("0301")) });
    random->suffix(21);
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    WizardView *view = wizard->view();
    // The spaces around the text are deliberate: it must reach the order untrimmed.
    typeInto(view->detailInput("soPO"), QStringLiteral("  PO 9 "));
    typeInto(view->detailInput("ghiChu"), QStringLiteral("dòng 1\ndòng 2"));
    typeInto(view->detailInput("giaNet"), QStringLiteral("1.500.000"));
    typeInto(view->detailInput("thoiGianVietHoaDon"), QString());
    view->customerGroupBox()->setCurrentIndex(2);
    // setCurrentIndex does not emit textActivated, which Qt reserves for a choice made by the
    // user, so the signal is sent by hand to let the wizard take the new group over.
    Q_EMIT view->customerGroupBox()->textActivated(view->customerGroupBox()->currentText());
    // Time moves on before the press, so that a time kept from the opening of the wizard can be
    // told from the time at which the order is built.
    clock->advance(1000);
    view->continueButton()->click();
    const auto &s = wizard->state();
    ASSERT_TRUE(s._currentOrder);
    // Refers into the state's own order, so it is read only while that order stands and not after
    // the wait at the end.
    const data::DonHangModel &o = *s._currentOrder;
    EXPECT_EQ(o.soPhieu, QStringLiteral("SG2-050324-21"));
    EXPECT_EQ(o.nguoiTao, QStringLiteral("nv.sg"));
    EXPECT_EQ(o.ngay, QStringLiteral("2024-03-05"));
    EXPECT_EQ(o.tenKhachHang, QStringLiteral("Khách sạn Hoa Sen"));
    EXPECT_EQ(o.mst, QStringLiteral("0301"));
    EXPECT_EQ(o.sdtKhachHang, QStringLiteral("028 1111"));
    EXPECT_EQ(o.soPO, QStringLiteral("  PO 9 "));
    EXPECT_EQ(o.ghiChu, QStringLiteral("dòng 1\ndòng 2"));
    // "1.500.000" is not a plain whole number, so the price is left out altogether rather than cut
    // to 1 or read as 1500000.
    EXPECT_EQ(o.giaNet, std::nullopt);
    // An input left empty becomes an absent value, not an empty string; the same holds for the
    // contact name that was never filled in.
    EXPECT_EQ(o.thoiGianVietHoaDon, std::nullopt);
    EXPECT_EQ(o.tenNguoiGiaoDich, std::nullopt);
    EXPECT_EQ(o.tapKH, QStringLiteral("KH Lẻ"));
    EXPECT_EQ(o.phuongThucThanhToan, QStringLiteral("Chuyển khoản"));
    EXPECT_EQ(o.thanhToanSauNhanHangXNgay, 40);
    EXPECT_EQ(o.datCocSauXNgay, 0);
    EXPECT_EQ(o.thoiGianDatHang, QStringLiteral("SG"));
    // The requested day starts out a week after today: 5 March plus 7 days is 12 March.
    EXPECT_EQ(o.ngayYeuCauGiao, QStringLiteral("2024-03-12"));
    EXPECT_EQ(o.thoiGianCapNhatTrangThai, QStringLiteral("2024-03-05 10:15:31"));
    // On a new order both times come from the same moment.
    EXPECT_EQ(o.thoiGianCapNhatMoiNhat, o.thoiGianCapNhatTrangThai);
    EXPECT_EQ(o.phuongThucGiaoHang, QStringLiteral("VXGROUP"));
    EXPECT_EQ(o.trangThai, QStringLiteral("Chưa xong"));
    // The total, the delivery day and the stock slip are not known at this step and stay absent
    // instead of being zero or empty.
    EXPECT_EQ(o.tongTien, std::nullopt);
    EXPECT_EQ(o.ngaySeGiao, std::nullopt);
    EXPECT_EQ(o.phieuXuatKho, std::nullopt);
    EXPECT_EQ(o.tenKhachHang2, QStringLiteral("Khách sạn Hoa Sen"));
    EXPECT_EQ(s._currentStep, 2);
    // The step changes at once but loading goes on, so the title is read only when that has ended.
    ASSERT_TRUE(waitUntil([&] { return !s._isLoading; }));
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Thêm sản phẩm"));
}

// Checks the price on two levels: first how the order reads whatever text the state holds, then
// what the input lets through when keys are typed.
TEST_F(EntryHsTest, NetPriceReadsOnlyWholeNumbers)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    struct Case {
        QString text;
        std::optional<qint64> net;
    };
    for (const Case &c : QList<Case> { { "1.500.000", std::nullopt }, { "1,500,000", std::nullopt },
             { "abc", std::nullopt }, { "", std::nullopt }, { "1500000", 1500000 },
             { "-20", -20 } }) {
        // Written past the input, which would refuse some of these texts. At this level "-20" is a
        // whole number and is accepted.
        wizard->state()._giaNetController = c.text;
        wizard->state()._createOrder();
        EXPECT_EQ(wizard->state()._currentOrder->giaNet, c.net) << c.text.toStdString();
        // Building the order leaves the details step, so each round returns to it; the typing
        // further down needs its input as well.
        wizard->state().setStep(1);
    }
    // Typed through the window the field takes digits only: letters and the
    // dots of money as it is written elsewhere are refused with their reason,
    // so the price goes out as the number the user meant.
    auto *net = qobject_cast<QLineEdit *>(wizard->view()->detailInput(QStringLiteral("giaNet")));
    ASSERT_TRUE(net);
    net->clear();
    QWindow *window = wizard->window()->windowHandle();
    // The keys are sent to the window and reach whichever widget has the focus, so the input must
    // have it first.
    net->setFocus();
    typeKeys(QStringLiteral("abc"), window);
    EXPECT_EQ(net->text(), QString());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    typeKeys(QStringLiteral("1.500.000"), window);
    // Each refused dot is dropped by itself and the digits around it stay, so nine typed keys
    // leave the seven digits 1500000.
    EXPECT_EQ(net->text(), QStringLiteral("1500000"));
    wizard->state()._createOrder();
    EXPECT_EQ(wizard->state()._currentOrder->giaNet, 1500000);
    // Without a customer nothing is built.
    HSDonHangMoiScreen bare(false);
    bare.state()._createOrder();
    EXPECT_FALSE(bare.state()._currentOrder);
    EXPECT_EQ(bare.state()._currentStep, 0);
}

// Header and rebuilt order must come from the stored order, not from the signed-in user, today's
// date or the selected customer. Each of these would give something else here, so a value taken
// from the wrong source shows up.
TEST_F(EntryHsTest, EditedOrderKeepsItsOwnFields)
{
    struct Case {
        std::optional<QString> branch;
        std::optional<QString> status;
        QString wantBranch;
        QString wantStatus;
    };
    // An absent branch or status takes the default, but a stored empty string is a value and is
    // kept: the third case expects an empty branch, not "SG".
    const QList<Case> cases { { std::nullopt, std::nullopt, "SG", "Chưa xong" },
        { QString("NT"), QString("Gửi"), "NT", "Gửi" },
        { QString(""), QString("Duyệt"), "", "Duyệt" } };
    for (const Case &c : cases) {
        HSDonHangMoiScreen wizard(true, QStringLiteral("1312-010324-15"));
        auto &s = wizard.state();
        data::DonHangModel stored;
        stored.soPhieu = QStringLiteral("1312-010324-15");
        stored.nguoiTao = QStringLiteral("kho.hn");
        stored.ngay = QStringLiteral("2024-03-01");
        stored.tenKhachHang = QStringLiteral("Đơn đặt hàng dự trù của kho.hn");
        stored.mst = QStringLiteral("0999");
        stored.thoiGianDatHang = c.branch;
        stored.trangThai = c.status;
        // The order is put straight into the state in place of a load, and the step is set only
        // afterwards so that the details show it.
        s._existingOrder = stored;
        // The loader's fallback customer: the first stored one.
        s._selectedKhachHang = customer(
            "K9", QStringLiteral("Khách sạn đầu bảng"), {}, {}, {}, QStringLiteral("0111"));
        s._isLoading = false;
        s.setStep(1);
        const auto rows = wizard.view()->shownHeaderRows();
        EXPECT_EQ(wizardRow(rows, "Số phiếu:"), QStringLiteral("1312-010324-15"));
        EXPECT_EQ(wizardRow(rows, "Người tạo:"), QStringLiteral("kho.hn"));
        EXPECT_EQ(wizardRow(rows, "Ngày:"), QStringLiteral("2024-03-01"));
        EXPECT_EQ(
            wizardRow(rows, "Tên khách hàng:"), QStringLiteral("Đơn đặt hàng dự trù của kho.hn"));
        EXPECT_EQ(wizardRow(rows, "MST:"), QStringLiteral("0999"));
        EXPECT_EQ(wizardRow(rows, "Thời gian đặt hàng:"), c.wantBranch);
        EXPECT_EQ(wizardRow(rows, "Trạng thái:"), c.wantStatus);
        s._createOrder();
        ASSERT_TRUE(s._currentOrder);
        const data::DonHangModel &o = *s._currentOrder;
        EXPECT_EQ(o.soPhieu, stored.soPhieu);
        EXPECT_EQ(o.nguoiTao, stored.nguoiTao);
        EXPECT_EQ(o.ngay, stored.ngay);
        EXPECT_EQ(o.thoiGianDatHang, c.wantBranch);
        EXPECT_EQ(o.trangThai, c.wantStatus);
        EXPECT_EQ(o.tenKhachHang, stored.tenKhachHang);
        EXPECT_EQ(o.mst, stored.mst);
        // An edited order has its number already, so none may be drawn.
        EXPECT_FALSE(s._drawnSoPhieu);
    }
}

// The order's customer, "Khách cũ", is not among the stored ones. Until the user picks somebody,
// the order keeps its own name and tax number; after a pick it takes both from the picked
// customer, while the order number never changes.
TEST_F(EntryHsTest, EditedOrderTakesACustomerPickedOnTheFirstStep)
{
    addCustomers(
        { customer("K1", QStringLiteral("Resort Biển Xanh"), {}, {}, {}, QStringLiteral("0222")) });
    addOrder({ { "soPhieu", "SG2-010324-15" }, { "tenKhachHang", "Khách cũ" }, { "mst", "0999" } });
    HSDonHangMoiScreen *wizard = openWizard(true, QStringLiteral("SG2-010324-15"));
    // The loader moves the wizard to the details by itself; pressing continue before that would
    // act on an order not yet there.
    ASSERT_TRUE(waitUntil([&] { return wizard->state()._currentStep == 1; }));
    // Unchanged, the edit keeps the order's own customer, not the fallback.
    wizard->view()->continueButton()->click();
    EXPECT_EQ(wizard->state()._currentOrder->tenKhachHang, QStringLiteral("Khách cũ"));
    EXPECT_EQ(wizard->state()._currentOrder->mst, QStringLiteral("0999"));
    wizard->state().setStep(0);
    // This picks K1, the only stored customer and so also the loader's fallback. What counts is
    // therefore that the user made a choice, not that the selected customer differs from before.
    chooseCustomer(wizard, 0, "orderNormal");
    wizard->view()->continueButton()->click();
    EXPECT_EQ(wizard->state()._currentOrder->tenKhachHang, QStringLiteral("Resort Biển Xanh"));
    EXPECT_EQ(wizard->state()._currentOrder->mst, QStringLiteral("0222"));
    EXPECT_EQ(wizard->state()._currentOrder->soPhieu, QStringLiteral("SG2-010324-15"));
}

// Types into the two day fields key by key, and checks that the shown text and the count in the
// state agree before both reach the order.
TEST_F(EntryHsTest, DayCountsFallBackToTheirDefaults)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    QLineEdit *pay = wizard->view()->paymentDaysField();
    QLineEdit *deposit = wizard->view()->depositDaysField();
    EXPECT_EQ(pay->text(), QStringLiteral("40"));
    EXPECT_EQ(deposit->text(), QStringLiteral("0"));
    struct Case {
        QLineEdit *field;
        QString typed;
        QString shown;
        qint64 stored;
    };
    pay->setFocus();
    // Clearing the field shows 40 again.
    pay->selectAll();
    // With the whole text selected, one key empties the field, which then returns to its default
    // in the text and in the state.
    QTest::keyClick(pay, Qt::Key_Backspace);
    EXPECT_EQ(pay->text(), QStringLiteral("40"));
    EXPECT_EQ(wizard->state()._thanhToanSauNhanHangXNgay, 40);
    pay->selectAll();
    // Zero is a proper count and must not be taken for an empty field, which would bring 40 back.
    QTest::keyClicks(pay, QStringLiteral("0"));
    EXPECT_EQ(pay->text(), QStringLiteral("0"));
    EXPECT_EQ(wizard->state()._thanhToanSauNhanHangXNgay, 0);
    pay->selectAll();
    // The selection makes the typed digits replace the old text. The state has the new count
    // without Enter or a change of focus.
    QTest::keyClicks(pay, QStringLiteral("15"));
    EXPECT_EQ(wizard->state()._thanhToanSauNhanHangXNgay, 15);
    deposit->setFocus();
    deposit->selectAll();
    // Puts a marker in the snack bar, so that the message expected below can come only from the
    // refused letters and not from something shown earlier.
    nav->showSnackBar(QStringLiteral("-"));
    QTest::keyClicks(deposit, QStringLiteral("ab"));
    // The refused letters do not delete the selected text either: the 0 is still there.
    EXPECT_EQ(deposit->text(), QStringLiteral("0"));
    EXPECT_EQ(wizard->state()._datCocSauXNgay, 0);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    deposit->selectAll();
    QTest::keyClicks(deposit, QStringLiteral("7"));
    EXPECT_EQ(wizard->state()._datCocSauXNgay, 7);
    wizard->view()->continueButton()->click();
    EXPECT_EQ(wizard->state()._currentOrder->thanhToanSauNhanHangXNgay, 15);
    EXPECT_EQ(wizard->state()._currentOrder->datCocSauXNgay, 7);
}

// Goes through both pickers, one for the person dealt with and one for the recipient. Each writes
// only its own inputs, and each pick replaces all of them, so no telephone of an earlier contact
// is left beside a new name.
TEST_F(EntryHsTest, ContactPickersFillAndClearTheirInputs)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")),
        customer("K2", QStringLiteral("Không liên hệ")) });
    addContact(
        "K1", QStringLiteral("Trần Thu"), QStringLiteral("Quản lý buồng"), QStringLiteral("0903"));
    addContact("K1", QStringLiteral("Phạm Minh"));
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    auto &s = wizard->state();
    wizard->view()->showContactSelectionDialog();
    auto *dialog = waitForDialog<ui::BarrierDialog>();
    ASSERT_TRUE(dialog);
    auto *rows = dialog->findChild<QListWidget *>("contactRows");
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("Trần Thu\nQuản lý buồng\nĐT: 0903"));
    // Missing parts are left out of the row; a contact with just a name has a single line.
    EXPECT_EQ(rows->item(1)->text(), QStringLiteral("Phạm Minh"));
    screenshot(dialog, "entry_contact_picker");
    // The signal is emitted directly in place of a mouse click on the row.
    Q_EMIT rows->itemClicked(rows->item(0));
    EXPECT_EQ(s._tenNguoiGiaoDichController, QStringLiteral("Trần Thu"));
    EXPECT_EQ(s._boPhanGiaoDichController, QStringLiteral("Quản lý buồng"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(wizard->view()->detailInput("sdtNguoiGiaoDich"))->text(),
        QStringLiteral("0903"));
    // The old dialog must be gone before the next one opens, or the search for a dialog could find
    // the closing one.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // A contact with only a name empties the other two.
    wizard->view()->showContactSelectionDialog();
    dialog = waitForDialog<ui::BarrierDialog>();
    rows = dialog->findChild<QListWidget *>("contactRows");
    Q_EMIT rows->itemClicked(rows->item(1));
    EXPECT_EQ(s._boPhanGiaoDichController, QString());
    EXPECT_EQ(s._sdtNguoiGiaoDichController, QString());
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    wizard->view()->showRecipientContactSelectionDialog();
    dialog = waitForDialog<ui::BarrierDialog>();
    rows = dialog->findChild<QListWidget *>("contactRows");
    Q_EMIT rows->itemClicked(rows->item(0));
    // The recipient picker fills a name and a telephone. The first picker's inputs are not
    // touched, as the last check of this test shows.
    EXPECT_EQ(s._nguoiNhanHangController, QStringLiteral("Trần Thu"));
    EXPECT_EQ(s._sdtNguoiNhanHangController, QStringLiteral("0903"));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // A customer without contacts: the text, and "Tự nhập" still empties.
    wizard->view()->backButton()->click();
    chooseCustomer(wizard, 1, "orderNormal");
    wizard->view()->showRecipientContactSelectionDialog();
    dialog = waitForDialog<ui::BarrierDialog>();
    ASSERT_TRUE(dialog->findChild<QLabel *>("noContacts"));
    dialog->findChild<QPushButton *>("contactManual")->click();
    EXPECT_EQ(s._nguoiNhanHangController, QString());
    EXPECT_EQ(s._sdtNguoiNhanHangController, QString());
    // The name picked in the first dialog has survived the recipient's picks, the emptying and
    // even the change of customer.
    EXPECT_EQ(s._tenNguoiGiaoDichController, QStringLiteral("Phạm Minh"));
}

// The dialog offers today up to the same day next year. A day clicked in it is provisional: cancel
// drops it, and only the choose button hands it to the state and to the button's text.
TEST_F(EntryHsTest, CalendarOffersTodayToAYearAhead)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    EXPECT_EQ(wizard->view()->requestedDateButton()->text(), QStringLiteral("12/03/2024"));
    wizard->view()->requestedDateButton()->click();
    auto *dialog = waitForDialog<ui::BarrierDialog>();
    ASSERT_TRUE(dialog);
    auto *calendar = dialog->findChild<ui::DayCalendar *>("requestedDateCalendar");
    EXPECT_EQ(calendar->firstDay(), QDate(2024, 3, 5));
    EXPECT_EQ(calendar->lastDay(), QDate(2025, 3, 5));
    screenshot(dialog, "entry_calendar");
    Q_EMIT calendar->daySelected(QDate(2024, 3, 20), QDate(2024, 3, 20));
    dialog->findChild<QPushButton *>("dateCancel")->click();
    // 20 March was selected but then cancelled, so the default of 12 March remains.
    EXPECT_EQ(wizard->state()._ngayYeuCauGiao.date(), QDate(2024, 3, 12));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    wizard->view()->requestedDateButton()->click();
    dialog = waitForDialog<ui::BarrierDialog>();
    calendar = dialog->findChild<ui::DayCalendar *>("requestedDateCalendar");
    Q_EMIT calendar->daySelected(QDate(2024, 4, 1), QDate(2024, 4, 1));
    dialog->findChild<QPushButton *>("dateChoose")->click();
    EXPECT_EQ(wizard->state()._ngayYeuCauGiao.date(), QDate(2024, 4, 1));
    EXPECT_EQ(wizard->view()->requestedDateButton()->text(), QStringLiteral("01/04/2024"));
}

// Loads a stored order with its customer, contacts and items, and checks both the values taken
// over and the defaults that stand in for absent ones.
TEST_F(EntryHsTest, EditOpensOnTheDetailsWithTheStoredOrder)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn đầu bảng"), {}, {}, {},
                       QStringLiteral("0111")),
        customer("K2", QStringLiteral("Resort Biển Xanh"), {}, {}, {}, QStringLiteral("0222")) });
    addContact("K2", QStringLiteral("Lê Văn B"));
    // The name is that of K2 but the tax number is not, and K2 is not the first customer. Finding
    // uid K2 below thus shows a match by name, while the header goes on showing the order's own
    // tax number.
    addOrder({ { "soPhieu", "SG2-010324-15" }, { "nguoiTao", "kho.hn" }, { "ngay", "2024-03-01" },
        { "tenKhachHang", "Resort Biển Xanh" }, { "mst", "0222-cu" }, { "soPO", "PO-1" },
        { "giaNet", 1500000 }, { "thanhToanSauNhanHangXNgay", QVariant() }, { "datCocSauXNgay", 3 },
        { "ngayYeuCauGiao", "2024-02-20" }, { "tapKH", "KH Lẻ" }, { "trangThai", "Gửi" },
        { "thoiGianDatHang", "NT" }, { "tenKhachHang2", "Biển Xanh" } });
    // The second item's amount of 400 is not quantity times price, which would be 200. The total
    // must therefore add the stored amounts and taxes: 200 + 10 + 400 + 20 = 630, where
    // recomputing would give 430.
    for (int i = 1; i <= 2; ++i)
        run(db().insert(QStringLiteral("chitietdon"),
            data::ColumnMap { { "uid", QString("CT-%1").arg(i) }, { "soPhieu", "SG2-010324-15" },
                { "tenHang", "Khăn" }, { "soLuongYeuCau", 2.0 }, { "donGia", 100 },
                { "thanhTien", 200 * i }, { "vat", 10 * i } }));
    HSDonHangMoiScreen *wizard = openWizard(true, QStringLiteral("SG2-010324-15"));
    const auto &s = wizard->state();
    ASSERT_TRUE(waitUntil([&] { return s._currentStep == 1; }));
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Sửa thông tin đơn hàng"));
    EXPECT_EQ(s._selectedKhachHang->uid, QStringLiteral("K2"));
    EXPECT_EQ(s._customerContacts.size(), 1);
    EXPECT_EQ(s._soPOController, QStringLiteral("PO-1"));
    // The price comes back as bare digits, the one form that is read again as a number when the
    // order is built.
    EXPECT_EQ(s._giaNetController, QStringLiteral("1500000"));
    // The stored count is null and gives the default of 40, while the stored 3 of the deposit is
    // kept.
    EXPECT_EQ(s._thanhToanSauNhanHangXNgay, 40);
    EXPECT_EQ(s._datCocSauXNgay, 3);
    EXPECT_EQ(s._tapKH, QStringLiteral("KH Lẻ"));
    // The order was stored without this field, so the input starts with its default text.
    EXPECT_EQ(s._thoiGianVietHoaDonController, QStringLiteral("Hoá đơn viết ngay khi giao hàng"));
    // A day before today is kept as stored, though the calendar of a new order starts at today.
    EXPECT_EQ(s._ngayYeuCauGiao.date(), QDate(2024, 2, 20));
    EXPECT_EQ(s._orderItems.size(), 2);
    EXPECT_EQ(s._tongCong, 630);
    const auto rows = wizard->view()->shownHeaderRows();
    EXPECT_EQ(wizardRow(rows, "Số phiếu:"), QStringLiteral("SG2-010324-15"));
    EXPECT_EQ(wizardRow(rows, "Trạng thái:"), QStringLiteral("Gửi"));
    EXPECT_EQ(wizardRow(rows, "MST:"), QStringLiteral("0222-cu"));
    EXPECT_EQ(wizard->view()->requestedDateButton()->text(), QStringLiteral("20/02/2024"));
    // "Chọn" without a click keeps a date before today.
    wizard->view()->requestedDateButton()->click();
    auto *dialog = waitForDialog<ui::BarrierDialog>();
    dialog->findChild<QPushButton *>("dateChoose")->click();
    EXPECT_EQ(s._ngayYeuCauGiao.date(), QDate(2024, 2, 20));
}

// A failed load reports the error and removes the wizard by itself, leaving the user on the page
// below.
TEST_F(EntryHsTest, EditOfAMissingOrderClosesTheWizard)
{
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
    // Created on the heap because closing destroys it. From the push on only the guarded pointer
    // is used, which turns null on deletion, whereas the plain one would dangle.
    auto *wizard = new HSDonHangMoiScreen(true, QStringLiteral("KHONG-CO"));
    QPointer<HSDonHangMoiScreen> guard(wizard);
    nav->push(wizard);
    ASSERT_TRUE(waitUntil([&] { return guard.isNull(); }));
    EXPECT_EQ(nav->lastSnackBarText(),
        QStringLiteral("Lỗi khi tải đơn hàng: Exception: Không tìm thấy đơn hàng"));
    EXPECT_EQ(nav->depth(), 1);
}

// A customer without a uid gets the contacts stored under an empty key. The contact of K1 is there
// to show that a missing uid does not mean everybody's contacts.
TEST_F(EntryHsTest, CustomerWithoutIdTakesTheContactsWithAnEmptyDepartment)
{
    data::KhachHangModel noId;
    noId.tenDuAn = QStringLiteral("Khách lẻ");
    addCustomers({ noId });
    addContact(QString(), QStringLiteral("Liên hệ chung"));
    addContact(QStringLiteral("K1"), QStringLiteral("Của K1"));
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderQuote");
    ASSERT_EQ(wizard->state()._customerContacts.size(), 1);
    EXPECT_EQ(wizard->state()._customerContacts[0].hoTen, QStringLiteral("Liên hệ chung"));
    EXPECT_EQ(
        wizardRow(wizard->view()->shownHeaderRows(), "Trạng thái:"), QStringLiteral("Báo giá"));
}

// The list measures each shape of card once: every row, whatever its shape
// and neighbours, is as tall as its own card's parts at every width and
// font (a wrapping title measured for itself).
TEST_F(EntryHsTest, CardHeightsFollowEachCardsPartsAtEveryWidthAndFont)
{
    CardList list;
    list.setBottomRoom(40);
    const QString longTitle = QStringLiteral("Khách sạn Hoa Sen có một cái tên rất dài để xuống dòng ở khung hẹp");
    // Each property repeats with its own period, so neighbours differ in shape. With 35 rows, 5
    // times 7, every pairing of wrapping and title size occurs: row 34 has both the long title and
    // size 18, besides one line and a button.
    const auto rowOf = [&](int i) {
        CardRow row;
        row.title = i % 5 == 4 ? longTitle : QStringLiteral("Khách %1").arg(i);
        row.titleWraps = i % 5 == 4;
        row.titleSize = i % 7 == 6 ? 18 : 15;
        for (int l = 0; l < i % 3; ++l)
            row.lines << QStringLiteral("dòng %1").arg(l);
        row.hasPicture = i % 4 == 1;
        if (i % 2 == 0)
            row.buttons << CardButton { QStringLiteral("Tạo đơn"), {}, Qt::blue, true, {} };
        return row;
    };
    constexpr int Rows = 35;
    list.setRows(Rows, rowOf);
    // The same list goes through all four pairs of width and font, so a height remembered from an
    // earlier pair and not measured anew would show as a mismatch.
    for (int width : { 900, 320 }) {
        for (int px : { 13, 19 }) {
            QFont f = list.font();
            f.setPixelSize(px);
            list.setFont(f);
            list.resize(width, 600);
            list.show();
            // Lays the rows out at once instead of at some later event, so the heights read below
            // belong to the new width and font. The cast makes the call through the base class,
            // where it is public.
            static_cast<QAbstractItemView &>(list).doItemsLayout();
            QCoreApplication::processEvents();
            for (int i = 0; i < Rows; ++i) {
                list.scrollTo(list.model()->index(i, 0));
                const QRect cell = list.visualRect(list.model()->index(i, 0));
                // The space below the list is part of the last row's cell, so row 34 is expected
                // to be 40 taller than its card and gap.
                const int room = i == Rows - 1 ? 40 : 0;
                EXPECT_EQ(cell.height(), list.cardRect(i).height() + CardList::Gap + room)
                    << "row " << i << " at " << width << " px, font " << px;
            }
        }
    }
}
