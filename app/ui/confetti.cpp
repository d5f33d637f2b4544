/*
 * Runs a particle animation over the parent widget. play() starts a timer whose ticks call step();
 * that may send out another burst, moves the particles, drops those that have left the area and
 * asks for a repaint, which paintEvent() serves from the same list. play() shows the widget and
 * stop() hides it again, called from outside or by step() once the emission time is over and the
 * list is empty. An event filter on the parent keeps the overlay at the parent's size.
 */
#include "ui/confetti.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "core/clock.h"

namespace vx::ui {

ConfettiWidget::ConfettiWidget(QWidget *parent, quint32 seed)
    : ConfettiWidget(parent, Options {}, seed)
{
}

ConfettiWidget::ConfettiWidget(QWidget *parent, Options options, quint32 seed)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_random(seed)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer->setInterval(vx::Delay::current().scaled(std::chrono::milliseconds(16)));
    // A tick counts as 16 ms whatever interval the scaling gave, so steps and not the clock end
    // the emission: with 3000 ms it closes at step 188 (188 * 16 = 3008).
    connect(m_timer, &QTimer::timeout, this, [this] { step(16); });
    if (parent)
        parent->installEventFilter(this);
    followParent();
    hide();
}

void ConfettiWidget::followParent()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
}

bool ConfettiWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    return QWidget::eventFilter(watched, event);
}

void ConfettiWidget::play()
{
    // Calling this during a run restarts the emission time but keeps the pieces in flight; stop()
    // is what clears the list.
    m_emittedMs = 0;
    m_running = true;
    followParent();
    show();
    raise();
    // The first burst leaves at once: the user sees the success straight away.
    burst();
    m_timer->start();
}

void ConfettiWidget::stop()
{
    m_timer->stop();
    m_running = false;
    m_particles.clear();
    hide();
}

void ConfettiWidget::burst()
{
    ++m_bursts;
    const QPointF origin(width() / 2.0, 0);
    for (int i = 0; i < m_options.particlesPerBurst; ++i) {
        // The draws from m_random come in a fixed order (angle, speed, colour, radius); reordering
        // them changes the picture a seed gives.
        const double angle = m_random.generateDouble() * 2 * M_PI;
        const double speed = 2 + m_random.generateDouble() * 8;
        Particle p;
        p.position = origin;
        p.velocity = QPointF(std::cos(angle) * speed, std::sin(angle) * speed);
        // Needs at least one colour: bounded() leaves out its upper limit, so the index is valid
        // for a list that is not empty.
        p.color = m_options.colors.at(int(m_random.bounded(quint32(m_options.colors.size()))));
        p.radius = 3 + m_random.generateDouble() * 3;
        m_particles.append(p);
    }
}

void ConfettiWidget::step(int ms)
{
    if (!m_running)
        return;
    m_emittedMs += ms;
    // The random draw comes last, so it is skipped once emission is closed or with singleBurst.
    if (!m_options.singleBurst && m_emittedMs < m_options.durationMs
        && m_random.generateDouble() < m_options.emissionFrequency)
        burst();
    const double fall = 10.0; // the speed particles settle at, per step
    // The room above lets pieces thrown upwards come back: with gravity 0.1 the fastest, at -10,
    // rises about 24 px before it falls.
    const QRectF area = QRectF(rect()).adjusted(-50, -200, 50, 50);
    for (Particle &p : m_particles) {
        // Closes a share of the gap to the settling speed: with gravity 0.1 a vertical speed of 0
        // becomes 1, then 1.9, and never passes 10.
        p.velocity.setY(p.velocity.y() + (fall - p.velocity.y()) * m_options.gravity);
        p.velocity.setX(p.velocity.x() * 0.98);
        p.position += p.velocity;
    }
    m_particles.erase(std::remove_if(m_particles.begin(), m_particles.end(),
                          [&](const Particle &p) { return !area.contains(p.position); }),
        m_particles.end());
    // Both conditions are needed: the list can run empty between two bursts, and pieces may still
    // be falling when the emission time is over.
    if (m_emittedMs >= m_options.durationMs && m_particles.isEmpty()) {
        stop();
        return;
    }
    update();
}

void ConfettiWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Particle &p : m_particles) {
        painter.setBrush(p.color);
        if (!m_options.hearts) {
            painter.drawEllipse(p.position, p.radius, p.radius);
            continue;
        }
        // Two lobes and a point, about twice the radius across.
        const double r = p.radius;
        const QPointF c = p.position;
        QPainterPath heart(QPointF(c.x(), c.y() + r * 1.2));
        // Runs from the lower point up the left side to the notch, then back down the right: for r
        // = 3 the point lies 3.6 px below the centre, the notch 1.8 px above.
        heart.cubicTo(c.x() - r * 2.2, c.y() - r * 0.2, c.x() - r * 1.0, c.y() - r * 1.8, c.x(),
            c.y() - r * 0.6);
        heart.cubicTo(c.x() + r * 1.0, c.y() - r * 1.8, c.x() + r * 2.2, c.y() - r * 0.2, c.x(),
            c.y() + r * 1.2);
        painter.drawPath(heart);
    }
}

} // namespace vx::ui
