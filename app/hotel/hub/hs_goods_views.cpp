/*
 * Supplies the rows and paints the cards of the goods and stock lists, and implements a general
 * list view whose cards are divided into clickable areas. Each model holds a pointer to the full
 * data and the positions to show; its delegate fetches the record of a row, turns it into texts
 * and draws them at fixed offsets. The delegates use the same rectangle helpers for painting and
 * for clicks, so what is drawn and what reacts stay aligned. The card view remembers the pressed
 * and hovered row and area between mouse events.
 */
#include "hotel/hub/hs_goods_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include "hotel/hub/hs_card_view.h"
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include "ui/plain_label.h"

namespace vx::hotel {

using data::DSHangModel;
using data::TonKhoModel;

namespace {

// An empty string counts as absent here, unlike with value_or().
QString textOr(const std::optional<QString> &value, const QString &fallback)
{
    return value && !value->isEmpty() ? *value : fallback;
}

// The card inside its cell: a 400 by 100 cell gives a 376 by 92 card. Painting and hit tests both
// use it, so a click in the gap between cards does nothing.
QRect cardBox(const QRect &cell)
{
    return cell.adjusted(12, 4, -12, -4);
}

void paintCard(QPainter *painter, const QRect &box, bool hovered)
{
    QPainterPath path;
    // The half-pixel inset puts the one-pixel outline on pixel centres, which keeps it sharp under
    // antialiasing.
    path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter->fillPath(path, hovered ? QColor(0xF5, 0xF9, 0xFF) : QColor(Qt::white));
    painter->setPen(QColor(0xE0, 0xE0, 0xE0));
    painter->drawPath(path);
}

// Text wider than the rectangle is cut with an ellipsis. The font and pen stay changed on the
// painter, so callers wrap their drawing in save() and restore().
void drawLine(QPainter *painter, const QRect &rect, const QString &text, int pixelSize, bool bold,
    const QColor &colour, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QFont font = painter->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    painter->drawText(rect, int(align), metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

// Only the pointer is kept, so the list must outlive its use here, and `shown` must hold positions
// in that same list. Both change inside one reset, so a view never combines new positions with the
// old list.
void GoodsListModel::setRows(const QList<DSHangModel> *items, QList<int> shown)
{
    beginResetModel();
    m_items = items;
    m_shown = std::move(shown);
    endResetModel();
}

int GoodsListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant GoodsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    // The delegate paints from the record itself; this role gives the name to other readers, such
    // as the view's type-ahead search.
    if (role == Qt::DisplayRole)
        return goodsCardText(item(index.row())).title;
    return {};
}

// As with the goods, the stock list is borrowed, not copied, and has to be replaced together with
// its positions.
void StockListModel::setRows(const StockList *stock, QList<int> shown)
{
    beginResetModel();
    m_stock = stock;
    m_shown = std::move(shown);
    endResetModel();
}

int StockListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant StockListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    if (role == Qt::DisplayRole)
        return stockCardText(row(index.row()), product(index.row())).title;
    return {};
}

GoodsCardText goodsCardText(const DSHangModel &item)
{
    // The values are matched by position, so their order must follow the fields of GoodsCardText:
    // title, origin, category.
    return {textOr(item.tenSanPham, QStringLiteral("Không có tên")),
        QStringLiteral("Xuất xứ: ") + textOr(item.xuatXu, QStringLiteral("Chưa có thông tin")),
        QStringLiteral("Phân loại: ") + textOr(item.phanLoai1, QStringLiteral("Chưa phân loại"))};
}

// `product` may be null when the stock row's code has no known product; the title then falls back
// and the unit stays blank. A quantity of 12 without a reserve reads "SL: 12.0" and "Dự trữ: N/A".
StockCardText stockCardText(const TonKhoModel &row, const DSHangModel *product)
{
    StockCardText t;
    t.title = product ? textOr(product->tenSanPham, QStringLiteral("Sản phẩm không xác định"))
                      : QStringLiteral("Sản phẩm không xác định");
    // Only an absent code becomes "N/A"; a stored empty one leaves the label with nothing after
    // it.
    t.code = QStringLiteral("Mã hàng: ") + row.maHangID.value_or(QStringLiteral("N/A"));
    t.warehouse = QStringLiteral("Kho: ") + row.khoHangID.value_or(QStringLiteral("Không xác định"));
    t.quantity = QStringLiteral("SL: ") + quantityText(row.soLuongHienTai, QStringLiteral("0"));
    t.reserve = QStringLiteral("Dự trữ: ") + quantityText(row.soLuongDuTru, QStringLiteral("N/A"));
    t.unit = QStringLiteral("ĐVT: ") + (product ? product->donVi.value_or(QString()) : QString());
    return t;
}

// Takes the whole cell, not the card, because it applies cardBox() itself. For a 400 by 100 cell
// at the origin the card's right is 387 and its bottom 95, so the 96 by 30 button starts at (275,
// 53).
QRect GoodsCardDelegate::editButtonRect(const QRect &card)
{
    const QRect box = cardBox(card);
    return QRect(box.right() - 16 - 96, box.bottom() - 12 - 30, 96, 30);
}

void GoodsCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Rows are read through the concrete model, so under another model, such as a proxy, nothing
    // is drawn.
    const auto *model = qobject_cast<const GoodsListModel *>(index.model());
    if (!model)
        return;
    const DSHangModel &item = model->item(index.row());
    const GoodsCardText text = goodsCardText(item);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = cardBox(option.rect);
    paintCard(painter, box, option.state & QStyle::State_MouseOver);
    const bool swatch = item.mauSac && !item.mauSac->isEmpty();
    // A swatch or an edit button reserves 110 pixels on the right. The button is 96 wide, which
    // leaves 14 between it and the text.
    const int right = box.right() - 16 - (swatch || m_editor ? 110 : 0);
    const QRect inner(box.left() + 16, box.top() + 12, right - box.left() - 16, box.height() - 24);
    drawLine(painter, QRect(inner.left(), inner.top(), inner.width(), 24), text.title, 16, true, QColor(0x21, 0x21, 0x21));
    drawLine(painter, QRect(inner.left(), inner.top() + 28, inner.width(), 20), text.origin, 13, false,
        QColor(0x61, 0x61, 0x61));
    drawLine(painter, QRect(inner.left(), inner.top() + 48, inner.width(), 20), text.category, 13, false,
        QColor(0x61, 0x61, 0x61));
    if (swatch) {
        const QRect sw(box.right() - 16 - 28, box.top() + 12, 28, 28);
        painter->setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
        painter->setBrush(swatchColor(swatchFor(*item.mauSac)));
        painter->drawRoundedRect(QRectF(sw).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (m_editor) {
        const QRect button = editButtonRect(option.rect);
        QPainterPath path;
        path.addRoundedRect(QRectF(button), 6, 6);
        painter->fillPath(path, QColor(0xE3, 0xF2, 0xFD));
        drawLine(painter, button, QStringLiteral("✎ Sửa hàng"), 13, true, QColor(0x15, 0x65, 0xC0), Qt::AlignCenter);
    }
    painter->restore();
}

// All cards share one height, which the fixed offsets in paint() depend on.
QSize GoodsCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), CardHeight};
}

// The view offers mouse events here before it considers opening an editor; returning true ends its
// handling. The signals carry the row as shown, not the position in the full list.
bool GoodsCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardBox(option.rect).contains(mouse->position().toPoint()))
        return false;
    // The button lies inside the card, so it is tested first; otherwise its clicks would open the
    // details.
    if (m_editor && editButtonRect(option.rect).contains(mouse->position().toPoint()))
        Q_EMIT editRequested(index.row());
    else
        Q_EMIT detailsRequested(index.row());
    return true;
}

void StockCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const StockListModel *>(index.model());
    if (!model)
        return;
    const TonKhoModel &row = model->row(index.row());
    const StockCardText text = stockCardText(row, model->product(index.row()));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect box = cardBox(option.rect);
    paintCard(painter, box, option.state & QStyle::State_MouseOver);
    const int sideWidth = 150;
    // The texts give up 150 pixels for the right column and 8 for the gap: a card 376 wide leaves
    // them 186.
    const QRect inner(box.left() + 16, box.top() + 10, box.width() - 32 - sideWidth - 8, box.height() - 20);
    drawLine(painter, QRect(inner.left(), inner.top(), inner.width(), 24), text.title, 16, true, QColor(0x21, 0x21, 0x21));
    drawLine(painter, QRect(inner.left(), inner.top() + 26, inner.width(), 20), text.code, 13, false,
        QColor(0x61, 0x61, 0x61));
    drawLine(painter, QRect(inner.left(), inner.top() + 46, inner.width(), 20), text.warehouse, 13, false,
        QColor(0x61, 0x61, 0x61));
    const QRect side(box.right() - 16 - sideWidth, box.top() + 10, sideWidth, box.height() - 20);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The colour comes from the stored numbers, with the reserve as the minimum, not from the
    // formatted text.
    drawLine(painter, QRect(side.left(), side.top(), side.width(), 24), text.quantity, 15, true,
        stockLevelColor(stockLevel(row.soLuongHienTai, row.soLuongDuTru)), right);
    drawLine(painter, QRect(side.left(), side.top() + 26, side.width(), 20), text.reserve, 12, false,
        QColor(0x75, 0x75, 0x75), right);
    drawLine(painter, QRect(side.left(), side.top() + 46, side.width(), 20), text.unit, 12, false,
        QColor(0x75, 0x75, 0x75), right);
    painter->restore();
}

QSize StockCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), CardHeight};
}

// There is no button on a stock card, so a left release anywhere on it asks for the details.
bool StockCardDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !cardBox(option.rect).contains(mouse->position().toPoint()))
        return false;
    Q_EMIT detailsRequested(index.row());
    return true;
}

} // namespace vx::hotel

// ---------------------------------------------------------------- card view (hs_card_view.h)

namespace vx::hotel {

CardView::CardView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Scrolling by pixel lets a tall card be partly visible instead of jumping a whole card at a
    // time.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Without tracking, moves arrive only while a button is held, and hovering would go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// `areas` returns a card's rectangles in viewport coordinates, and the position in that list is
// the area number used for tips and clicks. Without it every hit test gives -1.
void CardView::setAreas(Areas areas, Tips tips)
{
    m_areas = std::move(areas);
    m_tips = std::move(tips);
}

QRect CardView::areaRect(int row, int area) const
{
    if (!m_areas || !model() || row < 0 || row >= model()->rowCount())
        return {};
    const QRect cell = visualRect(model()->index(row, 0));
    if (!cell.isValid())
        return {};
    // value() gives an empty rectangle for an area number outside the list, where at() would
    // assert.
    return m_areas(row, cell).value(area);
}

// The first rectangle containing the point wins, so an area lying inside a larger one has to be
// listed before it. Empty rectangles are skipped but keep their number, so a card can lack an area
// without shifting the others. The result is -1 outside all of them.
int CardView::areaAt(int row, const QPoint &at) const
{
    if (!m_areas || row < 0)
        return -1;
    const QRect cell = visualRect(model()->index(row, 0));
    const QList<QRect> areas = m_areas(row, cell);
    for (int i = 0; i < areas.size(); ++i)
        if (!areas.at(i).isEmpty() && areas.at(i).contains(at))
            return i;
    return -1;
}

// Starts a possible click. Any button but the left, or a press beside the cards, stores -1 and the
// release then reports nothing. The base handler is not called, so the current card and the focus
// are set here.
void CardView::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    m_pressedRow = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    m_pressedArea = areaAt(m_pressedRow, at);
    if (index.isValid())
        setCurrentIndex(index);
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    viewport()->update();
    event->accept();
}

void CardView::mouseReleaseEvent(QMouseEvent *event)
{
    // Both values are taken and cleared before any early return, so no press stays pending for a
    // later release.
    const int row = std::exchange(m_pressedRow, -1);
    const int area = std::exchange(m_pressedArea, -1);
    viewport()->update();
    if (row < 0 || event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    // The release must hit the same card and area as the press, so dragging away cancels the
    // click. A press and release on a card outside its areas also match, and report area -1.
    if (!index.isValid() || index.row() != row || areaAt(row, at) != area)
        return;
    Q_EMIT areaClicked(row, area);
}

void CardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click starts no second tap.
    m_pressedRow = -1;
    m_pressedArea = -1;
    event->accept();
}

void CardView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    const int row = index.isValid() ? index.row() : -1;
    const int area = areaAt(row, at);
    // Moves arrive for small steps of the pointer; the cursor and the painting are touched only
    // when the row or area changes.
    if (row != m_hoveredRow || area != m_hoveredArea) {
        m_hoveredRow = row;
        m_hoveredArea = area;
        viewport()->setCursor(area >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
}

void CardView::leaveEvent(QEvent *event)
{
    m_hoveredRow = -1;
    m_hoveredArea = -1;
    viewport()->update();
    QListView::leaveEvent(event);
}

void CardView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_F2:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // The receiver decides what each key does to the current card. Auto-repeat is not
        // reported, so holding Delete acts once. Repeats, and keys pressed without a current card,
        // go on to the base class.
        if (currentIndex().isValid() && !event->isAutoRepeat()) {
            Q_EMIT keyAction(currentIndex().row(), event->key());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
}

bool CardView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const int area = index.isValid() ? areaAt(index.row(), help->pos()) : -1;
        const QString tip = area >= 0 && m_tips ? m_tips(index.row(), area) : QString();
        // An empty tip hides the old one, which could otherwise stay up over a spot that has none.
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), ui::plainToolTip(tip), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace vx::hotel
