// The time-sheet step of the supervisor's download with 20,000 objects (the
// reply read into the table's rows on a worker thread, the table replaced in
// one transaction) against the anchor (download_anchor.h) and against the way
// it went before (Qt's JSON tree, maps, records, column maps, on worker
// threads). Runs alternate; figures are medians of the runs' pairwise ratios.
// With "--ours N" only the step runs, N times (for a profiler), and prints
// its median.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoroFuture>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bench_wait.h"
#include "download_anchor.h"
#include "data/db_helper.h"
#include "data/models/timesheet_models.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/supervision/parallel_convert.h"
#include "bench_home.h"

using vx::data::ChamCongCNModel;

namespace {

// The values mix the shapes a field can arrive in: numbers, numbers as text, null and non-ASCII
// text. UIDs run from CC-0 to CC-(n-1) without repeats, while MaNV repeats after 900 objects.
QByteArray reply(int n)
{
    // ordered_json keeps keys in the order they are written here, where the plain json type would
    // sort them. Starting from array() makes n = 0 dump as "[]" instead of "null".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The day runs from 1 to 28 and is padded to two digits: i = 8 gives "0" + "9", i = 9 gives ""
    // + "10".
    for (int i = 0; i < n; ++i)
        list.push_back({ { "UID", "CC-" + std::to_string(i) },
            { "Ngay",
                "2024-05-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28)
                    + "T00:00:00.000Z" },
            { "Gio", "17:00:00" }, { "NguoiDung", "giamsat1" }, { "BoPhan", "Tòa nhà VX Tower" },
            { "MaBP", "VXT" }, { "PhanLoai", "1" }, { "MaNV", "CN" + std::to_string(i % 900) },
            { "CongThuongChu", "X" }, { "NgoaiGioThuong", 1.5 }, { "NgoaiGioKhac", 0 },
            { "NgoaiGiox15", "2" }, { "NgoaiGiox2", nullptr }, { "HoTro", i % 3 },
            { "PartTime", 0 }, { "PartTimeSang", nullptr }, { "PartTimeChieu", nullptr },
            { "CongLe", 1.0 } });
    return QByteArray::fromStdString(list.dump());
}

// The step before: Qt's tree decoded on a worker, then chunks of objects
// converted to column maps on worker threads, then one replace.
QCoro::Task<> todayStep(const QByteArray &body)
{
    // The lambda copies the QByteArray, which shares its bytes and keeps them alive on the worker.
    // Text that does not parse gives an empty array, not an error.
    QFuture<QJsonArray> parsing
        = QtConcurrent::run([body] { return QJsonDocument::fromJson(body).array(); });
    const QJsonArray array = co_await parsing;
    const qsizetype n = array.size();
    // One chunk per 1,000 objects, capped by the thread count: 20,000 objects on 8 threads give
    // min(20, 8) = 8 chunks of 2,500. The lower bound of 1 keeps the divisions below valid for
    // short or empty arrays, and std::max keeps the clamp's upper bound from falling under its
    // lower one.
    const qsizetype chunks = std::clamp<qsizetype>(n / 1000, 1, std::max(1, QThread::idealThreadCount()));
    QList<QFuture<QList<vx::data::ColumnMap>>> parts;
    for (qsizetype c = 0; c < chunks; ++c) {
        // Multiplying before dividing spreads the remainder, and each chunk ends where the next
        // begins, so no object is lost or read twice. With n = 3,500 and 3 chunks the bounds are
        // 0, 1166, 2333 and 3500.
        const qsizetype from = n * c / chunks, to = n * (c + 1) / chunks;
        // The bounds are captured by value because they go out of scope before the worker may run.
        // The array copy shares its data, and the workers only read it.
        parts.append(QtConcurrent::run([array, from, to] {
            QList<vx::data::ColumnMap> rows;
            for (qsizetype i = from; i < to; ++i)
                rows.append(vx::data::writeRecord(ChamCongCNModel::fromMap(array.at(i).toObject().toVariantMap())));
            return rows;
        }));
    }
    QList<vx::data::ColumnMap> all;
    // The futures are awaited in chunk order, not in order of completion, so the rows keep the
    // order of the reply.
    for (auto &part : parts) {
        QList<vx::data::ColumnMap> piece = co_await part;
        all.append(std::move(piece));
    }
    co_await vx::data::DBHelper::instance().replaceTable(QStringLiteral("chamcongcn"), std::move(all));
}

// The body is a reference that the coroutine does not copy, so it must outlive the task. In main
// it lives for the whole run.
QCoro::Task<> ourStep(const QByteArray &body)
{
    auto converted = co_await vx::supervision::convertDownloadedRows<ChamCongCNModel>(
        body, QStringLiteral("chamcongcn"));
    if (converted.error)
        std::fprintf(stderr, "%s\n", qPrintable(*converted.error));
    // replaceTables takes a list of tables; this step hands over a list of one and moves the rows
    // in, so they are not copied.
    std::vector<vx::data::TableRows> tables;
    tables.push_back(std::move(converted.rows));
    co_await vx::data::replaceTables(std::move(tables));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;
    // Opening the database here keeps that one-time cost out of the first timed run.
    vx::bench::waitFor([]() -> QCoro::Task<> { co_await vx::data::DBHelper::instance().database(); }());

    constexpr int N = 20000;
    constexpr int Runs = 7;
    const QByteArray body = reply(N);
    // The anchor and the fingerprints work on this raw SQLite handle, while the two steps go
    // through the data layer. They must see the same table for the comparison to mean anything.
    sqlite3 *handle = vx::data::DBHelper::instance().openConnection()->handle();
    const QStringList names = vx::data::columnNames<ChamCongCNModel>();
    std::vector<vx::bench::AnchorColumn> columns;
    for (const QString &c : names)
        columns.push_back({ c.toStdString(), c.toStdString() });

    // Exactly one value must follow the switch; with other arguments the full comparison runs.
    if (argc == 3 && qstrcmp(argv[1], "--ours") == 0) {
        std::vector<double> ms;
        for (int r = 0, n = QByteArray(argv[2]).toInt(); r < n; ++r) {
            QElapsedTimer t;
            t.start();
            vx::bench::waitFor(ourStep(body));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // The two halves are timed in a second pass, after the whole steps, so their medians need
        // not add up to the step's. convertList is called directly here, which leaves the
        // hand-over to a worker out of its time.
        std::vector<double> readMs, storeMs;
        for (size_t r = 0; r < ms.size(); ++r) {
            QElapsedTimer t;
            t.start();
            const auto read = vx::supervision::detail::convertList<ChamCongCNModel>(
                body, QStringLiteral("chamcongcn"));
            readMs.push_back(double(t.nsecsElapsed()) / 1e6);
            std::vector<vx::data::TableRows> tables;
            // The result is const, so this copies the rows. The copy falls after the reading time
            // is taken and before the timer restarts, so it counts for neither half.
            tables.push_back(read.rows);
            t.start();
            vx::bench::waitFor(vx::data::replaceTables(std::move(tables)));
            storeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "step (median of %zu): %8.1f ms; reading alone %8.1f ms, storing alone %8.1f ms\n",
            ms.size(), vx::bench::median(ms), vx::bench::median(readMs),
            vx::bench::median(storeMs));
        return 0;
    }
    // Each way replaces the same table, so its fingerprint must be taken before the next way runs.
    // These untimed calls also warm up all three ways before the measured runs.
    vx::bench::anchorDownload(handle, body, "chamcongcn", columns);
    const std::string anchorRows = vx::bench::tableFingerprint(handle, "chamcongcn", names);
    vx::bench::waitFor(ourStep(body));
    const std::string ourRows = vx::bench::tableFingerprint(handle, "chamcongcn", names);
    vx::bench::waitFor(todayStep(body));
    const std::string todayRows = vx::bench::tableFingerprint(handle, "chamcongcn", names);

    std::vector<double> oursMs, todayMs, anchorMs, vsAnchor, vsToday, todayVsAnchor;
    for (int r = 0; r < Runs; ++r) {
        // Indexed by the way that ran, not by its place in the round: 0 is the step, 1 the way
        // before, 2 the anchor.
        double t3[3] = {};
        for (int k = 0; k < 3; ++k) {
            // The starting way rotates so that none always profits from what ran just before it:
            // round 0 runs 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1.
            const int which = (k + r) % 3;
            QElapsedTimer t;
            t.start();
            if (which == 0)
                vx::bench::waitFor(ourStep(body));
            else if (which == 1)
                vx::bench::waitFor(todayStep(body));
            else
                vx::bench::anchorDownload(handle, body, "chamcongcn", columns);
            t3[which] = double(t.nsecsElapsed()) / 1e6;
        }
        oursMs.push_back(t3[0]);
        todayMs.push_back(t3[1]);
        anchorMs.push_back(t3[2]);
        // Ratios pair times of the same round, so a slow spell of the machine hits both sides. The
        // second one is turned round: 250 ms before against 100 ms now gives 2.5, and above 1
        // means the step is faster.
        vsAnchor.push_back(t3[0] / t3[2]);
        vsToday.push_back(t3[1] / t3[0]);
        todayVsAnchor.push_back(t3[1] / t3[2]);
    }
    std::printf("objects: %d (%lld bytes)\n", N, static_cast<long long>(body.size()));
    // A mismatch shows only in this text; the exit status stays 0.
    std::printf("same rows as the anchor: %s; as before: %s\n",
        anchorRows == ourRows ? "yes" : "NO", todayRows == ourRows ? "yes" : "NO");
    std::printf("step (median):        %8.1f ms\n", vx::bench::median(oursMs));
    std::printf("anchor (median):      %8.1f ms\n", vx::bench::median(anchorMs));
    std::printf("before (median):      %8.1f ms\n", vx::bench::median(todayMs));
    // A median of ratios can differ slightly from the quotient of the two medians printed above.
    std::printf("step / anchor:        %8.2fx\n", vx::bench::median(vsAnchor));
    std::printf("before / anchor:      %8.2fx\n", vx::bench::median(todayVsAnchor));
    std::printf("before / step:        %8.2fx faster now\n", vx::bench::median(vsToday));
    return 0;
}
