#pragma once

#include <QCoroTask>
#include <QList>
#include <QVariantMap>
#include <optional>

#include "data/models/maps_models.h"

namespace vx::data {

class MapsTables {
public:
    QCoro::Task<QList<MapListModel>> getAllMapLists();
    QCoro::Task<std::optional<MapListModel>> getMapListByUID(QString mapUID);
    QCoro::Task<QList<MapFloorModel>> getMapFloorsByMapUID(QString mapUID);
    QCoro::Task<> insertMapFloor(MapFloorModel floor);
    QCoro::Task<> updateMapFloor(MapFloorModel floor);
    // Only the floor row: its zones stay.
    QCoro::Task<> deleteMapFloor(QString floorUID);
    QCoro::Task<QList<MapZoneModel>> getMapZonesByFloorUID(QString floorUID);
    QCoro::Task<> insertMapZone(MapZoneModel zone);
    QCoro::Task<> deleteMapZone(QString zoneUID);

    // Positions refer to their map, floor and zone by name: the ids are
    // turned into the three names first.
    QCoro::Task<QList<MapPositionModel>> getMapPositionsByZone(QString floorUID, QString mapUID, QString zoneUID);
    // Raw taskhistory rows of the position's map reports, newest first.
    QCoro::Task<QList<QVariantMap>> getReportsByPosition(QString viTri);
    // The zone is matched by NAME: position rows of same-named zones
    // elsewhere count too, and a position row that stands twice counts twice.
    QCoro::Task<qint64> getReportCountForZone(QString zoneUID);
    // The zone's report count over its distinct report days; 0.0 when either is 0.
    QCoro::Task<double> getAverageDailyReportCountForZone(QString zoneUID);

private:
    QCoro::Task<std::optional<QString>> zoneName(const QString &zoneUID);
    QCoro::Task<QStringList> positionNamesOfZone(const QString &zoneName);
};

} // namespace vx::data
