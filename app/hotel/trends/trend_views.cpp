/*
 * Draws the trend cards and builds the widgets of the forecast view. TrendCardModel turns product
 * records into texts and small chart models, TrendCardDelegate measures and paints one card per
 * row from them, and TrendCardListView owns both and passes a click or key press on as a tapped
 * record. Measuring and painting both go through layCard and cardRect, so a change to the card's
 * geometry belongs there or the two drift apart. The helpers for pens, tints, tip lines and labels
 * stand beside these, and buildFutureForecastView puts the chart, legend and text cards into one
 * scroll area.
 */
#include "hotel/trends/trend_views.h"

#include "hotel/trends/trend_card_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cmath>

#include "hotel/trends/trend_charts.h"
#include "ui/chart_cards.h"
#include "ui/chart_models.h"
#include "ui/tinted_icon.h"
#include "ui/plain_label.h"

namespace vx::hotel::trends {

namespace {

// Atomic, so that a read on one thread and a write on another are no data race. Charts ask for it
// through trendChartAnimations().
std::atomic<bool> g_trendChartAnimations { true };

// Sets size and weight on a copy of the label's own font, so the family is kept, and the colour
// through the palette. Callers can therefore still give the label a style sheet for its background
// or padding, as the forecast intro does.
QLabel *viewLabel(const QString &text, int px, bool bold, const QColor &colour, QWidget *parent)
{
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

const QColor ViewGrey { 0x75, 0x75, 0x75 };

} // namespace

void setTrendChartAnimations(bool on)
{
    g_trendChartAnimations = on;
}

bool trendChartAnimations()
{
    return g_trendChartAnimations;
}

QIcon trendIcon(const QString &name, const QColor &colour, int size)
{
    return ui::tintedIcon(QStringLiteral(":/assets/trends_icons/") + name + QStringLiteral(".svg"),
        colour, QSize(size, size));
}

QColor trendTint(QColor colour, qreal alpha)
{
    // `colour` is a copy, so the caller's value stays as it was. The alpha is replaced, not
    // multiplied: a colour that is already half clear comes out at exactly `alpha`.
    colour.setAlphaF(alpha);
    return colour;
}

QPen trendSeriesPen(const TrendSeriesModel &series)
{
    QPen pen(trendTint(series.colour, series.opacity));
    pen.setWidthF(series.width);
    if (series.dashed) {
        pen.setStyle(Qt::CustomDashLine);
        // Qt counts dash lengths in pen widths, hence the division: at width 2 the pattern is 2.5
        // and 2.5, which draws as 5 pixels on and 5 off. A dashed series needs a width above 0
        // here.
        pen.setDashPattern({ 5.0 / series.width, 5.0 / series.width });
    }
    return pen;
}

qreal trendLabelStep(qreal yMin, qreal yMax)
{
    // A fifth of the range is the raw step that niceChartStep starts from, 10 for a range of 0 to
    // 50.
    return ui::niceChartStep((yMax - yMin) / 5);
}

// Points and tips are parallel lists, matched by index. Both loops stop at the shorter of the two,
// so a series or point without a tip gives no line.
QList<TrendTipLine> trendTipLines(const TrendChartModel &model, qreal x)
{
    QList<TrendTipLine> out;
    // NaN or infinity cannot be rounded to a whole number, so such a position shows nothing.
    if (!std::isfinite(x))
        return out;
    // The touch and the points are both rounded before they are compared: a touch at 2.4 looks for
    // position 2 and finds a point at 2.0, while 2.6 looks for 3.
    const qint64 position = qRound64(x);
    for (qsizetype i = 0; i < model.series.size() && i < model.tips.size(); ++i) {
        const QList<QPointF> &points = model.series[i].points;
        for (qsizetype k = 0; k < points.size() && k < model.tips[i].size(); ++k)
            if (qRound64(points[k].x()) == position) {
                out.append({ model.tips[i][k], model.series[i].colour });
                // The first matching point wins, so a series adds at most one line even if two of
                // its points round to the same position.
                break;
            }
    }
    return out;
}

// ---------------------------------------------------------------- cards

namespace {

// The card's measures: the list's margins and gaps, the card's padding and
// the gaps between its parts, as the card has always been laid out.
constexpr int CardSide = 16; // list margin left, right and above the first card
constexpr int CardGap = 16; // between cards
constexpr int ListBottom = 88; // below the last card, clear of the share button
constexpr int CardPad = 17; // the 1-pixel border and 16 inside it
constexpr int PartGap = 12;
constexpr int IconBox = 40;
constexpr int HeadGap = 12;
constexpr int ChartHeight = 100;
constexpr int BoxPadX = 12;
constexpr int BoxPadY = 10;
constexpr int BoxLineGap = 6;

QFont cardFont(const QFont &base, int px, bool bold)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The fonts of a card, derived from one base font. sizeHint and paint both build them from
// option.font, so the text is measured in the sizes it is later drawn in.
struct CardFonts {
    explicit CardFonts(const QFont &base)
        : name(cardFont(base, 16, true))
        , line(cardFont(base, 13, false))
        , chip(cardFont(base, 12, true))
        , statLabel(cardFont(base, 12, false))
        , statValue(cardFont(base, 16, true))
        , boxTitle(cardFont(base, 14, true))
    {
    }
    QFont name, line, chip, statLabel, statValue, boxTitle;
};

// The height `text` takes when wrapped at `width`. The rectangle is about a million pixels tall so
// that its height does not limit the result, and the width is kept at 1 or more for very narrow
// cards.
int wrappedHeight(const QFont &font, int width, const QString &text)
{
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text)
        .height();
}

// Where each part of a card goes, for a card at `card`.
struct CardLayout {
    QRect icon, names, chip, chart, stats, box;
    int nameHeight = 0;
    int height = 0;
};

// Places the parts from top to bottom and adds up the height as it goes. It reads the left, top
// and width of `card` but never its height, which is why sizeHint can call it before the height is
// known. A part added here needs its space added to `y`, and its drawing in paint.
CardLayout layCard(const CardFonts &fonts, const TrendCardModel::Texts &t, bool overall, QRect card)
{
    CardLayout l;
    const int inner = card.width() - 2 * CardPad;
    const QFontMetrics chipMetrics(fonts.chip);
    const QFontMetrics lineMetrics(fonts.line);
    const int chipWidth = chipMetrics.horizontalAdvance(t.chip.label) + 20;
    const int chipHeight = chipMetrics.height() + 8;
    // The names get what the icon, the chip and a gap on either side leave. For a card 400 wide,
    // inner is 366, and with a chip of 80 the names get 366 - 40 - 24 - 80 = 222. A long chip
    // label narrows the names, which then wrap to more lines, down to the floor of 1 pixel.
    const int namesWidth = std::max(1, inner - IconBox - 2 * HeadGap - chipWidth);
    l.nameHeight = wrappedHeight(fonts.name, namesWidth, t.name);
    // The wrapped name, then the category line, and a brand line when `overall` is set. paint
    // steps through the lines with the same gaps of 2.
    const int namesHeight
        = l.nameHeight + 2 + lineMetrics.height() + (overall ? 2 + lineMetrics.height() : 0);
    // The chart starts below the tallest of the three, so a one-line name still leaves room for
    // the 40-pixel icon.
    const int head = std::max({ IconBox, namesHeight, chipHeight });
    const int left = card.left() + CardPad;
    int y = card.top() + CardPad;
    l.icon = QRect(left, y, IconBox, IconBox);
    l.names = QRect(left + IconBox + HeadGap, y, namesWidth, namesHeight);
    l.chip = QRect(left + inner - chipWidth, y, chipWidth, chipHeight);
    y += head + PartGap;
    l.chart = QRect(left, y, inner, ChartHeight);
    y += ChartHeight + PartGap;
    const int statsHeight
        = QFontMetrics(fonts.statLabel).height() + 4 + QFontMetrics(fonts.statValue).height();
    l.stats = QRect(left, y, inner, statsHeight);
    y += statsHeight + PartGap;
    // Padding, title, gap, wrapped text, padding. paint takes the same amounts off again to find
    // the text's rectangle, so the two must change together.
    const int boxHeight = BoxPadY + QFontMetrics(fonts.boxTitle).height() + BoxLineGap
        + wrappedHeight(fonts.line, inner - 2 * BoxPadX, t.recommendation) + BoxPadY;
    l.box = QRect(left, y, inner, boxHeight);
    y += boxHeight + CardPad;
    l.height = y - card.top();
    return l;
}

// Scales the model's ranges onto `area` and draws fills, then lines and dots. Pen, brush and clip
// are restored at the end, so the card's painting goes on undisturbed.
void paintMiniChart(QPainter *p, const TrendChartModel &m, const QRectF &area)
{
    const qreal dx = m.xMax - m.xMin;
    const qreal dy = m.yMax - m.yMin;
    // Maps a chart value to a pixel. y is turned over because pixels count downwards: yMin lands
    // on the bottom edge and yMax on the top. A range of zero would divide by zero, so its values
    // go to the middle instead.
    const auto at = [&](const QPointF &v) {
        const qreal x = dx > 0 ? (v.x() - m.xMin) / dx : 0.5;
        const qreal y = dy > 0 ? (v.y() - m.yMin) / dy : 0.5;
        return QPointF(area.left() + x * area.width(), area.bottom() - y * area.height());
    };
    p->save();
    // The clip reaches 4 pixels past the area, the radius of a dot, so that a dot on the edge is
    // not cut in half.
    p->setClipRect(area.adjusted(-4, -4, 4, 4));
    // The filled areas first, under every line.
    for (const TrendSeriesModel &s : m.series) {
        if (s.fillOpacity <= 0 || s.points.isEmpty())
            continue;
        QPolygonF poly;
        for (const QPointF &v : s.points)
            poly << at(v);
        // Closes the area down to the base line: below the last point, then back below the first.
        // An empty series has neither, which is why it is skipped above.
        poly << at({ s.points.last().x(), m.yMin }) << at({ s.points.first().x(), m.yMin });
        p->setPen(Qt::NoPen);
        p->setBrush(trendTint(s.colour, s.fillOpacity));
        p->drawPolygon(poly);
    }
    for (const TrendSeriesModel &s : m.series) {
        QPolygonF line;
        for (const QPointF &v : s.points)
            line << at(v);
        p->setPen(trendSeriesPen(s));
        p->setBrush(Qt::NoBrush);
        p->drawPolyline(line);
        if (s.dots) {
            p->setBrush(trendTint(s.colour, s.opacity));
            for (const QPointF &pt : line)
                p->drawEllipse(pt, 4, 4);
        }
    }
    p->restore();
}

// Draws a single line and ends it with an ellipsis where it is too wide. The painter's current
// font decides the cut, so set the font before calling.
void drawLine(QPainter *p, const QRect &r, int flags, const QString &text)
{
    p->drawText(r, flags, p->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

TrendCardModel::TrendCardModel(
    QList<ProductTrendResult> records, bool overall, bool intervals, QObject *parent)
    : QAbstractListModel(parent)
    , m_records(std::move(records))
    , m_overall(overall)
    , m_intervals(intervals)
{
}

int TrendCardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows hang under the invalid root index, and a row has no children of its
    // own.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant TrendCardModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const ProductTrendResult &r = m_records.at(index.row());
    // The same fallback name as in texts(), so what the model reports for a row agrees with what
    // the card shows.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return r.productName.value_or(QStringLiteral("Sản phẩm"));
    if (role == ProductIdRole)
        return r.productId;
    return {};
}

TrendChartModel TrendCardModel::chartModel(int row) const
{
    return miniChartModel(m_records.at(row), m_intervals);
}

// Builds the card's texts anew on each call, with fallback words for missing values. `row` must be
// a valid row, as it is not checked here. The brand stays empty unless `overall` is set, and
// layCard and paint then leave its line out.
TrendCardModel::Texts TrendCardModel::texts(int row) const
{
    const ProductTrendResult &r = m_records.at(row);
    Texts t;
    t.name = r.productName.value_or(QStringLiteral("Sản phẩm"));
    t.category = QStringLiteral("Danh mục: ") + r.category.value_or(QStringLiteral("Không phân loại"));
    if (m_overall)
        t.brand = QStringLiteral("Thương hiệu: ") + r.brand.value_or(QStringLiteral("Không xác định"));
    t.chip = trendChip(r.trendScore);
    t.average = quantityText(r.avgQuantity);
    t.forecast = quantityText(r.forecastQuantity);
    t.stock = quantityText(r.currentStock);
    t.recommendation = r.recommendation.value_or(QStringLiteral("Không có khuyến nghị"));
    return t;
}

// The card inside its list row, with the list's margins and gaps cut away. The first row also has
// space above and the last has the larger space below; a single row has both. This is the reverse
// of what sizeHint adds: a card 300 high in the first of three rows gets a row of 300 + 16 + 16 =
// 332.
QRect TrendCardDelegate::cardRect(const QRect &row, int rowIndex, int rowCount)
{
    const int top = rowIndex == 0 ? CardSide : 0;
    const int bottom = rowIndex == rowCount - 1 ? ListBottom : CardGap;
    return row.adjusted(CardSide, top, -CardSide, -bottom);
}

// The row's height comes from laying out its card once and is then kept in m_heights. The cache is
// keyed by row alone, so it relies on the row's texts and the font staying the same while the
// width does.
QSize TrendCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TrendCardModel *>(index.model());
    const auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget);
    if (!model || !view)
        return {};
    const int width = view->viewport()->width();
    // The name and the recommendation wrap, so heights measured at another width no longer hold.
    if (width != m_heightsWidth) {
        m_heights.clear();
        m_heightsWidth = width;
    }
    const int row = index.row();
    auto it = m_heights.constFind(row);
    if (it == m_heights.constEnd()) {
        const CardFonts fonts(option.font);
        const QRect card = cardRect(QRect(0, 0, width, 1 << 20), row, model->rowCount());
        const int h = layCard(fonts, model->texts(row), model->overall(), card).height;
        it = m_heights.insert(row, h + (row == 0 ? CardSide : 0)
                + (row == model->rowCount() - 1 ? ListBottom : CardGap));
    }
    return QSize(width, *it);
}

void TrendCardDelegate::paint(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const TrendCardModel *>(index.model());
    if (!model)
        return;
    const int row = index.row();
    const TrendCardModel::Texts t = model->texts(row);
    const CardFonts fonts(option.font);
    const QRect card = cardRect(option.rect, row, model->rowCount());
    const CardLayout l = layCard(fonts, t, model->overall(), card);

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(QColor(0xEE, 0xEE, 0xEE), 1));
    if (option.state & QStyle::State_HasFocus)
        p->setPen(QPen(TrendOrange, 1));
    p->setBrush(Qt::white);
    // The half-pixel inset centres the 1-pixel border on whole pixels, which keeps it sharp under
    // antialiasing and inside the card.
    p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // Head: the icon box, the names, the trend chip.
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(255, 152, 0, 26));
    p->drawRoundedRect(l.icon, 8, 8);
    // The pixmap is made at the first paint and then reused, so the icon is not tinted again for
    // each card.
    if (m_icon.isNull())
        m_icon = trendIcon(QStringLiteral("trending_up"), TrendOrange, 24).pixmap(24, 24);
    // The centre of a 40-pixel QRect is rounded down to offset 19. Taking off 11 starts the
    // 24-pixel icon at 8, which leaves 8 pixels on both sides.
    p->drawPixmap(QRect(l.icon.center() - QPoint(11, 11), QSize(24, 24)), m_icon);

    p->setFont(fonts.name);
    p->setPen(Qt::black);
    // The name wraps in the width and font that wrappedHeight measured, so it fills nameHeight and
    // the next line can start 2 pixels below it.
    p->drawText(QRect(l.names.left(), l.names.top(), l.names.width(), l.nameHeight),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.name);
    p->setFont(fonts.line);
    p->setPen(ViewGrey);
    const int lineHeight = p->fontMetrics().height();
    int y = l.names.top() + l.nameHeight + 2;
    drawLine(p, QRect(l.names.left(), y, l.names.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
        t.category);
    if (model->overall()) {
        y += lineHeight + 2;
        drawLine(p, QRect(l.names.left(), y, l.names.width(), lineHeight),
            Qt::AlignLeft | Qt::AlignVCenter, t.brand);
    }
    // A copy, as the label is drawn in the full chip colour over this faint background.
    QColor chipBack = t.chip.colour;
    chipBack.setAlpha(26);
    p->setPen(Qt::NoPen);
    p->setBrush(chipBack);
    p->drawRoundedRect(l.chip, 12, 12);
    p->setFont(fonts.chip);
    p->setPen(t.chip.colour);
    p->drawText(l.chip, Qt::AlignCenter, t.chip.label);

    paintMiniChart(p, model->chartModel(row), l.chart);

    // The three figures, each in a third of the width.
    const struct {
        const char *label;
        // A reference into `t`, which lives until paint returns.
        const QString &value;
        QColor colour;
    } stats[] = { { "Lượng bán TB", t.average, TrendBlue }, { "Dự đoán", t.forecast, TrendOrange },
        { "Tồn kho", t.stock, QColor(0x4C, 0xAF, 0x50) } };
    const int labelHeight = QFontMetrics(fonts.statLabel).height();
    for (int i = 0; i < 3; ++i) {
        // Multiplying before dividing lets the thirds meet without a gap: a width of 367 gives the
        // edges 0, 122, 244 and 367.
        const int x0 = l.stats.left() + l.stats.width() * i / 3;
        const int x1 = l.stats.left() + l.stats.width() * (i + 1) / 3;
        p->setFont(fonts.statLabel);
        p->setPen(ViewGrey);
        drawLine(p, QRect(x0, l.stats.top(), x1 - x0, labelHeight), Qt::AlignCenter,
            QString::fromUtf8(stats[i].label));
        p->setFont(fonts.statValue);
        p->setPen(stats[i].colour);
        // QRect::bottom() is top + height - 1, so taking off 3 rather than 4 leaves exactly the
        // height of the value's font below the label and its gap of 4.
        drawLine(p, QRect(x0, l.stats.top() + labelHeight + 4, x1 - x0, l.stats.bottom() - l.stats.top() - labelHeight - 3),
            Qt::AlignCenter, stats[i].value);
    }

    // The recommendation in its grey box.
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0xF5, 0xF5, 0xF5));
    p->drawRoundedRect(l.box, 8, 8);
    const QRect inBox = l.box.adjusted(BoxPadX, BoxPadY, -BoxPadX, -BoxPadY);
    p->setFont(fonts.boxTitle);
    p->setPen(Qt::black);
    const int titleHeight = p->fontMetrics().height();
    p->drawText(QRect(inBox.left(), inBox.top(), inBox.width(), titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Khuyến nghị:"));
    p->setFont(fonts.line);
    p->setPen(QColor(0x42, 0x42, 0x42));
    p->drawText(inBox.adjusted(0, titleHeight + BoxLineGap, 0, 0),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t.recommendation);
    p->restore();
}

// A left button released on the card itself emits `tapped` with the row and ends the event there.
// In the margins and gaps around the card it goes to the base class, so the space under the last
// card does not open anything.
bool TrendCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease && index.isValid()) {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton
            && cardRect(option.rect, index.row(), model->rowCount())
                   .contains(mouse->position().toPoint())) {
            Q_EMIT tapped(index.row());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// Model and delegate are children of the view, because setModel and setItemDelegate do not take
// ownership.
TrendCardListView::TrendCardListView(
    const QList<ProductTrendResult> &records, bool overall, bool intervals, QWidget *parent)
    : QListView(parent)
    , m_model(new TrendCardModel(records, overall, intervals, this))
    , m_delegate(new TrendCardDelegate(this))
{
    setObjectName(QStringLiteral("trendCardList"));
    setFrameShape(QFrame::NoFrame);
    // With selection off there is still a current row. paint marks it with an orange border when
    // it has the focus, and keyPressEvent acts on it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // The first cards show before the rest are measured.
    setLayoutMode(QListView::Batched);
    // Rows are laid out 40 at a time, so a long list does not wait for the text of all its cards
    // to be measured.
    setBatchSize(40);
    setMouseTracking(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setItemDelegate(m_delegate);
    setModel(m_model);
    // The delegate knows only row numbers, so the view turns the row into its record before
    // passing the tap on.
    connect(m_delegate, &TrendCardDelegate::tapped, this,
        [this](int row) { Q_EMIT tapped(m_model->record(row)); });
}

QRect TrendCardListView::cardRect(int row) const
{
    // visualRect is in viewport coordinates and follows the scrolling, and so does the card
    // rectangle returned here.
    return TrendCardDelegate::cardRect(visualRect(m_model->index(row)), row, m_model->rowCount());
}

// Enter, Return and Space open the current row just as a click does. Other keys, and these when no
// row is current, go to QListView.
void TrendCardListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        Q_EMIT tapped(m_model->record(current.row()));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// A new width schedules a fresh layout, which asks sizeHint again; sizeHint then sees the changed
// width and drops its cached heights. A change of height alone leaves the cards as they are.
void TrendCardListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // The cards' heights follow their width (the name and recommendation wrap).
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
}

QLabel *trendTextLabel(
    const QString &text, int px, bool bold, const QColor &colour, QWidget *parent)
{
    return viewLabel(text, px, bold, colour, parent);
}

QWidget *statisticItem(
    const QString &label, const QString &value, const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("statisticItem"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *l = viewLabel(label, 12, false, ViewGrey, w);
    l->setAlignment(Qt::AlignCenter);
    auto *v = viewLabel(value, 16, true, colour, w);
    v->setObjectName(QStringLiteral("statisticValue"));
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(l);
    col->addWidget(v);
    return w;
}

QWidget *metricItem(const QString &label, const QString &value, const QString &icon,
    const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("metricItem"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *circle = new QLabel(w);
    circle->setFixedSize(48, 48);
    circle->setAlignment(Qt::AlignCenter);
    circle->setPixmap(trendIcon(icon, colour, 24).pixmap(24, 24));
    // The radius is half of the 48-pixel side, which makes the label a circle. Alpha 26 of 255 is
    // about a tenth, the same tint that paint uses behind the card's icon and chip.
    circle->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,26); border-radius: 24px;")
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue()));
    col->addWidget(circle, 0, Qt::AlignHCenter);
    auto *v = viewLabel(value, 16, true, colour, w);
    v->setAlignment(Qt::AlignCenter);
    col->addWidget(v);
    auto *l = viewLabel(label, 12, false, ViewGrey, w);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    col->addWidget(l);
    return w;
}

QWidget *recommendationItem(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("recommendationItem"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 4, 0, 4);
    auto *dot = new QLabel(w);
    dot->setFixedSize(10, 10);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(colour.name()));
    // Aligned to the top, so the dot stays beside the first line when the text wraps.
    row->addWidget(dot, 0, Qt::AlignTop);
    auto *l = viewLabel(text, 14, false, QColor(0x42, 0x42, 0x42), w);
    l->setWordWrap(true);
    row->addWidget(l, 1);
    return w;
}

namespace {

// Creates a card with its heading and hands back its column in `body` for the caller to fill.
// `body` must not be null.
QFrame *futureSectionCard(const QString &heading, QVBoxLayout **body, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("futureCard"));
    // The selector names the card itself. A bare QFrame rule would also match the labels inside,
    // as QLabel is a QFrame, and give them the border too.
    card->setStyleSheet(QStringLiteral(
        "#futureCard { background: white; border-radius: 12px; border: 1px solid #EEEEEE; }"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    col->addWidget(viewLabel(heading, 16, true, Qt::black, card));
    *body = col;
    return card;
}

} // namespace

// Builds the whole view once. The chart depends on `random` and `today`; the paragraphs, figures
// and recommendations are constant text and do not follow it. The model draws from the caller's
// `random`, so another call gives another picture.
QWidget *buildFutureForecastView(TrendRandom &random, const QDate &today, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(QStringLiteral("futureForecastView"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(16);

    auto *intro = viewLabel(
        QStringLiteral("Dự báo tương lai hiển thị xu hướng tiêu thụ dự kiến trong 12 tháng tới. "
                       "Khoảng tin cậy cho biết mức độ chắc chắn của dự báo."),
        14, false, QColor(0x5D, 0x40, 0x37), content);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("background: #FFF3E0; border-radius: 8px; padding: 12px;"));
    col->addWidget(intro);

    QWidget *chart
        = trendCharts().lineChart(futureForecastModel(random, today), { true, true }, content);
    chart->setObjectName(QStringLiteral("futureChart"));
    chart->setFixedHeight(300);
    // Lets the chart receive mouse moves while no button is held.
    chart->setMouseTracking(true);
    col->addWidget(chart);

    auto *legend = new QHBoxLayout;
    legend->addStretch();
    legend->addWidget(ui::legendItem(TrendBlue, QStringLiteral("Dữ liệu lịch sử"), content));
    legend->addSpacing(16);
    legend->addWidget(ui::legendItem(TrendOrange, QStringLiteral("Dự báo"), content));
    legend->addSpacing(16);
    legend->addWidget(
        ui::legendItem(QColor(0xFF, 0xE0, 0xB3), QStringLiteral("Khoảng tin cậy"), content));
    legend->addStretch();
    col->addLayout(legend);

    // Filled in by futureSectionCard and reused for the second card, so the first card has to be
    // complete before the second is made.
    QVBoxLayout *body = nullptr;
    col->addWidget(
        futureSectionCard(QStringLiteral("Tổng quan xu hướng tương lai"), &body, content));
    // Created under `content`, then moved under the card when it is added to the card's layout, as
    // Qt reparents widgets to the widget that owns the layout.
    auto *summary = viewLabel(QStringLiteral("Dự báo cho thấy xu hướng tăng nhẹ trong 12 tháng tới "
                                             "với biến động theo mùa. Dựa trên phân "
                                             "tích dữ liệu lịch sử, các yếu tố thời vụ và phương "
                                             "pháp ARIMA, dự kiến doanh số sẽ tăng "
                                             "khoảng 15% so với cùng kỳ năm trước."),
        14, false, QColor(0x42, 0x42, 0x42), content);
    summary->setWordWrap(true);
    body->addWidget(summary);
    auto *metrics = new QHBoxLayout;
    metrics->addWidget(metricItem(QStringLiteral("Tăng trưởng dự kiến"), QStringLiteral("15%"),
                           QStringLiteral("trending_up"), QColor(0x4C, 0xAF, 0x50), content),
        1);
    metrics->addWidget(metricItem(QStringLiteral("Độ tin cậy"), QStringLiteral("78%"),
                           QStringLiteral("verified"), TrendBlue, content),
        1);
    metrics->addWidget(metricItem(QStringLiteral("Biến động"), QStringLiteral("Trung bình"),
                           QStringLiteral("swap_vert"), TrendOrange, content),
        1);
    // The row of metrics has no parent until now; adding it gives it and its three items to the
    // card.
    body->addLayout(metrics);

    col->addWidget(futureSectionCard(QStringLiteral("Khuyến nghị chiến lược"), &body, content));
    body->addWidget(recommendationItem(
        QStringLiteral(
            "Tăng lượng hàng dự trữ vào tháng 5-6 để đáp ứng nhu cầu cao điểm tháng 7-8"),
        TrendOrange, content));
    body->addWidget(
        recommendationItem(QStringLiteral("Xem xét triển khai chương trình khuyến mãi trong các "
                                          "tháng có doanh số thấp (2-3 và 9-10)"),
            QColor(0x9C, 0x27, 0xB0), content));
    body->addWidget(recommendationItem(
        QStringLiteral("Điều chỉnh các thông số dự báo mỗi quý để đảm bảo độ chính xác"), TrendBlue,
        content));
    body->addWidget(recommendationItem(
        QStringLiteral("Chuẩn bị nguồn lực để đáp ứng mức tăng trưởng dự kiến 15%"),
        QColor(0x4C, 0xAF, 0x50), content));
    // Takes up spare height, so the cards keep to the top in a tall window.
    col->addStretch();
    // Handed over once its layout is in place, as QScrollArea asks; from here the scroll area owns
    // `content`.
    scroll->setWidget(content);
    return scroll;
}

} // namespace vx::hotel::trends
