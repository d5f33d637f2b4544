// The manager's history download without the network: step 1 over 20,000
// report objects and step 6 over 50,000 time-sheet objects (decode, convert,
// replace the table), against decoding the same bodies and writing rows made
// beforehand with the batch form. Prints the best of several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_wait.h"
#include "download_anchor.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/manager/manager_history.h"

using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {

QByteArray reportsBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"UID":"TH%1","NguoiDung":"giamsat1","TaskID":"T%2","KetQua":"%3","Ngay":"2024-05-%4",)"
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

QByteArray timesheetBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
            R"({"UID":"CC%1","Ngay":"2024-05-%2T00:00:00.000","Gio":"07:30","NguoiDung":"quanly2",)"
            R"("BoPhan":"Tòa nhà Sông Hồng","MaBP":"SH01","PhanLoai":"Công nhân","MaNV":"NV%3",)"
            R"("CongThuongChu":"X","NgoaiGioThuong":1.5,"NgoaiGioKhac":0.0,"NgoaiGiox15":2.0,)"
            R"("NgoaiGiox2":null,"HoTro":%4,"PartTime":0,"PartTimeSang":null,"PartTimeChieu":null,"CongLe":1.0})")
                   .arg(i)
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .arg(i % 900)
                   .arg(i % 3)
                   .toUtf8();
    }
    return out + "]";
}

struct Timing {
    double ours = 1e18;
    double baseline = 1e18;
    std::vector<double> vsAnchor;
};

std::vector<vx::bench::AnchorColumn> managerAnchorColumns(const QStringList &names)
{
    std::vector<vx::bench::AnchorColumn> out;
    for (const QString &c : names) {
        vx::bench::AnchorColumn col { c.toStdString(), c.toStdString() };
        if (c == "Ngay")
            col.bind = vx::bench::anchorBindDay;
        out.push_back(col);
    }
    return out;
}

template <class Ours, class Rows>
Timing measure(const QByteArray &body, const QString &table, Ours ours, const Rows &prepared,
    int runs, const std::vector<vx::bench::AnchorColumn> &anchor)
{
    Timing best;
    auto &db = DBHelper::instance();
    sqlite3 *handle = db.openConnection()->handle();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::anchorDownload(handle, body, table.toStdString(), anchor);
        const double anchorMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        vx::bench::waitFor(ours(body));
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        best.ours = std::min(best.ours, oursMs);
        best.vsAnchor.push_back(oursMs / anchorMs);

        t.restart();
        const QVariantList decoded = vx::manager::decodeHistoryArray(body, table);
        vx::bench::waitFor(db.clearTable(table));
        vx::bench::waitFor(db.transactionalBatchInsert(table, prepared));
        best.baseline = std::min(best.baseline, double(t.nsecsElapsed()) / 1e6);
        if (decoded.size() != prepared.size())
            std::fprintf(stderr, "decoded %lld of %lld\n", qlonglong(decoded.size()),
                qlonglong(prepared.size()));
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The per-row diagnostics are not what is measured.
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
    const QDateTime now = QDateTime::currentDateTime();

    const QByteArray reports = reportsBody(20000);
    const auto reportRows = DBHelper::rowsOf(
        vx::manager::taskHistoryRows(vx::manager::decodeHistoryArray(reports, "taskhistory"), now));
    const Timing step1 = measure(
        reports, QStringLiteral("taskhistory"),
        [&](const QByteArray &body) -> QCoro::Task<> {
            const auto rows = vx::manager::taskHistoryRows(
                vx::manager::decodeHistoryArray(body, "taskhistory"), now);
            co_await DBHelper::instance().replaceTable(
                QStringLiteral("taskhistory"), DBHelper::rowsOf(rows));
        },
        reportRows, Runs,
        managerAnchorColumns(vx::data::columnNames<vx::data::TaskHistoryModel>()));

    const QByteArray sheets = timesheetBody(50000);
    const auto sheetRows = DBHelper::rowsOf(
        vx::manager::timesheetRows(vx::manager::decodeHistoryArray(sheets, "chamcongcn")).rows);
    const Timing step6 = measure(
        sheets, QStringLiteral("chamcongcn"),
        [&](const QByteArray &body) -> QCoro::Task<> {
            const auto converted
                = vx::manager::timesheetRows(vx::manager::decodeHistoryArray(body, "chamcongcn"));
            co_await DBHelper::instance().replaceTable(
                QStringLiteral("chamcongcn"), DBHelper::rowsOf(converted.rows));
        },
        sheetRows, Runs, managerAnchorColumns(vx::data::columnNames<vx::data::ChamCongCNModel>()));

    std::printf("step 1, 20000 reports:     %8.1f ms, baseline %8.1f ms, ratio %.2fx\n", step1.ours,
        step1.baseline, step1.ours / step1.baseline);
    std::printf("step 6, 50000 time sheets: %8.1f ms, baseline %8.1f ms, ratio %.2fx\n", step6.ours,
        step6.baseline, step6.ours / step6.baseline);
    std::printf("against the anchor (median of pairwise ratios): step 1 %.2fx, step 6 %.2fx\n",
        vx::bench::median(step1.vsAnchor), vx::bench::median(step6.vsAnchor));
    return 0;
}
