/*
 * Reads and edits maps, floors and zones by their UIDs, and finds the positions and reports that
 * belong to them. Positions hold names instead of UIDs, so those lookups go from UID to name, from
 * name to positions, and from position to the taskhistory rows marked map_report. A zone renamed
 * in Map_Zone therefore loses its positions until their rows carry the new name. The two figures
 * for a zone share the helpers zoneName and positionNamesOfZone.
 */
#include "data/tables/maps_tables.h"

#include <QSet>

#include "core/errors.h"
#include "data/db_helper.h"
#include "data/stored_records.h"
#include "data/tables/table_support.h"

namespace vx::data {


QCoro::Task<QList<MapListModel>> MapsTables::getAllMapLists()
{
    co_return co_await queryTableRecords<MapListModel>(QStringLiteral("Map_List"));
}

QCoro::Task<std::optional<MapListModel>> MapsTables::getMapListByUID(QString mapUID)
{
    const auto rows = co_await DBHelper::instance().query(QStringLiteral("Map_List"), QStringLiteral("mapUID = ?"), ops::args(mapUID));
    co_return ops::firstRecord<MapListModel>(rows);
}

QCoro::Task<QList<MapFloorModel>> MapsTables::getMapFloorsByMapUID(QString mapUID)
{
    co_return readRecords<MapFloorModel>(
        co_await DBHelper::instance().query(QStringLiteral("Map_Floor"), QStringLiteral("mapUID = ?"), ops::args(mapUID)));
}

QCoro::Task<> MapsTables::insertMapFloor(MapFloorModel floor)
{
    co_await DBHelper::instance().insert(QStringLiteral("Map_Floor"), floor.toMap());
}

QCoro::Task<> MapsTables::updateMapFloor(MapFloorModel floor)
{
    // floorUID comes from the model itself and picks the row, so this call cannot give a floor a
    // new floorUID.
    co_await DBHelper::instance().update(QStringLiteral("Map_Floor"), floor.toMap(), QStringLiteral("floorUID = ?"),
                                         ops::args(ops::optText(floor.floorUID)));
}

QCoro::Task<> MapsTables::deleteMapFloor(QString floorUID)
{
    // Zones left behind keep this floorUID, and getMapZonesByFloorUID still finds them by it. A
    // caller that wants them gone has to remove them with deleteMapZone.
    co_await DBHelper::instance().deleteRows(QStringLiteral("Map_Floor"), QStringLiteral("floorUID = ?"), ops::args(floorUID));
}

QCoro::Task<QList<MapZoneModel>> MapsTables::getMapZonesByFloorUID(QString floorUID)
{
    co_return readRecords<MapZoneModel>(
        co_await DBHelper::instance().query(QStringLiteral("Map_Zone"), QStringLiteral("floorUID = ?"), ops::args(floorUID)));
}

QCoro::Task<> MapsTables::insertMapZone(MapZoneModel zone)
{
    co_await DBHelper::instance().insert(QStringLiteral("Map_Zone"), zone.toMap());
}

QCoro::Task<> MapsTables::deleteMapZone(QString zoneUID)
{
    co_await DBHelper::instance().deleteRows(QStringLiteral("Map_Zone"), QStringLiteral("zoneUID = ?"), ops::args(zoneUID));
}

QCoro::Task<QList<MapPositionModel>> MapsTables::getMapPositionsByZone(QString floorUID, QString mapUID,
                                                                       QString zoneUID)
{
    DBHelper &db = DBHelper::instance();
    // The three names are fetched one by one, each by its own UID. Nothing checks that the floor
    // belongs to the map or the zone to the floor; a mismatched trio simply finds positions only
    // if some row carries those three names.
    const auto map = co_await db.rawQuery(QStringLiteral("SELECT tenBanDo FROM Map_List WHERE mapUID = ? LIMIT 1"),
                                          ops::args(mapUID));
    const auto floor = co_await db.rawQuery(
        QStringLiteral("SELECT tenTang FROM Map_Floor WHERE floorUID = ? LIMIT 1"), ops::args(floorUID));
    const auto zone = co_await db.rawQuery(
        QStringLiteral("SELECT tenKhuVuc FROM Map_Zone WHERE zoneUID = ? LIMIT 1"), ops::args(zoneUID));
    // Without all three names there is nothing to match on. The empty list returned here looks to
    // the caller like a zone that has no positions; only the log tells them apart.
    if (map.isEmpty() || floor.isEmpty() || zone.isEmpty()) {
        ops::log(QStringLiteral("Could not find map, floor, or zone names for the specified IDs"));
        co_return QList<MapPositionModel>{};
    }
    const QString mapName = ops::requireText(map.first().value(QStringLiteral("tenBanDo")), "tenBanDo");
    const QString floorName = ops::requireText(floor.first().value(QStringLiteral("tenTang")), "tenTang");
    const QString zoneName = ops::requireText(zone.first().value(QStringLiteral("tenKhuVuc")), "tenKhuVuc");
    ops::log(QStringLiteral("Searching for positions with MapList=") + mapName + QStringLiteral(", MapFloor=") + floorName +
        QStringLiteral(", MapZone=") + zoneName);
    // Matching on all three names keeps out a zone of the same name on another floor or map.
    // positionNamesOfZone matches on the zone name alone and so can return more rows.
    const auto rows = co_await db.rawQuery(
        QStringLiteral("SELECT * FROM Map_Position WHERE MapList = ? AND MapFloor = ? AND MapZone = ?"),
        ops::args(mapName, floorName, zoneName));
    ops::log(QStringLiteral("Found %1 map positions").arg(rows.size()));
    co_return readRecords<MapPositionModel>(rows);
}

QCoro::Task<QList<QVariantMap>> MapsTables::getReportsByPosition(QString viTri)
{
    ops::log(QStringLiteral("Searching for reports with ViTri = ") + viTri);
    // taskhistory is filtered by PhanLoai as well as by position, so entries of another kind at
    // the same place stay out. The counts for a zone use the same condition and must change
    // together with this one.
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT * FROM taskhistory WHERE ViTri = ? AND PhanLoai = ? ORDER BY Ngay DESC, Gio DESC"),
        ops::args(viTri, QStringLiteral("map_report")));
    ops::log(QStringLiteral("Found %1 reports for position %2").arg(rows.size()).arg(viTri));
    co_return rows;
}

// An empty optional means that no such zone exists. The parameter is a reference held by a
// coroutine, so the caller's string must live until the task ends; the callers here await it at
// once.
QCoro::Task<std::optional<QString>> MapsTables::zoneName(const QString &zoneUID)
{
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT tenKhuVuc FROM Map_Zone WHERE zoneUID = ? LIMIT 1"), ops::args(zoneUID));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return ops::requireText(rows.first().value(QStringLiteral("tenKhuVuc")), "tenKhuVuc");
}

// Repeated names are kept, which the report count depends on. As in zoneName, the argument must
// outlive the task. Inside this method the parameter zoneName hides the method of that name.
QCoro::Task<QStringList> MapsTables::positionNamesOfZone(const QString &zoneName)
{
    const auto rows = co_await DBHelper::instance().rawQuery(
        QStringLiteral("SELECT viTri FROM Map_Position WHERE MapZone = ?"), ops::args(zoneName));
    QStringList names;
    for (const QVariantMap &r : rows)
        names << ops::requireText(r.value(QStringLiteral("viTri")), "viTri");
    co_return names;
}

QCoro::Task<qint64> MapsTables::getReportCountForZone(QString zoneUID)
{
    ops::log(QStringLiteral("Looking for report count for zone: ") + zoneUID);
    const auto name = co_await zoneName(zoneUID);
    // An unknown zone counts as 0, the same answer as a zone without positions or without reports.
    if (!name) {
        ops::log(QStringLiteral("Could not find zone with ID ") + zoneUID);
        co_return 0;
    }
    const QStringList positions = co_await positionNamesOfZone(*name);
    ops::log(QStringLiteral("Found %1 positions in zone %2").arg(positions.size()).arg(*name));
    if (positions.isEmpty())
        co_return 0;
    ops::log(QStringLiteral("Position names: ") + ops::listText(positions));
    qint64 total = 0;
    // One COUNT for each entry in the list. If the list is A, B, A, with 3 reports at A and 2 at
    // B, the total is 3 + 2 + 3 = 8.
    for (const QString &position : positions) {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT COUNT(*) as count FROM taskhistory WHERE ViTri = ? AND PhanLoai = ?"),
            ops::args(position, QStringLiteral("map_report")));
        // A COUNT without GROUP BY yields one row even when nothing matches, so this only guards
        // firstCount against an empty result.
        if (rows.isEmpty())
            continue;
        const qint64 count = ops::firstCount(rows);
        ops::log(QStringLiteral("Found %1 reports for position %2").arg(count).arg(position));
        total += count;
    }
    // Both texts go into a single arg call, which fills them in one pass: a zone name that
    // contains "%2" is printed as it is.
    ops::log(QStringLiteral("Total reports for zone %1: %2").arg(*name, QString::number(total)));
    co_return total;
}

QCoro::Task<double> MapsTables::getAverageDailyReportCountForZone(QString zoneUID)
{
    ops::log(QStringLiteral("Calculating average daily report count for zone: ") + zoneUID);
    // Asked first, because a total of 0 settles the answer without the queries below.
    const qint64 total = co_await getReportCountForZone(zoneUID);
    if (total == 0)
        co_return 0.0;
    // The count returns only a number, so the name and positions are looked up again. Other work
    // can run while a query is awaited, so the zone may be gone by now and the checks are
    // repeated.
    const auto name = co_await zoneName(zoneUID);
    if (!name) {
        ops::log(QStringLiteral("Could not find zone with ID ") + zoneUID);
        co_return 0.0;
    }
    const QStringList positions = co_await positionNamesOfZone(*name);
    if (positions.isEmpty())
        co_return 0.0;
    // DISTINCT removes repeats only within one position; the set removes them across positions.
    // With A reported on days 1 and 2 and B on days 2 and 3, the set holds 3 days.
    QSet<QString> days;
    for (const QString &position : positions) {
        const auto rows = co_await DBHelper::instance().rawQuery(
            QStringLiteral("SELECT DISTINCT Ngay FROM taskhistory WHERE ViTri = ? AND PhanLoai = ?"),
            ops::args(position, QStringLiteral("map_report")));
        for (const QVariantMap &r : rows)
            days.insert(ops::requireText(r.value(QStringLiteral("Ngay")), "Ngay"));
    }
    ops::log(QStringLiteral("Found reports on %1 unique days for zone %2").arg(days.size()).arg(*name));
    // Keeps the division below from dividing by zero.
    if (days.isEmpty())
        co_return 0.0;
    // Days without a report are not in the divisor: 7 reports on 2 days give 3.5 however far apart
    // the days lie. The casts keep the fraction that integer division would drop.
    co_return double(total) / double(days.size());
}

} // namespace vx::data
