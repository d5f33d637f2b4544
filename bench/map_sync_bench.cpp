// The zone and position steps of the map download without the network (read
// the reply, convert, clear and insert in one transaction) for 2,000 zones
// and 20,000 positions, against the anchor (download_anchor.h) and against
// the path before the one download path (value tree, maps, ColumnMap
// inserts). Runs alternate; figures are medians of the pairwise ratios.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_wait.h"
#include "download_anchor.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "maps/map_sync.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"

namespace {

// These numbers tell the map_sync functions which table a reply belongs to. The new and the old
// path use the same two constants, so they cannot drift apart.
constexpr int ZoneStep = 3;
constexpr int PositionStep = 5;

// The corner points are a JSON array stored as text inside a JSON string; the raw literal keeps
// the backslashes that escape its inner quotes. One arg call replaces both places of %1, so zone
// 41 gets the UID zone_41, the name "Khu vực 41" and floor f1.
QByteArray zonesBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"zoneUID":"zone_%1","floorUID":"f%2","tenKhuVuc":"Khu vực %1",)"
            R"("cacDiemMoc":"[{\"x\":1.0,\"y\":2.0},{\"x\":3.0,\"y\":2.0},{\"x\":3.0,\"y\":5.0}]",)"
            R"("mauSac":"#2196f3"})")
                   .arg(i)
                   .arg(i % 20)
                   .toUtf8();
    }
    return out + "]";
}

// Zone names repeat after 2,000, which gives each generated zone ten positions. Position 2041 lies
// in "Khu vực 41" on "Tầng 1", and zone 41 is on floor f1 as well, because 2,000 divides by 20.
// Changing one of these counts can break that match.
QByteArray positionsBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(R"({"UID":"p%1","MapList":"Tòa A","MapFloor":"Tầng %2",)"
                              R"("MapZone":"Khu vực %3","ViTri":"VT %1"})")
                   .arg(i)
                   .arg(i % 20)
                   .arg(i % 2000)
                   .toUtf8();
    }
    return out + "]";
}

// The arguments are references kept across co_await, so the caller must hold the bodies until the
// task is finished; main does this through waitFor. The reply is converted before each write
// begins, and the positions follow once the zones are written.
QCoro::Task<> ourSteps(const QByteArray &zones, const QByteArray &positions)
{
    co_await vx::maps::writeMapRows(vx::maps::mapStepRows(ZoneStep, zones));
    co_await vx::maps::writeMapRows(vx::maps::mapStepRows(PositionStep, positions));
}

QCoro::Task<> todaySteps(const QByteArray &zones, const QByteArray &positions)
{
    // The old path parses the whole reply into a QJsonDocument, copies it into a QVariantList and
    // converts that again before writing, so the data exists in several forms along the way.
    const QVariantList z = QJsonDocument::fromJson(zones).toVariant().toList();
    co_await vx::maps::writeMapStep(ZoneStep, vx::maps::convertMapElements(ZoneStep, z));
    const QVariantList p = QJsonDocument::fromJson(positions).toVariant().toList();
    co_await vx::maps::writeMapStep(PositionStep, vx::maps::convertMapElements(PositionStep, p));
}

const std::vector<vx::bench::AnchorColumn> &zoneColumns()
{
    static const std::vector<vx::bench::AnchorColumn> c { { "zoneUID", "zoneUID" },
        { "floorUID", "floorUID" }, { "tenKhuVuc", "tenKhuVuc" }, { "cacDiemMoc", "cacDiemMoc" },
        { "mauSac", "mauSac" } };
    return c;
}

const std::vector<vx::bench::AnchorColumn> &positionColumns()
{
    // The first name is the key in the reply and the second the table's column. They differ in
    // case here, "MapList" against "mapList", while for the zones they are equal. The static list
    // is built on the first call, so later timed runs do not pay for it.
    static const std::vector<vx::bench::AnchorColumn> c { { "UID", "uid" },
        { "MapList", "mapList" }, { "MapFloor", "mapFloor" }, { "MapZone", "mapZone" },
        { "ViTri", "viTri" } };
    return c;
}

void anchorSteps(sqlite3 *db, const QByteArray &zones, const QByteArray &positions)
{
    vx::bench::anchorDownload(db, zones, "Map_Zone", zoneColumns());
    vx::bench::anchorDownload(db, positions, "Map_Position", positionColumns());
}

// Joins the contents of both tables into one string, so a difference in either makes the
// comparison in main fail. The columns are named as in the tables, not as in the reply.
std::string fingerprint(sqlite3 *db)
{
    return vx::bench::tableFingerprint(
               db, "Map_Zone", { "zoneUID", "floorUID", "tenKhuVuc", "cacDiemMoc", "mauSac" })
        + vx::bench::tableFingerprint(
            db, "Map_Position", { "uid", "mapList", "mapFloor", "mapZone", "viTri" });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto &r = vx::platform::Registry::instance();
    auto paths = std::make_shared<vx::platform::LinuxPaths>(dir.path());
    r.add(vx::platform::channel::Paths, paths);
    r.add(vx::platform::channel::Preferences,
        std::make_shared<vx::platform::JsonPreferences>(QDir(dir.path()).filePath("prefs.json")));
    auto &helper = vx::data::DBHelper::instance();
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await helper.database(); }());
    sqlite3 *handle = helper.openConnection()->handle();

    const QByteArray zones = zonesBody(2000), positions = positionsBody(20000);
    // Each path writes both tables and is fingerprinted before the next one replaces the rows, so
    // writes and fingerprints must stay in this order. The pass is untimed and also warms up all
    // three paths.
    anchorSteps(handle, zones, positions);
    const std::string anchorRows = fingerprint(handle);
    vx::bench::waitFor(ourSteps(zones, positions));
    const std::string ourRows = fingerprint(handle);
    vx::bench::waitFor(todaySteps(zones, positions));
    const std::string todayRows = fingerprint(handle);

    constexpr int Runs = 7;
    std::vector<double> oursMs, todayMs, anchorMs, vsAnchor, vsToday, todayVsAnchor;
    for (int run = 0; run < Runs; ++run) {
        double t3[3] = {};
        for (int k = 0; k < 3; ++k) {
            // The starting path rotates with the run: run 4 goes today (1), anchor (2), ours (0).
            // Over 7 runs ours starts three times and the others twice, which spreads the effect
            // of the order.
            const int which = (k + run) % 3;
            QElapsedTimer t;
            t.start();
            if (which == 0)
                vx::bench::waitFor(ourSteps(zones, positions));
            else if (which == 1)
                vx::bench::waitFor(todaySteps(zones, positions));
            else
                anchorSteps(handle, zones, positions);
            // Kept under the path's number, so t3[0] is ours, t3[1] the old path and t3[2] the
            // anchor in any order of running.
            t3[which] = double(t.nsecsElapsed()) / 1e6;
        }
        oursMs.push_back(t3[0]);
        todayMs.push_back(t3[1]);
        anchorMs.push_back(t3[2]);
        vsAnchor.push_back(t3[0] / t3[2]);
        // Old time over new time, so a larger value is better. With 30 ms before and 10 ms now it
        // is 3.0, while the two anchor ratios grow as a path gets slower.
        vsToday.push_back(t3[1] / t3[0]);
        todayVsAnchor.push_back(t3[1] / t3[2]);
    }
    using vx::bench::median;
    std::printf("map zone+position steps, 2000 zones + 20000 positions (%d runs, alternating)\n", Runs);
    // The check is printed and nothing more: on "NO" the times still appear and the program still
    // returns 0.
    std::printf("  same rows as the anchor: %s; as before: %s\n", anchorRows == ourRows ? "yes" : "NO",
        todayRows == ourRows ? "yes" : "NO");
    std::printf("  step %8.1f ms, anchor %8.1f ms, before %8.1f ms (medians)\n", median(oursMs),
        median(anchorMs), median(todayMs));
    std::printf("  step / anchor %.2fx, before / anchor %.2fx, before / step %.2fx faster now\n",
        median(vsAnchor), median(todayVsAnchor), median(vsToday));
    return 0;
}
