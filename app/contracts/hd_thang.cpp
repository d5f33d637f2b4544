/*
 * Shows the contracts of one period as cards or as a table, with totals, search, filters and
 * sorting. A load keeps the period's contracts in `m_periodContracts`; filtering then yields
 * positions into that list, and one model serves both views from the two. The model only borrows
 * the list, so it must be detached before the list is replaced or destroyed. The delegate paints
 * its buttons instead of creating widgets, so painting, clicks and tooltips share the same
 * rectangle functions. Its signals lead back to the screen, which opens the details dialog or the
 * editor and reloads after a save.
 */
#include "contracts/hd_thang.h"
#include "ui/plain_label.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTextLayout>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "contracts/contract_format.h"
#include "contracts/contracts_log.h"
#include "contracts/hd_detail_dialog.h"
#include "contracts/hd_moi_screen.h"
#include "contracts/hd_state_views.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "ui/detail_section.h"
#include "ui/page_header.h"

using vx::contracts::ContractFilter;
using vx::contracts::ContractFormat;
using vx::contracts::ContractListModel;
using vx::contracts::ContractRowDelegate;

namespace vx::contracts {

// These strings are both the entries of the sort box and the keys filterContracts compares with,
// so a label changed here must be changed there too. A key it doesn't recognise sorts by name.
QStringList contractSortKeys()
{
    return { QStringLiteral("Tên hợp đồng"), QStringLiteral("Ngày kết thúc"),
        QStringLiteral("Doanh thu hiện tại") };
}

// Returns positions into `contracts` rather than copies, so they are valid only while that list
// stays unchanged. A contract has to pass the search and all three filters; the survivors are then
// sorted. For contracts named "B", "A", "C" with no filter set, ascending name order gives 1, 0,
// 2.
std::vector<int> filterContracts(
    const QList<LinkHopDongModel> &contracts, const ContractFilter &filter)
{
    const QString search = filter.search.toLower();
    std::vector<int> out;
    out.reserve(contracts.size());
    for (int i = 0; i < contracts.size(); ++i) {
        const LinkHopDongModel &c = contracts[i];
        // A contract without a name can't match a search, but an empty search lets it through.
        if (!search.isEmpty() && !(c.tenHopDong && c.tenHopDong->toLower().contains(search)))
            continue;
        // An unset optional is unequal to every string, so a contract without a type is listed
        // only under AllOption. The status and creator tests work the same way.
        if (filter.type != AllOption && c.loaiHinh != filter.type)
            continue;
        if (filter.status != AllOption && c.trangThai != filter.status)
            continue;
        if (filter.creator != AllOption && c.nguoiTao != filter.creator)
            continue;
        out.push_back(i);
    }
    const bool asc = filter.ascending;
    auto byText = [&](auto member) {
        // Descending order swaps the operands instead of negating the result: a negated `<` would
        // be true for equal keys, which breaks the strict ordering std::stable_sort requires.
        // Contracts with equal keys therefore keep their list order in both directions.
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            // A missing text counts as an empty string, so it comes first when ascending and last
            // when descending.
            const QString &x = (contracts[a].*member) ? *(contracts[a].*member) : QString();
            const QString &y = (contracts[b].*member) ? *(contracts[b].*member) : QString();
            return asc ? x < y : y < x;
        });
    };
    if (filter.sortKey == QStringLiteral("Ngày kết thúc")) {
        // The end date is held as text and compared as text, without being parsed into a date.
        byText(&LinkHopDongModel::thoiHanKetthuc);
    } else if (filter.sortKey == QStringLiteral("Doanh thu hiện tại")) {
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            // A missing revenue sorts as 0, level with a contract whose revenue is 0.
            const qint64 x = contracts[a].doanhThuDangThucHien.value_or(0);
            const qint64 y = contracts[b].doanhThuDangThucHien.value_or(0);
            return asc ? x < y : y < x;
        });
    } else {
        byText(&LinkHopDongModel::tenHopDong);
    }
    return out;
}

// ------------------------------------------------------------------ model

ContractListModel::ContractListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// `contracts` is borrowed, not copied. The generation rises when the pointer changes or is null,
// and stays put when only the positions change, so card heights cached by the delegate survive a
// new filter. New contents behind the same pointer would go unnoticed, so the caller passes null
// before it replaces them.
void ContractListModel::setRows(const QList<LinkHopDongModel> *contracts, std::vector<int> shown)
{
    if (contracts != m_contracts || !contracts)
        ++m_generation;
    // Views drop their indexes on a reset, so the pointer and the positions have to change
    // together between the begin and end calls.
    beginResetModel();
    m_contracts = contracts;
    m_shown = std::move(shown);
    endResetModel();
}

// The callback is asked anew on each EditableRole query and its answer isn't cached. While none is
// set, no contract counts as editable.
void ContractListModel::setEditable(std::function<bool(const LinkHopDongModel &)> editable)
{
    m_editable = std::move(editable);
}

int ContractListModel::rowCount(const QModelIndex &parent) const
{
    // Table rows have no children, hence 0 for a valid parent. The null check makes a detached
    // model report no rows even if positions were passed along.
    return parent.isValid() || !m_contracts ? 0 : int(m_shown.size());
}

int ContractListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContractListModel::data(const QModelIndex &index, int role) const
{
    // rowCount() is 0 while no list is set, so this also stops a stale index before contractAt is
    // called.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LinkHopDongModel &c = contractAt(index.row());
    const double revenue = ContractFormat::revenueOf(c);
    const double costs = ContractFormat::_calculateTotalCosts(c);
    const QString na = QStringLiteral("N/A");
    if (role == EditableRole)
        return m_editable && m_editable(c);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Name:
            return c.tenHopDong.value_or(na);
        case Code:
            return c.maKinhDoanh.value_or(na);
        case Workers:
            // Unlike the name or the code, a missing worker count leaves the cell blank instead of
            // showing N/A.
            return c.congNhanDuocCo ? vx::decimalText(*c.congNhanDuocCo) : QString();
        case Type:
            return c.loaiHinh.value_or(na);
        case Status:
            return c.trangThai.value_or(na);
        case Revenue:
            return ContractFormat::_formatCurrency(revenue);
        case Costs:
            return ContractFormat::_formatCurrency(costs);
        case Profit:
            // Profit is derived here and again for its colour below, both from the same two
            // figures: revenue 500 and costs 620 give -120.
            return ContractFormat::_formatCurrency(revenue - costs);
        case Creator:
            return c.nguoiTao.value_or(na);
        case EndDate:
            return ContractFormat::_formatDate(c.thoiHanKetthuc);
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        switch (index.column()) {
        case Workers:
        case Revenue:
            return ContractFormat::Green;
        case Costs:
            return ContractFormat::Orange;
        case Profit:
            return ContractFormat::profitColor(revenue - costs);
        default:
            return {};
        }
    }
    if (role == Qt::FontRole) {
        const int col = index.column();
        if (col == Name || col == Workers || col == Revenue || col == Costs || col == Profit) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        const int col = index.column();
        if (col == Revenue || col == Costs || col == Profit)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole && index.column() == Name)
        return vx::ui::plainToolTip(c.tenHopDong.value_or(na));
    return {};
}

QVariant ContractListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // One entry per column, in the model's column order. A new column needs a heading here and a
    // width in the screen's `widths` array, because both are indexed up to ColumnCount.
    static const char *const headings[] = { "Tên hợp đồng", "Mã KD", "CN Được có", "Loại hình",
        "Trạng thái", "Doanh thu", "Chi phí", "Lợi nhuận", "Người tạo", "Ngày KT", "Thao tác" };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(headings[section])
                                                 : QVariant();
}

// --------------------------------------------------------------- delegate

ContractRowDelegate::ContractRowDelegate(Kind kind, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_kind(kind)
{
}

// Measured from the bottom right corner, so the button stays there however tall the wrapped text
// makes the card. QRect::right() is left + width - 1: a card of 600 by 120 at the origin has right
// 599 and bottom 119, which puts the button at x 555 to 586 and y 75 to 106.
QRect ContractRowDelegate::cardEditRect(const QRect &row)
{
    return QRect(row.right() - 44, row.bottom() - 44, 32, 32);
}

// In a cell whose left edge is 100, this button covers x 106 to 133 and the edit button 140 to
// 167, which leaves six pixels between them. Moving either changes the painted button, its click
// area and its tooltip area together.
QRect ContractRowDelegate::viewButtonRect(const QRect &cell)
{
    return QRect(cell.left() + 6, cell.center().y() - 14, 28, 28);
}

QRect ContractRowDelegate::editButtonRect(const QRect &cell)
{
    return QRect(cell.left() + 40, cell.center().y() - 14, 28, 28);
}

namespace {

// Draws the chip against the right edge of `box`, as wide as the text plus 20 but no wider than
// the box. With a box from 0 to 137 and a text 60 wide, w is 80 and the chip runs from 58 to 137;
// the + 1 makes up for QRect's inclusive right edge. The painter's font, pen and brush stay
// changed, so callers save and restore it.
void paintChip(QPainter *p, const QRect &box, const QString &text, const QColor &colour)
{
    QFont f = p->font();
    f.setPixelSize(12);
    f.setBold(true);
    p->setFont(f);
    const int w = std::min(box.width(), QFontMetrics(f).horizontalAdvance(text) + 20);
    const QRect chip(box.right() - w + 1, box.top(), w, 22);
    p->setPen(Qt::NoPen);
    p->setBrush(vx::ui::tintOf(colour));
    p->drawRoundedRect(chip, 11, 11);
    p->setPen(colour);
    // Eliding to 8 pixels less than the chip keeps a shortened text off the rounded ends.
    p->drawText(
        chip, Qt::AlignCenter, QFontMetrics(f).elidedText(text, Qt::ElideRight, chip.width() - 8));
}

// Leaves the pen, brush and font changed, like paintChip. Bold is switched off explicitly because
// on a card the status chip is painted first with a bold font.
void paintIconButton(QPainter *p, const QRect &box, const QString &glyph, const QColor &colour)
{
    p->setPen(Qt::NoPen);
    p->setBrush(vx::ui::tintOf(colour, 0.12));
    p->drawEllipse(box);
    QFont f = p->font();
    f.setPixelSize(15);
    f.setBold(false);
    p->setFont(f);
    p->setPen(colour);
    p->drawText(box, Qt::AlignCenter, glyph);
}

} // namespace

// Cards are painted whole by paintCard. In the table only the status and action cells are drawn by
// hand, each within its own save and restore; the other columns go through the base class, which
// takes text, font and colour from the model's roles.
void ContractRowDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_kind == Kind::ListCard) {
        paintCard(painter, option, index);
        return;
    }
    // The cast is unchecked: the view has to use a ContractListModel directly, since a proxy model
    // in between would make this pointer wrong.
    const auto *model = static_cast<const ContractListModel *>(index.model());
    if (index.column() == ContractListModel::Status) {
        const LinkHopDongModel &c = model->contractAt(index.row());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Centres the 22 pixel chip in the row's height: a row of 48 puts it 13 pixels below the
        // top.
        const QRect box = option.rect.adjusted(4, (option.rect.height() - 22) / 2, -4, 0);
        // The chip sits at the right end of its box, so the cap of 140 stops it from drifting away
        // to the right when the column is widened.
        paintChip(painter, QRect(box.left(), box.top(), std::min(box.width(), 140), 22),
            c.trangThai.value_or(QStringLiteral("N/A")),
            ContractFormat::_getStatusColor(c.trangThai));
        painter->restore();
        return;
    }
    if (index.column() == ContractListModel::Actions) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        paintIconButton(
            painter, viewButtonRect(option.rect), QStringLiteral("👁"), ContractFormat::Accent);
        // Clicks and tooltips ask the same role, so the edit button responds exactly where it is
        // painted.
        if (index.data(ContractListModel::EditableRole).toBool())
            paintIconButton(
                painter, editButtonRect(option.rect), QStringLiteral("✎"), ContractFormat::Accent);
        painter->restore();
        return;
    }
    QStyleOptionViewItem opt(option);
    if (index.column() == ContractListModel::Name) {
        opt.textElideMode = Qt::ElideRight;
        opt.features |= QStyleOptionViewItem::WrapText;
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

namespace {

// The card's text lines: the title, then the detail lines, each wrapping
// within the text column.
struct CardLine {
    QString text;
    QColor colour;
    bool bold;
    int pixelSize;
};

// Both the measuring in cardHeightFor and the painting in paintCard go through this list, so a
// line added here makes the card taller by itself. The order here is the order on the card.
std::vector<CardLine> cardLines(const LinkHopDongModel &c)
{
    const QColor grey(0x61, 0x61, 0x61);
    const double revenue = ContractFormat::revenueOf(c);
    const double profit = revenue - ContractFormat::_calculateTotalCosts(c);
    std::vector<CardLine> lines {
        { c.tenHopDong.value_or(QStringLiteral("Không có tên")), QColor(0x21, 0x21, 0x21), true,
            15 },
        { QStringLiteral("Địa chỉ: ") + c.diaChi.value_or(QStringLiteral("N/A")), grey, false, 13 },
        { QStringLiteral("Doanh thu: ") + ContractFormat::_formatCurrency(revenue), grey, false,
            13 },
        { QStringLiteral("Lợi nhuận: ") + ContractFormat::_formatCurrency(profit),
            ContractFormat::profitColor(profit), true, 13 },
    };
    // The type and creator lines appear only when their value is set, so cards can differ in
    // height even when nothing wraps.
    if (c.loaiHinh)
        lines.push_back({ QStringLiteral("Loại: ") + *c.loaiHinh, grey, false, 13 });
    if (c.nguoiTao)
        lines.push_back({ QStringLiteral("Người tạo: ") + *c.nguoiTao, grey, false, 13 });
    return lines;
}

// Measuring and painting both take their font from here; with two different fonts the lines would
// break in other places than the height was computed for.
QFont cardFont(const QFont &base, const CardLine &line)
{
    QFont f = base;
    f.setPixelSize(line.pixelSize);
    f.setBold(line.bold);
    return f;
}

// cardHeightFor and paintCard step down the card with the same top and gap values, so these can be
// changed here without the two drifting apart.
constexpr int CardTop = 10;
constexpr int CardBottom = 10;
constexpr int CardLineGap = 2;
constexpr int CardTextLeft = 68; // after the badge
constexpr int CardRightColumn = 160; // chip, end date and edit button

// A row of 600 leaves 600 - 160 - 68 = 372 pixels for the text. Rows narrower than 268 get the
// floor of 40, which keeps the wrapping width positive; the text may then run under the right
// column.
int cardTextWidth(int rowWidth)
{
    return std::max(40, rowWidth - CardRightColumn - CardTextLeft);
}

// Lays `text` out in lines of at most `width`, breaking at word boundaries
// (or inside a word longer than a line); draws it when a painter is given.
int wrapText(const QString &text, const QFont &font, int width, QPainter *p = nullptr,
    QPoint at = {})
{
    const QFontMetrics fm(font);
    // Text that fits on one line and has no line break skips the costlier layout. This branch has
    // to return the height it draws with, as the layout branch does, because callers place the
    // next line by it.
    if (!text.contains(QLatin1Char('\n')) && fm.horizontalAdvance(text) <= width) {
        if (p)
            p->drawText(QRect(at.x(), at.y(), width, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                text);
        return fm.height();
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // createLine returns an invalid line once the text is used up, which ends the loop. The width
    // must be set before the height is read, since it decides where the line breaks.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Drawing uses the very layout that was measured, so the breaks on screen match the returned
    // height.
    if (p)
        layout.draw(p, at);
    // Rounded up so that a fraction isn't cut off: 34.4 becomes 35.
    return int(std::ceil(y));
}

// Walks the lines as paintCard does, but without a painter. Four unwrapped lines of 16 pixels give
// 10 + 4 * (16 + 2) = 82, and the bottom margin makes 92; CardMinHeight applies when that is
// larger.
int cardHeightFor(const LinkHopDongModel &c, const QFont &base, int rowWidth)
{
    const int width = cardTextWidth(rowWidth);
    int y = CardTop;
    for (const CardLine &line : cardLines(c))
        y += wrapText(line.text, cardFont(base, line), width) + CardLineGap;
    return std::max(ContractRowDelegate::CardMinHeight, y + CardBottom);
}

} // namespace

// Tries 11, 10, 9 and 8 pixels and stops at the first size at which the code fits. If none fits,
// the font stays at 8 and badgeText shortens the code.
QFont ContractRowDelegate::badgeFont(const QFont &base, const QString &code)
{
    QFont f = base;
    f.setBold(true);
    for (int size = 11; size >= 8; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(code) <= BadgeTextWidth)
            break;
    }
    return f;
}

// `font` should be the one badgeFont returned for the same code, because the width is measured
// with it. A code that fits comes back unchanged.
QString ContractRowDelegate::badgeText(const QFont &font, const QString &code)
{
    return QFontMetrics(font).elidedText(code, Qt::ElideRight, BadgeTextWidth);
}

// Follows the geometry that sizeHint reserved through cardHeightFor; a change to the vertical
// steps here needs the same change there, or the text runs past the card.
void ContractRowDelegate::paintCard(
    QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const ContractListModel *>(index.model());
    const LinkHopDongModel &c = model->contractAt(index.row());
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(r, Qt::white);
    p->setPen(QColor(0xE0, 0xE0, 0xE0));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    // The badge: the business code, else the position.
    const QRect badge(r.left() + 12, r.top() + 12, BadgeSize, BadgeSize);
    p->setPen(Qt::NoPen);
    p->setBrush(ContractFormat::Accent);
    p->drawEllipse(badge);
    // The fallback number is the place among the rows shown, counted from 1, so it changes with
    // the filter and the sort order.
    const QString code = c.maKinhDoanh.value_or(QString::number(index.row() + 1));
    // Splits the space beside the text width evenly, so the letters stay centred inside the
    // circle.
    const int side = (BadgeSize - BadgeTextWidth) / 2;
    const QFont badgeLetters = badgeFont(option.font, code);
    p->setFont(badgeLetters);
    p->setPen(Qt::white);
    p->drawText(
        badge.adjusted(side, 0, -side, 0), Qt::AlignCenter, badgeText(badgeLetters, code));

    // Every line in full, wrapping within the text column.
    const int width = cardTextWidth(r.width());
    int y = r.top() + CardTop;
    for (const CardLine &line : cardLines(c)) {
        const QFont lf = cardFont(option.font, line);
        p->setFont(lf);
        p->setPen(line.colour);
        // wrapText returns the height it used, so a title of two lines pushes the following lines
        // down.
        y += wrapText(line.text, lf, width, p, QPoint(r.left() + CardTextLeft, y)) + CardLineGap;
    }

    // On a card 600 wide this box runs from x 449 to 586. It starts right of the text column,
    // which ends before 440, and shares its right edge with the date and the edit button.
    paintChip(p, QRect(r.right() - 150, r.top() + 12, 138, 22),
        c.trangThai.value_or(QStringLiteral("N/A")), ContractFormat::_getStatusColor(c.trangThai));
    if (c.thoiHanKetthuc) {
        QFont f = option.font;
        f.setPixelSize(11);
        p->setFont(f);
        p->setPen(QColor(0x75, 0x75, 0x75));
        p->drawText(QRect(r.right() - 150, r.top() + 38, 138, 16),
            Qt::AlignRight | Qt::AlignVCenter, ContractFormat::_formatDate(c.thoiHanKetthuc));
    }
    if (index.data(ContractListModel::EditableRole).toBool())
        paintIconButton(p, cardEditRect(r), QStringLiteral("✎"), ContractFormat::Accent);
    p->restore();
}

// For cards this is the wrapped height, cached because views ask for it often and measuring lays
// out every line. Table cells take the base class's hint, raised to the minimums below.
QSize ContractRowDelegate::sizeHint(
    const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_kind == Kind::ListCard) {
        // The height follows the wrapped lines at the view's width; it is
        // kept per contract until the rows or the width change.
        const auto *model = static_cast<const ContractListModel *>(index.model());
        // The layout asks without a rectangle: the cards are as wide as the view.
        const auto *view = qobject_cast<const QAbstractItemView *>(parent());
        // Falls back from the option's width to the viewport's, and to 600 while the view has no
        // width yet. The parent has to be the view for the second step to work.
        const int width = option.rect.width() > 0 ? option.rect.width()
            : view && view->viewport()->width() > 0 ? view->viewport()->width()
                                                     : 600;
        // Heights hold for one width and one loaded list. After a reload the same source position
        // can mean another contract, so a new generation empties the whole cache.
        if (width != m_heightsWidth || model->generation() != m_heightsGeneration) {
            m_heights.clear();
            m_heightsWidth = width;
            m_heightsGeneration = model->generation();
        }
        // Keyed by the position in the full list, not by the row shown, so filtering and sorting
        // reuse heights already measured.
        const int source = model->sourceRow(index.row());
        auto found = m_heights.constFind(source);
        if (found == m_heights.cend())
            found = m_heights.insert(
                source, cardHeightFor(model->contractAt(index.row()), option.font, width));
        return QSize(width, *found);
    }
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // 48 equals the table's default row height. The action column's 80 leaves room for both
    // buttons, which end 68 pixels from the cell's left edge.
    s.setHeight(std::max(s.height(), 48));
    if (index.column() == ContractListModel::Actions)
        s.setWidth(std::max(s.width(), 80));
    if (index.column() == ContractListModel::Status)
        s.setWidth(std::max(s.width(), 120));
    return s;
}

// Tooltips for painted buttons need this override, as there are no child widgets to carry them. A
// button's tip comes first; elsewhere in the table the base class shows the model's ToolTipRole,
// which is set for the name column.
bool ContractRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipAt(option.rect, event->pos(), index);
    if (!tip.isEmpty()) {
        QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
        return true;
    }
    // Away from the buttons, any tip still open is hidden. Returning true ends the handling here,
    // so the base class isn't asked.
    if (m_kind == Kind::ListCard || index.column() == ContractListModel::Actions) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// Uses the rectangles that painting and editorEvent use. An empty result means there is no button
// at `at`; the edit button yields a tip only for editable contracts, since it isn't drawn for the
// others.
QString ContractRowDelegate::toolTipAt(
    const QRect &rect, const QPoint &at, const QModelIndex &index) const
{
    const bool editable = index.data(ContractListModel::EditableRole).toBool();
    if (m_kind == Kind::ListCard)
        return editable && cardEditRect(rect).contains(at) ? QStringLiteral("Chỉnh sửa") : QString();
    if (index.column() != ContractListModel::Actions)
        return {};
    if (viewButtonRect(rect).contains(at))
        return QStringLiteral("Xem chi tiết");
    if (editable && editButtonRect(rect).contains(at))
        return QStringLiteral("Chỉnh sửa");
    return {};
}

// Turns a left button release into a detailsRequested or editRequested signal carrying the shown
// row, not the position in the full list. Other mouse buttons are left unhandled, and true means
// the click has been used up.
bool ContractRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
    const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The event position and option.rect are both in viewport coordinates, so they can be compared
    // without mapping.
    const QPoint at = mouse->position().toPoint();
    const bool editable = index.data(ContractListModel::EditableRole).toBool();
    // The whole card opens the details except the edit button. Where the contract isn't editable,
    // that corner opens the details too.
    if (m_kind == Kind::ListCard) {
        if (editable && cardEditRect(option.rect).contains(at))
            Q_EMIT editRequested(index.row());
        else
            Q_EMIT detailsRequested(index.row());
        return true;
    }
    if (index.column() != ContractListModel::Actions) {
        Q_EMIT detailsRequested(index.row());
        return true;
    }
    // A click in this column that misses both buttons does nothing, yet it still counts as
    // handled.
    if (viewButtonRect(option.rect).contains(at))
        Q_EMIT detailsRequested(index.row());
    else if (editable && editButtonRect(option.rect).contains(at))
        Q_EMIT editRequested(index.row());
    return true;
}

// Sets up a list that doesn't scroll by itself: it asks for the full height of its cards, and the
// page's scroll area around it does the scrolling. Turning a scroll bar back on would give the
// page two competing ones.
ContractCardList::ContractCardList(QWidget *parent)
    : QListView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust); // a new width re-wraps the cards
    // Fixed makes the layout use the height from sizeHint() as it stands, neither stretching nor
    // squeezing the list.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The content height is the one stored by updateGeometries, plus the frame at the top and at the
// bottom. minimumSizeHint returns the same height, so a small window can't squeeze the cards.
QSize ContractCardList::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), m_contentHeight + 2 * frameWidth());
}

QSize ContractCardList::minimumSizeHint() const
{
    return QSize(QListView::minimumSizeHint().width(), m_contentHeight + 2 * frameWidth());
}

// Qt calls this after the items have been laid out, so contentsSize() is current once the base
// class has run. The parent layout is told only when the height differs from the stored one;
// without that test each relayout would ask for another.
void ContractCardList::updateGeometries()
{
    QListView::updateGeometries();
    // With no model or no rows the height is forced to 0, so an empty list takes up no space.
    const int height = model() && model()->rowCount() > 0 ? contentsSize().height() : 0;
    if (height != m_contentHeight) {
        m_contentHeight = height;
        updateGeometry();
    }
}

void ContractCardList::wheelEvent(QWheelEvent *event)
{
    event->ignore(); // the page's column scrolls
}

} // namespace vx::contracts

// ------------------------------------------------------------------ screen

namespace {

// Returns the frame and, through `body`, the layout to fill; adding the frame to the page is left
// to the caller. The style selects by object name so that frames and labels inside the card don't
// pick up its border.
QFrame *thangCard(QWidget *parent, QVBoxLayout **body)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("thangCard"));
    card->setStyleSheet(QStringLiteral(
        "QFrame#thangCard { background: white; border: 1px solid #E0E0E0; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    *body = layout;
    return card;
}

QLabel *thangHeading(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: #024965;"));
    return label;
}

// Places one tile in row 0 of the grid and returns only its value label, which stays empty until
// refreshSummary fills it. The icon and the caption don't change afterwards, so no pointer to them
// is kept.
QLabel *thangTile(QGridLayout *grid, int column, const QString &icon, const QString &label,
    const QColor &colour, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("thangTile"));
    tile->setStyleSheet(
        QStringLiteral("QFrame#thangTile { background: rgba(%1, %2, %3, 30); border-radius: 8px; }")
            .arg(colour.red())
            .arg(colour.green())
            .arg(colour.blue()));
    auto *t = new QVBoxLayout(tile);
    auto *glyph = vx::ui::plainLabel(icon, tile);
    glyph->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(colour.name()));
    t->addWidget(glyph);
    auto *name = vx::ui::plainLabel(label, tile);
    name->setStyleSheet(QStringLiteral("color: #555; font-size: 12px;"));
    t->addWidget(name);
    auto *value = vx::ui::plainLabel({}, tile);
    value->setStyleSheet(
        QStringLiteral("font-size: 15px; font-weight: bold; color: %1;").arg(colour.name()));
    t->addWidget(value);
    grid->addWidget(tile, 0, column);
    return value;
}

// Adds a caption above an empty combo box to `row` and returns the box for the caller to fill.
QComboBox *thangFilterBox(QHBoxLayout *row, const QString &label, QWidget *parent)
{
    auto *column = new QVBoxLayout;
    auto *name = vx::ui::plainLabel(label, parent);
    name->setStyleSheet(QStringLiteral("color: #555; font-size: 12px;"));
    column->addWidget(name);
    auto *box = new QComboBox(parent);
    box->setMinimumWidth(150);
    column->addWidget(box);
    row->addLayout(column);
    return box;
}

} // namespace

// Builds all widgets first, then connects their signals, then calls refreshSummary and showBody,
// which touch nearly all of the widgets and would meet unset pointers if called earlier. The
// contracts themselves arrive later, through the load queued at the end.
HDThangScreen::HDThangScreen(QString period, QString username, QString userRole,
    QString currentPeriod, QString nextPeriod, QWidget *parent)
    : QWidget(parent)
    , m_period(std::move(period))
    , m_username(std::move(username))
    , m_userRole(std::move(userRole))
    , m_currentPeriod(std::move(currentPeriod))
    , m_nextPeriod(std::move(nextPeriod))
{
    setObjectName(QStringLiteral("HDThangScreen"));
    const QString shownPeriod = ContractFormat::_formatPeriod(m_period);
    QBoxLayout *body = nullptr;
    auto *header
        = vx::ui::addPageHeader(this, QStringLiteral("Hợp đồng tháng ") + shownPeriod, &body);
    header->ensurePolished();
    header->setColors(ContractFormat::Accent, Qt::white);

    m_body = new QStackedWidget(this);
    body->addWidget(m_body, 1);
    const vx::contracts::StateViews views = vx::contracts::addStateViews(m_body,
        { QStringLiteral("thangErrorView"), QStringLiteral("thangErrorText"),
            QStringLiteral("thangRetry"), QString() });
    m_busy = views.busy;
    m_errorView = views.error;
    m_errorLabel = views.errorText;
    // A click handler can't await the load, so the task is detached. Its outcome reaches the user
    // through the pages that showBody selects.
    connect(views.retry, &QPushButton::clicked, this,
        [this] { vx::detach(_loadContractsForPeriod()); });

    // One scrolling column; the contracts card takes what height is left,
    // and on a small window the column scrolls instead of squeezing it.
    auto *scroll = new QScrollArea(m_body);
    scroll->setObjectName(QStringLiteral("thangContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("thangColumn"));
    inner->setAttribute(Qt::WA_StyledBackground, true);
    inner->setStyleSheet(QStringLiteral("#thangColumn { background: #F5F7FA; }"));
    scroll->setWidget(inner);
    m_content = scroll;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    m_body->addWidget(m_content);

    // Summary.
    QVBoxLayout *card = nullptr;
    column->addWidget(thangCard(inner, &card));
    card->addWidget(thangHeading(QStringLiteral("Tổng quan tháng ") + shownPeriod, inner));
    auto *tiles = new QGridLayout;
    m_countTile = thangTile(
        tiles, 0, QStringLiteral("📄"), QStringLiteral("Số hợp đồng"), ContractFormat::Blue, inner);
    m_revenueTile = thangTile(tiles, 1, QStringLiteral("💰"), QStringLiteral("Tổng doanh thu"),
        ContractFormat::Green, inner);
    m_costsTile = thangTile(tiles, 2, QStringLiteral("🧾"), QStringLiteral("Tổng chi phí"),
        ContractFormat::Orange, inner);
    m_profitTile = thangTile(tiles, 3, QStringLiteral("📈"), QStringLiteral("Lợi nhuận ròng"),
        ContractFormat::Green, inner);
    m_countTile->setObjectName(QStringLiteral("thangCountTile"));
    m_revenueTile->setObjectName(QStringLiteral("thangRevenueTile"));
    m_costsTile->setObjectName(QStringLiteral("thangCostsTile"));
    m_profitTile->setObjectName(QStringLiteral("thangProfitTile"));
    card->addLayout(tiles);

    // Search and filters.
    column->addWidget(thangCard(inner, &card));
    auto *top = new QHBoxLayout;
    top->addWidget(thangHeading(QStringLiteral("Tìm kiếm và lọc"), inner), 1);
    auto *add = new QPushButton(QStringLiteral("Thêm mới"), inner);
    add->setObjectName(QStringLiteral("thangAdd"));
    add->setStyleSheet(
        QStringLiteral("QPushButton { background: #024965; color: white; border: none;"
                       " border-radius: 6px; padding: 6px 14px; font-weight: bold; }"));
    connect(add, &QPushButton::clicked, this, &HDThangScreen::_navigateToNewContract);
    top->addWidget(add);
    card->addLayout(top);
    m_search = new QLineEdit(inner);
    m_search->setObjectName(QStringLiteral("thangSearch"));
    m_search->setPlaceholderText(QStringLiteral("Tìm kiếm theo tên hợp đồng..."));
    m_search->setClearButtonEnabled(true);
    QAction *searchIcon = m_search->addAction(
        QIcon(QStringLiteral(":/assets/contracts_icons/search.svg")), QLineEdit::LeadingPosition);
    searchIcon->setObjectName(QStringLiteral("thangSearchIcon"));
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; padding: 6px; border: 1px solid #BDBDBD;"
                       " border-radius: 6px; }"));
    card->addWidget(m_search);
    auto *filterArea = new QScrollArea(inner);
    filterArea->setFrameShape(QFrame::NoFrame);
    filterArea->setWidgetResizable(true);
    filterArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filterArea->setObjectName(QStringLiteral("thangFilters"));
    filterArea->viewport()->setAutoFillBackground(false);
    auto *filterRowHost = new QWidget(filterArea);
    filterRowHost->setObjectName(QStringLiteral("thangFiltersRow"));
    filterArea->setStyleSheet(
        QStringLiteral("#thangFilters, #thangFiltersRow { background: transparent; }"));
    auto *filters = new QHBoxLayout(filterRowHost);
    filters->setContentsMargins(0, 0, 0, 0);
    m_typeBox = thangFilterBox(filters, QStringLiteral("Loại hình"), filterRowHost);
    m_statusBox = thangFilterBox(filters, QStringLiteral("Trạng thái"), filterRowHost);
    m_creatorBox = thangFilterBox(filters, QStringLiteral("Người tạo"), filterRowHost);
    m_sortBox = thangFilterBox(filters, QStringLiteral("Sắp xếp"), filterRowHost);
    // The sort keys are fixed, so this box is filled once, before its signal is connected. The
    // other three boxes are refilled by each load.
    m_sortBox->addItems(vx::contracts::contractSortKeys());
    m_direction = new QToolButton(filterRowHost);
    m_direction->setObjectName(QStringLiteral("thangDirection"));
    filters->addWidget(m_direction, 0, Qt::AlignBottom);
    filters->addStretch(1);
    filterArea->setWidget(filterRowHost);
    // Room for the row and, on a narrow window, the scroll bar under it.
    filterArea->setFixedHeight(filterRowHost->sizeHint().height() + 4
        + filterArea->horizontalScrollBar()->sizeHint().height());
    card->addWidget(filterArea);

    // The contracts.
    auto *listCard = thangCard(inner, &card);
    column->addWidget(listCard, 1);
    auto *heading = new QHBoxLayout;
    m_listHeading = thangHeading(QString(), inner);
    m_listHeading->setObjectName(QStringLiteral("thangListHeading"));
    heading->addWidget(m_listHeading, 1);
    m_listButton = new QToolButton(inner);
    m_listButton->setObjectName(QStringLiteral("thangListMode"));
    m_listButton->setText(QStringLiteral("☰"));
    m_listButton->setToolTip(QStringLiteral("Chế độ danh sách"));
    m_tableButton = new QToolButton(inner);
    m_tableButton->setObjectName(QStringLiteral("thangTableMode"));
    m_tableButton->setText(QStringLiteral("▦"));
    m_tableButton->setToolTip(QStringLiteral("Chế độ bảng"));
    connect(m_listButton, &QToolButton::clicked, this, [this] { setTableView(false); });
    connect(m_tableButton, &QToolButton::clicked, this, [this] { setTableView(true); });
    heading->addWidget(m_listButton);
    heading->addWidget(m_tableButton);
    card->addLayout(heading);

    m_model = new ContractListModel(this);
    // Without positions the model has no rows, so both views stay empty until _applyFilters passes
    // some in.
    m_model->setRows(&m_periodContracts, {});
    // Painting, clicks and tooltips reach this rule through EditableRole, and the details dialog
    // asks the same _canEditContract.
    m_model->setEditable([this](const LinkHopDongModel &c) { return _canEditContract(c); });
    m_views = new QStackedWidget(inner);
    m_empty = vx::ui::plainLabel({}, m_views);
    m_empty->setObjectName(QStringLiteral("thangEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px;"));
    m_views->addWidget(m_empty);
    m_list = new vx::contracts::ContractCardList(m_views);
    m_list->setObjectName(QStringLiteral("thangList"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    // The list must be the delegate's parent, because sizeHint casts the parent to a view to learn
    // the viewport's width.
    auto *cards = new ContractRowDelegate(ContractRowDelegate::Kind::ListCard, m_list);
    m_list->setItemDelegate(cards);
    m_views->addWidget(m_list);
    m_table = new QTableView(m_views);
    m_table->setObjectName(QStringLiteral("thangTable"));
    m_table->setModel(m_model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(48);
    m_table->setWordWrap(true);
    auto *cells = new ContractRowDelegate(ContractRowDelegate::Kind::TableCell, m_table);
    m_table->setItemDelegate(cells);
    const int widths[] = { 220, 90, 90, 120, 130, 140, 140, 140, 110, 100, 90 };
    // Runs up to ColumnCount, so `widths` needs an entry for each column.
    for (int i = 0; i < ContractListModel::ColumnCount; ++i)
        m_table->setColumnWidth(i, widths[i]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_views->addWidget(m_table);
    m_table->setMinimumHeight(320);
    card->addWidget(m_views, 1);
    // Both delegates report a shown row, which contractAt turns into the contract, so cards and
    // table cells lead to the same handlers.
    for (ContractRowDelegate *d : { cards, cells }) {
        connect(d, &ContractRowDelegate::detailsRequested, this,
            [this](int row) { _showContractDetails(m_model->contractAt(row)); });
        connect(d, &ContractRowDelegate::editRequested, this,
            [this](int row) { _navigateToEditContract(m_model->contractAt(row)); });
    }

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter.search = text;
        _applyFilters();
    });
    // Writes the chosen text straight into one member of the filter and filters again. The
    // m_filling test is needed because clearing and refilling a box emits currentTextChanged too,
    // which would overwrite the user's choice during a load.
    auto onChoice = [this](QComboBox *box, QString ContractFilter::*member) {
        connect(box, &QComboBox::currentTextChanged, this, [this, member](const QString &text) {
            if (m_filling)
                return;
            m_filter.*member = text;
            _applyFilters();
        });
    };
    onChoice(m_typeBox, &ContractFilter::type);
    onChoice(m_statusBox, &ContractFilter::status);
    onChoice(m_creatorBox, &ContractFilter::creator);
    onChoice(m_sortBox, &ContractFilter::sortKey);
    connect(m_direction, &QToolButton::clicked, this, [this] {
        m_filter.ascending = !m_filter.ascending;
        _applyFilters();
    });

    fillOptions(m_typeBox, m_typeOptions, m_filter.type);
    fillOptions(m_statusBox, m_statusOptions, m_filter.status);
    fillOptions(m_creatorBox, m_creatorOptions, m_filter.creator);
    // Calls refreshSummary, so the tiles, the headings, the direction button and all three pages
    // of m_views have to exist by now.
    setTableView(false);
    qCInfo(lcContracts).noquote() << "HDThangScreen: period" << m_period << "user" << m_username
                                  << "role" << m_userRole;
    refreshSummary();
    showBody();
    // Loaded once the page is on its way to the screen, not while it is made.
    QTimer::singleShot(0, this, [this] { vx::detach(_loadContractsForPeriod()); });
}

HDThangScreen::~HDThangScreen()
{
    // The views go before the rows they show.
    m_model->setRows(nullptr, {});
}

// Copies the contracts out in the order shown, so the result stays valid after a reload.
QList<LinkHopDongModel> HDThangScreen::shownContracts() const
{
    QList<LinkHopDongModel> out;
    out.reserve(qsizetype(m_shown.size()));
    for (int i : m_shown)
        out.append(m_periodContracts[i]);
    return out;
}

QWidget *HDThangScreen::currentBody() const
{
    return m_body->currentWidget();
}

// Loading comes before an error, and an error before the content. Callers set m_loading and
// m_error first and call this afterwards; the label is updated in each state, so an old message is
// cleared as well.
void HDThangScreen::showBody()
{
    if (m_loading)
        m_body->setCurrentWidget(m_busy);
    else if (!m_error.isEmpty())
        m_body->setCurrentWidget(m_errorView);
    else
        m_body->setCurrentWidget(m_content);
    m_errorLabel->setText(m_error);
}

// Stores the mode and restyles the two buttons. The page itself is switched by refreshSummary,
// because an empty result has to show the note in either mode.
void HDThangScreen::setTableView(bool on)
{
    m_tableView = on;
    const QString active
        = QStringLiteral("QToolButton { color: #024965; font-size: 20px; border: none; }");
    const QString idle
        = QStringLiteral("QToolButton { color: #9E9E9E; font-size: 20px; border: none; }");
    m_listButton->setStyleSheet(on ? idle : active);
    m_tableButton->setStyleSheet(on ? active : idle);
    refreshSummary();
}

// m_filling keeps the signals sent by clear() and addItems() away from m_filter. When `selected`
// isn't among the options, indexOf gives -1 and the box shows its first entry.
void HDThangScreen::fillOptions(QComboBox *box, const QStringList &options, const QString &selected)
{
    m_filling = true;
    box->clear();
    box->addItems(options);
    // A selection that no longer exists keeps filtering, as it did before.
    box->setCurrentIndex(std::max(0, int(options.indexOf(selected))));
    m_filling = false;
}

// Brings everything that depends on the filter result, the totals or the sort direction up to
// date, including the page shown. The money tiles cover the whole period, not the filter: with 5
// of 12 contracts matching, the first tile reads 5/12 while the amounts are still those of all 12.
void HDThangScreen::refreshSummary()
{
    m_countTile->setText(QStringLiteral("%1/%2").arg(m_shown.size()).arg(m_periodContracts.size()));
    m_revenueTile->setText(ContractFormat::_formatCurrency(m_totalRevenue));
    m_costsTile->setText(ContractFormat::_formatCurrency(m_totalCosts));
    m_profitTile->setText(ContractFormat::_formatCurrency(netProfit()));
    // setStyleSheet replaces the label's whole style, so the size and weight given in thangTile
    // have to be repeated here along with the new colour.
    m_profitTile->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold; color: %1;")
                                    .arg(ContractFormat::profitColor(netProfit()).name()));
    m_listHeading->setText(QStringLiteral("Danh sách hợp đồng (%1 hợp đồng)").arg(m_shown.size()));
    m_direction->setText(m_filter.ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
    m_direction->setToolTip(
        m_filter.ascending ? QStringLiteral("Tăng dần") : QStringLiteral("Giảm dần"));
    if (m_shown.empty()) {
        // Tells a period without contracts from a filter that matches none.
        m_empty->setText(m_periodContracts.isEmpty()
                ? QStringLiteral("Không có hợp đồng nào trong tháng này")
                : QStringLiteral("Không tìm thấy hợp đồng phù hợp"));
        m_views->setCurrentWidget(m_empty);
    } else {
        m_views->setCurrentWidget(m_tableView ? static_cast<QWidget *>(m_table) : m_list);
    }
    // Only the page shown counts for the stack's height: the full list must
    // not leave its height behind the table or the empty note.
    for (int i = 0; i < m_views->count(); ++i) {
        QWidget *page = m_views->widget(i);
        const bool shown = page == m_views->currentWidget();
        // Fixed gives the list exactly the height of its cards, while the table and the note may
        // take up spare height.
        const QSizePolicy::Policy vertical = !shown ? QSizePolicy::Ignored
            : page == m_list                        ? QSizePolicy::Fixed
                                                    : QSizePolicy::Preferred;
        page->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Ignored, vertical);
    }
    m_views->updateGeometry();
}

// Fetches all contracts, keeps those of this period and gathers totals and filter options in
// locals, so a failed fetch leaves the previous list untouched. loaded() is emitted after success
// and after failure, but not when the screen was destroyed meanwhile.
QCoro::Task<> HDThangScreen::_loadContractsForPeriod()
{
    // The screen can be destroyed while the fetch is awaited. The pointer becomes null then, so it
    // has to be tested after each await before a member is used.
    QPointer<HDThangScreen> self(this);
    m_loading = true;
    m_error.clear();
    showBody();
    try {
        const QList<LinkHopDongModel> all
            = co_await vx::data::DBHelper::instance().getAllLinkHopDongs();
        if (!self)
            co_return;
        QList<LinkHopDongModel> kept;
        double revenue = 0, costs = 0;
        std::set<QString> types, statuses, creators;
        for (const LinkHopDongModel &c : all) {
            // The contract's `thang` is first reduced to a period, and that has to equal m_period
            // exactly.
            if (ContractFormat::_extractPeriodFromThang(c.thang) != m_period)
                continue;
            kept.append(c);
            revenue += ContractFormat::revenueOf(c);
            costs += ContractFormat::_calculateTotalCosts(c);
            // Pairs each field with its set. Unset and empty values don't become options, and the
            // sets drop duplicates and sort: "B", "A", "B" yields "A", "B".
            for (auto [value, set] : { std::pair { &c.loaiHinh, &types },
                     std::pair { &c.trangThai, &statuses }, std::pair { &c.nguoiTao, &creators } })
                if (*value && !(*value)->isEmpty())
                    set->insert(**value);
        }
        auto options = [](const std::set<QString> &values) {
            QStringList out { vx::contracts::AllOption };
            for (const QString &v : values) // QString's order: code units, no collation
                out << v;
            return out;
        };
        // The model still points at m_periodContracts, so it is detached before the list is
        // replaced. Passing null also raises the generation, which makes the delegate measure the
        // new cards afresh.
        m_model->setRows(nullptr, {});
        m_periodContracts = std::move(kept);
        m_shown.clear();
        m_totalRevenue = revenue;
        m_totalCosts = costs;
        m_typeOptions = options(types);
        m_statusOptions = options(statuses);
        m_creatorOptions = options(creators);
        // The options are rebuilt while m_filter keeps the current choices, and _applyFilters
        // below uses these on the new list.
        fillOptions(m_typeBox, m_typeOptions, m_filter.type);
        fillOptions(m_statusBox, m_statusOptions, m_filter.status);
        fillOptions(m_creatorBox, m_creatorOptions, m_filter.creator);
        m_loading = false;
    } catch (...) {
        // Describing and logging the error uses no member of the screen, so both can happen before
        // the check that it still exists.
        const QString failure = vx::describeError(std::current_exception());
        qCWarning(lcContracts).noquote() << "Error loading the period's contracts:" << failure;
        if (!self)
            co_return;
        m_error = QStringLiteral("Lỗi khi tải dữ liệu: ") + failure;
        m_loading = false;
        showBody();
        Q_EMIT loaded();
        co_return;
    }
    // Filtering comes before showBody so that the content page appears with its rows in place, and
    // loaded() comes last so that its receivers see the finished state.
    _applyFilters();
    showBody();
    Q_EMIT loaded();
}

// m_shown stays here for the counts and shownContracts, and the model gets its own copy. The list
// pointer is unchanged after the first call following a load, so the cached card heights are kept.
void HDThangScreen::_applyFilters()
{
    m_shown = vx::contracts::filterContracts(m_periodContracts, m_filter);
    m_model->setRows(&m_periodContracts, m_shown);
    refreshSummary();
}

bool HDThangScreen::_canEditContract(const LinkHopDongModel &contract) const
{
    return ContractFormat::_canEditContract(
        contract, m_username, m_userRole, m_currentPeriod, m_nextPeriod);
}

// The contract is copied into the map, so the editor doesn't depend on a list that a reload
// replaces. Null stands for a new contract: "contract" is then an invalid QVariant and "isEdit" is
// false.
QVariantMap HDThangScreen::editorArguments(const LinkHopDongModel *contract) const
{
    return {
        { QStringLiteral("contract"), contract ? QVariant::fromValue(*contract) : QVariant() },
        { QStringLiteral("isEdit"), contract != nullptr },
        { QStringLiteral("username"), m_username },
        { QStringLiteral("userRole"), m_userRole },
        { QStringLiteral("currentPeriod"), m_currentPeriod },
        { QStringLiteral("nextPeriod"), m_nextPeriod },
        { QStringLiteral("selectedPeriod"), m_period },
    };
}

void HDThangScreen::_navigateToNewContract()
{
    vx::detach(openEditor(editorArguments(nullptr)));
}

// `contract` may refer into m_periodContracts; it is copied into the arguments here, before
// anything can suspend or reload.
void HDThangScreen::_navigateToEditContract(const LinkHopDongModel &contract)
{
    vx::detach(openEditor(editorArguments(&contract)));
}

// Opens the editor, waits for its result and reloads after a save. `arguments` is taken by value
// because the coroutine goes on after its caller has returned and the caller's temporary is gone.
// Without a navigator it ends at once and emits nothing.
QCoro::Task<> HDThangScreen::openEditor(QVariantMap arguments)
{
    QPointer<HDThangScreen> self(this);
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    const vx::RouteHandle route = nav->push(new HDMoiScreen(std::move(arguments)));
    const QVariant result = co_await nav->result(route);
    if (!self)
        co_return;
    // Only a boolean true counts as saved; an invalid result doesn't, and neither does a text
    // "true", although toBool() would accept it.
    const bool saved = result.metaType().id() == QMetaType::Bool && result.toBool();
    if (saved)
        co_await _loadContractsForPeriod();
    // Tested again because the reload suspends as well. editorDone therefore follows the reload's
    // loaded().
    if (self)
        Q_EMIT editorDone(saved);
}

// Whether the dialog may offer editing is decided once, when it opens. Without a navigator no
// dialog is created.
void HDThangScreen::_showContractDetails(const LinkHopDongModel &contract)
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new HDContractDetailDialog(contract, _canEditContract(contract), window());
    // An edit request from the dialog takes the same path as the edit buttons. With `this` as
    // context the connection ends with the screen, even if the dialog is still open.
    connect(dialog, &HDContractDetailDialog::editRequested, this,
        [this](const LinkHopDongModel &c) { _navigateToEditContract(c); });
    nav->showDialog(dialog);
}
