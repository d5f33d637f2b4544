// The attendance workbook: read back as a workbook and as sheet XML.
#include <gtest/gtest.h>

#include "core/export_folder.h"
#include "core/navigator.h"
#include "core/xlsx_reader.h"
#include "platform/registry.h"
#include "projects/payroll/export_helper.h"
#include "support/fake_share_sheet.h"
#include "support/full_disk.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>

using vx::payroll::DailyRow;
using vx::payroll::ExportHelper;
using vx::payroll::SummaryRules;

namespace {

// Writes the attendance report as a workbook and as a PDF and checks the finished files. exportDay
// builds one worker's day, the days go into SummaryRules, and AttendanceReportOps::of turns those
// into what the writers take. Workbooks are read back through XlsxWorkbook and, for merged cells
// and colours, as XML from unzip. PDFs are read with the poppler tools, so these programs have to
// be installed. The export tests also pass through the fake share sheet registered in SetUp, which
// records what was shared and can be told to fail.
DailyRow exportDay(const QString &maNV, const QString &ngay, const QString &code,
    const QString &phanLoai, const QString &ngoaiGio = "0", const QString &hoTro = "0")
{
    DailyRow r;
    r["MaNV"] = maNV;
    r["Ngay"] = ngay;
    r["CongThuongChu"] = code;
    r["PhanLoai"] = phanLoai;
    // With "0" in these fields their sections have no workers, so a test gets only the sections it
    // asks for.
    for (const char *c : { "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "PartTime", "PartTimeSang",
             "PartTimeChieu", "CongLe" })
        r[QLatin1String(c)] = "0";
    r["NgoaiGioThuong"] = ngoaiGio;
    r["HoTro"] = hoTro;
    return r;
}

// What a poppler tool prints about a file; "" when it fails.
QString popplerOutput(const QString &tool, QStringList args)
{
    QProcess p;
    p.start(tool, args);
    // A tool that is not installed, takes longer than 30 seconds or exits with an error ends here
    // alike.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString &path, int firstPage = 0, int lastPage = 0)
{
    QStringList args;
    // The tool counts pages from 1, so 0 can stand for the whole document.
    if (firstPage > 0)
        args << "-f" << QString::number(firstPage) << "-l" << QString::number(lastPage);
    // The "-" sends the text to standard output, where popplerOutput picks it up.
    args << path << "-";
    return popplerOutput("pdftotext", args);
}

int pdfPages(const QString &path)
{
    // -1 marks a file that could not be read, so it cannot pass for a page count.
    const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(popplerOutput("pdfinfo", { path }));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString exportText(const vx::XlsxSheet &s, int row, int col)
{
    // Rows are numbered from 1 as in a spreadsheet, but columns from 0: row 7 with column 14 is
    // the cell O7.
    return s.cell(row - 1, col).toString();
}

class PayrollExportTest : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Registered after the base set-up, so that exports reach the fake when they ask for the
        // share channel.
        vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
    }
    vx::XlsxWorkbook book(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return vx::XlsxWorkbook::fromBytes(f.readAll());
    }
    // Created with the fixture, so it exists before SetUp registers it. The tests use this handle
    // to read the shares and to set a failure.
    std::shared_ptr<vx::test::FakeShareSheet> share = std::make_shared<vx::test::FakeShareSheet>();
};

} // namespace

TEST_F(PayrollExportTest, OneWorkerSectionsAndStyles)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    // The first day has 2 hours of NgoaiGioThuong and 8 of HoTro, the second only a code. This
    // fills two sections and leaves the others out.
    rules.attendanceData << exportDay("W1", "2026-03-01", "X", "1", "2", "8")
                         << exportDay("W1", "2026-03-02", "P", "1");
    const QString path = root() + "/one.xlsx";
    ExportHelper::writeAttendanceWorkbook(path, vx::payroll::AttendanceReportOps::of(rules),
        "Toa nha A", "2026-03", { { "W1", "Nguyễn Văn A" } });
    const auto wb = book(path);
    // The file opens with an empty "Sheet1" and the report comes second. That is why the XML below
    // is read from sheet2.xml.
    ASSERT_EQ(wb.sheets.size(), 2);
    EXPECT_EQ(wb.sheets[0].name, "Sheet1");
    EXPECT_EQ(wb.sheets[0].rowCount(), 0);
    const auto &s = wb.sheets[1];
    EXPECT_EQ(s.name, "Báo cáo chấm công");
    EXPECT_EQ(exportText(s, 1, 0), "Báo cáo chấm công - Toa nha A - 2026-03");
    EXPECT_EQ(exportText(s, 4, 0), "Chữ & Giờ thường");
    EXPECT_EQ(exportText(s, 5, 1), "Ngày 1-15");
    EXPECT_EQ(exportText(s, 5, 7), "Tổng tháng");
    EXPECT_EQ(exportText(s, 6, 0), "Mã NV");
    // Day 1 is in column 14, so day d is in column 13 + d, and day 31 comes to 44. The column
    // after it has to be empty.
    EXPECT_EQ(exportText(s, 6, 14), "1");
    EXPECT_EQ(exportText(s, 6, 44), "31"); // column AS
    EXPECT_FALSE(s.cell(5, 45).isValid());
    EXPECT_EQ(exportText(s, 7, 0), "W1\nNguyễn Văn A\nCông chữ");
    EXPECT_EQ(exportText(s, 7, 1), "1");
    EXPECT_EQ(exportText(s, 7, 2), "1");
    EXPECT_EQ(exportText(s, 7, 14), "X");
    EXPECT_EQ(exportText(s, 7, 15), "P");
    EXPECT_EQ(exportText(s, 7, 16), "");
    EXPECT_EQ(exportText(s, 8, 0), "NG thường");
    // The totals come out as days of 8 hours with one decimal: 2 hours are 0.25, shown as 0.3, and
    // the 8 hours of HoTro below are 1. The day columns keep the hours themselves.
    EXPECT_EQ(exportText(s, 8, 1), "0.3");
    EXPECT_EQ(exportText(s, 8, 14), "2");
    EXPECT_EQ(exportText(s, 12, 0), "Hỗ trợ");
    EXPECT_EQ(exportText(s, 15, 0), "W1\nNguyễn Văn A");
    EXPECT_EQ(exportText(s, 15, 1), "1");
    EXPECT_EQ(exportText(s, 15, 2), "");
    EXPECT_EQ(exportText(s, 15, 14), "8");
    // Nothing below the two written sections.
    EXPECT_EQ(s.rowCount(), 15);

    QProcess unzip;
    unzip.start("unzip", { "-p", path, "xl/worksheets/sheet2.xml" });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray xml = unzip.readAllStandardOutput();
    // The title spans A to N, the fourteen columns before the first day.
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:N1\"/>")) << xml.left(400).toStdString();
    unzip.start("unzip", { "-p", path, "xl/styles.xml" });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray styles = unzip.readAllStandardOutput();
    // The colours are written with the opacity first, so each starts with FF.
    for (const char *rgb :
        { "FFBBDEFB", "FFC8E6C9", "FFFFE0B2", "FFE3F2FD", "FFE8F5E9", "FFFFF3E0" })
        EXPECT_TRUE(styles.contains(rgb)) << rgb;
}

TEST_F(PayrollExportTest, EmptyFirstSectionAndShare)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-02";
    // A day with only HoTro, which leaves the first section without workers.
    rules.attendanceData << exportDay("W2", "2026-02-03", "Ro", "0", "0", "4");
    const QStringList files = vx::test::await(ExportHelper::exportToExcel(
        vx::payroll::AttendanceReportOps::of(rules), nullptr, "Tòa/B 1", "2026-02", {}));
    ASSERT_EQ(files.size(), 1);
    // The slash and the space become "_" in the file name, while the shared text keeps the project
    // name as given. Only the start is compared because the name goes on after it.
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("BaoCaoChamCong_2026-02_Tòa_B_1_"));
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Báo cáo chấm công Tòa/B 1 2026-02");
    EXPECT_EQ(share->shares[0].subject, "Báo cáo chấm công");
    const auto s = book(files[0]).sheets[1];
    // The first section leaves its place blank and the next one starts at row 7.
    EXPECT_EQ(exportText(s, 4, 0), "");
    EXPECT_EQ(exportText(s, 7, 0), "Hỗ trợ");
    // February 2026 ends with day 28, in column 13 + 28 = 41.
    EXPECT_EQ(exportText(s, 9, 41), "28"); // column AP
    // No name was passed for W2, so the line under the number stays empty.
    EXPECT_EQ(exportText(s, 10, 0), "W2\n");
    EXPECT_EQ(exportText(s, 10, 16), "4");

    // A failed share gives an empty list.
    share->failure = "không chia sẻ được";
    const QStringList none = vx::test::await(ExportHelper::exportToExcel(
        vx::payroll::AttendanceReportOps::of(rules), nullptr, "B", "2026-02", {}));
    EXPECT_TRUE(none.isEmpty());
}

// A disk that fills up while the report is written fails it and leaves the
// last good file byte for byte, and no staged file, for either kind.
TEST_F(PayrollExportTest, AFullDiskKeepsTheLastGoodReport)
{
    using Write = void (*)(const QString &, const vx::payroll::AttendanceReportOps &,
        const QString &, const QString &, const QHash<QString, QString> &);
    // Both writers have the same signature, so one loop can run the same checks on either.
    const struct {
        const char *name;
        Write write;
    } writers[] = {
        { "report.xlsx", &ExportHelper::writeAttendanceWorkbook },
        { "report.pdf", &ExportHelper::writeAttendancePdf },
    };
    SummaryRules good;
    good.selectedMonth = "2026-03";
    good.attendanceData << exportDay("W1", "2026-03-01", "X", "1");
    // Starts from the good report and adds 60 workers with 28 days each, 1680 rows, so that far
    // more is written than for the first file.
    SummaryRules large = good;
    for (int w = 0; w < 60; ++w)
        for (int d = 1; d <= 28; ++d)
            large.attendanceData << exportDay(QString("W%1").arg(w),
                QString("2026-03-%1").arg(d, 2, 10, QChar('0')), "X", "1", "2", "8");
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        const QString path = root() + "/" + w.name;
        w.write(path, vx::payroll::AttendanceReportOps::of(good), "Toa nha A", "2026-03", {});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        {
            // The inner block ends the full disk before the file is read back.
            vx::test::FullDisk full(4096);
            EXPECT_THROW(w.write(path, vx::payroll::AttendanceReportOps::of(large), "Toa nha B",
                             "2026-03", {}),
                vx::Error);
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();
        // The name pattern starts with a dot, so such files are listed only with QDir::Hidden.
        EXPECT_EQ(QDir(root()).entryList({ ".*.part" }, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(PayrollExportTest, PdfPageFontTextsAndNoEmptySections)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    // W2 has only a code on the 31st, which puts text in the last day column and leaves W1 as the
    // only worker with HoTro.
    rules.attendanceData << exportDay("W1", "2026-03-01", "X", "1", "2", "8")
                         << exportDay("W1", "2026-03-02", "P", "1")
                         << exportDay("W2", "2026-03-31", "HT", "1");
    const QString path = root() + "/report.pdf";
    ExportHelper::writeAttendancePdf(path, vx::payroll::AttendanceReportOps::of(rules),
        "Toa nha A", "2026-03", { { "W1", "Nguyễn Văn A" } });

    const QString info = popplerOutput("pdfinfo", { path });
    // A3 landscape; the writer rounds the page box to whole points.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+1191 x 842 pts \\(A3\\)")))
        << info.toStdString();
    EXPECT_EQ(pdfPages(path), 1);
    // Only the bundled face is embedded: bold and the label's slant use it too.
    const QStringList fonts = popplerOutput("pdffonts", { path }).split('\n', Qt::SkipEmptyParts);
    // pdffonts prints two heading lines and then one line for each font, so three lines mean a
    // single font, at index 2.
    ASSERT_EQ(fonts.size(), 3) << fonts.join('\n').toStdString();
    // Six capitals and a plus sign may stand before the name when only part of a font is embedded.
    EXPECT_TRUE(fonts[2].contains(QRegularExpression("^([A-Z]{6}\\+)?RobotoCondensed-Regular\\s")))
        << fonts[2].toStdString();

    const QString text = pdfText(path);
    for (const char *want : { "Báo cáo chấm công - Toa nha A - 2026-03", "Chữ & Giờ thường",
             "Hỗ trợ", "Mã NV", "Nguyễn Văn A", "Công chữ", "W1", "W2", "HT", "31" })
        EXPECT_TRUE(text.contains(QString::fromUtf8(want))) << want;
    // Sections without workers leave nothing; the PDF has no "NG thường" row.
    for (const char *absent :
        { "Part time", "PT sáng", "PT chiều", "NG khác", "NG x1.5", "NG x2", "Công lễ", "NG thường" })
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    // "Công chữ" under each worker of the first section only; "Mã NV" once per section.
    EXPECT_EQ(text.count("Công chữ"), 2);
    // Two sections are filled, the codes and "Hỗ trợ".
    EXPECT_EQ(text.count("Mã NV"), 2);

    // The page to look at, beside the build.
    QProcess::execute("pdftoppm", { "-png", "-r", "72", "-f", "1", "-l", "1", path,
                                      QStringLiteral(VX_BINARY_DIR "/payroll_attendance") });
}

TEST_F(PayrollExportTest, PdfSixtyWorkersFlowOnWithoutRepeatedHeaders)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-02";
    // Numbers padded to three digits cannot be found inside one another. Without the zeros "NV1"
    // would also match in "NV10".
    for (int w = 1; w <= 60; ++w)
        rules.attendanceData << exportDay(QStringLiteral("NV%1").arg(w, 3, 10, QLatin1Char('0')),
            "2026-02-10", "X", "1");
    const QString path = root() + "/sixty.pdf";
    ExportHelper::writeAttendancePdf(
        path, vx::payroll::AttendanceReportOps::of(rules), "B", "2026-02", {});
    const int pages = pdfPages(path);
    // The checks on the last page mean something only if the table runs past the first.
    ASSERT_GE(pages, 2);
    QProcess::execute("pdftoppm", { "-png", "-r", "50", "-f", "2", "-l", "2", path,
                                      QStringLiteral(VX_BINARY_DIR "/payroll_attendance_sixty") });
    const QString all = pdfText(path);
    EXPECT_EQ(all.count("Mã NV"), 1);
    for (int w = 1; w <= 60; ++w)
        EXPECT_EQ(all.count(QStringLiteral("NV%1").arg(w, 3, 10, QLatin1Char('0'))), 1) << w;
    const QString firstPage = pdfText(path, 1, 1);
    EXPECT_TRUE(firstPage.contains("Mã NV"));
    EXPECT_TRUE(firstPage.contains("NV001"));
    const QString lastPage = pdfText(path, pages, pages);
    EXPECT_TRUE(lastPage.contains("NV060"));
    EXPECT_FALSE(lastPage.contains("Mã NV"));
    EXPECT_FALSE(lastPage.contains("Tuần"));
    // Rows move to the next page whole: no worker is split across two pages.
    int seen = 0;
    // Counts the workers page by page. A row drawn on two pages would push the sum above 60.
    for (int p = 1; p <= pages; ++p)
        seen += pdfText(path, p, p).count(QRegularExpression("NV\\d{3}"));
    EXPECT_EQ(seen, 60);
}

TEST_F(PayrollExportTest, PdfExportSharesAndAMissingFontWritesNothing)
{
    auto *screen = new QWidget;
    // The exports report through a snack bar, which needs a navigator above the screen.
    QPointer<vx::Navigator> nav = new vx::Navigator(screen);
    window().setCentralWidget(nav);
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    const auto ops = vx::payroll::AttendanceReportOps::of(rules);

    // No worker at all: the heading alone, still saved and shared.
    const QStringList files
        = vx::test::await(ExportHelper::exportToPdf(ops, screen, "Toa nha A", "2026-03", {}));
    ASSERT_EQ(files.size(), 1);
    // The name has no time in it, and the space becomes "_".
    EXPECT_EQ(QFileInfo(files[0]).fileName(), "chamcong_Toa_nha_A_2026-03.pdf");
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].files, files);
    EXPECT_EQ(share->shares[0].text, "Báo cáo chấm công");
    EXPECT_EQ(share->shares[0].subject, "Báo cáo chấm công");
    EXPECT_EQ(nav->lastSnackBarText(), "PDF đã được tạo và chia sẻ thành công");
    // trimmed() removes the line ends and the form feed that pdftotext puts after a page.
    EXPECT_EQ(pdfText(files[0]).trimmed(), "Báo cáo chấm công - Toa nha A - 2026-03");

    // The font path is static and shared by the whole process, so it is put back right after the
    // export. Otherwise later PDF tests would not find the font.
    const QString saved = ExportHelper::pdfFontPath;
    ExportHelper::pdfFontPath = root() + "/missing.ttf";
    const QStringList none
        = vx::test::await(ExportHelper::exportToPdf(ops, screen, "Toa/B", "2026-03", {}));
    ExportHelper::pdfFontPath = saved;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi xuất PDF: "))
        << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    // The failure leaves no file under the final name, and the share count below stays at the one
    // from the first export.
    EXPECT_FALSE(QFile::exists(vx::exports::folder() + "/chamcong_Toa_B_2026-03.pdf"));
    EXPECT_EQ(share->shares.size(), 1);
}
