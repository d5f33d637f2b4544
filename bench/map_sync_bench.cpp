// The zone and position steps of the map download (conversion of the
// decoded answer, clearing and plain inserts in one transaction) for 2,000
// zones and 20,000 positions, against a bare sqlite3 insert loop of the same
// rows; prints both times and their ratio (best of several runs).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <sqlite3.h>

#include "data/db_helper.h"
#include "data/sqlite.h"
#include "maps/map_sync.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"

namespace {

void wait(QCoro::Task<> &&task)
{
    bool done = false;
    auto runner = [&](QCoro::Task<> t) -> QCoro::Task<> {
        co_await std::move(t);
        done = true;
    };
    auto t = runner(std::move(task));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QVariantList zones(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(QVariantMap { { "zoneUID", QString("zone_%1").arg(i) },
            { "floorUID", QString("f%1").arg(i % 20) },
            { "tenKhuVuc", QString("Khu vực %1").arg(i) },
            { "cacDiemMoc", QString(R"([{"x":1.0,"y":2.0},{"x":3.0,"y":2.0},{"x":3.0,"y":5.0}])") },
            { "mauSac", QString("#2196f3") } });
    return out;
}

QVariantList positions(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(QVariantMap { { "UID", QString("p%1").arg(i) }, { "MapList", QString("Tòa A") },
            { "MapFloor", QString("Tầng %1").arg(i % 20) },
            { "MapZone", QString("Khu vực %1").arg(i % 2000) },
            { "ViTri", QString("VT %1").arg(i) } });
    return out;
}

// The same rows through a prepared statement per table, in one transaction each.
void bareLoop(sqlite3 *db, const QVariantList &z, const QVariantList &p)
{
    const auto run = [db](const char *clear, const char *sql, const QVariantList &list,
                         const QStringList &keys) {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, clear, nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (const QVariant &v : list) {
            const QVariantMap m = v.toMap();
            for (int k = 0; k < keys.size(); ++k) {
                const QByteArray text = m.value(keys[k]).toString().toUtf8();
                sqlite3_bind_text(st, k + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    run("DELETE FROM Map_Zone",
        "INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc, mauSac) VALUES (?, ?, ?, "
        "?, ?)",
        z, { "zoneUID", "floorUID", "tenKhuVuc", "cacDiemMoc", "mauSac" });
    run("DELETE FROM Map_Position",
        "INSERT INTO Map_Position (uid, mapList, mapFloor, mapZone, viTri) VALUES (?, ?, ?, ?, ?)",
        p, { "UID", "MapList", "MapFloor", "MapZone", "ViTri" });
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
    wait([&]() -> QCoro::Task<> { co_await helper.database(); }());

    const QVariantList z = zones(2000), p = positions(20000);
    const int runs = 5;
    qint64 best = -1, bestBare = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        wait([&]() -> QCoro::Task<> {
            co_await vx::maps::writeMapStep(3, vx::maps::convertMapElements(3, z));
            co_await vx::maps::writeMapStep(5, vx::maps::convertMapElements(5, p));
        }());
        const qint64 ours = t.nsecsElapsed();
        t.restart();
        bareLoop(helper.openConnection()->handle(), z, p);
        const qint64 bare = t.nsecsElapsed();
        best = best < 0 ? ours : std::min(best, ours);
        bestBare = bestBare < 0 ? bare : std::min(bestBare, bare);
    }
    std::printf("map zone+position steps: %.1f ms, bare sqlite3 loop: %.1f ms, ratio %.2f\n",
        best / 1e6, bestBare / 1e6, double(best) / double(bestBare));
    return 0;
}
