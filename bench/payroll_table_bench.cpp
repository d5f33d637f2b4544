// The monthly payroll table with 2,000 rows under "Tất cả": (1) the table's
// load (query, worker names, the cells of eleven editable fields, the model
// reset and a repaint) against the row query alone; (2) the all-projects
// workbook of those rows (names, sheets per project, write) against the same
// cells written with libxlsxwriter directly. Best of several runs and the ratio.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

#include "bench_wait.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/payroll/payroll_workbooks.h"
#include "projects/payroll/projectworkerautoCLThang.h"

using vx::data::DBHelper;

namespace {

// Also the count that main expects back from its row query, so the fill and the check stay in
// step.
constexpr int PayrollBenchRows = 2000;
// Row i goes to project i % 20, which gives 100 rows a project. Main rebuilds the same "Dự án"
// names from this number to pick out each project's rows.
constexpr int PayrollBenchProjects = 20;

void fillPayroll(vx::sqlite::Database &db)
{
    db.exec("DELETE FROM ChamCongCNThang");
    db.exec("DELETE FROM staffbio");
    // One transaction around the inserts spares SQLite a separate commit for each of them.
    vx::sqlite::Transaction tx(db);
    for (int i = 0; i < PayrollBenchRows; ++i) {
        // The worker number is padded to four digits (7 becomes CN0007), so text order is also
        // number order up to 1999. GiaiDoan starts with 2024-05, the month the screen and the row
        // query ask for. Rows whose index divides by 3 carry a note; the others store NULL.
        db.execute("INSERT INTO ChamCongCNThang (UID, NgayCapNhat, GiaiDoan, MaNV, BoPhan, MaBP,"
                   " CongChuanToiDa, Tuan_1va2, Phep_1va2, Tuan_3va4, Tong_Cong, Tong_NgoaiGio,"
                   " TongLuong, UngLan1, UngLan2, MucLuongThang, GhiChu)"
                   " VALUES (?, '2024-06-01T00:00:00.000', '2024-05-01T00:00:00.000', ?, ?, ?,"
                   " 26, 13.5, 1, 7, 26, 12.5, 7500000, 1700000, 1600000, 7000000, ?)",
            { QStringLiteral("U%1").arg(i), QStringLiteral("CN%1").arg(i, 4, 10, QChar('0')),
                QStringLiteral("Dự án %1").arg(i % PayrollBenchProjects),
                QStringLiteral("DA%1").arg(i % PayrollBenchProjects),
                i % 3 ? QVariant() : QVariant(QStringLiteral("ghi chú")) });
        // Only odd rows get a staff record. As 20 is even, i and i % 20 are both odd or both even:
        // project 3 (rows 3, 23, 43) has a name for each worker, project 4 for none.
        if (i % 2)
            db.execute("INSERT INTO staffbio (UID, MaNV, Ho_ten) VALUES (?, ?, ?)",
                { QStringLiteral("S%1").arg(i), QStringLiteral("CN%1").arg(i, 4, 10, QChar('0')),
                    QStringLiteral("Nguyễn Văn %1").arg(i) });
    }
    tx.commit();
}

// The same cells as the payroll workbook, through libxlsxwriter alone.
void writePayrollDirectly(const QList<QVariantMap> &rows, const QHash<QString, QString> &names,
    const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(local.constData());
    lxw_format *head = workbook_add_format(wb);
    format_set_bg_color(head, 0xCCCCCC);
    format_set_pattern(head, LXW_PATTERN_SOLID);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    // This sheet stays empty, so the file ends up with one sheet more than there are projects.
    workbook_add_worksheet(wb, "Sheet1");
    const auto &columns = vx::payroll::payrollColumns();
    QString current;
    lxw_worksheet *ws = nullptr;
    int r = 0;
    for (const QVariantMap &row : rows) {
        const QString project = row.value("BoPhan").toString();
        // Rows must arrive grouped by project: a project that came back later would ask for a
        // sheet name already in use, which libxlsxwriter refuses. The null test opens the first
        // sheet even when the first project name is empty and so equals the initial value of
        // current.
        if (!ws || project != current) {
            current = project;
            ws = workbook_add_worksheet(wb, vx::payroll::payrollSheetName(project).toUtf8().constData());
            r = 0;
            for (int c = 0; c < columns.size(); ++c)
                worksheet_write_string(ws, 0, c, columns[c].label.toUtf8().constData(), head);
            r = 1;
        }
        for (int c = 0; c < columns.size(); ++c) {
            const QString &key = columns[c].key;
            // The worker's name is not read from the row but looked up by MaNV; a worker without a
            // staff record gives an empty string.
            const QVariant v = key == "TenNV" ? QVariant(names.value(row.value("MaNV").toString()))
                                              : row.value(key);
            // Only 64-bit integers and doubles become number cells. A NULL turns into an empty
            // string, which libxlsxwriter skips when no format is given, so that cell is left out.
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
        }
        ++r;
    }
    // The file is put together and written here, so this call carries much of the measured time;
    // it also frees the workbook with its sheets and formats.
    workbook_close(wb);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // With it the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    QTemporaryDir dir;
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));
    auto &helper = DBHelper::instance();
    vx::sqlite::Database *db = nullptr;
    // The coroutine reaches its captures through the lambda object, which lives only until the end
    // of this statement, so waiting for the result here is what keeps them valid.
    vx::bench::waitFor([&]() -> QCoro::Task<> { db = co_await helper.database(); }());
    fillPayroll(*db);

    ProjectWorkerAutoCLThang screen(QStringLiteral("Tất cả"), QStringLiteral("congluong"),
        QStringLiteral("2024-05"));
    screen.resize(1400, 900);
    // A hidden widget ignores repaint(), so the screen must be shown for the timed loop to include
    // painting.
    screen.show();
    // Sleeps until events arrive instead of spinning.
    while (!screen.isInitialized())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    constexpr int Runs = 5;
    // Starts above any real time, so the first run always replaces it. The two minimums may come
    // from different runs, and the printed ratio divides one by the other.
    double load = 1e18, query = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor(screen.loadMonthlyData());
        // Paints at once, where update() would leave the work to a later event, outside the timer.
        screen.repaint();
        load = std::min(load, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const QString sql = QStringLiteral(
                "SELECT * FROM ChamCongCNThang WHERE GiaiDoan LIKE ? ORDER BY BoPhan, MaNV");
            QVariantList args { QStringLiteral("2024-05%") };
            const auto rows = co_await helper.rawQuery(sql, args);
            if (rows.size() != PayrollBenchRows)
                std::fprintf(stderr, "read %lld rows\n", qlonglong(rows.size()));
        }());
        query = std::min(query, double(t.nsecsElapsed()) / 1e6);
    }

    // Taken once, outside the timers, so both writers get the same rows and neither pays for
    // loading them.
    const QList<QVariantMap> rows = screen.monthlyData();
    const QString ours = QDir(dir.path()).filePath("ours.xlsx");
    const QString direct = QDir(dir.path()).filePath("direct.xlsx");
    QHash<QString, QString> names;
    // This map serves the direct writer only and is not timed; the workbook side looks its names
    // up again per project, inside its timer.
    vx::bench::waitFor([&]() -> QCoro::Task<> { names = co_await vx::payroll::payrollWorkerNames(rows); }());
    double book = 1e18, baseline = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            vx::payroll::PayrollWorkbook workbook;
            for (int p = 0; p < PayrollBenchProjects; ++p) {
                const QString project = QStringLiteral("Dự án %1").arg(p);
                QList<QVariantMap> part;
                // Each project scans the full row list, 20 times 2,000 comparisons a run, and that
                // counts towards the workbook's time.
                for (const QVariantMap &row : rows)
                    if (row.value("BoPhan").toString() == project)
                        part << row;
                const QHash<QString, QString> found = co_await vx::payroll::payrollWorkerNames(part);
                workbook.appendRows(vx::payroll::payrollSheetName(project), part, found);
            }
            workbook.write(ours);
        }());
        book = std::min(book, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        writePayrollDirectly(rows, names, direct);
        baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("payroll table load, %d rows: %8.1f ms, row query %8.1f ms, ratio %.2fx\n",
        PayrollBenchRows, load, query, load / query);
    std::printf("all-projects workbook, %d sheets: %8.1f ms, direct %8.1f ms, ratio %.2fx\n",
        PayrollBenchProjects, book, baseline, book / baseline);
    return 0;
}
