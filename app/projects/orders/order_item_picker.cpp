/*
 * Lets the user pick catalogue items for an order and give them quantities and notes, in an
 * editable table or as a list of painted cards. OrderPickerModel holds the catalogue, the entries
 * and the search filter; the dialog shows them and writes edits back by catalogue index, which
 * differs from the shown row once a search narrows the list. Card mode keeps no widgets per row:
 * two hidden CardTemplate objects are refilled for whichever row is measured, hit-tested or
 * painted, and one real line edit is laid over the tapped field. Saving is left to whoever listens
 * to saveRequested.
 */
#include "projects/orders/order_item_picker.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/detach.h"
#include "core/money_text.h"
#include "projects/card_list.h"
#include "ui/remote_image.h"
#include "ui/plain_label.h"

namespace vx::orders::item_picker {

// One card's widgets, never shown: filled with a row's item and entry, laid
// out and drawn where the row is.
class CardTemplate {
public:
    // `chosen` fixes the background for the template's whole life, so a row changes template, not
    // style, when its entry becomes chosen or stops being so.
    CardTemplate(QWidget *owner, bool chosen);
    ~CardTemplate();
    void fill(const OrderMatHangModel &it, const OrderPickerModel::Entry &e, qint64 lineAmount, bool withPicture);
    // Takes the size of the card alone, without the list's margins or the gap below the card.
    void layOut(int width, int height);
    // Where a row's card begins inside the row.
    QPoint offset(int row) const;

    // Parent of all the widgets below. The owner's widget tree can delete it too, hence the
    // guarded pointer.
    QPointer<QFrame> card;
    QLabel *picture, *name, *unit, *price, *kind, *amount;
    // Shares the place at the card's left with `picture`: fill shows one of the two at most,
    // `picture` for paths under assets/ and this one for other addresses.
    vx::ui::RemoteImageView *remote;
    // Painted only, never typed into: their geometry tells where a tap lands and where the
    // picker's real editor goes.
    QLineEdit *quantity, *note;
    QCheckBox *pays;
};

} // namespace vx::orders::item_picker

namespace {

// Commits every keystroke, so the highlight, the amount and the order follow
// the quantity at once.
class OrderPickerLiveDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Hooks the stock editor instead of building one. Editors that are not line edits keep the
    // default behaviour and commit when editing ends.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            // textEdited fires for the user's typing but not for setText, so the view refilling
            // the editor after a commit does not cause another commit.
            connect(line, &QLineEdit::textEdited, this, [this, line] {
                // createEditor is const while emitting commitData needs a non-const object.
                auto *self = const_cast<OrderPickerLiveDelegate *>(this);
                Q_EMIT self->commitData(line);
            });
        }
        return editor;
    }
};

} // namespace

// Builds one of two bodies under a shared title bar and search field. The table, or the cards with
// their count row, editor and empty box, exist only in their own mode, so card-only methods must
// not run in table mode.
vx::orders::OrderItemPicker::OrderItemPicker(OrderPickerModel::Mode mode, QList<OrderMatHangModel> catalogue,
                                             const QList<OrderChiTietModel> &lines, QWidget *parent)
    : QDialog(parent)
    , m_model(new OrderPickerModel(mode, this))
{
    setObjectName(QStringLiteral("orderItemPicker"));
    setWindowTitle(QStringLiteral("Thêm vật tư"));
    if (parent)
        resize(parent->window()->size());
    // Filled before any view is attached and before refreshCards reads the counts at the end of
    // the card branch.
    m_model->reset(std::move(catalogue), lines);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background:#1E88E5;"));
    auto *barRow = new QHBoxLayout(bar);
    auto *close = new QPushButton(QStringLiteral("✕"), bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("color:white;font-size:18px;border:none;"));
    barRow->addWidget(close);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thêm vật tư"), bar);
    title->setStyleSheet(QStringLiteral("color:white;font-size:20px;"));
    barRow->addWidget(title, 1);
    m_save = new QPushButton(QStringLiteral("LƯU"), bar);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setStyleSheet(QStringLiteral(
        "QPushButton{background:#43A047;color:white;font-weight:bold;border:none;border-radius:4px;padding:6px 16px;}"));
    barRow->addWidget(m_save);
    column->addWidget(bar);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm vật tư"));
    m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 4);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);

    if (mode == OrderPickerModel::Mode::Table) {
        m_table = new QTableView(this);
        m_table->setObjectName(QStringLiteral("pickerTable"));
        m_table->setModel(m_model);
        m_table->setItemDelegate(new OrderPickerLiveDelegate(m_table));
        // Any click or key press on an editable cell starts editing, with no double click needed.
        m_table->setEditTriggers(QAbstractItemView::AllEditTriggers);
        m_table->setWordWrap(true);
        m_table->setTextElideMode(Qt::ElideRight);
        m_table->verticalHeader()->hide();
        m_table->horizontalHeader()->setSectionResizeMode(OrderPickerModel::Name, QHeaderView::Stretch);
        m_table->setColumnWidth(OrderPickerModel::Quantity, 90);
        m_table->setColumnWidth(OrderPickerModel::Note, 160);
        // Room for three lines of text plus 8 pixels: with a line spacing of 16 a row is 56 high.
        // Longer wrapped names are elided.
        m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().lineSpacing() * 3 + 8);
        column->addWidget(m_table, 1);
        // The table listens to the model itself, so filtering the model is enough here; the cards
        // need refreshCards as well.
        connect(m_search, &QLineEdit::textChanged, m_model, &OrderPickerModel::setSearchText);
    } else {
        auto *countRow = new QHBoxLayout;
        countRow->setContentsMargins(12, 0, 12, 0);
        m_count = vx::ui::plainLabel({}, this);
        m_count->setObjectName(QStringLiteral("countLabel"));
        m_count->setStyleSheet(QStringLiteral("color:#757575;font-style:italic;"));
        countRow->addWidget(m_count, 1);
        m_reload = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Tải lại"), this);
        m_reload->setObjectName(QStringLiteral("reloadButton"));
        countRow->addWidget(m_reload);
        column->addLayout(countRow);
        // One template per background. Both cards stay hidden children of the dialog and are drawn
        // through render.
        m_plain = std::make_unique<vx::orders::item_picker::CardTemplate>(this, false);
        m_chosen = std::make_unique<vx::orders::item_picker::CardTemplate>(this, true);
        m_cards = new vx::projects::PaintedRowsView(this);
        m_cards->setObjectName(QStringLiteral("itemCards"));
        m_cards->setFrameShape(QFrame::NoFrame);
        m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_cards->rowTaps = false; // a card's own face has no action
        m_cards->rowHeight = [this](int row, int width) { return cardHeight(row, width); };
        m_cards->paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintCard(p, row, rect); };
        // Hit areas come from the same filled and laid out template that paintCard draws, so they
        // match the painted fields. The fields' geometry is relative to the card, hence the shift
        // by the row's corner and the card's offset in it.
        m_cards->areas = [this](int row, const QRect &rect) {
            vx::orders::item_picker::CardTemplate &t = shapeFor(row, rect.width());
            const QPoint at = rect.topLeft() + t.offset(row);
            // Keys tap the last area: Space or Enter on a card ticks "Khách trả".
            return QList<vx::projects::PaintedRowsView::Area> {
                { QStringLiteral("quantityField"), t.quantity->geometry().translated(at) },
                { QStringLiteral("noteField"), t.note->geometry().translated(at) },
                { QStringLiteral("paysBox"), t.pays->geometry().translated(at) },
            };
        };
        m_cards->rowText = [this](int row) {
            const int i = m_model->catalogueIndexAt(row);
            return m_model->item(i).ten;
        };
        column->addWidget(m_cards, 1);
        // A child of the viewport, so the rectangle from areaRect can be used as its geometry
        // directly. This single editor serves every card and both text fields.
        m_editor = new QLineEdit(m_cards->viewport());
        m_editor->setObjectName(QStringLiteral("cardEditor"));
        m_editor->hide();
        m_emptyBox = new QWidget(this);
        auto *emptyColumn = new QVBoxLayout(m_emptyBox);
        auto *icon = vx::ui::plainLabel({}, m_emptyBox);
        icon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(64, 64));
        icon->setAlignment(Qt::AlignCenter);
        emptyColumn->addStretch(1);
        emptyColumn->addWidget(icon);
        m_emptyText = vx::ui::plainLabel({}, m_emptyBox);
        m_emptyText->setObjectName(QStringLiteral("emptyText"));
        m_emptyText->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(m_emptyText);
        emptyColumn->addStretch(1);
        column->addWidget(m_emptyBox, 1);
        // The model must filter first: refreshCards reads the new count from it.
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_model->setSearchText(text);
            refreshCards();
        });
        // Clearing the field emits textChanged, which resets the filter and redraws the cards
        // through the handler above. The catalogue is not fetched again.
        connect(m_reload, &QPushButton::clicked, this, [this] { m_search->clear(); });
        // The tick flips at once in the model, while the two text areas open the editor. A tap
        // outside the three areas comes with an empty name and does nothing.
        connect(m_cards, &vx::projects::PaintedRowsView::tapped, this, [this](int row, const QString &area) {
            if (area == QLatin1String("paysBox")) {
                const int i = m_model->catalogueIndexAt(row);
                m_model->setCustomerPays(i, !m_model->entry(i).customerPays);
            } else if (!area.isEmpty()) {
                openEditor(row, area);
            }
        });
        // Each keystroke goes straight to the model, so closing or moving the editor has nothing
        // left to save. An item of -1 means no entry is being edited, and the text is dropped.
        connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &t) {
            if (m_editedItem < 0)
                return;
            if (m_editedField == QLatin1String("quantityField"))
                m_model->setQuantityText(m_editedItem, t);
            else
                m_model->setNote(m_editedItem, t);
        });
        connect(m_model, &OrderPickerModel::entryChanged, this, &OrderItemPicker::entryChanged);
        refreshCards();
    }
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog does not close itself on save; it only announces the request.
    connect(m_save, &QPushButton::clicked, this, &OrderItemPicker::saveRequested);
}

// Defaulted here, where CardTemplate is a complete type, as destroying the template pointers
// requires.
vx::orders::OrderItemPicker::~OrderItemPicker() = default;

// Counts the rows the card list now has, not widgets, and gives 0 in table mode.
int vx::orders::OrderItemPicker::builtCards() const
{
    return m_cards ? m_cards->rowCount() : 0;
}

// Searches the shown rows for the edited catalogue item, since its row shifts with the filter.
// Gives -1 when the editor is closed or the item is filtered out.
int vx::orders::OrderItemPicker::editedRow() const
{
    if (!m_editorIsOpen)
        return -1;
    for (int row = 0; row < m_model->shownCount(); ++row)
        if (m_model->catalogueIndexAt(row) == m_editedItem)
            return row;
    return -1;
}

// Brings the card list in line with the model's filter. Call it after each change of the shown
// set; it needs the widgets that only card mode creates.
void vx::orders::OrderItemPicker::refreshCards()
{
    // The rows are about to change, so an editor left open could lie over another item's card.
    closeEditor();
    const int shown = m_model->shownCount(), all = m_model->catalogueSize();
    m_count->setText(QStringLiteral("Hiển thị: %1/%2 vật tư").arg(shown).arg(all));
    // Offered only when the search hid everything: 0 of 120 shows the button, 0 of 0 does not, as
    // clearing the search would bring nothing back.
    m_reload->setVisible(shown == 0 && all > 0);
    m_emptyText->setText(all == 0 ? QStringLiteral("Không có vật tư nào. Vui lòng thêm vật tư trước.")
                                  : QStringLiteral("Không tìm thấy vật tư phù hợp."));
    m_emptyBox->setVisible(shown == 0);
    m_cards->setVisible(shown > 0);
    m_cards->setRowCount(shown);
}

namespace vx::orders::item_picker {

// The card column's margins and the space between two cards, as the
// column of card widgets had them.
constexpr int CardsLeft = 12, CardsTop = 4, CardsRight = 12, CardsBottom = 12;

// Some styles answer -1 for this metric, meaning that spacing depends on the controls; that counts
// as no gap here.
int cardSpacing(const QWidget *w)
{
    return std::max(0, w->style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, w));
}

CardTemplate::CardTemplate(QWidget *owner, bool chosen)
    : card(new QFrame(owner))
{
    // Stays hidden for good. Qt therefore does not lay it out by itself, and fill and layOut have
    // to do so.
    card->hide();
    card->setObjectName(QStringLiteral("itemCard"));
    card->setStyleSheet(chosen ? QStringLiteral("QFrame#itemCard{background:#E8F5E9;border-radius:8px;}")
                               : QStringLiteral("QFrame#itemCard{background:white;border-radius:8px;}"));
    auto *row = new QHBoxLayout(card);
    picture = vx::ui::plainLabel({}, card);
    picture->setFixedSize(56, 56);
    picture->setStyleSheet(QStringLiteral("border:1px solid #BDBDBD;"));
    picture->setAlignment(Qt::AlignCenter);
    row->addWidget(picture, 0, Qt::AlignTop);
    remote = new vx::ui::RemoteImageView(card);
    remote->setFixedSize(56, 56);
    remote->setFit(vx::ui::RemoteImageView::Fit::Cover);
    remote->setStyleSheet(QStringLiteral("border:1px solid #BDBDBD;"));
    row->addWidget(remote, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    name = vx::ui::plainLabel({}, card);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setWordWrap(true);
    texts->addWidget(name);
    unit = vx::ui::plainLabel({}, card);
    texts->addWidget(unit);
    price = vx::ui::plainLabel({}, card);
    texts->addWidget(price);
    kind = vx::ui::plainLabel({}, card);
    texts->addWidget(kind);
    amount = vx::ui::plainLabel({}, card);
    amount->setObjectName(QStringLiteral("amountLabel"));
    amount->setStyleSheet(QStringLiteral("color:#1B5E20;font-weight:bold;"));
    texts->addWidget(amount);
    auto *inputs = new QHBoxLayout;
    quantity = new QLineEdit(card);
    quantity->setObjectName(QStringLiteral("quantityField"));
    quantity->setPlaceholderText(QStringLiteral("Số lượng"));
    inputs->addWidget(quantity);
    pays = new QCheckBox(QStringLiteral("Khách trả"), card);
    pays->setObjectName(QStringLiteral("paysBox"));
    inputs->addWidget(pays);
    texts->addLayout(inputs);
    note = new QLineEdit(card);
    note->setObjectName(QStringLiteral("noteField"));
    note->setPlaceholderText(QStringLiteral("Ghi chú"));
    texts->addWidget(note);
    row->addLayout(texts, 1);
    // Measured before it is first drawn: its fonts must be the style's already.
    card->ensurePolished();
}

// Deletes through the guarded pointer: if the widget tree has already removed the card, the
// pointer is null and the delete does nothing.
CardTemplate::~CardTemplate()
{
    delete card.data();
}

// Overwrites everything the previous row left in the shared widgets. Hidden labels take no room in
// the layout, so the picture, classification and amount flags decide the card's height along with
// the name. A missing price is written as 0.
void CardTemplate::fill(const OrderMatHangModel &it, const OrderPickerModel::Entry &e, qint64 lineAmount,
                        bool withPicture)
{
    // "assets/a.png" is taken as a bundled resource; any other text counts as a web address.
    // Without a picture both boxes are hidden.
    const bool asset = it.hinhAnh && it.hinhAnh->startsWith(QLatin1String("assets/"));
    picture->setVisible(withPicture && asset);
    remote->setVisible(withPicture && !asset);
    name->setText(it.ten);
    unit->setText(QStringLiteral("Đơn vị: ") + it.donVi);
    price->setText(QStringLiteral("Đơn giá: ") + vx::moneyText(it.donGia.value_or(0)));
    kind->setVisible(bool(it.phanLoai));
    if (it.phanLoai)
        kind->setText(QStringLiteral("Phân loại: ") + *it.phanLoai);
    amount->setVisible(e.chosen());
    amount->setText(QStringLiteral("Thành tiền: ") + vx::moneyText(lineAmount));
    quantity->setText(e.quantityText);
    pays->setChecked(e.customerPays);
    note->setText(e.note);
    // The card is never shown, so nothing tells its layout that a text changed.
    for (QWidget *w : { static_cast<QWidget *>(name), static_cast<QWidget *>(unit), static_cast<QWidget *>(price),
                        static_cast<QWidget *>(kind), static_cast<QWidget *>(amount) })
        w->updateGeometry();
    // Nested layouts keep their measures until invalidated one by one.
    for (QLayout *l : card->findChildren<QLayout *>())
        l->invalidate();
    card->layout()->invalidate();
}

// Sets the layout's geometry by hand because resizing a hidden widget does not run its layout.
void CardTemplate::layOut(int width, int height)
{
    card->resize(width, height);
    card->layout()->setGeometry(QRect(0, 0, width, height));
}

} // namespace vx::orders::item_picker

// Fills and lays out the right template for a row, for painting and for hit areas alike. The
// result is shared: it holds this row only until the next call of shapeFor or cardHeight, so use
// it before asking about another row.
vx::orders::item_picker::CardTemplate &vx::orders::OrderItemPicker::shapeFor(int row, int width)
{
    const int i = m_model->catalogueIndexAt(row);
    const OrderMatHangModel &it = m_model->item(i);
    const OrderPickerModel::Entry &e = m_model->entry(i);
    // Must be the same choice as in cardHeight, or the measured height would belong to the other
    // template.
    item_picker::CardTemplate &t = e.chosen() ? *m_chosen : *m_plain;
    // Measured first: a measure may fill the template with another text.
    const int height = cardHeight(row, width) - t.offset(row).y()
        - (row + 1 < m_model->shownCount() ? item_picker::cardSpacing(this) : item_picker::CardsBottom);
    t.fill(it, e, m_model->amountOf(i), it.hinhAnh && !it.hinhAnh->isEmpty());
    // Takes off what cardHeight added around the card. For a single row of 4 + 150 + 12 = 166 the
    // card gets 150 back.
    t.layOut(width - item_picker::CardsLeft - item_picker::CardsRight, height);
    return t;
}

// Only the first row carries the list's top margin, so its card starts 4 pixels down and the
// others start at the row's top edge.
QPoint vx::orders::item_picker::CardTemplate::offset(int row) const
{
    return { CardsLeft, row == 0 ? CardsTop : 0 };
}

// Gives the full row height: the card plus the list's top margin on the first row, and the gap or
// bottom margin below. Two caches keep long lists cheap, name heights by catalogue index and card
// heights by shape. It may overwrite a template's texts, so measure before filling one for use.
int vx::orders::OrderItemPicker::cardHeight(int row, int width)
{
    const int cardWidth = width - item_picker::CardsLeft - item_picker::CardsRight;
    // Wrapping depends on the width, so a new width empties both caches and marks the two name
    // widths as unmeasured with -1. A row 424 wide leaves a card of 400.
    if (cardWidth != m_measuredWidth) {
        m_measuredWidth = cardWidth;
        m_nameHeights.clear();
        m_shapeHeights.clear();
        m_nameWidth[0] = m_nameWidth[1] = -1;
    }
    const int i = m_model->catalogueIndexAt(row);
    const OrderMatHangModel &it = m_model->item(i);
    const OrderPickerModel::Entry &e = m_model->entry(i);
    const bool withPicture = it.hinhAnh && !it.hinhAnh->isEmpty();
    item_picker::CardTemplate &t = e.chosen() ? *m_chosen : *m_plain;

    // The name is the only text that wraps: a name that fits its line is one
    // line high, any other is measured once per width.
    auto name = m_nameHeights.find(i);
    if (name == m_nameHeights.end()) {
        // Index 0 is for cards without a picture, 1 for cards with one. The references let the
        // block below fill the cached values in place.
        int &room = m_nameWidth[withPicture];
        int &oneLine = m_oneLineName[withPicture];
        if (room < 0) {
            // The text column takes what the margins and the picture leave.
            auto *row = static_cast<QBoxLayout *>(t.card->layout());
            const QMargins m = row->contentsMargins();
            const int spacing = std::max(0, row->spacing() >= 0 ? row->spacing()
                                                : t.card->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
            // With a card of 400, side margins of 9, a spacing of 6 and the 56 wide picture, the
            // name gets 400 - 18 - 62 = 320.
            room = cardWidth - m.left() - m.right() - (withPicture ? t.remote->width() + spacing : 0);
            t.name->setText(QStringLiteral("X"));
            oneLine = t.name->heightForWidth(room);
        }
        int h = oneLine;
        // Line breaks inside the name make it taller however short it is, so they force a
        // measurement. The 2 pixels are spare room: a name that only just fits is measured too.
        if (it.ten.contains(QLatin1Char('\n')) || it.ten.contains(QChar(0x2028))
            || t.name->fontMetrics().horizontalAdvance(it.ten) + 2 > room) {
            t.name->setText(it.ten);
            h = t.name->heightForWidth(room);
        }
        name = m_nameHeights.insert(i, h);
    }
    // Cards of one shape (name height, picture, classification, amount)
    // are equally tall.
    const quint64 shape = quint64(*name) | (quint64(withPicture) << 32) | (quint64(bool(it.phanLoai)) << 33)
        | (quint64(e.chosen()) << 34);
    auto known = m_shapeHeights.find(shape);
    if (known == m_shapeHeights.end()) {
        // The first row of a shape is measured for real, and later rows with the same key reuse
        // its height. Anything new that can change a card's height must join the key, or rows will
        // get a wrong height.
        t.fill(it, e, m_model->amountOf(i), withPicture);
        known = m_shapeHeights.insert(shape, t.card->heightForWidth(cardWidth));
    }
    const int last = m_model->shownCount() - 1;
    // Rows 0, 1 and 2 of three, with cards of 150 and a gap of 6, are 160, 156 and 162 high.
    return (row == 0 ? item_picker::CardsTop : 0) + *known
        + (row == last ? item_picker::CardsBottom : item_picker::cardSpacing(this));
}

// Draws one row from its template. The pictures are set after the layout, which is fine because
// both boxes have a fixed size.
void vx::orders::OrderItemPicker::paintCard(QPainter &p, int row, const QRect &rect)
{
    item_picker::CardTemplate &t = shapeFor(row, rect.width());
    const int i = m_model->catalogueIndexAt(row);
    const OrderMatHangModel &it = m_model->item(i);
    bool loading = false;
    // Asks whether the box would show if the card did: plain isVisible is false for every child of
    // a hidden card. A showing box also proves that hinhAnh has a value.
    if (t.picture->isVisibleTo(t.card)) {
        t.picture->setPixmap(assetPicture(*it.hinhAnh));
    } else if (t.remote->isVisibleTo(t.card)) {
        // Each state sets an image, as the template may still hold the picture of the row painted
        // before.
        switch (remoteShot(*it.hinhAnh)) {
        case Shot::Loaded:
            t.remote->setImage(m_images.value(*it.hinhAnh));
            break;
        case Shot::Failed:
            t.remote->setImage(QImage());
            break;
        case Shot::Loading: {
            // One transparent pixel leaves the box without a picture, so the arc can be drawn over
            // it below.
            QImage clear(1, 1, QImage::Format_ARGB32_Premultiplied);
            clear.fill(Qt::transparent);
            t.remote->setImage(clear);
            loading = true;
            break;
        }
        }
    }
    const QPoint at = rect.topLeft() + t.offset(row);
    p.save();
    t.card->render(&p, at, QRegion(), QWidget::DrawChildren);
    p.restore();
    if (loading) {
        // A short sweeping bar in the middle while the picture comes, as the picture box draws it.
        const QRect box = t.remote->geometry().translated(at);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 3));
        QRectF ring(0, 0, 24, 24);
        ring.moveCenter(QRectF(box).center());
        // Qt counts arcs in sixteenths of a degree from three o'clock, with negative spans running
        // clockwise: this one starts at twelve and ends at nine.
        p.drawArc(ring, 90 * 16, -270 * 16);
        p.restore();
    }
}

// Loads and scales each path once per dialog. "assets/a.png" is read from ":/assets/a.png"; a path
// that does not load gets a standard icon, which is cached too, so painting does not retry it.
QPixmap vx::orders::OrderItemPicker::assetPicture(const QString &path)
{
    auto found = m_assets.find(path);
    if (found == m_assets.end()) {
        const QPixmap pixmap(QStringLiteral(":/") + path);
        // 54 is the 56 pixel box less its border of 1 pixel on each side.
        found = m_assets.insert(path, pixmap.isNull()
                                          ? style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(32, 32)
                                          : pixmap.scaled(54, 54, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return *found;
}

// A web picture's state; its first asking (its card's first drawing) starts the fetch.
vx::orders::OrderItemPicker::Shot vx::orders::OrderItemPicker::remoteShot(const QString &address)
{
    const auto known = m_shots.constFind(address);
    if (known != m_shots.constEnd())
        return *known;
    const QImage cached = vx::ui::cachedRemoteImage(address);
    if (!cached.isNull()) {
        m_images.insert(address, cached);
        m_shots.insert(address, Shot::Loaded);
        return Shot::Loaded;
    }
    // Recorded before the fetch starts, so repaints in the meantime find the entry and do not
    // start a second one.
    m_shots.insert(address, Shot::Loading);
    // The lambda captures nothing: its arguments are copied into the coroutine's frame and outlive
    // this call, which a capture would not.
    vx::detach([](QPointer<OrderItemPicker> self, QString address) -> QCoro::Task<> {
        QImage image;
        try {
            image = co_await vx::ui::loadRemoteImage(address);
        } catch (...) {
            image = QImage();
        }
        // The dialog may have been destroyed during the wait, so nothing of it is touched before
        // this check.
        if (!self)
            co_return;
        self->m_shots.insert(address, image.isNull() ? Shot::Failed : Shot::Loaded);
        if (!image.isNull())
            self->m_images.insert(address, image);
        // A repaint is enough: the picture box has a fixed size, so no row height changes when the
        // image arrives.
        self->m_cards->viewport()->update();
    }(QPointer<OrderItemPicker>(this), address));
    return Shot::Loading;
}

// Points the single editor at a field of a row's item. If it was open elsewhere it simply moves,
// since the earlier text is already in the model.
void vx::orders::OrderItemPicker::openEditor(int row, const QString &field)
{
    // The catalogue index is kept, not the row, so that a changed row order cannot send the text
    // to another item.
    m_editedItem = m_model->catalogueIndexAt(row);
    m_editedField = field;
    m_editorIsOpen = true;
    const OrderPickerModel::Entry &e = m_model->entry(m_editedItem);
    const bool quantity = field == QLatin1String("quantityField");
    // setText does not emit textEdited, so loading the stored text does not write it back to the
    // model.
    m_editor->setText(quantity ? e.quantityText : e.note);
    m_editor->setPlaceholderText(quantity ? QStringLiteral("Số lượng") : QStringLiteral("Ghi chú"));
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void vx::orders::OrderItemPicker::closeEditor()
{
    m_editorIsOpen = false;
    m_editedItem = -1;
    if (m_editor)
        m_editor->hide();
}

// Moves the editor onto its field's current rectangle, and closes it when the item is no longer
// shown or the field has no area.
void vx::orders::OrderItemPicker::placeEditor()
{
    const int row = editedRow();
    if (row < 0) {
        closeEditor();
        return;
    }
    const QRect at = m_cards->areaRect(row, m_editedField);
    if (at.isEmpty()) {
        closeEditor();
        return;
    }
    m_editor->setGeometry(at);
}

// A quantity that chooses or unchooses its item shows or hides the card's
// amount: the cards below move, and so does an open editor.
void vx::orders::OrderItemPicker::entryChanged(int)
{
    // The rows are laid out again before the editor is placed, because areaRect has to answer with
    // the new heights. The editor's text and cursor are left alone, so typing goes on undisturbed.
    m_cards->relayoutRows();
    m_cards->doItemsLayout();
    if (m_editorIsOpen)
        placeEditor();
}
