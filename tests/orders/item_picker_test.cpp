/*
 * Drives the order item picker with real mouse and key events and checks that its painted cards,
 * its single text editor and its model stay in step. Tests name a card by its shown row and a
 * field by its area name; the list turns these into a rectangle to click, and the text typed there
 * ends up in the model's entry for that item. A row is only a position that searches and rebuilds
 * can change, so tests keep the catalogue index to follow one item.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "core/money_text.h"
#include "projects/card_list.h"
#include "projects/orders/order_item_picker.h"
#include "support/double_click.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/plain_label.h"

using vx::orders::OrderItemPicker;
using vx::orders::OrderPickerModel;

namespace {

// Numbers are padded to three digits, so up to 1000 items no name is part of another and a search
// for a full name finds one card. Odd items get a group (1 gives Nhóm 1, 3 gives Nhóm 0) and even
// ones have none. The picture address takes the plain number, such as /p/0.png.
QList<OrderMatHangModel> catalogueOf(int n, const QString &picture = {})
{
    QList<OrderMatHangModel> out;
    for (int i = 0; i < n; ++i) {
        OrderMatHangModel m;
        m.itemId = QStringLiteral("VT%1").arg(i, 3, 10, QLatin1Char('0'));
        m.ten = QStringLiteral("Vật tư %1").arg(i, 3, 10, QLatin1Char('0'));
        m.donVi = QStringLiteral("Cái");
        m.donGia = 1000 + i;
        if (i % 2)
            m.phanLoai = QStringLiteral("Nhóm %1").arg(i % 3);
        if (!picture.isEmpty())
            m.hinhAnh = picture.arg(i);
        out << m;
    }
    return out;
}

class ItemPickerTest : public vx::test::AppTest {
protected:
    OrderItemPicker *openPicker(QList<OrderMatHangModel> catalogue, const QList<OrderChiTietModel> &lines = {})
    {
        // Only one picker exists at a time. The QPointer turns null if the parent window has
        // already deleted the picker, and deleting null does nothing.
        delete picker.data();
        picker = new OrderItemPicker(OrderPickerModel::Mode::Cards, std::move(catalogue), lines, &window());
        // The fixed size decides how many cards are in view, which the clicks and the picture test
        // depend on. The repaint then draws them before the caller goes on.
        picker->resize(420, 640);
        picker->show();
        QCoreApplication::processEvents();
        picker->repaint();
        return picker;
    }
    vx::projects::PaintedRowsView *cards() const { return picker->cardList(); }
    // Clicks the middle of a named area as a user would. It does not scroll, so the row must be in
    // view, and a failed assertion leaves only this helper, not the calling test.
    void tap(int row, const QString &area)
    {
        const QRect at = cards()->areaRect(row, area);
        ASSERT_FALSE(at.isEmpty()) << area.toStdString();
        QTest::mouseClick(cards()->viewport(), Qt::LeftButton, {}, at.center());
        QCoreApplication::processEvents();
    }
    // Key presses carrying each character, as a keyboard types them.
    static void type(QWidget *into, const QString &text)
    {
        for (const QChar c : text) {
            // The key code is 0 and the character travels as the event's text, so Vietnamese
            // letters can be typed as well. The event is handled before sendEvent returns, so the
            // result can be checked at once.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(into, &press);
        }
    }
    // Selecting everything first makes the new text replace the old. An empty text types nothing,
    // so the call then only opens the editor and leaves its content as it was.
    void typeInto(int row, const QString &area, const QString &text)
    {
        tap(row, area);
        QLineEdit *editor = picker->cardEditor();
        editor->selectAll();
        type(editor, text);
    }

    QPointer<OrderItemPicker> picker;
};

} // namespace

// The cards are painted rows of one list: as many widgets for 5 items as for
// 500, and every shown item has its card at once.
TEST_F(ItemPickerTest, TheCardsHoldNoWidgetPerItem)
{
    // Counts all descendants of a freshly opened picker, nested ones included, so a widget made
    // per card at any depth would make the two totals differ.
    const auto widgetsWith = [this](int n) {
        openPicker(catalogueOf(n));
        EXPECT_EQ(picker->builtCards(), n);
        EXPECT_EQ(picker->countLabel()->text(), QStringLiteral("Hiển thị: %1/%1 vật tư").arg(n));
        return picker->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5);
    const auto many = widgetsWith(500);
    EXPECT_EQ(few, many);
}

// The one editor opens over the tapped field and writes as typed; a tap on
// the painted "Khách trả" ticks once, a double click too; every value stays
// with its item across searches, and the lines built are the typed ones.
TEST_F(ItemPickerTest, TheSharedEditorAndThePaintedBoxWriteIntoTheEntries)
{
    openPicker(catalogueOf(40));
    OrderPickerModel *model = picker->model();
    // Kept as a catalogue index because the same item is at row 2 now and at row 0 after the list
    // is rebuilt.
    const int item = model->catalogueIndexAt(2);

    typeInto(2, "quantityField", "3");
    // Held for the whole test: the later checks through this pointer rely on one editor being
    // moved from field to field and not created anew.
    QLineEdit *editor = picker->cardEditor();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), cards()->areaRect(2, "quantityField"));
    EXPECT_EQ(editor->placeholderText(), "Số lượng");
    EXPECT_EQ(model->entry(item).quantityText, "3");
    EXPECT_TRUE(model->entry(item).chosen());
    // The amount now shows, the card grows; the editor stays over its field.
    EXPECT_EQ(editor->geometry(), cards()->areaRect(2, "quantityField"));
    // Typed without selecting first, so it is added behind the 3 and gives 3.5. This also shows
    // that the growing card did not take the editor or its cursor away.
    type(editor, ".5");
    EXPECT_EQ(model->entry(item).quantityText, "3.5");
    EXPECT_EQ(model->catalogueIndexAt(2), item); // the cards keep their order

    typeInto(2, "noteField", "Giao sáng");
    EXPECT_EQ(picker->findChildren<QLineEdit *>("cardEditor").size(), 1);
    EXPECT_EQ(picker->editedField(), "noteField");
    EXPECT_EQ(model->entry(item).note, "Giao sáng");

    tap(2, "paysBox");
    EXPECT_TRUE(model->entry(item).customerPays);
    // The quantity is still 3.5, but an item the customer pays for adds nothing to the amount.
    EXPECT_EQ(model->amountOf(item), 0);
    // A double click brings two presses; if both ticked the box it would end up as it began. Here
    // it goes from ticked to unticked, one change.
    vx::test::doubleClick(cards()->viewport(), cards()->areaRect(2, "paysBox").center());
    EXPECT_FALSE(model->entry(item).customerPays);
    cards()->setFocus();
    // The space key acts on the current row, so it has to be set first. The box ends ticked, which
    // the built line at the end expects.
    cards()->setCurrentIndex(cards()->model()->index(2, 0));
    QTest::keyClick(cards(), Qt::Key_Space);
    EXPECT_TRUE(model->entry(item).customerPays);
    picker->grab().save(QDir(VX_BINARY_DIR).filePath("order_item_picker_cards.png"));

    // A search closes the editor; what was typed stays with its item.
    picker->searchField()->setText(model->item(item).ten.toUpper());
    EXPECT_FALSE(editor->isVisible());
    ASSERT_EQ(picker->builtCards(), 1);
    // Opens the editor with nothing typed, to read back what the entry kept after the search had
    // closed it.
    typeInto(0, "quantityField", "");
    EXPECT_EQ(editor->text(), "3.5");
    picker->searchField()->setText("không có");
    EXPECT_EQ(picker->builtCards(), 0);
    EXPECT_TRUE(picker->reloadButton()->isVisible());
    // One click brings back all 40 cards, so it also undoes the search text that matched nothing.
    picker->reloadButton()->click();
    EXPECT_EQ(picker->builtCards(), 40);
    EXPECT_EQ(model->catalogueIndexAt(0), item); // chosen first once the list is rebuilt
    tap(0, "noteField");
    EXPECT_EQ(editor->text(), "Giao sáng");

    // Of the 40 items only the one given a quantity becomes a line, with the text 3.5 turned into
    // a number.
    const auto built = model->buildLines(QStringLiteral("O1"));
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built[0].line.soLuong, 3.5);
    EXPECT_EQ(built[0].line.ghiChu, QStringLiteral("Giao sáng"));
    EXPECT_EQ(built[0].line.khachTra, true);
}

// The painted cards look as the card widgets did: the old column of cards
// built here beside them.
TEST_F(ItemPickerTest, ThePaintedCardsLookAsTheCardWidgetsDid)
{
    // Three items cover the card's variants: the first has a name long enough to wrap, the second
    // a group and an existing order line, and the third is plain.
    QList<OrderMatHangModel> catalogue = catalogueOf(3);
    catalogue[0].ten = QStringLiteral("Nước lau sàn hương chanh loại đậm đặc can lớn dùng cho sảnh và hành lang");
    OrderChiTietModel line;
    line.uid = QStringLiteral("L1");
    // The line finds its item by this ID, so the picker opens with the quantity and note already
    // filled in.
    line.itemID = catalogue[1].itemId;
    line.soLuong = 2.0;
    line.ghiChu = QStringLiteral("Gấp");
    openPicker(catalogue, { line });
    OrderPickerModel *model = picker->model();

    // Where the old column sat: in the picker, over the list.
    auto *oldArea = new QScrollArea(picker);
    QScrollArea &old = *oldArea;
    old.setWidgetResizable(true);
    old.setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 4, 12, 12);
    for (int row = 0; row < model->shownCount(); ++row) {
        // Goes through the shown rows and not the catalogue, since chosen items may come first;
        // both pictures must have the cards in the same order.
        const int i = model->catalogueIndexAt(row);
        const OrderMatHangModel &it = model->item(i);
        const OrderPickerModel::Entry &e = model->entry(i);
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("itemCard"));
        card->setStyleSheet(e.chosen() ? QStringLiteral("QFrame#itemCard{background:#E8F5E9;border-radius:8px;}")
                                       : QStringLiteral("QFrame#itemCard{background:white;border-radius:8px;}"));
        auto *r = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        auto *name = vx::ui::plainLabel(it.ten, card);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->setWordWrap(true);
        texts->addWidget(name);
        texts->addWidget(vx::ui::plainLabel(QStringLiteral("Đơn vị: ") + it.donVi, card));
        texts->addWidget(vx::ui::plainLabel(QStringLiteral("Đơn giá: ") + vx::moneyText(it.donGia.value_or(0)), card));
        if (it.phanLoai)
            texts->addWidget(vx::ui::plainLabel(QStringLiteral("Phân loại: ") + *it.phanLoai, card));
        auto *amount = vx::ui::plainLabel(QStringLiteral("Thành tiền: ") + vx::moneyText(model->amountOf(i)), card);
        amount->setStyleSheet(QStringLiteral("color:#1B5E20;font-weight:bold;"));
        // A hidden label takes no room in the layout, so a card without a chosen item is shorter
        // by that line.
        amount->setVisible(e.chosen());
        texts->addWidget(amount);
        auto *inputs = new QHBoxLayout;
        auto *qty = new QLineEdit(e.quantityText, card);
        qty->setPlaceholderText(QStringLiteral("Số lượng"));
        inputs->addWidget(qty);
        auto *pays = new QCheckBox(QStringLiteral("Khách trả"), card);
        pays->setChecked(e.customerPays);
        inputs->addWidget(pays);
        texts->addLayout(inputs);
        auto *note = new QLineEdit(e.note, card);
        note->setPlaceholderText(QStringLiteral("Ghi chú"));
        texts->addWidget(note);
        r->addLayout(texts, 1);
        column->addWidget(card);
    }
    // Takes up the height left over, so the cards keep their own heights and are not stretched to
    // fill the area.
    column->addStretch(1);
    old.setWidget(content);
    old.setGeometry(cards()->geometry());
    old.show();
    old.raise();
    QCoreApplication::processEvents();

    // Both lie at the same place in the picker, so the old column is hidden for the first picture
    // and shown for the second; each grab covers the same rectangle.
    old.hide();
    const QImage painted = picker->grab(cards()->geometry()).toImage();
    old.show();
    const QImage widgets = picker->grab(cards()->geometry()).toImage();
    // Saved before the comparison, so both pictures are there to look at when it fails.
    painted.save(QDir(VX_BINARY_DIR).filePath("order_item_picker_painted.png"));
    widgets.save(QDir(VX_BINARY_DIR).filePath("order_item_picker_widgets.png"));
    // Compares every pixel, so a change in a font, margin or colour on either side fails the test.
    EXPECT_EQ(painted, widgets);
}

// A card's picture is fetched once the card is first drawn, not before.
TEST_F(ItemPickerTest, PicturesAreFetchedWhenTheirCardsAreFirstDrawn)
{
    vx::test::FakeBackend backend;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    // One pattern serves every picture address with the same small image; the cards are told apart
    // by the path they ask for.
    backend.on("GET", "/p/.*", vx::test::Reply::text(png));
    openPicker(catalogueOf(200, backend.baseUrl() + "/p/%1.png"));
    // Once the first card's picture has been asked for, drawing has started, so a missing request
    // for the last one means it was put off and not merely that nothing had run yet.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !backend.requestsTo("/p/0.png").isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.requestsTo("/p/199.png").isEmpty());
    const qsizetype early = backend.requestsTo("/p/.*").size();
    // A loose upper limit: it leaves room for the cards in view, yet is far below the 200 requests
    // of fetching everything at once.
    EXPECT_LT(early, 20);
    cards()->scrollToBottom();
    cards()->repaint();
    EXPECT_TRUE(vx::test::waitUntil([&] { return !backend.requestsTo("/p/199.png").isEmpty(); }));
    cards()->repaint();
    // Repainting and scrolling must not ask again for a picture that was already requested.
    EXPECT_EQ(backend.requestsTo("/p/0.png").size(), 1);
}
