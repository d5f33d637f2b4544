// The director's history download without the network: 20,000 report
// objects decoded, converted (the screen's pauses injected as zero) and
// written in runs of 100 inside one replace, against decoding the same body
// and writing rows made beforehand with the bare batch form. Prints the best
// of several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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

using vx::data::DBHelper;

namespace {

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
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    QTemporaryDir dir;
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));
    auto &db = DBHelper::instance();
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await db.database(); }());

    constexpr int Runs = 5;
    const QDate today = QDate::currentDate();
    const QString table = QStringLiteral("taskhistory");
    const QByteArray body = directorBody(20000);
    QList<vx::data::TaskHistoryModel> made;
    for (const QVariant &v : vx::director::decodeDirectorArray(body, table))
        made.append(vx::director::directorHistoryRecord(v.toMap(), today));
    const auto prepared = DBHelper::rowsOf(made);

    double ours = 1e18, baseline = 1e18;
    std::vector<double> vsAnchor;
    int statusTexts = 0;
    // The anchor binds what the conversion stores: texts, a missing or null
    // text as "", the day as its local midnight.
    sqlite3 *handle = db.openConnection()->handle();
    std::vector<vx::bench::AnchorColumn> columns;
    for (const QString &c : vx::data::columnNames<vx::data::TaskHistoryModel>()) {
        vx::bench::AnchorColumn col { c.toStdString(), c.toStdString() };
        if (c == "Ngay")
            col.bind = vx::bench::anchorBindDay;
        else
            col.bind = [](sqlite3_stmt *st, int i, vx::bench::od::value &v) {
                if (v.is_null())
                    sqlite3_bind_text(st, i, "", 0, SQLITE_STATIC);
                else
                    vx::bench::anchorBindPlain(st, i, v);
            };
        columns.push_back(col);
    }
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer a;
        a.start();
        vx::bench::anchorDownload(handle, body, "taskhistory", columns);
        const double anchorMs = double(a.nsecsElapsed()) / 1e6;
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const auto status = [&](const QString &) { ++statusTexts; };
            auto converted = co_await vx::director::convertHistory(
                vx::director::decodeDirectorArray(body, table), today, status,
                []() -> QCoro::Task<> { co_return; });
            co_await vx::director::replaceHistoryInRuns(std::move(converted.records), status);
        }());
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        ours = std::min(ours, oursMs);
        vsAnchor.push_back(oursMs / anchorMs);

        t.restart();
        const QVariantList decoded = vx::director::decodeDirectorArray(body, table);
        vx::bench::waitFor(db.clearTable(table));
        vx::bench::waitFor(db.transactionalBatchInsert(table, prepared));
        baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e6);
        if (decoded.size() != prepared.size())
            std::fprintf(stderr, "decoded %lld of %lld\n", qlonglong(decoded.size()),
                qlonglong(prepared.size()));
    }
    std::printf("director history, 20000 reports: %8.1f ms, baseline %8.1f ms, ratio %.2fx"
                " (%d status texts per run)\n",
        ours, baseline, ours / baseline, statusTexts / Runs);
    std::printf("director history against the anchor (median of pairwise ratios): %.2fx\n",
        vx::bench::median(vsAnchor));
    return 0;
}
