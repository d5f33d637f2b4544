// The all-projects summary sheet: rows per project and worker, the skipped
// projects, the file and its messages.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "payroll_screen_fixture.h"
#include "platform/paths.h"
#include "projects/payroll/export_all_projects_helper.h"
#include "support/full_disk.h"

using vx::payroll::ExportAllProjectsHelper;
using vx::payroll::SummaryMap;
using vx::test::PayrollScreenTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// Lives in a function because the message handler is a plain function pointer and can carry no
// state of its own.
QStringList &sheetConsole()
{
    static QStringList lines;
    return lines;
}

// Keeps only the text, without type or origin. While it is installed the messages are collected
// here instead of being printed.
void sheetConsoleHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    sheetConsole() << text;
}

// Runs the export on a page pushed onto the navigator and collects what it logs. The operations a
// real screen would supply are small fakes, so each test decides which projects have workers and
// which fail to load.
class AllProjectsSheetTest : public PayrollScreenTest {
protected:
    void SetUp() override
    {
        PayrollScreenTest::SetUp();
        // The list is static and outlives each test, so lines of the previous one have to go
        // first.
        sheetConsole().clear();
        previous = qInstallMessageHandler(sheetConsoleHandler);
        host = new QWidget;
        nav->push(host);
    }
    void TearDown() override
    {
        // The former handler returns before the base class tears down, so messages from that phase
        // are no longer collected.
        qInstallMessageHandler(previous);
        PayrollScreenTest::TearDown();
    }
    // Runs the export over fake screen operations: `workers` per project,
    // "FAIL" makes that project's load throw.
    void exportOver(const QStringList &projects, const QHash<QString, QStringList> &workers,
        const QString &month = "2024-05")
    {
        // Stands in for the state of a screen: loading a project sets it and the worker list reads
        // it. The export must therefore wait for the load before it asks for the workers. A failed
        // load leaves the previous project in place.
        auto current = std::make_shared<QString>();
        auto summary = [](const QString &code) {
            // Only two of the value columns get an entry, so the tests can also see what happens
            // to a key that is missing. W1 has its own figure, which tells its row from the
            // others.
            return SummaryMap { { "tuan12", code == "W1" ? "12.5" : "3" }, { "congle_total", "8" } };
        };
        auto names = [] { return QHash<QString, QString> { { "W1", "Nguyễn Văn A" } }; };
        auto list = [current, workers] { return workers.value(*current); };
        // The lambda only passes its arguments on to a static coroutine. That one keeps copies of
        // them in its own frame and so does not depend on the lambda's captures staying alive.
        auto load = [current](QString project) -> QCoro::Task<> {
            return sheetLoad(current, project);
        };
        vx::test::run(ExportAllProjectsHelper::exportAllProjectsToSingleSheet(
            summary, host, names, list, load, projects, month));
    }
    static QCoro::Task<> sheetLoad(std::shared_ptr<QString> current, QString project)
    {
        // The co_return below makes this a coroutine, so the error does not leave the call itself
        // but reaches the export when it awaits the task.
        if (project == "FAIL")
            throw vx::Error("không đọc được");
        *current = project;
        co_return;
    }
    QStringList documents() const
    {
        const QString dir = vx::platform::Registry::get<vx::platform::Paths>().documentsDir();
        return QDir(dir).entryList({ "*.xlsx" }, QDir::Files);
    }
    QWidget *host = nullptr;
    QtMessageHandler previous = nullptr;
};

} // namespace

// Letters count in base 26 without a zero: 26 is Z, 27 starts again at AA, 702 = 26 * 26 + 26 is
// ZZ and 703 needs a third letter. Zero has no column and gives an empty text.
TEST(AllProjectsSheetRules, ColumnLetters)
{
    const std::pair<int, const char *> cases[] = { { 1, "A" }, { 25, "Y" }, { 26, "Z" },
        { 27, "AA" }, { 52, "AZ" }, { 53, "BA" }, { 702, "ZZ" }, { 703, "AAA" }, { 0, "" } };
    for (const auto &[column, letters] : cases)
        EXPECT_EQ(ExportAllProjectsHelper::getColumnLetter(column), letters) << column;
    // 25 columns end at Y, which the merged title range in the next test relies on.
    EXPECT_EQ(ExportAllProjectsHelper::headers().size(), 25);
}

// P1 has two workers, P2 none, FAIL breaks while loading and P3 has one. Neither of the two in the
// middle may stop the export or leave a row behind.
TEST_F(AllProjectsSheetTest, SkipsEmptyAndFailingProjects)
{
    exportOver({ "P1", "P2", "FAIL", "P3" }, { { "P1", { "W1", "W2" } }, { "P3", { "W1" } } });
    EXPECT_TRUE(sheetConsole().contains("No employees found for project: P2"));
    EXPECT_TRUE(sheetConsole().contains("Error processing project FAIL: không đọc được"));
    // The progress counts every project given, including those skipped, so P3 is the fourth of 4.
    EXPECT_TRUE(sheetConsole().contains("Processing project 4/4: P3"));
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Báo cáo tổng hợp tất cả dự án tháng 05/2024");
    const QString path = share->shares[0].files[0];
    EXPECT_EQ(QFileInfo(path).fileName(), "TongHop_TatCaDuAn_2024-05_20240605_100000.xlsx");
    EXPECT_EQ(documents(), QStringList { "TongHop_TatCaDuAn_2024-05_20240605_100000.xlsx" });
    EXPECT_EQ(nav->lastSnackBarText(),
        "Đã xuất Excel thành công: TongHop_TatCaDuAn_2024-05_20240605_100000.xlsx");
    // The progress dialog has to be gone once the export is over.
    EXPECT_FALSE(dialogNamed("allProjectsProgress", 100));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto wb = vx::XlsxWorkbook::fromBytes(f.readAll());
    ASSERT_EQ(wb.sheets.size(), 1);
    const auto &s = wb.sheets[0];
    EXPECT_EQ(s.name, "Tổng hợp tất cả dự án");
    EXPECT_EQ(s.cell(0, 0).toString(), "BÁO CÁO TỔNG HỢP TẤT CẢ DỰ ÁN - THÁNG 05/2024");
    EXPECT_EQ(s.cell(2, 0).toString(), "Dự án");
    EXPECT_EQ(s.cell(2, 24).toString(), "Công lễ");
    // The title is in row 0, the headers are in row 2, and the data fills rows 3 to 5: two for P1
    // and one for P3. That makes 6.
    ASSERT_EQ(s.rowCount(), 6);
    const QStringList firstRow { "P1", "W1", "Nguyễn Văn A", "12.5" };
    for (int c = 0; c < firstRow.size(); ++c)
        EXPECT_EQ(s.cell(3, c).toString(), firstRow[c]);
    EXPECT_FALSE(s.cell(3, 4).isValid()); // a key the summary lacks: empty
    EXPECT_EQ(s.cell(3, 24).toString(), "8");
    EXPECT_EQ(s.cell(4, 1).toString(), "W2");
    EXPECT_FALSE(s.cell(4, 2).isValid()); // no name
    EXPECT_EQ(s.cell(5, 0).toString(), "P3");

    // Merged cells and column widths are checked in the sheet's raw XML, which unzip -p writes to
    // standard output.
    QProcess unzip;
    unzip.start("unzip", { "-p", path, "xl/worksheets/sheet1.xml" });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray xml = unzip.readAllStandardOutput();
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:Y1\"/>"));
    // The file holds the widths 20, 25 and 10 with 0.7109375 added to each. The range from 4 to 25
    // covers all value columns with one entry.
    EXPECT_TRUE(xml.contains("<col min=\"1\" max=\"1\" width=\"20.7109375\""));
    EXPECT_TRUE(xml.contains("<col min=\"3\" max=\"3\" width=\"25.7109375\""));
    EXPECT_TRUE(xml.contains("<col min=\"4\" max=\"25\" width=\"10.7109375\""));
}

TEST_F(AllProjectsSheetTest, NothingToExportAndABadMonth)
{
    // No project has a worker, so there is nothing to write. The user gets a notice in orange, and
    // neither a file nor a share follows.
    exportOver({ "P1", "P2" }, {});
    EXPECT_EQ(nav->lastSnackBarText(), "Không có dữ liệu để xuất");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xFF, 0x98, 0x00));
    EXPECT_TRUE(share->shares.isEmpty());
    EXPECT_TRUE(documents().isEmpty());

    // This time there is a worker, so the failure can only come from the empty month and not from
    // missing data.
    exportOver({ "P1" }, { { "P1", { "W1" } } }, "");
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi xuất Excel: "));
    EXPECT_FALSE(dialogNamed("allProjectsProgress", 100));
    EXPECT_TRUE(documents().isEmpty());
}

// A disk that fills up while the workbook is written: the export says it
// failed, shares nothing, and the last good workbook stays byte for byte.
TEST_F(AllProjectsSheetTest, AFullDiskKeepsTheLastGoodWorkbook)
{
    exportOver({ "P1" }, { { "P1", { "W1" } } });
    ASSERT_EQ(share->shares.size(), 1);
    const QString path = share->shares[0].files.value(0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The good file's bytes are read before the second export, to compare with what is there after
    // it failed.
    const QByteArray before = file.readAll();
    file.close();
    QStringList many;
    // 3000 workers make the second workbook far larger than the first, so that it runs into the
    // limit set below.
    for (int i = 0; i < 3000; ++i)
        many << QString("W%1").arg(i);
    {
        // The limit holds only inside this block, so the checks after it run with the disk back to
        // normal.
        vx::test::FullDisk full(4096);
        exportOver({ "P1" }, { { "P1", many } });
    }
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi xuất Excel: "))
        << nav->lastSnackBarText().toStdString();
    // The single share is still the one from the first export.
    EXPECT_EQ(share->shares.size(), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // No partial file may stay behind. Its name would begin with a dot, so the listing needs the
    // Hidden flag to see it.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList({ ".*.part" }, QDir::Files | QDir::Hidden),
        QStringList());
}

TEST_F(AllProjectsSheetTest, ProjectsWithRowsInTheMonth)
{
    // The dates test the edges of the month: 31 May counts and 1 June does not, with or without a
    // time of day. "Tòa A" has two rows but must be named once, and it comes before "Tòa B"
    // although that was stored first.
    for (const auto &[uid, bp, day] : { std::tuple { "1", "Tòa B", "2024-05-07T08:00:00" },
             std::tuple { "2", "Tòa A", "2024-05-31" }, std::tuple { "3", "Tòa C", "2024-06-01" },
             std::tuple { "4", "Tòa A", "2024-05-02" } })
        putSheet({ { "UID", uid }, { "BoPhan", bp }, { "Ngay", day }, { "MaNV", "W1" } });
    EXPECT_EQ(run(ExportAllProjectsHelper::getAllProjectsWithData("2024-05")),
        (QStringList { "Tòa A", "Tòa B" }));
    // A month without rows gives an empty list and not an error.
    EXPECT_TRUE(run(ExportAllProjectsHelper::getAllProjectsWithData("2024-04")).isEmpty());
}
