/*
 * Builds the form controls, notices and date picking for uniform orders, and draws the list of an
 * order's lines either as table rows or as cards. setLines hands the lines to the model, which
 * keeps one height per row for one viewport width. The delegate's sizeHint measures a missing
 * height and stores it there, and paint lays the same texts out again with the same helpers, so
 * any layout change has to reach both. Mouse presses and releases are turned into a row and an
 * area, and come out as lineTapped or binTapped. Heights already include the gap or divider above
 * each row but the first, and both painting and bin hit-testing subtract it again.
 */
#include "projects/orders/uniform_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "core/clock.h"
#include "core/navigator.h"
#include "projects/orders/uniform_lines_view.h"
#include "projects/orders/uniform_store.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/plain_label.h"

// Qt sends the release to the widget that took the press, so dragging off the frame before letting
// go cancels the tap. Both the event position and rect() are in the frame's own coordinates.
void vx::uniforms::TapFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QFrame::mouseReleaseEvent(event);
}

// Without a colour no style sheet is set, so the text keeps the palette's colour. With one, name()
// yields "#RRGGBB", which drops any alpha the colour had.
QLabel *vx::uniforms::uniformLabel(
    const QString &text, QWidget *parent, int pixelSize, bool bold, std::optional<QColor> colour)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->setWordWrap(true);
    if (colour)
        label->setStyleSheet(QStringLiteral("color:%1;").arg(colour->name()));
    return label;
}

// The ring is made on the first busy call and found again by its object name, so callers keep no
// state. Its layout is installed in that same step because a widget accepts only one. The caller
// passes the text each time, since it is blanked while the ring shows and has to be restored
// afterwards.
void vx::uniforms::setButtonBusy(QPushButton *button, bool busy, const QString &text)
{
    auto *ring = button->findChild<vx::ui::BusyRing *>(QStringLiteral("saveBusyRing"));
    if (busy && !ring) {
        ring = new vx::ui::BusyRing(18, button);
        ring->setObjectName(QStringLiteral("saveBusyRing"));
        ring->setColor(Qt::white);
        auto *layout = new QHBoxLayout(button);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ring, 0, Qt::AlignCenter);
    }
    if (ring)
        ring->setVisible(busy);
    button->setEnabled(!busy);
    button->setText(busy ? QString() : text);
}

// Uses the navigator around `from`, else the root one. With neither, the notice is dropped
// silently, so callers can't count on it having been seen.
void vx::uniforms::uniformNotice(
    const QWidget *from, const QString &text, std::optional<QColor> background)
{
    vx::Navigator *nav = from ? vx::Navigator::of(from) : nullptr;
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (background)
        nav->showSnackBar(text, *background);
    else
        nav->showSnackBar(text);
}

// The window is worked out from the clock at each call, so it moves with the current day. On 15/01
// it runs from 01/01 to 30/04, and a stored 20/12 of the year before opens the picker at 01/01.
// The picker's answer is passed on as it is, an empty one included; storing and showing the date
// is left to the caller.
QCoro::Task<std::optional<QDate>> vx::uniforms::pickReceiveDate(
    QWidget *over, std::optional<QDate> chosen)
{
    const QDate today = vx::Clock::current().now().date();
    const DateWindow window = receiveDateWindow(today);
    // A stored date outside the window opens the picker at its nearest end.
    const QDate initial = std::clamp(chosen.value_or(today), window.first, window.last);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(over, window.first, window.last, initial);
    co_return picked;
}

// `parent` must not be null, because its style supplies the icon. The right-to-left layout
// direction places that icon on the right of the text.
QPushButton *vx::uniforms::receiveDateField(QWidget *parent)
{
    auto *field = new QPushButton(parent);
    field->setObjectName(QStringLiteral("receiveField"));
    field->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    field->setLayoutDirection(Qt::RightToLeft);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        QStringLiteral("QPushButton{text-align:left;padding:6px 10px;border:1px solid #9E9E9E;"
                       "border-radius:4px;background:white;font-size:14px;}"));
    showReceiveDate(field, std::nullopt);
    return field;
}

// Changes the shown text only; the chosen day has to be kept by the caller. No day brings the
// prompt back.
void vx::uniforms::showReceiveDate(QPushButton *field, std::optional<QDate> day)
{
    field->setText(day ? day->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
}

QComboBox *vx::uniforms::kindDropdown(QWidget *parent, const QString &current)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("kindBox"));
    box->setMinimumHeight(36);
    box->setPlaceholderText(QStringLiteral("Phân loại"));
    box->addItems(orderKinds());
    // A `current` that is not exactly one of the kinds gives -1, which leaves nothing selected and
    // shows the placeholder.
    box->setCurrentIndex(int(orderKinds().indexOf(current)));
    return box;
}

namespace vx::uniforms {

namespace {

// The divider line is drawn at 17 / 2 = 8 pixels into its zone, leaving 8 pixels on either side of
// it. GarmentCount also sizes the garment arrays and the column list, so they change together.
constexpr int CellGap = 6, RowPad = 6, DividerZone = 17, GarmentCount = 4;
const QColor Muted(0x75, 0x75, 0x75);
const QColor Divider(0xE0, 0xE0, 0xE0);

// The faces the rows are written in: the table's name, its small muted code
// and size, its garment kinds; the cards' name, code, detail labels and
// values (the window's own font).
enum Face { TableName, TableSmall, TableKind, CardName, CardCode, CardLabel, CardValue, FaceCount };

// One run of text in one face. A muted text is drawn in grey, any other in the palette's text
// colour.
struct Text {
    QString text;
    Face face;
    bool muted = false;
};

// Starts from the application's font, so faces without a pixel size here, the card labels and
// values, keep the application's size. FaceCount is only an array size and is listed to complete
// the switch.
QFont faceFont(Face face)
{
    QFont f = QApplication::font();
    switch (face) {
    case TableName:
    case CardName:
        f.setPixelSize(14);
        f.setBold(true);
        break;
    case TableSmall:
        f.setPixelSize(12);
        break;
    case TableKind:
        f.setPixelSize(13);
        break;
    case CardCode:
        f.setPixelSize(14);
        break;
    case CardLabel:
        f.setWeight(QFont::Medium);
        break;
    case CardValue:
    case FaceCount:
        break;
    }
    return f;
}

// Treats a missing text and an empty one alike.
bool isSet(const std::optional<QString> &t)
{
    return t && !t->isEmpty();
}

// The cells of a table row, each one or two texts stacked.
QList<QList<Text>> cellsOf(const ChiTietDPModel &l)
{
    // The result has five cells whatever the line holds: the employee, then the four garments.
    // columns() returns five entries to match, which is what lets callers index both with the same
    // number. A garment without a kind becomes a single "-", and its size is not shown.
    QList<QList<Text>> cells;
    cells.append({ Text { l.ten.value_or(QString()), TableName }, Text { l.maCN.value_or(QString()), TableSmall, true } });
    // Pointers into `l` avoid copying the texts; they are used only while this call runs.
    const std::pair<const std::optional<QString> *, const std::optional<QString> *> garments[GarmentCount]
        = { { &l.loaiAo, &l.sizeAo }, { &l.loaiQuan, &l.sizeQuan }, { &l.loaiGiay, &l.sizeGiay },
              { &l.loaiKhac, &l.sizeKhac } };
    for (const auto &[kind, size] : garments) {
        if (isSet(*kind))
            cells.append({ Text { **kind, TableKind },
                Text { QStringLiteral("Size: ") + size->value_or(QString()), TableSmall, true } });
        else
            cells.append({ Text { QStringLiteral("-"), TableKind } });
    }
    return cells;
}

// A card's details below its name: each garment with a kind, then the note.
QList<std::pair<QString, QString>> cardDetailsOf(const ChiTietDPModel &l)
{
    // A garment is listed as soon as its kind is present, even when empty, whereas the note must
    // have text. Kind "Polo" with size "L" under "Áo" gives the value "Polo - Size L".
    QList<std::pair<QString, QString>> out;
    const std::pair<const char *, std::pair<const std::optional<QString> *, const std::optional<QString> *>>
        garments[GarmentCount] = { { "Áo", { &l.loaiAo, &l.sizeAo } }, { "Quần", { &l.loaiQuan, &l.sizeQuan } },
            { "Giày", { &l.loaiGiay, &l.sizeGiay } }, { "Khác", { &l.loaiKhac, &l.sizeKhac } } };
    for (const auto &[label, kindSize] : garments)
        if (*kindSize.first)
            out.append({ QString::fromUtf8(label),
                **kindSize.first + QStringLiteral(" - Size ") + kindSize.second->value_or(QString()) });
    if (isSet(l.ghiChu))
        out.append({ QStringLiteral("Ghi chú"), *l.ghiChu });
    return out;
}

// Fonts, metrics and the one-line widths of texts already seen. Garment
// kinds, sizes and labels repeat over thousands of lines: each is shaped
// once, and a new width of the view reuses every width measured.
class TextMeasure {
public:
    TextMeasure()
    {
        // Faces are told apart by their place in the enum: everything from CardName on counts as a
        // card face. A new table face therefore belongs before CardName. The metrics sit in
        // optionals because they can't be built without a font.
        for (int f = 0; f < FaceCount; ++f) {
            m_fonts[f] = faceFont(Face(f));
            m_metrics[f].emplace(m_fonts[f]);
            m_exact[f].emplace(m_fonts[f]);
            // The cards' texts were labels, which measure a line as a laid
            // out one; the table's rows measured the font's height.
            m_lineHeights[f] = f >= CardName
                ? m_metrics[f]->boundingRect(QRect(0, 0, 1 << 16, INT_MAX), Qt::TextWordWrap, QStringLiteral("Ág")).height()
                : m_metrics[f]->height();
        }
    }
    const QFont &font(Face f) const { return m_fonts[f]; }
    int lineHeight(Face f) const { return m_lineHeights[f]; }
    // Widths are cached per face, as the same text measures differently in another font. A text of
    // 41.2 pixels is kept as 42 + 1 = 43.
    int advance(const QString &text, Face f)
    {
        if (text.isEmpty())
            return 0;
        QHash<QString, int> &seen = m_advances[f];
        if (const auto it = seen.constFind(text); it != seen.cend())
            return *it;
        // Rounded up: a text drawn in exactly its width must not wrap.
        const int w = int(std::ceil(m_exact[f]->horizontalAdvance(text))) + 1;
        // Bounds the memory used: once a face holds 50000 texts, new ones are still measured but
        // no longer remembered.
        if (seen.size() < 50000)
            seen.insert(text, w);
        return w;
    }
    // The height of `text` wrapped at `width`: one line when it fits.
    int height(const QString &text, Face f, int width)
    {
        // An empty text has width 0 and so still takes a full line, which keeps an employee
        // without a code as tall as one with a code.
        if (advance(text, f) <= width)
            return m_lineHeights[f];
        return m_metrics[f]
            ->boundingRect(QRect(0, 0, std::max(1, width), INT_MAX), Qt::TextWordWrap, text)
            .height();
    }

private:
    QFont m_fonts[FaceCount];
    std::optional<QFontMetrics> m_metrics[FaceCount];
    std::optional<QFontMetricsF> m_exact[FaceCount];
    int m_lineHeights[FaceCount];
    QHash<QString, int> m_advances[FaceCount];
};

// The x and width of each cell across `width`, the bin's space excluded.
QList<std::pair<int, int>> columns(int width, bool withBins)
{
    // Splits what is left after the gaps by share, rounding down, and gives the last cell the
    // remainder. If the shares were 3 and 2, a width of 139 without bins would leave 139 - 24 =
    // 115: the employee gets 31, three garments get 20 each, and the last, starting at x = 115,
    // gets 24. A very narrow view yields zero widths, not negative ones.
    const int cells = width - (withBins ? BinWidth + CellGap : 0);
    const int shares = EmployeeShare + GarmentCount * GarmentShare;
    const int room = std::max(0, cells - CellGap * GarmentCount);
    QList<std::pair<int, int>> out;
    int x = 0;
    for (int i = 0; i <= GarmentCount; ++i) {
        const int share = i == 0 ? EmployeeShare : GarmentShare;
        const int w = i == GarmentCount ? std::max(0, cells - x) : room * share / shares;
        out.append({ x, w });
        x += w + CellGap;
    }
    return out;
}

int tableContentHeight(TextMeasure &m, const ChiTietDPModel &line, const QList<std::pair<int, int>> &cols)
{
    // Texts within a cell add up and the tallest cell decides. Row padding and the divider zone
    // are not included; sizeHint adds them.
    const auto cells = cellsOf(line);
    int h = 0;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        int ch = 0;
        for (const Text &t : cells[c])
            ch += m.height(t.text, t.face, cols[c].second);
        h = std::max(h, ch);
    }
    return h;
}

// A card as the approvers' details drew it: a rounded, bordered box; the
// name, and "Mã NV: …" at the right; then a line per garment and the note,
// each label in a column of its own.
constexpr int CardGap = 6; // between two cards
// Border and padding together inset the content by 10 pixels on each side. TableSpacing surrounds
// each label and value, and CardSpacing separates the detail rows.
constexpr int CardBorder = 1, CardPad = 9, CardSpacing = 6, LabelColumn = 80, TableSpacing = 2;
const QColor CardFill(0xFA, 0xFA, 0xFA);
const QColor CardEdge(0xE0, 0xE0, 0xE0);

// `labels` and `values` run parallel to the details passed in, so one index serves all three
// lists.
struct CardGeometry {
    QRect name, code;
    QList<QRect> labels, values;
};

// Serves both measuring and painting, so a card is painted with the wrapping it was measured with.
// For a card 300 wide at x = 0, the inner box is 280 wide. The code takes its own width but at
// most 140; at 90 the name gets 280 - 90 - 6 = 184. Values start at 10 + 2 + 80 + 2 = 94 and are
// 194 wide. The added 1s are there because QRect::right() is the last pixel inside, not the edge
// after it.
CardGeometry cardGeometry(TextMeasure &m, const ChiTietDPModel &line, const QList<std::pair<QString, QString>> &details,
    const QRect &card)
{
    CardGeometry g;
    const QRect inner = card.adjusted(CardBorder + CardPad, CardBorder + CardPad, -(CardBorder + CardPad),
        -(CardBorder + CardPad));
    const QString code = QStringLiteral("Mã NV: ") + line.maCN.value_or(QString());
    const int codeWidth = std::min(m.advance(code, CardCode), inner.width() / 2);
    const int nameWidth = std::max(1, inner.width() - codeWidth - CardSpacing);
    const int nameHeight = m.height(line.ten.value_or(QString()), CardName, nameWidth);
    const int codeHeight = m.height(code, CardCode, codeWidth);
    // The first row is as tall as the taller of name and code, and the shorter one is centred
    // against it.
    const int first = std::max(nameHeight, codeHeight);
    g.name = QRect(inner.left(), inner.top() + (first - nameHeight) / 2, nameWidth, nameHeight);
    g.code = QRect(inner.right() + 1 - codeWidth, inner.top() + (first - codeHeight) / 2, codeWidth, codeHeight);
    int y = inner.top() + first;
    const int valueX = inner.left() + TableSpacing + LabelColumn + TableSpacing;
    const int valueWidth = std::max(1, inner.right() + 1 - TableSpacing - valueX);
    for (const auto &[label, value] : details) {
        y += CardSpacing;
        const int vh = m.height(value, CardValue, valueWidth);
        const int lh = m.height(label + QLatin1Char(':'), CardLabel, LabelColumn);
        const int rowHeight = std::max(vh, lh) + 2 * TableSpacing;
        g.labels.append(QRect(inner.left() + TableSpacing, y + TableSpacing, LabelColumn, lh));
        g.values.append(QRect(valueX, y + TableSpacing, valueWidth, vh));
        y += rowHeight;
    }
    return g;
}

int cardHeight(TextMeasure &m, const ChiTietDPModel &line, int width)
{
    const auto details = cardDetailsOf(line);
    // The layout runs from the top down and never reads the card's height, so any tall rectangle
    // at y = 0 will do. For a one-line name 17 high and no details, the bottom is 26, and 26 + 1 +
    // 9 + 1 = 37, which is the 17 plus 10 above and below.
    const CardGeometry g = cardGeometry(m, line, details, QRect(0, 0, width, 1 << 20));
    const int bottom = g.values.isEmpty() ? std::max(g.name.bottom(), g.code.bottom()) : g.values.last().bottom();
    return bottom + 1 + (g.values.isEmpty() ? 0 : TableSpacing) + CardPad + CardBorder;
}

// sizeHint and paint are const in Qt's interface, so the measuring caches are mutable. Both share
// one TextMeasure, which keeps measured and painted wrapping in step.
class LinesDelegate final : public QStyledItemDelegate {
public:
    explicit LinesDelegate(UniformLinesView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The cast is unchecked: the view must be given a UniformLinesModel directly, not a proxy
        // around one.
        const auto *model = static_cast<const UniformLinesModel *>(index.model());
        const int width = std::max(1, m_view->viewport()->width());
        int h = model->cachedHeight(index.row(), width);
        if (h >= 0)
            return { width, h };
        const ChiTietDPModel &line = model->lines().at(index.row());
        if (m_view->look() == UniformLinesView::Look::Cards) {
            h = cardHeight(m_measure, line, width) + (index.row() > 0 ? CardGap : 0);
        } else {
            // The columns are reused for as long as the width stays the same. Width alone is the
            // key, which relies on the view's bins being settled at construction.
            if (width != m_columnsWidth) {
                m_columns = columns(width, m_view->hasBins());
                m_columnsWidth = width;
            }
            h = tableContentHeight(m_measure, line, m_columns) + 2 * RowPad + (index.row() > 0 ? DividerZone : 0);
        }
        model->storeHeight(index.row(), width, h);
        return { width, h };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = static_cast<const UniformLinesModel *>(index.model());
        const ChiTietDPModel &line = model->lines().at(index.row());
        p->save();
        if (m_view->look() == UniformLinesView::Look::Cards)
            paintCard(p, option, index.row(), line);
        else
            paintTableRow(p, option, index.row(), line);
        p->restore();
    }

private:
    void paintCard(QPainter *p, const QStyleOptionViewItem &option, int row, const ChiTietDPModel &line) const
    {
        // option.rect is the whole row, including the gap sizeHint added above every card but the
        // first, so the gap is taken off before layout.
        QRect card = option.rect;
        if (row > 0)
            card.setTop(card.top() + CardGap);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(CardEdge, CardBorder));
        p->setBrush(CardFill);
        // Half a pixel inwards puts the one-pixel border on whole pixels and keeps it inside the
        // card.
        p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->setRenderHint(QPainter::Antialiasing, false);
        const QColor ink = option.palette.color(QPalette::WindowText);
        const auto details = cardDetailsOf(line);
        const CardGeometry g = cardGeometry(m_measure, line, details, card);
        const auto write = [&](const QRect &r, Face face, const QString &text) {
            p->setFont(m_measure.font(face));
            p->drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        };
        p->setPen(ink);
        write(g.name, CardName, line.ten.value_or(QString()));
        write(g.code, CardCode, QStringLiteral("Mã NV: ") + line.maCN.value_or(QString()));
        for (qsizetype i = 0; i < details.size(); ++i) {
            write(g.labels[i], CardLabel, details[i].first + QLatin1Char(':'));
            write(g.values[i], CardValue, details[i].second);
        }
    }

    void paintTableRow(QPainter *p, const QStyleOptionViewItem &option, int row, const ChiTietDPModel &line) const
    {
        QRect box = option.rect;
        // With a row starting at y = 100, the line is drawn at 108, the box starts at 117 and the
        // text at 123, after the row padding.
        if (row > 0) {
            const int y = box.top() + DividerZone / 2;
            p->setPen(Divider);
            p->drawLine(box.left(), y, box.right(), y);
            box.setTop(box.top() + DividerZone);
        }
        box.adjust(0, RowPad, 0, -RowPad);
        const QColor ink = option.palette.color(QPalette::WindowText);
        // These widths come from the painted row, while sizeHint used the viewport's. The two must
        // agree, or the text would wrap differently from the height reserved for it.
        const auto cols = columns(option.rect.width(), m_view->hasBins());
        const auto cells = cellsOf(line);
        for (qsizetype c = 0; c < cells.size(); ++c) {
            int y = box.top();
            const int x = box.left() + cols[c].first, w = cols[c].second;
            for (const Text &t : cells[c]) {
                const int h = m_measure.height(t.text, t.face, w);
                p->setFont(m_measure.font(t.face));
                p->setPen(t.muted ? Muted : ink);
                p->drawText(QRect(x, y, w, h), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, t.text);
                y += h;
            }
        }
        if (m_view->hasBins()) {
            // A button's icon size, centred in the bin's column.
            const int side = m_view->style()->pixelMetric(QStyle::PM_ButtonIconSize);
            // Taking the column from binRect keeps the icon inside the area that answers to taps.
            // Its height position comes from the padded box.
            const QRect bin = m_view->binRect(row);
            const QRect icon(bin.center().x() - side / 2, box.top() + (box.height() - side) / 2, side, side);
            m_view->style()->standardIcon(QStyle::SP_TrashIcon).paint(
                p, icon, Qt::AlignCenter, m_view->binsEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
    }

    UniformLinesView *m_view;
    mutable TextMeasure m_measure;
    mutable QList<std::pair<int, int>> m_columns;
    mutable int m_columnsWidth = -1;
};

} // namespace

// The heights are reset to -1, not yet measured, before endResetModel, because views react to that
// call and may ask for sizes at once.
void UniformLinesModel::setLines(QList<ChiTietDPModel> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    m_heights.assign(size_t(m_lines.size()), -1);
    endResetModel();
}

int UniformLinesModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant UniformLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const ChiTietDPModel &l = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return l.ten.value_or(QString());
    // Accessible text follows the table's cells in both looks, one text per line.
    case Qt::AccessibleTextRole:
        return UniformLinesView::cellTexts(l).join(QLatin1Char('\n'));
    case Qt::UserRole:
        return l.uid;
    default:
        return {};
    }
}

// Heights are held for one width at a time. Asking with another width forgets them all: 38 stored
// at width 400 is gone once 380 is asked for. A result of -1 tells the caller to measure and hand
// the result to storeHeight with that same width.
int UniformLinesModel::cachedHeight(int row, int width) const
{
    if (width != m_measuredWidth) {
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_measuredWidth = width;
    }
    return row < int(m_heights.size()) ? m_heights[size_t(row)] : -1;
}

void UniformLinesModel::storeHeight(int row, int width, int height) const
{
    // A height for a width other than the last one asked for is dropped, so the list can't mix
    // heights of two widths.
    if (width == m_measuredWidth && row < int(m_heights.size()))
        m_heights[size_t(row)] = height;
}

UniformLinesView::UniformLinesView(bool withBins, QWidget *parent)
    : UniformLinesView(Look::Table, withBins, parent)
{
}

UniformLinesView::UniformLinesView(Look look, QWidget *parent)
    : UniformLinesView(look, false, parent)
{
}

// The public constructors all end here. Bins exist only in the table look, whatever was asked for.
UniformLinesView::UniformLinesView(Look look, bool withBins, QWidget *parent)
    : QListView(parent)
    , m_model(new UniformLinesModel(this))
    , m_look(look)
    , m_withBins(withBins && look == Look::Table)
{
    setObjectName(QStringLiteral("lineList"));
    setModel(m_model);
    setItemDelegate(new LinesDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows differ in height and can be tall, so scrolling goes by pixels instead of whole rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Needed for the hover cursor, as moves without a pressed button are not reported otherwise.
    // Cards have no such cursor.
    setMouseTracking(look == Look::Table);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

void UniformLinesView::setLines(QList<ChiTietDPModel> lines)
{
    // A press begun on the old lines must not be completed on whichever row takes its place.
    m_taps.clear();
    m_model->setLines(std::move(lines));
}

// Disabled bins stay in place and are painted greyed out. No size changes, so a repaint is enough.
void UniformLinesView::setBinsEnabled(bool on)
{
    m_binsEnabled = on;
    viewport()->update();
}

QRect UniformLinesView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

// In viewport coordinates, like the mouse positions it is tested against. Without bins the empty
// rectangle contains no point, so callers need no check of their own. The divider zone is left
// out, and a tap there counts as one on the line.
QRect UniformLinesView::binRect(int row) const
{
    if (!m_withBins)
        return {};
    QRect r = rowRect(row);
    if (row > 0)
        r.setTop(r.top() + DividerZone);
    return QRect(r.right() + 1 - BinWidth, r.top(), BinWidth, r.height());
}

QStringList UniformLinesView::cellTexts(const ChiTietDPModel &line)
{
    QStringList out;
    for (const QList<Text> &cell : cellsOf(line))
        for (const Text &t : cell)
            out << t.text;
    return out;
}

// Unlike the table's texts, a label and its value are joined into one entry, such as "Áo: Polo -
// Size L".
QStringList UniformLinesView::cardTexts(const ChiTietDPModel &line)
{
    QStringList out { line.ten.value_or(QString()), QStringLiteral("Mã NV: ") + line.maCN.value_or(QString()) };
    for (const auto &[label, value] : cardDetailsOf(line))
        out << label + QStringLiteral(": ") + value;
    return out;
}

// Returns 1 for the bin and 0 for anywhere else, and sets `row` to -1 where there is no row.
int UniformLinesView::areaAt(const QPoint &at, int *row) const
{
    const QModelIndex index = indexAt(at);
    *row = index.isValid() ? index.row() : -1;
    return index.isValid() && binRect(index.row()).contains(at) ? 1 : 0;
}

void UniformLinesView::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    // A press with another button is recorded as row -1, so that it does not stand as a press on a
    // row.
    m_taps.press(event->button() == Qt::LeftButton ? row : -1, area);
    QListView::mousePressEvent(event);
}

// Qt delivers the second press of a quick pair as a double click, so it has to be reported to
// m_taps here. The base class is not called and its own double-click handling does not run.
void UniformLinesView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    m_taps.doublePress(event->button() == Qt::LeftButton ? row : -1, area);
    event->accept();
}

void UniformLinesView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class finishes first and the signals come last. No member is touched after an emit,
    // which leaves a handler free to replace the lines.
    QListView::mouseReleaseEvent(event);
    int row = -1;
    const int area = areaAt(event->position().toPoint(), &row);
    if (event->button() != Qt::LeftButton || !m_taps.release(row, area))
        return;
    // A tap on a disabled bin ends here and does not fall through to opening the line.
    if (area == 1) {
        if (m_binsEnabled)
            Q_EMIT binTapped(row);
        return;
    }
    Q_EMIT lineTapped(row);
}

void UniformLinesView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    if (m_look == Look::Cards)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Gives the current row the same two actions as the mouse: Return or Enter for the line, Delete
// for its bin. With bins disabled, Delete is swallowed, matching the tap. Other keys, and all keys
// while no row is current, go to the list.
void UniformLinesView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Q_EMIT lineTapped(current.row());
        return;
    }
    if (current.isValid() && m_withBins && event->key() == Qt::Key_Delete) {
        if (m_binsEnabled)
            Q_EMIT binTapped(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

void UniformLinesView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Wrapped cells change height with the width.
    scheduleDelayedItemsLayout();
}

bool UniformLinesView::viewportEvent(QEvent *event)
{
    // Only the bins have a tip. Passing the bin's rectangle makes Qt hide the tip once the pointer
    // leaves it. Elsewhere any open tip is closed, and returning true keeps the event from the
    // base class's own tool-tip handling.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && binRect(index.row()).contains(help->pos())) {
            QToolTip::showText(help->globalPos(), QStringLiteral("Xóa"), viewport(), binRect(index.row()));
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vx::uniforms
