// The goods-and-stock screen as the user meets it: who may edit, the goods
// list with its filters and detail sheet, the editor and what a save sends
// and writes, the stock tab with its one read and its detail sheet, and the
// pictures it loads.
#include <QCheckBox>
#include <memory>
#include <QBuffer>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <set>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_dshang.h"
#include "hotel/hub/hs_dshang_sheets.h"
#include "hotel/hub/hs_goods_editor.h"
#include "hotel/hub/hs_goods_views.h"
#include "hotel/hub/hs_sheet_cards.h"
#include "hotel_fixture.h"
#include "ui/bottom_sheet.h"
#include "ui/image_loader.h"

using namespace vx::test;
namespace hs = vx::hotel;
using vx::data::DSHangModel;
using vx::data::GiaoDichKhoModel;
using vx::data::LoHangModel;
using vx::data::TonKhoModel;

namespace {

// The fixture drives the real screen against an in-process backend and a local database. Tests put
// rows straight into the table, call open(), act through clicks and keys on widgets found by
// object name, then look at the labels, the recorded requests and the table. Dialogs are found
// through the navigator's top route, so a test has to close what it opened before it looks for the
// next one.
class GoodsScreen : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The backend address points at the fake server, so what a save sends can be counted and
        // read back. Two names may edit; the user set below is the first of them, which lets the
        // editor tests start with rights already given.
        useSettings(QJsonObject {{"backend_url", backend.baseUrl()}, {"client_signing_key", "khoa_thu_nghiem"},
            {"hotel_goods_editors", QJsonArray {"kho1", "nv.an"}}});
        prefs().setString("username", "kho1");
        showHome(new QWidget);
    }
    // Opens a fresh screen and returns once its goods are read. The navigator owns the screen, so
    // the pointer is good only until the route is popped. Rows meant for the first read must be in
    // the table before this call; later ones need a tap on the refresh button.
    HSDSHangScreen *open()
    {
        auto *screen = new HSDSHangScreen;
        nav->push(screen);
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return !screen->goodsLoading(); }));
        return screen;
    }
    // Writes to the local table only. Nothing is posted, so backend.count() still starts from zero
    // in tests that add goods first.
    void addGood(const DSHangModel &m) { run(db().insertDSHang(m)); }
    // Looks a child up by object name and type, at any depth. A name that does not occur gives
    // null, and text() below uses the result at once, so it is for labels that must exist.
    template<class W> W *in(QWidget *w, const char *name) { return w->findChild<W *>(QString::fromLatin1(name)); }
    QString text(QWidget *w, const char *name) { return in<QLabel>(w, name)->text(); }
    // Null when the top route is not a goods editor, which is how tests tell that the dialog has
    // closed or that something else lies above it.
    hs::GoodsEditorDialog *editor()
    {
        return qobject_cast<hs::GoodsEditorDialog *>(nav->widgetOf(nav->topRoute()));
    }
    // Fills the required fields of an open add dialog.
    void fillRequired(hs::GoodsEditorDialog *d, const QString &code, const QString &name)
    {
        // Keys are typed rather than the text set, so the field's editing signals fire as they do
        // for a user. They add to whatever the field already holds.
        QTest::keyClicks(d->codeField(), code);
        d->nameField()->setText(name);
        // The three boxes start without a choice in an add dialog, and the save refuses that.
        // Index 0 takes the first real option, which on an empty table is the fixed fallback such
        // as Cái for the unit.
        d->categoryBox()->setCurrentIndex(0);
        d->brandBox()->setCurrentIndex(0);
        d->unitBox()->setCurrentIndex(0);
    }
    // Saves a picture of the widget under the build directory for people to look at. Nothing is
    // compared with it, so a changed look does not fail a test.
    void shot(const QString &name, QWidget *w)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }
};

// A plain row that is neither consumable nor limited in time, with SKU, colour, supplier and
// description left unset. The receipt code is built from the uid, so HS9 gets NK-HS9, a value that
// shows up again in the expected table rows.
DSHangModel screenGood(const QString &uid, const QString &name, const QString &brand = "Hoa Sen")
{
    DSHangModel m;
    m.uid = uid;
    m.tenSanPham = name;
    m.thuongHieu = brand;
    m.maNhapKho = "NK-" + uid;
    m.donVi = "Cái";
    m.phanLoai1 = "Đồ vải";
    m.xuatXu = "Việt Nam";
    m.hangTieuHao = false;
    m.coThoiHan = false;
    return m;
}

} // namespace

// Checks the right to edit for each kind of user and ties it to three things: canEditItems(), the
// add button, and what a tap on the card's edit place opens.
TEST_F(GoodsScreen, OnlyListedUsersEditAndTheAddButtonBelongsToTheGoodsTab)
{
    addGood(screenGood("HS1", "Khăn tắm"));
    const struct {
        const char *user;
        // KHO1 is refused although kho1 is listed, so names are compared with their case. The null
        // entry stands for no stored user name at all and must not count as an editor.
        bool editor;
    } cases[] = {{"kho1", true}, {"nv.an", true}, {"KHO1", false}, {"khac", false}, {nullptr, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(none)");
        if (c.user)
            prefs().setString("username", c.user);
        else
            prefs().remove("username");
        // The user name is stored before the screen is built, and each case gets its own screen,
        // so no case sees the rights of the one before.
        HSDSHangScreen *s = open();
        EXPECT_EQ(s->canEditItems(), c.editor);
        auto *add = in<QPushButton>(s, "addGoodsButton");
        EXPECT_EQ(add->isVisible(), c.editor);
        s->selectTab(1);
        // Even an editor loses the button on the stock tab, and it must come back on return to the
        // goods tab.
        EXPECT_FALSE(add->isVisible());
        s->selectTab(0);
        EXPECT_EQ(add->isVisible(), c.editor);

        // A tap on the card's button edits for an editor; for anyone else the
        // same place opens the details.
        auto *view = in<QListView>(s, "goodsList");
        const QRect card = view->visualRect(view->model()->index(0, 0));
        // The point comes from the delegate's own geometry, so the test follows the button if the
        // card layout changes. The view paints its cards, so there is no button widget to click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, hs::GoodsCardDelegate::editButtonRect(card).center());
        QCoreApplication::processEvents();
        QWidget *top = nav->widgetOf(nav->topRoute());
        EXPECT_EQ(top->objectName(), c.editor ? "goodsEditorDialog" : "goodsDetailSheet");
        // The dialog lies above the screen and is closed first; the pop then takes the screen
        // itself. Both must go, or the next case would find a leftover route on top.
        nav->close(nav->topRoute());
        nav->pop();
        QCoreApplication::processEvents();
    }
}

// Goes through the filters one after another on the same screen, so each step builds on the
// choices left by the step before. HS2 is the only row with a supplier and an SKU, and HS3 the
// only limited one at first, which makes each expected result a known index.
TEST_F(GoodsScreen, TheGoodsTabCountsFiltersAndResets)
{
    addGood(screenGood("HS1", "Khăn tắm"));
    DSHangModel second = screenGood("HS2", "Dầu gội", "Bông Việt");
    second.sku = "XABY";
    second.mauSac = "Xanh lá cây";
    second.nhaCungCap = "Hòa Bình";
    addGood(second);
    DSHangModel third = screenGood("HS3", "Bàn chải");
    third.coThoiHan = true;
    third.mauSac = "Be";
    addGood(third);
    HSDSHangScreen *s = open();
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 3 / 3");
    EXPECT_EQ(text(s, "goodsStamp"), "Cập nhật: 09:41, 10/05/2024");
    auto *brand = in<QComboBox>(s, "brandFilter");
    QStringList brands;
    for (int i = 0; i < brand->count(); ++i)
        brands << brand->itemText(i);
    // The entry for all brands comes first, then each brand once and in order: HS1 and HS3 share
    // Hoa Sen, yet it is listed a single time.
    EXPECT_EQ(brands, QStringList({"Tất cả thương hiệu", "Bông Việt", "Hoa Sen"}));
    shot("hotel_goods_tab", &window());

    auto *reset = in<QPushButton>(s, "goodsReset");
    EXPECT_FALSE(reset->isVisible());
    // One letter is enough to bring up the reset button. With the second letter the search is
    // "ab", which only HS2 holds, in its SKU XABY, so the SKU is searched and case is ignored.
    QTest::keyClicks(in<QLineEdit>(s, "goodsSearch"), "a");
    EXPECT_TRUE(reset->isVisible());
    QTest::keyClicks(in<QLineEdit>(s, "goodsSearch"), "b");
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 1 / 3");
    // shownGoods() gives indexes into the full goods list, not positions on screen. HS2 was added
    // second, so its index stays 1 although it is the only card shown.
    EXPECT_EQ(s->shownGoods(), QList<int>({1}));

    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_FALSE(reset->isVisible());
    EXPECT_TRUE(in<QLineEdit>(s, "goodsSearch")->text().isEmpty());
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 3 / 3");

    in<QComboBox>(s, "statusFilter")->setCurrentText(hs::goods::StatusStopped);
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 0 / 3");
    EXPECT_TRUE(in<QLabel>(s, "goodsEmpty")->isVisible());
    in<QComboBox>(s, "statusFilter")->setCurrentText(hs::goods::StatusActive);
    // The status filter stays on active while the term filter is added. HS3 is the one limited
    // row, hence index 2.
    in<QComboBox>(s, "termFilter")->setCurrentText(hs::goods::TermLimited);
    EXPECT_EQ(s->shownGoods(), QList<int>({2}));
    // Filters narrow together: HS2 has this brand but no time limit, and HS3 has the limit but
    // another brand, so nothing is left.
    brand->setCurrentText("Bông Việt");
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 0 / 3");

    // A reload keeps the choices and applies them to the new rows.
    DSHangModel fourth = screenGood("HS4", "Gối", "Bông Việt");
    // HS4 has the chosen brand and the limit, so after the reload it passes both filters and the
    // count becomes 1 of 4. Without the flag it would stay hidden and the wait below would run
    // out.
    fourth.coThoiHan = true;
    addGood(fourth);
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return text(s, "goodsCount") == "Kết quả: 1 / 4"; }));
    EXPECT_EQ(brand->currentText(), "Bông Việt");

    // A chosen brand or supplier that no longer occurs stays chosen: the list
    // does not widen to every brand.
    auto *supplier = in<QComboBox>(s, "supplierFilter");
    // Index 0 is the entry that lets everything through. With the term filter out of the way the
    // brand leaves HS2 and HS4, and the supplier then drops HS4, which has none.
    in<QComboBox>(s, "termFilter")->setCurrentIndex(0);
    supplier->setCurrentText("Hòa Bình");
    EXPECT_EQ(s->shownGoods(), QList<int>({1}));
    // Removes both rows of the brand, and with HS2 the only row of the supplier, so neither choice
    // can be found in the data that the next refresh reads.
    run(db().rawQuery("DELETE FROM dshang WHERE uid IN ('HS2', 'HS4')"));
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    // The count can only become 0 of 2 once the new rows are in, so the wait also proves that the
    // reload has ended before the choices are checked.
    ASSERT_TRUE(waitUntil([&] { return text(s, "goodsCount") == "Kết quả: 0 / 2"; }));
    EXPECT_EQ(brand->currentText(), "Bông Việt");
    EXPECT_EQ(supplier->currentText(), "Hòa Bình");
    EXPECT_TRUE(s->shownGoods().isEmpty());
}

// With no goods to collect options from, each box must still offer something, or a first product
// could never pass the checks. The same dialog then serves to walk through those checks.
TEST_F(GoodsScreen, AnEmptyTableShowsNoGoodsAndTheEditorFallsBackToItsFixedOptions)
{
    HSDSHangScreen *s = open();
    EXPECT_EQ(text(s, "goodsCount"), "Kết quả: 0 / 0");
    EXPECT_TRUE(in<QLabel>(s, "goodsEmpty")->isVisible());
    // showEditor() takes the index of a good to edit, or nothing for a new one.
    hs::GoodsEditorDialog *d = s->showEditor(std::nullopt);
    ASSERT_NE(d, nullptr);
    const auto options = [](QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(options(d->categoryBox()), QStringList({"Chưa phân loại"}));
    EXPECT_EQ(options(d->brandBox()), QStringList({"Chưa xác định"}));
    EXPECT_EQ(options(d->supplierBox()), QStringList({"Chưa xác định"}));
    EXPECT_EQ(options(d->unitBox()), QStringList({"Cái"}));
    EXPECT_EQ(d->findChild<QLabel *>("goodsCategoryError")->isVisible(), true);
    shot("hotel_goods_editor", d);

    // The checks in their order; the dialog stays open on each.
    const struct {
        std::function<void()> step;
        const char *message;
    } steps[] = {
        {[] {}, "Vui lòng nhập mã nhập kho"},
        {[&] { d->codeField()->setText("  NK9 "); }, "Vui lòng nhập tên sản phẩm"},
        {[&] { d->nameField()->setText("Gối"); }, "Vui lòng chọn phân loại"},
        {[&] { d->categoryBox()->setCurrentIndex(0); }, "Vui lòng chọn thương hiệu"},
        {[&] { d->brandBox()->setCurrentIndex(0); }, "Vui lòng chọn đơn vị"},
    };
    // Each step mends just what the message before complained about, so the next message shows
    // which check comes next. The five texts all differ, so an old message left standing cannot
    // pass for a new one.
    for (const auto &st : steps) {
        st.step();
        QTest::mouseClick(d->findChild<QPushButton *>("goodsConfirm"), Qt::LeftButton);
        EXPECT_EQ(nav->lastSnackBarText(), st.message);
        EXPECT_EQ(editor(), d);
    }
    EXPECT_FALSE(d->findChild<QLabel *>("goodsCategoryError")->isVisible());
    // The checks run before the request is made: five taps on the confirm button and the server
    // has seen nothing.
    EXPECT_EQ(backend.count(), 0);
    QTest::mouseClick(d->findChild<QPushButton *>("goodsCancel"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(backend.count(), 0);
}

// Covers the three ways the code field behaves. A new product starts with a time-based code and
// gets "receipt code - name" once both parts are there, a stored code already in that form is
// kept, and a stored plain code is composed anew on an edit.
TEST_F(GoodsScreen, TheProductCodeFollowsReceiptCodeAndNameUnlessItIsAlreadyComposed)
{
    DSHangModel composed = screenGood("NK01 - Khăn tắm", "Khăn tắm");
    DSHangModel plain = screenGood("SP1700000000000", "Gối");
    plain.maNhapKho = "NK05";
    addGood(composed);
    addGood(plain);
    HSDSHangScreen *s = open();

    hs::GoodsEditorDialog *add = s->showEditor(std::nullopt);
    EXPECT_EQ(add->findChild<QLabel *>("goodsEditorTitle")->text(), "Thêm hàng mới");
    const QString start = add->uidField()->text();
    // The starting code is SP followed by the clock's milliseconds since 1970. That is 13 digits
    // for present-day dates, so 15 characters with the prefix.
    EXPECT_EQ(start, "SP" + QString::number(clock->now().toMSecsSinceEpoch()));
    EXPECT_EQ(start.size(), 15);
    EXPECT_TRUE(add->uidField()->isReadOnly());
    QTest::keyClicks(add->codeField(), "NK01");
    // The receipt code alone changes nothing; the composed form needs the name as well.
    EXPECT_EQ(add->uidField()->text(), start);
    // The blanks around the name must not reach the code, since the code is also used as the key
    // and in the request path.
    add->nameField()->setText(" Khăn tắm ");
    EXPECT_EQ(add->uidField()->text(), "NK01 - Khăn tắm");
    nav->close(nav->topRoute());

    hs::GoodsEditorDialog *keep = s->showEditor(0);
    EXPECT_EQ(keep->findChild<QPushButton *>("goodsConfirm")->text(), "Lưu");
    // Renaming a product whose code is already composed leaves the code alone, so the code keeps
    // the old name on purpose here and the row keeps its key.
    keep->nameField()->setText("Khăn tắm lớn");
    EXPECT_EQ(keep->uidField()->text(), "NK01 - Khăn tắm");
    nav->close(nav->topRoute());

    hs::GoodsEditorDialog *rekey = s->showEditor(1);
    // Opening the dialog must not change the code, although both parts are already filled in. Only
    // the key typed below, which turns NK05 into NK05A, sets off the new code.
    EXPECT_EQ(rekey->uidField()->text(), "SP1700000000000");
    QTest::keyClicks(rekey->codeField(), "A");
    EXPECT_EQ(rekey->uidField()->text(), "NK05A - Gối");
}

// The server is asked first and the local table follows only on status 200. The three replies run
// through one screen, and each round starts from an empty table and an empty request list.
TEST_F(GoodsScreen, AnAddPostsTheRecordAndOnlyA200WritesTheTable)
{
    const struct {
        const char *name;
        Reply reply;
        // The expected rows in the form uid, name, limited, consumable, joined by bars. An empty
        // list means that the local table must stay untouched.
        QStringList table;
        QString message;
        bool error;
    } cases[] = {
        {"accepted", Reply::json(R"({"ok":true})", 200), {"NK01 - Khăn tắm|Khăn tắm|1|0"}, "Thêm sản phẩm thành công",
            false},
        {"created is no success", Reply::text("Created", 201), {},
            "Lỗi: Exception: Server responded with status code 201. Message: Created", true},
        {"refused", Reply::text("Trùng mã", 409), {},
            "Lỗi: Exception: Server responded with status code 409. Message: Trùng mã", true},
    };
    HSDSHangScreen *s = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        run(db().clearDSHangTable());
        backend.clearRequests();
        // Set again in each round, so that the same path answers with the reply of the case at
        // hand.
        backend.on("POST", "/hoteldshangupdate/.*", c.reply);
        QTest::mouseClick(in<QPushButton>(s, "addGoodsButton"), Qt::LeftButton);
        hs::GoodsEditorDialog *d = editor();
        ASSERT_NE(d, nullptr);
        fillRequired(d, "NK01", "Khăn tắm");
        // Ticks the time limit only. It shows up as CoThoiHan 1 beside HangTieuHao 0, both in the
        // body and in the table, so the two flags cannot be mixed up unnoticed.
        d->termBox()->setChecked(true);
        QTest::mouseClick(d->findChild<QPushButton *>("goodsConfirm"), Qt::LeftButton);
        // The message is the last sign of a save in either direction, so waiting for it serves the
        // good case and the failures alike. On a timeout the text that did appear is printed.
        ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == c.message; }))
            << nav->lastSnackBarText().toStdString();
        // Tells an error bar from a success bar by its hue, more red than green, without tying the
        // test to exact shades.
        EXPECT_EQ(nav->lastSnackBarColor().red() > nav->lastSnackBarColor().green(), c.error);
        // Both the editor and the progress dialog must be gone, after a refusal just as after a
        // success.
        EXPECT_EQ(nav->dialogCount(), 0);

        ASSERT_EQ(backend.count(), 1);
        const RecordedRequest r = backend.requests().first();
        // The code goes into the path as percent-encoded UTF-8: the blank becomes %20, ă becomes
        // C4 83 and ắ becomes E1 BA AF.
        EXPECT_EQ(r.requestLine, "POST /hoteldshangupdate/NK01%20-%20Kh%C4%83n%20t%E1%BA%AFm HTTP/1.1");
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_FALSE(r.hasHeader("Authorization"));
        // The body is compared as a whole, which fixes the order of the keys as well as the
        // values. Optional fields differ in their empty form: SKU, ChatLieu, MauSac and XuatXu go
        // out as empty strings, the other unfilled ones as null. Flags are sent as 0 or 1.
        EXPECT_EQ(QString::fromUtf8(r.body),
            R"({"UID":"NK01 - Khăn tắm","SKU":"","Counter":null,"MaNhapKho":"NK01","TenModel":null,)"
            R"("TenSanPham":"Khăn tắm","SanPhamGoc":null,"PhanLoai1":"Chưa phân loại","CongDung":null,)"
            R"("ChatLieu":"","MauSac":"","KichThuoc":null,"DungTich":null,"KhoiLuong":null,"QuyCachDongGoi":null,)"
            R"("SoLuongDongGoi":null,"DonVi":"Cái","KichThuocDongGoi":null,"ThuongHieu":"Chưa xác định",)"
            R"("NhaCungCap":null,"XuatXu":"","MoTa":null,"HinhAnh":null,"HangTieuHao":0,"CoThoiHan":1,)"
            R"("ThoiHanSuDung":null})");
        EXPECT_EQ(column("SELECT UID || '|' || TenSanPham || '|' || CoThoiHan || '|' || HangTieuHao FROM dshang"),
            c.table);
        // Lets a reading that is still running end here, before the next round clears the table
        // under it.
        ASSERT_TRUE(waitUntil([&] { return !s->goodsLoading(); }));
    }
}

// An edit can change the key of its row. The new code must take the old row's place, with the
// neighbour HS9 untouched, and fields the test never edits, the counter and the description, must
// travel along unchanged.
TEST_F(GoodsScreen, AnEditReplacesTheLocalRowEvenWhenItGetsANewCode)
{
    backend.on("POST", "/hoteldshangupdate/.*", Reply::json("{}"));
    DSHangModel plain = screenGood("SP1700000000000", "Gối");
    plain.maNhapKho = "NK05";
    plain.counter = 7;
    plain.moTa = "Gối lông vũ";
    addGood(plain);
    addGood(screenGood("HS9", "Khăn"));
    HSDSHangScreen *s = open();

    hs::GoodsEditorDialog *d = s->showEditor(0);
    // One more letter makes the receipt code NK05A, which composes the new code NK05A - Gối from
    // the plain SP one. From here the saved row has another key than the stored one.
    QTest::keyClicks(d->codeField(), "A");
    d->consumableBox()->setChecked(true);
    QTest::mouseClick(d->findChild<QPushButton *>("goodsConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Cập nhật sản phẩm thành công"; }));
    ASSERT_EQ(backend.count(), 1);
    EXPECT_EQ(backend.requests().first().requestLine, "POST /hoteldshangupdate/NK05A%20-%20G%E1%BB%91i HTTP/1.1");
    EXPECT_TRUE(backend.requests().first().body.contains(R"("Counter":7,)"));
    EXPECT_TRUE(backend.requests().first().body.contains(R"("MoTa":"Gối lông vũ")"));
    // No copy under the old code stays beside the saved one.
    EXPECT_EQ(column("SELECT UID || '|' || MaNhapKho || '|' || HangTieuHao FROM dshang ORDER BY rowid"),
        QStringList({"NK05A - Gối|NK05A|1", "HS9|NK-HS9|0"}));
    // The screen reads its list again after a save. The edited row must still come first, so index
    // 1 below is HS9.
    ASSERT_TRUE(waitUntil([&] { return s->goods().size() == 2 && s->goods().first().uid == "NK05A - Gối"; }));

    // An edit under the same code writes over its row.
    d = s->showEditor(1);
    d->nameField()->setText("Khăn mặt");
    QTest::mouseClick(d->findChild<QPushButton *>("goodsConfirm"), Qt::LeftButton);
    // The request arrives before the local write, and the table holds two rows both before and
    // after it. So this wait alone does not show that the write is done; the names are polled next
    // for that.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2 && count("dshang") == 2; }));
    ASSERT_TRUE(waitUntil([&] {
        return column("SELECT TenSanPham FROM dshang ORDER BY rowid") == QStringList({"Gối", "Khăn mặt"});
    }));
}

// A save that has already gone out must still be written locally when the user leaves, or the
// server and the table would differ. The reply is held back so that the screen is certainly
// destroyed in between.
TEST_F(GoodsScreen, ASaveFinishesItsLocalWriteAfterTheScreenIsGone)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/hoteldshangupdate/.*", Reply::json("{}").heldBy(gate));
    HSDSHangScreen *s = open();
    hs::GoodsEditorDialog *d = s->showEditor(std::nullopt);
    fillRequired(d, "NK7", "Ga giường");
    QTest::mouseClick(d->findChild<QPushButton *>("goodsConfirm"), Qt::LeftButton);
    // Once the request has been recorded the save is under way, and with the gate shut it cannot
    // finish.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    EXPECT_EQ(nav->widgetOf(nav->topRoute())->objectName(), "goodsSaveProgress");
    const QString before = nav->lastSnackBarText();
    // A QPointer turns null when its object is destroyed, so it can prove that the screen is
    // really gone and not merely hidden.
    QPointer<HSDSHangScreen> screen(s);
    nav->popToHome();
    // Objects given to deleteLater wait for the event loop, so their deletion is sent by hand
    // here. Without it the screen could still be alive when the reply comes, and the test would
    // prove nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.isNull());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return count("dshang") == 1; }));
    EXPECT_EQ(column("SELECT UID FROM dshang"), QStringList({"NK7 - Ga giường"}));
    // The progress dialog must also go away although the screen that opened it no longer exists.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // With the screen gone no success message is shown, so the last text is still the one from
    // before.
    EXPECT_EQ(nav->lastSnackBarText(), before);
}

// Rows without a value are left out: the SKU is empty and the supplier unset, and neither appears.
// The two flags are listed in both states, as yes or no.
TEST_F(GoodsScreen, TheDetailSheetListsTheFilledRows)
{
    DSHangModel m = screenGood("HS1", "Khăn tắm");
    m.sku = "";
    m.hangTieuHao = true;
    m.mauSac = "Trắng";
    m.kichThuoc = "70x140";
    m.moTa = "Khăn cotton dày";
    m.hinhAnh = "ftp://example.vn/khan.png";
    addGood(m);
    HSDSHangScreen *s = open();
    vx::ui::BottomSheet *sheet = s->showGoodsDetails(0);
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.8);
    EXPECT_DOUBLE_EQ(sheet->minHeightFraction(), 0.5);
    EXPECT_DOUBLE_EQ(sheet->maxHeightFraction(), 0.95);
    QStringList rows;
    // Each row carries its texts as the properties label and value, so the test reads these
    // instead of depending on how the row is laid out.
    for (QWidget *row : sheet->findChildren<QWidget *>("infoRow"))
        rows << row->property("label").toString() + "=" + row->property("value").toString();
    EXPECT_EQ(rows,
        QStringList({"Mã sản phẩm=HS1", "Phân loại=Đồ vải", "Màu sắc=Trắng", "Xuất xứ=Việt Nam", "Thương hiệu=Hoa Sen",
            "Kích thước=70x140", "Đơn vị=Cái", "Hàng tiêu hao=Có", "Có thời hạn=Không"}));
    QStringList headings;
    for (QLabel *h : sheet->findChildren<QLabel *>("detailHeading"))
        headings << h->text();
    EXPECT_EQ(headings, QStringList({"Thông số kỹ thuật", "Thông tin bổ sung", "Mô tả"}));
    // Not a web address: the broken-picture look at once, nothing fetched.
    auto *picture = sheet->findChild<vx::ui::NetworkImage *>("productPicture");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(waitUntil([&] { return picture->state() == vx::ui::NetworkImage::State::Failed; }));
    EXPECT_EQ(backend.count(), 0);
    QCoreApplication::processEvents();
    shot("hotel_goods_sheet", sheet);
}

// Runs without the screen fixture, with a server of its own. Two addresses reach that server and
// differ only in size; the other two have schemes that the loader must turn down.
TEST(HotelPictures, OnlyWebAddressesUnderTheSizeCapLoad)
{
    FakeBackend server;
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::red);
    // The picture is made in memory: the buffer collects the encoded bytes in png, which both
    // replies below then use.
    QByteArray png;
    QBuffer buffer(&png);
    small.save(&buffer, "PNG");
    server.on("GET", "/small.png", Reply {200, png, "image/png"});
    // The front part is the same good picture, followed by 4096 filler bytes. That puts it over
    // the cap of 2048, so its size is what decides.
    server.on("GET", "/big.png", Reply {200, png + QByteArray(4096, 'x'), "image/png"});
    // The cap is shared by all loading in the process, so the old value is kept and put back at
    // the end; otherwise later tests would run with 2048 bytes.
    const qint64 cap = vx::ui::ImageLoader::maxBytes();
    vx::ui::ImageLoader::setMaxBytes(2048);
    const struct {
        QString address;
        vx::ui::NetworkImage::State state;
    } cases[] = {
        {server.baseUrl() + "/small.png", vx::ui::NetworkImage::State::Loaded},
        {server.baseUrl() + "/big.png", vx::ui::NetworkImage::State::Failed},
        {"file:///etc/hostname", vx::ui::NetworkImage::State::Failed},
        {"qrc:/assets/vidhcm.png", vx::ui::NetworkImage::State::Failed},
    };
    for (const auto &c : cases) {
        vx::ui::NetworkImage image;
        image.setSource(c.address);
        // A new picture may pass through Empty and Loading first. Only a state beyond these two is
        // a final answer to compare.
        EXPECT_TRUE(waitUntil([&] {
            return image.state() != vx::ui::NetworkImage::State::Loading
                && image.state() != vx::ui::NetworkImage::State::Empty;
        }));
        EXPECT_EQ(image.state(), c.state) << c.address.toStdString();
    }
    // One request for each of the two web addresses and none beyond that.
    EXPECT_EQ(server.count(), 2);
    vx::ui::ImageLoader::setMaxBytes(cap);
    vx::http::resetConnections();
}

namespace {

// Adds stock rows to the goods fixture. A stock row names its product only by code, so tests that
// need a product name add the matching good as well.
class StockTab : public GoodsScreen {
protected:
    // The code and quantities may be left unset, which is how the tests make a row without a
    // product or one without a known quantity.
    void stock(const char *id, std::optional<QString> code, const QString &kho, std::optional<double> qty,
        std::optional<double> reserve = std::nullopt)
    {
        TonKhoModel t;
        t.tonKhoID = QString::fromLatin1(id);
        t.maHangID = code;
        t.khoHangID = kho;
        t.soLuongHienTai = qty;
        t.soLuongDuTru = reserve;
        run(db().insertTonKho(t));
    }
    // Turns the shown indexes into row ids in display order, so the tests can state filter and
    // order in one list. A row without an id reads as a dash.
    QStringList cards(HSDSHangScreen *s)
    {
        QStringList out;
        for (int row : s->shownStock())
            out << s->stock().rows().at(row).tonKhoID.value_or("-");
        return out;
    }
};

} // namespace

// The stock is read when its tab is first chosen and afterwards only on a refresh. The rest of the
// test checks that search and warehouse outlive such a refresh, even when the warehouse has no
// rows left.
TEST_F(StockTab, TheStockIsReadOnFirstSelectionAndThenOnlyByRefresh)
{
    addGood(screenGood("HS1", "Khăn tắm"));
    stock("T1", "HS1", "KHO1", 12, 5);
    stock("T2", "HS2", "KHO2", 3);
    HSDSHangScreen *s = open();
    // Before the tab is first chosen the loading flag is already set while the rows are empty. So
    // the flag means that no stock is there yet, and waiting for it makes sense only after
    // selecting the tab.
    EXPECT_TRUE(s->stockLoading());
    EXPECT_TRUE(s->stock().rows().isEmpty());

    s->selectTab(1);
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading(); }));
    EXPECT_EQ(text(s, "stockCount"), "Kết quả: 2 / 2");
    // The row put in last comes first, the reverse of the order of insertion.
    EXPECT_EQ(cards(s), QStringList({"T2", "T1"}));
    shot("hotel_stock_tab", &window());

    // Written while the screen is open, so it can serve as a probe: going back and forth between
    // the tabs must not bring it up, but the refresh must.
    stock("T3", "HS1", "KHO2", 1);
    s->selectTab(0);
    s->selectTab(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(text(s, "stockCount"), "Kết quả: 2 / 2");
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return text(s, "stockCount") == "Kết quả: 3 / 3"; }));

    // Search and warehouse stay across reloads; the reset clears both.
    in<QLineEdit>(s, "stockSearch")->setText("khăn");
    // The stock rows hold only HS1, not the word searched for, so the match comes from the name of
    // the good with that code. T2 drops out because no good HS2 exists.
    EXPECT_EQ(cards(s), QStringList({"T3", "T1"}));
    in<QComboBox>(s, "warehouseFilter")->setCurrentText("KHO2");
    EXPECT_EQ(cards(s), QStringList({"T3"}));
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading(); }));
    EXPECT_EQ(cards(s), QStringList({"T3"}));
    // The chosen warehouse stays when its last row is gone.
    run(db().rawQuery("DELETE FROM tonkho WHERE khoHangID = 'KHO2'"));
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    // Only T1 in KHO1 is left in the table, and the kept warehouse hides it: 0 of 1.
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading() && text(s, "stockCount") == "Kết quả: 0 / 1"; }));
    EXPECT_EQ(in<QComboBox>(s, "warehouseFilter")->currentText(), "KHO2");
    EXPECT_TRUE(cards(s).isEmpty());
    stock("T2", "HS2", "KHO2", 3);
    stock("T3", "HS1", "KHO2", 1);
    QTest::mouseClick(in<QToolButton>(s, "refreshButton"), Qt::LeftButton);
    // T2 and T3 are both back in KHO2, but the search for the product name is still active and
    // only T3 passes it, hence 1 of 3.
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading() && text(s, "stockCount") == "Kết quả: 1 / 3"; }));
    QTest::mouseClick(in<QPushButton>(s, "stockReset"), Qt::LeftButton);
    EXPECT_TRUE(in<QLineEdit>(s, "stockSearch")->text().isEmpty());
    EXPECT_EQ(in<QComboBox>(s, "warehouseFilter")->currentText(), "Tất cả kho hàng");
    EXPECT_EQ(cards(s), QStringList({"T3", "T2", "T1"}));
}

// Follows one stock row into its sheet. Batches are picked by product and warehouse, transactions
// by those batches, so L9 in KHO2 and its movement G9 must not appear.
TEST_F(StockTab, TheDetailSheetShowsTheBatchesAndTheirTransactions)
{
    // The expiry notes depend on today, so the clock is set to 20 June 2024 before anything is
    // opened.
    clock->set(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));
    DSHangModel good = screenGood("HS1", "Khăn tắm");
    addGood(good);
    stock("T1", "HS1", "KHO1", 12, 20);
    stock("T2", std::nullopt, "KHO1", 1);
    // Shelf life is a number of days from receipt. L1 came on 1 June with 30 days and ends on 1
    // July, eleven days ahead, so it is about to expire. L2 came on 1 January with 10 days and is
    // long over. L3 has no shelf life and gets neither note nor date.
    const auto batch = [](const char *id, double qty, const char *received, std::optional<qint64> days,
                           const char *status, const char *kho = "KHO1") {
        LoHangModel b;
        b.loHangID = QString::fromLatin1(id);
        b.maHangID = "HS1";
        b.khoHangID = QString::fromLatin1(kho);
        b.soLuongBanDau = 100;
        b.soLuongHienTai = qty;
        b.ngayNhap = QString::fromLatin1(received);
        b.ngayCapNhat = "2024-06-02 08:15:00";
        b.hanSuDung = days;
        b.trangThai = QString::fromUtf8(status);
        return b;
    };
    run(db().insertLoHang(batch("L1", 8, "2024-06-01", 30, "Hoạt động")));
    run(db().insertLoHang(batch("L2", 0, "2024-01-01", 10, "Hết hạn")));
    run(db().insertLoHang(batch("L3", 4, "2024-06-10", std::nullopt, "Bình thường")));
    run(db().insertLoHang(batch("L9", 1, "2024-06-10", 30, "Hoạt động", "KHO2")));
    // The actual quantity may be missing. The sheet shows it only where it differs from the booked
    // one: 90 against 92 for G2, but nothing for G1 with 100 and 100, nor for G3 without a value.
    const auto move = [](const char *id, const char *batchId, const char *day, const char *kind, double qty,
                          std::optional<double> actual) {
        GiaoDichKhoModel g;
        g.giaoDichID = QString::fromLatin1(id);
        g.loHangID = QString::fromLatin1(batchId);
        g.ngay = QString::fromLatin1(day);
        g.gio = "09:00";
        g.loaiGiaoDich = QString::fromUtf8(kind);
        g.soLuong = qty;
        g.thucTe = actual;
        g.trangThai = "+";
        return g;
    };
    run(db().insertGiaoDichKho(move("G1", "L1", "2024-06-01", "Nhập kho", 100, 100)));
    run(db().insertGiaoDichKho(move("G2", "L1", "2024-06-15", "Xuất kho", 92, 90)));
    run(db().insertGiaoDichKho(move("G3", "L3", "2024-06-11", "Chuyển kho", 4, std::nullopt)));
    run(db().insertGiaoDichKho(move("G9", "L9", "2024-06-19", "Nhập kho", 1, 1)));
    HSDSHangScreen *s = open();
    s->selectTab(1);
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading(); }));
    // Fixes which row each index below stands for: 0 is T2, the one without a product code, and 1
    // is T1.
    ASSERT_EQ(cards(s), QStringList({"T2", "T1"}));

    // A row without product code: no sheet, the failure said.
    run(s->showStockDetails(0));
    // Only the start of the message is compared, as the rest is the text of the error itself.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi tải dữ liệu lô hàng: ")) << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(s->stockSheet(), nullptr);
    // A failed sheet must not leave the tab in its loading state.
    EXPECT_FALSE(s->stockLoading());

    // Runs to its end, so the batches and transactions have been read and the sheet exists when
    // the next line asks for it.
    run(s->showStockDetails(1));
    vx::ui::BottomSheet *sheet = s->stockSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "stockSheetName"), "Khăn tắm");
    EXPECT_EQ(text(sheet, "stockSheetCode"), "Mã: HS1");
    EXPECT_EQ(text(sheet, "batchCount"), "3 lô");
    QStringList batches;
    // The cards are painted by a list view and have no labels to search for, so their texts are
    // read from the model.
    const auto *batchCards = qobject_cast<const hs::BatchCardModel *>(sheet->findChild<QListView *>("batchCards")->model());
    ASSERT_NE(batchCards, nullptr);
    for (int r = 0; r < batchCards->rowCount(); ++r) {
        const hs::BatchCardText &card = batchCards->card(r);
        // Joins id, note and shelf life with its colour into one text, with a dash for a part the
        // card does not have. Thus a part that appears wrongly is caught as well as one that is
        // missing.
        batches << card.id.text + " " + (card.note.present() ? card.note.text : QString("-")) + " "
                + (card.shelf.present() ? QString(card.shelf.text + " " + card.shelf.colour.name()) : QString("-"));
    }
    EXPECT_EQ(batches, QStringList({"Lô: L2 Đã hết hạn Hạn SD: 10 ngày #f44336", "Lô: L3 - -",
                           "Lô: L1 Sắp hết hạn Hạn SD: 30 ngày #ff9800"}));
    EXPECT_EQ(text(sheet, "transactionCount"), "3 giao dịch");
    QStringList moves;
    const auto *moveCards
        = qobject_cast<const hs::TransactionCardModel *>(sheet->findChild<QListView *>("transactionCards")->model());
    ASSERT_NE(moveCards, nullptr);
    for (int r = 0; r < moveCards->rowCount(); ++r) {
        const hs::TransactionCardText &card = moveCards->card(r);
        moves << card.arrow.text + card.kind.text + (card.actual.present() ? QString(" " + card.actual.text) : QString());
    }
    // Newest first: G2 of 15 June, G3 of 11 June, G1 of 1 June. The arrow follows the kind: up for
    // goods going out, down for goods coming in, both ways for a transfer.
    EXPECT_EQ(moves, QStringList({"↑Xuất kho Thực tế: 90.0", "⇅Chuyển kho", "↓Nhập kho"}));
    EXPECT_EQ(s->lastTransactions().size(), 3);
    QCoreApplication::processEvents();
    shot("hotel_stock_sheet_batches", sheet);
    sheet->findChild<QTabWidget *>("stockSheetTabs")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    shot("hotel_stock_sheet_history", sheet);
}

// Guards against a return to one widget per card, which would make a sheet with many batches slow
// to open. The number of widgets must not depend on the number of rows.
TEST_F(StockTab, TheSheetHoldsTheSameWidgetsForFiveBatchesAsForFiveHundred)
{
    const auto sheetWith = [](int n) {
        QList<LoHangModel> batches;
        QList<GiaoDichKhoModel> moves;
        for (int i = 0; i < n; ++i) {
            LoHangModel b;
            b.loHangID = QStringLiteral("L%1").arg(i);
            b.soLuongHienTai = i % 5;
            b.hanSuDung = i % 2 ? std::optional<qint64>(30) : std::nullopt;
            b.ngayNhap = "2024-06-01";
            batches << b;
            GiaoDichKhoModel g;
            g.giaoDichID = QStringLiteral("G%1").arg(i);
            g.loHangID = b.loHangID;
            g.loaiGiaoDich = i % 2 ? "Nhập kho" : "Xuất kho";
            g.soLuong = 5;
            g.ghiChu = i % 3 ? QString() : QStringLiteral("Hàng về đợt %1").arg(i);
            moves << g;
        }
        TonKhoModel row;
        row.maHangID = "HS1";
        row.khoHangID = "KHO1";
        // The sheet is built without a parent, so the test owns it and frees it through the
        // unique_ptr. The missing good is allowed here.
        return std::unique_ptr<vx::ui::BottomSheet>(
            hs::makeStockSheet(row, nullptr, batches, moves, QDateTime(QDate(2024, 6, 20), QTime(12, 0))));
    };
    // Both sheets are brought to the same size and tab and have their events handled before
    // counting, so anything created only on showing is included in both numbers.
    const auto widgets = [](vx::ui::BottomSheet *sheet) {
        sheet->resize(800, 700);
        sheet->show();
        sheet->findChild<QTabWidget *>("stockSheetTabs")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        return sheet->findChildren<QWidget *>().size();
    };
    const auto few = sheetWith(5);
    const auto many = sheetWith(500);
    EXPECT_EQ(widgets(many.get()), widgets(few.get()));
    EXPECT_EQ(many->findChild<QListView *>("batchCards")->model()->rowCount(), 500);
    EXPECT_EQ(many->findChild<QListView *>("transactionCards")->model()->rowCount(), 500);
    // A card with a note is taller than one without: the note wraps inside it.
    auto *cards = many->findChild<QListView *>("transactionCards");
    // Notes go to every third movement starting with 0, so row 0 has one and row 1 has none.
    EXPECT_GT(cards->visualRect(cards->model()->index(0, 0)).height(), cards->visualRect(cards->model()->index(1, 0)).height());
}

// Heights are worked out in two places, kept in the model and measured from the texts, and a tap
// is matched to a card by them. If they drift apart, a tap hits the neighbour. The test compares
// both for many mixes of parts and then taps at places reckoned from the measured heights.
TEST_F(StockTab, TheCardsAreAsTallAsTheirTextsAndATapRightAfterShowingLandsOnItsCard)
{
    // Every set of optional parts, empty and absent statuses, short and long notes.
    const QDateTime now(QDate(2024, 6, 20), QTime(12, 0));
    const QString longNote = QStringLiteral("Hàng về đợt 2, kiểm đủ số lượng, ghi nhận ba thùng móp méo cần đổi trả "
                                            "với nhà cung cấp trước cuối tháng; ")
                                 .repeated(3);
    QList<LoHangModel> batches;
    QList<GiaoDichKhoModel> moves;
    for (int i = 0; i < 96; ++i) {
        LoHangModel b;
        b.loHangID = QStringLiteral("L%1").arg(i);
        b.soLuongHienTai = i % 3;
        // Four kinds of receipt date: long ago, recent, one with a time of day, and one that
        // cannot be read as a date. Together with the line below, i = 0 is expired, i = 1 has 20
        // days left, i = 3 has a shelf life but no usable start, and 4 to 7 have no shelf life.
        b.ngayNhap = i % 4 == 0 ? "2024-01-01" : i % 4 == 1 ? "2024-06-10" : i % 4 == 2 ? "2024-06-01 08:00:00" : "xx";
        b.hanSuDung = i % 8 < 2 ? std::optional<qint64>(30) : i % 8 < 4 ? std::optional<qint64>(400) : std::nullopt;
        b.trangThai = i % 3 == 0 ? std::nullopt : i % 3 == 1 ? std::optional<QString>("") : std::optional<QString>("Hoạt động");
        // The area is "A1" for i from 0 to 7, an empty text from 16 to 23 and unset in between, so
        // that empty and absent are both measured. The pattern repeats every 32 rows.
        if (i % 16 < 8)
            b.khuVucKhoID = i % 32 < 16 ? "A1" : "";
        batches << b;
        GiaoDichKhoModel g;
        g.giaoDichID = QStringLiteral("G%1").arg(i);
        g.loaiGiaoDich = i % 2 ? "Nhập kho" : "Xuất kho";
        // The single bits of i switch the optional parts on and off, so each run of 32 rows goes
        // through every mix of them. Bit 8 matters only together with bit 4: it makes the actual
        // quantity equal to the booked 5 or different from it.
        if (i & 1)
            g.maGiaoDich = QStringLiteral("MGD%1").arg(i);
        if (i & 2)
            g.loHangID = b.loHangID;
        g.soLuong = 5;
        if (i & 4)
            g.thucTe = i & 8 ? 5.0 : 4.0;
        if (i & 16)
            g.nguoiDung = "thukho";
        g.trangThai = i % 3 == 0 ? std::nullopt : i % 3 == 1 ? std::optional<QString>("") : std::optional<QString>("Hoàn thành");
        // One kind of note for each run of 32: none for 0 to 31, a short one for 32 to 63, a long
        // one for 64 to 95. Each kind therefore meets every mix of the parts above.
        const int note = (i / 32) % 3;
        g.ghiChu = note == 0 ? std::optional<QString>() : note == 1 ? QStringLiteral("Ghi %1").arg(i) : longNote.left(40 + 5 * i);
        moves << g;
    }
    TonKhoModel row;
    row.maHangID = "HS1";
    row.khoHangID = "KHO1";

    // The heights kept per width equal the heights measured from the texts.
    const hs::BatchCardModel batchModel(batches, now);
    const hs::TransactionCardModel moveModel(moves);
    QFont font;
    // The width 420 comes twice, with 900 in between. Heights kept for one width must not be
    // handed out for another, and coming back to an earlier width must give its values again.
    for (const int width : { 180, 420, 900, 420 }) {
        for (int r = 0; r < batches.size(); ++r)
            EXPECT_EQ(batchModel.cardHeight(r, font, width), hs::batchCardHeight(batchModel.card(r), font, width))
                << "batch " << r << " at " << width;
        for (int r = 0; r < moves.size(); ++r)
            EXPECT_EQ(moveModel.cardHeight(r, font, width), hs::transactionCardHeight(moveModel.card(r), font, width))
                << "move " << r << " at " << width;
    }
    std::set<int> noteHeights;
    for (int r = 64; r < moves.size(); ++r)
        noteHeights.insert(moveModel.cardHeight(r, font, 420));
    EXPECT_GT(noteHeights.size(), 2u) << "the long notes wrap to different line counts";

    // A tap at once after showing lands where the measured cards stand;
    // so does one after scrolling down to the long notes.
    struct Tap {
        int tab;
        const char *list;
        int row;
        bool scrolled;
    };
    for (const Tap &tap : { Tap { 0, "batchCards", 0, false }, Tap { 0, "batchCards", 4, false },
             Tap { 1, "transactionCards", 5, false }, Tap { 0, "batchCards", 60, true },
             Tap { 1, "transactionCards", 70, true } }) {
        // A new sheet for each tap, so the view has neither been laid out nor scrolled before and
        // no earlier click is left in it.
        std::unique_ptr<vx::ui::BottomSheet> sheet(hs::makeStockSheet(row, nullptr, batches, moves, now));
        sheet->resize(800, 1000);
        sheet->findChild<QTabWidget *>("stockSheetTabs")->setCurrentIndex(tap.tab);
        sheet->show();
        auto *view = sheet->findChild<hs::CardView *>(tap.list);
        ASSERT_NE(view, nullptr);
        QSignalSpy taps(view, &hs::CardView::areaClicked);
        const int width = view->viewport()->width();
        // Measures with the view's own font and width, the same inputs its cards are laid out
        // with; another font would shift every place reckoned below.
        const auto height = [&](int r) {
            return tap.tab == 0 ? hs::batchCardHeight(batchModel.card(r), view->font(), width)
                                : hs::transactionCardHeight(moveModel.card(r), view->font(), width);
        };
        // The cards stand one below the other without gaps, so the top of a card is the sum of the
        // heights before it.
        int top = 0;
        for (int r = 0; r < tap.row; ++r)
            top += height(r);
        // Scrolling needs a laid-out view, as the scroll bar has no range before that. The other
        // taps skip this step on purpose: they must land right without any events handled since
        // show().
        if (tap.scrolled) {
            QCoreApplication::processEvents();
            view->verticalScrollBar()->setValue(top);
        }
        // Aims at the middle of the card. The actual scroll value is subtracted and not top
        // itself, because the bar stops at its maximum and a card near the end may then stand
        // lower in the view.
        const QPoint at(width / 2, top - view->verticalScrollBar()->value() + height(tap.row) / 2);
        // A point below the visible part would hit nothing, and the failure would look like a
        // wrong card, so this is ruled out first.
        ASSERT_LT(at.y(), view->viewport()->height()) << tap.list << " " << tap.row;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(taps.size(), 1) << tap.list << " " << tap.row;
        EXPECT_EQ(taps.at(0).at(0).toInt(), tap.row) << tap.list;
        // The second argument is -1 for a tap on the card's body.
        EXPECT_EQ(taps.at(0).at(1).toInt(), -1);
        if (tap.row == 70) {
            QCoreApplication::processEvents();
            shot("hotel_stock_sheet_long_notes", sheet.get());
        }
    }
}

// The other end of the detail sheet: a code without a good, no batches and no quantity. This is no
// failure, so the sheet opens, unlike for a row without any code.
TEST_F(StockTab, AProductWithoutBatchesSaysSo)
{
    stock("T1", "HS7", "KHO1", std::nullopt);
    HSDSHangScreen *s = open();
    s->selectTab(1);
    ASSERT_TRUE(waitUntil([&] { return !s->stockLoading(); }));
    run(s->showStockDetails(0));
    vx::ui::BottomSheet *sheet = s->stockSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(text(sheet, "stockSheetName"), "Sản phẩm không xác định");
    // The code line depends on the good as well: with none found it reads N/A, although the stock
    // row itself holds HS7.
    EXPECT_EQ(text(sheet, "stockSheetCode"), "Mã: N/A");
    EXPECT_EQ(text(sheet, "batchCount"), "0 lô");
    EXPECT_NE(sheet->findChild<QLabel *>("noBatches"), nullptr);
    EXPECT_EQ(text(sheet, "transactionCount"), "0 giao dịch");
    EXPECT_NE(sheet->findChild<QLabel *>("noTransactions"), nullptr);
}
