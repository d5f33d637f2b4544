#include "hotel/entry/entry_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/page_header.h"

namespace vx::hotel::entry {

QPixmap entryPixmap(EntryGlyph glyph, const QColor &colour, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 24.0;
    p.scale(s, s);
    QPen pen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case EntryGlyph::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(14.5, 14.5), QPointF(20, 20));
        break;
    case EntryGlyph::Clear:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case EntryGlyph::List:
        for (int y : { 6, 12, 18 }) {
            p.drawPoint(QPointF(4, y));
            p.drawLine(QPointF(8, y), QPointF(20, y));
        }
        break;
    case EntryGlyph::Check:
        p.drawLine(QPointF(4, 12.5), QPointF(9.5, 18));
        p.drawLine(QPointF(9.5, 18), QPointF(20, 6.5));
        break;
    case EntryGlyph::Edit:
        p.drawLine(QPointF(5, 19), QPointF(17, 7));
        p.drawLine(QPointF(15, 5), QPointF(19, 9));
        p.drawLine(QPointF(4, 20), QPointF(8, 19.5));
        break;
    case EntryGlyph::Add:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case EntryGlyph::Calendar:
        p.drawRoundedRect(QRectF(4, 6, 16, 14), 2, 2);
        p.drawLine(QPointF(4, 10), QPointF(20, 10));
        p.drawLine(QPointF(8, 4), QPointF(8, 7));
        p.drawLine(QPointF(16, 4), QPointF(16, 7));
        break;
    case EntryGlyph::Person:
        p.drawEllipse(QPointF(12, 8), 3.5, 3.5);
        p.drawArc(QRectF(5, 13, 14, 12), 0, 180 * 16);
        break;
    case EntryGlyph::Cart:
        p.drawLine(QPointF(3, 5), QPointF(6, 5));
        p.drawLine(QPointF(6, 5), QPointF(8, 15));
        p.drawLine(QPointF(8, 15), QPointF(19, 15));
        p.drawLine(QPointF(19, 15), QPointF(20.5, 8));
        p.drawLine(QPointF(20.5, 8), QPointF(7, 8));
        p.drawEllipse(QPointF(9, 19), 1.4, 1.4);
        p.drawEllipse(QPointF(17, 19), 1.4, 1.4);
        break;
    case EntryGlyph::Goods:
        p.drawRect(QRectF(4, 8, 16, 12));
        p.drawLine(QPointF(4, 8), QPointF(8, 4));
        p.drawLine(QPointF(8, 4), QPointF(20, 4));
        p.drawLine(QPointF(20, 4), QPointF(20, 8));
        p.drawLine(QPointF(12, 8), QPointF(12, 13));
        break;
    case EntryGlyph::Business:
        p.drawRect(QRectF(4, 6, 9, 14));
        p.drawRect(QRectF(13, 11, 7, 9));
        for (int y : { 9, 13, 17 })
            p.drawLine(QPointF(7, y), QPointF(10, y));
        break;
    case EntryGlyph::Delete:
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawRect(QRectF(7, 7, 10, 13));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        break;
    }
    return pm;
}

QIcon entryIcon(EntryGlyph glyph, const QColor &colour, int size)
{
    return QIcon(entryPixmap(glyph, colour, size));
}

QString filledButtonStyle(const QColor &background, int radius)
{
    return QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: %2px;"
        " padding: 6px 12px; font-weight: bold; } QPushButton:disabled { background: #BDBDBD; }")
        .arg(background.name())
        .arg(radius);
}

QLabel *boldLabel(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    return label;
}

LazyColumn::LazyColumn(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_layout->setContentsMargins(8, 8, 8, 8);
    m_layout->setSpacing(8);
    m_layout->addStretch();
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_built < m_count && value >= verticalScrollBar()->maximum() - 200)
            buildMore();
    });
}

void LazyColumn::setRows(int count, std::function<QWidget *(int)> make)
{
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // Out of the tree at once, so the rows of the list shown are the only ones.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    m_make = std::move(make);
    m_count = count;
    m_built = 0;
    buildMore();
}

void LazyColumn::buildMore()
{
    const int end = std::min(m_count, m_built + RunSize);
    for (; m_built < end; ++m_built) {
        QWidget *row = m_make(m_built);
        row->setParent(m_content);
        m_layout->insertWidget(m_layout->count() - 1, row);
    }
}

void LazyColumn::buildAll()
{
    while (m_built < m_count)
        buildMore();
}

LongPress::LongPress(QWidget *target, std::function<void()> action)
    : QObject(target)
    , m_timer(new QTimer(this))
    , m_action(std::move(action))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    connect(m_timer, &QTimer::timeout, this, [this] { m_action(); });
    target->installEventFilter(this);
}

bool LongPress::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            m_action();
            return true;
        }
        m_timer->start();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::Leave:
        m_timer->stop();
        break;
    default:
        break;
    }
    return false;
}

QPushButton *smallButton(
    const QString &text, const QColor &colour, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral(
        "QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
        " padding: 4px 8px; font-size: 12px; font-weight: bold; }")
                         .arg(colour.name()));
    return b;
}

QLabel *greyLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #616161;"));
    return l;
}

QFrame *entryCard(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("entryCard"));
    f->setStyleSheet(
        QStringLiteral("QFrame#entryCard { background: white; border: 1px solid #E0E0E0;"
                       " border-radius: 8px; }"));
    return f;
}

WizardActions styleWizardHeader(ui::PageHeader *header)
{
    header->setColors(EntryGradientTop, Qt::white);
    // The bar's sheet is replaced whole: dropping it first discards the
    // rules Qt worked out for the plain colour.
    header->setStyleSheet(QString());
    header->setStyleSheet(
        QStringLiteral("#pageHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #024965, stop:1 #03A6CF); } #pageTitle { color: white; }"
                       " QToolButton { color: white; border: none; }"));
    WizardActions a;
    a.review = header->addAction(
        entryIcon(EntryGlyph::List, Qt::white), QStringLiteral("Xem lại sản phẩm"));
    a.review->setObjectName(QStringLiteral("reviewProducts"));
    a.finalize = header->addAction(
        entryIcon(EntryGlyph::Check, Qt::white), QStringLiteral("Hoàn thành đơn hàng"));
    a.finalize->setObjectName(QStringLiteral("finalizeOrder"));
    return a;
}

QToolButton *floatingManageButton(QWidget *screen)
{
    auto *b = new QToolButton(screen);
    b->setObjectName(QStringLiteral("manageProducts"));
    b->setToolTip(QStringLiteral("Quản lý sản phẩm"));
    b->setIcon(entryIcon(EntryGlyph::Edit, Qt::white, 20));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(40, 40);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: #FB8C00; border-radius: 12px; border: none; }"));
    return b;
}

QToolButton *floatingAddButton(QWidget *screen)
{
    auto *b = new QToolButton(screen);
    b->setObjectName(QStringLiteral("addProduct"));
    b->setToolTip(QStringLiteral("Thêm sản phẩm"));
    b->setIcon(entryIcon(EntryGlyph::Add, Qt::white, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(56, 56);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: #33A7CE; border-radius: 16px; border: none; }"));
    return b;
}

void placeGoodsButtons(QWidget *screen, QToolButton *manage, QToolButton *add)
{
    const int margin = 16;
    int y = screen->height() - margin - add->height();
    add->move(screen->width() - margin - add->width(), y);
    add->raise();
    y -= 12 + manage->height();
    manage->move(screen->width() - margin - add->width() + (add->width() - manage->width()) / 2, y);
    manage->raise();
}

} // namespace vx::hotel::entry
