// The goods step: catalogue picker, line form, line cards, batch removal,
// and the same dialogs in the import/export wizard's mode.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "entry_hs/entry_hs_fixture.h"
#include "support/fake_backend.h"
#include "support/window_input.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods_view.h"
#include "ui/bottom_sheet.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

// Exercises the goods step from the product picker through the line form to the cards and totals,
// mostly inside a real wizard. The helpers follow the user's path: choose a customer, wait for the
// catalogue, pick a product, fill the form, confirm, and wait until the dialogs are gone. All of
// them work on one OrderGoodsState, which holds the search text, the filtered catalogue, the lines
// and the totals, so the tests compare that state with what the widgets show. A derived fixture
// sets up the same state in import/export mode on a plain page, without a wizard.
class EntryGoodsTest : public EntryHsTest {
protected:
    void SetUp() override
    {
        EntryHsTest::SetUp();
        addCustomers({ customer("K1", QStringLiteral("Khách sạn Hoa Sen")) });
        // The searchable texts overlap: "dg" finds two of the three goods, one by DG-02 and one by
        // sku-dg, while "7781" finds only the first, by its SKU.
        addProducts({ product("KT01 - Khăn tắm", "KT-01", "Khăn tắm trắng", "SKU-7781", "Cái",
                          QStringLiteral("http://127.0.0.1:9/kt01.png")),
            product("DG02 - Dép", "DG-02", "Dép đi trong phòng", std::nullopt, "Đôi"),
            product("BC03 - Bàn chải", "BC-03", "Bàn chải đánh răng", "sku-dg", "Cái") });
    }
    // A wizard on the goods step with the catalogue loaded.
    HSDonHangMoiScreen *onGoodsStep()
    {
        HSDonHangMoiScreen *wizard = openWizard();
        chooseCustomer(wizard, 0, "orderNormal");
        wizard->view()->continueButton()->click();
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. The
        // count of 3 is the catalogue added in SetUp, so a change there must be made here too.
        EXPECT_TRUE(waitUntil([&] {
            return !wizard->state()._isLoading && wizard->state()._allProducts.size() == 3;
        }));
        return wizard;
    }
    ProductPickerDialog *openPicker(OrderGoodsState &state)
    {
        state._showProductSelectionDialog();
        return waitForDialog<ProductPickerDialog>();
    }
    OrderLineEditor *fill(
        OrderLineEditor *editor, const QString &qty, const QString &price, int vatIndex)
    {
        // This only fills the fields and hands the editor back, so that a caller can chain
        // confirm(). The VAT box's entries are 0 for no VAT, 1 for 8% and 2 for 10%.
        editor->quantityField()->setText(qty);
        editor->priceField()->setText(price);
        editor->vatBox()->setCurrentIndex(vatIndex);
        return editor;
    }
    // Adds a line through the picker for the product at `position`.
    void addThroughPicker(OrderGoodsState &state, int position, const QString &qty,
        const QString &price, int vatIndex)
    {
        ProductPickerDialog *picker = openPicker(state);
        ASSERT_TRUE(picker);
        // The position counts within the entries shown, so it matches the catalogue order only
        // while the search is empty.
        picker->pick(position);
        auto *editor = waitForDialog<OrderLineEditor>();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(fill(editor, qty, price, vatIndex)->confirm());
        // The next dialog is looked up by its type, so the closing ones must be gone before a
        // caller opens another.
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    }
    static qint64 totalsSum(const OrderGoodsState &s)
    {
        // Packs the three totals into one figure, for example 600, 40 and 640 into 600040640. As
        // long as no total is negative, the result is 0 only when all three are 0, which is how
        // the tests use it.
        return s._tongTien * 1000000 + s._vat10 * 1000 + s._tongCong;
    }
};

} // namespace

TEST_F(EntryGoodsTest, FirstLineBringsTheTitleActionsAndTheManageButton)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    EXPECT_TRUE(wizard->view()->goodsEmpty()->isVisible());
    EXPECT_FALSE(wizard->reviewAction()->isVisible());
    EXPECT_FALSE(wizard->finalizeAction()->isVisible());
    EXPECT_FALSE(wizard->manageButton()->isVisible());
    EXPECT_TRUE(wizard->addButton()->isVisible());
    EXPECT_EQ(wizard->addButton()->toolTip(), QStringLiteral("Thêm sản phẩm"));
    // The goods step has no back arrow to the details: leaving is the page's.
    screenshot(&window(), "entry_goods_empty");
    // The empty text shows whole, on one line.
    QLabel *emptyText = wizard->view()->goodsStep()->emptyLabel();
    EXPECT_EQ(emptyText->text(), "Chưa có sản phẩm nào");
    // A label at least as wide as its text needs no wrapping, and one at least as tall as
    // heightForWidth cuts nothing off.
    EXPECT_GE(emptyText->width(), QFontMetrics(emptyText->font()).horizontalAdvance(emptyText->text()));
    EXPECT_GE(emptyText->height(), emptyText->heightForWidth(emptyText->width()));
    EXPECT_GE(emptyText->height(), QFontMetrics(emptyText->font()).height());

    wizard->addButton()->click();
    auto *picker = waitForDialog<ProductPickerDialog>();
    ASSERT_TRUE(picker);
    picker->searchField()->setText(QStringLiteral("7781"));
    // Typing in the dialog filters the list kept in the wizard's state, and the dialog's rows must
    // follow it.
    EXPECT_EQ(s._filteredProducts.size(), 1);
    EXPECT_EQ(picker->entries()->rowCount(), 1);
    screenshot(picker, "entry_product_picker");
    ASSERT_TRUE(clickCardButton(picker->entries(), 0, -1));
    // Picking starts the next search afresh.
    EXPECT_EQ(s._productSearchQuery, QString());
    EXPECT_EQ(s._productSearchController, QString());
    EXPECT_EQ(s._filteredProducts.size(), 3);
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral("Khăn tắm trắng"));
    // For goods from the catalogue the name and code are fixed, while the unit can still be
    // changed in this mode.
    EXPECT_TRUE(editor->nameField()->isReadOnly());
    EXPECT_TRUE(editor->codeField()->isReadOnly());
    EXPECT_FALSE(editor->unitField()->isReadOnly());
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("1"));
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("0"));
    // The origin field is not just hidden here: it does not exist, as only free-text goods have
    // one.
    EXPECT_FALSE(editor->originField());
    // 1.5 × 333 is 499.5, and the fraction is dropped, not rounded, which leaves 499. 10% of that
    // is 49.9, shown as 49.
    fill(editor, "1.5", "333", 2);
    EXPECT_EQ(editor->amountLabel()->text(), QStringLiteral("499 VNĐ"));
    EXPECT_EQ(editor->vatLabel()->text(), QStringLiteral("49 VNĐ"));
    editor->vatBox()->setCurrentIndex(1);
    // 8% of 499 is 39.92, cut to 39.
    EXPECT_EQ(editor->vatLabel()->text(), QStringLiteral("39 VNĐ"));
    editor->vatBox()->setCurrentIndex(2);
    screenshot(editor, "entry_line_editor");
    ASSERT_TRUE(editor->confirm());

    ASSERT_EQ(s._orderItems.size(), 1);
    const data::ChiTietDonModel &l = s._orderItems[0];
    EXPECT_EQ(l.soLuongYeuCau, 1.5);
    EXPECT_EQ(l.donGia, 333);
    EXPECT_EQ(l.thanhTien, 499);
    EXPECT_EQ(l.phanTramVAT, 10);
    EXPECT_EQ(l.vat, 49);
    EXPECT_EQ(l.chiNhanh, QStringLiteral("SG"));
    EXPECT_EQ(l.soPhieu, s._currentOrder->soPhieu);
    EXPECT_EQ(l.trangThai, QStringLiteral("Nháp"));
    // The id begins with the test clock's time in milliseconds. That clock can give the same time
    // to several lines, so what follows the last dash has to tell them apart.
    EXPECT_TRUE(l.uid->startsWith(
        QStringLiteral("TEMP-") + QString::number(clock->now().toMSecsSinceEpoch()) + "-"));
    EXPECT_TRUE(wizard->reviewAction()->isVisible());
    EXPECT_TRUE(wizard->finalizeAction()->isVisible());
    EXPECT_TRUE(wizard->manageButton()->isVisible());
    EXPECT_EQ(wizard->view()->totalsLabel(0)->text(), QStringLiteral("Tổng: 499 VNĐ"));
    // 499 plus 49 VAT gives 548, so the total is built from the amounts already cut to whole
    // numbers.
    EXPECT_EQ(wizard->view()->totalsLabel(2)->text(), QStringLiteral("Thành tiền: 548 VNĐ"));
    EXPECT_EQ(cardTexts(wizard->view()->lineCards(), 0),
        QStringList({ "Khăn tắm trắng", "Mã: KT-01 | 1.5 Cái", "Đơn giá: 333 VNĐ",
            "Thành tiền: 499 VNĐ + VAT 10%" }));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    screenshot(&window(), "entry_goods_step");

    // A stored line that names a staff member: the order wizard's card has
    // no "Từ: " line (only a purchase order's has).
    data::ChiTietDonModel quoted = l;
    quoted.baoGia = QStringLiteral("nv.sg");
    s.replaceLine(0, quoted);
    EXPECT_EQ(cardTexts(wizard->view()->lineCards(), 0).size(), 4);
    EXPECT_FALSE(cardTexts(wizard->view()->lineCards(), 0).join('\n').contains(QStringLiteral("Từ: ")));
    // The edit button opens the line form on that line.
    ASSERT_TRUE(clickCardButton(wizard->view()->lineCards(), 0, 0));
    auto *again = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(again);
    // The same form class serves adding and editing, so this shows that the existing line was
    // opened and not a new one.
    EXPECT_FALSE(again->isAdding());
    EXPECT_EQ(again->quantityField()->text(), QStringLiteral("1.5"));
}

TEST_F(EntryGoodsTest, PickerSearchLivesInTheWizard)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    ProductPickerDialog *picker = openPicker(s);
    EXPECT_FALSE(picker->clearShown());
    picker->searchField()->setText(QStringLiteral("BC-0"));
    EXPECT_TRUE(picker->clearShown());
    // Closing the picker without a choice leaves the search as it was, unlike a pick or a
    // confirmed line in this mode.
    picker->findChild<QPushButton *>("productPickerClose")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Reopened with the text, the clear icon and the filtered entries.
    picker = openPicker(s);
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral("BC-0"));
    EXPECT_TRUE(picker->clearShown());
    EXPECT_EQ(picker->entries()->rowCount(), 1);
    // Clearing must bring back the whole catalogue as well as empty the field, hence three rows
    // again.
    picker->clearSearch();
    EXPECT_EQ(picker->entries()->rowCount(), 3);
    EXPECT_FALSE(picker->clearShown());
    picker->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(picker->emptyLabel()->isVisible());
    // Free-text goods can still be added.
    picker->specialButton()->click();
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isFreeText());
    EXPECT_FALSE(editor->nameField()->isReadOnly());
    ASSERT_TRUE(editor->originField());
    editor->nameField()->setText(QStringLiteral("Móc treo inox"));
    editor->originField()->setText(QStringLiteral("Việt Nam"));
    fill(editor, "2", "15000", 0);
    ASSERT_TRUE(editor->confirm());
    // A confirmed new line resets the search.
    EXPECT_EQ(s._productSearchQuery, QString());
    EXPECT_EQ(s._filteredProducts.size(), 3);
    ASSERT_EQ(s._orderItems.size(), 1);
    // Every free-text line carries this fixed id in place of a catalogue id, so it does not
    // identify the goods.
    EXPECT_EQ(s._orderItems[0].idHang, QStringLiteral("KHAC"));
    EXPECT_EQ(s._orderItems[0].hinhAnh, QString());
    EXPECT_EQ(s._orderItems[0].xuatXuHangKhac, QStringLiteral("Việt Nam"));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // Opened again, the free-text line's form offers name, code and origin.
    s._showEditProductDialog(s._orderItems[0], 0);
    editor = waitForDialog<OrderLineEditor>();
    EXPECT_FALSE(editor->nameField()->isReadOnly());
    EXPECT_FALSE(editor->codeField()->isReadOnly());
    EXPECT_EQ(editor->originField()->text(), QStringLiteral("Việt Nam"));
    // The quantity is stored as a double and comes back as "2.0", although "2" was typed.
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("2.0"));
}

TEST_F(EntryGoodsTest, AddingAcceptsPriceZeroButSavingAnEditDoesNot)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    ProductPickerDialog *picker = openPicker(s);
    picker->pick(1);
    auto *editor = waitForDialog<OrderLineEditor>();
    // setText puts the comma in directly, past the check on typed keys. The text is no number, so
    // the amount is worked out from a quantity of 0 and confirming is refused.
    editor->quantityField()->setText(QStringLiteral("0,5"));
    EXPECT_EQ(editor->amountLabel()->text(), QStringLiteral("0 VNĐ"));
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Số lượng yêu cầu phải lớn hơn 0"));
    // Qt reads "inf" as a number, and it is greater than 0, so the check for a positive quantity
    // alone would let it through.
    editor->quantityField()->setText(QStringLiteral("inf"));
    EXPECT_FALSE(editor->confirm());
    editor->quantityField()->setText(QStringLiteral("3"));
    // Letters are never read as a price of 0.
    editor->priceField()->setText(QStringLiteral("abc"));
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập số hợp lệ"));
    EXPECT_TRUE(s._orderItems.isEmpty());
    // A new line may have a price of 0, and its amount is then 0 as well.
    editor->priceField()->setText(QStringLiteral("0"));
    ASSERT_TRUE(editor->confirm());
    ASSERT_EQ(s._orderItems.size(), 1);
    EXPECT_EQ(s._orderItems[0].donGia, 0);
    EXPECT_EQ(s._orderItems[0].thanhTien, 0);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    s._showEditProductDialog(s._orderItems[0], 0);
    editor = waitForDialog<OrderLineEditor>();
    EXPECT_EQ(editor->priceField()->text(), QStringLiteral("0"));
    // The same price of 0 that was accepted when adding is refused when the line is saved again,
    // even though nothing was changed.
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Đơn giá phải lớn hơn 0"));
    editor->priceField()->setText(QStringLiteral("-5"));
    EXPECT_FALSE(editor->confirm());
    editor->priceField()->setText(QStringLiteral("20000"));
    editor->unitField()->setText(QStringLiteral("Cặp"));
    ASSERT_TRUE(editor->confirm());
    // 3 × 20000. The quantity comes from the stored line, as only the price and the unit were
    // edited.
    EXPECT_EQ(s._orderItems[0].thanhTien, 60000);
    EXPECT_EQ(s._orderItems[0].donViTinh, QStringLiteral("Cặp"));
    // Editing keeps the link to the catalogue product, even when the unit no longer matches it.
    EXPECT_EQ(s._orderItems[0].idHang, QStringLiteral("DG02 - Dép"));
    EXPECT_EQ(s._tongTien, 60000);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // The edit form's "Xóa" removes at once.
    s._showEditProductDialog(s._orderItems[0], 0);
    editor = waitForDialog<OrderLineEditor>();
    // No question and no wait here: the line is gone from the state by the time click() returns.
    editor->removeButton()->click();
    EXPECT_TRUE(s._orderItems.isEmpty());
    EXPECT_EQ(totalsSum(s), 0);
    EXPECT_TRUE(wizard->view()->goodsEmpty()->isVisible());
    EXPECT_FALSE(wizard->manageButton()->isVisible());
    EXPECT_FALSE(wizard->reviewAction()->isVisible());
}

TEST_F(EntryGoodsTest, LongPressRemovesALineAfterTheQuestion)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    addThroughPicker(s, 0, "1", "100", 2);
    addThroughPicker(s, 1, "1", "200", 0);
    addThroughPicker(s, 2, "1", "300", 2);
    // The net amounts add up to 600. VAT applies to the first and third lines only, 10 + 30 = 40,
    // which makes 640.
    EXPECT_EQ(
        (QList<qint64> { s._tongTien, s._vat10, s._tongCong }), (QList<qint64> { 600, 40, 640 }));
    s._showLineActions(1);
    auto *sheet = waitForDialog<ui::BottomSheet>();
    ASSERT_TRUE(sheet);
    sheet->findChild<QPushButton *>("sheetRemoveLine")->click();
    auto *question = waitForDialog<ui::BarrierDialog>();
    ASSERT_TRUE(question);
    // BarrierDialog is a general type, so the object name is what proves this is the removal
    // question.
    ASSERT_EQ(question->objectName(), QStringLiteral("removeLineQuestion"));
    // "Hủy" keeps the line.
    question->findChild<QPushButton *>("removeLineCancel")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    EXPECT_EQ(s._orderItems.size(), 3);
    // The sheet closed along with the question, so the second attempt has to start from the sheet
    // again.
    s._showLineActions(1);
    sheet = waitForDialog<ui::BottomSheet>();
    sheet->findChild<QPushButton *>("sheetRemoveLine")->click();
    question = waitForDialog<ui::BarrierDialog>();
    ASSERT_EQ(question->objectName(), QStringLiteral("removeLineQuestion"));
    question->findChild<QPushButton *>("removeLineConfirm")->click();
    // The line goes once the answer has been handled, not necessarily during the click, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return s._orderItems.size() == 2; }));
    // The line for 200 had no VAT, so the net falls to 400 while the VAT stays at 40.
    EXPECT_EQ(
        (QList<qint64> { s._tongTien, s._vat10, s._tongCong }), (QList<qint64> { 400, 40, 440 }));
    EXPECT_EQ(wizard->view()->totalsLabel(1)->text(), QStringLiteral("VAT: 40 VNĐ"));
}

TEST_F(EntryGoodsTest, BatchRemovalTakesTheTickedLines)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    // The quantities 1 to 4 identify the lines later on. The fourth line takes the first product
    // again and must stay a line of its own instead of being merged.
    for (int i = 0; i < 4; ++i)
        addThroughPicker(s, i % 3, QString::number(i + 1), "1000", 0);
    wizard->manageButton()->click();
    auto *dialog = waitForDialog<BatchRemovalDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rows()->count(), 4);
    EXPECT_EQ(
        dialog->rows()->item(1)->text(), QStringLiteral("Dép đi trong phòng\n2.0 Đôi x 1.000 VNĐ"));
    EXPECT_FALSE(dialog->removeButton()->isEnabled());
    // Unticking the only ticked row has to disable the button again; having been ticked once is
    // not enough.
    dialog->setTicked(0, true);
    dialog->setTicked(0, false);
    EXPECT_FALSE(dialog->removeButton()->isEnabled());
    // The rows are ticked from the bottom up, 3 before 1. Removing row 1 first would move row 3 to
    // place 2, so the removal must not depend on places that shift: quantities 1 and 3 have to
    // remain.
    dialog->setTicked(3, true);
    dialog->setTicked(1, true);
    EXPECT_TRUE(dialog->removeButton()->isEnabled());
    screenshot(dialog, "entry_batch_removal");
    dialog->removeButton()->click();
    ASSERT_EQ(s._orderItems.size(), 2);
    EXPECT_EQ(s._orderItems[0].soLuongYeuCau, 1.0);
    EXPECT_EQ(s._orderItems[1].soLuongYeuCau, 3.0);
    // 1 × 1000 plus 3 × 1000.
    EXPECT_EQ(s._tongTien, 4000);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Reopened, nothing is ticked; ticking all empties the step.
    wizard->manageButton()->click();
    dialog = waitForDialog<BatchRemovalDialog>();
    // The ticks belong to the dialog, not to the wizard's state. Kept ones would now point at
    // different lines.
    EXPECT_TRUE(dialog->selection().isEmpty());
    dialog->setTicked(0, true);
    dialog->setTicked(1, true);
    dialog->removeButton()->click();
    EXPECT_TRUE(s._orderItems.isEmpty());
    EXPECT_EQ(totalsSum(s), 0);
    EXPECT_TRUE(wizard->view()->goodsEmpty()->isVisible());
}

TEST_F(EntryGoodsTest, OrderKindSetsTheStatusOfNewLines)
{
    struct Case {
        const char *button;
        QString status;
    };
    for (const Case &c :
        QList<Case> { { "orderQuote", "Báo giá" }, { "orderForecast", "Dự trù" } }) {
        // Each case gets a wizard of its own, popped at the end of the loop, so no order or line
        // is carried over to the next.
        HSDonHangMoiScreen *wizard = openWizard();
        chooseCustomer(wizard, 0, c.button);
        wizard->view()->continueButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
        addThroughPicker(wizard->state(), 0, "1", "10", 0);
        // The status comes from the kind chosen in the details step, not from anything entered in
        // the line form.
        EXPECT_EQ(wizard->state()._orderItems[0].trangThai, c.status) << c.button;
        EXPECT_EQ(wizard->state()._orderItems[0].tenKhachHang,
            wizard->state()._currentOrder->tenKhachHang);
        nav->pop();
    }
}

// ---- the import/export wizard's mode -----------------------------------------------

namespace {

// Prepares the goods state for import/export mode by hand. With no wizard to load anything, SetUp
// has to supply the quote users, the catalogue and an order header before a picker or line form is
// opened.
class EntryXnkGoodsTest : public EntryGoodsTest {
protected:
    void SetUp() override
    {
        EntryGoodsTest::SetUp();
        page = new QWidget;
        nav->push(page);
        state = new OrderGoodsState(LineFormMode::ImportExport, page);
        // The dialogs are opened on this page, so it has to be set before the first one is shown.
        state->setDialogContext(page);
        state->_quoteUsers = quoteUsersSetting();
        state->_allProducts = run(db().getAllDSHang());
        // The picker lists the filtered products, not the full catalogue, so both lists are
        // filled; with an empty search they are equal.
        state->_filteredProducts = state->_allProducts;
        data::DonHangModel header;
        header.soPhieu = QStringLiteral("XNK-050324-01");
        // In this mode a new line takes its chiNhanh from this header field, so the line confirmed
        // below is expected to carry "HN".
        header.thoiGianDatHang = QStringLiteral("HN");
        header.tenKhachHang = QStringLiteral("Nhập khẩu tháng 3");
        state->_currentOrder = header;
    }
    QWidget *page = nullptr;
    OrderGoodsState *state = nullptr;
};

} // namespace

TEST_F(EntryXnkGoodsTest, QuoteUserChoiceAndItsCustomEntry)
{
    ProductPickerDialog *picker = openPicker(*state);
    picker->searchField()->setText(QStringLiteral("dg"));
    // Position 0 is the first of the two matches for "dg", not the first product of the catalogue.
    picker->pick(0);
    // A pick keeps the search.
    EXPECT_EQ(state->_productSearchQuery, QStringLiteral("dg"));
    EXPECT_EQ(state->_filteredProducts.size(), 2);
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(editor->quoteBox());
    EXPECT_EQ(editor->quoteBox()->count(), 3);
    // Nothing is chosen in advance, so a line cannot be confirmed until the user has picked whose
    // quote it is.
    EXPECT_EQ(editor->quoteBox()->currentIndex(), -1);
    EXPECT_TRUE(editor->unitField()->isReadOnly());
    EXPECT_FALSE(editor->customQuoteField()->isVisible());
    fill(editor, "2", "150000", 1);
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng chọn báo giá"));
    // The box holds two users followed by this entry, which opens a text field that must then be
    // filled in.
    editor->quoteBox()->setCurrentIndex(2); // "Khác"
    EXPECT_TRUE(editor->customQuoteField()->isVisible());
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Vui lòng nhập báo giá tùy chỉnh"));
    editor->customQuoteField()->setText(QStringLiteral("chị Mai"));
    // Choosing a named user hides the custom field and drops its text, so going back to "Khác"
    // starts empty and an old name cannot slip into the line.
    editor->quoteBox()->setCurrentIndex(1);
    EXPECT_FALSE(editor->customQuoteField()->isVisible());
    editor->quoteBox()->setCurrentIndex(2);
    EXPECT_EQ(editor->customQuoteField()->text(), QString());
    editor->quoteBox()->setCurrentIndex(0);
    screenshot(editor, "entry_xnk_line_editor");
    // Here a price of 0 is refused for a new line too, whereas the order wizard accepts it when
    // adding.
    editor->priceField()->setText(QStringLiteral("0"));
    EXPECT_FALSE(editor->confirm());
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Đơn giá phải lớn hơn 0"));
    editor->priceField()->setText(QStringLiteral("150000"));
    // 2 × 150000 = 300000, and 8% of that is 24000.
    EXPECT_EQ(editor->amountLabel()->text(), QStringLiteral("300.000 VNĐ"));
    EXPECT_EQ(editor->vatLabel()->text(), QStringLiteral("24.000 VNĐ"));
    ASSERT_TRUE(editor->confirm());
    ASSERT_EQ(state->_orderItems.size(), 1);
    const data::ChiTietDonModel &l = state->_orderItems[0];
    EXPECT_EQ(l.thanhTien, 300000);
    EXPECT_EQ(l.vat, 24000);
    EXPECT_EQ(l.trangThai, QStringLiteral("Nháp"));
    // The line stores the chosen user's code, taken from entry 0 of the box.
    EXPECT_EQ(l.baoGia, QStringLiteral("nv.sg"));
    EXPECT_EQ(l.soPhieu, QStringLiteral("XNK-050324-01"));
    EXPECT_EQ(l.chiNhanh, QStringLiteral("HN"));
    EXPECT_EQ(l.tenKhachHang, QStringLiteral("Nhập khẩu tháng 3"));
    EXPECT_EQ((QList<qint64> { state->_tongTien, state->_vat10, state->_tongCong }),
        (QList<qint64> { 300000, 24000, 324000 }));
    // Nor does the confirmed line reset it.
    EXPECT_EQ(state->_productSearchQuery, QStringLiteral("dg"));
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // The search has now survived a pick, a confirmed line and a reopened dialog; the order wizard
    // clears it at the first of these.
    picker = openPicker(*state);
    EXPECT_EQ(picker->searchField()->text(), QStringLiteral("dg"));
    EXPECT_EQ(picker->entries()->rowCount(), 2);

    // Free-text goods keep an editable unit.
    picker->specialButton()->click();
    editor = waitForDialog<OrderLineEditor>();
    // The unit is locked only for goods from the catalogue, which supplies it. Free-text goods
    // have no such source.
    EXPECT_FALSE(editor->unitField()->isReadOnly());
}

TEST_F(EntryGoodsTest, PicturesLoadOnlyFromWebAddresses)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    data::ChiTietDonModel line;
    line.tenHang = QStringLiteral("Khăn");
    line.idHang = QStringLiteral("KT01 - Khăn tắm");
    line.hinhAnh = QStringLiteral("file:///etc/hostname");
    // The line is put straight into the state, so _updateTotals has to be called for the view to
    // pick it up.
    wizard->state()._orderItems = { line };
    wizard->state()._updateTotals();
    auto &pictures = GoodsPictures::instance();
    // The card keeps the address just as the line has it; the refusal happens when the picture is
    // loaded.
    EXPECT_EQ(wizard->view()->lineCards()->row(0).pictureAddress, *line.hinhAnh);
    ASSERT_TRUE(waitUntil([&] { return pictures.state(*line.hinhAnh) == GoodsPictures::State::Failed; }));
    // Besides the failed state, no image may be held for the address.
    EXPECT_TRUE(pictures.picture(*line.hinhAnh).isNull());
    wizard->state()._showEditProductDialog(line, 0);
    auto *editor = waitForDialog<OrderLineEditor>();
    auto *formPicture = editor->findChild<ui::NetworkImage *>("linePicture");
    ASSERT_TRUE(formPicture);
    // The form loads its picture through a widget of its own, so the refusal is checked there
    // separately from the cards.
    ASSERT_TRUE(waitUntil([&] { return formPicture->state() == ui::NetworkImage::State::Failed; }));
    EXPECT_TRUE(formPicture->image().isNull());
}

// A picture that cannot be loaded (refused, missing, not a picture) shows
// the image-not-available mark, on the cards and in the line form alike.
TEST_F(EntryGoodsTest, PictureThatFailsShowsTheImageNotAvailableMark)
{
    FakeBackend pictures;
    pictures.on("GET", "/missing.png", Reply::text("Không có", 404));
    // This reply succeeds but its body is no image, so the failure comes from decoding and not
    // from the status as with the 404.
    pictures.on("GET", "/text.png", Reply::text("not a picture"));
    const QImage mark = imageNotAvailablePixmap(50).toImage();
    // Two null images compare equal, so without this check the comparison below could pass with no
    // mark drawn at all.
    ASSERT_FALSE(mark.isNull());
    HSDonHangMoiScreen *wizard = onGoodsStep();
    const QStringList addresses { pictures.baseUrl() + "/missing.png", pictures.baseUrl() + "/text.png" };
    for (const QString &address : addresses) {
        data::ChiTietDonModel line;
        line.tenHang = QStringLiteral("Khăn");
        line.hinhAnh = address;
        wizard->state()._orderItems = { line };
        wizard->state()._updateTotals();
        auto &store = GoodsPictures::instance();
        EXPECT_EQ(wizard->view()->lineCards()->row(0).pictureAddress, address);
        // The store is asked by address, and the two addresses differ, so the first one's failure
        // cannot be mistaken for the second one's.
        ASSERT_TRUE(waitUntil([&] { return store.state(address) == GoodsPictures::State::Failed; }))
            << address.toStdString();
        EXPECT_EQ(store.boxPixmap(address, QSize(50, 50)).toImage(), mark) << address.toStdString();

        wizard->state()._showEditProductDialog(line, 0);
        auto *editor = waitForDialog<OrderLineEditor>();
        ASSERT_TRUE(editor);
        // The form has two widgets for the picture's place: this label with the mark, and the
        // picture itself, which must be hidden once loading has failed.
        auto *missing = editor->findChild<QLabel *>("linePictureMissing");
        ASSERT_TRUE(missing);
        ASSERT_TRUE(waitUntil([&] { return missing->isVisible(); })) << address.toStdString();
        EXPECT_FALSE(editor->findChild<ui::NetworkImage *>("linePicture")->isVisible());
        // The form draws the mark at 80 pixels and the cards at 50, so each is compared with a
        // mark of its own size.
        EXPECT_EQ(missing->pixmap().toImage(), imageNotAvailablePixmap(80).toImage());
        screenshot(editor, "entry_line_editor_missing_picture");
        // The form is closed before the next address is tried, or the next wait could find this
        // one still open.
        editor->reject();
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    }
    screenshot(wizard, "entry_goods_missing_picture");
}

// Names typed by users or sent by the backend show as written wherever the
// goods step, its dialogs and the details rows show them: "<b>x</b>" is no
// bold x, "A < B > C" loses nothing, an <img> loads nothing.
TEST_F(EntryGoodsTest, OutsideTextsShowAsWritten)
{
    const QStringList texts { "<b>x</b>", "A < B > C", "<img src=\"file:///etc/hostname\">" };
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    for (const QString &t : texts) {
        data::ChiTietDonModel line;
        line.tenHang = t;
        line.donViTinh = t;
        line.soLuongYeuCau = 1;
        // The customer name is changed directly in the order; _updateTotals below also brings the
        // header text up to date.
        s._currentOrder->tenKhachHang = t;
        s._orderItems = { line };
        s._updateTotals();
        QLabel *header = wizard->view()->goodsStep()->orderLines();
        // text() returns the source string whether or not a label renders it as markup, so
        // comparing texts proves too little. The format is what ensures the tags are shown and not
        // interpreted.
        EXPECT_EQ(header->textFormat(), Qt::PlainText);
        EXPECT_TRUE(header->text().contains(QStringLiteral("Khách hàng: ") + t)) << t.toStdString();
        EXPECT_EQ(cardTexts(wizard->view()->lineCards(), 0).value(0), t);

        wizard->reviewAction()->click();
        auto *review = waitForDialog<ProductReviewDialog>();
        ASSERT_TRUE(review);
        EXPECT_EQ(review->rowTexts(0).value(0), t);
        // All labels of the dialog are searched, so one added later that shows this text is
        // covered without a change here.
        for (QLabel *l : review->findChildren<QLabel *>())
            if (l->text().contains(t))
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->objectName().toStdString();
        screenshot(review, "entry_review_outside_text");
        review->done(QDialog::Rejected);
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    }
}

// Typed through the window: a second point, a comma, letters, a price past
// what a double holds exactly and a pasted huge quantity are refused in the
// field with their reason; an amount too large keeps the line out.
TEST_F(EntryGoodsTest, FiguresTheFieldsCannotHoldAreRefusedWhereTheyAreTyped)
{
    HSDonHangMoiScreen *wizard = onGoodsStep();
    auto &s = wizard->state();
    openPicker(s)->pick(1);
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    // Keys are sent to the window and land in whichever field has the focus, which is why setFocus
    // comes before each round of typing.
    QWindow *window = editor->window()->windowHandle();
    const QString notANumber = QStringLiteral("Vui lòng nhập số hợp lệ");
    const QString tooLarge = QStringLiteral("Giá trị quá lớn");

    // Money as the program writes it, and a decimal comma: the second point
    // and the comma are refused as they come, never read as no quantity.
    const std::pair<QString, QString> typings[] = {
        { QStringLiteral("1.500.000"), QStringLiteral("1.500000") },
        { QStringLiteral("0,5"), QStringLiteral("05") },
    };
    for (const auto &[typed, kept] : typings) {
        editor->quantityField()->clear();
        editor->quantityField()->setFocus();
        // A neutral message replaces the last one, so the check below cannot pass on a message
        // left over from the round before.
        nav->showSnackBar(QStringLiteral("-"));
        typeKeys(typed, window);
        EXPECT_EQ(editor->quantityField()->text(), kept) << typed.toStdString();
        EXPECT_EQ(nav->lastSnackBarText(), notANumber) << typed.toStdString();
    }

    editor->quantityField()->clear();
    editor->quantityField()->setFocus();
    typeKeys(QStringLiteral("1abc0"), window);
    // Each letter is refused by itself and typing goes on after it, so the 0 still arrives and the
    // field reads 10.
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("10"));
    EXPECT_EQ(nav->lastSnackBarText(), notANumber);

    editor->priceField()->clear();
    editor->priceField()->setFocus();
    typeKeys(QStringLiteral("99999999999999999999"), window);
    // Of the twenty nines typed, fifteen are kept. A double holds every whole number up to 2^53,
    // which is 9007199254740992, so any figure of fifteen digits is exact.
    EXPECT_EQ(editor->priceField()->text(), QString(15, QChar(u'9')));
    EXPECT_EQ(nav->lastSnackBarText(), tooLarge);
    // 10 × 999999999999999: no amount the backend keeps exactly.
    EXPECT_EQ(editor->amountLabel()->text(), tooLarge);

    editor->quantityField()->setFocus();
    // With everything selected, an accepted paste would replace the 10. It is refused as a whole,
    // not shortened as the typed price was, so the old quantity stays.
    editor->quantityField()->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    nav->showSnackBar(QStringLiteral("-"));
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->quantityField()->text(), QStringLiteral("10"));
    EXPECT_EQ(nav->lastSnackBarText(), tooLarge);
    screenshot(editor, "entry_line_form_too_large");

    windowClick(editor->findChild<QPushButton *>(QStringLiteral("lineConfirm")));
    EXPECT_EQ(nav->lastSnackBarText(), tooLarge);
    EXPECT_TRUE(s._orderItems.isEmpty());
    // The form stays open with its entries, so the user can correct the price instead of starting
    // again.
    EXPECT_EQ(nav->dialogCount(), 1);

    editor->priceField()->setText(QStringLiteral("150000"));
    windowClick(editor->findChild<QPushButton *>(QStringLiteral("lineConfirm")));
    ASSERT_EQ(s._orderItems.size(), 1);
    // The quantity of 10 left from the earlier typing is what gets stored, and 10 × 150000 gives
    // 1500000.
    EXPECT_EQ(s._orderItems[0].soLuongYeuCau, 10.0);
    EXPECT_EQ(s._orderItems[0].donGia, 150000);
    EXPECT_EQ(s._orderItems[0].thanhTien, 1500000);
}
