/*
 * Shows a scene through one scale and one offset, and turns mouse input into a pan, a zoom or a
 * tap. Painting and hit mapping use that same pair, so what is drawn and what is tapped agree. The
 * scene's changed signal repaints the view, and the view tells the scene its size when the scene
 * is set and on each resize. The view does not own the scene.
 */
#include "maps/pan_zoom_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/dialog_hold.h"
#include "ui/busy_ring.h"

namespace vx::maps {

namespace {
// A press that moves further than this is a drag, not a tap.
constexpr double TapSlop = 6.0;
} // namespace

SceneRing::SceneRing(MapScene *scene)
    : QObject(scene)
    , m_scene(scene)
    , m_timer(new QTimer(this))
{
    m_timer->setInterval(50);
    // Each tick adds 30 degrees, so a full turn takes 12 ticks of 50 ms, or 600 ms. The scene's
    // own signal is what gets the new angle painted.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        Q_EMIT m_scene->changed();
    });
}

void SceneRing::setRunning(bool running)
{
    // Starting an active QTimer restarts its interval, so frequent calls with true could keep the
    // ring from turning.
    if (running == m_timer->isActive())
        return;
    if (running)
        m_timer->start();
    else
        m_timer->stop();
}

bool SceneRing::isRunning() const
{
    return m_timer->isActive();
}

void SceneRing::paint(QPainter &painter, QPointF centre, double diameter) const
{
    const QRectF box(centre - QPointF(diameter / 2, diameter / 2), QSizeF(diameter, diameter));
    ui::paintBusyRing(painter, box, m_angle, QColor(0x1E, 0x88, 0xE5));
}

PanZoomView::PanZoomView(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

PanZoomView::~PanZoomView()
{
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
}

void PanZoomView::setScene(MapScene *scene)
{
    if (m_scene)
        disconnect(m_scene, nullptr, this, nullptr);
    m_scene = scene;
    if (m_scene) {
        connect(m_scene, &MapScene::changed, this, qOverload<>(&QWidget::update));
        connect(m_scene, &QObject::destroyed, this, [this]() { m_scene = nullptr; });
        m_scene->setViewSize(size());
    }
    update();
}

QTransform PanZoomView::transform() const
{
    return QTransform(m_scale, 0, 0, m_scale, m_offset.x(), m_offset.y());
}

QPointF PanZoomView::toScene(QPointF viewPoint) const
{
    return (viewPoint - m_offset) / m_scale;
}

QPointF PanZoomView::toView(QPointF scenePoint) const
{
    return scenePoint * m_scale + m_offset;
}

void PanZoomView::setScale(double scale, QPointF anchor)
{
    const double s = std::clamp(scale, MinScale, MaxScale);
    // Taken with the old scale, before m_scale changes, so that the scene point under the anchor
    // stays there. Zooming from scale 1 and offset 0 to scale 2 at anchor (100, 50) gives offset
    // (-100, -50), and 100 * 2 - 100 is 100 again.
    const QPointF fixed = toScene(anchor);
    m_scale = s;
    m_offset = anchor - fixed * s;
    update();
}

void PanZoomView::setOffset(QPointF offset)
{
    m_offset = offset;
    update();
}

void PanZoomView::resetView()
{
    m_scale = 1.0;
    m_offset = {};
    update();
}

void PanZoomView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setClipRect(rect());
    if (!m_scene)
        return;
    p.setTransform(transform());
    m_scene->paint(p);
}

void PanZoomView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_scene)
        m_scene->setViewSize(size());
}

void PanZoomView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position();
    m_offsetAtPress = m_offset;
}

void PanZoomView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF moved = event->position() - m_pressAt;
    // Exactly 6 pixels is still a tap. Once past that the press stays a drag even if the pointer
    // comes back, so its release does not reach the scene.
    if (!m_dragging && std::hypot(moved.x(), moved.y()) > TapSlop)
        m_dragging = true;
    if (m_dragging)
        setOffset(m_offsetAtPress + moved);
}

void PanZoomView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    if (!m_dragging && m_scene && !vx::dialog_hold::isCancelledRelease(event))
        m_scene->tap(toScene(event->position()));
    m_dragging = false;
}

void PanZoomView::wheelEvent(QWheelEvent *event)
{
    // An ordinary wheel notch is 120 units, so one notch scales by 1.15 and two by 1.3225;
    // negative steps shrink by the same ratio.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    setScale(m_scale * std::pow(1.15, steps), event->position());
    event->accept();
}

} // namespace vx::maps
