/*
 * Draws a three-quarter arc whose start a timer moves on. The timer runs between the show and hide
 * events, so a hidden ring causes no repaints.
 */
#include "ui/busy_ring.h"

#include <QPainter>
#include <QTimer>

namespace vx::ui {

BusyRing::BusyRing(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("busyRing"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms make a full turn in 12 steps, or 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void BusyRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void paintBusyRing(QPainter &p, const QRectF &box, int angle, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // An eighth of the shorter side, at least 1.5: a box of 36 gets 4.5, one of 8 gets 1.5.
    const qreal stroke = std::max(1.5, std::min(box.width(), box.height()) / 8.0);
    // The pen is centred on its path, so half a stroke of inset keeps the ring inside the box.
    const QRectF ring = box.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles are sixteenths of a degree, counter-clockwise.
    p.drawArc(ring, -angle * 16, 270 * 16);
    p.restore();
}

void BusyRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBusyRing(p, QRectF(rect()), m_angle, m_color);
}

void BusyRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void BusyRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

} // namespace vx::ui
