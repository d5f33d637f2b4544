/*
 * Draws the report map and turns taps on it into signals. The setters store the map, floor, zones
 * and view size and emit changed(); paint() then layers the faded map picture, the floor box with
 * its plan, the zones and their dots, asking for pictures as it meets their addresses. Zone shapes
 * are built on demand by shapes(), which paint() and tap() share so that both work on the same
 * list. The dots are read through a pointer to a table the scene does not own, so moving a dot
 * emits nothing from here.
 */
#include "maps/map_report_scene.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "maps/maps_async.h"
#include "ui/remote_image.h"

namespace vx::maps {

using data::MapFloorModel;
using data::MapZoneModel;

namespace {

// Hands the loaded picture to done, or a null image when loading throws. The parameters are taken
// by value because they must live in the coroutine's frame across the wait.
QCoro::Task<> reportSceneFetch(
    QPointer<QObject> owner, QString address, std::function<void(QImage)> done)
{
    QImage image;
    try {
        image = co_await ui::loadRemoteImage(address);
    } catch (...) {
    }
    // The owner may have been destroyed during the wait, and requestImage() captures a bare this
    // in done, so done must not run then.
    if (owner)
        done(image);
}

QPainterPath reportStarPath(QPointF centre, double radius)
{
    // A four-pointed sparkle.
    QPainterPath path;
    // Control point distance on both axes. It pulls each side in towards the centre: with radius 5
    // the tips lie 5 pixels out and the control points 1.4 across and 1.4 up or down.
    const double w = radius * 0.28;
    path.moveTo(centre + QPointF(0, -radius));
    path.quadTo(centre + QPointF(w, -w), centre + QPointF(radius, 0));
    path.quadTo(centre + QPointF(w, w), centre + QPointF(0, radius));
    path.quadTo(centre + QPointF(-w, w), centre + QPointF(-radius, 0));
    path.quadTo(centre + QPointF(-w, -w), centre + QPointF(0, -radius));
    path.closeSubpath();
    return path;
}

} // namespace

QRectF dotBox(QPointF pixel)
{
    // The box's middle lies 4.5 pixels right of and below the point: pixel (100, 50) gives a box
    // from (90, 40) to (119, 69). Painting and tapping both use this box, so the visible and the
    // tappable area agree.
    return { pixel.x() - 10.0, pixel.y() - 10.0, 29.0, 29.0 };
}

void paintDotIcon(QPainter &p, DotIcon icon, QRectF box, const QColor &color)
{
    // Our own 12-pixel pictures, drawn in a 12 × 12 square at the box's middle.
    const QRectF r(box.center() - QPointF(6, 6), QSizeF(12, 12));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    switch (icon) {
    case DotIcon::Person: {
        p.drawEllipse(QRectF(r.left() + 3.5, r.top(), 5, 5));
        QPainterPath body;
        body.moveTo(r.left() + 1, r.bottom());
        body.cubicTo(
            r.left() + 1, r.top() + 5.5, r.right() - 1, r.top() + 5.5, r.right() - 1, r.bottom());
        body.closeSubpath();
        p.drawPath(body);
        break;
    }
    case DotIcon::IceSkate: {
        // A boot over a blade.
        QPainterPath boot;
        boot.moveTo(r.left() + 2, r.top());
        boot.lineTo(r.left() + 6, r.top());
        boot.lineTo(r.left() + 6.5, r.top() + 4.5);
        boot.lineTo(r.right() - 0.5, r.top() + 6.5);
        boot.lineTo(r.right() - 0.5, r.top() + 8.5);
        boot.lineTo(r.left() + 2, r.top() + 8.5);
        boot.closeSubpath();
        p.drawPath(boot);
        // The blade is stroked, not filled, so the empty pen set above is replaced here; restore()
        // at the end undoes it.
        p.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + 1, r.bottom() - 1), QPointF(r.right(), r.bottom() - 1));
        p.drawLine(QPointF(r.left() + 3.5, r.top() + 8.5), QPointF(r.left() + 3.5, r.bottom() - 1));
        p.drawLine(
            QPointF(r.right() - 2.5, r.top() + 8.5), QPointF(r.right() - 2.5, r.bottom() - 1));
        break;
    }
    case DotIcon::Sparkles:
        p.drawPath(reportStarPath(r.center() + QPointF(-1, 1), 5));
        p.drawPath(reportStarPath(QPointF(r.right() - 2, r.top() + 2), 2.4));
        break;
    }
    p.restore();
}

void paintPositionDot(QPainter &p, const PositionDot &dot, QPointF pixel)
{
    const QRectF box = dotBox(pixel);
    const auto shape = [&](QRectF r) {
        QPainterPath path;
        if (dot.isMachine())
            path.addRoundedRect(r, 4, 4);
        else
            path.addEllipse(r);
        return path;
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow: black at 54 %, 2 px down, spread 1, blur 4 approximated by rings.
    const QRectF shadow = box.translated(0, 2).adjusted(-1, -1, 1, 1);
    // The alphas come out as 55, 41, 27 and 13 while the rings grow by half a pixel per side. They
    // add up where they overlap, and just the faintest reaches the outer edge.
    for (int i = 0; i < 4; ++i) {
        QColor c(0, 0, 0, int(138 / 4.0 * (4 - i) / 2.5));
        p.fillPath(shape(shadow.adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5)), c);
    }
    p.fillPath(shape(box), dot.color());
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so insetting by half of the 2.5 pixels keeps the border's outer
    // edge on the box.
    p.drawPath(shape(box.adjusted(1.25, 1.25, -1.25, -1.25)));
    p.restore();
    paintDotIcon(p, dot.icon(), box, Qt::white);
}

ReportMapScene::ReportMapScene(const DotsByZone *dots, QObject *parent)
    : MapScene(parent)
    , m_dots(dots)
    , m_ring(new SceneRing(this))
{
}

bool ReportMapScene::showsRing() const
{
    // Without a selected floor there is no box to hold the ring, so the initial Loading state
    // alone does not start it.
    return m_floor && m_zoneState == ZoneState::Loading;
}

void ReportMapScene::updateRing()
{
    m_ring->setRunning(showsRing());
}

void ReportMapScene::setMap(const std::optional<data::MapListModel> &map)
{
    m_map = map;
    m_frame = MapFrame::of(map);
    // The frame decides how the map fits, so the area is worked out again for the unchanged view
    // size. This also emits changed().
    setViewSize(m_view);
}

void ReportMapScene::setFloor(const std::optional<data::MapFloorModel> &floor)
{
    // The former floor's zones stay stored; shapes() compares m_zonesFloor with the new floor
    // before building from them.
    m_floor = floor;
    updateRing();
    Q_EMIT changed();
}

void ReportMapScene::setZonesLoading()
{
    m_zoneState = ZoneState::Loading;
    updateRing();
    Q_EMIT changed();
}

void ReportMapScene::setZonesFailed()
{
    m_zoneState = ZoneState::Failed;
    updateRing();
    Q_EMIT changed();
}

void ReportMapScene::setZones(const QString &floorUID, QList<MapZoneModel> zones)
{
    // The zones are tagged with their floor so that shapes() can tell whose they are. Shapes
    // already cached for this floor and area stay in use, so clearCache() must be called for a new
    // list of the same floor to show.
    m_zonesFloor = floorUID;
    m_zones = std::move(zones);
    m_zoneState = ZoneState::Ready;
    updateRing();
    Q_EMIT changed();
}

void ReportMapScene::clearCache()
{
    // An empty optional equals no floor UID, not even the empty string used for a floor without
    // one, so the next shapes() call cannot reuse anything.
    m_cacheFloor.reset();
    m_shapes.clear();
}

void ReportMapScene::setViewSize(QSizeF size)
{
    m_view = size;
    m_area = fitMapArea(size, m_frame);
    Q_EMIT changed();
}

QRectF ReportMapScene::currentFloorBox() const
{
    return m_floor ? floorBox(*m_floor, m_frame, m_area) : QRectF();
}

QPointF ReportMapScene::scenePointOf(const PositionDot &dot) const
{
    if (!m_floor)
        return {};
    // metreToPixel() gives a point relative to the floor box, so the box's corner is added to
    // reach scene pixels.
    return currentFloorBox().topLeft() + metreToPixel(dot.current(), *m_floor, m_frame, m_area);
}

const QList<ReportZoneShape> &ReportMapScene::shapes()
{
    const QString floorUID = m_floor ? m_floor->floorUID.value_or(QString()) : QString();
    // The painters are built from pixel points, so a changed area calls for new ones even on the
    // same floor.
    if (m_cacheFloor == floorUID && m_cacheArea == m_area)
        return m_shapes;
    m_shapes.clear();
    if (m_floor && m_zoneState == ZoneState::Ready && m_zonesFloor == floorUID) {
        for (const MapZoneModel &zone : m_zones) {
            PointList points = makePointList(readZonePoints(zone, *m_floor, m_frame, m_area));
            m_shapes.append({ zone, ReportZoneAreaPainter(points, parseZoneColor(zone.mauSac)) });
        }
        m_cacheFloor = floorUID;
        m_cacheArea = m_area;
        ++m_shapeBuilds;
    }
    return m_shapes;
}

void ReportMapScene::requestImage(const QString &address)
{
    // paint() comes here on each pass, so the address is remembered before its load starts and is
    // asked for once. A failed load leaves a null image and is not repeated.
    if (address.isEmpty() || m_requested.contains(address))
        return;
    m_requested.insert(address);
    QPointer<QObject> self(this);
    detach(reportSceneFetch(self, address, [this, address](QImage image) {
        m_images.insert(address, image);
        Q_EMIT changed();
    }));
}

QImage ReportMapScene::imageOf(const std::optional<QString> &address) const
{
    return address ? m_images.value(*address) : QImage();
}

void ReportMapScene::paint(QPainter &p)
{
    const QRectF area(QPointF(), m_area);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(area, 8, 8);
    p.save();
    p.setClipPath(frame);
    p.fillRect(area, Qt::white);
    if (m_map && m_map->hinhAnhBanDo && !m_map->hinhAnhBanDo->isEmpty()) {
        requestImage(*m_map->hinhAnhBanDo);
        const QImage image = imageOf(m_map->hinhAnhBanDo);
        p.save();
        p.setOpacity(0.2);
        // Grey stands in while the picture is null, faded by the same 0.2 opacity.
        if (image.isNull())
            p.fillRect(area, QColor(0xE0, 0xE0, 0xE0));
        else
            p.drawImage(area, image);
        p.restore();
    }
    if (m_floor) {
        const QRectF box = floorBox(*m_floor, m_frame, m_area);
        p.fillRect(box, QColor(255, 255, 255, 102));
        if (m_floor->hinhAnhTang && !m_floor->hinhAnhTang->isEmpty()) {
            requestImage(*m_floor->hinhAnhTang);
            const QImage plan = imageOf(m_floor->hinhAnhTang);
            if (!plan.isNull())
                p.drawImage(box, plan);
        }
        p.save();
        p.translate(box.topLeft());
        // Zone and dot points are relative to the box, hence the translate. IntersectClip keeps
        // the rounded frame's clip in force, which a plain setClipRect() would replace.
        p.setClipRect(QRectF(QPointF(), box.size()), Qt::IntersectClip);
        if (m_zoneState == ZoneState::Failed) {
            p.setPen(QColor(0xC6, 0x28, 0x28));
            p.drawText(QRectF(QPointF(), box.size()), Qt::AlignCenter,
                QStringLiteral("Error loading zone data"));
        } else if (m_zoneState == ZoneState::Loading) {
            const QSizeF size = box.size();
            // The ring shrinks with a small box: 200 × 30 gives 24 pixels, 200 × 100 the full 36.
            m_ring->paint(p, QPointF(size.width() / 2, size.height() / 2),
                std::min(36.0, std::min(size.width(), size.height()) * 0.8));
        } else {
            for (const ReportZoneShape &shape : shapes()) {
                shape.painter.paint(p, box.size());
                const auto dots = m_dots->constFind(shape.zone.zoneUID.value_or(QString()));
                if (dots == m_dots->constEnd())
                    continue;
                // Dots follow directly after their own zone's shape, so a later overlapping zone
                // is painted over them; tap() relies on this order.
                for (const PositionDot &dot : *dots)
                    paintPositionDot(
                        p, dot, metreToPixel(dot.current(), *m_floor, m_frame, m_area));
            }
        }
        p.restore();
        // Drawn after restore(), in scene coordinates, because the box's clip would cut off the
        // outer half of the 2-pixel outline.
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        if (m_floor->tenTang) {
            QFont font;
            font.setPixelSize(10);
            p.setFont(font);
            const QString name = *m_floor->tenTang;
            // Just the size is used below, since the origin of this rectangle is relative to the
            // text's baseline. The margins add 8 pixels of width and 4 of height.
            const QRectF text = QFontMetricsF(font).boundingRect(name).adjusted(-4, -2, 4, 2);
            const QRectF band(box.topLeft() + QPointF(4, 4), text.size());
            p.fillRect(band, QColor(0, 0, 0, 178));
            p.setPen(Qt::white);
            p.drawText(band, Qt::AlignCenter, name);
        }
    }
    // Ends the frame's clip, so the grey outline keeps its outer half.
    p.restore();
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

void ReportMapScene::tap(QPointF scenePoint)
{
    if (!m_floor || m_zoneState != ZoneState::Ready)
        return;
    const QRectF box = currentFloorBox();
    if (!box.contains(scenePoint))
        return;
    const QPointF local = scenePoint - box.topLeft();
    const QList<ReportZoneShape> &list = shapes();
    // Hit order is the reverse of drawing order: a later zone's dots, then its shape.
    for (auto shape = list.crbegin(); shape != list.crend(); ++shape) {
        const auto dots = m_dots->constFind(shape->zone.zoneUID.value_or(QString()));
        if (dots != m_dots->constEnd()) {
            for (auto dot = dots->crbegin(); dot != dots->crend(); ++dot) {
                const QPointF pixel = metreToPixel(dot->current(), *m_floor, m_frame, m_area);
                if (dotBox(pixel).contains(local)) {
                    // The handler may change the zones or dots that these iterators walk, so the
                    // method returns straight after emitting.
                    Q_EMIT dotTapped(dot->name());
                    return;
                }
            }
        }
        if (shape->painter.hitTest(local)) {
            Q_EMIT zoneTapped(shape->zone);
            return;
        }
    }
}

} // namespace vx::maps
