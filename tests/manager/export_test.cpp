/*
 * Checks the manager's statistics export by producing real files and reading them back. Database
 * rows are seeded first, then a test either writes the workbook or PDF directly, or drives a
 * dashboard screen through its whole export and looks at what reached the fake share sheet.
 * Workbooks are parsed back into sheets, while PDFs and raw sheet XML go through command-line
 * tools whose output is matched as text. Rows must be seeded before the workbook is written or the
 * screen's dates are picked, since the expected figures come from them. The last tests cover
 * failures: a full disk, missing dates, a share error, links and unsuitable file names.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <sys/stat.h>

#include "core/export_folder.h"
#include "core/xlsx_reader.h"
#include "daily_export_support.h"
#include "platform/registry.h"
#include "projects/manager/manager_export.h"
#include "support/fake_share_sheet.h"
#include "support/full_disk.h"

using namespace vx::test;
using vx::manager::ExportPeriod;

namespace {

// Adds the export helpers to the manager tables fixture. GoogleTest builds a new fixture object
// for each test, so the fake share sheet starts without recorded shares or a preset failure every
// time.
class ExportTest : public ManagerTablesTest {
protected:
    // The base set-up runs first, then the fake takes the Share channel. It has to be registered
    // before a test exports, or the share would not be recorded in `share`.
    void SetUp() override
    {
        ManagerTablesTest::SetUp();
        vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
    }
    // Writes the workbook for the range and parses it from the file's bytes. Each call uses the
    // same book.xlsx, so a second call replaces the file on disk, while workbooks returned earlier
    // stay usable because they were parsed from memory.
    vx::XlsxWorkbook workbook(const QString &start, const QString &end,
        const std::optional<QString> &department = QString("Tất cả"))
    {
        const QString path = QDir(root()).filePath("book.xlsx");
        await(vx::manager::writeStatisticsWorkbook({ start, end, department }, path));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        m_bookPath = path;
        return vx::XlsxWorkbook::fromBytes(file.readAll());
    }
    // Finds a sheet by name. The result refers into `book`, so the workbook must outlive it. A
    // missing name records a failure and returns an empty sheet, which lets the test carry on
    // without a dangling reference.
    static const vx::XlsxSheet &sheet(const vx::XlsxWorkbook &book, const QString &name)
    {
        for (const auto &s : book.sheets)
            if (s.name == name)
                return s;
        static vx::XlsxSheet none;
        ADD_FAILURE() << "no sheet " << name.toStdString();
        return none;
    }
    // Turns a row into strings so that it can be compared with a list in one go. Row 0 holds the
    // headings; a row past the end gives an empty list, not a crash. Cell types are lost here, so
    // a type has to be checked on the cell itself.
    static QStringList rowOf(const vx::XlsxSheet &s, int row)
    {
        QStringList out;
        for (const QVariant &cell : s.rows.value(row))
            out << cell.toString();
        return out;
    }
    // Opens a screen and picks department, start and end as a user would, returning once the
    // statistics have followed both dates. With `shown` false the window is not shown and the wait
    // for the opening sequence is skipped.
    ProjectManagement2 *dashboard(const QString &start, const QString &end,
        const QString &department = "Tất cả", bool shown = true)
    {
        ProjectManagement2 *screen = open(false);
        // Shown (the pies drawn at their size) once its opening sequence is
        // over: the database read at once, the download ended.
        if (shown) {
            // Context object for the connection: it is destroyed with this block, which
            // disconnects the lambda before the `synced` flag it refers to goes out of scope.
            QObject watch;
            bool synced = false;
            QObject::connect(screen, &ProjectManagement2::statusLineChanged, &watch,
                [&synced](const QString &line) { synced = line.isEmpty(); });
            // Shown after connecting, so that an empty status line emitted during the opening is
            // not missed.
            window().show();
            EXPECT_TRUE(waitUntil([&] { return synced; }));
        }
        screen->pickDepartment(department);
        // Created after the department pick, so signals emitted during that call are not counted
        // among the two awaited below.
        QSignalSpy changed(screen, &ProjectManagement2::statisticsChanged);
        screen->pickStartDate(start);
        screen->pickEndDate(end);
        // One change is expected for each date picked. Returning after the first could leave the
        // statistics on a range with the new start and the old end.
        EXPECT_TRUE(waitUntil([&] { return changed.size() >= 2; }));
        return screen;
    }
    QString pdfText(const QString &path) { return run("pdftotext", { "-layout", path, "-" }); }
    // Reads the page count from pdfinfo's output. Gives -1 when there is no such line, so an
    // unreadable PDF cannot match an expected count.
    int pdfPages(const QString &path)
    {
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(run("pdfinfo", { path }));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
    // Path of the workbook written last, for tests that look inside the zip archive.
    QString m_bookPath;
};

} // namespace

TEST(ManagerExportPeriods, IsoWeeksAndPeriodsFromMondayAndFromTheFirst)
{
    // Days around New Year, where the ISO year differs from the calendar year. A week belongs to
    // the year of its Thursday: Monday 2018-12-31 has its Thursday on 2019-01-03, hence 2019-W01,
    // and Friday 2021-01-01 follows Thursday 2020-12-31, hence 2020-W53.
    const struct {
        const char *day, *week;
    } weeks[] = { { "2024-05-01", "2024-W18" }, { "2018-12-31", "2019-W01" },
        { "2021-01-01", "2020-W53" }, { "2024-12-30", "2025-W01" } };
    for (const auto &c : weeks)
        EXPECT_EQ(vx::manager::weekNumber(QDate::fromString(c.day, Qt::ISODate)), c.week) << c.day;
    EXPECT_EQ(vx::manager::monthYear(QDate(2024, 5, 13)), "2024-05");

    // The first week is widened back to its Monday, the last is cut at the end date. Wednesday 1
    // May starts the list at 29 April, and 13 May, itself a Monday, leaves a period of one day.
    EXPECT_EQ(vx::manager::weeklyPeriods("2024-05-01", "2024-05-13"),
        (QList<ExportPeriod> { { "Tuần 2024-W18", "2024-04-29", "2024-05-05" },
            { "Tuần 2024-W19", "2024-05-06", "2024-05-12" },
            { "Tuần 2024-W20", "2024-05-13", "2024-05-13" } }));
    EXPECT_EQ(vx::manager::monthlyPeriods("2024-05-01", "2024-05-13"),
        (QList<ExportPeriod> { { "Tháng 2024-05", "2024-05-01", "2024-05-13" } }));
    // Months follow the same rule: 15 January is widened back to the 1st, March stops at the 10th,
    // and the full month between them ends on 29 February in a leap year.
    EXPECT_EQ(vx::manager::monthlyPeriods("2024-01-15", "2024-03-10"),
        (QList<ExportPeriod> { { "Tháng 2024-01", "2024-01-01", "2024-01-31" },
            { "Tháng 2024-02", "2024-02-01", "2024-02-29" },
            { "Tháng 2024-03", "2024-03-01", "2024-03-10" } }));
    EXPECT_TRUE(vx::manager::weeklyPeriods("2024-05-02", "2024-05-01").isEmpty());
    EXPECT_TRUE(vx::manager::monthlyPeriods("2024-05-02", "2024-05-01").isEmpty());
}

TEST_F(ExportTest, WorkbookHasSevenSheetsWithTheirHeadingsAndWidths)
{
    // The older interaction is inserted first, so finding the newer one in row 1 shows that the
    // sheet sorts and does not just keep insertion order.
    interaction("2024-05-01", "09:00", "Kho A", "cũ");
    interaction("2024-05-02", "08:00", "Kho A", "mới");
    report({ "2024-05-02", "Kho A", "❌", QVariant(), "Vật tư", "Thiếu nước lau", "Tầng 2" });
    report({ "2024-05-02", "Kho A", Check, QVariant(), "Kiểm tra chất lượng", "Sảnh sạch" });
    staffing({ "2024-05-01", "08:00", "Kho A", "Sảnh", "Đang làm việc" });

    const vx::XlsxWorkbook book = workbook("2024-05-01", "2024-05-02");
    QStringList names;
    for (const auto &s : book.sheets)
        names << s.name;
    EXPECT_EQ(names,
        (QStringList { "Tương tác", "Tổng hợp theo ngày", "Chi tiết báo cáo", "Báo cáo nhân sự",
            "Báo cáo giám sát", "Báo cáo tuần", "Báo cáo tháng" }));

    EXPECT_EQ(rowOf(book.sheets[0], 0),
        (QStringList { "Ngày", "Giờ", "Người dùng", "Bộ phận", "Giám sát", "Nội dung", "Chủ đề",
            "Phân loại" }));
    EXPECT_EQ(book.sheets[0].cell(1, 5), "mới"); // newest first
    // The date cell is a real date, not text, so it reads back as a date-time at midnight.
    EXPECT_EQ(book.sheets[0].cell(1, 0), "2024-05-02T00:00:00.000");
    // 2 May has two reports, one marked ❌ and one with the check mark, which gives a total of 2
    // and then 1 and 1.
    EXPECT_EQ(rowOf(book.sheets[1], 1), (QStringList { "2024-05-02", "Kho A", "2", "1", "1" }));
    // The counts must be stored as numbers. The row comparison above cannot tell, because it turns
    // each cell into a string.
    EXPECT_EQ(book.sheets[1].cell(1, 2).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(rowOf(book.sheets[2], 0),
        (QStringList { "Ngày", "Giờ", "Bộ phận", "Vị trí", "Phân loại", "Kết quả", "Chi tiết",
            "Lịch làm việc", "Giải pháp", "Hình ảnh" }));
    EXPECT_EQ(rowOf(book.sheets[3], 0),
        (QStringList { "Bộ phận", "Vị trí", "2024-05-01", "2024-05-02" }));
    // The position was recorded on 1 May alone; its state carries over to 2 May, which has no
    // record of its own.
    EXPECT_EQ(rowOf(book.sheets[3], 1),
        (QStringList { "Kho A", "Sảnh", "Đang làm việc", "Đang làm việc" }));
    const QStringList daily = rowOf(book.sheets[4], 0);
    EXPECT_EQ(daily.value(0), "Ngày");
    EXPECT_EQ(daily.value(5), "Chất lượng vấn đề");
    EXPECT_EQ(daily.size(), 14);
    for (int s : { 5, 6 }) {
        EXPECT_EQ(book.sheets[s].cell(0, 0), "Thời gian");
        EXPECT_EQ(book.sheets[s].cell(0, 5), "CL phát sinh");
        EXPECT_EQ(book.sheets[s].cell(0, 13), "Ý kiến KH vấn đề");
    }

    // The day with the supplies issue; a topic without rows reads "0\n".
    const QStringList second = rowOf(book.sheets[4], 2);
    // Each topic cell holds a count, a line break and then the entries. Row 1 is 1 May, so row 2
    // is 2 May, where "1\nSảnh" comes from the staffing carried over from the day before.
    EXPECT_EQ(second.mid(0, 6),
        (QStringList { "2024-05-02", "Kho A", "1\nSảnh", "0\n", "1\nSảnh sạch", "0\n" }));
    // The supplies entry puts the report's position in brackets after its text; the quality entry
    // above had no position and so has no brackets.
    EXPECT_EQ(second.mid(6, 2), (QStringList { "0\n", "1\nThiếu nước lau (Tầng 2)" }));
    // Eight cells are checked above and six here, which also confirms that the row has all 14
    // columns.
    EXPECT_EQ(second.mid(8), (QStringList(6, "0\n")));
    EXPECT_EQ(rowOf(book.sheets[5], 1).mid(0, 2), (QStringList { "Tuần 2024-W18", "Kho A" }));
    EXPECT_EQ(
        rowOf(book.sheets[6], 1).mid(0, 3), (QStringList { "Tháng 2024-05", "Kho A", "1\nSảnh" }));

    // Widths as the sheet files hold them: 25, and 35 in the daily supervisor sheet.
    const QString details = run("unzip", { "-p", m_bookPath, "xl/worksheets/sheet3.xml" });
    EXPECT_TRUE(details.contains(QRegularExpression(R"(<col min="1" max="10" width="25\.\d*")")))
        << details.left(600).toStdString();
    const QString supervisor = run("unzip", { "-p", m_bookPath, "xl/worksheets/sheet5.xml" });
    EXPECT_TRUE(
        supervisor.contains(QRegularExpression(R"(<col min="1" max="14" width="35\.\d*")")));
}

TEST_F(ExportTest, SupervisorSheetsFollowTheDepartmentAndThePositionsAsOfTheDay)
{
    // Before the range: still the position's latest state on the first day.
    staffing({ "2024-04-20", "08:00", "Kho A", "Sảnh", "Nghỉ" });
    // Replaces the April state from this day on: Sảnh is listed as "Nghỉ" on 1 May and as working
    // on 2 May.
    staffing({ "2024-05-02", "08:00", "Kho A", "Sảnh", "Đang làm việc" });
    staffing({ "2024-05-02", "08:00", "Kho B", "Cổng", "Thiếu" });
    report({ "2024-05-01", "Kho A", "❌", QVariant(), "Chất lượng", "Bụi" });
    report({ "2024-05-01", "Kho A", "⚠️", QVariant(), "Kiểm tra chất lượng", "Kính" });
    // Falls on a day when Kho B has no staffing yet, so the daily sheet has no row to hold it; the
    // weekly sheet still shows it.
    report({ "2024-05-01", "Kho B", "❌", QVariant(), "Máy móc", "Máy hỏng" });

    const vx::XlsxWorkbook all = workbook("2024-05-01", "2024-05-02");
    const vx::XlsxSheet &daily = sheet(all, "Báo cáo giám sát");
    // The heading, Kho A on the 1st, then Kho A and Kho B on the 2nd. Asserted, because the checks
    // below rely on these row positions.
    ASSERT_EQ(daily.rowCount(), 4); // Kho B has no staffing on the 1st
    // Both quality topics, with the marks ❌ and ⚠️, land in the same issue column. They count as
    // 2, and the report added later comes first.
    EXPECT_EQ(rowOf(daily, 1).mid(0, 6),
        (QStringList { "2024-05-01", "Kho A", "0\n", "1\nSảnh (Nghỉ)", "0\n", "2\nKính\nBụi" }));
    EXPECT_EQ(rowOf(daily, 2).mid(0, 4), (QStringList { "2024-05-02", "Kho A", "1\nSảnh", "0\n" }));
    EXPECT_EQ(rowOf(daily, 3).mid(0, 4),
        (QStringList { "2024-05-02", "Kho B", "0\n", "1\nCổng (Thiếu)" }));
    // The week runs from Monday 29 April: the April record is outside it.
    const vx::XlsxSheet &weekly = sheet(all, "Báo cáo tuần");
    ASSERT_EQ(weekly.rowCount(), 3);
    EXPECT_EQ(rowOf(weekly, 2).mid(0, 2), (QStringList { "Tuần 2024-W18", "Kho B" }));
    // Kho B's staffing of 2 May gives it a row for the week, and that row takes in the machine
    // report of 1 May.
    EXPECT_EQ(rowOf(weekly, 2).value(9), "1\nMáy hỏng");

    // With one department chosen, none of the seven sheets may mention the other. Row 0 is skipped
    // as it holds headings.
    const vx::XlsxWorkbook one = workbook("2024-05-01", "2024-05-02", QString("Kho B"));
    for (const auto &s : one.sheets)
        for (int r = 1; r < s.rowCount(); ++r)
            for (const QVariant &cell : s.rows[r])
                EXPECT_NE(cell.toString(), "Kho A") << s.name.toStdString();
    // The heading and Kho B's single position.
    EXPECT_EQ(sheet(one, "Báo cáo nhân sự").rowCount(), 2);

    // Start after end: headings only, no day columns.
    const vx::XlsxWorkbook reversed = workbook("2024-05-02", "2024-05-01");
    for (const auto &s : reversed.sheets)
        EXPECT_EQ(s.rowCount(), 1) << s.name.toStdString();
    EXPECT_EQ(rowOf(sheet(reversed, "Báo cáo nhân sự"), 0), (QStringList { "Bộ phận", "Vị trí" }));
}

TEST_F(ExportTest, SupervisorSheetsListDepartmentsAsTheTableHoldsThem)
{
    // Table order, not name order: each day (or period) lists its departments
    // by their first staffing row of that day (or period) in the table.
    staffing({ "2024-05-02", "08:00", "Kho Z", "Cổng", "Thiếu" });
    staffing({ "2024-05-01", "08:00", "Kho A", "Sảnh", "Đang làm việc" });
    staffing({ "2024-05-01", "09:00", "Kho Z", "Cổng", "Đang làm việc" });
    // On 1 May the table holds Kho A before Kho Z. On 2 May Kho Z comes first, and Kho A follows
    // although its one record dates from the day before. Over the whole week the first row in the
    // table is Kho Z's, so the weekly order is the reverse of the order by name.
    const vx::XlsxWorkbook book = workbook("2024-05-01", "2024-05-02");
    const vx::XlsxSheet &daily = sheet(book, "Báo cáo giám sát");
    QStringList order;
    for (int r = 1; r < daily.rowCount(); ++r)
        order << rowOf(daily, r).value(0) + " " + rowOf(daily, r).value(1);
    EXPECT_EQ(order,
        (QStringList { "2024-05-01 Kho A", "2024-05-01 Kho Z", "2024-05-02 Kho Z",
            "2024-05-02 Kho A" }));
    const vx::XlsxSheet &weekly = sheet(book, "Báo cáo tuần");
    ASSERT_EQ(weekly.rowCount(), 3);
    EXPECT_EQ(rowOf(weekly, 1).value(1), "Kho Z");
    EXPECT_EQ(rowOf(weekly, 2).value(1), "Kho A");
}

TEST_F(ExportTest, ExportWritesBothFilesPrivatelyAndSharesThemTogether)
{
    // These rows give the figures expected in the PDF: 3 reports from 2 departments, 2 of them
    // issues marked ❌, and 1 of those resolved because it carries a solution, "Đã thay". Two of
    // the three are on the topic "Vật tư".
    report({ "2024-05-01", "Kho A", "❌", QVariant(), "Vật tư" });
    report({ "2024-05-01", "Kho B", Check, QVariant(), "Máy móc" });
    report({ "2024-05-02", "Kho A", "❌", "Đã thay", "Vật tư" });
    ProjectManagement2 *screen = dashboard("2024-05-01", "2024-05-02");
    QString shownWhileSharing;
    // Captures the progress text at the moment of sharing; after the export the dialog is gone or
    // hidden. It must be set before the export starts.
    share->onShare = [&] {
        // The first dialog may linger, closed, until deleted.
        for (auto *label : window().findChildren<QLabel *>("exportProgressText"))
            if (label->isVisible())
                shownWhileSharing = label->text();
    };
    await(screen->exportReport());

    // Asserted, because `first()` on an empty list is not allowed.
    ASSERT_EQ(share->shares.size(), 1);
    const auto &shared = share->shares.first();
    EXPECT_EQ(shared.text, "Báo cáo thống kê");
    ASSERT_EQ(shared.files.size(), 2);
    EXPECT_EQ(QFileInfo(shared.files[0]).fileName(), "bao_cao_2024-05-01_2024-05-02.pdf");
    // The workbook's name ends in a date and time that differ from run to run, so it is matched by
    // a pattern, unlike the PDF's fixed name.
    EXPECT_TRUE(QFileInfo(shared.files[1])
                    .fileName()
                    .contains(QRegularExpression(
                        R"(^BaoCaoTongHop_2024-05-01_2024-05-02_\d{8}_\d{6}\.xlsx$)")));
    EXPECT_EQ(shownWhileSharing, "Đang chia sẻ báo cáo...");
    {
        // The dialog may be deleted already or just hidden and awaiting deletion; either counts as
        // closed.
        auto *progress = window().findChild<QWidget *>("exportProgress");
        EXPECT_TRUE(!progress || !progress->isVisible());
    }

    // Both in the user's own folder under the cache folder.
    const QString folder = QFileInfo(shared.files[0]).absolutePath();
    EXPECT_TRUE(folder.startsWith(QDir(root()).filePath("tmp")));
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits from the mode. 0700 gives access to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const QString text = pdfText(shared.files[0]);
    for (const char *line :
        { "BÁO CÁO THỐNG KÊ", "Người dùng: ABC", "Khoảng thời gian: 2024-05-01 đến 2024-05-02",
            "Bộ phận: Tất cả", "- Số lượt báo cáo: 3", "- Số dự án báo cáo: 2",
            "- Số vấn đề xảy ra: 2", "Chủ đề báo cáo", "Vật tư: 2", "Tỉ lệ vấn đề được giải quyết",
            "Đã giải quyết: 1", "Phân loại vấn đề" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(pdfPages(shared.files[0]), 2);
    EXPECT_EQ(vx::XlsxWorkbook::fromBytes([&] {
        QFile f(shared.files[1]);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }())
                  .sheets.size(),
        7);
    // Renders the pages as small images into the build folder for viewing; this test does not
    // compare them.
    run("pdftoppm",
        { "-png", "-r", "60", shared.files[0], QString(VX_BINARY_DIR) + "/manager_export" });
}

TEST_F(ExportTest, WithoutRowsPageTwoHoldsTheResolutionPieAlone)
{
    // No reports are seeded. The topic and issue pies have nothing to show and are left out, while
    // the resolution pie stays with two zeros, so the PDF still has its second page.
    ProjectManagement2 *screen = dashboard("2024-05-01", "2024-05-01");
    await(screen->exportReport());
    ASSERT_EQ(share->shares.size(), 1);
    const QString pdf = share->shares.first().files.value(0);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("- Số lượt báo cáo: 0"));
    EXPECT_FALSE(text.contains("Chủ đề báo cáo"));
    EXPECT_TRUE(text.contains("Tỉ lệ vấn đề được giải quyết"));
    EXPECT_TRUE(text.contains("Đã giải quyết: 0"));
    EXPECT_TRUE(text.contains("Chưa giải quyết: 0"));
    EXPECT_FALSE(text.contains("Phân loại vấn đề"));
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST_F(ExportTest, WithoutBothPageTwoPicturesThePdfHasOnePage)
{
    // Built by hand with no pictures set, which is what keeps the PDF to one page. The start lies
    // after the end on purpose: the PDF prints the range as given.
    vx::manager::StatisticsReport report;
    report.now = QDateTime(QDate(2024, 5, 2), QTime(14, 5));
    report.userName = "ABC";
    report.choice = { QString("2024-05-02"), QString("2024-05-01"), QString("Kho A") };
    report.departments = { "Kho A", "Kho B" };
    vx::exports::StagedFile file("one.pdf");
    vx::manager::writeStatisticsPdf(report, file.file());
    // The PDF is read from the path that `commit()` returns, so the commit has to come before the
    // page count.
    const QString path = file.commit();
    EXPECT_EQ(pdfPages(path), 1);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Ngày giờ: 02/05/2024 14:05"));
    EXPECT_TRUE(text.contains("Khoảng thời gian: 2024-05-02 đến 2024-05-01"));
    EXPECT_TRUE(text.contains("Danh sách bộ phận: Kho A, Kho B"));
}

// A PDF whose writes fail (a full disk, a device that takes nothing) is a
// failure, never a report: the last good file stays as it was.
TEST_F(ExportTest, AStatisticsPdfThatCannotBeWrittenFails)
{
    vx::manager::StatisticsReport report;
    report.now = QDateTime(QDate(2024, 5, 2), QTime(14, 5));
    report.userName = "ABC";
    report.choice = { QString("2024-05-01"), QString("2024-05-02"), QString("Kho A") };
    // On Linux, writes to this device fail as if the disk were full. Unbuffered, the error appears
    // at the write itself.
    QFile full("/dev/full");
    ASSERT_TRUE(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    EXPECT_THROW(vx::manager::writeStatisticsPdf(report, &full), vx::Error);
    // Buffered, small writes seem to succeed and the error appears only on flushing, so the writer
    // has to notice a failure that late too.
    QFile buffered("/dev/full");
    ASSERT_TRUE(buffered.open(QIODevice::WriteOnly));
    EXPECT_THROW(vx::manager::writeStatisticsPdf(report, &buffered), vx::Error);

    QString path;
    {
        vx::exports::StagedFile file("thong_ke.pdf");
        vx::manager::writeStatisticsPdf(report, file.file());
        path = file.commit();
    }
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray before = good.readAll();
    good.close();
    EXPECT_EQ(pdfPages(path), 1);
    // Changes the content, so a file wrongly replaced by the second attempt would differ from the
    // bytes kept in `before`.
    report.userName = "XYZ";
    {
        // The block ends the disk limit before the good file is read again.
        vx::test::FullDisk disk(1024);
        EXPECT_THROW(
            {
                vx::exports::StagedFile file("thong_ke.pdf");
                vx::manager::writeStatisticsPdf(report, file.file());
                file.commit();
            },
            vx::Error);
    }
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    EXPECT_EQ(good.readAll(), before);
    // Hidden files are listed too, so a staged file left behind by the failed attempt would show
    // up here.
    EXPECT_EQ(QDir(vx::exports::folder()).entryList(QDir::Files | QDir::Hidden),
        QStringList { "thong_ke.pdf" });
}

TEST_F(ExportTest, NoDatesFailAfterThePdfAndShareNothing)
{
    // No dates are picked on this screen. The PDF is still written, with both dates empty in its
    // name, hence the two underscores in "bao_cao__.pdf"; the export then fails and shares
    // nothing.
    ProjectManagement2 *screen = open(false);
    await(screen->exportReport());
    EXPECT_TRUE(share->shares.isEmpty());
    EXPECT_EQ(
        nav->lastSnackBarText(), "Không thể xuất báo cáo: chưa có ngày bắt đầu hoặc ngày kết thúc");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    EXPECT_TRUE(QFileInfo(QDir(vx::exports::folder()).filePath("bao_cao__.pdf")).isFile());
    {
        auto *progress = window().findChild<QWidget *>("exportProgress");
        EXPECT_TRUE(!progress || !progress->isVisible());
    }

    // A failing share sheet is reported the same way.
    report({ "2024-05-01", "Kho A", Check });
    share->failure = "hộp chia sẻ lỗi";
    // Dates are picked this time, so the export gets as far as sharing, and the share sheet's own
    // message must follow the common prefix.
    ProjectManagement2 *again = dashboard("2024-05-01", "2024-05-01", "Tất cả", false);
    await(again->exportReport());
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể xuất báo cáo: hộp chia sẻ lỗi");
}

TEST_F(ExportTest, ExportFilesAreCreatedNewNeverThroughALink)
{
    const QString folder = vx::exports::folder();
    // Someone's link under the expected name: replaced, its target untouched.
    const QString target = QDir(root()).filePath("elsewhere.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("giữ nguyên");
    }
    const QString name = "bao_cao_a_b.pdf";
    // Puts a link where the export file is about to go. Writing through it would overwrite the
    // target outside the folder.
    ASSERT_TRUE(QFile::link(target, QDir(folder).filePath(name)));
    const QString path = vx::exports::writeNew(name, "%PDF mới");
    // Two things must hold: the new file is a regular one, and the link's old target keeps its
    // content.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("giữ nguyên"));

    // Names with a folder part never leave the folder.
    for (const char *bad : { "../x.pdf", "a/b.pdf", "..", "" })
        EXPECT_THROW(vx::exports::writeNew(bad, "x"), vx::Error) << bad;

    // A folder opened up by someone else gets its mode back.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // Called for its effect: asking for the folder again must restore mode 0700 after the change
    // to 0755 above.
    vx::exports::folder();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}
