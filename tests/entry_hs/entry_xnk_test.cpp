// The purchase-order wizard: approved forecast orders, the choice and its
// search, the order made from them, its goods step and line editor.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/http.h"
#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/hs_donhangxnk.h"
#include "hotel/entry/order_goods_view.h"
#include "support/fake_backend.h"
#include "ui/page_header.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

// Drives the wizard through its real widgets against the fixture's database, a fixed clock,
// scripted random draws and a fake HTTP backend. A test first writes forecast orders and lines,
// then opens the wizard, since the list is read on opening, chooses cards and presses the create
// button, which leads from the selection step to the goods step. Reads finish asynchronously, so
// the helpers wait for the loading flag to fall before anything is checked. Expected values are
// then read both from the wizard's state and from its widgets.
class EntryXnkTest : public EntryHsTest {
protected:
    void SetUp() override
    {
        EntryHsTest::SetUp();
        // Staff rows hold a user key, a number prefix and a branch. The key "nv.sg" contains "sg",
        // so the narrower row stands first; the creator nv.sg must end up with SG2, not SG3.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "hotelXnkStaffCodes",
                QJsonArray { QJsonArray { "kho.dn", "DN", "DN" },
                    QJsonArray { "nv.sg", "SG2", "SG" }, QJsonArray { "sg", "SG3", "SG" } } },
            { "hotelQuoteUsers", QJsonArray { "nv.sg", "nv.hoa", "Khác" } } });
        backend.on("POST", "/hoteldonhangmoi", Reply::text("OK"));
        backend.on("POST", "/hotelchitietdonmoi", Reply::text("OK"));
        // This instant shows up in many expected values: 140326 in the order number, 03/2026 in
        // the customer name, 2026-03-21 as the requested delivery seven days on, and the
        // milliseconds inside the line uids.
        clock->set(QDateTime(QDate(2026, 3, 14), QTime(9, 30, 5)));
    }
    void TearDown() override
    {
        // Connections are dropped while the backend still lives: it is a member of the fixture,
        // and gtest destroys the fixture only after TearDown has returned.
        http::resetConnections();
        EntryHsTest::TearDown();
    }

    void addForecast(const QString &number, const QString &creator, const QString &day,
        const QString &status = QStringLiteral("Dự trù đã duyệt"),
        const QString &customer = QStringLiteral("Đơn đặt hàng dự trù"))
    {
        addOrder({ { "soPhieu", number }, { "nguoiTao", creator }, { "ngay", day },
            { "tenKhachHang", customer }, { "trangThai", status } });
    }
    // The status, branch, approval, quote, customer and update time written here differ on purpose
    // from what a purchase line must carry, so a value copied over by mistake shows in the
    // creation test. The delivered quantity of 1.0 is expected to survive the copy.
    void addForecastLine(const QString &uid, const QString &number, const QString &name, double qty,
        qint64 price, qint64 vatPercent)
    {
        // The fraction is cut off, not rounded, and the VAT below is a whole-number division: 2.5
        // x 12500 gives 31250, and 5 % of that is 1562, not 1562.5.
        const qint64 amount = qint64(qty * double(price));
        run(db().insert(QStringLiteral("chitietdon"),
            data::ColumnMap { { "uid", uid }, { "soPhieu", number }, { "trangThai", "Dự trù" },
                { "tenHang", name }, { "maHang", "KT-01" }, { "donViTinh", "Cái" },
                { "soLuongYeuCau", qty }, { "donGia", price }, { "thanhTien", amount },
                { "soLuongThucGiao", 1.0 }, { "chiNhanh", "HN" }, { "idHang", "KT01" },
                { "duyet", "Duyệt" }, { "baoGia", "cũ" }, { "phanTramVAT", vatPercent },
                { "vat", amount * vatPercent / 100 }, { "tenKhachHang", "Dự trù" },
                { "updateTime", "2026-03-01 08:00:00" } }));
    }
    // Returns once the first read of the list is over, so callers may look at the cards at once.
    // The wait uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value.
    HSDonHangXNKScreen *openWizard()
    {
        auto *wizard = new HSDonHangXNKScreen;
        nav->push(wizard);
        EXPECT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
        return wizard;
    }
    // The card of the order numbered `number`: its row, or -1.
    static int cardOf(HSDonHangXNKScreen *wizard, const QString &number)
    {
        // The separator is part of the match, so "DT-1" does not find the card of "DT-10". The row
        // is looked up afresh on each call because a search can change the positions.
        for (int i = 0; i < wizard->orderCards()->rowCount(); ++i)
            if (wizard->orderCards()->row(i).title.startsWith(number + " - "))
                return i;
        return -1;
    }
    // A real click on the "Chọn" / "Đã chọn" button of that card.
    static bool choose(HSDonHangXNKScreen *wizard, const QString &number)
    {
        const int row = cardOf(wizard, number);
        // The click toggles: a second call for the same number takes the choice back. A card
        // hidden by the search gives false without a click.
        return row >= 0 && clickCardButton(wizard->orderCards(), row, 0);
    }
    // Hands the query to the state directly as well as filling the field, because setText does not
    // emit Qt's textEdited signal as typing does. Real typing is covered by the key clicks in the
    // search test.
    void search(HSDonHangXNKScreen *wizard, const QString &text)
    {
        wizard->searchField()->setText(text);
        wizard->state()._updateSearchQuery(text);
        ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
    }
    // Waits for both conditions: the loading flag alone is also down before the work begins, and
    // the step alone would not show that the loading has ended.
    void create(HSDonHangXNKScreen *wizard)
    {
        wizard->createButton()->click();
        ASSERT_TRUE(waitUntil([&] {
            return wizard->state()._currentStep == _HSDonHangXNKScreenState::GoodsStep
                && !wizard->state()._isLoading;
        }));
    }
    // Keeps the order of the list, so comparisons check the sorting too. A missing number becomes
    // an empty entry instead of shortening the list.
    static QStringList numbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out;
        for (const auto &o : orders)
            out << o.soPhieu.value_or(QString());
        return out;
    }

    // Its address goes into the settings in SetUp. It answers the two order endpoints with "OK"
    // and keeps the requests, whose count and body the creation test reads. gtest builds a new
    // fixture per test, so requests do not carry over.
    FakeBackend backend;
};

} // namespace

// The three refused orders differ by letter case, a trailing blank and a shorter status. They bear
// the latest day, so a looser match would put them at the head of the list. The two good ones are
// inserted oldest first, so insertion order would fail as well.
TEST_F(EntryXnkTest, ApprovedForecastsAreTheExactStatusNewestFirst)
{
    addForecast("DT-1", "nv.hoa", "2026-03-01");
    addForecast("DT-2", "nv.hoa", "2026-03-10");
    addForecast("DT-3", "nv.hoa", "2026-03-12", "dự trù đã duyệt");
    addForecast("DT-4", "nv.hoa", "2026-03-12", "Dự trù đã duyệt ");
    addForecast("DT-5", "nv.hoa", "2026-03-12", "Dự trù");
    EXPECT_EQ(
        numbers(run(XNKDonHangQueries::getApprovedDutruOrders())), QStringList({ "DT-2", "DT-1" }));
}

// The three kinds of query each hit another field: "sg2" the number, "biển" the customer and
// "kho.dn" the creator. The choice must be held apart from the visible list, because the list is
// replaced by each search.
TEST_F(EntryXnkTest, SearchFiltersAndAChoiceOutlivesIt)
{
    addForecast("SG2-010326-11", "nv.hoa", "2026-03-01", "Dự trù đã duyệt", "KHÁCH SẠN BIỂN");
    addForecast("SG2-020326-12", "kho.dn", "2026-03-02", "Dự trù đã duyệt", "Đà Nẵng");
    HSDonHangXNKScreen *wizard = openWizard();
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Chọn đơn dự trù đã duyệt"));
    EXPECT_FALSE(wizard->createButton()->isVisible());
    EXPECT_EQ(wizard->orderCards()->rowCount(), 2);

    ASSERT_TRUE(choose(wizard, "SG2-010326-11"));
    EXPECT_EQ(wizard->createButton()->text(), QStringLiteral("Tạo đơn XNK từ (1) đơn đã chọn"));
    screenshot(wizard, "entry_xnk_selection");

    // Every typed letter reads the list again.
    QTest::keyClicks(wizard->searchField(), QStringLiteral("sg2"));
    ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
    EXPECT_EQ(wizard->state()._searchQuery, QStringLiteral("sg2"));
    // Both numbers start with SG2, so the lower-case query keeps both orders.
    EXPECT_EQ(wizard->state()._dutruOrders.size(), 2);
    EXPECT_TRUE(wizard->searchClearShown());

    // Lower-case finds capitals; a letter with its accent is another letter.
    search(wizard, "biển");
    EXPECT_EQ(numbers(wizard->state()._dutruOrders), QStringList({ "SG2-010326-11" }));
    search(wizard, "da nang");
    EXPECT_TRUE(wizard->state()._dutruOrders.isEmpty());
    // An empty result under a query offers the button that clears it; the next test covers the
    // empty list without a query.
    EXPECT_TRUE(wizard->selectionEmpty()->isVisible());
    EXPECT_TRUE(wizard->clearFilterButton()->isVisible());
    search(wizard, "kho.dn");
    EXPECT_EQ(numbers(wizard->state()._dutruOrders), QStringList({ "SG2-020326-12" }));
    // The chosen order is hidden, still counted.
    EXPECT_TRUE(wizard->createButton()->isVisible());
    EXPECT_EQ(wizard->createButton()->text(), QStringLiteral("Tạo đơn XNK từ (1) đơn đã chọn"));
    // Starts from a query without hits, so the two cards seen after the click can come only from
    // clearing the filter and reading again.
    search(wizard, "zzz");
    wizard->clearFilterButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
    EXPECT_EQ(wizard->searchField()->text(), QString());
    EXPECT_EQ(wizard->orderCards()->rowCount(), 2);
    const int card = cardOf(wizard, "SG2-010326-11");
    ASSERT_GE(card, 0);
    EXPECT_EQ(wizard->orderCards()->row(card).buttons.value(0).text, QStringLiteral("Đã chọn"));
    EXPECT_EQ(wizard->orderCards()->row(card).fill, QColor(0xE1, 0xF5, 0xFE));
    // Choosing the same card again takes the count from one to zero, and the create button goes
    // with it.
    ASSERT_TRUE(choose(wizard, "SG2-010326-11"));
    EXPECT_FALSE(wizard->createButton()->isVisible());
}

// Nothing is filtered here, so the empty state must not offer to clear a filter.
TEST_F(EntryXnkTest, NoApprovedForecastShowsNoClearButton)
{
    HSDonHangXNKScreen *wizard = openWizard();
    EXPECT_TRUE(wizard->selectionEmpty()->isVisible());
    EXPECT_FALSE(wizard->clearFilterButton()->isVisible());
}

// Follows one order from the choice to the sent requests. The forecasts come from three creators
// and the third has no lines, which separates what is taken per forecast from what belongs to the
// new order.
TEST_F(EntryXnkTest, PurchaseOrderIsMadeFromTheChosenForecasts)
{
    addForecast("SG3-010326-20", "nv.hoa", "2026-03-01");
    addForecast("DN-050326-31", "kho.dn", "2026-03-05");
    addForecast("SG2-060326-40", "nv.sg", "2026-03-06");
    addForecastLine("F1", "SG3-010326-20", "Khăn tắm", 10, 98000, 10);
    addForecastLine("F2", "DN-050326-31", "Khăn tắm", 4, 98000, 10);
    addForecastLine("F3", "DN-050326-31", "Dép", 2.5, 12500, 5);
    random->suffix(57);
    // The clock stands still: the second and third lines draw a taken number first.
    random->pairs.insert(random->pairs.end(), { 3, 3, 4, 4, 3, 8 });
    HSDonHangXNKScreen *wizard = openWizard();
    // Chosen in this order: the note lists them so; the order without lines
    // adds nothing.
    for (const char *n : { "DN-050326-31", "SG3-010326-20", "SG2-060326-40" })
        ASSERT_TRUE(choose(wizard, n));
    create(wizard);

    const auto &s = wizard->state();
    // Stops the test before the optional is dereferenced on the next line.
    ASSERT_TRUE(s._currentOrder);
    const data::DonHangModel &h = *s._currentOrder;
    // Built as prefix, day as ddMMyy, and the drawn suffix. SG2 and the branch SG checked further
    // down both follow from the staff row for nv.sg.
    EXPECT_EQ(h.soPhieu, QStringLiteral("SG2-140326-57"));
    EXPECT_EQ(h.nguoiTao, QStringLiteral("nv.sg"));
    EXPECT_EQ(h.ngay, QStringLiteral("2026-03-14"));
    EXPECT_EQ(h.tenKhachHang, QStringLiteral("XNK Đặt hàng tháng 03/2026"));
    EXPECT_EQ(h.tenKhachHang2, h.tenKhachHang);
    EXPECT_EQ(h.tapKH, QStringLiteral("KH Truyền thống"));
    EXPECT_EQ(h.phuongThucThanhToan, QStringLiteral("Chuyển khoản"));
    EXPECT_EQ(h.thanhToanSauNhanHangXNgay, 40);
    EXPECT_EQ(h.datCocSauXNgay, 0);
    EXPECT_EQ(h.phuongThucGiaoHang, QStringLiteral("VXGROUP"));
    EXPECT_EQ(h.thoiGianDatHang, QStringLiteral("SG"));
    EXPECT_EQ(h.ngayYeuCauGiao, QStringLiteral("2026-03-21"));
    EXPECT_EQ(h.thoiGianVietHoaDon, QStringLiteral("Hoá đơn viết ngay khi giao hàng"));
    EXPECT_EQ(h.thoiGianCapNhatTrangThai, QStringLiteral("2026-03-14 09:30:05"));
    EXPECT_EQ(h.thoiGianCapNhatMoiNhat, h.thoiGianCapNhatTrangThai);
    EXPECT_EQ(h.ghiChu,
        QStringLiteral("Tạo từ đơn dự trù đã duyệt: DN-050326-31, SG3-010326-20, SG2-060326-40"));
    EXPECT_EQ(h.trangThai, QStringLiteral("XNK Đặt hàng"));
    EXPECT_EQ(h.soPO, QString());
    EXPECT_EQ(h.ngaySeGiao, QString());
    // These must be unset, not merely empty or zero: an optional counts as true as soon as it
    // holds a value, even 0. The sums are checked on the wizard's state instead.
    EXPECT_FALSE(h.giaNet || h.tongTien || h.thucThu || h.nguoiNhanHang || h.phieuXuatKho);

    // Lines one for one, in choosing order, each with its forecast's creator.
    ASSERT_EQ(s._orderItems.size(), 3);
    QStringList quoted;
    for (const auto &l : s._orderItems)
        quoted << l.tenHang.value_or(QString()) + "/" + l.baoGia.value_or(QString());
    // The quote field now names the creator of the source forecast in place of the "cũ" it held
    // there. The two lines named "Khăn tắm" stay separate and are not merged into a quantity of
    // 14.
    EXPECT_EQ(quoted, QStringList({ "Khăn tắm/kho.dn", "Dép/kho.dn", "Khăn tắm/nv.hoa" }));
    const data::ChiTietDonModel &l = s._orderItems[1];
    const QString ms = QString::number(clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(s._orderItems[0].uid, "TEMP-" + ms + "-3");
    EXPECT_EQ(l.uid, "TEMP-" + ms + "-4");
    EXPECT_EQ(s._orderItems[2].uid, "TEMP-" + ms + "-8");
    EXPECT_EQ(l.soPhieu, QStringLiteral("SG2-140326-57"));
    EXPECT_EQ(l.trangThai, QStringLiteral("Nháp"));
    EXPECT_EQ(l.duyet, QStringLiteral("Chưa xong"));
    EXPECT_EQ(l.chiNhanh, QStringLiteral("SG"));
    EXPECT_EQ(l.tenKhachHang, QStringLiteral("XNK Đặt hàng tháng 03/2026"));
    EXPECT_EQ(l.updateTime, QStringLiteral("2026-03-14 09:30:05"));
    // Quantity, amount, delivered quantity and VAT rate come over unchanged from the forecast
    // line, unlike the fields checked above.
    EXPECT_EQ(l.soLuongYeuCau, 2.5);
    EXPECT_EQ(l.thanhTien, 31250);
    EXPECT_EQ(l.soLuongThucGiao, 1.0);
    EXPECT_EQ(l.phanTramVAT, 5);
    // Goods: 980000 + 392000 + 31250 = 1403250. VAT: 98000 + 39200 + 1562 = 138762, which includes
    // the 5 % line despite the field's name. Together 1542012.
    EXPECT_EQ((QList<qint64> { s._tongTien, s._vat10, s._tongCong }),
        (QList<qint64> { 1403250, 138762, 1542012 }));

    // The goods step.
    EXPECT_EQ(wizard->header()->title(), QStringLiteral("Thêm sản phẩm XNK"));
    EXPECT_TRUE(wizard->reviewAction()->isVisible());
    EXPECT_TRUE(wizard->manageButton()->isVisible());
    GoodsStepView *goods = wizard->goodsStep();
    EXPECT_EQ(goods->orderHeading()->text(), QStringLiteral("Đơn hàng XNK: SG2-140326-57"));
    EXPECT_EQ(goods->orderLines()->text(),
        QStringLiteral("Khách hàng: XNK Đặt hàng tháng 03/2026\nNgày: 2026-03-14\nTrạng thái: "
                       "XNK Đặt hàng"));
    EXPECT_EQ(cardTexts(goods->lineCards(), 0).value(1), QStringLiteral("Từ: kho.dn"));
    screenshot(wizard, "entry_xnk_goods");

    // Sent and closed with its number.
    const RouteHandle route = nav->routeOf(wizard);
    QVariant result;
    QObject::connect(nav, &Navigator::routeClosed, nav, [&](quint64 id, const QVariant &r) {
        if (id == route.id)
            result = r;
    });
    wizard->finalizeAction()->click();
    auto *finalize = waitForDialog<FinalizeOrderDialog>();
    ASSERT_TRUE(finalize);
    EXPECT_EQ(finalize->hoaHongField()->text(), QStringLiteral("0"));
    finalize->completeButton()->click();
    ui::BarrierDialog *done = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        done = qobject_cast<ui::BarrierDialog *>(topDialog());
        return done && done->objectName() == "submitSuccessDialog";
    }));
    done->findChild<QPushButton *>("submitOk")->click();
    // The result stays an invalid QVariant until the wizard's route has closed, so this wait
    // covers the closing too.
    ASSERT_TRUE(waitUntil([&] { return result.isValid(); }));
    EXPECT_EQ(result.toMap().value("soPhieu"), QStringLiteral("SG2-140326-57"));
    // One detail request per line, and a single header request whose body must have exactly 45
    // top-level entries; one dropped or added fails the check.
    EXPECT_EQ(backend.requestsTo("/hotelchitietdonmoi").size(), 3);
    EXPECT_EQ(nlohmann::ordered_json::parse(
                  backend.requestsTo("/hoteldonhangmoi").at(0).body.toStdString())
                  .size(),
        45u);
}

// First checks the lookup on its own with a table passed in, then the drawing of a free number
// through the wizard.
TEST_F(EntryXnkTest, StaffCodesAndTheOrderNumber)
{
    const StaffCodeTable table { { "nv.sg", "SG2", "SG" }, { "sg", "SG3", "SG" },
        { "kho.dn", "DN", "DN" }, { "kho", "Kho", "HN" } };
    struct Case {
        const char *user, *prefix, *branch;
    };
    // A key matches inside a longer user name: "nv.sg2" gets the row of "nv.sg" and "tp.sg" that
    // of "sg". Where two keys fit, as for "kho.dn", the narrower one, listed first, is expected.
    // Letter case counts, so "NV.SG" falls to the default 9999 and HN, as does an empty user.
    const Case cases[] = { { "nv.sg", "SG2", "SG" }, { "nv.sg2", "SG2", "SG" },
        { "tp.sg", "SG3", "SG" }, { "kho.dn", "DN", "DN" }, { "kho.hn", "Kho", "HN" },
        { "NV.SG", "9999", "HN" }, { "", "9999", "HN" } };
    for (const Case &c : cases) {
        const StaffCode code = staffCodeFor(table, QString::fromUtf8(c.user));
        EXPECT_EQ(code.prefix, QString::fromUtf8(c.prefix)) << c.user;
        EXPECT_EQ(code.branch, QString::fromUtf8(c.branch)) << c.user;
    }
    EXPECT_EQ(staffCodeFor({}, "nv.sg").prefix, QStringLiteral("9999"));

    // A number already in the orders is drawn again.
    addForecast("DT-1", "nv.hoa", "2026-03-01");
    // Takes the number that the first draw of 57 would give, so the second draw, 58, must be used.
    // Its status keeps it out of the forecast list, yet the number still counts as taken.
    addOrder({ { "soPhieu", "SG2-140326-57" }, { "trangThai", "Gửi" } });
    random->suffix(57);
    random->suffix(58);
    HSDonHangXNKScreen *wizard = openWizard();
    ASSERT_TRUE(choose(wizard, "DT-1"));
    create(wizard);
    EXPECT_EQ(wizard->state()._currentOrder->soPhieu, QStringLiteral("SG2-140326-58"));
    // No lines: the goods step's own empty state, with its add button only.
    EXPECT_TRUE(wizard->goodsStep()->emptyState()->isVisible());
    EXPECT_EQ(wizard->goodsStep()->emptyLabel()->text(),
        QStringLiteral("Chưa có sản phẩm nào được tự động tạo. Hãy thêm thủ công."));
    // Without lines there is nothing to complete, so that action is hidden while adding stays
    // possible.
    EXPECT_FALSE(wizard->finalizeAction()->isVisible());
    EXPECT_TRUE(wizard->addButton()->isVisible());
}

// A failed read must leave the wizard on the selection step, not loading and without a half-made
// order.
TEST_F(EntryXnkTest, UnreadableForecastLinesEndTheWaitWithARedNotice)
{
    addForecast("DT-1", "nv.hoa", "2026-03-01");
    HSDonHangXNKScreen *wizard = openWizard();
    ASSERT_TRUE(choose(wizard, "DT-1"));
    // Dropped only after the list is loaded and the card chosen, so the failure falls on reading
    // the lines and not on opening the wizard.
    raw().exec(QStringLiteral("DROP TABLE chitietdon"));
    wizard->createButton()->click();
    // Waits for the notice rather than the loading flag, which is already down before the click.
    // Only the start of the text is compared, because what follows the colon is the error detail.
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText().startsWith("Không thể tải"); }));
    EXPECT_TRUE(
        nav->lastSnackBarText().startsWith(QStringLiteral("Không thể tải chi tiết đơn dự trù: ")));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_FALSE(wizard->state()._isLoading);
    EXPECT_EQ(wizard->state()._currentStep, _HSDonHangXNKScreenState::SelectionStep);
    EXPECT_FALSE(wizard->state()._currentOrder);
}

// Works on one order throughout: four lines are edited, then thinned out in a batch, then removed
// one by one until the goods step is empty.
TEST_F(EntryXnkTest, LineEditorRulesAndRemovals)
{
    addForecast("DT-1", "nv.hoa", "2026-03-01");
    for (int i = 1; i <= 4; ++i)
        addForecastLine(QString("F%1").arg(i), "DT-1", QString("Hàng %1").arg(i), i, 1000, 10);
    HSDonHangXNKScreen *wizard = openWizard();
    ASSERT_TRUE(choose(wizard, "DT-1"));
    create(wizard);
    auto &s = wizard->state();

    // A catalogue line keeps its name, code and unit; a forecast's VAT of 5 %
    // stays one more choice.
    s._orderItems[0].phanTramVAT = 5;
    // The status is cleared so that confirming the editor can be seen to put "Nháp" back.
    s._orderItems[0].trangThai.reset();
    s._showEditProductDialog(s._orderItems[0], 0);
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->nameField()->isReadOnly());
    EXPECT_TRUE(editor->codeField()->isReadOnly());
    EXPECT_TRUE(editor->unitField()->isReadOnly());
    EXPECT_FALSE(editor->originField());
    EXPECT_EQ(editor->vatBox()->count(), 4);
    EXPECT_EQ(editor->vatBox()->currentText(), QStringLiteral("5%"));
    editor->quantityField()->setText("1.5");
    editor->priceField()->setText("333");
    // Index 1 is the 8 % choice, as the stored rate confirms later. 1.5 x 333 = 499.5 is cut to
    // 499, and 8 % of 499 = 39.92 is cut to 39.
    editor->vatBox()->setCurrentIndex(1);
    EXPECT_EQ(editor->amountLabel()->text(), QStringLiteral("499 VNĐ"));
    EXPECT_EQ(editor->vatLabel()->text(), QStringLiteral("39 VNĐ"));
    const QString quantityMessage = QStringLiteral("Số lượng yêu cầu phải lớn hơn 0");
    const QString priceMessage = QStringLiteral("Đơn giá phải lớn hơn 0");
    // Quantities may have a fraction but prices may not: "2.5" is refused as a price. Each pair
    // has one bad value, so it is clear which message is due; the pairs with quantity "1.5" are
    // the price cases.
    const QPair<QString, QString> refused[] = { { "0", "333" }, { "-1", "333" }, { "x", "333" },
        { "1.5", "0" }, { "1.5", "-5" }, { "1.5", "2.5" } };
    for (const auto &[qty, price] : refused) {
        editor->quantityField()->setText(qty);
        editor->priceField()->setText(price);
        EXPECT_FALSE(editor->confirm()) << qty.toStdString() << " " << price.toStdString();
        EXPECT_EQ(nav->lastSnackBarText(), qty == "1.5" ? priceMessage : quantityMessage)
            << qty.toStdString() << " " << price.toStdString();
    }
    // The fields still hold the last refused pair, so good values go in before confirming. The 8 %
    // choice made earlier is still in force.
    editor->quantityField()->setText("1.5");
    editor->priceField()->setText("333");
    ASSERT_TRUE(editor->confirm());
    EXPECT_EQ(s._orderItems[0].thanhTien, 499);
    EXPECT_EQ(s._orderItems[0].vat, 39);
    EXPECT_EQ(s._orderItems[0].phanTramVAT, 8);
    EXPECT_EQ(s._orderItems[0].trangThai, QStringLiteral("Nháp"));
    EXPECT_EQ(s._orderItems[0].baoGia, QStringLiteral("nv.hoa"));

    // Rows 1 and 3 of 4 ticked: 2 and 4 stay.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    wizard->manageButton()->click();
    auto *batch = waitForDialog<BatchRemovalDialog>();
    ASSERT_TRUE(batch);
    // Ticks are zero-based. Removing 0 and then 2 from the shrinking list would drop "Hàng 1" and
    // "Hàng 4"; the expected rest shows that both ticks refer to the list as it was displayed.
    batch->setTicked(0, true);
    batch->setTicked(2, true);
    batch->removeButton()->click();
    QStringList left;
    for (const auto &l : s._orderItems)
        left << l.tenHang.value_or(QString());
    EXPECT_EQ(left, QStringList({ "Hàng 2", "Hàng 4" }));

    // "Xóa" in the editor asks nothing; the last line gone, the actions go.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
        // Index 0 both times: after the first removal the remaining line has moved up.
        s._showEditProductDialog(s._orderItems[0], 0);
        editor = waitForDialog<OrderLineEditor>();
        ASSERT_TRUE(editor);
        editor->removeButton()->click();
    }
    EXPECT_TRUE(s._orderItems.isEmpty());
    EXPECT_FALSE(wizard->reviewAction()->isVisible());
    EXPECT_FALSE(wizard->finalizeAction()->isVisible());
    EXPECT_FALSE(wizard->manageButton()->isVisible());
    EXPECT_TRUE(wizard->addButton()->isVisible());
    EXPECT_TRUE(wizard->goodsStep()->emptyState()->isVisible());
}

// The id "KHAC" marks the line as free text, so name and unit can be edited and the origin field
// exists, whereas the catalogue line in the test above has neither. The line sets no quantity or
// price, and the form opens with 1 and 0.
TEST_F(EntryXnkTest, FreeTextLineOpensEditableWithItsOrigin)
{
    auto *page = new QWidget;
    nav->push(page);
    data::ChiTietDonModel line;
    line.idHang = QStringLiteral("KHAC");
    line.tenHang = QStringLiteral("Thảm");
    line.xuatXuHangKhac = QStringLiteral("Ấn Độ");
    auto *editor = new OrderLineEditor(LineFormMode::ImportExport, line, page);
    EXPECT_FALSE(editor->nameField()->isReadOnly());
    EXPECT_FALSE(editor->unitField()->isReadOnly());
    ASSERT_TRUE(editor->originField());
    EXPECT_EQ(editor->originField()->text(), QStringLiteral("Ấn Độ"));
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("0"));
    editor->nameField()->clear();
    // A valid price, together with the quantity of 1, leaves the empty name as the sole reason for
    // a message.
    editor->priceField()->setText("10");
    EXPECT_EQ(editor->checkMessage(), QStringLiteral("Tên hàng không được để trống"));
    // The editor was never handed to the navigator as a dialog, so the test deletes it itself.
    delete editor;
}
