/*
 * Paints a list of names as wrapping chips inside one widget and keeps a share selection in step
 * with them. ChipFlow shows names and reports the index of a chip to remove; ShareChipField owns
 * the selection, answers that request and hands the new list back through setNames before it emits
 * selectionChanged. The index is a position in both lists, so the two must hold the same names in
 * the same order. Placement is lazy: a change of names or width invalidates the cached rectangles,
 * and painting or hit testing rebuilds them.
 */
#include "ui/share_chip_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "core/detach.h"
#include "ui/multi_select_dialog.h"
#include "ui/plain_label.h"

namespace vx::ui {
namespace {

// place() adds these up for a chip's width and paintEvent subtracts them again to find the mark
// and the text, so both must use the same set. Beside the text they take 10 + 6 + 14 + 8 = 38 px.
constexpr int ChipPadLeft = 10;
constexpr int ChipMarkGap = 6;
constexpr int ChipMark = 14;
constexpr int ChipPadRight = 8;

const QColor ChipFill(0xE3, 0xF2, 0xFD);
const QColor ChipHover(0xBB, 0xDE, 0xFB);
const QColor ChipMarkColor(0x61, 0x61, 0x61);
const QColor ChipFocus(0x1E, 0x88, 0xE5);

void paintCloseMark(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    // A quarter is left free on each side: in a 14 px box the strokes run from 3.5 to 10.5.
    const qreal inset = box.width() / 4;
    const QRectF r = box.adjusted(inset, inset, -inset, -inset);
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

QIcon closeIcon(const QColor &color)
{
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paintCloseMark(p, QRectF(0, 0, 14, 14), color, 1.8);
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- chip flow

ChipFlow::ChipFlow(QWidget *parent)
    : QWidget(parent)
    , m_text(0x15, 0x65, 0xC0)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the hover colour would
    // not follow the mouse.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A layout asks for heightForWidth only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QFont ChipFlow::chipFont() const
{
    QFont f = font();
    f.setPixelSize(13);
    return f;
}

int ChipFlow::chipHeight() const
{
    return std::max(ChipMark, QFontMetrics(chipFont()).height()) + 10;
}

// Measures each name once, so that placing at another width needs no font work. The current index
// is kept where it still fits: after the last of three chips goes, 2 becomes 1, while removing an
// earlier one leaves the index on the chip that moved into its place. A press or hover is dropped,
// since its index may now mean another name.
void ChipFlow::setNames(QStringList names)
{
    m_names = std::move(names);
    const QFontMetrics fm(chipFont());
    m_textWidths.clear();
    m_textWidths.reserve(m_names.size());
    // Advances are rounded: a pixel or two more keeps a name from eliding.
    for (const QString &name : std::as_const(m_names))
        m_textWidths.append(fm.horizontalAdvance(name) + 2);
    m_pressed = -1;
    m_hovered = -1;
    if (m_names.isEmpty())
        m_current = -1;
    else if (m_current >= m_names.size())
        m_current = int(m_names.size()) - 1;
    else if (m_current < 0 && hasFocus())
        m_current = 0;
    relayout();
}

void ChipFlow::setTextColor(const QColor &color)
{
    m_text = color;
    update();
}

void ChipFlow::setCurrent(int index)
{
    if (index < 0 || index >= m_names.size())
        return;
    m_current = index;
    update();
}

void ChipFlow::relayout()
{
    // No widget is -1 wide, so this forces a new placement. It comes before updateGeometry, as
    // heightForWidth would otherwise answer with the old cached height.
    m_placedWidth = -1;
    updateGeometry();
    update();
}

// Fills rows from left to right and returns the total height. With chips 60 and 70 wide, a width
// of 100 and a height of 26, the second would end at 66 + 70 = 136, so it starts a new row at y =
// 32 and the result is 58.
int ChipFlow::place(int width, QList<QRect> *rects) const
{
    // The rectangles always match the names, none for none: the painting
    // and the hit test read them against the names.
    if (rects) {
        rects->clear();
        rects->reserve(m_names.size());
    }
    if (m_names.isEmpty())
        return 0;
    const int h = chipHeight();
    int x = 0, y = 0;
    for (int i = 0; i < m_names.size(); ++i) {
        const int w = ChipPadLeft + m_textWidths.at(i) + ChipMarkGap + ChipMark + ChipPadRight;
        // The first chip of a row never wraps, so a name wider than the widget gets a row to
        // itself instead of leaving an empty one above it; its rectangle is then cut to the width.
        if (x > 0 && x + w > width) {
            x = 0;
            y += h + Spacing;
        }
        if (rects)
            rects->append(QRect(x, y, std::min(w, std::max(width, 1)), h));
        x += w + Spacing;
    }
    return y + h;
}

// Rebuilds the rectangles only when the width differs from the one they were made for. It is const
// because painting and the const getters need it; the cache fields are mutable for that reason.
void ChipFlow::ensurePlaced() const
{
    if (m_placedWidth == width())
        return;
    m_height = place(width(), &m_rects);
    m_placedWidth = width();
}

int ChipFlow::heightForWidth(int width) const
{
    if (width <= 0)
        width = 400;
    if (width == m_placedWidth)
        return m_height;
    // A trial width is only measured: the cached rectangles keep matching the real width.
    return place(width, nullptr);
}

QSize ChipFlow::sizeHint() const
{
    return { 200, heightForWidth(width() > 0 ? width() : 400) };
}

QSize ChipFlow::minimumSizeHint() const
{
    return { 0, heightForWidth(width()) };
}

QRect ChipFlow::chipRect(int index) const
{
    if (index < 0 || index >= m_names.size())
        return {};
    ensurePlaced();
    return m_rects.at(index);
}

// The whole chip counts as a hit, not just its mark; the gaps between chips give -1.
int ChipFlow::chipAt(const QPoint &at) const
{
    ensurePlaced();
    for (int i = 0; i < m_rects.size(); ++i)
        if (m_rects.at(i).contains(at))
            return i;
    return -1;
}

void ChipFlow::paintEvent(QPaintEvent *event)
{
    ensurePlaced();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = chipFont();
    p.setFont(f);
    const QFontMetrics fm(f);
    const QRect exposed = event->rect();
    const bool focused = hasFocus();
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect r = m_rects.at(i);
        if (!r.intersects(exposed))
            continue;
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, box.height() / 2, box.height() / 2);
        p.fillPath(shape, i == m_hovered || i == m_pressed ? ChipHover : ChipFill);
        if (focused && i == m_current) {
            p.setPen(QPen(ChipFocus, 2));
            p.drawPath(shape);
        }
        // QRect::right() is the last pixel inside, hence the + 1. For a chip 60 wide at x = 0 the
        // mark starts at 60 - 8 - 14 = 38 and the text gets 38 - 6 - 10 = 22 px, just the width
        // measured for it.
        const QRect mark(r.right() + 1 - ChipPadRight - ChipMark,
            r.top() + (r.height() - ChipMark) / 2, ChipMark, ChipMark);
        const QRect text(r.left() + ChipPadLeft, r.top(),
            mark.left() - ChipMarkGap - r.left() - ChipPadLeft, r.height());
        p.setPen(m_text);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            fm.elidedText(m_names.at(i), Qt::ElideRight, text.width()));
        paintCloseMark(p, mark, ChipMarkColor, 1.8);
    }
}

void ChipFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_placedWidth = -1;
}

void ChipFlow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = chipAt(event->position().toPoint());
    if (m_pressed >= 0)
        m_current = m_pressed;
    update();
    event->accept();
}

// A chip is removed only when press and release fall on the same one, so dragging off it cancels.
// The press is cleared first, because the signal can lead straight back into setNames.
void ChipFlow::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = std::exchange(m_pressed, -1);
    update();
    if (event->button() != Qt::LeftButton || pressed < 0
        || chipAt(event->position().toPoint()) != pressed)
        return;
    Q_EMIT removeRequested(pressed);
}

void ChipFlow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click lands where the next chip has
    // moved to: it removes nothing more.
    m_pressed = -1;
    event->accept();
}

void ChipFlow::mouseMoveEvent(QMouseEvent *event)
{
    const int at = chipAt(event->position().toPoint());
    if (at != m_hovered) {
        m_hovered = at;
        setCursor(at >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ChipFlow::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void ChipFlow::keyPressEvent(QKeyEvent *event)
{
    if (m_names.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int last = int(m_names.size()) - 1;
    // With no current chip yet (-1), the keys act as if the first one were current.
    const int at = std::clamp(m_current, 0, last);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        setCurrent(std::max(0, at - 1));
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        setCurrent(std::min(last, at + 1));
        break;
    case Qt::Key_Home:
        setCurrent(0);
        break;
    case Qt::Key_End:
        setCurrent(last);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Holding Space or Enter removes one chip only, while Delete and Backspace go on removing
        // as they repeat. The ignored repeats are still accepted below, so they do not reach the
        // parent.
        if (!event->isAutoRepeat() || event->key() == Qt::Key_Delete
            || event->key() == Qt::Key_Backspace)
            Q_EMIT removeRequested(at);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ChipFlow::focusInEvent(QFocusEvent *event)
{
    // Keyboard focus needs a chip to show it on; an earlier current chip is kept.
    if (m_current < 0 && !m_names.isEmpty())
        m_current = 0;
    update();
    QWidget::focusInEvent(event);
}

void ChipFlow::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ChipFlow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The stored text widths belong to the old font, so the same names are measured and placed
    // again.
    if (event->type() == QEvent::FontChange)
        setNames(m_names);
}

// ---------------------------------------------------------------- share field

void ShareChip::click() const
{
    // The handle holds a position, not the name: once the selection changes it stands for whatever
    // is at that index, so fetch a new one. The pointer turns null when the field is destroyed,
    // and the click then does nothing.
    if (m_field)
        m_field->removeAt(m_index);
}

QString ShareChip::name() const
{
    // An index outside the selection, such as -1, gives an empty string.
    return m_field ? m_field->m_selection.value(m_index) : QString();
}

QRect ShareChip::rect() const
{
    return m_field ? m_field->m_chips->chipRect(m_index) : QRect();
}

ShareChipField::ShareChipField(
    QString title, QString buttonText, QString clearToolTip, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
{
    setObjectName(QStringLiteral("shareChipField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *row = new QHBoxLayout;
    auto *field = new QWidget(this);
    field->setObjectName(QStringLiteral("shareChipBox"));
    field->setAttribute(Qt::WA_StyledBackground, true);
    field->setStyleSheet(QStringLiteral(
        "#shareChipBox { border: 1px solid #BDBDBD; border-radius: 8px; background: white; }"));
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(12, 4, 4, 4);
    auto *heading = plainLabel(m_title, field);
    QFont f = heading->font();
    f.setPixelSize(14);
    heading->setFont(f);
    m_choose = new QPushButton(buttonText, field);
    m_choose->setObjectName(QStringLiteral("shareChoose"));
    m_choose->setCursor(Qt::PointingHandCursor);
    m_choose->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; font-size: 14px; padding: 6px 8px; }"));
    fieldLayout->addWidget(heading);
    fieldLayout->addStretch(1);
    fieldLayout->addWidget(m_choose);
    row->addWidget(field, 1);

    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("shareClear"));
    m_clear->setToolTip(clearToolTip);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(closeIcon(QColor(0xE5, 0x39, 0x35)));
    m_clear->setIconSize(QSize(18, 18));
    m_clear->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_clear);
    column->addLayout(row);

    m_chips = new ChipFlow(this);
    m_chips->setObjectName(QStringLiteral("shareChips"));
    column->addWidget(m_chips);

    // choose() is a coroutine that waits for the dialog; the click handler detaches it and returns
    // at once.
    connect(m_choose, &QPushButton::clicked, this, [this] { vx::detach(choose()); });
    connect(m_clear, &QToolButton::clicked, this, [this] { change({}); });
    connect(m_chips, &ChipFlow::removeRequested, this, &ShareChipField::removeAt);
}

// Leaves the selection alone, even names no longer offered. The next choose() reads the new
// options; one already waiting keeps its copy.
void ShareChipField::setOptions(QStringList options)
{
    m_options = std::move(options);
}

// Unlike change(), this emits nothing, so an owner can load a selection without hearing it back.
void ShareChipField::setSelection(QStringList selection)
{
    m_selection = std::move(selection);
    m_chips->setNames(m_selection);
}

ShareChip ShareChipField::chip(const QString &name) const
{
    const int at = int(m_selection.indexOf(name));
    return at >= 0 ? ShareChip(this, at) : ShareChip();
}

QCoro::Task<> ShareChipField::choose()
{
    // The field can be destroyed or changed while the dialog is awaited. The copies live in the
    // coroutine's frame, and `self` must be tested before any member is used again.
    QPointer<ShareChipField> self(this);
    QString title = m_dialogTitle.isEmpty() ? m_title : m_dialogTitle;
    QStringList options = m_options;
    QStringList current = m_selection;
    const std::optional<QStringList> picked
        = co_await MultiSelectDialog::choose(this, title, options, current);
    if (!self || !picked)
        co_return;
    change(*picked);
}

void ShareChipField::removeAt(int index)
{
    if (index < 0 || index >= m_selection.size())
        return;
    QStringList rest = m_selection;
    // Equal names go together: removing index 0 from A, B, A leaves only B. The name is read from
    // m_selection while the copy is edited, so the reference stays valid.
    rest.removeAll(m_selection.at(index));
    change(rest);
}

// The one path for picks, removals and clearing. List and chips are updated before the signal, so
// a listener that reads either sees the new state; it is emitted even when the selection is
// unchanged.
void ShareChipField::change(QStringList selection)
{
    m_selection = std::move(selection);
    m_chips->setNames(m_selection);
    Q_EMIT selectionChanged(m_selection);
}

} // namespace vx::ui
