// Zone report statistics and position look-ups on a small site map.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

namespace {

// Two floors of map "Toà A", each with a zone called "Sảnh"; a third zone
// "Kho" without positions. Position "Quầy" stands twice on floor 1, position
// "Thang máy" once on floor 2.
//
// map_report rows: Quầy on 05-01 (twice) and 05-02; Thang máy on 05-03;
// plus a Quầy "checklist" report that never counts.
//   total for either "Sảnh" = Quầy 3 × 2 rows + Thang máy 1 = 7
//   distinct days = {05-01, 05-02, 05-03} = 3       -> average 7 / 3
class MapZones : public DbTest {
protected:
    // Rows go in by table name rather than through the record types. The tables link in two ways:
    // floors and zones point to their parent by UID, while positions carry the names of map, floor
    // and zone, and reports carry just the position name in ViTri. A statistic therefore goes from
    // zoneUID to zone name, to position names, to reports, so changing one of these names in the
    // data breaks the chain.
    void SetUp() override
    {
        DbTest::SetUp();
        auto &h = db();
        run(h.insert("Map_List", ColumnMap{{"mapUID", "M1"}, {"tenBanDo", "Toà A"}}));
        run(h.insert("Map_Floor", ColumnMap{{"floorUID", "F1"}, {"mapUID", "M1"}, {"tenTang", "Tầng 1"}}));
        run(h.insert("Map_Floor", ColumnMap{{"floorUID", "F2"}, {"mapUID", "M1"}, {"tenTang", "Tầng 2"}}));
        run(h.insert("Map_Zone", ColumnMap{{"zoneUID", "Z1"}, {"floorUID", "F1"}, {"tenKhuVuc", "Sảnh"}}));
        run(h.insert("Map_Zone", ColumnMap{{"zoneUID", "Z2"}, {"floorUID", "F2"}, {"tenKhuVuc", "Sảnh"}}));
        run(h.insert("Map_Zone", ColumnMap{{"zoneUID", "Z3"}, {"floorUID", "F1"}, {"tenKhuVuc", "Kho"}}));
        // Map and zone name are fixed here, so the floor name is what tells the positions of the
        // two "Sảnh" zones apart.
        const auto position = [&](const char *uid, const char *floor, const char *viTri) {
            run(h.insert("Map_Position", ColumnMap{{"uid", uid},
                                                   {"mapList", "Toà A"},
                                                   {"mapFloor", floor},
                                                   {"mapZone", "Sảnh"},
                                                   {"viTri", viTri}}));
        };
        position("P1", "Tầng 1", "Quầy");
        position("P1", "Tầng 1", "Quầy"); // keyless: the same row twice
        position("P2", "Tầng 2", "Thang máy");
        const auto report = [&](const char *uid, const char *viTri, const char *day, const char *time,
                                const char *kind) {
            run(h.insert("taskhistory", ColumnMap{{"UID", uid},
                                                  {"ViTri", viTri},
                                                  {"Ngay", day},
                                                  {"Gio", time},
                                                  {"PhanLoai", kind}}));
        };
        // R1 and R2 share a day and differ in time: two reports, but one distinct day. The pair
        // also lets the newest-first test check the order within a day.
        report("R1", "Quầy", "2024-05-01T00:00:00.000", "08:00", "map_report");
        report("R2", "Quầy", "2024-05-01T00:00:00.000", "15:30", "map_report");
        report("R3", "Quầy", "2024-05-02T00:00:00.000", "09:00", "map_report");
        report("R4", "Thang máy", "2024-05-03T00:00:00.000", "10:00", "map_report");
        // On a day of its own, so counting it would show in both figures: the total would be 4 × 2
        // + 1 = 9 and the distinct days 4.
        report("R5", "Quầy", "2024-05-04T00:00:00.000", "10:00", "checklist");
    }
};

} // namespace

// The count starts from Z1 on floor 1 yet includes "Thang máy" from floor 2, because positions are
// found by the zone's name and the floor plays no part. Each position row adds its own report
// count: 3 + 3 + 1 = 7.
TEST_F(MapZones, SameNamedZonesAndDuplicatePositionRowsCountAsTheyAre)
{
    DbLog log;
    EXPECT_EQ(run(db().getReportCountForZone("Z1")), 7);
    EXPECT_TRUE(log.has("Found 3 positions in zone Sảnh"));
    // The repeated name shows that the list is not reduced to distinct names before the reports
    // are counted.
    EXPECT_TRUE(log.has("Position names: [Quầy, Quầy, Thang máy]"));
    EXPECT_TRUE(log.has("Found 3 reports for position Quầy"));
    EXPECT_TRUE(log.has("Total reports for zone Sảnh: 7"));

    // The duplicate row weighs on the total but not on the days: 7 over 3. With duplicates removed
    // the result would be 4 / 3.
    EXPECT_DOUBLE_EQ(run(db().getAverageDailyReportCountForZone("Z1")), 7.0 / 3.0);
    EXPECT_TRUE(log.has("Found reports on 3 unique days for zone Sảnh"));
    // The other "Sảnh" gives the same figures.
    EXPECT_EQ(run(db().getReportCountForZone("Z2")), 7);
    EXPECT_DOUBLE_EQ(run(db().getAverageDailyReportCountForZone("Z2")), 7.0 / 3.0);
}

// Guards the way log lines are built. If name and number were filled in by chained QString::arg
// calls, the "%1" inside the name would take the number meant for the end of the line.
TEST_F(MapZones, AZoneNameWithPlaceholdersStaysAsItIsInTheConsole)
{
    run(db().insert("Map_Zone", ColumnMap{{"zoneUID", "Z4"}, {"floorUID", "F1"}, {"tenKhuVuc", "Sảnh %1 %2"}}));
    // mapList and mapFloor are left out; the position is still counted, since the statistics match
    // on the zone name.
    run(db().insert("Map_Position", ColumnMap{{"uid", "P4"}, {"mapZone", "Sảnh %1 %2"}, {"viTri", "Cửa"}}));
    run(db().insert("taskhistory", ColumnMap{{"UID", "R6"}, {"ViTri", "Cửa"}, {"Ngay", "2024-05-05T00:00:00.000"},
                                             {"PhanLoai", "map_report"}}));
    DbLog log;
    EXPECT_EQ(run(db().getReportCountForZone("Z4")), 1);
    EXPECT_TRUE(log.has("Found 1 positions in zone Sảnh %1 %2"));
    EXPECT_TRUE(log.has("Total reports for zone Sảnh %1 %2: 1")) << log.lines().join('\n').toStdString();
}

TEST_F(MapZones, UnknownZonesAndZonesWithoutPositionsGiveZero)
{
    // Two different ways to reach zero: Z9 has no zone row at all, Z3 has a row but no position
    // bearing its name.
    DbLog log;
    EXPECT_EQ(run(db().getReportCountForZone("Z9")), 0);
    EXPECT_EQ(log.lines().count("Could not find zone with ID Z9"), 1);
    log.clear();
    // The result has to be a real 0.0. Dividing zero reports by zero days would give NaN, which
    // compares unequal to 0.0 and fails this check.
    EXPECT_EQ(run(db().getAverageDailyReportCountForZone("Z9")), 0.0);
    EXPECT_EQ(log.lines().count("Could not find zone with ID Z9"), 1); // from the count it computes first
    EXPECT_EQ(run(db().getReportCountForZone("Z3")), 0);
    EXPECT_EQ(run(db().getAverageDailyReportCountForZone("Z3")), 0.0);
}

// One position without a name makes the whole count throw; it is not skipped to return the 7 of
// the remaining rows.
TEST_F(MapZones, ANullPositionNameFailsTheStatistics)
{
    run(db().insert("Map_Position", ColumnMap{{"uid", "P3"}, {"mapZone", "Sảnh"}, {"viTri", QVariant()}}));
    EXPECT_THROW(run(db().getReportCountForZone("Z1")), vx::FormatError);
}

TEST_F(MapZones, PositionsMatchMapFloorAndZoneNamesAndReportsComeNewestFirst)
{
    DbLog log;
    // The arguments run floor, map, zone. The three UIDs are first turned into names, as the log
    // line below shows, and the position row must match on them together. Both copies of the
    // "Quầy" row come back.
    const auto onFloor1 = run(db().getMapPositionsByZone("F1", "M1", "Z1"));
    ASSERT_EQ(onFloor1.size(), 2);
    EXPECT_EQ(onFloor1[0].viTri, "Quầy");
    EXPECT_TRUE(log.has("Searching for positions with MapList=Toà A, MapFloor=Tầng 1, MapZone=Sảnh"));
    EXPECT_TRUE(log.has("Found 2 map positions"));
    // Z2 has the same name as Z1, so it is the floor name that narrows this result to "Thang máy".
    EXPECT_EQ(run(db().getMapPositionsByZone("F2", "M1", "Z2")).size(), 1);

    // One unknown UID is enough: floor and zone exist here, the map does not, and the answer is an
    // empty list rather than an error.
    EXPECT_TRUE(run(db().getMapPositionsByZone("F1", "M-none", "Z1")).isEmpty());
    EXPECT_TRUE(log.has("Could not find map, floor, or zone names for the specified IDs"));

    const auto reports = run(db().getReportsByPosition("Quầy"));
    QStringList uids;
    for (const auto &r : reports)
        uids << r.value("UID").toString();
    // Day first, then time: R3 is from 05-02, and on 05-01 the 15:30 report precedes the 08:00
    // one. R5 stands at the same position on a later day but is a checklist, so it does not lead
    // the list.
    EXPECT_EQ(uids, (QStringList{"R3", "R2", "R1"}));
    EXPECT_TRUE(log.has("Found 3 reports for position Quầy"));
}

TEST_F(MapZones, FloorAndZoneWrites)
{
    // The steps below build on each other and expect the first floor returned to be F1.
    auto floor = run(db().getMapFloorsByMapUID("M1")).first();
    floor.tenTang = "Tầng trệt";
    run(db().insertMapFloor(floor)); // same floorUID: replaces
    EXPECT_EQ(select("SELECT COUNT(*) AS n FROM Map_Floor WHERE floorUID = 'F1'").first().value("n"), 1);
    EXPECT_EQ(run(db().getMapFloorsByMapUID("M1")).size(), 2);

    // An update for an unknown floorUID changes nothing and adds no row, unlike the insert above,
    // which replaces by the same key.
    MapFloorModel ghost = floor;
    ghost.floorUID = "F-none";
    ghost.tenTang = "Không có";
    run(db().updateMapFloor(ghost));
    EXPECT_TRUE(select("SELECT * FROM Map_Floor WHERE tenTang = 'Không có'").isEmpty());

    floor.chieuDaiMet = 12.5;
    run(db().updateMapFloor(floor));
    EXPECT_EQ(select("SELECT chieuDaiMet FROM Map_Floor WHERE floorUID = 'F1'").first().value("chieuDaiMet"), 12.5);

    run(db().deleteMapFloor("F1"));
    EXPECT_EQ(run(db().getMapFloorsByMapUID("M1")).size(), 1);
    EXPECT_EQ(run(db().getMapZonesByFloorUID("F1")).size(), 2); // its zones stay

    // Z1 is what remains on F1, although the floor row itself is already gone.
    run(db().deleteMapZone("Z3"));
    EXPECT_EQ(run(db().getMapZonesByFloorUID("F1")).size(), 1);
}
