// The director's history download without the network: 20,000 report
// objects read straight from the reply, converted (the screen's pauses
// injected as zero) and written in runs of 100 inside one replace, against
// the anchor (download_anchor.h) and against the way it went before (Qt's
// JSON tree, maps, then the same conversion and runs). Runs alternate;
// figures are medians of the runs' pairwise ratios. With "--ours N" only
// the download runs, N times (for a profiler), and prints its median.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_wait.h"
#include "download_anchor.h"
#include "data/sqlite.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/director/director_download.h"
#include "bench_home.h"

using vx::data::DBHelper;

namespace {

// Writes the reply as JSON text, with a comma before each object but the first. Object 41 gets UID
// TH41, TaskID 1 (41 % 40), the check mark because 41 is no multiple of 3, and the day 2024-05-14
// (41 % 28 + 1). Successive arg() calls fill the lowest marker left, so their order has to follow
// %1 to %4.
QByteArray directorBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"UID":"TH%1","NguoiDung":"giamsat1","TaskID":%2,"KetQua":"%3","Ngay":"2024-05-%4",)"
            R"("Gio":"08:30","ChiTiet":"Sàn sảnh còn vết bẩn","ChiTiet2":"","ViTri":"Sảnh chính",)"
            R"("BoPhan":"Tòa nhà Sông Hồng","PhanLoai":"Vệ sinh","HinhAnh":null,"GiaiPhap":""})")
                   .arg(i)
                   .arg(i % 40)
                   .arg(i % 3 ? QString::fromUtf16(u"\u2714\uFE0F") : QStringLiteral("❌"))
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .toUtf8();
    }
    return out + "]";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Turns off the logging categories whose names begin with "vx.", so that their output does not
    // add to the times.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    using namespace vx::platform;
    auto &db = DBHelper::instance();
    // Opens the database before anything is timed, so the first measured step does not pay for it.
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await db.database(); }());

    constexpr int Runs = 7;
    // Taken once and handed to both conversions, so a run that crosses midnight still converts
    // every time with the same day.
    const QDate today = QDate::currentDate();
    const QString table = QStringLiteral("taskhistory");
    const QByteArray body = directorBody(20000);

    // Both steps add to this one counter through status; the anchor is not given it.
    int statusTexts = 0;
    const std::function<void(const QString &)> status = [&](const QString &) { ++statusTexts; };
    const std::function<QCoro::Task<>()> noPause = []() -> QCoro::Task<> { co_return; };
    // Each call starts again from the same body and replaces the table's rows, so it can be
    // repeated and leaves the same result. The reading and the converted rows are moved from one
    // stage to the next, so neither may be used after it is handed on.
    const auto ourStep = [&]() -> QCoro::Task<> {
        vx::director::HistoryReading reading = vx::director::readHistory(body, today, table);
        auto converted = co_await vx::director::convertHistory(std::move(reading), status, noPause);
        co_await vx::director::replaceHistoryInRuns(std::move(converted.rows), status);
    };
    // Before: the whole reply as Qt's tree, then a map per object.
    const auto beforeStep = [&]() -> QCoro::Task<> {
        // Only the parsing differs in kind: this goes through a QVariantList and the
        // convertHistory() overload that takes one. The stages after it are the same as in
        // ourStep, so the gap between the two shows what reading through the tree costs.
        const QVariantList elements = QJsonDocument::fromJson(body).array().toVariantList();
        auto converted = co_await vx::director::convertHistory(elements, today, status, noPause);
        co_await vx::director::replaceHistoryInRuns(std::move(converted.records), status);
    };

    // The anchor binds what the conversion stores: texts, a missing or null
    // text as "", the day as its local midnight.
    sqlite3 *handle = db.openConnection()->handle();
    const QStringList names = vx::data::columnNames<vx::data::TaskHistoryModel>();
    std::vector<vx::bench::AnchorColumn> columns;
    for (const QString &c : names) {
        // The model's column names serve both as JSON keys and as table columns, so one name fills
        // both fields.
        vx::bench::AnchorColumn col { c.toStdString(), c.toStdString() };
        if (c == "Ngay")
            col.bind = vx::bench::anchorBindDay;
        else
            col.bind = [](sqlite3_stmt *st, int i, vx::bench::od::value &v) {
                // A null such as HinhAnh's is stored as "" here, where anchorBindPlain() would
                // store NULL. SQLITE_STATIC skips the copy, which is allowed because a string
                // literal outlives the statement.
                if (v.is_null())
                    sqlite3_bind_text(st, i, "", 0, SQLITE_STATIC);
                else
                    vx::bench::anchorBindPlain(st, i, v);
            };
        columns.push_back(col);
    }
    // This path returns before the fingerprints and the comparison, so a profile is not mixed with
    // the other two ways.
    if (argc == 3 && qstrcmp(argv[1], "--ours") == 0) {
        std::vector<double> ms;
        for (int r = 0, n = QByteArray(argv[2]).toInt(); r < n; ++r) {
            QElapsedTimer t;
            t.start();
            vx::bench::waitFor(ourStep());
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("download (median of %zu): %8.1f ms\n", ms.size(), vx::bench::median(ms));
        return 0;
    }
    vx::bench::waitFor(ourStep());
    // The fingerprint has to be read before the next step runs, because that step replaces the
    // rows. These two untimed runs also warm the caches for the measured ones.
    const std::string ourRows = vx::bench::tableFingerprint(handle, "taskhistory", names);
    vx::bench::waitFor(beforeStep());
    const std::string beforeRows = vx::bench::tableFingerprint(handle, "taskhistory", names);

    std::vector<double> oursMs, beforeMs, anchorMs, vsAnchor, beforeVsAnchor, vsBefore;
    for (int r = 0; r < Runs; ++r) {
        double t3[3] = {};
        for (int k = 0; k < 3; ++k) {
            // Rotates the order from run to run: 0, 1, 2, then 1, 2, 0, then 2, 0, 1. No way is
            // always first or always last, and the time is stored under which, not k, so the slots
            // keep their meaning.
            const int which = (k + r) % 3;
            QElapsedTimer t;
            t.start();
            if (which == 0)
                vx::bench::waitFor(ourStep());
            else if (which == 1)
                vx::bench::waitFor(beforeStep());
            else
                vx::bench::anchorDownload(handle, body, "taskhistory", columns);
            t3[which] = double(t.nsecsElapsed()) / 1e6;
        }
        oursMs.push_back(t3[0]);
        beforeMs.push_back(t3[1]);
        anchorMs.push_back(t3[2]);
        vsAnchor.push_back(t3[0] / t3[2]);
        beforeVsAnchor.push_back(t3[1] / t3[2]);
        // Turned the other way round from the two ratios above: 300 ms before against 100 ms now
        // gives 3, so a larger figure means a faster download.
        vsBefore.push_back(t3[1] / t3[0]);
    }
    // statusTexts has grown over 2 * 7 + 2 = 16 steps: two reporting ways in each of the seven
    // runs, and the two untimed runs before them. The division gives the texts per step.
    std::printf("director history, 20000 reports (%lld bytes), %d status texts per run\n",
        qlonglong(body.size()), statusTexts / (2 * Runs + 2));
    // Compares the rows left by ourStep with those left by beforeStep; the anchor's rows are not
    // part of it.
    std::printf("same rows as before: %s\n", ourRows == beforeRows ? "yes" : "NO");
    std::printf("download (median):    %8.1f ms\n", vx::bench::median(oursMs));
    std::printf("anchor (median):      %8.1f ms\n", vx::bench::median(anchorMs));
    std::printf("before (median):      %8.1f ms\n", vx::bench::median(beforeMs));
    std::printf("download / anchor:    %8.2fx\n", vx::bench::median(vsAnchor));
    std::printf("before / anchor:      %8.2fx\n", vx::bench::median(beforeVsAnchor));
    std::printf("before / download:    %8.2fx faster now\n", vx::bench::median(vsBefore));
    return 0;
}
