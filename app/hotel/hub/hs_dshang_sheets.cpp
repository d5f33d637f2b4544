/*
 * Builds the two detail sheets of the goods and stock screen, and measures and paints the cards
 * listed in the stock sheet. makeGoodsSheet and makeStockSheet assemble ordinary widgets, while
 * batches and transactions go to list models that a CardView draws through SheetCardDelegate. For
 * a row, the delegate asks the model for a height, then for painting; both run the same walk
 * function over a SheetCardPen, which only measures when it has no painter. Heights are cached by
 * which optional parts a card has, and card texts are built on first use, so long lists needn't
 * format each record up front.
 */
#include "hotel/hub/hs_dshang_sheets.h"
#include "ui/plain_label.h"

#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_goods.h"
#include "hotel/hub/hs_sheet_cards.h"
#include "ui/bottom_sheet.h"
#include "ui/image_loader.h"
#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>

namespace vx::hotel {

using data::DSHangModel;
using data::GiaoDichKhoModel;
using data::LoHangModel;
using data::TonKhoModel;

namespace {

const QColor SheetText(0x21, 0x21, 0x21);
const QColor SheetMuted(0x75, 0x75, 0x75);
const QColor SheetOrange(0xFF, 0x98, 0x00);

// The label has a transparent ground so that the white page or grey card behind it shows through.
// The colour is also kept as the "textColor" property, where it can be read without parsing the
// style sheet. Wrapping is on by default; a caller that needs a single line turns it off
// afterwards.
QLabel *sheetLabel(const QString &text, int px, bool bold, const QColor &colour, QWidget *parent = nullptr)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(px);
    font.setBold(bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    label->setProperty("textColor", colour);
    label->setWordWrap(true);
    return label;
}

// The sheet is created without a parent, so ownership passes to whoever calls makeGoodsSheet or
// makeStockSheet.
ui::BottomSheet *newSheet(const QString &name)
{
    auto *sheet = new ui::BottomSheet;
    sheet->setObjectName(name);
    sheet->setHeightRange(0.8, 0.5, 0.95);
    return sheet;
}

// Adds a scroll area to `into` and returns the column inside it, to be filled by the caller. The
// content follows the width of the area, so long labels wrap instead of making the sheet scroll
// sideways. The layout is installed before setWidget, because QScrollArea doesn't show a content
// widget whose layout comes later.
QVBoxLayout *scrolledColumn(QLayout *into, QWidget *owner)
{
    auto *scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setStyleSheet(QStringLiteral("background: white;"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(6);
    scroll->setWidget(content);
    into->addWidget(scroll);
    return column;
}

QWidget *picture(const QString &address)
{
    auto *image = new ui::NetworkImage;
    image->setObjectName(QStringLiteral("productPicture"));
    image->setMaxHeight(200);
    image->setFixedHeight(200);
    image->setFailureText(QString());
    image->setSource(address);
    return image;
}

// Returns the frame and hands its layout back through `column`, which must not be null. The style
// is tied to the object name because QLabel is itself a QFrame: a plain QFrame rule would draw a
// border round each label inside the card too.
QWidget *cardFrame(const QString &name, QVBoxLayout **column)
{
    auto *card = new QFrame;
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: #FAFAFA; border: 1px solid #E0E0E0; "
                                       "border-radius: 8px; }")
                            .arg(name));
    *column = new QVBoxLayout(card);
    (*column)->setContentsMargins(12, 10, 12, 10);
    (*column)->setSpacing(4);
    return card;
}

// The heading takes the spare width, which pushes the count to the right edge. The count's
// wrapping is turned off so that a long heading can't break it over two lines.
QHBoxLayout *headingWithCount(QVBoxLayout *column, const QString &heading, const QString &count, const QString &name)
{
    auto *row = new QHBoxLayout;
    row->addWidget(sheetLabel(heading, 16, true, SheetText), 1);
    QLabel *c = sheetLabel(count, 13, false, SheetMuted);
    c->setObjectName(name);
    c->setWordWrap(false);
    row->addWidget(c);
    column->addLayout(row);
    return row;
}

QLabel *emptyLine(const QString &text, const QString &name)
{
    QLabel *l = sheetLabel(text, 14, false, SheetMuted);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(80);
    return l;
}

// A sheet's cards as one painted list over `model`.
CardView *sheetCardList(const QString &name, SheetCardModel *model)
{
    // The view becomes the parent of both the model and the delegate, so the caller may pass a
    // freshly created model and forget it. SheetCardDelegate casts the view's model to
    // SheetCardModel without a check, which is why this takes that type and not a general item
    // model.
    auto *view = new CardView;
    view->setObjectName(name);
    model->setParent(view);
    view->setModel(model);
    view->setItemDelegate(new SheetCardDelegate(view));
    view->setStyleSheet(QStringLiteral("QListView { background: white; }"));
    return view;
}

} // namespace

// Lays out the lines from goodsDetailLines in their given order, below an optional picture and the
// name. Headings and free text span the full width; the remaining kinds become a label and value
// row. A missing name and an empty one both show the fallback text.
ui::BottomSheet *makeGoodsSheet(const DSHangModel &item)
{
    ui::BottomSheet *sheet = newSheet(QStringLiteral("goodsDetailSheet"));
    QVBoxLayout *col = scrolledColumn(sheet->body(), sheet);
    if (item.hinhAnh && !item.hinhAnh->isEmpty())
        col->addWidget(picture(*item.hinhAnh));
    QLabel *name = sheetLabel(item.tenSanPham && !item.tenSanPham->isEmpty() ? *item.tenSanPham
                                                                             : QStringLiteral("Không có tên"),
        22, true, SheetText);
    name->setObjectName(QStringLiteral("goodsSheetName"));
    col->addWidget(name);
    col->addSpacing(8);
    for (const DetailLine &line : goodsDetailLines(item)) {
        if (line.kind == DetailLine::Heading) {
            col->addSpacing(10);
            QLabel *h = sheetLabel(line.label, 17, true, QColor(0x15, 0x65, 0xC0));
            h->setObjectName(QStringLiteral("detailHeading"));
            col->addWidget(h);
            continue;
        }
        if (line.kind == DetailLine::Text) {
            col->addWidget(sheetLabel(line.value, 14, false, SheetText));
            continue;
        }
        // The row carries its label and value as properties as well as in its child labels; the
        // "label" property lacks the colon that is added for display. The fixed label width lines
        // the values up from row to row, and the top alignment keeps a label beside the first line
        // of a value that wraps.
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("infoRow"));
        row->setProperty("label", line.label);
        row->setProperty("value", line.value);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        QLabel *l = sheetLabel(line.label + QLatin1Char(':'), 14, true, SheetMuted);
        l->setFixedWidth(170);
        h->addWidget(l, 0, Qt::AlignTop);
        h->addWidget(sheetLabel(line.value, 14, false, SheetText), 1);
        col->addWidget(row);
    }
    // Takes up the height left over when the details are shorter than the sheet, so that the rows
    // stay together at the top.
    col->addStretch();
    return sheet;
}

// `product` may be null when no goods record belongs to the stock row; the name and code then fall
// back to fixed texts and the picture is left out. `now` is the moment against which batch expiry
// is judged, and it stays the same for as long as the sheet exists. The header is placed outside
// the tabs, so it remains visible on both.
ui::BottomSheet *makeStockSheet(const TonKhoModel &row, const DSHangModel *product, const QList<LoHangModel> &batches,
    const QList<GiaoDichKhoModel> &transactions, const QDateTime &now)
{
    ui::BottomSheet *sheet = newSheet(QStringLiteral("stockDetailSheet"));
    auto *header = new QWidget(sheet);
    auto *hcol = new QVBoxLayout(header);
    hcol->setContentsMargins(20, 4, 20, 8);
    if (product && product->hinhAnh && !product->hinhAnh->isEmpty())
        hcol->addWidget(picture(*product->hinhAnh));
    QLabel *name = sheetLabel(product && product->tenSanPham && !product->tenSanPham->isEmpty()
            ? *product->tenSanPham
            : QStringLiteral("Sản phẩm không xác định"),
        20, true, SheetText);
    name->setObjectName(QStringLiteral("stockSheetName"));
    hcol->addWidget(name);
    // An unknown product shows "N/A", whereas a known product without a uid shows just the prefix.
    QLabel *code = sheetLabel(
        QStringLiteral("Mã: ") + (product ? product->uid.value_or(QString()) : QStringLiteral("N/A")), 13, false, SheetMuted);
    code->setObjectName(QStringLiteral("stockSheetCode"));
    hcol->addWidget(code);
    sheet->body()->addWidget(header);

    auto *tabs = new QTabWidget(sheet);
    tabs->setObjectName(QStringLiteral("stockSheetTabs"));
    sheet->body()->addWidget(tabs, 1);

    auto *batchPage = new QWidget;
    batchPage->setStyleSheet(QStringLiteral("background: white;"));
    auto *bl = new QVBoxLayout(batchPage);
    bl->setContentsMargins(20, 8, 20, 20);
    bl->setSpacing(6);
    QVBoxLayout *bcol = bl;
    QVBoxLayout *summary = nullptr;
    // cardFrame has to run before summaryRow is defined: the lambda copies the `summary` pointer,
    // and would otherwise keep the null it starts with.
    bcol->addWidget(cardFrame(QStringLiteral("stockSummary"), &summary));
    const auto summaryRow = [summary](const QString &label, const QString &value, const QColor &colour) {
        auto *r = new QHBoxLayout;
        r->addWidget(sheetLabel(label, 13, false, SheetMuted), 1);
        QLabel *v = sheetLabel(value, 14, true, colour);
        v->setAlignment(Qt::AlignRight);
        r->addWidget(v);
        summary->addLayout(r);
    };
    // A missing current quantity is shown as "0" but a missing reserve as "N/A", so an unset
    // minimum can't be mistaken for a minimum of zero. The colour of the current quantity comes
    // from comparing the two raw values, not from the texts shown. The orange line appears just
    // when a quantity to issue is recorded, even if that is 0.
    summaryRow(QStringLiteral("Kho hàng:"), row.khoHangID.value_or(QStringLiteral("Không xác định")), SheetText);
    summaryRow(QStringLiteral("Số lượng hiện tại:"), quantityText(row.soLuongHienTai, QStringLiteral("0")),
        stockLevelColor(stockLevel(row.soLuongHienTai, row.soLuongDuTru)));
    summaryRow(QStringLiteral("Dự trữ tối thiểu:"), quantityText(row.soLuongDuTru, QStringLiteral("N/A")), SheetText);
    if (row.soLuongCanXuat)
        summaryRow(QStringLiteral("Cần xuất:"), quantityText(*row.soLuongCanXuat), SheetOrange);
    bcol->addSpacing(8);
    headingWithCount(bcol, QStringLiteral("Chi tiết lô hàng"), QString::number(batches.size()) + QStringLiteral(" lô"),
        QStringLiteral("batchCount"));
    if (batches.isEmpty()) {
        bcol->addWidget(emptyLine(QStringLiteral("Không có lô hàng nào"), QStringLiteral("noBatches")));
        bcol->addStretch();
    } else {
        // The card list gets the stretch because it scrolls by itself; the summary and heading
        // above it stay in place. The empty case needs a stretch item instead, to hold its message
        // near the top.
        bcol->addWidget(sheetCardList(QStringLiteral("batchCards"), new BatchCardModel(batches, now)),
            1);
    }
    tabs->addTab(batchPage, sheet->style()->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Chi tiết lô"));

    auto *historyPage = new QWidget;
    historyPage->setStyleSheet(QStringLiteral("background: white;"));
    auto *hl = new QVBoxLayout(historyPage);
    hl->setContentsMargins(20, 8, 20, 20);
    hl->setSpacing(6);
    QVBoxLayout *tcol = hl;
    headingWithCount(tcol, QStringLiteral("Lịch sử xuất nhập"),
        QString::number(transactions.size()) + QStringLiteral(" giao dịch"), QStringLiteral("transactionCount"));
    if (transactions.isEmpty()) {
        tcol->addWidget(emptyLine(QStringLiteral("Không có giao dịch nào"), QStringLiteral("noTransactions")));
        tcol->addStretch();
    } else {
        tcol->addWidget(sheetCardList(QStringLiteral("transactionCards"), new TransactionCardModel(transactions)),
            1);
    }
    tabs->addTab(historyPage, sheet->style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Lịch sử XN"));
    tabs->setCurrentIndex(0);
    return sheet;
}

} // namespace vx::hotel

// ---------------------------------------------------------------- sheet cards (hs_sheet_cards.h)

namespace vx::hotel {

using data::GiaoDichKhoModel;
using data::LoHangModel;

namespace {

const QColor sheetInk(0x21, 0x21, 0x21);
const QColor sheetMuted(0x75, 0x75, 0x75);
const QColor sheetOrange(0xFF, 0x98, 0x00);
const QColor sheetRed(0xF4, 0x43, 0x36);
const QColor sheetBlack(Qt::black);

// The gap is the free space above and below a card inside its list row, so a row is 6 pixels
// taller than its card. The card height functions add it and SheetCardDelegate::paint takes it off
// again; the two have to change together.
constexpr int sheetGap = 3;
constexpr int sheetPadX = 12;
constexpr int sheetPadY = 10;
constexpr int sheetLineGap = 4;

// Keeps the family and other traits of the base font and changes just size and weight. Measuring
// and painting both get their fonts here, so a line is drawn in the font that its height was taken
// from.
QFont sheetPixelFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A line's height in a font of `px` pixels, measured once per font: the
// sheet measures thousands of cards.
int sheetLineHeight(const QFont &base, int px, bool bold = false)
{
    // The key joins the base font, the pixel size and the weight, ending for example in "/14b" for
    // bold 14 pixels. The table is shared by all calls and has no lock, so it must stay on one
    // thread.
    static QHash<QString, int> heights;
    const QString key = base.key() + QLatin1Char('/') + QString::number(px) + (bold ? u'b' : u'n');
    auto it = heights.constFind(key);
    if (it == heights.constEnd())
        it = heights.insert(key, QFontMetrics(sheetPixelFont(base, px, bold)).height());
    return it.value();
}

// The height of a wrapped note's box whose text runs `width` wide.
int sheetNoteBoxHeight(const QFont &base, int width, const QString &text)
{
    // The 12 pixels taken from the width and added to the height are the 6 pixel margins that
    // boxedNote leaves on each side. In a box 300 wide the text wraps at 288. The rectangle's
    // great height merely keeps it from limiting the text. Font size, margins and wrap flag must
    // match boxedNote, or notes would be cut off or leave a gap.
    const QFontMetrics fm(sheetPixelFont(base, 12));
    return fm.boundingRect(QRect(0, 0, std::max(20, width - 12), 100000), Qt::TextWordWrap, text).height() + 12;
}

// While sizes are being worked out, the option's rectangle need not hold the row's final width
// yet, so the viewport is asked first. The rectangle serves when the option carries no item view.
int sheetViewWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

// Each part keeps its position: a present one gives its text and colour, as in "Lô: A1 #212121",
// and an absent one gives "-". A reader can therefore split on the bar and find a part by index,
// as long as no text contains a bar itself.
QString sheetRoleText(const QList<const CardText *> &parts)
{
    QStringList out;
    for (const CardText *t : parts)
        out << (t->present() ? t->text + QLatin1Char(' ') + t->colour.name() : QStringLiteral("-"));
    return out.join(u'|');
}

// One card's painter and measurer: with no painter it only measures.
class SheetCardPen {
public:
    // Starts the running position one padding below the card's top. The card's height is never
    // read, so measuring can pass any value for it; its width matters, because notes wrap to it.
    SheetCardPen(QPainter *p, const QRect &card, const QFont &base) : m_p(p), m_base(base), m_card(card), m_y(card.top() + sheetPadY) {}

    int left() const { return m_card.left() + sheetPadX; }
    int width() const { return m_card.width() - 2 * sheetPadX; }

    // A line with a text at the left and one at the right (either may be
    // absent); `badge` draws the right one as a status badge.
    void line(const CardText &l, int lpx, bool lbold, const CardText &r = {}, int rpx = 12, bool rbold = false,
        bool badge = false)
    {
        // The height is settled before the painter is looked at, so that measuring and painting
        // move down by the same amount. A badge adds 6 pixels to its text height for the space
        // inside its outline.
        int h = l.present() ? sheetLineHeight(m_base, lpx, lbold) : 0;
        if (r.present())
            h = std::max(h, sheetLineHeight(m_base, rpx, rbold) + (badge ? 6 : 0));
        // A line with neither side present leaves no trace, not even a gap. The walk functions can
        // therefore pass optional parts without testing them first.
        if (h == 0)
            return;
        advance();
        if (m_p) {
            const QFont lf = sheetPixelFont(m_base, lpx, lbold), rf = sheetPixelFont(m_base, rpx, rbold);
            const QFontMetrics lm(lf), rm(rf);
            // The right text gets its full width and the left one what remains, less 8 pixels
            // between them. With 276 pixels of content and a badge text 60 wide, the badge takes
            // 78 and the left text is elided at 190. The floor of 10 keeps the left width positive
            // on very narrow cards.
            const int rw = r.present() ? rm.horizontalAdvance(r.text) + (badge ? 18 : 0) : 0;
            const QRect rightBox(left() + width() - rw, m_y, rw, h);
            if (r.present()) {
                if (badge) {
                    QPainterPath shape;
                    // Moving the outline in by half a pixel puts the one pixel stroke on pixel
                    // centres, so it isn't smeared over two rows of pixels and stays inside the
                    // box.
                    shape.addRoundedRect(QRectF(rightBox).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
                    m_p->fillPath(shape, QColor(r.colour.red(), r.colour.green(), r.colour.blue(), 30));
                    m_p->setPen(QPen(r.colour, 1));
                    m_p->drawPath(shape);
                }
                m_p->setFont(rf);
                m_p->setPen(r.colour);
                m_p->drawText(rightBox, Qt::AlignCenter, r.text);
            }
            if (l.present()) {
                const int lw = std::max(10, width() - (rw ? rw + 8 : 0));
                m_p->setFont(lf);
                m_p->setPen(l.colour);
                m_p->drawText(QRect(left(), m_y, lw, h), Qt::AlignLeft | Qt::AlignVCenter,
                    lm.elidedText(l.text, Qt::ElideRight, lw));
            }
        }
        m_y += h;
    }

    // An arrow and a kind before them (the transaction's top line).
    void arrowLine(const CardText &arrow, const CardText &kind, const CardText &when)
    {
        const int h = std::max(
            { sheetLineHeight(m_base, 18, true), sheetLineHeight(m_base, 14, true), sheetLineHeight(m_base, 12) });
        advance();
        if (m_p) {
            const QFont af = sheetPixelFont(m_base, 18, true), kf = sheetPixelFont(m_base, 14, true),
                        wf = sheetPixelFont(m_base, 12);
            const QFontMetrics am(af), km(kf), wm(wf);
            const int aw = am.horizontalAdvance(arrow.text) + 6;
            const int ww = wm.horizontalAdvance(when.text);
            m_p->setFont(af);
            m_p->setPen(arrow.colour);
            m_p->drawText(QRect(left(), m_y, aw, h), Qt::AlignLeft | Qt::AlignVCenter, arrow.text);
            m_p->setFont(wf);
            m_p->setPen(when.colour);
            m_p->drawText(QRect(left() + width() - ww, m_y, ww, h), Qt::AlignRight | Qt::AlignVCenter, when.text);
            // The arrow and the date keep their full widths; the kind between them is the part
            // that gets elided.
            const int kw = std::max(10, width() - aw - ww - 8);
            m_p->setFont(kf);
            m_p->setPen(kind.colour);
            m_p->drawText(QRect(left() + aw, m_y, kw, h), Qt::AlignLeft | Qt::AlignVCenter,
                km.elidedText(kind.text, Qt::ElideRight, kw));
        }
        m_y += h;
    }

    // A note in a thin box of its colour (the expiry notes).
    void framedNote(const CardText &note)
    {
        if (!note.present())
            return;
        const int h = sheetLineHeight(m_base, 12, true) + 4;
        advance();
        if (m_p) {
            const QFont f = sheetPixelFont(m_base, 12, true);
            const QFontMetrics fm(f);
            const QRect box(left(), m_y, fm.horizontalAdvance(note.text) + 12, h);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            // This pen serves both the outline and the text drawn after it, so the two share the
            // note's colour.
            m_p->setPen(QPen(note.colour, 1));
            m_p->drawPath(shape);
            m_p->setFont(f);
            m_p->drawText(box, Qt::AlignCenter, note.text);
        }
        m_y += h;
    }

    // A wrapped note on a grey ground (the transaction's "Ghi chú").
    void boxedNote(const CardText &note)
    {
        if (!note.present())
            return;
        // Uses the same function as TransactionCardModel::cardHeight, which adds the note's height
        // to a cached one without walking the card. The text is then drawn 6 pixels inside the
        // box, the margin that function allows for.
        const int h = sheetNoteBoxHeight(m_base, width(), note.text);
        advance();
        if (m_p) {
            const QFont f = sheetPixelFont(m_base, 12);
            const QRect box(left(), m_y, width(), h);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(box), 4, 4);
            m_p->fillPath(shape, QColor(0xF5, 0xF5, 0xF5));
            m_p->setFont(f);
            m_p->setPen(note.colour);
            m_p->drawText(box.adjusted(6, 6, -6, -6), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note.text);
        }
        m_y += h;
    }

    // Adds the bottom padding, so it gives the card's height once the last line has been placed.
    // Three lines of 16 pixels come to 10 + 16 + 4 + 16 + 4 + 16 + 10 = 76. The card's top is
    // subtracted, which makes the result independent of where the card stands.
    int height() const { return m_y + sheetPadY - m_card.top(); }

private:
    // Puts the gap between lines but not before the first. It must be called once for each line
    // that takes up height, before its position is used.
    void advance()
    {
        if (m_lines++ > 0)
            m_y += sheetLineGap;
    }

    QPainter *m_p;
    QFont m_base;
    QRect m_card;
    int m_y;
    int m_lines = 0;
};

void sheetPaintFrame(QPainter *p, const QRect &card)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p->fillPath(path, QColor(0xFA, 0xFA, 0xFA));
    p->setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p->drawPath(path);
}

// Sets the order, sizes and weights of a batch card for measuring and painting alike. A line added
// here needs its part in sheetBatchParts and sheetBatchStandIn too if it can be absent, or cached
// heights will no longer fit the painted card.
int sheetWalkBatch(SheetCardPen &pen, const BatchCardText &c)
{
    pen.line(c.id, 14, true, c.status, 12, false, true);
    pen.line(c.initial, 13, false);
    pen.line(c.current, 13, false);
    pen.line(c.received, 13, false, c.shelf, 13);
    pen.framedNote(c.note);
    pen.line(c.updated, 12, false);
    pen.line(c.area, 12, false);
    return pen.height();
}

int sheetWalkTransaction(SheetCardPen &pen, const TransactionCardText &c)
{
    pen.arrowLine(c.arrow, c.kind, c.when);
    // The code and batch stand at the left, the quantities at the right.
    QList<CardText> lefts, rights { c.quantity };
    // Absent parts are dropped before pairing, so the ones below move up. Without a code, the
    // batch stands beside the quantity; an actual quantity then gets the second row to itself.
    for (const CardText &t : { c.code, c.batch })
        if (t.present())
            lefts << t;
    if (c.actual.present())
        rights << c.actual;
    // value(i) gives an empty CardText past the end of the shorter list, which line() treats as
    // absent. The first row always holds the quantity, and is the one set larger and bold on the
    // right.
    for (int i = 0; i < std::max(lefts.size(), rights.size()); ++i)
        pen.line(lefts.value(i), 12, false, rights.value(i), i == 0 ? 14 : 12, i == 0);
    if (c.user.present() || c.status.present())
        pen.line(c.user, 12, false, c.status, 12, false, true);
    pen.boxedNote(c.note);
    return pen.height();
}

// Which optional parts a card has, as bits; a card standing in for every
// card with those parts, for measuring (the texts of absent parts stay
// empty, the others hold a placeholder).
enum SheetBatchPart { SheetBatchStatus = 1, SheetBatchShelf = 2, SheetBatchNote = 4, SheetBatchArea = 8 };
enum SheetMovePart { SheetMoveCode = 1, SheetMoveBatch = 2, SheetMoveActual = 4, SheetMoveUser = 8, SheetMoveStatus = 16 };

// Must agree with batchCardText on which parts appear. A missing status still counts, because it
// is shown with a fallback text, while a status that is present but empty gives no badge. A batch
// with a status and an expiry note but no shelf life or area would give 1 + 4 = 5.
int sheetBatchParts(const LoHangModel &batch, const QDateTime &now)
{
    int parts = 0;
    if (!batch.trangThai || !batch.trangThai->isEmpty())
        parts |= SheetBatchStatus;
    if (batch.hanSuDung)
        parts |= SheetBatchShelf;
    const Expiry expiry = batchExpiry(batch, now);
    if (expiry == Expiry::Expired || expiry == Expiry::Soon)
        parts |= SheetBatchNote;
    if (batch.khuVucKhoID)
        parts |= SheetBatchArea;
    return parts;
}

BatchCardText sheetBatchStandIn(int parts)
{
    // One letter is enough, since line heights come from the fonts and not from the text. The
    // braces below fill the card in the order its members are declared, so reordering that struct
    // would silently move the placeholders.
    const CardText x { QStringLiteral("x"), {} };
    const auto opt = [&](int bit) { return parts & bit ? x : CardText {}; };
    return { x, opt(SheetBatchStatus), x, x, x, opt(SheetBatchShelf), opt(SheetBatchNote), x, opt(SheetBatchArea) };
}

// Must agree with transactionCardText. Here a missing status shows nothing, unlike on a batch
// card. The actual quantity counts when it differs from the planned one, and comparing the
// optionals makes a recorded actual differ from a missing plan.
int sheetMoveParts(const GiaoDichKhoModel &t)
{
    int parts = 0;
    if (t.maGiaoDich)
        parts |= SheetMoveCode;
    if (t.loHangID)
        parts |= SheetMoveBatch;
    if (t.thucTe && t.thucTe != t.soLuong)
        parts |= SheetMoveActual;
    if (t.nguoiDung)
        parts |= SheetMoveUser;
    if (t.trangThai && !t.trangThai->isEmpty())
        parts |= SheetMoveStatus;
    return parts;
}

// Without its note, which is measured on its own.
TransactionCardText sheetMoveStandIn(int parts)
{
    const CardText x { QStringLiteral("x"), {} };
    const auto opt = [&](int bit) { return parts & bit ? x : CardText {}; };
    return { x, x, x, opt(SheetMoveCode), opt(SheetMoveBatch), x, opt(SheetMoveActual), opt(SheetMoveUser), opt(SheetMoveStatus), {} };
}

QString sheetMoveNote(const GiaoDichKhoModel &t)
{
    return t.ghiChu && !t.ghiChu->isEmpty() ? QStringLiteral("Ghi chú: ") + *t.ghiChu : QString();
}

} // namespace

// `width` is the width of the whole row; the card spans all of it. The result includes the gaps
// above and below, so a card of 90 pixels gives 96, the height the list row needs.
int batchCardHeight(const BatchCardText &card, const QFont &font, int width)
{
    SheetCardPen pen(nullptr, QRect(0, 0, width, 100), font);
    return sheetWalkBatch(pen, card) + 2 * sheetGap;
}

int transactionCardHeight(const TransactionCardText &card, const QFont &font, int width)
{
    SheetCardPen pen(nullptr, QRect(0, 0, width, 100), font);
    return sheetWalkTransaction(pen, card) + 2 * sheetGap;
}

BatchCardText batchCardText(const LoHangModel &batch, const QDateTime &now)
{
    BatchCardText c;
    c.id = { QStringLiteral("Lô: ") + batch.loHangID.value_or(QStringLiteral("N/A")), sheetInk };
    c.status = { batch.trangThai.value_or(QStringLiteral("Không xác định")), statusColor(batchStatusColor(batch.trangThai)) };
    c.initial = { QStringLiteral("SL ban đầu: ") + quantityText(batch.soLuongBanDau, QStringLiteral("N/A")), sheetInk };
    // Red is kept for a recorded zero. A missing quantity also reads "0" but stays black.
    const bool empty = batch.soLuongHienTai && *batch.soLuongHienTai == 0;
    c.current = { QStringLiteral("SL hiện tại: ") + quantityText(batch.soLuongHienTai, QStringLiteral("0")), empty ? sheetRed : sheetBlack };
    c.received = { QStringLiteral("Ngày nhập: ") + storedDateText(batch.ngayNhap, false, QStringLiteral("N/A")), sheetInk };
    const Expiry expiry = batchExpiry(batch, now);
    // The shelf life is shown whenever it is recorded, in a colour that follows the expiry state.
    // The separate note appears just for expired batches and those close to it, so an ordinary
    // batch has a black shelf life and no note.
    if (batch.hanSuDung)
        c.shelf = { QStringLiteral("Hạn SD: %1 ngày").arg(*batch.hanSuDung),
            expiry == Expiry::Expired ? sheetRed : expiry == Expiry::Soon ? sheetOrange : sheetBlack };
    if (expiry == Expiry::Expired)
        c.note = { QStringLiteral("Đã hết hạn"), sheetRed };
    else if (expiry == Expiry::Soon)
        c.note = { QStringLiteral("Sắp hết hạn"), sheetOrange };
    c.updated = { QStringLiteral("Cập nhật: ") + storedDateText(batch.ngayCapNhat, true, QStringLiteral("N/A")), sheetMuted };
    if (batch.khuVucKhoID)
        c.area = { QStringLiteral("Khu vực: ") + *batch.khuVucKhoID, sheetMuted };
    return c;
}

// The arrow, the kind and the quantity share one colour: green for incoming, red for outgoing and
// grey for other kinds. The kind's text is the stored one, so it remains readable when
// transactionKind assigns it to neither direction.
TransactionCardText transactionCardText(const GiaoDichKhoModel &t)
{
    TransactionCardText c;
    const TransactionKind kind = transactionKind(t.loaiGiaoDich);
    const QColor kc = kind == TransactionKind::Incoming ? QColor(0x4C, 0xAF, 0x50)
        : kind == TransactionKind::Outgoing             ? sheetRed
                                                        : QColor(0x9E, 0x9E, 0x9E);
    c.arrow = { kind == TransactionKind::Incoming ? QStringLiteral("↓")
            : kind == TransactionKind::Outgoing   ? QStringLiteral("↑")
                                                  : QStringLiteral("⇅"),
        kc };
    c.kind = { t.loaiGiaoDich.value_or(QStringLiteral("Không xác định")), kc };
    c.when = { storedDateText(t.ngay, false, QStringLiteral("N/A")) + QLatin1Char(' ') + t.gio.value_or(QStringLiteral("N/A")),
        sheetMuted };
    if (t.maGiaoDich)
        c.code = { QStringLiteral("Mã GD: ") + *t.maGiaoDich, sheetInk };
    if (t.loHangID)
        c.batch = { QStringLiteral("Lô: ") + *t.loHangID, sheetInk };
    c.quantity = { QStringLiteral("SL: ") + quantityText(t.soLuong, QStringLiteral("N/A")), kc };
    // Shown just when it differs from the planned quantity: 10 planned and 8 actual gives an extra
    // orange line, 10 and 10 gives none.
    if (t.thucTe && t.thucTe != t.soLuong)
        c.actual = { QStringLiteral("Thực tế: ") + quantityText(*t.thucTe), sheetOrange };
    if (t.nguoiDung)
        c.user = { QStringLiteral("Người dùng: ") + *t.nguoiDung, sheetMuted };
    if (t.trangThai)
        c.status = { *t.trangThai, statusColor(transactionStatusColor(t.trangThai)) };
    if (t.ghiChu && !t.ghiChu->isEmpty())
        c.note = { sheetMoveNote(t), sheetInk };
    return c;
}

// The other lists are sized from m_batches, since the parameter has already been moved from;
// m_batches must therefore be declared before them. A part value of -1 means not worked out yet,
// and the four part bits reach at most 15, which fits a qint8.
BatchCardModel::BatchCardModel(QList<LoHangModel> batches, const QDateTime &now, QObject *parent)
    : SheetCardModel(parent)
    , m_batches(std::move(batches))
    , m_now(now)
    , m_cards(m_batches.size())
    , m_parts(m_batches.size(), qint8(-1))
{
}

// Rows with the same parts share one measured height, so at most 16 cards are measured for a given
// font and width. A change of either clears the heights but keeps m_parts, which depends on the
// data and on the fixed m_now alone. `row` must be a valid row; it isn't checked.
int BatchCardModel::cardHeight(int row, const QFont &font, int width) const
{
    if (width != m_width || font != m_font) {
        m_partHeights.clear();
        m_font = font;
        m_width = width;
    }
    qint8 &parts = m_parts[row];
    if (parts < 0)
        parts = qint8(sheetBatchParts(m_batches.at(row), m_now));
    auto it = m_partHeights.constFind(parts);
    if (it == m_partHeights.constEnd())
        it = m_partHeights.insert(parts, batchCardHeight(sheetBatchStandIn(parts), font, width));
    return it.value();
}

// Builds the texts on first request and keeps them. The reference points into m_cards, so it must
// not outlive the model.
const BatchCardText &BatchCardModel::card(int row) const
{
    std::optional<BatchCardText> &c = m_cards[row];
    if (!c)
        c = batchCardText(m_batches.at(row), m_now);
    return *c;
}

int BatchCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant BatchCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const BatchCardText &c = card(index.row());
    if (role == Qt::DisplayRole)
        return c.id.text;
    if (role == CardTextRole || role == Qt::AccessibleTextRole)
        return sheetRoleText({ &c.id, &c.status, &c.initial, &c.current, &c.received, &c.shelf, &c.note, &c.updated, &c.area });
    return {};
}

TransactionCardModel::TransactionCardModel(QList<GiaoDichKhoModel> moves, QObject *parent)
    : SheetCardModel(parent)
    , m_moves(std::move(moves))
    , m_cards(m_moves.size())
    , m_heights(m_moves.size(), -1)
{
}

// Works like the batch version, but notes wrap to different heights, so a finished height is also
// kept for each row. Both caches depend on font and width and are cleared together.
int TransactionCardModel::cardHeight(int row, const QFont &font, int width) const
{
    if (width != m_width || font != m_font) {
        m_heights.fill(-1);
        m_partHeights.clear();
        m_font = font;
        m_width = width;
    }
    int &height = m_heights[row];
    if (height >= 0)
        return height;
    const GiaoDichKhoModel &move = m_moves.at(row);
    const int parts = sheetMoveParts(move);
    auto it = m_partHeights.constFind(parts);
    if (it == m_partHeights.constEnd())
        it = m_partHeights.insert(parts, transactionCardHeight(sheetMoveStandIn(parts), font, width));
    height = it.value();
    // Adds what boxedNote would: one line gap, always due because the top line comes before it,
    // and the box at the card's inner width. For a row 400 wide the box is 376 and its text wraps
    // at 364.
    if (const QString note = sheetMoveNote(move); !note.isEmpty())
        height += sheetLineGap + sheetNoteBoxHeight(font, width - 2 * sheetPadX, note);
    return height;
}

const TransactionCardText &TransactionCardModel::card(int row) const
{
    std::optional<TransactionCardText> &c = m_cards[row];
    if (!c)
        c = transactionCardText(m_moves.at(row));
    return *c;
}

int TransactionCardModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant TransactionCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const TransactionCardText &c = card(index.row());
    if (role == Qt::DisplayRole)
        return QString(c.arrow.text + c.kind.text);
    // The order of the parts fixes their positions in the joined text, so inserting one moves
    // those after it for anything that reads this role by index.
    if (role == CardTextRole || role == Qt::AccessibleTextRole)
        return sheetRoleText({ &c.arrow, &c.kind, &c.when, &c.code, &c.batch, &c.quantity, &c.actual, &c.user, &c.status,
            &c.note });
    return {};
}

// The `card` parameter hides the method of the same name, hence this->card. The height that the
// walk returns isn't needed here, as the row was already sized by cardHeight.
void BatchCardModel::paintCard(QPainter *p, const QRect &card, const QFont &font, int row) const
{
    SheetCardPen pen(p, card, font);
    sheetWalkBatch(pen, this->card(row));
}

void TransactionCardModel::paintCard(QPainter *p, const QRect &card, const QFont &font, int row) const
{
    SheetCardPen pen(p, card, font);
    sheetWalkTransaction(pen, this->card(row));
}

// Passes the row width to the model and returns it unchanged. The card is later painted across the
// row's rectangle, so the two widths must agree for wrapped notes to fit the height given here.
QSize SheetCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int w = sheetViewWidth(option);
    const auto *model = static_cast<const SheetCardModel *>(index.model());
    return { w, model->cardHeight(index.row(), option.font, w) };
}

// Trims the row to the card by the gap that the measured height includes. The frame goes first
// because its fill would cover the texts. The painter is shared with the rest of the list, so its
// pen, font and render hints are saved and put back.
void SheetCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect card = option.rect.adjusted(0, sheetGap, 0, -sheetGap);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    sheetPaintFrame(p, card);
    static_cast<const SheetCardModel *>(index.model())->paintCard(p, card, option.font, index.row());
    p->restore();
}

} // namespace vx::hotel
