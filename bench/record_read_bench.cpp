// Reading local tables into records, 5,000 rows each, for a few of the
// readers every module goes through: the statement's rows as maps (the
// "SQLite alone" read the list benchmarks compare against), the records as
// they were read before (a map per row with its own column names, then
// readRecords over the maps), and the records as the table operations read
// them now (straight from the statement). Also the floor: every column of
// every row fetched as a value, nothing kept. Prints the best of several runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "data/sqlite.h"

namespace {

// Fills three local tables through the shared DBHelper, then has measure time four ways of reading
// each one: the floor, rows as maps, the older two-step record read and the straight record read.
// Filling has to finish first, because every read goes to the stored rows. Each read runs Runs
// times and its best time is kept, and both record reads are divided by the map read, so a ratio
// of 1.00 means as fast as the maps.
constexpr int Rows = 5000;
constexpr int Runs = 9;

using vx::data::ColumnMap;
using vx::data::DateTime;

// All values derive from the row index, so every run of the program reads identical data. The
// first two tables get their rows from a model's toMap; the third names its columns by hand.
void fill(vx::data::DBHelper &db)
{
    QList<ColumnMap> requests, leave, reports;
    const QDate first(2024, 1, 1);
    for (int i = 0; i < Rows; ++i) {
        BriskoYeuCauModel r;
        // Ten digits padded with zeros: row 42 becomes YC0000000042.
        r.giaoViecID = QStringLiteral("YC%1").arg(i, 10, 10, QLatin1Char('0'));
        r.nguoiTao = QStringLiteral("dichvu4");
        r.diaDiem = QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 7);
        r.moTaCongViec = QStringLiteral("Vệ sinh tổng thể khu vực sảnh và hành lang %1").arg(i);
        // 37 shares no factor with 365, so the starts visit all 365 day offsets before repeating
        // and are not in row order. Row 10 gives 370 % 365 = 5, which is 6 January 2024.
        r.ngayBatDau = DateTime::localMidnight(first.addDays((i * 37) % 365));
        r.ngayKetThuc = DateTime::localMidnight(first.addDays((i * 37) % 365 + 3));
        r.xacNhan = QStringLiteral("Chờ xác nhận");
        r.soNguoiThucHien = 2;
        // The two names can coincide: row 20 gives kythuat7 and kythuat0, but row 0 gives kythuat0
        // twice.
        r.listNguoiThucHien = QStringLiteral("kythuat%1,kythuat%2").arg(i % 13).arg(i % 5);
        requests.append(r.toMap());

        vx::data::ChamCongVangNghiTcaModel l;
        l.uid = QString::number(1714000000000LL + i);
        l.nguoiDung = QStringLiteral("nv.%1").arg(i % 40);
        l.phanLoai = QStringLiteral("Nghỉ");
        l.ngayBatDau = DateTime::localMidnight(first.addDays(i % 28));
        // Leave lasts one to three calendar days: row 5 runs from 6 to 8 January, and a row
        // divisible by 3 starts and ends on the same day.
        l.ngayKetThuc = DateTime::localMidnight(first.addDays(i % 28 + i % 3));
        l.ghiChu = QStringLiteral("Việc gia đình, đã báo trưởng nhóm ca %1").arg(i % 7);
        l.truongHop = QStringLiteral("Nghỉ phép");
        l.nguoiDuyet = QStringLiteral("duyet.ns");
        l.trangThai = QStringLiteral("Chưa xem");
        // One row in four (1, 5, 9 and so on) counts as half a day.
        l.giaTriNgay = i % 4 == 1 ? 0.5 : 1.0;
        leave.append(l.toMap());

        ColumnMap b;
        b.append(QStringLiteral("UID"), QStringLiteral("BC%1").arg(i));
        // Dates go in as text at midnight, so row 31 is 2024-02-01T00:00:00.000. The outer QString
        // makes a plain string even if Qt builds the concatenation as a lazy expression.
        b.append(QStringLiteral("Ngay"), QString(first.addDays(i % 300).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000")));
        b.append(QStringLiteral("Gio"), QStringLiteral("%1:30").arg(6 + i % 12, 2, 10, QLatin1Char('0')));
        b.append(QStringLiteral("NguoiDung"), QStringLiteral("giamsat%1").arg(i % 40));
        b.append(QStringLiteral("BoPhan"), QStringLiteral("Tòa nhà Sông Hồng %1").arg(i % 50));
        b.append(QStringLiteral("PhanLoai"), QStringLiteral("Vệ sinh"));
        b.append(QStringLiteral("MoTaChung"), QStringLiteral("Sàn sảnh tầng %1 còn vết bẩn sau ca sáng").arg(i % 30));
        b.append(QStringLiteral("GiaiPhapChung"), QStringLiteral("Lau lại trước giờ khách đến"));
        b.append(QStringLiteral("Nhom"), QStringLiteral("Báo cáo"));
        b.append(QStringLiteral("PhatSinh"), QStringLiteral("Không"));
        reports.append(b);
    }
    vx::bench::waitFor(db.replaceTable(QStringLiteral("Brisko_YeuCau"), requests));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("ChamCongVangNghiTca"), leave));
    vx::bench::waitFor(db.replaceTable(QStringLiteral("baocao"), reports));
}

// The rows as Database::query made them before: each row's map naming its
// columns anew.
QList<QVariantMap> oldRows(vx::sqlite::Database &db, const QString &table)
{
    // SQLite cannot bind a table name as a parameter, so it is joined into the statement text.
    // Callers must pass a plain table name, as main does with its literals.
    vx::sqlite::Statement st(db.handle(), QStringLiteral("SELECT * FROM ") + table);
    QList<QVariantMap> rows;
    while (st.step())
        rows.append(st.row());
    return rows;
}

// Returns the number of valid values, not rows: each column adds 0 or 1, and the sum gives the
// fetches a result that is used.
qsizetype floorRead(vx::sqlite::Database &db, const QString &table)
{
    vx::sqlite::Statement st(db.handle(), QStringLiteral("SELECT * FROM ") + table);
    qsizetype n = 0;
    while (st.step())
        for (int i = 0, c = st.columnCount(); i < c; ++i)
            n += st.column(i).isValid();
    return n;
}

// M must be the record type of the named table. The compiler checks it against what read returns,
// but nothing ties it to the table name.
template <class M>
void measure(const char *name, const QString &table, const std::function<QCoro::Task<QList<M>>()> &read)
{
    auto &helper = vx::data::DBHelper::instance();
    // Fetched before the timers start, so the wait for the database is in none of the figures.
    vx::sqlite::Database &db = *vx::bench::waitFor(helper.database());
    qsizetype seen = 0;
    const double floor = vx::bench::bestMs(Runs, [&] { seen += floorRead(db, table); });
    const double maps = vx::bench::bestMs(Runs, [&] {
        seen += vx::bench::waitFor(helper.query(table)).size();
    });
    // The maps are temporaries of this expression, so building, converting and freeing them all
    // fall inside the timed call.
    const double before = vx::bench::bestMs(Runs, [&] {
        seen += vx::data::readRecords<M>(oldRows(db, table)).size();
    });
    // read is a function that makes a task, not a task itself, because each run needs a fresh
    // coroutine.
    const double now = vx::bench::bestMs(Runs, [&] { seen += vx::bench::waitFor(read()).size(); });
    std::printf("%s (%s), %d rows, best of %d\n", name, qPrintable(table), Rows, Runs);
    std::printf("  every column fetched, nothing kept: %8.2f ms\n", floor);
    std::printf("  rows as maps (SQLite alone):       %8.2f ms\n", maps);
    std::printf("  records before (maps, then read):   %8.2f ms  ratio %.2f\n", before, before / maps);
    std::printf("  records now (straight):             %8.2f ms  ratio %.2f\n", now, now / maps);
    std::fflush(stdout);
    // seen adds up all four reads over all runs, so the notice appears only when none of them
    // found anything.
    if (seen == 0)
        std::printf("no rows\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before the database is touched, so that writing log lines from the vx categories does
    // not add to the times.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    fill(db);
    // The record type is spelled out because it cannot be deduced from a lambda passed as a
    // std::function.
    measure<BriskoYeuCauModel>("work requests", QStringLiteral("Brisko_YeuCau"),
        [&db] { return db.getAllBriskoYeuCau(); });
    measure<vx::data::ChamCongVangNghiTcaModel>("leave requests", QStringLiteral("ChamCongVangNghiTca"),
        [&db] { return db.getAllChamCongVangNghiTca(); });
    measure<vx::data::BaocaoModel>("work reports", QStringLiteral("baocao"),
        [&db] { return db.getAllBaocao(); });
    return 0;
}
