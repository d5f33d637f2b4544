// The manager's history download without the network: step 1 over 20,000
// report objects and step 6 over 50,000 time-sheet objects (read, convert,
// replace the table), against the anchor (download_anchor.h) and against the
// path before the one download path (value tree, maps, ColumnMap inserts).
// With "--ours 1 N" or "--ours 6 N" only that step runs, N times (for a
// profiler), and prints its median.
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
#include "bench_home.h"

using vx::data::DBHelper;

namespace {

// Builds the reply as UTF-8 JSON text. Each arg call fills the lowest marker still left, so the
// calls must follow the order %1 to %4. Object 41 becomes TH41 with task T1, a check mark (41 % 3
// is 2) and the day 2024-05-14. An n of 0 gives "[]".
QByteArray reportsBody(int n)
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        // The comma goes before each object but the first, which keeps the array valid JSON
        // without a trailing comma.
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

// Unlike the reports, these objects mix strings, whole numbers, fractions and nulls, and Ngay
// carries a time part, so the converters meet several value types. Object 1000 becomes CC1000 on
// 2024-05-21 for worker NV100 with HoTro 1.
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

// The vectors hold one entry per run at the same index, times in milliseconds. The ratios are
// formed inside a run, so a slow moment of the machine touches both sides of a ratio more evenly
// than dividing two overall medians would.
struct Timing {
    std::vector<double> ours, today, anchor, vsAnchor, vsToday, todayVsAnchor;
    bool sameAsAnchor = false, sameAsToday = false;
};

// The JSON keys equal the table's column names here, so both names of an AnchorColumn are the
// same. Ngay gets the day binder in place of the default, because the anchor must store the day as
// the steps do for the fingerprints to match.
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

// Runs the step (the one download path), today's path (the value tree, the
// maps, the ColumnMap inserts) and the anchor in turn, alternating their order.
template <class Ours, class Today>
Timing measure(const QByteArray &body, const QString &table, const QStringList &columns,
    Ours ours, Today today, int runs, const std::vector<vx::bench::AnchorColumn> &anchor)
{
    Timing out;
    sqlite3 *handle = DBHelper::instance().openConnection()->handle();
    const std::string name = table.toStdString();
    // Each path fills the same table and its fingerprint is taken before the next path overwrites
    // it, so this order of write and read must stay. The pass is not timed, and it also lets all
    // three paths run once before the measurement.
    vx::bench::anchorDownload(handle, body, name, anchor);
    const std::string anchorRows = vx::bench::tableFingerprint(handle, name, columns);
    vx::bench::waitFor(ours(body));
    const std::string ourRows = vx::bench::tableFingerprint(handle, name, columns);
    vx::bench::waitFor(today(body));
    const std::string todayRows = vx::bench::tableFingerprint(handle, name, columns);
    out.sameAsAnchor = anchorRows == ourRows;
    out.sameAsToday = todayRows == ourRows;
    for (int r = 0; r < runs; ++r) {
        double t3[3] = {};
        for (int k = 0; k < 3; ++k) {
            // The starting path moves on by one in each run: run 0 goes ours, today, anchor; run 1
            // goes today, anchor, ours; run 2 goes anchor, ours, today. This way no path keeps the
            // place after the same neighbour's cache and disk state for the whole benchmark's
            // first slot.
            const int which = (k + r) % 3;
            QElapsedTimer t;
            t.start();
            if (which == 0)
                vx::bench::waitFor(ours(body));
            else if (which == 1)
                vx::bench::waitFor(today(body));
            else
                vx::bench::anchorDownload(handle, body, name, anchor);
            // Stored by path and not by position in the run, so the indexes below mean the same
            // thing whatever the order was.
            t3[which] = double(t.nsecsElapsed()) / 1e6;
        }
        out.ours.push_back(t3[0]);
        out.today.push_back(t3[1]);
        out.anchor.push_back(t3[2]);
        out.vsAnchor.push_back(t3[0] / t3[2]);
        // This ratio is turned round compared with the other two: the old path is divided by the
        // step, so 3.0 means the step is three times as fast. For vsAnchor and todayVsAnchor a
        // smaller number is better.
        out.vsToday.push_back(t3[1] / t3[0]);
        out.todayVsAnchor.push_back(t3[1] / t3[2]);
    }
    return out;
}

void report(const char *what, const Timing &t)
{
    using vx::bench::median;
    std::printf("%s\n", what);
    // A difference in the rows is printed as "NO" but does not stop the run or change the exit
    // code, so these words have to be read before the times are compared.
    std::printf("  same rows as the anchor: %s; as before: %s\n", t.sameAsAnchor ? "yes" : "NO",
        t.sameAsToday ? "yes" : "NO");
    std::printf("  step %8.1f ms, anchor %8.1f ms, before %8.1f ms (medians)\n", median(t.ours),
        median(t.anchor), median(t.today));
    std::printf("  step / anchor %.2fx, before / anchor %.2fx, before / step %.2fx faster now\n",
        median(t.vsAnchor), median(t.todayVsAnchor), median(t.vsToday));
}

// The rows are taken by value and so live in the coroutine's own frame, whatever happens to the
// caller's temporary. They are moved into the vector because a braced initializer list would copy
// them.
QCoro::Task<> replaceWith(vx::data::TableRows rows)
{
    std::vector<vx::data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await vx::data::replaceTables(std::move(tables));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The per-row diagnostics are not what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    using namespace vx::platform;
    auto &db = DBHelper::instance();
    // The database is opened before any timer starts, so opening it does not count towards the
    // first measured step.
    vx::bench::waitFor([&]() -> QCoro::Task<> { co_await db.database(); }());

    constexpr int Runs = 7;
    // One fixed time serves all conversions of the reports. If each path took its own, values that
    // depend on it could differ and the row comparison would no longer be fair.
    const QDateTime now = QDateTime::currentDateTime();

    if (argc == 4 && qstrcmp(argv[1], "--ours") == 0) {
        // Any second argument other than "1" selects step 6. The body is built before the loop, so
        // generating the JSON stays out of the times.
        const bool first = qstrcmp(argv[2], "1") == 0;
        const QByteArray body = first ? reportsBody(20000) : timesheetBody(50000);
        std::vector<double> ms;
        for (int r = 0, n = QByteArray(argv[3]).toInt(); r < n; ++r) {
            QElapsedTimer t;
            t.start();
            // The table rows are made as the argument of replaceWith, after the timer has started,
            // so the time covers reading and converting the reply as well as writing it.
            if (first)
                vx::bench::waitFor(replaceWith(vx::manager::taskHistoryTableRows(body, now)));
            else
                vx::bench::waitFor(replaceWith(vx::manager::timesheetTableRows(body).rows));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf(
            "step %s (median of %zu): %8.1f ms\n", argv[2], ms.size(), vx::bench::median(ms));
        return 0;
    }

    const QByteArray reports = reportsBody(20000);
    // The model's column names drive both the anchor's inserts and the fingerprints, so a column
    // added to the model enters the comparison too; reportsBody must then supply it if it is to
    // hold a value.
    const QStringList reportColumns = vx::data::columnNames<vx::data::TaskHistoryModel>();
    const Timing step1 = measure(
        reports, QStringLiteral("taskhistory"), reportColumns,
        [&](const QByteArray &body) { return replaceWith(vx::manager::taskHistoryTableRows(body, now)); },
        [&](const QByteArray &body) -> QCoro::Task<> {
            // The old path in its stages: the body becomes a value tree, then model rows, then
            // column maps for replaceTable. The body is held by reference across co_await, which
            // works because measure waits for the task while the body is still alive.
            const auto rows = vx::manager::taskHistoryRows(
                vx::manager::decodeHistoryArray(body, "taskhistory"), now);
            co_await DBHelper::instance().replaceTable(
                QStringLiteral("taskhistory"), DBHelper::rowsOf(rows));
        },
        Runs, managerAnchorColumns(reportColumns));

    const QByteArray sheets = timesheetBody(50000);
    const QStringList sheetColumns = vx::data::columnNames<vx::data::ChamCongCNModel>();
    const Timing step6 = measure(
        sheets, QStringLiteral("chamcongcn"), sheetColumns,
        [&](const QByteArray &body) { return replaceWith(vx::manager::timesheetTableRows(body).rows); },
        [&](const QByteArray &body) -> QCoro::Task<> {
            // The conversion returns more than a list, so the rows member is picked out, as in the
            // step above.
            const auto converted
                = vx::manager::timesheetRows(vx::manager::decodeHistoryArray(body, "chamcongcn"));
            co_await DBHelper::instance().replaceTable(
                QStringLiteral("chamcongcn"), DBHelper::rowsOf(converted.rows));
        },
        Runs, managerAnchorColumns(sheetColumns));

    std::printf("(%d runs each, alternating; medians of pairwise ratios)\n", Runs);
    report("step 1, 20000 reports:", step1);
    report("step 6, 50000 time sheets:", step6);
    return 0;
}
