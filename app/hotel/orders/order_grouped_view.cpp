/*
 * Draws the orders of an OrderListController as sections by status, each a header line followed by
 * rows of cards. Data flows one way: rebuild() groups the filtered orders into m_sections,
 * layOutLines() flattens those into m_lines, and painting, hit areas and keyboard all look a line
 * up there. The lines hold positions, not orders, so rebuild() has to run after the filtered
 * orders change, while refresh() is enough for collapse flags and holds. Taps and keys both end in
 * tap(), which either flips a section's collapse flag in the controller or calls m_press with the
 * order.
 */
#include "hotel/orders/order_grouped_view.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <algorithm>
#include <utility>

#include "hotel/orders/order_list_controller.h"

namespace vx::hotel {

using data::DonHangModel;

namespace {

// Sort rank of a status key, lower first. For Xnk, "dự trù" gives 3 and a key outside the list
// gives 999, which puts unlisted statuses after the listed ones; the keys are compared as lower
// case text, so the entries here must be lower case too.
int groupPriority(OrderListKind kind, const QString &key)
{
    QStringList order;
    switch (kind) {
    case OrderListKind::Mine:
        order = {QStringLiteral("gửi"), QStringLiteral("gửi xuất nội bộ"), QStringLiteral("dự trù"),
                 QStringLiteral("chờ duyệt"), QStringLiteral("đã duyệt"), QStringLiteral("đã giao"),
                 QStringLiteral("đã huỷ")};
        break;
    case OrderListKind::Daily:
        return 0; // first met first: the list is already in the user's status order
    case OrderListKind::Xnk:
        order = {QStringLiteral("xnk đặt hàng"), QStringLiteral("xnk đặt hàng đã duyệt"),
                 QStringLiteral("dự trù đã duyệt"), QStringLiteral("dự trù")};
        break;
    }
    const int at = order.indexOf(key);
    return at < 0 ? 999 : at;
}

// Builds the style sheet form of a colour with its alpha as a fraction, for example
// rgba(10,20,30,0.1).
QString groupRgba(QColor c, double alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

QList<OrderGroup> groupOrders(const QList<DonHangModel> &orders, OrderListKind kind)
{
    QList<OrderGroup> groups;
    // Maps a key to its index in `groups`. An index stays good when append() moves the groups in
    // memory, a pointer would not; it no longer fits once the groups are sorted below.
    QHash<QString, int> at;
    for (int i = 0; i < orders.size(); ++i) {
        const DonHangModel &order = orders.at(i);
        // Lower case makes statuses that differ only in case share a section. Only a missing
        // status becomes UnknownStatusKey; an empty one forms a section with an empty key.
        const QString key = order.trangThai ? order.trangThai->toLower() : UnknownStatusKey;
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(groups.size()));
            groups.append({key, {}});
        }
        groups[*it].rows.append(i);
    }
    // The sort must be stable: groups of equal rank, such as all groups of Daily or several
    // unlisted statuses, stay in the order in which their first order was met.
    std::stable_sort(groups.begin(), groups.end(), [kind](const OrderGroup &a, const OrderGroup &b) {
        return groupPriority(kind, a.key) < groupPriority(kind, b.key);
    });
    return groups;
}

// ---- view ---------------------------------------------------------------

namespace {

// Area names of a card line: "c<column>" its upper part, "c<column>b" the
// bar outside its buttons, "c<column>:<kind>" a button; "h" a header.
QString groupedCardArea(int column, const QString &part = {})
{
    // Column 2 gives "c2", "c2b" for the part "b" and "c2:1" for the part ":1". tap() takes these
    // names apart again, so both must change together.
    return QLatin1Char('c') + QString::number(column) + part;
}

} // namespace

OrderGroupedView::OrderGroupedView(OrderListController &list, OrderCard::Press press, QWidget *parent)
    : PaintedRowsView(parent), m_list(list), m_press(std::move(press))
{
    setObjectName(QStringLiteral("groupedOrders"));
    rowTaps = false;

    // The header as the sections showed it: arrow, name, count badge, star.
    m_headerBox = new QWidget(this);
    // The object names are how paintHeader() finds the labels again, and the style sheet it sets
    // selects the box by "#sectionHeader".
    m_headerBox->setObjectName(QStringLiteral("sectionHeader"));
    m_headerBox->setAttribute(Qt::WA_StyledBackground);
    m_headerBox->hide();
    auto *row = new QHBoxLayout(m_headerBox);
    row->setContentsMargins(12, 8, 12, 8);
    auto *arrow = new QLabel(m_headerBox);
    arrow->setObjectName(QStringLiteral("sectionArrow"));
    auto *name = ui::plainLabel(QString(), m_headerBox);
    name->setObjectName(QStringLiteral("sectionName"));
    QFont f = name->font();
    f.setPixelSize(16);
    f.setBold(true);
    name->setFont(f);
    arrow->setFont(f);
    auto *badge = new QLabel(m_headerBox);
    badge->setObjectName(QStringLiteral("sectionBadge"));
    QFont bf = badge->font();
    bf.setPixelSize(12);
    bf.setBold(true);
    badge->setFont(bf);
    auto *star = new QLabel(QStringLiteral("★"), m_headerBox);
    star->setStyleSheet(QStringLiteral("color: #FFC107;"));
    row->addWidget(arrow);
    row->addWidget(name);
    row->addWidget(badge);
    row->addStretch(1);
    row->addWidget(star);

    // The base view works through these callbacks, which look into m_lines when called and so
    // follow each new layout without being set again.
    rowHeight = [this](int line, int) { return lineHeight(line); };
    paintRow = [this](QPainter &p, int line, const QRect &rect, bool) { paintLine(p, line, rect); };
    areas = [this](int line, const QRect &rect) { return lineAreas(line, rect); };
    rowText = [this](int line) {
        const Line &l = m_lines.at(line);
        if (l.first < 0)
            return headerText(m_sections.at(l.section).group.key);
        // A grid row's text is the numbers of its cards, for example "A1, N/A, A3" when the second
        // order has no number.
        QStringList numbers;
        for (int c = 0; c < cardsIn(line); ++c)
            if (const DonHangModel *o = orderIn(line, c))
                numbers << o->soPhieu.value_or(QStringLiteral("N/A"));
        return numbers.join(QStringLiteral(", "));
    };
    connect(this, &PaintedRowsView::tapped, this, &OrderGroupedView::tap);
}

void OrderGroupedView::rebuild(int columns)
{
    // At least one column: layOutLines() steps by this value and would never finish with 0, and
    // cellWidth() divides by it.
    m_columns = std::max(1, columns);
    m_sections.clear();
    for (OrderGroup &group : groupOrders(m_list.filteredOrders(), m_list.kind())) {
        // A key without a stored flag counts as not collapsed, so a status seen for the first time
        // starts open.
        const bool expanded = !m_list.collapsedSections().value(group.key, false);
        m_sections.append({std::move(group), expanded});
    }
    layOutLines();
}

// Keeps the grouping and reads only the collapse flags again. The lines are laid out anew just
// when a flag differs; otherwise a repaint is enough, since each card's face is built afresh while
// painting.
void OrderGroupedView::refresh()
{
    bool changed = false;
    for (Section &section : m_sections) {
        const bool expanded = !m_list.collapsedSections().value(section.group.key, false);
        changed = changed || expanded != section.expanded;
        section.expanded = expanded;
    }
    if (changed)
        layOutLines();
    else
        viewport()->update();
}

// Turns the sections into lines. An open section of 5 orders in 2 columns becomes its header and
// rows starting at 0, 2 and 4; a closed one is its header alone. Scroll position and current line
// are noted first, because replacing the lines would lose them.
void OrderGroupedView::layOutLines()
{
    const int keep = verticalScrollBar()->value();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // A copy, not a reference, since m_lines is cleared next. The section of -1 marks that there
    // was no current line.
    const Line was = current >= 0 && current < m_lines.size() ? m_lines.at(current) : Line {-1, -1};
    m_lines.clear();
    for (int s = 0; s < m_sections.size(); ++s) {
        m_lines.append({s, -1});
        if (!m_sections.at(s).expanded)
            continue;
        for (int first = 0; first < m_sections.at(s).group.rows.size(); first += m_columns)
            m_lines.append({s, first});
    }
    // The cache key holds neither the colour nor the display name, so old drawings are dropped
    // with each layout.
    m_headerShots.clear();
    m_headerHeight = m_headerBox->sizeHint().height();
    setRowCount(int(m_lines.size()));
    // A section opened or closed: the keyboard stays on its header.
    if (was.section >= 0 && was.section < m_sections.size())
        for (int i = 0; i < m_lines.size(); ++i)
            if (m_lines.at(i).section == was.section && (m_lines.at(i).first == was.first || m_lines.at(i).first < 0)) {
                // The header is met before its rows and serves as the fallback. If the former row
                // still exists, the loop goes on to it and stops there.
                setCurrentIndex(model()->index(i, 0));
                if (m_lines.at(i).first == was.first)
                    break;
            }
    // The layout has to run before the scroll value is restored: the scroll bar clamps to its
    // range, which must already fit the new lines, and setting the current index may have
    // scrolled.
    doItemsLayout();
    verticalScrollBar()->setValue(keep);
}

int OrderGroupedView::lineHeight(int line) const
{
    // Each line carries its own spacing, so rows need no gap from the view. A last grid row that
    // also ends the list is OrderCard::Height plus three gaps, and a closed section at the end is
    // the header height plus two.
    if (line < 0 || line >= m_lines.size())
        return 0;
    const Line &l = m_lines.at(line);
    // The gap above each header and each grid row, the gap closing a grid
    // and the margin under the last line.
    int h = Gap + (l.first < 0 ? m_headerHeight : OrderCard::Height);
    // With 5 orders in 2 columns, the row starting at 4 is last because 4 + 2 reaches 5, while the
    // one at 2 gives 4 and is not.
    const bool lastOfGrid = l.first >= 0 && l.first + m_columns >= m_sections.at(l.section).group.rows.size();
    if (lastOfGrid)
        h += Gap;
    if (line == m_lines.size() - 1)
        h += Gap;
    return h;
}

// Takes the outer gap on both sides, then one gap before, between and after the cells. A viewport
// of 800 with 3 columns gives 784, less 32 is 752, so 250 per cell with the remainder left at the
// right. A very narrow viewport still gives 1.
int OrderGroupedView::cellWidth() const
{
    const int body = viewport()->width() - 2 * Gap;
    return std::max(1, (body - Gap * (m_columns + 1)) / m_columns);
}

// Gives 0 for headers and for lines out of range, so callers may pass -1 for "no current line".
// Otherwise it is the columns or what is left of the section: 5 orders in 2 columns leave 1 for
// the row starting at 4.
int OrderGroupedView::cardsIn(int line) const
{
    if (line < 0 || line >= m_lines.size() || m_lines.at(line).first < 0)
        return 0;
    const Line &l = m_lines.at(line);
    return int(std::min<qsizetype>(m_columns, m_sections.at(l.section).group.rows.size() - l.first));
}

// The result points into the controller's filtered orders and must not be kept across a change of
// them. Null means no such card, including a stored position beyond the end when the list has
// shrunk since the last rebuild().
const DonHangModel *OrderGroupedView::orderIn(int line, int column) const
{
    if (column < 0 || column >= cardsIn(line))
        return nullptr;
    const Line &l = m_lines.at(line);
    const int row = m_sections.at(l.section).group.rows.at(l.first + column);
    const QList<DonHangModel> &orders = m_list.filteredOrders();
    return row < orders.size() ? &orders.at(row) : nullptr;
}

QRect OrderGroupedView::headerIn(int, const QRect &rect) const
{
    return QRect(rect.left() + Gap, rect.top() + Gap, rect.width() - 2 * Gap, m_headerHeight);
}

QRect OrderGroupedView::cellIn(int, const QRect &rect, int column) const
{
    const int cell = cellWidth();
    // The first cell starts two gaps in, the outer one and the grid's own. With cells of 250,
    // columns start at 16, 274 and 532.
    return QRect(rect.left() + 2 * Gap + column * (cell + Gap), rect.top() + Gap, cell, OrderCard::Height);
}

// Painting, hit areas and taps all get their face here from the same inputs, which keeps the drawn
// buttons and the tappable ones alike. An order without a number, or a view without a held check,
// is never held.
OrderCard OrderGroupedView::faceOf(const DonHangModel &order) const
{
    const bool held = m_held && order.soPhieu && m_held(*order.soPhieu);
    return OrderCard(m_list, order, m_columns, cellWidth(), font(), held);
}

void OrderGroupedView::paintHeader(QPainter &p, const Section &section, const QRect &box)
{
    const QString key = section.group.key;
    // All that varies between headers of one layout: key, open or closed, count and width. A
    // header that comes to depend on anything else needs it in this key, or an old drawing is
    // shown.
    const QString drawn = key + QLatin1Char('\n') + QString::number(section.expanded) + QLatin1Char('\n')
        + QString::number(section.group.rows.size()) + QLatin1Char('\n') + QString::number(box.width());
    auto shot = m_headerShots.constFind(drawn);
    if (shot == m_headerShots.cend()) {
        const QColor colour = QColor::fromRgba(m_list.statusColor(key));
        const QString ink = QStringLiteral("color: %1;").arg(colour.name());
        m_headerBox->setStyleSheet(
            QStringLiteral("#sectionHeader { background: %1; border-radius: 6px; }").arg(groupRgba(colour, 0.1)));
        auto *arrow = m_headerBox->findChild<QLabel *>(QStringLiteral("sectionArrow"));
        auto *name = m_headerBox->findChild<QLabel *>(QStringLiteral("sectionName"));
        auto *badge = m_headerBox->findChild<QLabel *>(QStringLiteral("sectionBadge"));
        arrow->setText(section.expanded ? QStringLiteral("▼") : QStringLiteral("▶"));
        arrow->setStyleSheet(ink);
        name->setText(headerText(key));
        name->setStyleSheet(ink);
        badge->setText(QString::number(section.group.rows.size()));
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 1px 8px;")
                                 .arg(groupRgba(colour, 0.2))
                             + ink);
        // The box is never shown, so no layout pass would reach it by itself. The layout is
        // invalidated and activated by hand to place the labels for the new texts before
        // rendering.
        m_headerBox->setGeometry(QRect(QPoint(0, 0), box.size()));
        m_headerBox->layout()->invalidate();
        m_headerBox->layout()->activate();
        const qreal ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels and told its ratio, which keeps text sharp on
        // scaled screens while it is still drawn at the box's logical size.
        QPixmap pixmap(box.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        // The window background is left out of the flags, so the pixels outside the rounded
        // corners stay transparent.
        m_headerBox->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
        shot = m_headerShots.insert(drawn, pixmap);
    }
    p.drawPixmap(box.topLeft(), *shot);
}

void OrderGroupedView::paintLine(QPainter &p, int line, const QRect &rect)
{
    if (line < 0 || line >= m_lines.size())
        return;
    const Line &l = m_lines.at(line);
    // The ring needs all three: a key was the last input, the view has the focus and this is the
    // current line. On a grid row it then goes around the card in m_keyColumn.
    const bool keyed = m_keyboardShown && hasFocus() && currentIndex().row() == line;
    QRect ring;
    if (l.first < 0) {
        const QRect box = headerIn(line, rect);
        paintHeader(p, m_sections.at(l.section), box);
        ring = box;
    } else {
        for (int c = 0; c < cardsIn(line); ++c)
            if (const DonHangModel *order = orderIn(line, c)) {
                const QRect cell = cellIn(line, rect, c);
                faceOf(*order).paint(p, cell.topLeft());
                if (c == m_keyColumn)
                    ring = cell;
            }
    }
    if (keyed && ring.isValid()) {
        // Where the keyboard is.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 pixel to each side of its path; moving the path in by 1 keeps the
        // ring inside the card or header and so inside the repainted line.
        p.drawRoundedRect(QRectF(ring).adjusted(1, 1, -1, -1), 8, 8);
        p.restore();
    }
}

// Names the tappable parts of a line. The rectangles of a card face are relative to the card and
// are moved to its cell; a column without an order is skipped while the later ones keep their own
// numbers.
QList<OrderGroupedView::Area> OrderGroupedView::lineAreas(int line, const QRect &rect) const
{
    QList<Area> out;
    if (line < 0 || line >= m_lines.size())
        return out;
    if (m_lines.at(line).first < 0) {
        out.append({QStringLiteral("h"), headerIn(line, rect)});
        return out;
    }
    for (int c = 0; c < cardsIn(line); ++c) {
        const DonHangModel *order = orderIn(line, c);
        if (!order)
            continue;
        const QRect cell = cellIn(line, rect, c);
        const OrderCard face = faceOf(*order);
        const QList<QRect> &buttons = face.buttonRects();
        for (int i = 0; i < face.bar().buttons.size() && i < buttons.size(); ++i) {
            const CardButton &b = face.bar().buttons.at(i);
            // Buttons go in ahead of the bar that surrounds them, so a search from the front meets
            // the button first.
            out.append({groupedCardArea(c, QLatin1Char(':') + QString::number(int(b.kind))),
                        buttons.at(i).translated(cell.topLeft()), b.label});
        }
        out.append({groupedCardArea(c), face.upperRect().translated(cell.topLeft())});
        if (face.bar().shown)
            out.append({groupedCardArea(c, QStringLiteral("b")), face.barRect().translated(cell.topLeft())});
    }
    return out;
}

void OrderGroupedView::tap(int line, const QString &area)
{
    if (line < 0 || line >= m_lines.size())
        return;
    const Line l = m_lines.at(line);
    if (area == QLatin1String("h")) {
        const Section &section = m_sections.at(l.section);
        // The present open state is passed as the new collapsed flag, which toggles the section:
        // an open one becomes collapsed, a closed one opens.
        m_list.setSectionCollapsed(section.group.key, section.expanded);
        return;
    }
    if (!area.startsWith(QLatin1Char('c')) || !m_press)
        return;
    const qsizetype colon = area.indexOf(QLatin1Char(':'));
    // For "c12:3" the colon is at 4, so 3 characters from position 1 would be too many and colon -
    // 1 still counts the "c"; mid() starts after it and toInt() needs digits only.
    const int column = area.mid(1, colon < 0 ? -1 : colon - 1).toInt();
    const DonHangModel *shown = orderIn(line, column);
    if (!shown)
        return;
    // The press may regroup the lines: act on a copy of the order.
    const DonHangModel order = *shown;
    // Without a colon the tap was on the card itself. The bar between the buttons does nothing,
    // and an order without a number can't be opened; no kind tells m_press that the card was
    // meant.
    if (colon < 0) {
        if (!area.endsWith(QLatin1Char('b')) && order.soPhieu)
            m_press(std::nullopt, order);
        return;
    }
    const auto kind = CardButtonKind(area.mid(colon + 1).toInt());
    // The button is looked up again on a fresh face, since a write or a hold may have disabled or
    // removed it after the area was painted.
    const OrderCard face = faceOf(order);
    const CardButton *button = face.bar().find(kind);
    if (button && button->enabled)
        m_press(kind, order);
}

void OrderGroupedView::mousePressEvent(QMouseEvent *event)
{
    // The keyboard's ring shows from a key press to the next press of the mouse.
    if (std::exchange(m_keyboardShown, false))
        viewport()->update();
    PaintedRowsView::mousePressEvent(event);
}

// Left and Right move between the cards of a row and stop at its ends; on a header they go to the
// base view. Enter and Space act like a tap on the header or on the card's upper part, not on its
// buttons. Other keys are left to the list.
void OrderGroupedView::keyPressEvent(QKeyEvent *event)
{
    m_keyboardShown = true;
    const int line = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (cardsIn(line) > 0) {
            const int step = event->key() == Qt::Key_Left ? -1 : 1;
            m_keyColumn = std::clamp(m_keyColumn + step, 0, cardsIn(line) - 1);
            viewport()->update();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (line >= 0) {
            tap(line, m_lines.at(line).first < 0 ? QStringLiteral("h") : groupedCardArea(m_keyColumn));
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QListView::keyPressEvent(event);
    const int now = currentIndex().isValid() ? currentIndex().row() : -1;
    // After a move to a shorter row the column is pulled in: from column 2 to a row of one card
    // gives 0. A header has no cards and leaves it alone, so the column survives crossing one.
    if (cardsIn(now) > 0)
        m_keyColumn = std::min(m_keyColumn, cardsIn(now) - 1);
    viewport()->update();
}

void OrderGroupedView::resizeEvent(QResizeEvent *event)
{
    PaintedRowsView::resizeEvent(event);
    // The width is part of the cache key, so drawings of former widths would only pile up.
    m_headerShots.clear();
}

void OrderGroupedView::focusInEvent(QFocusEvent *event)
{
    PaintedRowsView::focusInEvent(event);
    // The ring depends on the focus, so it has to be drawn or removed now.
    viewport()->update();
}

void OrderGroupedView::focusOutEvent(QFocusEvent *event)
{
    PaintedRowsView::focusOutEvent(event);
    viewport()->update();
}

QStringList OrderGroupedView::sectionKeys() const
{
    QStringList out;
    for (const Section &section : m_sections)
        out << section.group.key;
    return out;
}

// Counts the orders of closed sections too, unlike cardCount(); an unknown key gives 0.
int OrderGroupedView::sectionCount(const QString &key) const
{
    for (const Section &section : m_sections)
        if (section.group.key == key)
            return int(section.group.rows.size());
    return 0;
}

// False also for a key that has no section, so it does not prove that a closed one exists.
bool OrderGroupedView::isExpanded(const QString &key) const
{
    for (const Section &section : m_sections)
        if (section.group.key == key)
            return section.expanded;
    return false;
}

QString OrderGroupedView::headerText(const QString &key) const { return m_list.statusDisplayName(key); }

QRect OrderGroupedView::headerRect(const QString &key) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines.at(i).first < 0 && m_sections.at(m_lines.at(i).section).group.key == key)
            return headerIn(i, rowRect(i));
    return {};
}

int OrderGroupedView::cardCount() const
{
    int n = 0;
    for (int i = 0; i < m_lines.size(); ++i)
        n += cardsIn(i);
    return n;
}

// Walks the lines and takes off the cards of each. With a header, a row of 2 and a row of 1, index
// 2 becomes 0 at the second row and gives its first card.
const DonHangModel *OrderGroupedView::cardOrder(int index) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        if (index < cardsIn(i))
            return orderIn(i, index);
        index -= cardsIn(i);
    }
    return nullptr;
}

// Sets `column` only when it finds the card. The first match wins, closed sections are not
// searched, and an order without a number matches nothing, not even an empty text.
int OrderGroupedView::lineOfCard(const QString &number, int *column) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        for (int c = 0; c < cardsIn(i); ++c)
            if (const DonHangModel *o = orderIn(i, c); o && o->soPhieu == number) {
                *column = c;
                return i;
            }
    return -1;
}

QRect OrderGroupedView::showCard(const QString &number)
{
    int column = 0;
    const int line = lineOfCard(number, &column);
    if (line < 0)
        return {};
    // Scroll first: rowRect() depends on the scroll position, so a place taken earlier would be
    // out of date.
    scrollTo(model()->index(line, 0));
    return cellIn(line, rowRect(line), column);
}

std::optional<OrderCard> OrderGroupedView::card(const QString &number) const
{
    int column = 0;
    const int line = lineOfCard(number, &column);
    if (line < 0)
        return std::nullopt;
    // orderIn() can't be null here, because lineOfCard() found the card through the same call.
    return faceOf(*orderIn(line, column));
}

int OrderGroupedView::currentCard() const
{
    const int line = currentIndex().isValid() ? currentIndex().row() : -1;
    if (cardsIn(line) == 0)
        return -1;
    // The same count as cardOrder() uses: the cards on all lines above, plus the column in this
    // one.
    int n = m_keyColumn;
    for (int i = 0; i < line; ++i)
        n += cardsIn(i);
    return n;
}

} // namespace vx::hotel
