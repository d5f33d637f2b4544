/*
 * Builds the statistics panel from code: a green header with a close button, a hidden busy mark, a
 * scrolling list of cards and a refresh button. Cards are added one at a time through addCard()
 * and later get their figures through setValue(). Button clicks and an upward wheel turn at the
 * top of the list leave the panel as signals; it loads nothing itself. The flow layout stands
 * apart from the panel and wraps its items by one routine that serves both measuring and placing.
 */
#include "maps/map_report_stats.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "maps/map_widgets.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace vx::maps {

namespace {
// Sized in pixels, like the fixed margins and icons around the texts, so the proportions do not
// depend on the screen's DPI.
QFont reportStatsFont(int px, QFont::Weight weight = QFont::Normal)
{
    QFont f;
    f.setPixelSize(px);
    f.setWeight(weight);
    return f;
}
} // namespace

// ---------------------------------------------------------------- flow

ReportChipFlow::ReportChipFlow(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ReportChipFlow::~ReportChipFlow()
{
    // A QLayout subclass that keeps its own item list must delete the items itself. takeAt(0)
    // returns null once the list is empty, which ends the loop. The widgets belong to their parent
    // and are not deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ReportChipFlow::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ReportChipFlow::takeAt(int index)
{
    // Qt takes items out until it gets null, so an index out of range must be answered and not
    // asserted on. The caller owns the item it receives.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize ReportChipFlow::minimumSize() const
{
    // The largest width and the largest height among the items, so that the widest one still fits
    // on a line: 60 × 20 and 90 × 16 give 90 × 20. No margins are added because the constructor
    // sets them to zero.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void ReportChipFlow::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Places the items, or with apply false just measures them, and returns the height used. With
// width 200, spacing 8 and items 90, 90 and 60 wide and 20 high, the first two end at 188; the
// third would end at 256, so it wraps to y = 28 and the result is 48. An empty layout gives 0.
int ReportChipFlow::arrange(const QRect &rect, bool apply) const
{
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        // QRect::right() is one less than the true edge, hence the + 1. The lineHeight test stops
        // the first item of a line from wrapping, so an item wider than the rectangle does not
        // leave an empty line above it.
        if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        lineHeight = std::max(lineHeight, hint.height());
    }
    return y + lineHeight - rect.y();
}

// ---------------------------------------------------------------- card

MapReportStatCard::MapReportStatCard(
    const QColor &color, const QString &glyph, const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 10, 12, 10);
    l->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *icon = vx::ui::plainLabel({}, this);
    icon->setPixmap(glyphIcon(glyph, color, 20).pixmap(20, 20));
    icon->setFixedSize(20, 20);
    top->addWidget(icon, 0, Qt::AlignTop);
    m_title = vx::ui::plainLabel(title, this);
    m_title->setObjectName(QStringLiteral("statTitle"));
    m_title->setWordWrap(true);
    m_title->setFont(reportStatsFont(11, QFont::Medium));
    m_title->setStyleSheet(QStringLiteral("color:#757575"));
    // Two lines at most.
    m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * 2 + 2);
    top->addWidget(m_title, 1);
    l->addLayout(top);
    m_value = vx::ui::plainLabel({}, this);
    m_value->setObjectName(QStringLiteral("statValue"));
    m_value->setFont(reportStatsFont(22, QFont::Bold));
    m_value->setStyleSheet(QStringLiteral("color:%1").arg(color.name()));
    l->addWidget(m_value);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    // The card takes ownership of the effect. The shadow follows the card's painted pixels, so it
    // depends on paintEvent() leaving the corners unpainted.
    setGraphicsEffect(shadow);
}

void MapReportStatCard::setValue(const QString &value)
{
    m_value->setText(value);
}
QString MapReportStatCard::value() const
{
    return m_value->text();
}
QString MapReportStatCard::title() const
{
    return m_title->text();
}

void MapReportStatCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the antialiased edge inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.fillPath(path, Qt::white);
}

// ---------------------------------------------------------------- panel

MapReportStatsPanel::MapReportStatsPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statsPanel"));
    // A QWidget subclass without its own paintEvent() needs this attribute for its style sheet
    // background to appear. The #statsPanel selector keeps the border off the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#statsPanel{background:white;border-left:1px solid #E0E0E0}"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("statsHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#statsHeader{background:#1B5E20}"));
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(12, 10, 8, 6);
    hl->setSpacing(2);
    auto *title = vx::ui::plainLabel(QStringLiteral("Thống kê hôm nay"), header);
    title->setObjectName(QStringLiteral("statsTitle"));
    title->setFont(reportStatsFont(15, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color:white"));
    hl->addWidget(title);
    m_close = new QToolButton(header);
    m_close->setObjectName(QStringLiteral("statsClose"));
    m_close->setIcon(glyphIcon(QStringLiteral("✕"), Qt::white, 14));
    m_close->setFixedSize(24, 24);
    m_close->setStyleSheet(QStringLiteral(
        "QToolButton{background:rgba(255,255,255,40);border:none;border-radius:12px}"));
    m_close->setCursor(Qt::PointingHandCursor);
    hl->addWidget(m_close, 0, Qt::AlignRight);
    l->addWidget(header);

    m_pullMark = new QWidget(this);
    auto *pl = new QHBoxLayout(m_pullMark);
    pl->setContentsMargins(0, 6, 0, 0);
    pl->addWidget(new ui::BusyRing(18, m_pullMark), 0, Qt::AlignCenter);
    m_pullMark->hide();
    l->addWidget(m_pullMark);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("statsList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardHolder = new QWidget(m_scroll);
    m_cardHolder->setStyleSheet(QStringLiteral("background:white"));
    auto *cl = new QVBoxLayout(m_cardHolder);
    cl->setContentsMargins(10, 10, 10, 10);
    cl->setSpacing(10);
    // This stretch stays the last entry and pushes the cards to the top; addCard() counts on it
    // being there.
    cl->addStretch(1);
    m_scroll->setWidget(m_cardHolder);
    // Wheel events reach the scroll area's viewport, not the area itself, so the filter must sit
    // there.
    m_scroll->viewport()->installEventFilter(this);
    l->addWidget(m_scroll, 1);

    m_refresh = new QPushButton(QStringLiteral("Làm mới"), this);
    m_refresh->setObjectName(QStringLiteral("statsRefresh"));
    m_refresh->setIcon(glyphIcon(QStringLiteral("⟳"), QColor(0x1B, 0x5E, 0x20), 16));
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setStyleSheet(QStringLiteral("QPushButton{color:#1B5E20;border:none;padding:8px}"));
    l->addWidget(m_refresh);

    connect(m_close, &QToolButton::clicked, this, &MapReportStatsPanel::closeRequested);
    connect(m_refresh, &QPushButton::clicked, this, &MapReportStatsPanel::refreshRequested);
}

MapReportStatCard *MapReportStatsPanel::addCard(
    const QColor &color, const QString &glyph, const QString &title)
{
    auto *card = new MapReportStatCard(color, glyph, title, m_cardHolder);
    auto *cl = static_cast<QVBoxLayout *>(m_cardHolder->layout());
    // Inserts before the closing stretch: the first card goes to index 0, the second to index 1,
    // so cards appear in the order they are added. The card holder owns them, and the returned
    // pointer is for setting values.
    cl->insertWidget(cl->count() - 1, card);
    m_cards.append(card);
    return card;
}

void MapReportStatsPanel::setPulling(bool pulling)
{
    m_pulling = pulling;
    m_pullMark->setVisible(pulling);
}

bool MapReportStatsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling down is a wheel turned upwards while the list is already at its top.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A list too short to scroll has its value at the minimum too, so pulling works there as
        // well. The signal goes out for each such wheel event, even while the mark is showing;
        // isPulling() lets the receiver tell.
        if (wheel->angleDelta().y() > 0
            && m_scroll->verticalScrollBar()->value() == m_scroll->verticalScrollBar()->minimum()) {
            Q_EMIT pulledDown();
            // Consumed, so the scroll area does not handle the same turn.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vx::maps
