/*
 * Dims the parent and shows a card with a ring and a text above it. The overlay starts hidden,
 * takes the parent's rect on each show, and follows later resizes through an event filter on the
 * parent.
 */
#include "ui/busy_overlay.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace vx::ui {

BusyOverlay::BusyOverlay(QWidget *parent, const QString &text)
    : QWidget(parent)
    , m_text(plainLabel(text))
{
    setObjectName(QStringLiteral("busyOverlay"));
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("busyOverlayCard"));
    card->setStyleSheet(
        QStringLiteral("#busyOverlayCard { background: white; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *ring = new BusyRing(36, card);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    m_text->setParent(card);
    m_text->setObjectName(QStringLiteral("busyOverlayText"));
    QFont font = m_text->font();
    font.setPixelSize(14);
    m_text->setFont(font);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(card, 0, Qt::AlignCenter);
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // An explicit hide keeps the overlay from appearing together with its parent; it needs its own
    // show().
    hide();
}

QString BusyOverlay::text() const
{
    return m_text->text();
}

void BusyOverlay::setText(const QString &text)
{
    m_text->setText(text);
}

bool BusyOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The event is passed on, not consumed, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BusyOverlay::showEvent(QShowEvent *event)
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    // Siblings created after the overlay would otherwise lie above it.
    raise();
    QWidget::showEvent(event);
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // An alpha of 77 out of 255 is about 30 %.
    p.fillRect(rect(), QColor(0, 0, 0, 77));
}

} // namespace vx::ui
