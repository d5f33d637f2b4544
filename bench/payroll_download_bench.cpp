// The payroll rows download with 20,000 objects (the reply read straight into
// the table's rows, the table replaced in one transaction) against the anchor
// (download_anchor.h: simdjson by hand and a bare sqlite3 loop) and against
// the way it went before (the reply decoded into a value tree, copied into
// maps, each map read into its record and written back into a column map,
// stored through one batch). Runs alternate; each figure is the median of the
// runs' pairwise ratios. `--ours N` runs only our download N times and
// `--anchor N` only the anchor, for a profiler. `--memory` measures the peak
// resident memory of one download in a fresh process (its VmHWM).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bench_wait.h"
#include "download_anchor.h"
#include "data/models/timesheet_models.h"
#include "data/sqlite.h"
#include "core/json_variant.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/payroll/payroll_download.h"

namespace {

QByteArray payrollBenchReply(int n)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < n; ++i) {
        const std::string code = "VX" + std::to_string(i % 900);
        list.push_back({ { "UID", "L-" + std::to_string(i) },
            { "NgayCapNhat", "2024-05-30T17:30:00.000Z" }, { "GiaiDoan", "2024-05-01" },
            { "MaNV", code }, { "BoPhan", "Tòa nhà " + std::to_string(i % 40) },
            { "MaBP", "BP" + std::to_string(i % 40) }, { "PhanLoaiDacBiet", i % 7 == 0 ? "A" : "" },
            { "GhiChu", "" }, { "CongChuanToiDa", 26 }, { "XepLoaiTuDong", nullptr },
            { "Tuan_1va2", 12.5 }, { "Phep_1va2", 1.0 }, { "HT_1va2", 0.0 }, { "Tuan_3va4", "11" },
            { "Phep_3va4", 0.0 }, { "HT_3va4", 0.5 }, { "Tong_Cong", 24.0 }, { "Tong_Phep", 1.0 },
            { "Tong_Le", 0.0 }, { "Tong_NgoaiGio", 6.5 }, { "Tong_HV", 0.0 }, { "Tong_Dem", 0.0 },
            { "Tong_CD", 0.0 }, { "Tong_HT", 0.5 }, { "TongLuong", 7500000.0 },
            { "UngLan1", 1500000 }, { "UngLan2", "1600000" }, { "ThanhToan3", 0 },
            { "TruyLinh", 200000.0 }, { "TruyThu", 0 }, { "Khac", nullptr },
            { "MucLuongThang", 6500000 }, { "MucLuongNgoaiGio", 35000 },
            { "MucLuongNgoaiGio2", 50000 } });
    }
    return QByteArray::fromStdString(list.dump());
}

// The path before: tree, maps, records, column maps, one batch.
const QStringList &todayIntColumns()
{
    static const QStringList keys { "CongChuanToiDa", "TongLuong", "UngLan1", "UngLan2",
        "ThanhToan3", "TruyLinh", "TruyThu", "Khac", "MucLuongThang", "MucLuongNgoaiGio",
        "MucLuongNgoaiGio2" };
    return keys;
}

QCoro::Task<> todayDownload(const QByteArray &body)
{
    QVariantList list = vx::json::decode(body).toList();
    QList<vx::data::ColumnMap> rows;
    rows.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QVariantMap object = list[i].toMap();
        list[i] = QVariant();
        for (const QString &key : todayIntColumns()) {
            auto it = object.find(key);
            if (it == object.end() || it->typeId() != QMetaType::Double)
                continue;
            const double d = it->toDouble();
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2233720368547758e18)
                *it = QVariant::fromValue(qint64(d));
        }
        rows.append(vx::data::ChamCongCNThangModel::fromMap(object).toMap());
    }
    auto &db = vx::data::DBHelper::instance();
    vx::data::Batch batch = co_await db.startBatch();
    batch.deleteRows("ChamCongCNThang");
    for (auto &row : rows)
        batch.insert("ChamCongCNThang", std::move(row), vx::data::Conflict::Replace);
    co_await db.commitBatch(std::move(batch));
}

std::vector<vx::bench::AnchorColumn> anchorColumns()
{
    std::vector<vx::bench::AnchorColumn> out;
    for (const QString &c : vx::data::columnNames<vx::data::ChamCongCNThangModel>()) {
        vx::bench::AnchorColumn col { c.toStdString(), c.toStdString() };
        if (c == "GiaiDoan")
            col.bind = vx::bench::anchorBindDay;
        out.push_back(col);
    }
    return out;
}

void setUp(QTemporaryDir &dir)
{
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));
    vx::bench::waitFor([]() -> QCoro::Task<> {
        co_await vx::data::DBHelper::instance().database();
    }());
}

long residentKb()
{
    QFile f("/proc/self/statm");
    f.open(QIODevice::ReadOnly);
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// The high-water mark of this process's own memory. (getrusage's ru_maxrss
// would not do: it keeps the peak of the parent whose fork became this process
// before its exec.)
long peakKb()
{
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// One download in this fresh process: the reply read from `file` (it is what
// arrives), read into rows, stored. Prints the peak above the memory before.
int measureMemory(const QString &file)
{
    QTemporaryDir dir;
    setUp(dir);
    const long before = residentKb();
    const long peakBefore = peakKb();
    long bodyBytes = 0;
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        QByteArray body = f.readAll();
        bodyBytes = long(body.size());
        co_await vx::payroll::storePayrollReply(std::move(body));
    }());
    const long peak = peakKb();
    std::printf("%ld %ld %ld %ld\n", before, peakBefore, peak, bodyBytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--memory")
        return measureMemory(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir dir;
    setUp(dir);

    constexpr int N = 20000;
    constexpr int Runs = 7;
    const QByteArray body = payrollBenchReply(N);
    sqlite3 *handle = vx::data::DBHelper::instance().openConnection()->handle();
    const auto columns = anchorColumns();
    const QStringList names = vx::data::columnNames<vx::data::ChamCongCNThangModel>();

    // Only our download, N times: for a profiler.
    if (argc == 3 && qstrcmp(argv[1], "--ours") == 0) {
        for (int i = 0, n = QByteArray(argv[2]).toInt(); i < n; ++i)
            vx::bench::waitFor([&]() -> QCoro::Task<> {
                QByteArray reply = body;
                co_await vx::payroll::storePayrollReply(std::move(reply));
            }());
        return 0;
    }

    if (argc == 3 && qstrcmp(argv[1], "--anchor") == 0) {
        for (int i = 0, n = QByteArray(argv[2]).toInt(); i < n; ++i)
            vx::bench::anchorDownload(handle, body, "ChamCongCNThang", columns);
        return 0;
    }

    // The three store the same rows.
    vx::bench::anchorDownload(handle, body, "ChamCongCNThang", columns);
    const std::string anchorRows = vx::bench::tableFingerprint(handle, "ChamCongCNThang", names);
    vx::bench::waitFor(vx::payroll::storePayrollRows(vx::payroll::convertPayrollRows(body)));
    const std::string ourRows = vx::bench::tableFingerprint(handle, "ChamCongCNThang", names);
    vx::bench::waitFor(todayDownload(body));
    const std::string todayRows = vx::bench::tableFingerprint(handle, "ChamCongCNThang", names);

    std::vector<double> oursMs, todayMs, anchorMs, vsAnchor, vsToday;
    for (int r = 0; r < Runs; ++r) {
        double ours = 0, today = 0, anchor = 0;
        for (int k = 0; k < 3; ++k) {
            const int which = (k + r) % 3; // alternate the order
            QElapsedTimer t;
            t.start();
            if (which == 0)
                vx::bench::waitFor([&]() -> QCoro::Task<> {
                    QByteArray reply = body;
                    co_await vx::payroll::storePayrollReply(std::move(reply));
                }());
            else if (which == 1)
                vx::bench::waitFor(todayDownload(body));
            else
                vx::bench::anchorDownload(handle, body, "ChamCongCNThang", columns);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            (which == 0 ? ours : which == 1 ? today : anchor) = ms;
        }
        oursMs.push_back(ours);
        todayMs.push_back(today);
        anchorMs.push_back(anchor);
        vsAnchor.push_back(ours / anchor);
        vsToday.push_back(today / ours);
    }

    // Memory, in a fresh process.
    const QString file = dir.filePath("reply.json");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(body);
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { "--memory", file });
    child.waitForFinished(-1);
    const QList<QByteArray> m = child.readAllStandardOutput().trimmed().split(' ');

    std::printf("objects: %d (%lld bytes)\n", N, static_cast<long long>(body.size()));
    std::printf("same rows as the anchor: %s; as before: %s\n",
        anchorRows == ourRows ? "yes" : "NO", todayRows == ourRows ? "yes" : "NO");
    std::printf("download (median):         %8.1f ms\n", vx::bench::median(oursMs));
    std::printf("anchor (median):           %8.1f ms\n", vx::bench::median(anchorMs));
    std::printf("before (median):           %8.1f ms\n", vx::bench::median(todayMs));
    std::printf("download / anchor:         %8.2fx\n", vx::bench::median(vsAnchor));
    std::printf("before / download:         %8.2fx faster now\n", vx::bench::median(vsToday));
    if (m.size() == 4) {
        const double above = double(m[2].toLong() - m[0].toLong()) * 1024;
        std::printf("peak memory above before:  %8.1f MB (%.2fx the reply's %.1f MB)\n",
            above / 1e6, above / m[3].toDouble(), m[3].toDouble() / 1e6);
    }
    return 0;
}
