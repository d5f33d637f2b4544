// The monthly summaries and their exports, and the payroll generation:
// (1) every summary, daily total and section cell of 100 workers over 31 days
//     against one pass that indexes the rows and parses their numbers;
// (2) the month's attendance workbook against the same cells written with
//     bare libxlsxwriter;
// (3) its PDF against the same texts drawn straight onto a QPdfWriter;
// (4) generation of the payroll rows of 2,000 workers (read, plan, one
//     transaction, upload to a local server) against reading their month's rows.
// Best of several runs each, and the ratios.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QJsonObject>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <httplib.h>
#include <optional>
#include <thread>
#include <xlsxwriter.h>

#include "bench_time.h"
#include "bench_wait.h"
#include "core/number_text.h"
#include "core/settings.h"
#include "core/xlsx_reader.h"
#include "data/db_helper.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "memory_secure_store.h"
#include "projects/payroll/export_helper.h"
#include "projects/payroll/payroll_generator.h"

using namespace vx::payroll;

namespace {

// Shared by the generated rows and the indexing pass, so the pass parses exactly the number
// columns that were filled. A column added here is added to both.
const char *const kBenchNumberColumns[] = { "NgoaiGioThuong", "NgoaiGioKhac", "NgoaiGiox15",
    "NgoaiGiox2", "HoTro", "PartTime", "PartTimeSang", "PartTimeChieu", "CongLe" };

// A month of 100 workers: day codes every day, overtime, support and part time here and there.
QList<DailyRow> benchMonthRows()
{
    // Picked by worker plus day, so each worker goes through all nine in nine days, and
    // neighbouring workers have different codes on the same day. Worker 0 has "P" on day 3, worker
    // 1 already on day 2.
    static const char *codes[] = { "X", "X", "X", "P", "X+P/2", "HT", "2XĐ", "CĐ", "3HV+P" };
    QList<DailyRow> rows;
    for (int w = 0; w < 100; ++w)
        for (int d = 1; d <= 31; ++d) {
            DailyRow r;
            r["UID"] = QStringLiteral("U%1-%2").arg(w).arg(d);
            // The date carries a time part, which the indexing pass cuts off at the T. The month
            // has to stay the one the rules select below.
            r["Ngay"] = QStringLiteral("2026-03-%1T00:00:00.000").arg(d, 2, 10, QLatin1Char('0'));
            r["MaNV"] = QStringLiteral("CN%1").arg(w, 3, 10, QLatin1Char('0'));
            r["CongThuongChu"] = QString::fromUtf8(codes[(w + d) % 9]);
            // Half a unit when worker plus day is a multiple of 7, otherwise a whole one.
            r["PhanLoai"] = (w + d) % 7 ? QStringLiteral("1") : QStringLiteral("0.5");
            // The zeros go in first, so that every column exists in every row. The special values
            // after this overwrite them; in the other order they would be lost.
            for (const char *c : kBenchNumberColumns)
                r[QLatin1String(c)] = QStringLiteral("0");
            if ((w + d) % 3 == 0)
                r["NgoaiGioThuong"] = QStringLiteral("2");
            // The product makes this uneven: worker 0 and every fifth worker have it on all days,
            // the others on days 5, 10, 15 and so on.
            if ((w * d) % 5 == 0)
                r["HoTro"] = QStringLiteral("4");
            if (w % 10 == 0)
                r["PartTime"] = QStringLiteral("0.5");
            if (d == 30)
                r["CongLe"] = QStringLiteral("8");
            rows << r;
        }
    return rows;
}

// Asks the rules for everything a report of the month needs, section by section. The results are
// added into one number, which gives the caller a value that depends on every answer. Text cells
// count with their length.
double summariesOnce(const QList<DailyRow> &rows)
{
    // New rules for every call, so answers worked out in an earlier run cannot shorten this one.
    SummaryRules rules;
    rules.selectedMonth = QStringLiteral("2026-03");
    rules.attendanceData = rows;
    double sink = 0;
    const QList<AttendanceSection> &sections = attendanceSections();
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const QStringList workers = rules.employeesWithValueInColumn(sections[s].key);
        const QList<int> days = rules.daysInMonth();
        // The daily totals do not depend on the section, yet they are asked for again in each one,
        // which also times repeated questions.
        for (int d : days)
            sink += rules.dailyTotal(d);
        for (const QString &w : workers) {
            sink += double(rules.calculateSummary(w).size());
            for (int d : days) {
                sink += rules.attendanceForDay(w, d, sections[s].key).size();
                // The first section asks for the overtime column as well, so its workers cause two
                // cell lookups a day instead of one.
                if (s == 0)
                    sink += rules.attendanceForDay(w, d, QStringLiteral("NgoaiGioThuong")).size();
            }
        }
    }
    return sink;
}

// The yardstick for the summaries: the least work that touches every row once, groups it by worker
// and date, and parses its numbers. The index holds pointers into the caller's list, which must
// not change while it is in use.
double indexOnce(const QList<DailyRow> &rows)
{
    QHash<QString, QHash<QString, const DailyRow *>> index;
    double sink = 0;
    for (const DailyRow &r : rows) {
        // Creates the worker's entry on first sight. The reference is used within this turn of the
        // loop alone, because inserting another worker can move the entries of a QHash.
        QHash<QString, const DailyRow *> &days = index[r.value(QStringLiteral("MaNV"))];
        const QString ngay = r.value(QStringLiteral("Ngay"));
        // "2026-03-05T00:00:00.000" becomes "2026-03-05". Without a T the position is -1, and left
        // then returns the whole text.
        const QString key = ngay.left(ngay.indexOf(u'T'));
        // The first row of a worker's day is kept; a second one for the same day does not replace
        // it, though its numbers are still added.
        if (!days.contains(key))
            days.insert(key, &r);
        sink += vx::numtext::parseDecimal(r.value(QStringLiteral("PhanLoai"))).value_or(0);
        for (const char *c : kBenchNumberColumns)
            sink += vx::numtext::parseDecimal(r.value(QLatin1String(c))).value_or(0);
    }
    // The size of the index goes into the result, so that building it counts towards the returned
    // value.
    return sink + index.size();
}

// The workbook's cells written straight: the same texts at the same places.
void writeBareWorkbook(const vx::XlsxWorkbook &book, const QString &path)
{
    // Named, so that the bytes behind the pointer live until the workbook has been created.
    const QByteArray local = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(local.constData());
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    for (const vx::XlsxSheet &sheet : book.sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        // The width is asked for row by row, since rows of one sheet may differ in length.
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                // Every value is written as text, numbers included, so both files hold the same
                // characters but not necessarily the same cell types.
                const QByteArray text = sheet.rows[r][c].toString().toUtf8();
                // With no format, libxlsxwriter skips an empty string; with one it would write a
                // blank formatted cell. Passing none for empty texts keeps those cells out of the
                // file.
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.constData(),
                    text.isEmpty() ? nullptr : bold);
            }
    }
    workbook_close(wb);
}

// The report's texts in drawing order, one list per table row.
QList<QStringList> pdfTexts(const AttendanceReportOps &ops, const QHash<QString, QString> &names)
{
    // Collected before any timing, so the drawing baseline pays for neither the rules nor the
    // lookups. Each section gives a title, two heading rows and one row for each worker.
    QList<QStringList> rows;
    const QList<int> days = ops.days();
    for (const AttendanceSection &s : attendanceSections()) {
        // A section in which no worker has a value is left out entirely, title and headings
        // included.
        const QStringList workers = ops.workers(s.key);
        if (workers.isEmpty())
            continue;
        rows << QStringList { s.title };
        QStringList head { QString(), "Ngày 1-15", "Ngày 16+", "Tổng tháng" };
        rows << head;
        QStringList labels { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4", "HT3+4",
            "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
        for (int d : days)
            labels << QString::number(d);
        // Fourteen labels stand before the days, so the first day is at index 14, where the
        // drawing below changes to its small font and narrow columns.
        rows << labels;
        for (const QString &w : workers) {
            // The summary is fetched once for each worker and section, and the thirteen values are
            // then looked up in it by key.
            const SummaryMap m = ops.summary(w);
            QStringList cells { w, names.value(w), QStringLiteral("Công chữ") };
            for (const char *k : { "tuan12", "p12", "ht12", "tuan34", "p34", "ht34", "cong",
                     "phep", "le", "hv", "dem", "cd", "ht" })
                cells << summaryValue(m, QLatin1String(k));
            for (int d : days)
                cells << ops.cell(w, d, s.key);
            rows << cells;
        }
    }
    return rows;
}

// Draws each text at a computed place, without borders, wrapping or measuring, to show what the
// bare painting of the same texts costs.
QByteArray drawBarePdf(const QList<QStringList> &rows, const QString &family)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one unit is one point, so the positions and steps below are points on
    // the page.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A3), QPageLayout::Landscape,
        QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point));
    QPainter p(&writer);
    QFont text(family);
    text.setPointSizeF(12);
    QFont small(family);
    small.setPointSizeF(8);
    qreal y = 20;
    for (const QStringList &row : rows) {
        // Rows start at 20 and are 32 apart. The 22nd is drawn at 692, and the next would be at
        // 724, so a page takes 22 rows.
        if (y > 700) {
            writer.newPage();
            y = 20;
        }
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Columns before 14 are 35 points wide in the larger font, the others 18 points wide
            // from 490 on. In the label row, day 1 is at 490 and day 31 at 490 + 30 * 18 = 1030.
            p.setFont(c < 14 ? text : small);
            p.drawText(QPointF(c < 14 ? c * 35.0 : 490 + (c - 14) * 18.0, y), row[c]);
        }
        y += 32;
    }
    // Ending the painter completes the document in the buffer. It has to happen before the bytes
    // are returned, or the result could be an unfinished PDF.
    p.end();
    return bytes;
}

// 2,000 workers over 20 projects, a full month each.
QCoro::Task<> fillPayrollSheets()
{
    auto &db = vx::data::DBHelper::instance();
    co_await db.database();
    QList<vx::data::ColumnMap> rows;
    // Room for 2,000 workers times 31 days, so the list does not grow step by step.
    rows.reserve(62000);
    for (int w = 0; w < 2000; ++w)
        for (int d = 1; d <= 31; ++d) {
            // A worker stays in one project for the whole month, which gives each of the 20
            // projects 100 workers. The same name fills both project columns.
            const QString project = QStringLiteral("Dự án %1").arg(w % 20);
            rows << vx::data::ColumnMap { { "UID", QStringLiteral("S%1-%2").arg(w).arg(d) },
                { "Ngay",
                    QStringLiteral("2026-03-%1T00:00:00.000").arg(d, 2, 10, QLatin1Char('0')) },
                { "MaNV", QStringLiteral("CN%1").arg(w, 4, 10, QLatin1Char('0')) },
                { "BoPhan", project }, { "MaBP", project },
                { "CongThuongChu", d % 9 == 0 ? QStringLiteral("P") : QStringLiteral("X") },
                { "PhanLoai", QStringLiteral("1") }, { "NgoaiGioThuong", d % 4 ? 0 : 2 },
                { "NgoaiGioKhac", 0 }, { "CongLe", 0 } };
        }
    // Replaces the table's content in one call instead of adding to it, so the table holds these
    // 62,000 rows and no older ones.
    co_await db.replaceTable(QStringLiteral("chamcongcn"), rows);
}

} // namespace

// Prepares the platform services, then runs the chosen parts one after the other. The workbook and
// PDF parts share one set of rules and worker names; the generation part works on the database and
// a server of its own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Holds the settings and the written workbooks. It is deleted with its contents when main
    // returns.
    QTemporaryDir dir;
    using namespace vx::platform;
    auto paths = std::make_shared<LinuxPaths>(dir.path());
    // The services are registered before anything below asks for the database, and the preferences
    // file lies in the directory that the paths just registered give out.
    Registry::instance().add(channel::Paths, paths);
    Registry::instance().add(channel::Preferences,
        std::make_shared<JsonPreferences>(QDir(paths->configDir()).filePath("p.json")));
    Registry::instance().add(channel::SecureStore, std::make_shared<BenchSecureStore>());

    // One part alone when named: summaries, xlsx, pdf or generation (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // With no argument every part runs. A name that matches none runs none of them, and nothing is
    // printed.
    const auto part = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    const QList<DailyRow> rows = benchMonthRows();
    // Volatile, so the compiler has to store each result and cannot drop the timed work as unused.
    volatile double sink = 0;
    if (part("summaries")) {
        // (1) summaries, daily totals and cells
        const double summariesMs = vx::bench::bestMs(5, [&] { sink = sink + summariesOnce(rows); });
        const double indexMs = vx::bench::bestMs(5, [&] { sink = sink + indexOnce(rows); });
        std::printf("summaries, daily totals, section cells (100 workers x 31 days): %.1f ms\n",
            summariesMs);
        std::printf("one pass indexing the rows and parsing their numbers: %.1f ms\n", indexMs);
        std::printf("ratio: %.2f (aim <= 5)\n\n", summariesMs / indexMs);

    }

    SummaryRules rules;
    rules.selectedMonth = QStringLiteral("2026-03");
    rules.attendanceData = rows;
    // Made once and kept. The workbook runs with the answers at hand use it over and over, and the
    // PDF baseline takes its texts from it.
    const AttendanceReportOps ops = AttendanceReportOps::of(rules);
    QHash<QString, QString> names;
    // The keys repeat the worker codes of the generated rows, padding included: worker 7 is CN007
    // in both. A different width would leave the name cells empty.
    for (int w = 0; w < 100; ++w)
        names.insert(QStringLiteral("CN%1").arg(w, 3, 10, QLatin1Char('0')),
            QStringLiteral("Nguyễn Văn %1").arg(w));

    if (part("xlsx")) {
        // (2) the workbook
        const QString xlsx = dir.filePath("report.xlsx");
        const QString bare = dir.filePath("bare.xlsx");
        // Starts from rules of its own and a list detached from the shared rows, so each run works
        // its answers out again. The copying of the list is part of the time.
        const auto fromScratch = [&] {
            SummaryRules fresh = rules;
            fresh.attendanceData = rows;
            fresh.attendanceData.detach();
            ExportHelper::writeAttendanceWorkbook(
                xlsx, AttendanceReportOps::of(fresh), "Tòa nhà A", "2026-03", names);
        };
        // The same with the rules' answers already worked out (the index kept).
        const auto cached = [&] {
            ExportHelper::writeAttendanceWorkbook(xlsx, ops, "Tòa nhà A", "2026-03", names);
        };
        // Run once before the timing, for two reasons: it writes the file that is read back next,
        // and it lets the kept rules work out their answers.
        cached();
        QFile written(xlsx);
        written.open(QIODevice::ReadOnly);
        // The baseline takes its cells from the finished workbook itself, so both sides write the
        // same texts at the same places. Reading them back is outside the timing.
        const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(written.readAll());
        // Alternating runs, so that neither side gets the warmer heap.
        double bookMs = 1e300, bookCachedMs = 1e300, bareBookMs = 1e300;
        for (int i = 0; i < 7; ++i) {
            bareBookMs = std::min(bareBookMs, vx::bench::bestMs(1, [&] { writeBareWorkbook(book, bare); }));
            bookCachedMs = std::min(bookCachedMs, vx::bench::bestMs(1, cached));
            bookMs = std::min(bookMs, vx::bench::bestMs(1, fromScratch));
        }
        std::printf("attendance workbook (100 workers, 31 days): %.1f ms (%.1f ms with the rules' "
                    "answers at hand)\n",
            bookMs, bookCachedMs);
        std::printf("same cells, bare libxlsxwriter: %.1f ms (files of %lld and %lld bytes)\n",
            bareBookMs, static_cast<long long>(QFileInfo(xlsx).size()),
            static_cast<long long>(QFileInfo(bare).size()));
        // The variable names a directory to keep both files in for comparing. QFile::copy does not
        // overwrite, so a file of that name already there stays as it is.
        if (qEnvironmentVariableIsSet("PAYROLL_BENCH_KEEP")) {
            QFile::copy(xlsx, qEnvironmentVariable("PAYROLL_BENCH_KEEP") + "/report.xlsx");
            QFile::copy(bare, qEnvironmentVariable("PAYROLL_BENCH_KEEP") + "/bare.xlsx");
        }
        // The aim is for the first ratio, where both sides mainly write cells. The second also
        // contains working out the month.
        std::printf("ratio: %.2f with the answers at hand (aim <= 1.5), %.2f from scratch\n\n",
            bookCachedMs / bareBookMs, bookMs / bareBookMs);

    }
    if (part("pdf")) {
        // (3) the PDF
        qsizetype pdfBytes = 0;
        const auto fromScratch = [&] {
            SummaryRules fresh = rules;
            fresh.attendanceData = rows;
            fresh.attendanceData.detach();
            pdfBytes = ExportHelper::renderAttendancePdf(
                AttendanceReportOps::of(fresh), "Tòa nhà A", "2026-03", names)
                           .size();
        };
        // The baseline draws with the same font file as the report. If it cannot be loaded there
        // are no families, and value(0) gives an empty name instead of reading past the end.
        const int fontId = QFontDatabase::addApplicationFont(ExportHelper::pdfFontPath);
        const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
        const QList<QStringList> texts = pdfTexts(ops, names);
        qsizetype bareBytes = 0;
        double pdfMs = 1e300, barePdfMs = 1e300;
        // The two sides take turns here as well, so a slow spell of the machine does not fall on
        // one of them alone.
        for (int i = 0; i < 5; ++i) {
            barePdfMs = std::min(barePdfMs,
                vx::bench::bestMs(1, [&] { bareBytes = drawBarePdf(texts, family).size(); }));
            pdfMs = std::min(pdfMs, vx::bench::bestMs(1, fromScratch));
        }
        std::printf("attendance PDF (100 workers, 31 days, %lld bytes): %.1f ms\n",
            static_cast<long long>(pdfBytes), pdfMs);
        std::printf("same texts drawn straight onto a QPdfWriter (%lld bytes): %.1f ms\n",
            static_cast<long long>(bareBytes), barePdfMs);
        std::printf("ratio: %.2f (aim <= 1.5)\n\n", pdfMs / barePdfMs);

    }
    if (part("generation")) {
        // (4) generation
        httplib::Server server;
        // Atomic, because the server's threads add to it while the generation runs. It counts
        // request bytes over all runs and is not reset between them.
        std::atomic<qint64> received { 0 };
        server.Post("/chamcongcnthangsua", [&](const httplib::Request &req, httplib::Response &res) {
            received += qint64(req.body.size());
            res.set_content("{}", "application/json");
        });
        server.Delete("/chamcongcnthangxoa", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{}", "application/json");
        });
        // Binding comes before the thread starts, because the port is picked here and the backend
        // address in the settings needs it.
        const int port = server.bind_to_any_port("127.0.0.1");
        // Serving blocks until the server is stopped, so it needs a thread of its own while this
        // one waits for the uploads.
        std::thread serving([&] { server.listen_after_bind(); });
        vx::Settings::setCurrent(vx::Settings(
            QJsonObject { { "backend_url", QStringLiteral("http://127.0.0.1:%1").arg(port) },
                { "client_signing_key", "khoa_bench" } },
            QStringLiteral("bench")));
        // The filling is done once and outside the timing. The runs that follow work on the same
        // table, so later ones meet the payroll rows that earlier ones left.
        vx::bench::waitFor(fillPayrollSheets());
        auto &db = vx::data::DBHelper::instance();
        int created = 0, updated = 0;
        bool uploaded = true;
        const double generateMs = vx::bench::bestMs(3, [&] {
            // The coroutine uses the captures of this closure after it has been suspended. A named
            // local keeps the closure alive until the wait below is over.
            auto run = [&]() -> QCoro::Task<> {
                const PayrollRunResult r = co_await runPayrollGeneration("2026-03", "Tất cả");
                // Each run overwrites these, so the printed counts and the upload state are those
                // of the last one, while the time is the best of all three.
                created = r.created;
                updated = r.updated;
                uploaded = r.uploadsOk();
            };
            vx::bench::waitFor(run());
        });
        qsizetype read = 0;
        const double readMs = vx::bench::bestMs(3, [&] {
            auto run = [&]() -> QCoro::Task<> {
                // The yardstick reads the month of every worker, sorted by worker and day. All
                // generated rows lie in that month, so 62,000 are expected.
                const QString sql = QStringLiteral("SELECT * FROM chamcongcn WHERE strftime('%Y-%m', "
                                                   "Ngay) = ? ORDER BY MaNV, Ngay");
                QVariantList args { QStringLiteral("2026-03") };
                const auto out = co_await db.rawQuery(sql, args);
                read = out.size();
            };
            vx::bench::waitFor(run());
        });
        // The order matters: stopping makes the serving call return, and joining would otherwise
        // wait forever. The thread has to be joined before it leaves scope, since destroying a
        // running std::thread ends the program.
        server.stop();
        serving.join();
        // Printed after the join, when no request can change the byte count any more.
        std::printf("generation for 2,000 workers (last run: %d new, %d updated, upload %s, %lld "
                    "bytes received in all): %.1f ms\n",
            created, updated, uploaded ? "accepted" : "FAILED", static_cast<long long>(received.load()),
            generateMs);
        std::printf("reading their month's %lld rows: %.1f ms\n", static_cast<long long>(read), readMs);
        std::printf("ratio: %.2f (aim <= 3)\n", generateMs / readMs);
    }
    return 0;
}
