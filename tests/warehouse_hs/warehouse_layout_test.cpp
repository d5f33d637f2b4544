/*
 * Checks the functions behind the warehouse map on rows built by hand: where groups land on the
 * grid, how fill figures are worked out and shown, which batches may move, and how search and
 * highlighting match text. The tests are plain ones that borrow just the location builder from the
 * fixture header, so no database or backend is set up for them. Small helpers turn results into
 * lists of text, which makes order part of what is compared. The last test feeds the same layout
 * into the real grid widget and scrolls it with wheel events.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QWheelEvent>

#include "hotel/warehouse/hs_kho2_layout.h"
#include "support/qt_printers.h"
#include "warehouse_fixture.h"

using namespace vx::warehouse;
using vx::test::MapSpot;
using vx::test::mapSpot;

namespace {

// Ids count up from 1 in list order, and everything but the position is the same: one floor, room
// P1, shelf A, no level, fill 0. A test then changes just the field it is about. An empty position
// leaves the field unset.
Locations spotsAt(const QStringList &positions)
{
    Locations out;
    int n = 0;
    for (const QString &p : positions)
        out.append(mapSpot(MapSpot { QString::number(++n), "HN-T1", "P1", "A", {}, p, 0 }));
    return out;
}

// Where each position's group landed: "pos@row,col".
QStringList placements(const GridLayout &g)
{
    QStringList out;
    for (const GridGroup &group : g.groups)
        out << QStringLiteral("%1@%2,%3").arg(group.position).arg(group.row).arg(group.column);
    return out;
}

} // namespace

TEST(WarehouseLayout, ColumnsFollowTheWindowSize)
{
    // The narrow layout needs a width of at most 600 and a window no wider than it is tall.
    // 600x600 still gets 4 columns, while 601x900 and the wide 500x400 get 12.
    struct Case {
        int w, h, grid, overview;
    } cases[] = {
        { 700, 900, 12, 3 }, { 500, 900, 4, 2 }, { 500, 400, 12, 3 }, { 1000, 700, 12, 4 }, { 1300, 800, 12, 6 },
        { 600, 600, 4, 2 }, { 601, 900, 12, 3 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gridColumns(c.w, c.h), c.grid) << c.w << "x" << c.h;
        EXPECT_EQ(overviewColumns(c.w, c.h), c.overview) << c.w << "x" << c.h;
    }
}

TEST(WarehouseLayout, XValuesSpreadOverTheColumnsAndTheLargestYIsOnTop)
{
    const Locations three = spotsAt({ "5-1", "9-1", "2-1" });
    // The column depends on the rank of the x value, not on the value itself. Ranks 0, 1 and 2 of
    // three values land at rank * 12 / 3, which is 0, 4 and 8. With 4 columns, rank 2 gives 8 / 3,
    // cut to 2.
    EXPECT_EQ(placements(layoutGrid(three, 12)), (QStringList { "5-1@0,4", "9-1@0,8", "2-1@0,0" }));
    EXPECT_EQ(placements(layoutGrid(three, 4)), (QStringList { "5-1@0,1", "9-1@0,2", "2-1@0,0" }));

    // Rows also go by distinct values, so the gap between y 2 and y 5 takes no space: 5, 2 and 1
    // become rows 0, 1 and 2.
    const GridLayout rows = layoutGrid(spotsAt({ "1-1", "1-5", "1-2" }), 4);
    EXPECT_EQ(rows.rows, 3);
    EXPECT_EQ(placements(rows), (QStringList { "1-1@2,0", "1-5@0,0", "1-2@1,0" }));
}

TEST(WarehouseLayout, FourteenXValuesShareColumnsAndTheFirstListedGroupIsDrawn)
{
    // With 14 values on 12 columns, rank * 12 / 14 sends ranks 0 and 1 to column 0, ranks 7 and 8
    // to column 6, and rank 13 to column 11. Listing the higher rank first tells "first listed"
    // apart from "smallest x".
    QStringList positions;
    // index 1 listed before index 0, index 8 before index 7
    positions << "2-1" << "1-1";
    for (int x = 3; x <= 7; ++x)
        positions << QStringLiteral("%1-1").arg(x);
    positions << "9-1" << "8-1";
    for (int x = 10; x <= 14; ++x)
        positions << QStringLiteral("%1-1").arg(x);
    const GridLayout g = layoutGrid(spotsAt(positions), 12);
    ASSERT_EQ(g.rows, 1);
    // Looking up a cell gives one group even where two share it, and the winner is the one listed
    // first.
    EXPECT_EQ(g.at(0, 0)->position, "2-1");
    EXPECT_EQ(g.at(0, 6)->position, "9-1");
    // Searches the groups themselves instead of the cells, because a group hidden behind another
    // keeps its column and can be found only this way.
    const auto column = [&](const QString &p) {
        for (const GridGroup &group : g.groups)
            if (group.position == p)
                return group.column;
        return -1;
    };
    EXPECT_EQ(column("1-1"), 0);
    EXPECT_EQ(column("8-1"), 6);
    EXPECT_EQ(column("14-1"), 11);
}

TEST(WarehouseLayout, UnreadablePositionsStayOffTheGridButCountEverywhere)
{
    // A position needs exactly two numbers around one dash. The first three fail on a letter, on a
    // third part and on being absent, and the last two share one group.
    Locations spots = spotsAt({ "3-x", "1-2-3", "", "2-2", "2-2" });
    // The one filled spot, on the one different shelf, is off the grid. The mean of 100 / 5 = 20
    // and the count of two aisles therefore hold only if such spots are included.
    spots[0]->dungTich = 100;
    spots[0]->ke = QStringLiteral("B");
    const GridLayout g = layoutGrid(spots, 4);
    ASSERT_EQ(g.groups.size(), 1u);
    EXPECT_EQ(g.groups[0].position, "2-2");
    EXPECT_EQ(g.groups[0].locations.size(), 2);
    EXPECT_DOUBLE_EQ(fillPercent(spots), 20.0);
    EXPECT_EQ(aisleCount(spots), 2);
    EXPECT_TRUE(layoutGrid(spotsAt({ "x" }), 12).isEmpty());
}

TEST(WarehouseLayout, FillFiguresAndTheirBands)
{
    Locations three = spotsAt({ "1-1", "1-1", "1-1" });
    three[0]->dungTich = 40;
    // A missing fill counts as 0 and stays in the divisor: (40 + 0 + 100) / 3 = 46.67. Leaving it
    // out would give 70.
    three[1]->dungTich.reset();
    three[2]->dungTich = 100;
    const double mean = fillPercent(three);
    EXPECT_NEAR(mean, 46.6667, 1e-3);
    // The text cuts the decimals off and does not round, so 46.67 reads 46%.
    EXPECT_EQ(percentText(mean), "46%");
    EXPECT_EQ(fillBand(mean), Band::Green);
    EXPECT_NEAR(shownFraction(mean), 0.466667, 1e-5);
    // No locations give 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(fillPercent({}), 0.0);

    struct Case {
        double percent;
        const char *text;
        // Bands start exactly at 50 and 80 and use the uncut figure. The text may pass 100%,
        // unlike the drawn fraction, which is held between 0 and 1 at the end of this test.
        Band band;
    } cases[] = { { 49.99, "49%", Band::Green }, { 50, "50%", Band::Orange }, { 79.9, "79%", Band::Orange },
        { 80, "80%", Band::Red }, { 130, "130%", Band::Red } };
    for (const Case &c : cases) {
        EXPECT_EQ(percentText(c.percent), c.text);
        EXPECT_EQ(fillBand(c.percent), c.band) << c.percent;
    }
    // The rings show a fraction of 1 times 100: no float error may cost a point.
    for (const int fill : { 7, 14, 28, 29, 55, 56, 57, 58 }) {
        // In doubles 0.29 * 100 comes out just below 29, so cutting the decimals alone would show
        // 28%.
        EXPECT_EQ(ringPercentText(fill / 100.0), QString::number(fill) + u'%') << fill;
        EXPECT_EQ(percentText(fill), QString::number(fill) + u'%');
    }
    // A fill past any real shelf (a bad capacity from the backend) is never a
    // wrapped negative figure.
    EXPECT_EQ(percentText(1e300), "9223372036854775807%");
    EXPECT_EQ(percentText(-1e300), "-9223372036854775808%");
    // NaN has no nearest limit to be held to, so it gets a text of its own.
    EXPECT_EQ(percentText(std::numeric_limits<double>::quiet_NaN()), "0%");
    // Making up for float error must not turn into rounding: 0.4999 still reads 49% and stays in
    // the green band.
    EXPECT_EQ(ringPercentText(0.4999), "49%");
    EXPECT_EQ(ringBand(0.4999), Band::Green);
    EXPECT_EQ(ringBand(0.5), Band::Orange);
    EXPECT_EQ(ringBand(0.8), Band::Red);
    EXPECT_DOUBLE_EQ(shownFraction(130), 1.0);
    EXPECT_DOUBLE_EQ(shownFraction(-5), 0.0);
}

TEST(WarehouseLayout, FloorSizeComesFromTheFirstLocationOnly)
{
    struct Case {
        QString size;
        // Without exactly two parts both sides are 0, but with two parts each side is read alone,
        // so "a-6" keeps its 6.
        std::pair<int, int> expected;
    } cases[] = { { "10-6", { 10, 6 } }, { "10-0", { 10, 0 } }, { "10", { 0, 0 } }, { "a-6", { 0, 6 } },
        { "1-2-3", { 0, 0 } } };
    for (const Case &c : cases) {
        Locations spots = spotsAt({ "1-1", "2-2" });
        spots[0]->tangSize = c.size;
        // A valid size on the second spot shows that it is not used as a fallback when the first
        // one cannot be read.
        spots[1]->tangSize = QStringLiteral("9-9");
        EXPECT_EQ(floorSize(spots), c.expected) << c.size.toStdString();
    }
    Locations none = spotsAt({ "1-1" });
    // An unset size gives 0 by 0, just like one that cannot be read.
    none[0]->tangSize.reset();
    EXPECT_EQ(floorSize(none), std::make_pair(0, 0));
}

TEST(WarehouseLayout, RoomsAscendAndTheOverviewDescends)
{
    Locations spots;
    // Names sort as text, so P10 comes between P1 and P2, and T10 between T1 and T2. The spot with
    // an empty room should add no room name to either result.
    for (const auto &[floor, room] : { std::pair { "T1", "P2" }, { "T10", "P1" }, { "T2", "P10" }, { "T2", "P2" },
             { "T2", "" } })
        spots.append(mapSpot(MapSpot { "x", floor, room, "A", {}, "1-1", 50 }));
    spots.append(mapSpot(MapSpot { "y", "T1", "P1", "A", {}, "1-1", 50 }));
    // A spot without a floor belongs to no overview floor. Its room P1 would otherwise appear
    // somewhere besides T10.
    spots.last()->khuVucKhoID.reset();
    EXPECT_EQ(roomsAscending(spots), (QStringList { "P1", "P10", "P2" }));
    EXPECT_EQ(descendingText({ "T1", "T10", "T2" }), (QStringList { "T2", "T10", "T1" }));
    const QList<OverviewFloor> floors = groupOverview(spots);
    QStringList seen;
    for (const OverviewFloor &f : floors) {
        QStringList rooms;
        for (const OverviewRoom &r : f.rooms)
            rooms << r.name;
        seen << f.id + ":" + rooms.join(",");
    }
    EXPECT_EQ(seen, (QStringList { "T2:P2,P10", "T10:P1", "T1:P2" }));
}

TEST(WarehouseLayout, ShelvesGroupInOrderOfFirstAppearance)
{
    Locations spots = spotsAt({ "1-1", "1-1", "1-1" });
    spots[0]->ke = QStringLiteral("B");
    // An unset shelf gets the name "Unknown" and stands between two spots of shelf B, so B's pair
    // shows that a group collects spots that are not neighbours.
    spots[1]->ke.reset();
    spots[2]->ke = QStringLiteral("B");
    const auto shelves = groupByShelf(spots);
    ASSERT_EQ(shelves.size(), 2);
    EXPECT_EQ(shelves[0].first, "B");
    EXPECT_EQ(shelves[0].second.size(), 2);
    EXPECT_EQ(shelves[1].first, "Unknown");
}

TEST(WarehouseLayout, TheWallLeavesTheDoorOpenBetweenFortyAndSixtyPercent)
{
    const QPainterPath path = roomWallPath(QSizeF(100, 50));
    ASSERT_EQ(path.elementCount(), 6);
    // The line starts at the right edge of nothing but the door's left post, x 40, runs around the
    // room and ends at x 60. The sides and top are set in by 4, while the bottom lies at the full
    // height of 50.
    const QList<QPointF> expected { { 40, 50 }, { 4, 50 }, { 4, 4 }, { 96, 4 }, { 96, 50 }, { 60, 50 } };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(QPointF(path.elementAt(i)), expected[i]) << i;
}

TEST(WarehouseLayout, EditorsAreListedPerWarehouseAndComparedExactly)
{
    // Each warehouse lists a user differently, so a wrong lookup would show. A warehouse not in
    // the list, an empty user name and an unset warehouse all give no right to edit.
    const QJsonObject editors { { "HN", QJsonArray { "kho1" } }, { "SG", QJsonArray { "KHO2" } } };
    struct Case {
        QString user;
        std::optional<QString> kho;
        bool may;
    } cases[] = { { "kho1", QString("HN"), true }, { "Kho1", QString("HN"), false }, { "kho1", QString("SG"), false },
        { "kho1", QString("NT"), false }, { "", QString("HN"), false }, { "kho1", std::nullopt, false } };
    for (const Case &c : cases)
        EXPECT_EQ(userMayEdit(c.user, c.kho, editors), c.may) << c.user.toStdString() << c.kho.value_or("none").toStdString();
    // With no editor list at all, nobody may edit.
    EXPECT_FALSE(userMayEdit("kho1", QString("HN"), QJsonValue()));
}

TEST(WarehouseLayout, TheFillRecordKeepsItsKeyOrderAndAWholeLevel)
{
    Location l;
    l.chiTietID = "HN-T1-01";
    l.khuVucKhoID = "HN-T1";
    l.phong = "P1";
    l.ke = "A";
    l.tangKe = "1";
    l.viTri = "1-2";
    l.dungTich = 30;
    // The comparison is on raw bytes because a QJsonObject would sort the keys by name. Unset
    // fields are written as null instead of being left out, and the level is the argument 55, not
    // the location's own 30.
    EXPECT_EQ(aisleBody(l, 55),
        QByteArray(R"({"chiTietID":"HN-T1-01","khuVucKhoID":"HN-T1","tang":null,"tangSize":null,"phong":"P1",)"
                   R"("ke":"A","tangKe":"1","gio":null,"noiDung":null,"viTri":"1-2","dungTich":55})"));
    // Levels go to the nearest multiple of 5: 37 is closer to 35, and 38 is closer to 40.
    EXPECT_EQ(snapToStep(37), 35);
    EXPECT_EQ(snapToStep(38), 40);
    EXPECT_EQ(snapToStep(100), 100);
}

TEST(WarehouseLayout, BatchTextsAndStatusColours)
{
    // A whole quantity keeps one decimal, so 12 reads "12.0".
    EXPECT_EQ(quantityText(12.0), "12.0");
    EXPECT_EQ(quantityText(2.5), "2.5");
    EXPECT_EQ(quantityText(std::nullopt), "N/A");
    EXPECT_EQ(dateText(QString("2024-03-05 14:20:00")), "05/03/2024");
    // Text that is not a date is shown as it stands, so the user still sees what was stored.
    EXPECT_EQ(dateText(QString("hôm qua")), "hôm qua");
    EXPECT_EQ(shelfLifeText(0), "0 tháng");
    // Colours ignore the case of the status, Vietnamese letters included. An unknown status and a
    // missing one share the same grey.
    EXPECT_EQ(statusColor(QString("Còn hàng")), statusColor(QString("còn hàng")));
    EXPECT_EQ(statusColor(QString("Còn hàng")), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(statusColor(QString("SẮP HẾT")), QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(statusColor(QString("Hết hàng")), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(statusColor(QString("Bình thường")), QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(statusColor(std::nullopt), QColor(0x9E, 0x9E, 0x9E));
}

namespace {
// The place is the id of a single location, which the move rule looks up among the floor's spots.
// The item code is the same for all batches, so it cannot affect a result.
vx::data::LoHangModel movable(const char *id, std::optional<double> qty, std::optional<QString> place,
    std::optional<QString> date = QString("2024-05-01"))
{
    vx::data::LoHangModel b;
    b.loHangID = QString::fromLatin1(id);
    b.maHangID = QStringLiteral("HS001");
    b.soLuongHienTai = qty;
    b.khuVucKhoID = std::move(place);
    b.ngayNhap = std::move(date);
    return b;
}
QStringList idsOf(const QList<vx::data::LoHangModel> &batches)
{
    QStringList out;
    for (const auto &b : batches)
        out << b.loHangID.value_or("?");
    return out;
}
} // namespace

TEST(WarehouseLayout, WhichBatchesMayMoveOntoAShelf)
{
    // The target is shelf "B". L2 has that shelf in another room, L3 has it with a trailing space,
    // and L4 has no shelf.
    Locations floor { mapSpot(MapSpot { "L1", "HN-T1", "P1", "B", {}, "1-1", 0 }),
        mapSpot(MapSpot { "L2", "HN-T1", "P2", "B", {}, "2-1", 0 }),
        mapSpot(MapSpot { "L3", "HN-T1", "P1", "B ", {}, "3-1", 0 }),
        mapSpot(MapSpot { "L4", "HN-T1", "P1", "", {}, "4-1", 0 }) };
    const QList<vx::data::LoHangModel> all {
        movable("zero", 0, QString("L9")),
        movable("none", std::nullopt, QString("L9")),
        movable("half", 0.5, std::nullopt, QString("2024-04-01")),
        movable("sameRoom", 3, QString("L1")),
        movable("otherRoom", 3, QString("L2")),
        movable("spaced", 3, QString("L3"), QString("2024-03-01")),
        movable("noShelf", 3, QString("L4"), QString("2024-02-01")),
        movable("otherFloor", 3, QString("T2-L1"), QString("2024-06-01")),
    };
    QStringList log;
    const auto offered = movableBatches(all, "B", floor, &log);
    // Shelf names are compared exactly and the room is ignored: L1 and L2 both count as the target
    // shelf, while "B " is a different one. A batch whose place is not among the floor's spots may
    // move too. The result runs from the newest date to the oldest.
    EXPECT_EQ(idsOf(offered), (QStringList { "otherFloor", "half", "spaced", "noShelf" }));
    EXPECT_TRUE(log.contains("Excluding batch zero - zero quantity"));
    EXPECT_TRUE(log.contains("Excluding batch otherRoom - same aisle: B"));
    EXPECT_TRUE(log.contains("Including batch half - no location info"));
    EXPECT_TRUE(log.contains("Including batch spaced - different aisle: B  vs B"));
}

TEST(WarehouseLayout, AnUnreadableDateSortsLastInsteadOfEmptyingTheList)
{
    QList<vx::data::LoHangModel> batches { movable("a", 1, {}, QString("2024-03-05")),
        movable("b", 1, {}, std::nullopt), movable("c", 1, {}, QString("ngày 5")),
        movable("d", 1, {}, QString("2024-05-01")), movable("e", 1, {}, QString("2024-05-01 08:00:00")) };
    sortNewestFirst(batches);
    // A date without a time counts as midnight, so 08:00 on the same day is newer. The missing and
    // the unreadable date keep their input order at the end.
    EXPECT_EQ(idsOf(batches), (QStringList { "e", "d", "a", "b", "c" }));
}

TEST(WarehouseLayout, MatchesAreFoundWithoutCaseAndNeverOverlap)
{
    using R = QList<TextRun>;
    EXPECT_EQ(highlightRuns("xAbyaB", "ab"), (R { { "x", false }, { "Ab", true }, { "y", false }, { "aB", true } }));
    // The search goes on after the end of a match, so four letters give two runs, and runs that
    // touch are not merged.
    EXPECT_EQ(highlightRuns("aaaa", "aa"), (R { { "aa", true }, { "aa", true } }));
    // The spaces in the query count: two spaces before 12 do not match a text with one.
    EXPECT_EQ(highlightRuns("LO  12-3", "  12"), (R { { "LO", false }, { "  12", true }, { "-3", false } }));
    EXPECT_EQ(highlightRuns("LO 12", "  12"), (R { { "LO 12", false } }));
    // An empty query marks nothing and returns the whole text as one run.
    EXPECT_EQ(highlightRuns("abc", ""), (R { { "abc", false } }));
    auto b = movable("LO-xAbyaB", 1, {});
    // The first match comes from the batch id. The query with two spaces matches only after the
    // item code is changed, so both fields are searched.
    EXPECT_TRUE(batchMatches(b, "AB"));
    EXPECT_FALSE(batchMatches(b, "  12"));
    b.maHangID = QStringLiteral("X  12");
    EXPECT_TRUE(batchMatches(b, "  12"));
}

namespace {
// The item code is made from the id, so a query such as "kem9-code" can match through the code
// field alone.
vx::data::BatchInfo found(const char *id, const char *brand, const char *name, const char *status,
    const char *about = "")
{
    vx::data::BatchInfo r;
    r.batch.loHangID = QString::fromUtf8(id);
    r.batch.maHangID = QString::fromUtf8(id) + "-code";
    r.batch.trangThai = QString::fromUtf8(status);
    r.product.insert("thuongHieu", QString::fromUtf8(brand));
    r.product.insert("tenSanPham", QString::fromUtf8(name));
    r.product.insert("moTa", QString::fromUtf8(about));
    return r;
}
QStringList idsOf(const QList<vx::data::BatchInfo> &records)
{
    QStringList out;
    for (const auto &r : records)
        out << r.batch.loHangID.value_or("?");
    return out;
}
} // namespace

TEST(WarehouseLayout, SearchFiltersApplyInOrderAndKeepTheTableOrder)
{
    const QList<vx::data::BatchInfo> records { found("1", "Sao Mai", "Kem đánh răng", "Bình thường"),
        found("2", "Hoa Sen", "Dầu gội", "Còn hàng", "kèm kem xả"),
        found("3", "Hoa Sen", "Xà bông", "còn hàng"), found("KeM9", "Không xác định", "KeM9", "Sắp hết"),
        found("5", "Sao Mai", "Bàn chải", "Hết hàng") };
    struct Case {
        const char *brand, *product, *status, *text;
        QStringList ids;
    } cases[] = {
        { AllBrands, AllProducts, nullptr, "", { "1", "2", "3", "KeM9", "5" } },
        { AllBrands, AllProducts, "Tất cả", "", { "1", "2", "3", "KeM9", "5" } },
        { AllBrands, AllProducts, "Còn hàng", "", { "2" } },
        { AllBrands, AllProducts, "Bình thường", "", { "1" } },
        { "Hoa Sen", AllProducts, nullptr, "", { "2", "3" } },
        { "Hoa Sen", "Xà bông", nullptr, "", { "3" } },
        { AllBrands, AllProducts, nullptr, "KEM", { "1", "2", "KeM9" } },
        { "Không xác định", AllProducts, nullptr, "kem9-code", { "KeM9" } },
        { AllBrands, AllProducts, nullptr, " kem", { "2" } },
    };
    for (const Case &c : cases) {
        SearchFilters f;
        f.brand = QString::fromUtf8(c.brand);
        f.product = QString::fromUtf8(c.product);
        if (c.status)
            f.status = QString::fromUtf8(c.status);
        f.text = QString::fromUtf8(c.text);
        EXPECT_EQ(idsOf(filterBatches(records, f)), c.ids) << c.brand << "/" << c.status << "/" << c.text;
    }
    SearchFilters f;
    f.brand = "Hoa Sen";
    f.status = QStringLiteral("Còn hàng");
    QStringList log;
    filterBatches(records, f, &log);
    // A record stops at the first filter it fails. Record 1 fails on status as well, but logs only
    // its brand, so the next line already belongs to record 2.
    EXPECT_EQ(log.value(0), "SKIP: Brand does not match (Sao Mai vs Hoa Sen)");
    EXPECT_EQ(log.value(1), "PASSED all filters - adding to results");
    EXPECT_EQ(log.value(2), "SKIP: Status does not match (còn hàng vs Còn hàng)");
}

TEST(WarehouseLayout, TheFreeTextFindsWhatLoweringEachFieldPerSearchFound)
{
    // The rule before the search texts: each field lowered at every search.
    const auto oldRule = [](const vx::data::BatchInfo &r, const QString &text) {
        // This is the yardstick for the faster search: a query must lie within one field, and an
        // absent code counts as empty.
        const QString q = text.toLower();
        if (q.isEmpty())
            return true;
        const QString name = r.product.value("tenSanPham").toString();
        const QString code = r.batch.maHangID.value_or(QString()).toLower();
        const QString about = r.product.value("moTa").toString().toLower();
        return name.toLower().contains(q) || code.contains(q) || about.contains(q);
    };
    const auto record = [](const QString &name, const std::optional<QString> &code, const QVariant &about) {
        vx::data::BatchInfo r;
        // The id joins name and code, so a failed comparison shows which record differs.
        r.batch.loHangID = name + u'|' + code.value_or("∅");
        r.batch.maHangID = code;
        r.product.insert("tenSanPham", name);
        if (about.isValid())
            r.product.insert("moTa", about);
        return r;
    };
    const QChar nul(u'\0');
    // Several records tempt a search over joined fields to go wrong: "ab" and "cd" must not match
    // "bc", and the two surrogate halves in name and code must not combine into the flower. One
    // name holds a null character, and one description is a number.
    const QList<vx::data::BatchInfo> records { record("ĐÈN LED Đông Á", "ĐA-01", "Đèn trần"),
        record("đèn bàn", std::nullopt, QVariant()), record("Khăn tắm", "KT-ß", "Maße"),
        record("İZMİR", "ΣΟΦΟΣ", "σοφος"), record("", "", ""), record("ab", "cd", "ef"),
        record(QString("x") + nul + "y", "Z", QVariant(7)),
        record(QString(QChar(0xD83C)), QString(QChar(0xDF38)), "Hoa 🌸 sen"),
        record("Nguyễn", "nguyê\u0300n", "NGUYỄN") };
    const QStringList queries { "đ", "Đ", "ĐÈN", "đèn t", "led đ", "a-0", "ss", "ß", "MAßE", "i̇", "İ",
        "σοφοσ", "Σ", "b\0c", "bc", "dE", "x", QString("x") + nul + "y", QString(nul), "7", "🌸",
        QString(QChar(0xD83C)), QString(QChar(0xDF38)), "nguyễn", "Ễ", " ", "" };
    // The texts are made once and used for every query, which needs one entry for each record.
    const QStringList texts = batchSearchTexts(records);
    ASSERT_EQ(texts.size(), records.size());
    for (const QString &query : queries) {
        SearchFilters f;
        f.text = query;
        QStringList expected;
        for (const auto &r : records)
            if (oldRule(r, query))
                expected << r.batch.loHangID.value_or("?");
        // Both forms of the filter have to agree with the old rule: the one given ready texts and
        // the one given only the records.
        EXPECT_EQ(idsOf(filterBatches(records, texts, f)), expected) << query.toStdString();
        EXPECT_EQ(idsOf(filterBatches(records, f)), expected) << query.toStdString();
    }
}

TEST(WarehouseLayout, TheWarehouseOfAnAreaIsWhatComesBeforeTheFirstDash)
{
    // Only the first dash separates, and an area without a dash is its own warehouse.
    EXPECT_EQ(warehouseOfArea("HN2-T1"), "HN2");
    EXPECT_EQ(warehouseOfArea("HN2-T1-B"), "HN2");
    EXPECT_EQ(warehouseOfArea("SG"), "SG");
}

TEST(WarehouseLayout, ACellScrollsTheLevelsOrShelvesThatDoNotFit)
{
    Locations spots;
    int n = 0;
    const auto add = [&](const char *position, const char *shelf, QVariant level, int fill) {
        spots.append(mapSpot(MapSpot { QString::number(++n), "HN-T1", "P1", shelf, level, position, fill }));
    };
    // One cell has five levels, one has five shelves without levels, one has three levels that
    // just fit, and one has a single named level. Four x values on four columns give each group a
    // cell of its own.
    for (int level = 1; level <= 5; ++level)
        add("1-1", "A", level, 10 * level);
    for (const char *shelf : { "K", "L", "M", "N", "O" })
        add("2-1", shelf, {}, 20);
    for (int level = 1; level <= 3; ++level)
        add("3-1", "B", level, 30);
    add("4-1", "C", "Chung", 40);
    FloorGridView view;
    view.resize(640, 300);
    view.setLayoutData(layoutGrid(spots, 4));
    view.show();

    struct Case {
        const char *position;
        // The furthest first row is the number of rows minus those that fit: 5 - 3 = 2 for levels
        // and 5 - 4 = 1 for shelves.
        int rows, fit, most;
    } cases[] = { { "1-1", 5, 3, 2 }, { "2-1", 5, 4, 1 }, { "3-1", 3, 3, 0 }, { "4-1", 1, 1, 0 } };
    for (const Case &c : cases) {
        const GridGroup *g = nullptr;
        int row = 0, column = 0;
        const GridLayout &grid = view.layoutData();
        for (int r = 0; r < grid.rows; ++r)
            for (int col = 0; col < grid.columns; ++col)
                if (const GridGroup *each = grid.at(r, col); each && each->position == c.position) {
                    g = each;
                    row = r;
                    column = col;
                }
        ASSERT_NE(g, nullptr) << c.position;
        EXPECT_EQ(FloorGridView::cellRows(*g), c.rows) << c.position;
        EXPECT_EQ(FloorGridView::visibleRows(*g), c.fit) << c.position;
        // Wheel notches down over the cell, one more than it can take.
        const QPointF at = view.cellRect(row, column).center();
        bool accepted = false;
        // Runs one time more than the cell can scroll, so the last event has nothing left to move.
        // A delta of -120 is one wheel notch down.
        for (int i = 0; i <= c.most; ++i) {
            QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&view, &wheel);
            accepted = wheel.isAccepted();
        }
        EXPECT_EQ(view.firstRow(c.position), c.most) << c.position;
        // The last notch found nothing more to show and went to the page.
        EXPECT_FALSE(accepted) << c.position;
    }
    // The cell stood at row 2 after the wheel events, so one step back leaves row 1. That also
    // gives the reset below something to undo.
    EXPECT_TRUE(view.scrollCell("1-1", -1));
    EXPECT_EQ(view.firstRow("1-1"), 1);
    view.grab().save(QStringLiteral(VX_BINARY_DIR "/grid-scrolled.png"));
    // A new floor starts every cell at its top.
    view.setLayoutData(layoutGrid(spots, 4));
    EXPECT_EQ(view.firstRow("1-1"), 0);
}
