// Inserts 50,000 time-sheet rows through the transactional batch form and
// through a bare prepared-statement loop in one transaction, and prints both
// times and their ratio (best of several runs each).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

#include "data/column_map.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"

using vx::data::ColumnMap;

namespace {

template<class T>
T wait(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    auto runner = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
    auto t = runner();
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}
void wait(QCoro::Task<> &&task)
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    wait(wrapped(std::move(task)));
}

QList<ColumnMap> makeRows(int n)
{
    QList<ColumnMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        rows.append(ColumnMap{
            {"UID", QString("uid-%1").arg(i)},
            {"Ngay", QString("2024-05-%1T00:00:00.000").arg(1 + i % 28, 2, 10, QChar('0'))},
            {"Gio", "07:30"},
            {"NguoiDung", "giamsat01"},
            {"BoPhan", QString::fromUtf8("Tòa nhà VX Tower")},
            {"MaBP", "VXT"},
            {"PhanLoai", QString::fromUtf8("Công nhân")},
            {"MaNV", QString("NV%1").arg(i % 900)},
            {"CongThuongChu", "X"},
            {"NgoaiGioThuong", 1.5},
            {"NgoaiGioKhac", 0.0},
            {"NgoaiGiox15", 2.0},
            {"NgoaiGiox2", QVariant()},
            {"HoTro", qlonglong(i % 3)},
            {"PartTime", qlonglong(0)},
            {"PartTimeSang", QVariant()},
            {"PartTimeChieu", QVariant()},
            {"CongLe", 1.0},
        });
    }
    return rows;
}

void bindBare(sqlite3_stmt *st, int i, const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(st, i);
        break;
    case QMetaType::LongLong:
        sqlite3_bind_int64(st, i, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(st, i, v.toDouble());
        break;
    default: {
        const QString s = v.toString();
        sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
    }
    }
}

double bareLoop(sqlite3 *db, const QList<ColumnMap> &rows)
{
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QByteArray sql = "INSERT OR REPLACE INTO chamcongcn (";
    QByteArray marks;
    for (const auto &e : rows.first()) {
        if (!marks.isEmpty()) {
            sql += ',';
            marks += ',';
        }
        sql += e.first.toUtf8();
        marks += '?';
    }
    sql += ") VALUES (" + marks + ")";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    for (const ColumnMap &row : rows) {
        int i = 1;
        for (const auto &e : row)
            bindBare(st, i++, e.second);
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "bare insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
                             std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));

    constexpr int N = 50000;
    constexpr int Runs = 5;
    const QList<ColumnMap> rows = makeRows(N);
    auto &helper = vx::data::DBHelper::instance();
    vx::sqlite::Database *db = wait(helper.database());

    double bestBatch = 1e18, bestBare = 1e18;
    for (int r = 0; r < Runs; ++r) {
        db->exec("DELETE FROM chamcongcn");
        QElapsedTimer t;
        t.start();
        wait(helper.transactionalBatchInsert("chamcongcn", rows));
        bestBatch = std::min(bestBatch, double(t.nsecsElapsed()) / 1e6);

        db->exec("DELETE FROM chamcongcn");
        bestBare = std::min(bestBare, bareLoop(db->handle(), rows));
    }
    const auto count = db->query("SELECT COUNT(*) AS n FROM chamcongcn").first().value("n").toInt();
    std::printf("rows: %d (table holds %d)\n", N, count);
    std::printf("batch form:  %8.1f ms\n", bestBatch);
    std::printf("bare loop:   %8.1f ms\n", bestBare);
    std::printf("ratio:       %8.2fx\n", bestBatch / bestBare);
    return 0;
}
