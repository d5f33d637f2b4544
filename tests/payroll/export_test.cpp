// The attendance workbook: read back as a workbook and as sheet XML.
#include <gtest/gtest.h>

#include "core/xlsx_reader.h"
#include "platform/registry.h"
#include "projects/payroll/export_helper.h"
#include "support/fake_share_sheet.h"
#include "support/test_env.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

using vx::payroll::DailyRow;
using vx::payroll::ExportHelper;
using vx::payroll::SummaryRules;

namespace {

DailyRow exportDay(const QString &maNV, const QString &ngay, const QString &code,
    const QString &phanLoai, const QString &ngoaiGio = "0", const QString &hoTro = "0")
{
    DailyRow r;
    r["MaNV"] = maNV;
    r["Ngay"] = ngay;
    r["CongThuongChu"] = code;
    r["PhanLoai"] = phanLoai;
    for (const char *c : { "NgoaiGioKhac", "NgoaiGiox15", "NgoaiGiox2", "PartTime", "PartTimeSang",
             "PartTimeChieu", "CongLe" })
        r[QLatin1String(c)] = "0";
    r["NgoaiGioThuong"] = ngoaiGio;
    r["HoTro"] = hoTro;
    return r;
}

QString exportText(const vx::XlsxSheet &s, int row, int col)
{
    return s.cell(row - 1, col).toString();
}

class PayrollExportTest : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
    }
    vx::XlsxWorkbook book(const QString &path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return vx::XlsxWorkbook::fromBytes(f.readAll());
    }
    std::shared_ptr<vx::test::FakeShareSheet> share = std::make_shared<vx::test::FakeShareSheet>();
};

} // namespace

TEST_F(PayrollExportTest, OneWorkerSectionsAndStyles)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-03";
    rules.attendanceData << exportDay("W1", "2026-03-01", "X", "1", "2", "8")
                         << exportDay("W1", "2026-03-02", "P", "1");
    const QString path = root() + "/one.xlsx";
    ExportHelper::writeAttendanceWorkbook(path, vx::payroll::AttendanceReportOps::of(rules),
        "Toa nha A", "2026-03", { { "W1", "Nguyễn Văn A" } });
    const auto wb = book(path);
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
    EXPECT_TRUE(xml.contains("<mergeCell ref=\"A1:N1\"/>")) << xml.left(400).toStdString();
    unzip.start("unzip", { "-p", path, "xl/styles.xml" });
    ASSERT_TRUE(unzip.waitForFinished());
    const QByteArray styles = unzip.readAllStandardOutput();
    for (const char *rgb :
        { "FFBBDEFB", "FFC8E6C9", "FFFFE0B2", "FFE3F2FD", "FFE8F5E9", "FFFFF3E0" })
        EXPECT_TRUE(styles.contains(rgb)) << rgb;
}

TEST_F(PayrollExportTest, EmptyFirstSectionAndShare)
{
    SummaryRules rules;
    rules.selectedMonth = "2026-02";
    rules.attendanceData << exportDay("W2", "2026-02-03", "Ro", "0", "0", "4");
    const QStringList files = vx::test::await(ExportHelper::exportToExcel(
        vx::payroll::AttendanceReportOps::of(rules), nullptr, "Tòa/B 1", "2026-02", {}));
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files[0]).fileName().startsWith("BaoCaoChamCong_2026-02_Tòa_B_1_"));
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Báo cáo chấm công Tòa/B 1 2026-02");
    const auto s = book(files[0]).sheets[1];
    EXPECT_EQ(exportText(s, 4, 0), "");
    EXPECT_EQ(exportText(s, 7, 0), "Hỗ trợ");
    EXPECT_EQ(exportText(s, 9, 41), "28"); // column AP
    EXPECT_EQ(exportText(s, 10, 0), "W2\n");
    EXPECT_EQ(exportText(s, 10, 16), "4");

    share->failure = "không chia sẻ được";
    const QStringList none = vx::test::await(ExportHelper::exportToExcel(
        vx::payroll::AttendanceReportOps::of(rules), nullptr, "B", "2026-02", {}));
    EXPECT_TRUE(none.isEmpty());
}
