/*
 * Draws lists of variable-height rows, either as cards described by data or through callbacks that
 * measure and paint each row, and ends with helpers for wrapped text and pills. In the card list
 * the delegate measures a row with the same width arithmetic it paints with, and the model caches
 * the result for one width at a time. The callback list can start from estimated heights and
 * replaces them with measured ones as rows come into view, moving the scroll bar so that the
 * visible rows stay put. Its mouse, tooltip and key handling all work from the areas reported by
 * one callback. Changes in height take effect through a new layout.
 */
#include "projects/card_list.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace vx::projects {

namespace {

QFont lineFont(const CardLine &line)
{
    QFont f = QApplication::font();
    f.setPixelSize(line.pixelSize);
    f.setBold(line.bold);
    return f;
}

// Metrics per size and weight: measuring thousands of rows asks for the
// same few fonts again and again.
const QFontMetrics &metricsOf(const CardLine &line)
{
    static QHash<int, QFontMetrics> cache;
    static QFont base;
    if (base != QApplication::font()) {
        cache.clear();
        base = QApplication::font();
    }
    // Size and weight share one number: 14 pixels gives 28 for regular and 29 for bold, so no two
    // pairs collide.
    const int key = line.pixelSize * 2 + (line.bold ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetrics(lineFont(line)));
    return *it;
}

// Text that does not wrap, is empty or fits in the width takes one font height. Only the rest pays
// for a word-wrap measurement, which is given unlimited height and a width of at least 1.
int lineHeight(const CardLine &line, int width)
{
    const QFontMetrics &fm = metricsOf(line);
    if (!line.wrap || line.text.isEmpty() || fm.horizontalAdvance(line.text) <= width)
        return fm.height();
    return fm.boundingRect(QRect(0, 0, std::max(1, width), INT_MAX), Qt::TextWordWrap, line.text).height();
}

int trailingWidth(const CardRow &row)
{
    if (row.trailing.text.isEmpty())
        return 0;
    return metricsOf(row.trailing).horizontalAdvance(row.trailing.text) + 8;
}

constexpr int LeadingGap = 10, BodyGap = 10, BodySpacing = 6;

int leadingWidth(const CardRow &row)
{
    return row.leading.isNull() ? 0 : int(row.leading.deviceIndependentSize().width()) + LeadingGap;
}

// The room left for the main lines. For a width of 400, with 12 of padding on each side, a 40 wide
// picture and trailing text 30 wide, that is 400 - 24 - 50 - 38 = 288.
int textWidth(const CardRow &row, int width)
{
    return width - row.padding.left() - row.padding.right() - trailingWidth(row) - leadingWidth(row);
}

// The body lies below the picture and the trailing text, so only the padding is taken off its
// width.
int bodyWidth(const CardRow &row, int width)
{
    return width - row.padding.left() - row.padding.right();
}

// A list whose rows are painted cards on the page's own background: no frame,
// selection or editing, smooth scrolling, rows as wide as the view.
void setUpPaintedList(QListView *view)
{
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setResizeMode(QListView::Adjust);
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    view->viewport()->setAutoFillBackground(false);
}

} // namespace

void CardListModel::setRows(QList<CardRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // A height of -1 means not measured. The cache gets one slot per row inside the reset, so it
    // matches the new rows by the time views are told of them.
    m_heights.assign(size_t(m_rows.size()), -1);
    endResetModel();
}

void CardListModel::setExpanded(int row, bool expanded)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].expanded == expanded)
        return;
    m_rows[row].expanded = expanded;
    // The cached height belongs to the other state, so it is dropped before dataChanged goes out;
    // a view that asks for the size in response gets a fresh measurement.
    if (size_t(row) < m_heights.size())
        m_heights[size_t(row)] = -1;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

int CardListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CardListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CardRow &r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return r.lines.isEmpty() ? QString() : r.lines.first().text;
    case Qt::AccessibleTextRole: {
        QStringList texts;
        for (const CardLine &l : r.lines)
            texts << l.text;
        return texts.join(QLatin1Char('\n'));
    }
    case KindRole:
        return int(r.kind);
    case IdRole:
        return r.id;
    default:
        return {};
    }
}

// Heights are kept for a single width. Asking with another width forgets them all and adopts the
// new one, which is why the cache can change in a const method. Returns -1 when the row has to be
// measured.
int CardListModel::cachedHeight(int row, int width) const
{
    if (width != m_measuredWidth) {
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_measuredWidth = width;
    }
    return row < int(m_heights.size()) ? m_heights[size_t(row)] : -1;
}

// Accepts a height only for the width last passed to cachedHeight(), so call that first; a height
// for any other width is dropped.
void CardListModel::storeHeight(int row, int width, int height) const
{
    if (width == m_measuredWidth && row < int(m_heights.size()))
        m_heights[size_t(row)] = height;
}

CardDelegate::CardDelegate(CardListView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

// The top part is as tall as the tallest of the stacked lines, the trailing text and the picture.
// Spacing goes between lines only: three lines of 20 with a spacing of 4 give 20 + 24 + 24 = 68.
// An expanded body is added below, then the padding. paint() must place things by the same sums,
// or content would overlap or be cut off.
int CardDelegate::rowHeight(const CardRow &row, int width)
{
    const int inner = textWidth(row, width);
    int h = 0;
    for (qsizetype i = 0; i < row.lines.size(); ++i)
        h += lineHeight(row.lines[i], inner) + (i ? row.lineSpacing : 0);
    if (!row.trailing.text.isEmpty())
        h = std::max(h, metricsOf(row.trailing).height());
    if (!row.leading.isNull())
        h = std::max(h, int(row.leading.deviceIndependentSize().height()));
    if (row.expanded && !row.body.isEmpty()) {
        h += BodyGap;
        for (qsizetype i = 0; i < row.body.size(); ++i)
            h += lineHeight(row.body[i], bodyWidth(row, width)) + (i ? BodySpacing : 0);
    }
    return h + row.padding.top() + row.padding.bottom();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CardListModel *>(index.model());
    if (!model)
        return {};
    // The card is narrower than its row by the inset on both sides: a viewport of 400 with an
    // inset of 16 measures the card at 368. The hint adds the insets back and puts the gap under
    // the card.
    const int width = std::max(1, m_view->viewport()->width() - 2 * m_view->inset());
    int h = model->cachedHeight(index.row(), width);
    if (h < 0) {
        h = rowHeight(model->row(index.row()), width);
        model->storeHeight(index.row(), width, h);
    }
    return { width + 2 * m_view->inset(), h + m_view->gap() };
}

void CardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const CardListModel *>(index.model());
    if (!model)
        return;
    const CardRow &row = model->row(index.row());
    // Undoes what sizeHint() added, leaving the card itself without the side insets and the gap
    // below.
    const QRect box = option.rect.adjusted(m_view->inset(), 0, -m_view->inset(), -m_view->gap());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == CardRow::Card) {
        QPainterPath path;
        // A pen is centred on its path, so the outline moves in by half the border width; a border
        // of 2 moves it by 1 and the stroke stays within the card.
        const qreal half = row.borderWidth / 2.0;
        path.addRoundedRect(QRectF(box).adjusted(half, half, -half, -half), row.radius, row.radius);
        painter->fillPath(path, row.background);
        if (row.borderWidth > 0 && row.border.isValid())
            painter->strokePath(path, QPen(row.border, row.borderWidth));
    }
    const QRect inner = box.marginsRemoved(row.padding);
    // Draws the lines downwards from y and returns the y just below the last one. Each line
    // advances by lineHeight(), as in rowHeight(), so painted and measured positions agree.
    const auto drawLines = [painter](const QList<CardLine> &lines, int x, int y, int width, int spacing) {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const CardLine &line = lines[i];
            if (i)
                y += spacing;
            const int h = lineHeight(line, width);
            painter->setFont(lineFont(line));
            painter->setPen(line.colour);
            const QRect r(x, y, width, h);
            if (line.wrap)
                painter->drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, line.text);
            else
                painter->drawText(r, Qt::AlignLeft | Qt::AlignTop,
                    metricsOf(line).elidedText(line.text, Qt::ElideRight, width));
            y += h;
        }
        return y;
    };
    if (!row.leading.isNull())
        painter->drawPixmap(inner.topLeft(), row.leading);
    int y = drawLines(row.lines, inner.left() + leadingWidth(row), inner.top(), textWidth(row, box.width()),
        row.lineSpacing);
    // The body must clear the picture as well as the lines, so y moves to whichever ends lower.
    // The trailing text is then centred over that same height.
    if (!row.leading.isNull())
        y = std::max(y, inner.top() + int(row.leading.deviceIndependentSize().height()));
    if (!row.trailing.text.isEmpty()) {
        painter->setFont(lineFont(row.trailing));
        painter->setPen(row.trailing.colour);
        painter->drawText(QRect(inner.left(), inner.top(), inner.width(), y - inner.top()),
            Qt::AlignRight | Qt::AlignVCenter, row.trailing.text);
    }
    if (row.expanded && !row.body.isEmpty())
        drawLines(row.body, inner.left(), y + BodyGap, bodyWidth(row, box.width()), BodySpacing);
    painter->restore();
}

CardListView::CardListView(QWidget *parent)
    : QListView(parent)
    , m_model(new CardListModel(this))
{
    setModel(m_model);
    setItemDelegate(new CardDelegate(this));
    setUpPaintedList(this);
    setViewportMargins(0, 8, 0, 8);
    // Rows of another kind than Card do not react. A card with a body opens or closes first and
    // still reports its tap, so a listener hears of both uses.
    const auto tapped = [this](const QModelIndex &index) {
        if (!index.isValid() || m_model->row(index.row()).kind != CardRow::Card)
            return;
        const CardRow &row = m_model->row(index.row());
        if (!row.body.isEmpty()) {
            m_model->setExpanded(index.row(), !row.expanded);
            // The row's height has changed, so the rows below it need new positions.
            scheduleDelayedItemsLayout();
        }
        Q_EMIT cardTapped(m_model->row(index.row()).id);
    };
    connect(this, &QListView::clicked, this, tapped);
    connect(this, &QListView::activated, this, [tapped](const QModelIndex &index) {
        // A click already reported itself; this is Enter on the current row.
        if (!QApplication::mouseButtons())
            tapped(index);
    });
}

void CardListView::setRows(QList<CardRow> rows)
{
    m_model->setRows(std::move(rows));
}

// The card without its insets and gap, in viewport coordinates, so it moves as the list scrolls.
QRect CardListView::cardRect(int row) const
{
    return visualRect(m_model->index(row)).adjusted(m_inset, 0, -m_inset, -m_gap);
}

void CardListView::setSpacing(int inset, int gap)
{
    m_inset = inset;
    m_gap = gap;
    scheduleDelayedItemsLayout();
}

void CardListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Wrapped lines change height with the width.
    scheduleDelayedItemsLayout();
}

void CardListView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The hand cursor appears over the same rows that react to a tap.
    const bool card = index.isValid() && m_model->row(index.row()).kind == CardRow::Card;
    viewport()->setCursor(card ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace vx::projects

// ------------------------------------------------------------ painted rows

#include <QHelpEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QToolTip>

namespace vx::projects {

// Holds nothing but a row count; texts are fetched from the view's rowText callback when asked
// for, and without that callback the rows have no text.
class PaintedRowsView::Model final : public QAbstractListModel {
public:
    explicit Model(PaintedRowsView *view)
        : QAbstractListModel(view)
        , m_view(view)
    {
    }
    void setCount(int count)
    {
        beginResetModel();
        m_count = count;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && m_view->rowText)
            return m_view->rowText(index.row());
        return {};
    }

private:
    PaintedRowsView *m_view;
    int m_count = 0;
};

class PaintedRowsView::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(PaintedRowsView *view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = std::max(1, m_view->viewport()->width());
        // Without a height callback the rows collapse to nothing, so set it before the rows are
        // laid out.
        if (!m_view->rowHeight)
            return { width, 0 };
        return { width, m_view->laidOutHeight(index.row(), width) };
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (!m_view->paintRow)
            return;
        // The callback may change pen, font or clipping freely: the painter's state is restored
        // before the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        m_view->paintRow(*painter, index.row(), option.rect, option.state & QStyle::State_MouseOver);
        painter->restore();
    }

private:
    PaintedRowsView *m_view;
};

PaintedRowsView::PaintedRowsView(QWidget *parent)
    : QListView(parent)
    , m_model(new Model(this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setUpPaintedList(this);
}

void PaintedRowsView::setRowCount(int count)
{
    // The measured heights are forgotten and resized before the model resets, so a layout that
    // follows finds an unmeasured slot for each row.
    m_measured.assign(size_t(std::max(0, count)), -1);
    m_model->setCount(count);
}

// The height the layout uses: the exact one when there is no estimatedHeight callback, else the
// measured one if known, else the estimate. It never measures in the estimating case, which keeps
// laying out a long list cheap. A new width forgets all the measurements.
int PaintedRowsView::laidOutHeight(int row, int width) const
{
    if (!estimatedHeight)
        return rowHeight(row, width);
    if (width != m_measuredWidth) {
        std::fill(m_measured.begin(), m_measured.end(), -1);
        m_measuredWidth = width;
    }
    const int known = size_t(row) < m_measured.size() ? m_measured[size_t(row)] : -1;
    return known >= 0 ? known : estimatedHeight(row, width);
}

// Without estimates each height is exact already. With them, a measurement counts only if it was
// made for the viewport's present width.
bool PaintedRowsView::isRowMeasured(int row) const
{
    if (!estimatedHeight)
        return true;
    return m_measuredWidth == std::max(1, viewport()->width()) && size_t(row) < m_measured.size()
        && m_measured[size_t(row)] >= 0;
}

// Returns true only when the measured height differs from the estimate laid out so far, which
// tells the caller that a new layout is needed. A row measured before, or one out of range, gives
// false.
bool PaintedRowsView::measureRow(int row)
{
    if (!estimatedHeight || !rowHeight || row < 0 || size_t(row) >= m_measured.size())
        return false;
    const int width = std::max(1, viewport()->width());
    const int before = laidOutHeight(row, width); // also forgets another width's heights
    if (m_measured[size_t(row)] >= 0)
        return false;
    const int h = rowHeight(row, width);
    m_measured[size_t(row)] = h;
    return h != before;
}

// Replaces the estimates of the visible rows with real heights. Corrected heights can bring
// further rows into view, so it repeats until a pass changes nothing. The m_measuring flag turns
// away nested calls, which the layouts and scroll bar moves made here would otherwise cause.
void PaintedRowsView::measureShownRows()
{
    const int count = rowCount();
    if (!estimatedHeight || !rowHeight || count == 0 || m_measuring)
        return;
    const QScopedValueRollback<bool> busy(m_measuring, true);
    // The row rectangles read below must come from a finished layout, so a pending one is carried
    // out now.
    executeDelayedItemsLayout();
    // Bounded: each pass but the last measures a row more.
    for (int pass = 0; pass < 64; ++pass) {
        // The first row reaching into the viewport: rows lie top to bottom.
        int lo = 0, hi = count - 1;
        // A row whose bottom is negative lies wholly above the viewport. Halving the range finds
        // the first visible row in about 10 steps for 1000 rows.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (rowRect(mid).bottom() < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        // What was shown before stays where it was: the first row measured
        // already, or else the first row.
        int anchor = -1;
        bool moved = false;
        const int bottom = viewport()->height();
        for (int r = lo; r < count && rowRect(r).top() < bottom; ++r) {
            if (anchor < 0 && isRowMeasured(r))
                anchor = r;
            moved = measureRow(r) || moved;
        }
        if (!moved)
            return;
        if (anchor < 0)
            anchor = lo;
        QScrollBar *bar = verticalScrollBar();
        // Read before the new layout, which can change the bar's maximum and so hide that the list
        // stood at its end.
        const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
        // Example: the anchor's top is at 100 and a row above it turns out 30 taller. After the
        // layout the top is at 130, so the bar advances by 30 and the anchor returns to 100.
        const int was = rowRect(anchor).top();
        doItemsLayout();
        // A list at its end stays at its end.
        bar->setValue(atEnd ? bar->maximum() : bar->value() + rowRect(anchor).top() - was);
    }
}

void PaintedRowsView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (estimatedHeight && index.isValid()) {
        // The target row gets its real height first; scrolling by the estimate could leave part of
        // the row out of view.
        executeDelayedItemsLayout();
        if (measureRow(index.row()))
            doItemsLayout();
    }
    QListView::scrollTo(index, hint);
}

int PaintedRowsView::rowCount() const
{
    return m_model->rowCount();
}

QRect PaintedRowsView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

// Gives an empty rectangle when there is no areas callback, the row is out of range or no area has
// that name. If several share the name, the first one counts.
QRect PaintedRowsView::areaRect(int row, const QString &name) const
{
    if (!areas || row < 0 || row >= rowCount())
        return {};
    for (const Area &a : areas(row, rowRect(row)))
        if (a.name == name)
            return a.rect;
    return {};
}

void PaintedRowsView::updateGeometries()
{
    {
        // The range it sets may move the value: measured once it is done.
        const QScopedValueRollback<bool> busy(m_measuring, true);
        // When this runs as part of a layout made by measureShownRows(), the rollback puts the
        // flag back to true, so the call below returns at once and the outer loop carries on.
        QListView::updateGeometries();
    }
    // A new layout or size may show rows not measured yet: measured now, not
    // when painted.
    measureShownRows();
}

void PaintedRowsView::verticalScrollbarValueChanged(int value)
{
    QListView::verticalScrollbarValueChanged(value);
    measureShownRows();
}

void PaintedRowsView::relayoutRows()
{
    std::fill(m_measured.begin(), m_measured.end(), -1);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void PaintedRowsView::relayoutRow(int row)
{
    // A negative row becomes a huge number in the cast and fails this test, so no slot is touched.
    if (size_t(row) < m_measured.size())
        m_measured[size_t(row)] = -1;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

// Finds what lies under a point: the row with an area's name, the row with an empty name when only
// the row itself can be tapped, or -1 for nothing. Where areas overlap the first in the list wins.
// toolTip is written only when an area is hit, so the caller should pass in an empty text.
std::pair<int, QString> PaintedRowsView::hitAt(const QPoint &pos, QString *toolTip) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return { -1, {} };
    const QRect rect = visualRect(index);
    if (areas)
        for (const Area &a : areas(index.row(), rect))
            if (a.rect.contains(pos)) {
                if (toolTip)
                    *toolTip = a.toolTip;
                return { index.row(), a.name };
            }
    return rowTaps ? std::pair { index.row(), QString() } : std::pair { -1, QString() };
}

void PaintedRowsView::mousePressEvent(QMouseEvent *event)
{
    QListView::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint())
                                                  : std::pair { -1, QString() };
}

void PaintedRowsView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The press is used up here, so it can lead to one tap at most. A tap needs the same row and
    // the same area name at both ends: pressing a button and releasing elsewhere does nothing.
    const auto pressed = std::exchange(m_pressed, { -1, {} });
    if (std::exchange(m_swallowRelease, false))
        return; // the second release of a double click
    const auto hit = hitAt(event->position().toPoint());
    if (hit.first >= 0 && hit == pressed)
        Q_EMIT tapped(hit.first, hit.second);
}

void PaintedRowsView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click of the pair already tapped.
    m_swallowRelease = true;
    // A double click arrives as press, release, double click, release. The first release sent the
    // tap; clearing the press and marking the next release keeps the pair from tapping twice.
    m_pressed = { -1, {} };
    event->accept();
}

void PaintedRowsView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    const auto hit = hitAt(event->position().toPoint());
    viewport()->setCursor(hit.first >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PaintedRowsView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && current.isValid()) {
        // The row itself, or else its last hit area (the card behind its buttons).
        QList<Area> hit = areas ? areas(current.row(), visualRect(current)) : QList<Area> {};
        if (rowTaps || !hit.isEmpty()) {
            Q_EMIT tapped(current.row(), rowTaps ? QString() : hit.last().name);
            event->accept();
            return;
        }
    }
    // Other keys, and rows with nothing to tap, keep the list's own handling, such as moving with
    // the arrows.
    QListView::keyPressEvent(event);
}

void PaintedRowsView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // Row heights follow the width.
    scheduleDelayedItemsLayout();
}

void PaintedRowsView::paintEvent(QPaintEvent *event)
{
    // Heights are settled before the rows are drawn, so rows are not painted at estimated sizes
    // and then shifted.
    measureShownRows();
    QListView::paintEvent(event);
    if (isEnabled())
        return;
    // A disabled list is drawn as usual and then covered with a half-transparent white, so the row
    // callback need not know about the state.
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(255, 255, 255, 120));
}

bool PaintedRowsView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        QString tip;
        // Only the tip is wanted here. It stays empty away from the areas, and that hides a tip
        // still showing from an earlier position.
        hitAt(help->pos(), &tip);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vx::projects

// ------------------------------------------------------------ drawing pieces

#include <QTextLayout>

namespace vx::projects::paint {

QFont font(int pixelSize, bool bold, bool italic)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The size at which pill() shows the text uncut: text 40 wide with a padX of 8 gives a width of
// 56. In a rectangle narrower than its text, pill() elides instead.
QSize pillSize(const QString &text, const QFont &font, int padX, int padY)
{
    const QFontMetrics fm(font);
    return { fm.horizontalAdvance(text) + 2 * padX, fm.height() + 2 * padY };
}

void pill(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &fg,
    const QColor &bg, int radius)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(rect), radius, radius);
    p.setFont(font);
    p.setPen(fg);
    p.drawText(rect, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width()));
    p.restore();
}

// The lines of `text` at `width`, at most `maxLines`, the last elided.
QStringList lines(const QString &text, const QFont &font, int width, int maxLines)
{
    const QFontMetrics fm(font);
    // Empty text still counts as one line, so textHeight() reserves a line for it.
    if (text.isEmpty())
        return { QString() };
    if (fm.horizontalAdvance(text) <= width && !text.contains(QLatin1Char('\n')))
        return { text };
    QStringList out;
    // A text layout breaks at the Unicode line separator, not at '\n'.
    QString laidOut = text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line's extent is decided when it gets its width, so its start and length may be read
        // only after this.
        line.setLineWidth(width);
        // The last line allowed takes all the remaining text, not just its own share, so that
        // eliding shows there was more. With a maxLines of 2 this happens once one line is stored.
        // simplified() turns the separators left in the rest into spaces.
        if (int(out.size()) == maxLines - 1) {
            out << fm.elidedText(laidOut.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << laidOut.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// Breaks the text just as text() does, with the same minimum width, so the height reserved here is
// the height drawn there.
int textHeight(const QString &text, const QFont &font, int width, int maxLines)
{
    return int(lines(text, font, std::max(1, width), maxLines).size()) * QFontMetrics(font).height();
}

// Returns the height used, so that a caller can place the next piece below. The rectangle gives
// position and width only: its height is not consulted, and lines beyond its bottom are drawn too.
int text(QPainter &p, const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
    int maxLines, Qt::Alignment align)
{
    const QStringList wrapped = lines(text, font, std::max(1, rect.width()), maxLines);
    const int h = QFontMetrics(font).height();
    p.setFont(font);
    p.setPen(colour);
    int y = rect.top();
    for (const QString &line : wrapped) {
        p.drawText(QRect(rect.left(), y, rect.width(), h), int(align | Qt::AlignVCenter), line);
        y += h;
    }
    return y - rect.top();
}

} // namespace vx::projects::paint
