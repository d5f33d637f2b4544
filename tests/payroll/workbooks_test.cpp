// The payroll workbooks read back: sheet names, raw cells, the project-by-
// project run over the screen and what it leaves selected.
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>

#include "core/errors.h"
#include "core/xlsx_reader.h"
#include "payroll_screen_fixture.h"
#include "projects/payroll/payroll_workbooks.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "support/full_disk.h"

using vx::payroll::payrollColumns;
using vx::payroll::payrollSheetName;
using vx::test::PayrollScreenTest;
using vx::test::Reply;
using vx::test::run;

namespace {

// Longer than the 31 characters that Excel allows in a sheet name, so the tests can see the name
// being cut.
const QString kLongProject = "Công trình số 1234567890 đường Lê Lợi A1"; // 40 characters

QVariantMap workbookRow(const char *uid, const char *maNV, const QString &bp)
{
    return QVariantMap { { "UID", uid }, { "GiaiDoan", "2024-05-01T00:00:00.000" },
        { "MaNV", maNV }, { "BoPhan", bp }, { "CongChuanToiDa", 26 }, { "Tong_Cong", 13.5 },
        { "TongLuong", 1500000 }, { "GhiChu", QVariant() } };
}

// Runs a hook at every pause, then goes on at once.
class HookDelay final : public vx::Delay {
public:
    // Receives the number of the pause, counted from 0. The count goes up only after the hook has
    // returned.
    std::function<void(int)> onWait;
    int waits = 0;
    // Ignores the length asked for. The hook runs to its end before the caller goes on, so
    // whatever it changes is in place for the next step of the export.
    QCoro::Task<> wait(std::chrono::milliseconds) override
    {
        if (onWait)
            onWait(waits);
        ++waits;
        co_return;
    }
    std::chrono::milliseconds scaled(std::chrono::milliseconds d) const override { return d; }
};

// Fixture for the exports. Three projects have one payroll row each, and a fourth comes from the
// backend without any. Two of the names turn into the same sheet name and the third is too long
// for one.
class WorkbookTest : public PayrollScreenTest {
protected:
    void SetUp() override
    {
        PayrollScreenTest::SetUp();
        ASSERT_EQ(kLongProject.size(), 40);
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["Trống"])"));
        // Both "/" and ":" are replaced by "_", so this project and the next end up with the sheet
        // name "A_B_C".
        putMonthly(workbookRow("s1", "W1", "A/B:C"));
        putMonthly(workbookRow("s2", "W2", "A_B_C"));
        putMonthly(workbookRow("s3", "W3", kLongProject));
        putStaff("W1", "Nguyễn Văn A");
        // Kept as a member as well as installed, so that a test can set its hook after the screen
        // has been opened.
        delay = std::make_shared<HookDelay>();
        vx::Delay::setCurrent(delay);
    }
    vx::XlsxWorkbook shared(int i)
    {
        QFile f(share->shares.value(i).files.value(0));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return vx::XlsxWorkbook::fromBytes(f.readAll());
    }
    static QStringList names(const vx::XlsxWorkbook &wb)
    {
        QStringList n;
        for (const auto &s : wb.sheets)
            n << s.name;
        return n;
    }
    // Checks a heading row at any height, as a shared sheet has more than one. The last line makes
    // sure that no column follows the payroll columns.
    static void expectHeader(const vx::XlsxSheet &s, int row)
    {
        for (int c = 0; c < payrollColumns().size(); ++c)
            EXPECT_EQ(s.cell(row, c).toString(), payrollColumns()[c].label) << row << "," << c;
        EXPECT_FALSE(s.cell(row, 29).isValid());
    }
    std::shared_ptr<HookDelay> delay;
};

} // namespace

TEST(PayrollWorkbookNames, SheetAndFileNames)
{
    // Each refused character becomes one "_", then the name is cut at 31. For 31 letters and a
    // colon the replacement is the 32nd character and falls away. Spaces and Vietnamese letters
    // stay.
    const std::pair<QString, QString> cases[] = { { kLongProject, kLongProject.left(31) },
        { "A/B:C", "A_B_C" }, { "x\\y*z?[1]", "x_y_z__1_" },
        { QString(31, 'a') + ":", QString(31, 'a') }, { "Tòa nhà", "Tòa nhà" } };
    for (const auto &[project, sheet] : cases)
        EXPECT_EQ(payrollSheetName(project), sheet) << project.toStdString();
    const QDateTime at(QDate(2024, 6, 5), QTime(9, 30, 15));
    EXPECT_EQ(vx::payroll::payrollExcelFileName("2024-05", "Tất cả", at),
        "ChamCongThang_2024-05_Tất cả_20240605_093015.xlsx");
    EXPECT_EQ(vx::payroll::payrollExcelFileName("2024/05", "A/B\\C", at),
        "ChamCongThang_2024_05_A_B_C_20240605_093015.xlsx");
    EXPECT_EQ(vx::payroll::payrollAllProjectsFileName("2024-05", at),
        "ChamCongThang_2024-05_TatCaDuAn_20240605_093015.xlsx");
}

// A workbook that fails half way (a sheet name the format refuses) leaves
// the file of the last good export byte for byte, and no staged file.
TEST(PayrollWorkbookFile, AFailedWriteLeavesTheLastGoodFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ChamCong.xlsx");
    vx::payroll::PayrollWorkbook good;
    good.appendRows("A", { workbookRow("u1", "W1", "A") }, {});
    good.write(path);
    // Gives an empty array when the file cannot be opened, so the assertion below is needed:
    // otherwise two unreadable states would compare as equal.
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    ASSERT_FALSE(before.isEmpty());

    vx::payroll::PayrollWorkbook bad;
    bad.appendRows("B", { workbookRow("u2", "W2", "B") }, {});
    // appendRows takes the sheet name as it is given and does not complain; the error comes only
    // from write, after a valid sheet is already in the workbook.
    bad.appendRows("x[y", { workbookRow("u3", "W3", "B") }, {});
    EXPECT_THROW(bad.write(path), vx::Error);
    EXPECT_EQ(bytes(), before);
    // Hidden files are listed too, so a staged file whose name begins with a dot would also be
    // found.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "ChamCong.xlsx" });

    // A disk that fills up while the workbook is written.
    vx::payroll::PayrollWorkbook large;
    QList<QVariantMap> rows;
    // The temporary byte array lives until the row is built, and QVariant makes its own QString
    // from the pointer, so the rows hold no dangling text.
    for (int i = 0; i < 2000; ++i)
        rows << workbookRow(QByteArray::number(i).constData(), "W", "C");
    large.appendRows("C", rows, {});
    {
        // The block ends the full disk before the file is read back and compared.
        vx::test::FullDisk full(4096);
        EXPECT_THROW(large.write(path), vx::Error);
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { "ChamCong.xlsx" });
}

TEST_F(WorkbookTest, OneSheetOfTheShownRows)
{
    auto *s = open(new ProjectWorkerAutoCLThang("Tất cả", "congluong", "2024-05"));
    vx::test::run(s->exportToExcel());
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Chấm công tháng 2024-05 - Tất cả");
    EXPECT_EQ(QFileInfo(share->shares[0].files[0]).fileName(),
        "ChamCongThang_2024-05_Tất cả_20240605_100000.xlsx");
    const auto wb = shared(0);
    // "Sheet1" comes first and stays empty; the data is in the second sheet.
    ASSERT_EQ(names(wb), (QStringList { "Sheet1", "Monthly Data" }));
    EXPECT_EQ(wb.sheets[0].rowCount(), 0);
    const auto &sheet = wb.sheets[1];
    ASSERT_EQ(sheet.rowCount(), 4);
    expectHeader(sheet, 0);
    // Ordered by project, then worker; raw values, names from staffbio.
    EXPECT_EQ(sheet.cell(1, 2).toString(), "A/B:C");
    EXPECT_EQ(sheet.cell(1, 1).toString(), "Nguyễn Văn A");
    EXPECT_FALSE(sheet.cell(2, 1).isValid());
    EXPECT_EQ(sheet.cell(2, 2).toString(), "A_B_C");
    EXPECT_EQ(sheet.cell(3, 2).toString(), kLongProject);
    // The wage must stay a whole number in the file, not text, so that a spreadsheet can calculate
    // with it.
    EXPECT_EQ(sheet.cell(1, 18).typeId(), QMetaType::LongLong);
    EXPECT_EQ(sheet.cell(1, 18).toLongLong(), 1500000);
    EXPECT_EQ(sheet.cell(1, 10).toDouble(), 13.5);
    EXPECT_EQ(sheet.cell(1, 3).toLongLong(), 26);
    EXPECT_FALSE(sheet.cell(1, 28).isValid()); // empty GhiChu

    QProcess unzip;
    // The reader gives only cells, so the styles are taken from the zip archive itself; unzip must
    // be installed where the test runs. The checks look for grey, bold and centred anywhere in the
    // style sheet.
    unzip.start("unzip", { "-p", share->shares[0].files[0], "xl/styles.xml" });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray styles = unzip.readAllStandardOutput();
    EXPECT_TRUE(styles.contains("FFCCCCCC"));
    EXPECT_TRUE(styles.contains("<b/>"));
    EXPECT_TRUE(styles.contains("horizontal=\"center\""));
}

TEST_F(WorkbookTest, AllProjectsSheetsAndTheProjectAfterwards)
{
    auto *s = open(new ProjectWorkerAutoCLThang("A/B:C", "congluong", "2024-05"));
    s->cellChanged("s1", "UngLan1", "9"); // unsaved: gone after the run
    QStringList during;
    // Collects the busy text at each pause, the points where the export lets the screen show its
    // progress.
    delay->onWait = [&](int) { during << s->busyText(); };
    vx::test::run(s->exportExcelForAllProjects());
    // Four projects are counted, the one without rows included, although it gets no sheet later.
    EXPECT_EQ(during.first(), "Đang xử lý: 1/4\nĐang xử lý dự án (1/4): A/B:C");
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Chấm công tháng 2024-05 - Tất cả dự án");
    EXPECT_TRUE(QFileInfo(share->shares[0].files[0]).fileName().startsWith(
        "ChamCongThang_2024-05_TatCaDuAn_20240605_100000"));
    const auto wb = shared(0);
    // "A/B:C" and "A_B_C" share a sheet; the project without rows has none.
    ASSERT_EQ(names(wb), (QStringList { "Sheet1", "A_B_C", kLongProject.left(31) }));
    const auto &clash = wb.sheets[1];
    // Heading and W1, then heading and W2: the second project is added below the first instead of
    // replacing it.
    ASSERT_EQ(clash.rowCount(), 4);
    expectHeader(clash, 0);
    EXPECT_EQ(clash.cell(1, 0).toString(), "W1");
    expectHeader(clash, 2);
    EXPECT_EQ(clash.cell(3, 0).toString(), "W2");
    EXPECT_EQ(wb.sheets[2].cell(1, 2).toString(), kLongProject);

    EXPECT_EQ(s->selectedProject(), "A/B:C");
    // The selected project is loaded afresh after the run: one row, and the edit made before the
    // export is no longer marked.
    ASSERT_EQ(s->monthlyData().size(), 1);
    EXPECT_EQ(s->monthlyData()[0].value("UID").toString(), "s1");
    EXPECT_TRUE(s->modifiedRows().isEmpty());
    EXPECT_FALSE(s->isBatchRunning());
    EXPECT_FALSE(s->isLoading());
}

TEST_F(WorkbookTest, AProjectThatFailsToLoadGetsNoSheet)
{
    auto *s = open(new ProjectWorkerAutoCLThang("A/B:C", "congluong", "2024-05"));
    // The table is away while "A_B_C" loads, back for the rest.
    delay->onWait = [&](int n) {
        // The first pause falls after the rows of "A/B:C" are taken and before "A_B_C" loads. The
        // rename finishes inside the hook, so that load finds no table.
        if (n == 0)
            run(db().rawQuery("ALTER TABLE ChamCongCNThang RENAME TO ChamCongCNThang_away"));
        // By the second pause the failed load is over. The table has to be back for the long
        // project and for reloading the selected one at the end.
        if (n == 1)
            run(db().rawQuery("ALTER TABLE ChamCongCNThang_away RENAME TO ChamCongCNThang"));
    };
    vx::test::run(s->exportExcelForAllProjects());
    ASSERT_EQ(share->shares.size(), 1);
    const auto wb = shared(0);
    ASSERT_EQ(names(wb), (QStringList { "Sheet1", "A_B_C", kLongProject.left(31) }));
    // Only the rows of "A/B:C" under the shared name: none of the failed one,
    // and not the previous project's rows a second time.
    ASSERT_EQ(wb.sheets[1].rowCount(), 2);
    EXPECT_EQ(wb.sheets[1].cell(1, 0).toString(), "W1");
    EXPECT_EQ(s->selectedProject(), "A/B:C");
}
