#pragma once

// The map area of the live report map: the faded map picture, the selected
// floor's box with its plan, its zones and their moving position dots.

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <optional>

#include "data/models/maps_models.h"
#include "maps/map_geometry.h"
#include "maps/map_report_logic.h"
#include "maps/pan_zoom_view.h"
#include "maps/zone_painters.h"

namespace vx::maps {

using DotsByZone = QHash<QString, QList<PositionDot>>;

// One zone as drawn: its pixel corners, colour, painter and record.
struct ReportZoneShape {
    data::MapZoneModel zone;
    ReportZoneAreaPainter painter;
};

// The dot's box: 29 × 29 pixels, its corner 10 pixels left of and above the point.
QRectF dotBox(QPointF pixel);
// Paints one dot (fill, white border, shadow, circle or rounded square, icon).
void paintPositionDot(QPainter &painter, const PositionDot &dot, QPointF pixel);
void paintDotIcon(QPainter &painter, DotIcon icon, QRectF box, const QColor &color);

class ReportMapScene final : public MapScene {
    Q_OBJECT
public:
    enum class ZoneState { Loading, Failed, Ready };

    explicit ReportMapScene(const DotsByZone *dots, QObject *parent = nullptr);

    void setMap(const std::optional<data::MapListModel> &map);
    void setFloor(const std::optional<data::MapFloorModel> &floor);
    void setZonesLoading();
    void setZonesFailed();
    void setZones(const QString &floorUID, QList<data::MapZoneModel> zones);
    // Drops the built zone shapes; the next paint builds them again.
    void clearCache();

    void setViewSize(QSizeF size) override;
    void paint(QPainter &painter) override;
    void tap(QPointF scenePoint) override;

    QSizeF areaSize() const { return m_area; }
    MapFrame frame() const { return m_frame; }
    QRectF currentFloorBox() const;
    ZoneState zoneState() const { return m_zoneState; }
    // The floor box shows its progress ring (its zones are being read).
    bool showsRing() const;
    // The cached shapes' floor, none while nothing is cached.
    std::optional<QString> cachedFloor() const { return m_cacheFloor; }
    int shapeBuilds() const { return m_shapeBuilds; }
    // A dot's centre point in scene pixels (for taps).
    QPointF scenePointOf(const PositionDot &dot) const;

Q_SIGNALS:
    void zoneTapped(vx::data::MapZoneModel zone);
    void dotTapped(QString positionName);

private:
    const QList<ReportZoneShape> &shapes();
    void updateRing();
    void requestImage(const QString &address);
    QImage imageOf(const std::optional<QString> &address) const;

    const DotsByZone *m_dots;
    SceneRing *m_ring;
    std::optional<data::MapListModel> m_map;
    std::optional<data::MapFloorModel> m_floor;
    MapFrame m_frame;
    QSizeF m_view;
    QSizeF m_area;
    ZoneState m_zoneState = ZoneState::Loading;
    QString m_zonesFloor;
    QList<data::MapZoneModel> m_zones;
    std::optional<QString> m_cacheFloor;
    QSizeF m_cacheArea;
    QList<ReportZoneShape> m_shapes;
    int m_shapeBuilds = 0;
    QHash<QString, QImage> m_images;
    QSet<QString> m_requested;
};

} // namespace vx::maps
