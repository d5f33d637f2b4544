// The report map's download writes: 5,000 map reports and 2,000 schedule
// rows through conversion and the one-transaction write, against a bare
// sqlite3 INSERT OR REPLACE loop of the same rows; prints both times and
// their ratio (best of several runs).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "data/db_helper.h"
#include "data/sqlite.h"
#include "maps/map_report_logic.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"

namespace {

// Runs a task to its end from plain code. The runner coroutine awaits it and then sets done, while
// this function keeps handling Qt events so the awaited work can go on. A task that finishes
// without suspending has set done already, and the loop is skipped. runner and t are locals that
// outlast the loop, which keeps the captured flag and the coroutine frame alive.
void waitFor(QCoro::Task<> &&task)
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

// Ngay is given in UTC: 17:00 on 13 March is midnight of 14 March at UTC+7, the day bareLoop binds
// directly. PhanLoai is left out of the map, and bareLoop fills it in itself. TaskID repeats after
// 300 rows and ViTri after 500, while UID stays unique.
QVariantList reports(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(QVariantMap { { "UID", QString("mr_%1").arg(i) },
            { "NguoiDung", QString("nv%1").arg(i % 40) }, { "TaskID", QString("t%1").arg(i % 300) },
            { "KetQua", QString("Sạch sẽ") }, { "Ngay", QString("2024-03-13T17:00:00.000Z") },
            { "Gio", QString("08:05:00") }, { "ChiTiet", QString("Lau sàn sảnh chính") },
            { "ChiTiet2", QString("") }, { "ViTri", QString("Vị trí %1").arg(i % 500) },
            { "BoPhan", QString("Vệ sinh") },
            { "HinhAnh", QString("https://example.invalid/p/%1.jpg").arg(i) },
            { "GiaiPhap", QString("") } });
    return out;
}

// The weekday runs from "Thứ 2" to "Thứ 7" and starts again, so row 7 gets "Thứ 3". TASKID is
// unique, so no row replaces another on insert.
QVariantList schedule(int n)
{
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out.append(QVariantMap { { "TASKID", QString("lich_%1").arg(i) },
            { "DUAN", QString("Tòa A") }, { "VITRI", QString("Vị trí %1").arg(i % 500) },
            { "WEEKDAY", QString("Thứ %1").arg(2 + i % 6) }, { "START", QString("08:00") },
            { "END", QString("09:00") }, { "TASK", QString("Lau sàn %1").arg(i) },
            { "TUAN", QString("") }, { "THANG", QString("") }, { "NGAYBC", QString("") } });
    return out;
}

// The order must match the column list of the INSERT in bareLoop, because values are bound by
// position. Moving Ngay (index 4) or PhanLoai (index 10) also means changing the two index tests
// there.
const char *const ReportKeys[] = { "UID", "NguoiDung", "TaskID", "KetQua", "Ngay", "Gio", "ChiTiet",
    "ChiTiet2", "ViTri", "BoPhan", "PhanLoai", "HinhAnh", "GiaiPhap" };
const char *const ScheduleKeys[]
    = { "TASKID", "DUAN", "VITRI", "WEEKDAY", "START", "END", "TASK", "TUAN", "THANG", "NGAYBC" };

// The same rows (dates already in their stored form) through one prepared
// statement per table, in one transaction.
void bareLoop(sqlite3 *db, const QVariantList &r, const QVariantList &s)
{
    const auto run = [db](const char *clear, const char *sql, const QVariantList &list,
                         const char *const *keys, int count, bool report) {
        // The delete is inside the transaction, so a reader on another connection sees the old
        // rows or the new ones and not an empty table. The two tables have a transaction each.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_exec(db, clear, nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        for (const QVariant &v : list) {
            const QVariantMap m = v.toMap();
            for (int k = 0; k < count; ++k) {
                QString value = m.value(QString::fromLatin1(keys[k])).toString();
                // The map still holds the UTC text, so the finished day is put in here and the
                // baseline spends no time on date conversion.
                if (report && k == 4)
                    value = QStringLiteral("2024-03-14");
                if (report && k == 10)
                    value = QStringLiteral("map_report");
                const QByteArray text = value.toUtf8();
                // SQLite counts parameters from 1, hence k + 1. SQLITE_TRANSIENT makes it copy the
                // text, which is needed because the byte array is gone before sqlite3_step runs.
                sqlite3_bind_text(st, k + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            // Reset lets the same prepared statement run again. Old bindings survive a reset, but
            // the loop above binds all parameters anew for the next row.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    // The condition limits the delete to map reports, so other kinds of rows in taskhistory stay.
    run("DELETE FROM taskhistory WHERE PhanLoai = 'map_report'",
        "INSERT OR REPLACE INTO taskhistory (UID, NguoiDung, TaskID, KetQua, Ngay, Gio, ChiTiet, "
        "ChiTiet2, "
        "ViTri, BoPhan, PhanLoai, HinhAnh, GiaiPhap) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?)",
        r, ReportKeys, 13, true);
    run("DELETE FROM checklist",
        "INSERT OR REPLACE INTO checklist (TASKID, DUAN, VITRI, WEEKDAY, START, END, TASK, TUAN, "
        "THANG, "
        "NGAYBC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        s, ScheduleKeys, 10, false);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto &registry = vx::platform::Registry::instance();
    registry.add(
        vx::platform::channel::Paths, std::make_shared<vx::platform::LinuxPaths>(dir.path()));
    registry.add(vx::platform::channel::Preferences,
        std::make_shared<vx::platform::JsonPreferences>(QDir(dir.path()).filePath("prefs.json")));
    auto &helper = vx::data::DBHelper::instance();
    // Opens the database ahead of the loop, after both channels are registered, so the first run
    // is not charged for opening it.
    waitFor([&]() -> QCoro::Task<> { co_await helper.database(); }());

    const QVariantList r = reports(5000), s = schedule(2000);
    // A fixed time keeps the conversion the same on any day the benchmark runs, and it lies on the
    // day that bareLoop writes.
    const QDateTime now(QDate(2024, 3, 14), QTime(9, 0));
    const int runs = 5;
    // A value of -1 means no run yet; the first result replaces it, and later ones go through
    // std::min.
    qint64 best = -1, bestBare = -1;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        waitFor([&]() -> QCoro::Task<> {
            const vx::maps::BatchProgress none;
            // Conversion is inside the timed part, for the reports here and for the schedule
            // below. Both writes are awaited in turn, so the schedule starts after the reports are
            // done.
            co_await vx::maps::writeMapReports(vx::maps::convertMapReports(r, now), none);
            co_await vx::maps::writeSchedule(vx::maps::convertScheduleRows(s), none);
        }());
        const qint64 ours = t.nsecsElapsed();
        t.restart();
        // The loop uses the handle of the helper's own connection, so both sides write to the same
        // database file under the same connection settings. Its time includes the map lookups and
        // the UTF-8 conversion.
        bareLoop(helper.openConnection()->handle(), r, s);
        const qint64 bare = t.nsecsElapsed();
        best = best < 0 ? ours : std::min(best, ours);
        bestBare = bestBare < 0 ? bare : std::min(bestBare, bare);
    }
    std::printf("map report + schedule writes: %.1f ms, bare sqlite3 loop: %.1f ms, ratio %.2f\n",
        best / 1e6, bestBare / 1e6, double(best) / double(bestBare));
    return 0;
}
