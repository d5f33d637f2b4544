#include <QImage>

#include "forms_fixture.h"
#include "core/export_folder.h"
#include "hotel/forms/form_output.h"
#include "hotel/forms/form_parts.h"
#include "hotel/forms/hs_pxkform.h"
#include "platform/linux/zxing_scanner.h"

namespace vx::test {
namespace {

using hotel::ExportFormGenerator;

class DeliveryNoteTest : public FormsTest {
protected:
    QByteArray note(const QList<data::ChiTietDonModel> &lines, const data::DonHangModel &o)
    {
        return ExportFormGenerator::buildPdf(lines, o, QDate(2024, 5, 10));
    }
    // The row of the layout text that holds `needle`, blanks run together.
    static QString rowWith(const QString &page, const QString &needle)
    {
        for (const QString &l : page.split(u'\n'))
            if (squeezed(l).contains(needle))
                return squeezed(l);
        return {};
    }
};

// Every block of a fitting note on one page: company, title, numbers,
// customer table (with its fallbacks), the goods lines and the stored totals.
TEST_F(DeliveryNoteTest, OnePageNoteShowsItsTexts)
{
    data::DonHangModel o = order(QStringLiteral("1312-000045"));
    o.phuongThucThanhToan.reset();
    o.sdtKhachHang.reset();
    auto plain = line(QStringLiteral("TB01 - Bàn chải"), QStringLiteral("Bàn chải đánh răng"), 5, 8);
    plain.maHang = QStringLiteral("BC-01");
    plain.soLuongThucGiao = 2.5;
    plain.thanhTien = 1234567;
    auto fromId = line(QStringLiteral("KS - TB02 - Dép đi trong phòng"), QStringLiteral("  "), 2, std::nullopt);
    fromId.soLuongThucGiao = 0;
    auto freeText = line(QStringLiteral("KHAC"), QString(), 1);
    auto missing = line(QStringLiteral("TB03 - Khăn"), QStringLiteral("Khăn tắm"), 0);
    missing.soLuongYeuCau.reset();
    const QByteArray pdf = note({ plain, fromId, freeText, missing }, o);
    const QStringList p = pages(pdf);
    ASSERT_EQ(p.size(), 1);
    const QString &t = p[0];
    EXPECT_FALSE(t.contains(QStringLiteral("Trang"))) << "one page: no running header, no count";
    for (const QString &s : { QStringLiteral("CÔNG TY TNHH VẬT TƯ KHÁCH SẠN MẪU"), QStringLiteral("Địa chỉ: 12 Đường Số 3, Hà Nội"),
                              QStringLiteral("ĐT: 024 1111 2222 – Fax: 024 3333 4444"), QStringLiteral("Website: vattu.example.vn"),
                              QStringLiteral("MST: 0101234567"), QStringLiteral("Email: lienhe@vattu.example.vn"),
                              QStringLiteral("PHIẾU GIAO HÀNG (KIÊM PHIẾU XUẤT KHO)"), QStringLiteral("Liên 2: Giao khách hàng"),
                              QStringLiteral("Số phiếu: 1312-000045"), QStringLiteral("Ngày: 2024-05-09"),
                              QStringLiteral("Mã đơn: 1312-000045") })
        EXPECT_TRUE(squeezed(t).contains(s)) << s.toStdString();
    EXPECT_EQ(rowWith(t, QStringLiteral("Tên khách hàng:")),
              QStringLiteral("Tên khách hàng: Khách sạn Hoa Sen Người liên hệ: Chị Mai"));
    EXPECT_EQ(rowWith(t, QStringLiteral("Điện thoại:")), QStringLiteral("Điện thoại: N/A Theo PO: PO-7788"));
    EXPECT_TRUE(rowWith(t, QStringLiteral("Phương thức")).contains(QStringLiteral("Tiền mặt NVKD: nv.kinhdoanh")));
    EXPECT_EQ(rowWith(t, QStringLiteral("Bàn chải")),
              QStringLiteral("Bàn chải đánh răng BC-01 Cái 5.0 2.5 25.000 8 1.234.567"));
    // Blank name: the id's parts, the first two as the code; a delivered 0 is empty.
    EXPECT_EQ(rowWith(t, QStringLiteral("Dép")), QStringLiteral("Dép đi trong phòng KS - TB02 Cái 2.0 25.000 10% 50.000"));
    EXPECT_EQ(rowWith(t, QStringLiteral("N/A N/A")), QStringLiteral("N/A N/A Cái 1.0 25.000 10 25.000"));
    EXPECT_TRUE(rowWith(t, QStringLiteral("Khăn tắm")).startsWith(QStringLiteral("Khăn tắm TB03 Cái 0 25.000")));
    EXPECT_EQ(rowWith(t, QStringLiteral("TỔNG VAT")), QStringLiteral("TỔNG VAT 98.765"));
    EXPECT_EQ(rowWith(t, QStringLiteral("TỔNG CỘNG")), QStringLiteral("TỔNG CỘNG 1.333.332"));
}

// An order without lines: the header row alone, the stored totals all the same.
TEST_F(DeliveryNoteTest, NoLinesKeepsHeaderAndTotals)
{
    const QStringList p = pages(note({}, order(QStringLiteral("A1"))));
    ASSERT_EQ(p.size(), 1);
    EXPECT_TRUE(squeezed(p[0]).contains(QStringLiteral("Tên hàng Mã hàng ĐVT SL yêu cầu SL thực giao Đơn giá %VAT Thành tiền")));
    EXPECT_TRUE(squeezed(p[0]).contains(QStringLiteral("TỔNG 1.234.567")));
}

// Lines that do not fit go on to a second page under the repeated header,
// followed by the totals and the signatures: nothing is cut off.
TEST_F(DeliveryNoteTest, LongNoteContinuesOnNextPage)
{
    const QByteArray pdf = note(manyLines(40), order(QStringLiteral("1312-000046")));
    const QStringList p = pages(pdf);
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(pageCount(pdf), 2);
    EXPECT_TRUE(p[1].contains(QStringLiteral("SL thực giao"))) << "header row repeated";
    const QString all = p.join(u'\n');
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Hàng số %1 +SP%1 ").arg(i)))) << i;
    EXPECT_TRUE(p[1].contains(QStringLiteral("TỔNG CỘNG")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("Người nhận")));
    // The later page names the note, its number and the page; both count the pages.
    EXPECT_FALSE(p[0].contains(QStringLiteral("- Trang")));
    EXPECT_TRUE(squeezed(p[1]).contains(
        QStringLiteral("Phiếu giao hàng (kiêm phiếu xuất kho) - Trang 2 Số phiếu: 1312-000046")));
    EXPECT_TRUE(squeezed(p[0]).endsWith(QStringLiteral("Trang 1/2")));
    EXPECT_TRUE(squeezed(p[1]).endsWith(QStringLiteral("Trang 2/2")));
}

// Printed names by the creator: a listed creator in any letter case gets the
// three names (never under "Người nhận"), anyone else none.
TEST_F(DeliveryNoteTest, SignatureNamesByCreator)
{
    struct Case {
        std::optional<QString> creator;
        bool names;
    };
    for (const Case &c : { Case { QStringLiteral("nv.kinhdoanh"), true }, Case { QStringLiteral("KHO.HN"), true },
                           Case { QStringLiteral("nv.khac"), false }, Case { std::nullopt, false } }) {
        data::DonHangModel o = order(QStringLiteral("S1"));
        o.nguoiTao = c.creator;
        const QString t = pages(note({}, o)).join(u'\n');
        for (const QString &name : { QStringLiteral("Trần Văn Giao"), QStringLiteral("Lê Thị Toán"),
                                     QStringLiteral("Phạm Văn Kho") })
            EXPECT_EQ(t.contains(name), c.names) << c.creator.value_or("<none>").toStdString() << name.toStdString();
    }
}

// The QR code on the printed page reads back as the order number, exactly.
TEST_F(DeliveryNoteTest, QrCodeOnPageDecodesToNumber)
{
    const QString number = QStringLiteral("SG2-000123");
    const QByteArray pdf = note({}, order(number));
    poppler(QStringLiteral("pdfinfo"), pdf); // writes check.pdf
    QProcess render;
    const QString base = QDir(root()).filePath(QStringLiteral("page"));
    render.start(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                QStringLiteral("-singlefile"),
                                                QDir(root()).filePath(QStringLiteral("check.pdf")), base });
    ASSERT_TRUE(render.waitForFinished(60000));
    const QImage page(base + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    keepShot(page, QStringLiteral("print-note"));
    EXPECT_EQ(platform::ZxingScanner::decode(page), QStringList { number });
}

// The whole road: the file, the print dialog with the job name and the
// standard A4 format and the file's very bytes, then the options dialog.
// A number with "/" and ".." is made safe in the file name only.
TEST_F(DeliveryNoteTest, WritesPrintsAndOffersOptions)
{
    QWidget *screen = showScreen(1000);
    const QString number = QStringLiteral("HN/../07");
    await(ExportFormGenerator::generateExportForm(screen, {}, order(number)));
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("PXK_HN/../07.pdf"));
    EXPECT_EQ(printer->jobs[0].format, platform::PdfPageFormat::a4());
    const QString path = QDir(exports::folder()).filePath(QStringLiteral("PXK_HN___07.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(file.readAll(), printer->jobs[0].bytes);
    ui::BarrierDialog *options = dialogNamed(QStringLiteral("printOptionsDialog"));
    ASSERT_TRUE(options);
    EXPECT_EQ(options->windowTitle(), QStringLiteral("Phiếu xuất kho"));
    keepShot(options, QStringLiteral("print-options-wide"));
}

// A failing print dialog: the red snack bar with the error, no options.
TEST_F(DeliveryNoteTest, PrintFailureShowsRedSnackBar)
{
    QWidget *screen = showScreen(1000);
    printer->failure = QStringLiteral("máy in bận");
    await(ExportFormGenerator::generateExportForm(screen, {}, order(QStringLiteral("E1"))));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi tạo phiếu xuất kho: máy in bận"));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    EXPECT_EQ(nav->dialogCount(), 0);
}

} // namespace
} // namespace vx::test
