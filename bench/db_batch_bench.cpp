// Inserts 50,000 time-sheet rows through the transactional batch form and
// through a bare prepared-statement loop in one transaction, in alternating
// pairs, and prints the median times and the median of the pairwise ratios.
//   db_batch_bench [--pairs N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "bench_wait.h"
#include "data/column_map.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "bench_home.h"

using vx::data::ColumnMap;

namespace {

// Every row has the same columns, which bareLoop() relies on: it builds its statement from the
// first row and binds the others by position.
QList<ColumnMap> makeRows(int n)
{
    QList<ColumnMap> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        // For i = 30 this gives uid-30, the day 2024-05-03 (30 % 28 + 1) and NV30. The values mix
        // texts, doubles, 64-bit integers and empty variants, so each case of bindBare() is used.
        rows.append(ColumnMap {
            { "UID", QString("uid-%1").arg(i) },
            { "Ngay", QString("2024-05-%1T00:00:00.000").arg(1 + i % 28, 2, 10, QChar('0')) },
            { "Gio", "07:30" },
            { "NguoiDung", "giamsat01" },
            { "BoPhan", QString::fromUtf8("Tòa nhà VX Tower") },
            { "MaBP", "VXT" },
            { "PhanLoai", QString::fromUtf8("Công nhân") },
            { "MaNV", QString("NV%1").arg(i % 900) },
            { "CongThuongChu", "X" },
            { "NgoaiGioThuong", 1.5 },
            { "NgoaiGioKhac", 0.0 },
            { "NgoaiGiox15", 2.0 },
            { "NgoaiGiox2", QVariant() },
            { "HoTro", qlonglong(i % 3) },
            { "PartTime", qlonglong(0) },
            { "PartTimeSang", QVariant() },
            { "PartTimeChieu", QVariant() },
            { "CongLe", 1.0 },
        });
    }
    return rows;
}

// Takes a copy, so sorting leaves the caller's list in run order. An even count averages the
// middle two: 1, 2, 4, 10 gives 3. The list must not be empty; main() keeps at least one pair.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Chooses the bind call by the variant's stored type, with i counted from 1 as SQLite does. A
// plain int would fall to the default case and be bound as text, so whole numbers have to be
// stored as qlonglong, as makeRows() does.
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
        // The fastest text form: UTF-8, the database's own encoding.
        const QByteArray s = v.toString().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The copy is needed because s is gone when
        // this case ends, before the statement is stepped.
        sqlite3_bind_text64(st, i, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }
    }
}

// The time covers building and preparing the statement as well as the COMMIT, so the cost of
// writing the transaction out is included. rows must hold at least one row, as the columns come
// from the first.
double bareLoop(sqlite3 *db, const QList<ColumnMap> &rows)
{
    QElapsedTimer t;
    t.start();
    // Without an open transaction SQLite would commit after each insert, and those commits would
    // swamp the time of the loop.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QByteArray sql = "INSERT OR REPLACE INTO chamcongcn (";
    QByteArray marks;
    for (const auto &e : rows.first()) {
        // marks is empty only before the first column, so it also tells when a comma is due.
        // Columns A and B end up as "(A,B) VALUES (?,?)".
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
        // A stepped statement has to be reset before it takes new values. The old bindings survive
        // the reset, but the next row overwrites every one of them.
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
    vx::bench::BenchHome home;
    using namespace vx::platform;

    constexpr int N = 50000;
    int pairs = 9;
    // Text that is not a number converts to 0, which the lower bound turns into one pair, so the
    // medians below have a value to work on.
    if (argc > 2 && QByteArray(argv[1]) == "--pairs")
        pairs = std::max(1, QByteArray(argv[2]).toInt());
    const QList<ColumnMap> rows = makeRows(N);
    auto &helper = vx::data::DBHelper::instance();
    vx::sqlite::Database *db = vx::bench::waitFor(helper.database());

    // Emptying the table stays outside the timer, and both sides do it, so each measured insert
    // starts from an empty table.
    auto batchForm = [&] {
        db->exec("DELETE FROM chamcongcn");
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor(helper.transactionalBatchInsert("chamcongcn", rows));
        return double(t.nsecsElapsed()) / 1e6;
    };
    auto bare = [&] {
        db->exec("DELETE FROM chamcongcn");
        return bareLoop(db->handle(), rows);
    };
    // One pair first to warm the caches and the file; then the two sides in
    // alternating pairs (which goes first alternates too), so that a busy
    // machine slows both sides of a pair alike.
    batchForm();
    bare();
    std::vector<double> batchTimes, bareTimes, ratios;
    for (int p = 0; p < pairs; ++p) {
        double batch = 0, plain = 0;
        if (p % 2 == 0) {
            batch = batchForm();
            plain = bare();
        } else {
            plain = bare();
            batch = batchForm();
        }
        batchTimes.push_back(batch);
        bareTimes.push_back(plain);
        // The ratio is kept per pair because its median can differ from the ratio of the medians.
        // Batch times 10, 30, 12 against bare 5, 10, 10 give ratios 2, 3 and 1.2, median 2, while
        // the medians give 12 / 10 = 1.2.
        ratios.push_back(batch / plain);
        std::printf("pair %2d: batch %8.1f ms  bare %8.1f ms  ratio %5.2fx\n", p + 1, batch, plain,
            batch / plain);
    }
    // Counts what the side that ran last has left. With the default nine pairs the last index is
    // 8, which is even, so that is the bare loop.
    const auto count = db->query("SELECT COUNT(*) AS n FROM chamcongcn").first().value("n").toInt();
    std::printf("rows: %d (table holds %d), %d pairs\n", N, count, pairs);
    std::printf("batch form:  %8.1f ms (median)\n", median(batchTimes));
    std::printf("bare loop:   %8.1f ms (median)\n", median(bareTimes));
    std::printf("ratio:       %8.2fx (median of the pairwise ratios)\n", median(ratios));
    return 0;
}
