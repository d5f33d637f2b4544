// The statistics export over local tables: (1) the staffing grid of 30
// positions over 31 days from 10,000 vthistory rows against reading those
// rows once; (2) the seven-sheet workbook of a 31-day range with 20
// departments, 10,000 reports and 5,000 staffing rows against writing the
// same cells with libxlsxwriter directly. Best of several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

#include "bench_wait.h"
#include "core/xlsx_reader.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/manager/manager_daily.h"
#include "projects/manager/manager_export.h"

using vx::data::DBHelper;

namespace {

// Rows are spread by arithmetic on i, so repeated runs get the same table. With 3 departments of
// 10, row 47 has position 17, which is "Bộ phận 1", "Vị trí 7"; its day is 1 + (47 / 7) % 31 = 7,
// its time 17:47 and its state states[3]. PhuongAn is set when i divides by 5 and HoTro when it
// divides by 7; other rows bind an invalid QVariant there.
void fillStaffing(vx::sqlite::Database &db, int rows, int departments, int positionsPerDepartment)
{
    // The old rows go first, so main can call this twice and the workbook part sees 5,000 staffing
    // rows instead of those on top of the 10,000 from the grid part.
    db.exec("DELETE FROM vthistory");
    // One transaction holds the inserts; without it SQLite would commit after each statement, and
    // filling thousands of rows would take far longer.
    vx::sqlite::Transaction tx(db);
    const QStringList states { "Đang làm việc", "Nghỉ", "Đi hỗ trợ", "Thiếu" };
    for (int i = 0; i < rows; ++i) {
        const int position = i % (departments * positionsPerDepartment);
        db.execute("INSERT INTO vthistory (UID, Ngay, Gio, BoPhan, ViTri, TrangThai, PhuongAn,"
                   " HoTro) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            { QStringLiteral("V%1").arg(i),
                QStringLiteral("2024-05-%1T00:00:00.000").arg(1 + (i / 7) % 31, 2, 10, QChar('0')),
                QStringLiteral("%1:%2")
                    .arg(6 + i % 12, 2, 10, QChar('0'))
                    .arg(i % 60, 2, 10, QChar('0')),
                QStringLiteral("Bộ phận %1").arg(position / positionsPerDepartment),
                QStringLiteral("Vị trí %1").arg(position % positionsPerDepartment), states[i % 4],
                i % 5 ? QVariant() : QVariant("Tăng ca"), i % 7 ? QVariant() : QVariant("An") });
    }
    tx.commit();
}

// Departments use the same "Bộ phận n" names as fillStaffing, so with 20 departments in both calls
// the two tables cover the same set. Row 8 falls on 2024-05-09 at 14:00, in "Bộ phận 8", with
// topics[1]. A row whose i divides by 3 gets the cross, the others the check mark.
void fillReports(vx::sqlite::Database &db, int rows, int departments)
{
    db.exec("DELETE FROM taskhistory");
    vx::sqlite::Transaction tx(db);
    const QStringList topics { "Kiểm tra chất lượng", "Chất lượng", "Vật tư", "Máy móc",
        "Xe/Giỏ đồ", "Ý kiến khách hàng", "Vệ sinh" };
    for (int i = 0; i < rows; ++i)
        db.execute("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, KetQua, ChiTiet, ChiTiet2,"
                   " ViTri, BoPhan, PhanLoai, GiaiPhap) VALUES (?, 'T', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { QStringLiteral("R%1").arg(i),
                QStringLiteral("2024-05-%1T00:00:00.000").arg(1 + i % 31, 2, 10, QChar('0')),
                QStringLiteral("%1:00").arg(6 + i % 12, 2, 10, QChar('0')),
                i % 3 ? vx::ReportFigures::checkMark() : QStringLiteral("❌"),
                QStringLiteral("Sàn sảnh còn vết bẩn"), i % 2 ? QVariant("Tầng 2") : QVariant(),
                QStringLiteral("Sảnh"), QStringLiteral("Bộ phận %1").arg(i % departments),
                topics[i % topics.size()], i % 4 ? QVariant() : QVariant("Đã lau") });
    tx.commit();
}

// The same cells through libxlsxwriter alone.
void writeDirectly(const vx::XlsxWorkbook &book, const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(local.constData());
    lxw_format *wrap = workbook_add_format(wb);
    // The format belongs to the workbook and is released by workbook_close, so it must not be used
    // after that call.
    format_set_text_wrap(wrap);
    for (const vx::XlsxSheet &sheet : book.sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.name.toUtf8().constData());
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QVariant &v = sheet.rows[r][c];
                if (!v.isValid())
                    continue;
                if (v.metaType().id() == QMetaType::QString) {
                    const QString text = v.toString();
                    // The temporary from toUtf8 lives until this call returns. Text with a line
                    // break gets the wrap format, since Excel shows the break on separate lines
                    // when wrapping is on.
                    worksheet_write_string(
                        ws, r, c, text.toUtf8().constData(), text.contains('\n') ? wrap : nullptr);
                } else {
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
                }
            }
    }
    // libxlsxwriter puts the file together here and then frees the workbook, so this call is a
    // large part of the baseline's time and the path has no finished file before it.
    workbook_close(wb);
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
    // Both channels are registered before the database is first asked for, and they point into the
    // temporary directory, so the run works on its own files.
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));
    auto &helper = DBHelper::instance();
    vx::sqlite::Database *db = nullptr;
    // The lambda object is a temporary that lives until this whole statement ends, which keeps its
    // captured references valid while the coroutine runs inside waitFor.
    vx::bench::waitFor([&]() -> QCoro::Task<> { db = co_await helper.database(); }());

    constexpr int Runs = 5;
    // The range covers the days both fill functions produce, 1 to 31 May, so no row falls outside
    // it.
    const std::optional<QString> start = QStringLiteral("2024-05-01");
    const std::optional<QString> end = QStringLiteral("2024-05-31");
    const std::optional<QString> all = QStringLiteral("Tất cả");

    // (1) 30 positions (3 departments of 10) over 31 days from 10,000 rows.
    fillStaffing(*db, 10000, 3, 10);
    // The start value is larger than any real time in milliseconds, so the first run replaces it
    // in std::min.
    double grid = 1e18, read = 1e18;
    qsizetype gridRows = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const auto rows = co_await vx::manager::loadStaffingGrid(start, end, all);
            gridRows = rows.size();
        }());
        grid = std::min(grid, double(t.nsecsElapsed()) / 1e6);
        // Restarting here keeps the grid's time out of the plain read that follows in the same
        // run.
        t.restart();
        // Ngay is stored with a time part, so date() cuts it down before the comparison. Compared
        // as plain text, "2024-05-31T00:00:00.000" sorts after "2024-05-31" and the last day would
        // be lost.
        const auto rows = db->query(
            "SELECT BoPhan, ViTri, date(Ngay) AS day, TrangThai, PhuongAn, HoTro FROM vthistory"
            " WHERE date(Ngay) BETWEEN ? AND ?",
            { *start, *end });
        read = std::min(read, double(t.nsecsElapsed()) / 1e6);
        if (rows.size() != 10000)
            std::fprintf(stderr, "read %lld rows\n", qlonglong(rows.size()));
    }

    // (2) The workbook: 20 departments, 10,000 reports, 5,000 staffing rows.
    fillStaffing(*db, 5000, 20, 10);
    fillReports(*db, 10000, 20);
    const QString ours = QDir(dir.path()).filePath("ours.xlsx");
    const QString direct = QDir(dir.path()).filePath("direct.xlsx");
    // This untimed write produces the file that is read back into cells below. The baseline then
    // writes the cells our workbook really holds, so the two timed sides do the same output work.
    vx::bench::waitFor(vx::manager::writeStatisticsWorkbook({ start, end, all }, ours));
    QFile written(ours);
    written.open(QIODevice::ReadOnly);
    const vx::XlsxWorkbook cells = vx::XlsxWorkbook::fromBytes(written.readAll());
    double book = 1e18, baseline = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor(vx::manager::writeStatisticsWorkbook({ start, end, all }, ours));
        book = std::min(book, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        writeDirectly(cells, direct);
        baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e6);
    }

    // Times are nanoseconds divided by 1e6. A ratio of 2.00x means the grid took twice as long as
    // reading its rows once.
    std::printf(
        "staffing grid, %lld positions x 31 days: %8.1f ms, one read %8.1f ms, ratio %.2fx\n",
        qlonglong(gridRows), grid, read, grid / read);
    std::printf("workbook, 7 sheets:                   %8.1f ms, direct %8.1f ms, ratio %.2fx\n",
        book, baseline, book / baseline);
    return 0;
}
