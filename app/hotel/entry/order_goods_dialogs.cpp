/*
 * Builds the three dialogs of the goods step: the line form, the catalogue picker and the batch
 * removal. They change no order line themselves: each closes with done() and then emits its
 * result, so a handler can open the next dialog after this one has closed. The line form collects
 * its fields with input(), checks them and recomputes its figures at each change of quantity,
 * price or VAT. The picker works directly on the search held by OrderGoodsState, which must
 * outlive it and which keeps the search between two openings.
 */
#include "hotel/entry/order_goods_dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "hotel/entry/card_list.h"
#include "hotel/entry/entry_widgets.h"
#include "hotel/entry/order_goods.h"
#include "ui/image_loader.h"
#include "ui/number_field.h"

namespace vx::hotel::entry {

using data::ChiTietDonModel;
using data::DSHangModel;

// A quantity of 2, the unit "cái" and a price of 1500000 give "2.0 cái x 1.500.000 VNĐ". A missing
// quantity or price counts 0, a missing unit is left blank.
QString lineSummary(const ChiTietDonModel &line)
{
    return quantityText(line.soLuongYeuCau.value_or(0.0)) + u' '
        + line.donViTinh.value_or(QString()) + QStringLiteral(" x ")
        + moneyVnd(line.donGia.value_or(0));
}

// Puts the quote user in front for import/export lines that have one, as in "[A] 2.0 cái x
// 1.500.000 VNĐ". Order lines show no quote even when the record holds one.
QString lineRowSummary(const ChiTietDonModel &line, LineFormMode mode)
{
    const QString quote = line.baoGia.value_or(QString());
    if (mode == LineFormMode::ImportExport && !quote.isEmpty())
        return u'[' + quote + QStringLiteral("] ") + lineSummary(line);
    return lineSummary(line);
}

namespace {

QLabel *formCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(13);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #546E7A;"));
    return label;
}

// Caption and field become children of the form's widget, so the layout must already be installed
// on that widget when this is called.
QLineEdit *formText(
    QVBoxLayout *form, const QString &caption, const QString &value, const QString &name)
{
    form->addWidget(formCaption(caption, form->parentWidget()));
    auto *edit = new QLineEdit(value, form->parentWidget());
    edit->setObjectName(name);
    edit->setMinimumHeight(34);
    form->addWidget(edit);
    return edit;
}

// Read-only and not disabled: the text can still be selected and copied, and input() reads it like
// any other field.
void lockField(QLineEdit *edit)
{
    edit->setReadOnly(true);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #EEEEEE; color: #616161; }"));
}

// The picture, or the image-not-available mark in its place once it fails.
QWidget *picture(const QString &address, int size, QWidget *parent)
{
    // Picture and mark lie on top of each other at the same size, and the box has no layout; the
    // finished handler decides which of them is seen.
    auto *box = new QWidget(parent);
    box->setFixedSize(size, size);
    auto *image = new ui::NetworkImage(box);
    image->setObjectName(QStringLiteral("linePicture"));
    image->setFit(ui::NetworkImage::Fit::Cover);
    image->setMaxHeight(size);
    image->setFixedSize(size, size);
    // No failure text, as the mark takes its place.
    image->setFailureText(QString());
    auto *missing = new QLabel(box);
    missing->setObjectName(QStringLiteral("linePictureMissing"));
    missing->setFixedSize(size, size);
    missing->setAlignment(Qt::AlignCenter);
    // The mark fills two thirds of the box: 80 pixels for a size of 120.
    missing->setPixmap(imageNotAvailablePixmap(size * 2 / 3));
    missing->hide();
    // Connected before setSource(), so even a result reported from within that call is handled.
    // With the box as context, the connection ends when the box is destroyed.
    QObject::connect(image, &ui::NetworkImage::finished, box, [image, missing](bool loaded) {
        image->setVisible(loaded);
        missing->setVisible(!loaded);
    });
    image->setSource(address);
    return box;
}

// Without a navigator around the widget the message is dropped.
void showFormSnack(QWidget *from, const QString &text)
{
    if (Navigator *nav = Navigator::of(from))
        nav->showSnackBar(text);
}

} // namespace

// ---- the line form ------------------------------------------------------------

OrderLineEditor::OrderLineEditor(
    LineFormMode mode, const DSHangModel &product, const QStringList &quoteUsers, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_mode(mode)
    , m_adding(true)
    , m_freeText(isFreeTextProduct(product))
{
    // Free-text goods get no picture, even if the product record carries one; build() then leaves
    // the frame out.
    const QString pic = m_freeText ? QString() : product.hinhAnh.value_or(QString());
    build(pic, &product, nullptr, quoteUsers);
}

OrderLineEditor::OrderLineEditor(LineFormMode mode, const ChiTietDonModel &line, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_mode(mode)
    , m_adding(false)
    , m_freeText(isFreeTextLine(line))
{
    build(line.hinhAnh.value_or(QString()), nullptr, &line, {});
}

// Lays out the form for both constructors. Exactly one of `product` and `line` is given: the
// product for a new line, the line for an edit. The fields read `product` only when `line` is
// null, so a call with neither would fail at the name.
void OrderLineEditor::build(const QString &pictureAddress, const DSHangModel *product,
    const ChiTietDonModel *line, const QStringList &quoteUsers)
{
    setObjectName(QStringLiteral("orderLineEditor"));
    setMinimumWidth(460);
    auto *outer = new QVBoxLayout(this);
    auto *title = boldLabel(
        m_adding ? QStringLiteral("Thêm sản phẩm") : QStringLiteral("Sửa sản phẩm"), 20, this);
    title->setObjectName(QStringLiteral("lineEditorTitle"));
    outer->addWidget(title);

    // Only the fields scroll; the title above and the buttons below stay in view however low the
    // window is.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *form = new QVBoxLayout(content);
    form->setContentsMargins(2, 2, 10, 2);
    form->setSpacing(4);
    // The content gets its layout before it is handed over, as QScrollArea requires: a layout set
    // later would leave it unseen.
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    if (!pictureAddress.isEmpty()) {
        auto *frame = new QFrame(content);
        frame->setObjectName(QStringLiteral("linePictureFrame"));
        frame->setStyleSheet(
            QStringLiteral("#linePictureFrame { border: 1px solid #BDBDBD; border-radius: 4px; }"));
        auto *fl = new QHBoxLayout(frame);
        fl->setContentsMargins(1, 1, 1, 1);
        fl->addWidget(picture(pictureAddress, 120, frame));
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(frame);
        row->addStretch();
        form->addLayout(row);
    }

    // The quote is asked for only when an import/export line is added. In the other forms these
    // three pointers stay unset, which is why input() tests them.
    if (m_mode == LineFormMode::ImportExport && m_adding) {
        form->addWidget(formCaption(QStringLiteral("Báo giá *"), content));
        m_quote = new QComboBox(content);
        m_quote->setObjectName(QStringLiteral("lineQuoteUser"));
        m_quote->setMinimumHeight(34);
        m_quote->addItems(quoteUsers);
        // Filling an empty combo box selects its first entry. Taking the selection back makes the
        // user choose, and input() reports no quote user until then.
        m_quote->setCurrentIndex(-1);
        form->addWidget(m_quote);
        m_customQuoteLabel = formCaption(QStringLiteral("Nhập báo giá tùy chỉnh *"), content);
        form->addWidget(m_customQuoteLabel);
        m_customQuote = new QLineEdit(content);
        m_customQuote->setObjectName(QStringLiteral("lineCustomQuote"));
        m_customQuote->setMinimumHeight(34);
        form->addWidget(m_customQuote);
        m_customQuoteLabel->hide();
        m_customQuote->hide();
        // Connected after the box is filled and reset, so the slot runs for later choices only;
        // the custom field was hidden by hand above for the same reason.
        connect(m_quote, &QComboBox::currentIndexChanged, this, &OrderLineEditor::quoteChosen);
    }

    // Blanks the catalogue texts for free-text goods, so the user starts with empty fields and not
    // with the placeholder product's values.
    const auto productText = [&](const std::optional<QString> &v) {
        return m_freeText ? QString() : v.value_or(QString());
    };
    m_name = formText(form, QStringLiteral("Tên hàng *"),
        line ? line->tenHang.value_or(QString()) : productText(product->tenSanPham),
        QStringLiteral("lineName"));
    m_code = formText(form, QStringLiteral("Mã hàng"),
        line ? line->maHang.value_or(QString()) : productText(product->maNhapKho),
        QStringLiteral("lineCode"));
    m_unit = formText(form, QStringLiteral("Đơn vị tính"),
        line ? line->donViTinh.value_or(QString()) : productText(product->donVi),
        QStringLiteral("lineUnit"));
    // Name and code of catalogue goods are fixed. The order form leaves the unit open, so a line
    // there can be given another unit than the product's.
    if (!m_freeText) {
        lockField(m_name);
        lockField(m_code);
        // The import/export form keeps a catalogue product's own unit.
        if (m_mode == LineFormMode::ImportExport)
            lockField(m_unit);
    }
    // Made only for free-text goods; m_origin stays null otherwise and input() gives an empty
    // origin.
    if (m_freeText)
        m_origin = formText(form, QStringLiteral("Xuất xứ hàng khác"),
            line ? line->xuatXuHangKhac.value_or(QString()) : QString(),
            QStringLiteral("lineOrigin"));

    // The start value of a new line, and of an edited one that has no quantity stored. A stored
    // quantity of 2 appears as "2.0".
    QString quantity = QStringLiteral("1");
    if (line && line->soLuongYeuCau)
        quantity = quantityText(*line->soLuongYeuCau);
    m_quantity = formText(
        form, QStringLiteral("Số lượng yêu cầu *"), quantity, QStringLiteral("lineQuantity"));
    m_quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    guardFigure(m_quantity, QuantityRule);
    QString price = QStringLiteral("0");
    if (line && line->donGia)
        price = QString::number(*line->donGia);
    // Built by hand and not with formText(), because the field shares its row with the currency
    // label.
    form->addWidget(formCaption(QStringLiteral("Đơn giá *"), content));
    m_price = new QLineEdit(price, content);
    m_price->setObjectName(QStringLiteral("linePrice"));
    m_price->setMinimumHeight(34);
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    guardFigure(m_price, PriceRule);
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(m_price, 1);
    priceRow->addWidget(new QLabel(QStringLiteral("VNĐ"), content));
    form->addLayout(priceRow);

    form->addWidget(formCaption(QStringLiteral("Thành tiền"), content));
    m_amount = boldLabel(QString(), 15, content);
    m_amount->setObjectName(QStringLiteral("lineAmount"));
    form->addWidget(m_amount);

    form->addWidget(formCaption(QStringLiteral("Phần trăm VAT *"), content));
    m_vat = new QComboBox(content);
    m_vat->setObjectName(QStringLiteral("lineVatPercent"));
    m_vat->setMinimumHeight(34);
    // The percentage itself is the entry's data, so figures() and input() read the number and need
    // not parse "8%".
    for (int p : { 0, 8, 10 })
        m_vat->addItem(QString::number(p) + u'%', p);
    const qint64 pct = line ? line->phanTramVAT.value_or(0) : 0;
    // A stored 8 is found at index 1. A stored 5 is not found, so "5%" is added as the fourth
    // entry and chosen at index 3. A new line, or one with no percentage, starts at 0%.
    int index = m_vat->findData(QVariant::fromValue(int(pct)));
    if (index < 0) {
        // A stored percentage outside the three stays until another is picked.
        m_vat->addItem(QString::number(pct) + u'%', QVariant::fromValue(pct));
        index = m_vat->count() - 1;
    }
    m_vat->setCurrentIndex(index);
    form->addWidget(m_vat);

    form->addWidget(formCaption(QStringLiteral("VAT"), content));
    m_vatAmount = boldLabel(QString(), 15, content);
    m_vatAmount->setObjectName(QStringLiteral("lineVatAmount"));
    form->addWidget(m_vatAmount);

    form->addWidget(formCaption(QStringLiteral("Ghi chú"), content));
    m_note = new QPlainTextEdit(line ? line->ghiChu.value_or(QString()) : QString(), content);
    m_note->setObjectName(QStringLiteral("lineNote"));
    // Room for three lines of text plus 16 pixels: a line spacing of 17 gives a height of 67.
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    form->addWidget(m_note);
    form->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("lineCancel"));
    cancel->setFlat(true);
    buttons->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Only an existing line can be removed, so m_remove is made for edits alone.
    if (!m_adding) {
        m_remove = new QPushButton(QStringLiteral("Xóa"), this);
        m_remove->setObjectName(QStringLiteral("lineRemove"));
        m_remove->setStyleSheet(filledButtonStyle(EntryRed));
        buttons->addWidget(m_remove);
        connect(m_remove, &QPushButton::clicked, this, [this] {
            done(QDialog::Accepted);
            Q_EMIT removeRequested();
        });
    }
    m_confirm
        = new QPushButton(m_adding ? QStringLiteral("Xác nhận") : QStringLiteral("Lưu"), this);
    m_confirm->setObjectName(QStringLiteral("lineConfirm"));
    m_confirm->setStyleSheet(filledButtonStyle(EntryAccent));
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });

    // Connected once the start values are in place, so building the form causes no refresh of its
    // own; the call below fills both amounts for the first time.
    connect(m_quantity, &QLineEdit::textChanged, this, &OrderLineEditor::refreshFigures);
    connect(m_price, &QLineEdit::textChanged, this, &OrderLineEditor::refreshFigures);
    connect(m_vat, &QComboBox::currentIndexChanged, this, &OrderLineEditor::refreshFigures);
    refreshFigures();

    // As tall as the whole form (the card is bounded by the window it lies
    // over): the form scrolls only where the window is lower than it.
    content->ensurePolished();
    // Makes the layout compute itself now, so that the hints read below are those of the finished
    // form.
    outer->activate();
    // What the title, buttons, margins and spacing need around the scroll area. The area's own
    // hint is capped by Qt and would cut a long form short, so the content's hint replaces it: a
    // dialog hint of 500 with 390 for the area leaves 110, and content of 620 gives 730.
    const int around = outer->sizeHint().height() - scroll->sizeHint().height();
    resize(480, around + content->sizeHint().height() + 2 * scroll->frameWidth());
}

// Attaches the typing rule to a field and shows the guard's message whenever it refuses an input.
void OrderLineEditor::guardFigure(QLineEdit *field, const numentry::Rule &rule)
{
    connect(ui::guardNumberField(field, rule), &ui::NumberFieldGuard::refused, this,
        [this](const QString &message) { showFormSnack(this, message); });
}

// Shows the free text field for the "Khác" entry alone. Any other choice also empties it, so a
// text typed earlier cannot travel along with a named quote user. An index of -1, no choice,
// counts as not custom.
void OrderLineEditor::quoteChosen(int index)
{
    const bool custom = index >= 0 && m_quote->itemText(index) == CustomQuoteUser;
    if (!custom)
        m_customQuote->clear();
    m_customQuoteLabel->setVisible(custom);
    m_customQuote->setVisible(custom);
}

// A plain copy of the fields as typed: numbers stay text and are judged by the checks and by
// lineFigures(). Fields this form does not have come out empty.
LineFormInput OrderLineEditor::input() const
{
    LineFormInput in;
    in.name = m_name->text();
    in.code = m_code->text();
    in.unit = m_unit->text();
    in.origin = m_origin ? m_origin->text() : QString();
    in.quantity = m_quantity->text();
    in.price = m_price->text();
    in.vatPercent = m_vat->currentData().toLongLong();
    in.note = m_note->toPlainText();
    // Left without a value when the form has no quote box or nothing is chosen in it, which
    // differs from an entry with an empty text.
    if (m_quote && m_quote->currentIndex() >= 0)
        in.quoteUser = m_quote->currentText();
    in.customQuote = m_customQuote ? m_customQuote->text() : QString();
    return in;
}

LineFigures OrderLineEditor::figures() const
{
    return lineFigures(m_quantity->text(), m_price->text(), m_vat->currentData().toLongLong());
}

void OrderLineEditor::refreshFigures()
{
    // The three are made after the quantity and price fields, so once they exist everything
    // figures() reads exists too.
    if (!m_amount || !m_vatAmount || !m_vat)
        return;
    const LineFigures f = figures();
    // One overflow flag covers both figures: if either is too large, both show the message, as the
    // zeros given with the flag would look like real amounts.
    m_amount->setText(f.overflow ? numentry::TooLargeText : moneyVnd(f.amount));
    m_vatAmount->setText(f.overflow ? numentry::TooLargeText : moneyVnd(f.vat));
}

QString OrderLineEditor::checkMessage() const
{
    return m_adding ? addLineCheck(m_mode, input()) : editLineCheck(input());
}

// Returns false and keeps the dialog open, with everything typed still in it, when a check fails;
// otherwise closes it, hands the input on and returns true.
bool OrderLineEditor::confirm()
{
    const QString message = checkMessage();
    if (!message.isEmpty()) {
        showFormSnack(this, message);
        return false;
    }
    // Read while the form is still open, then sent after it has closed.
    const LineFormInput in = input();
    done(QDialog::Accepted);
    Q_EMIT confirmed(in);
    return true;
}

// ---- the catalogue picker --------------------------------------------------------

ProductPickerDialog::ProductPickerDialog(OrderGoodsState &state, QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("productPicker"));
    // Leaves a margin around the picker but keeps both sides at 480 or more: over a window of 1000
    // by 700 it is 952 by 604, over one of 500 by 400 it is 480 by 480.
    if (parent && parent->window())
        resize(std::max(480, parent->window()->width() - 48),
            std::max(480, parent->window()->height() - 96));
    else
        resize(640, 640);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(boldLabel(QStringLiteral("Chọn sản phẩm"), 20, this));

    // Starts with the text the state kept from the last opening. No search runs for it; the redraw
    // at the end shows the list as the state holds it.
    m_search = new QLineEdit(m_state._productSearchController, this);
    m_search->setObjectName(QStringLiteral("productSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm sản phẩm"));
    m_search->setMinimumHeight(36);
    m_search->addAction(entryIcon(EntryGlyph::Search, EntryGrey), QLineEdit::LeadingPosition);
    m_clear
        = m_search->addAction(entryIcon(EntryGlyph::Clear, EntryGrey), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("productSearchClear"));
    outer->addWidget(m_search);

    m_special = new QPushButton(
        entryIcon(EntryGlyph::Add, Qt::white, 18), QStringLiteral("Thêm hàng khác"), this);
    m_special->setObjectName(QStringLiteral("addSpecialProduct"));
    m_special->setStyleSheet(filledButtonStyle(EntryGreen));
    auto *specialRow = new QHBoxLayout;
    specialRow->addWidget(m_special);
    specialRow->addStretch();
    outer->addLayout(specialRow);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    outer->addWidget(divider);

    m_entries = new CardList(this);
    m_entries->setObjectName(QStringLiteral("productEntries"));
    // The list and the label below have the same stretch and are shown in turn, so either of them
    // fills the space alone.
    outer->addWidget(m_entries, 1);
    connect(m_entries, &CardList::rowClicked, this, &ProductPickerDialog::pick);
    m_empty = new QLabel(QStringLiteral("Không tìm thấy sản phẩm"), this);
    m_empty->setObjectName(QStringLiteral("productEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #757575;"));
    outer->addWidget(m_empty, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Đóng"), this);
    close->setObjectName(QStringLiteral("productPickerClose"));
    close->setFlat(true);
    buttons->addWidget(close);
    outer->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_special, &QPushButton::clicked, this, [this] {
        done(QDialog::Accepted);
        Q_EMIT specialRequested();
    });
    // The text is stored twice on purpose: here as the content of the field, and by
    // _applyProductSearch() as the query behind the list. The redraw must come last, as it reads
    // the new list.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_state._productSearchController = text;
        m_state._applyProductSearch(text);
        redraw();
    });
    connect(m_clear, &QAction::triggered, this, &ProductPickerDialog::clearSearch);
    redraw();
}

// Tells what the last redraw() decided, which depends on the state's query and not on the field's
// text.
bool ProductPickerDialog::clearShown() const
{
    return m_clear->isVisible();
}

// Resets the state first, then brings the field in line with it.
void ProductPickerDialog::clearSearch()
{
    m_state._resetProductSearch();
    // Without the block, clear() would emit textChanged and run the search and a redraw a second
    // time. With it no signal comes, so redraw() is called by hand.
    const QSignalBlocker block(m_search);
    m_search->clear();
    redraw();
}

void ProductPickerDialog::redraw()
{
    m_clear->setVisible(!m_state._productSearchQuery.isEmpty());
    const bool none = m_state._filteredProducts.isEmpty();
    m_empty->setVisible(none);
    m_entries->setVisible(!none);
    // The rows are given as a count and a function that reads the state's current list by
    // position. After any change of _filteredProducts this has to be called again, or the count no
    // longer fits the list.
    m_entries->setRows(
        int(m_state._filteredProducts.size()), [this](int i) { return entryRow(i); });
}

CardRow ProductPickerDialog::entryRow(int position) const
{
    const DSHangModel &p = m_state._filteredProducts.at(position);
    CardRow card;
    card.hoverable = true;
    card.titleSize = 14;
    card.hasPicture = true;
    card.pictureAddress = p.hinhAnh.value_or(QString());
    // Drawn once: every row asks for it at each layout and paint.
    static const QPixmap goodsIcon = entryPixmap(EntryGlyph::Goods, EntryGrey, 40);
    card.icon = goodsIcon;
    card.title = p.tenSanPham.value_or(QStringLiteral("Không có tên"));
    card.lines << QStringLiteral("Mã: ") + p.maNhapKho.value_or(QStringLiteral("N/A"));
    if (!p.donVi.value_or(QString()).isEmpty())
        card.lines << QStringLiteral("Đơn vị: ") + *p.donVi;
    return card;
}

void ProductPickerDialog::pick(int position)
{
    if (position < 0 || position >= m_state._filteredProducts.size())
        return;
    // A copy, not a reference: in the order wizard the handler of picked() resets the search,
    // which replaces the very list this product was read from.
    const DSHangModel product = m_state._filteredProducts.at(position);
    done(QDialog::Accepted);
    Q_EMIT picked(product);
}

// ---- the batch removal ---------------------------------------------------------------

BatchRemovalDialog::BatchRemovalDialog(
    const QList<ChiTietDonModel> &lines, LineFormMode mode, QWidget *parent)
    : ui::BarrierDialog(parent)
{
    setObjectName(QStringLiteral("batchRemovalDialog"));
    resize(460, 480);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(boldLabel(QStringLiteral("Quản lý sản phẩm"), 20, this));
    outer->addWidget(new QLabel(QStringLiteral("Chọn các sản phẩm để thực hiện hành động:"), this));
    m_rows = new QListWidget(this);
    m_rows->setObjectName(QStringLiteral("batchRows"));
    // Rows are added in the order of the lines, so a row number is also the line's position in the
    // order. The dialog works on the lines as they were when it opened.
    for (const ChiTietDonModel &l : lines) {
        auto *item = new QListWidgetItem(
            l.tenHang.value_or(QStringLiteral("Không có tên")) + u'\n' + lineRowSummary(l, mode));
        // Rows can be ticked but not selected, so the tick is the one mark that counts for the
        // removal.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_rows->addItem(item);
    }
    outer->addWidget(m_rows, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
    cancel->setObjectName(QStringLiteral("batchCancel"));
    cancel->setFlat(true);
    m_remove = new QPushButton(QStringLiteral("Xóa đã chọn"), this);
    m_remove->setObjectName(QStringLiteral("batchRemove"));
    m_remove->setStyleSheet(filledButtonStyle(EntryRed));
    m_remove->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(m_remove);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Connected after the rows are filled, so setting them up does not reach it. It keeps
    // m_selected equal to the ticked rows and the remove button enabled only while there is at
    // least one.
    connect(m_rows, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int position = m_rows->row(item);
        if (item->checkState() == Qt::Checked)
            m_selected.insert(position);
        else
            m_selected.remove(position);
        m_remove->setEnabled(!m_selected.isEmpty());
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // Collected before the dialog closes. The receiver must not rely on the order of the
        // positions.
        const QList<int> positions(m_selected.begin(), m_selected.end());
        done(QDialog::Accepted);
        Q_EMIT removeRequested(positions);
    });
}

// Goes through the item's check state, so the itemChanged handler updates the selection and the
// button just as for a click. A position without a row is ignored.
void BatchRemovalDialog::setTicked(int position, bool ticked)
{
    if (QListWidgetItem *item = m_rows->item(position))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

} // namespace vx::hotel::entry
