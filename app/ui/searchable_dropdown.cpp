/*
 * Draws a combo-like box and, on a press, opens a searchable list under it as a child of the
 * window rather than a popup. The panel is built anew on each opening and dropped on closing,
 * while the string model stays with the box. Items pass through the filter into the model, after
 * which the current value is selected and the panel height fitted, in that order. A pick is only
 * signalled: the owner sets the value. The panel, search and list pointers are set and cleared
 * together, and filling the list needs all three.
 */
#include "ui/searchable_dropdown.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

namespace vx::ui {
namespace {

constexpr int DropdownBoxHeight = 40;
// Space kept free at the right edge for the arrow; the layout margin, the text width and the
// painting all count on it.
constexpr int DropdownArrowWidth = 28;

QIcon dropdownMagnifierIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x75, 0x75, 0x75), 2));
    p.drawEllipse(QRectF(3, 3, 10, 10));
    p.drawLine(QPointF(11.5, 11.5), QPointF(17, 17));
    return QIcon(pixmap);
}

} // namespace

SearchableDropdown::SearchableDropdown(QWidget *parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_shown(new QStringListModel(this))
{
    setObjectName(QStringLiteral("searchableDropdown"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(DropdownBoxHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, DropdownArrowWidth + 4, 0);
    m_text->setObjectName(QStringLiteral("searchableDropdownText"));
    m_text->setTextFormat(Qt::PlainText);
    // Lets presses on the text fall through to the box, which opens the panel.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = m_text->font();
    font.setPixelSize(14);
    m_text->setFont(font);
    layout->addWidget(m_text, 1);
    updateBox();
}

SearchableDropdown::~SearchableDropdown()
{
    // The panel lives in the window, not in this box: it goes with its owner.
    delete m_panel.data();
}

void SearchableDropdown::setValue(const QString &value)
{
    m_value = value;
    updateBox();
    // An open list is filled again so that its selection follows the new value.
    if (m_list)
        fillList();
}

void SearchableDropdown::setItems(const QStringList &items)
{
    m_items = items;
    // Lower-case copies, made once so that typing needn't convert every item again. Entry i here
    // must belong to item i, as the filter uses one index for both.
    m_lowered.clear();
    m_lowered.reserve(m_items.size());
    for (const QString &item : std::as_const(m_items))
        m_lowered << item.toLower();
    applyFilter();
}

void SearchableDropdown::setHint(const QString &hint)
{
    m_hint = hint;
    updateBox();
}

QString SearchableDropdown::shownText() const
{
    return m_value.isEmpty() ? m_hint : m_value;
}

void SearchableDropdown::toggleDropdown()
{
    if (isOpen())
        hideOverlay();
    else
        showOverlay();
}

void SearchableDropdown::showOverlay()
{
    if (m_panel)
        return;
    QWidget *layer = window();
    // The panel is placed in the window's coordinates, where it can reach beyond the box. The
    // position is taken once, at opening.
    const QPoint topLeft = mapTo(layer, QPoint(0, 0));

    auto *panel = new QFrame(layer);
    panel->setObjectName(QStringLiteral("searchableDropdownPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral(
        "#searchableDropdownPanel { background: white; border: 1px solid #E0E0E0; border-radius: "
        "4px; }"
        " QLineEdit { border: none; border-bottom: 1px solid #E0E0E0; padding: 8px 4px;"
        " font-size: 14px; background: white; }"
        " QListView { border: none; background: white; font-size: 14px; }"
        " QListView { padding-left: 6px; } QListView::item { padding: 8px 4px; }"
        " QListView::item:selected { padding: 8px 4px; background: #E3F2FD; color: #1565C0; }"));
    auto *shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    panel->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *search = new QLineEdit(panel);
    search->setObjectName(QStringLiteral("searchableDropdownSearch"));
    search->setPlaceholderText(m_searchHint);
    search->addAction(dropdownMagnifierIcon(), QLineEdit::LeadingPosition);
    column->addWidget(search);
    auto *list = new QListView(panel);
    list->setObjectName(QStringLiteral("searchableDropdownList"));
    // Clicking a row leaves the keyboard focus where it was, such as in the search field.
    list->setFocusPolicy(Qt::NoFocus);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setUniformItemSizes(true);
    list->setModel(m_shown);
    column->addWidget(list, 1);

    // Set before fillList below, which uses all three.
    m_panel = panel;
    m_search = search;
    m_list = list;
    connect(search, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The text is taken before the signal, since a slot may change the items and with them the
        // model behind the index.
        const QString item = index.data(Qt::DisplayRole).toString();
        // A slot of picked may delete this box, so it is touched afterwards only if it still
        // exists.
        QPointer<SearchableDropdown> self(this);
        Q_EMIT picked(item);
        if (self)
            hideOverlay();
    });

    panel->move(topLeft.x(), topLeft.y() + height());
    panel->setFixedWidth(width());
    fillList();
    panel->show();
    panel->raise();
    // fillList fitted the panel while it was hidden; this measures it again now that it is shown.
    fitPanel();
    updateBox();
}

void SearchableDropdown::hideOverlay()
{
    // Later, not now: a pick closes the panel from inside its own list.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    // Cleared at once, without waiting for the deletion, so that the box can open a new panel
    // straight away.
    m_panel = nullptr;
    m_search = nullptr;
    m_list = nullptr;
    // The next panel starts with an empty search, so the filter goes back to all items.
    m_filtered = m_items;
    m_shown->setStringList({});
    updateBox();
}

void SearchableDropdown::applyFilter()
{
    // While closed there is no search field and the needle is empty, so setItems simply takes all
    // items over.
    const QString needle = m_search ? m_search->text().toLower() : QString();
    if (needle.isEmpty()) {
        m_filtered = m_items;
    } else {
        m_filtered.clear();
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (m_lowered.at(i).contains(needle))
                m_filtered << m_items.at(i);
    }
    if (m_list)
        fillList();
}

// Call only while the panel is open. Replacing the strings resets the model and loses the
// selection, so the value is selected afterwards.
void SearchableDropdown::fillList()
{
    m_shown->setStringList(m_filtered);
    selectValue();
    fitPanel();
}

void SearchableDropdown::selectValue()
{
    QItemSelectionModel *selection = m_list->selectionModel();
    selection->clear();
    // The match is exact, letter case included, unlike the search. Duplicates of the value are all
    // selected, and a value that was filtered out leaves nothing selected.
    for (qsizetype i = 0; i < m_filtered.size(); ++i)
        if (m_filtered.at(i) == m_value)
            selection->select(m_shown->index(int(i)), QItemSelectionModel::Select);
}

void SearchableDropdown::fitPanel()
{
    // Row heights follow the style sheet, which applies once polished. The
    // rows are one line each and alike: one row's height stands for all.
    m_panel->ensurePolished();
    const int rows = m_shown->rowCount();
    const int content = rows > 0 ? rows * m_list->sizeHintForRow(0) : 0;
    // The 2 is the panel's top and bottom margin. With a search field of 36, three rows of 32 and
    // no list frame, this gives 2 + 36 + 96 + 0 + 4 = 138 before the limits.
    const int wanted = 2 + m_search->sizeHint().height() + content + 2 * m_list->frameWidth()
        + (content > 0 ? 4 : 0);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow.
    m_panel->setFixedHeight(std::clamp(wanted, MinPanelHeight, std::max(MinPanelHeight, m_maxPanelHeight)));
}

void SearchableDropdown::updateBox()
{
    const QString shown = shownText();
    // Matches the layout margins, 12 on the left and 28 + 4 on the right: a box 200 wide leaves
    // 156 for the text. A box narrower than 44 gives 0, not a negative width.
    const int room = std::max(0, width() - 16 - DropdownArrowWidth);
    m_text->setText(m_text->fontMetrics().elidedText(shown, Qt::ElideRight, room));
    // The tooltip holds the full text, as the label may show a shortened one.
    m_text->setToolTip(shown);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText,
        m_value.isEmpty() ? QColor(0x75, 0x75, 0x75) : QColor(0x21, 0x21, 0x21));
    m_text->setPalette(palette);
    // The arrow is painted by the box itself, so opening and closing need this repaint to turn it.
    update();
}

void SearchableDropdown::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        toggleDropdown();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SearchableDropdown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The shortened text depends on the width and must be worked out again.
    updateBox();
}

void SearchableDropdown::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 pixel outline wholly inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 8, 8);

    // The arrow points down while closed and up while open.
    const QPointF c(width() - DropdownArrowWidth / 2.0 - 4, height() / 2.0);
    // y grows downwards: in the 40 high box, 2.5 puts the ends at 17.5 and the tip at 22.5,
    // pointing down; the negative value swaps them.
    const double dy = isOpen() ? -2.5 : 2.5;
    QPainterPath arrow;
    arrow.moveTo(c.x() - 5, c.y() - dy);
    arrow.lineTo(c.x(), c.y() + dy);
    arrow.lineTo(c.x() + 5, c.y() - dy);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

} // namespace vx::ui
