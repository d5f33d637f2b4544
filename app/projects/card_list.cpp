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
    const int key = line.pixelSize * 2 + (line.bold ? 1 : 0);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, QFontMetrics(lineFont(line)));
    return *it;
}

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

int textWidth(const CardRow &row, int width)
{
    return width - row.padding.left() - row.padding.right() - trailingWidth(row) - leadingWidth(row);
}

int bodyWidth(const CardRow &row, int width)
{
    return width - row.padding.left() - row.padding.right();
}

} // namespace

void CardListModel::setRows(QList<CardRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_heights.assign(size_t(m_rows.size()), -1);
    endResetModel();
}

void CardListModel::setExpanded(int row, bool expanded)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].expanded == expanded)
        return;
    m_rows[row].expanded = expanded;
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

int CardListModel::cachedHeight(int row, int width) const
{
    if (width != m_measuredWidth) {
        std::fill(m_heights.begin(), m_heights.end(), -1);
        m_measuredWidth = width;
    }
    return row < int(m_heights.size()) ? m_heights[size_t(row)] : -1;
}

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
    const QRect box = option.rect.adjusted(m_view->inset(), 0, -m_view->inset(), -m_view->gap());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.kind == CardRow::Card) {
        QPainterPath path;
        const qreal half = row.borderWidth / 2.0;
        path.addRoundedRect(QRectF(box).adjusted(half, half, -half, -half), row.radius, row.radius);
        painter->fillPath(path, row.background);
        if (row.borderWidth > 0 && row.border.isValid())
            painter->strokePath(path, QPen(row.border, row.borderWidth));
    }
    const QRect inner = box.marginsRemoved(row.padding);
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
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setViewportMargins(0, 8, 0, 8);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    const auto tapped = [this](const QModelIndex &index) {
        if (!index.isValid() || m_model->row(index.row()).kind != CardRow::Card)
            return;
        const CardRow &row = m_model->row(index.row());
        if (!row.body.isEmpty()) {
            m_model->setExpanded(index.row(), !row.expanded);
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
    const bool card = index.isValid() && m_model->row(index.row()).kind == CardRow::Card;
    viewport()->setCursor(card ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace vx::projects
