/*
 * Checks the purchase order and the delivery request as finished PDFs, by reading the text back
 * out of their pages. Each test builds goods lines and an order with the fixture's helpers, passes
 * them to buildPdf with a fixed date, and searches the extracted text for whole rows or for blocks
 * that belong on certain pages. The last test takes the full road instead, from the screen through
 * the printer to the options dialog. Expected amounts rest on the price of 25.000 that the
 * fixture's lines carry, with a dot between thousands.
 */
#include "forms_fixture.h"
#include "hotel/forms/hs_pxkform2.h"
#include "hotel/forms/hs_pycform.h"

namespace vx::test {
namespace {

using hotel::DeliveryRequestFormGenerator;
using hotel::ExportFormGenerator2;

class PurchaseAndRequestTest : public FormsTest {
protected:
    // Finds the first line of the text that contains the needle and returns it squeezed, or an
    // empty string if there is none. The needle is matched against the squeezed line, so it must
    // be spaced like one. The first match wins, so it must also be specific enough not to hit an
    // earlier row.
    static QString rowWith(const QString &text, const QString &needle)
    {
        for (const QString &l : text.split(u'\n'))
            if (squeezed(l).contains(needle))
                return squeezed(l);
        return {};
    }
};

// A long purchase order: every page repeats the head block and the table's
// header row, and the footers count the pages.
TEST_F(PurchaseAndRequestTest, PurchaseOrderRepeatsHeadOnEveryPage)
{
    const QByteArray pdf = ExportFormGenerator2::buildPdf(manyLines(60), order(QStringLiteral("XNK-0009")), QDate(2024, 5, 10));
    const QStringList p = pages(pdf);
    // Stops here if the page count differs, since the loop and the signature check index pages 0
    // to 2.
    ASSERT_EQ(p.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString t = squeezed(p[i]);
        EXPECT_TRUE(t.contains(QStringLiteral("PURCHASE ORDER"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Kind attention: ..........."))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Purchase Order#: XNK-0009"))) << i;
        // The order's own date is printed, not the 2024-05-10 passed to buildPdf.
        EXPECT_TRUE(t.contains(QStringLiteral("Date (YYYY-MM-DD): 2024-05-09"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Product Name Note Code Unit Quantity Price %VAT Total"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Page %1 of 3").arg(i + 1))) << i;
    }
    EXPECT_TRUE(squeezed(p[2]).contains(QStringLiteral("Purchase Staff Purchase Manager")));
}

// Name and code of a purchase-order line; the "Note" column stays empty.
TEST_F(PurchaseAndRequestTest, PurchaseOrderSplitsGoodsIds)
{
    data::DonHangModel o = order(QStringLiteral("XNK-0010"));
    // Without a date of its own the order falls back to the one passed in, hence 2024-05-10 below.
    o.ngay.reset();
    // The id splits into code KS and name TB02, and its third part is dropped. The name is printed
    // first, and the total is 5 * 25.000 = 125.000.
    auto three = line(QStringLiteral("KS - TB02 - Dép"), QStringLiteral("tên bỏ qua"), 5);
    // For the id KHAC the stored goods name fills both the name and the code column. With no VAT
    // on the line the column reads "10%", while a stored 10 reads "10".
    auto freeText = line(QStringLiteral("KHAC"), QStringLiteral("Giỏ mây"), 2, std::nullopt);
    // An id with no separator serves as both name and code, and the stored name "x" is not used.
    // The total is 1.5 * 25.000 = 37.500.
    auto plain = line(QStringLiteral("TB09"), QStringLiteral("x"), 1.5);
    // Set to a text that must not appear, which shows that the code column is filled from the id
    // and not from this field.
    plain.maHang = QStringLiteral("không dùng");
    const QString t = pages(ExportFormGenerator2::buildPdf({ three, freeText, plain }, o, QDate(2024, 5, 10))).join(u'\n');
    EXPECT_EQ(rowWith(t, QStringLiteral("TB02")), QStringLiteral("TB02 KS Cái 5.0 25.000 10 125.000"));
    EXPECT_FALSE(t.contains(QStringLiteral("Dép")));
    EXPECT_EQ(rowWith(t, QStringLiteral("Giỏ mây")), QStringLiteral("Giỏ mây Giỏ mây Cái 2.0 25.000 10% 50.000"));
    EXPECT_EQ(rowWith(t, QStringLiteral("TB09")), QStringLiteral("TB09 TB09 Cái 1.5 25.000 10 37.500"));
    EXPECT_TRUE(t.contains(QStringLiteral("Date (YYYY-MM-DD): 2024-05-10")));
    EXPECT_FALSE(t.contains(QStringLiteral("không dùng")));
}

// One page: neither running header nor footer. Two pages: page 1 has the
// footer "Trang 1/2" and no header; page 2 the running header and no footer.
TEST_F(PurchaseAndRequestTest, RequestHeaderAndFooterByPage)
{
    const QStringList one = pages(DeliveryRequestFormGenerator::buildPdf(manyLines(3), order(QStringLiteral("Q1")), QDate(2024, 5, 10)));
    ASSERT_EQ(one.size(), 1);
    EXPECT_FALSE(one[0].contains(QStringLiteral("Trang")));

    // 40 lines are enough to spill onto a second page and few enough not to need a third.
    const QByteArray pdf = DeliveryRequestFormGenerator::buildPdf(manyLines(40), order(QStringLiteral("Q2")), QDate(2024, 5, 10));
    const QStringList two = pages(pdf);
    ASSERT_EQ(two.size(), 2);
    EXPECT_TRUE(two[0].contains(QStringLiteral("Trang 1/2")));
    // The running header is recognised by "thương mại - Trang", because the footer on this page
    // contains "Trang" too.
    EXPECT_FALSE(two[0].contains(QStringLiteral("thương mại - Trang")));
    EXPECT_TRUE(squeezed(two[1]).contains(QStringLiteral("Phiếu yêu cầu giao hàng thương mại - Trang 2 Số phiếu: Q2")));
    EXPECT_FALSE(two[1].contains(QStringLiteral("Trang 2/2")));
    for (const QString &page : two)
        EXPECT_TRUE(rowWith(page, QStringLiteral("Tên hàng Mã hàng ĐVT Số lượng")).endsWith(QStringLiteral("Thành tiền")))
            << "header row on every page";
}

// VAT subtotals for 8 and 10 from the lines' own VAT; other rates and none
// count in neither; "TỔNG VAT" stays the stored amount. Customer table and
// the other-information box as stored.
TEST_F(PurchaseAndRequestTest, RequestTotalsAndCustomerBlock)
{
    // The last two arguments are the VAT rate and the VAT amount. Rate 8 gives 1000 + 234 = 1.234.
    // Rate 10 gives 5.000, to which KF06, passed without an amount, adds nothing. KD04 with rate 5
    // and KE05 with no rate are left out of both sums.
    QList<data::ChiTietDonModel> lines { line(QStringLiteral("KA01 - Khăn A"), {}, 1, 8, 1000),
                                         line(QStringLiteral("KB02 - Khăn B"), {}, 1, 8, 234),
                                         line(QStringLiteral("KC03 - Khăn C"), {}, 1, 10, 5000),
                                         line(QStringLiteral("KD04 - Khăn D"), {}, 1, 5, 700),
                                         line(QStringLiteral("KE05 - Khăn E"), {}, 1, std::nullopt, 900),
                                         line(QStringLiteral("KF06 - Khăn F"), {}, 1, 10) };
    data::DonHangModel o = order(QStringLiteral("Q3"));
    // With no note stored, the label "Ghi chú:" must still be printed, with nothing after it.
    o.ghiChu.reset();
    o.giayToCanKhiGiaoHang = QStringLiteral("Hoá đơn đỏ");
    const QString t = pages(DeliveryRequestFormGenerator::buildPdf(lines, o, QDate(2024, 5, 10))).join(u'\n');
    EXPECT_EQ(rowWith(t, QStringLiteral("VAT 8%")), QStringLiteral("Tổng VAT các mặt hàng chịu VAT 8% 1.234"));
    EXPECT_EQ(rowWith(t, QStringLiteral("VAT 10%")), QStringLiteral("Tổng VAT các mặt hàng chịu VAT 10% 5.000"));
    // The amounts given above add up to 7.834, so 98.765 can only have come from the order.
    EXPECT_EQ(rowWith(t, QStringLiteral("TỔNG VAT")), QStringLiteral("TỔNG VAT 98.765"));
    EXPECT_EQ(rowWith(t, QStringLiteral("THỰC THU")), QStringLiteral("THỰC THU 1.323.332"));
    EXPECT_EQ(rowWith(t, QStringLiteral("Người giao dịch:")),
              QStringLiteral("Người giao dịch: Anh Tùng SĐT người GD: 0988 222 333"));
    EXPECT_EQ(rowWith(t, QStringLiteral("Tên khách hàng:")), QStringLiteral("Tên khách hàng: Khách sạn Hoa Sen SĐT: 0988 222 333"));
    EXPECT_TRUE(squeezed(t).contains(QStringLiteral("40 ngày")));
    EXPECT_TRUE(rowWith(t, QStringLiteral("Địa chỉ giao hàng:"))
                    .contains(QStringLiteral("Kho B, 9 Lý Thường Kiệt / Chị Mai / 0912 000 111")));
    EXPECT_EQ(rowWith(t, QStringLiteral("Ghi chú:")), QStringLiteral("Ghi chú:"));
    // Whole id in "Tên hàng"; a missing delivered quantity prints 0.
    EXPECT_EQ(rowWith(t, QStringLiteral("KA01")), QStringLiteral("KA01 - Khăn A N/A Cái 1.0 0 25.000 8 25.000"));
    // An empty list of lines still gives one page, not an empty document.
    EXPECT_EQ(pages(DeliveryRequestFormGenerator::buildPdf({}, o, QDate(2024, 5, 10))).size(), 1);
    // The sum over no lines prints as "0", not as an empty cell.
    EXPECT_EQ(DeliveryRequestFormGenerator::_formatVAT({}, 8), QStringLiteral("0"));
}

// Branch "SG" (exactly) puts its name under both "TP" boxes; other branches
// and "sg" the defaults; "NVKD Yêu cầu" shows the creator.
TEST_F(PurchaseAndRequestTest, RequestSignaturesByBranch)
{
    struct Case {
        QString branch;
        QString first, second;
    };
    for (const Case &c : { Case { QStringLiteral("SG"), QStringLiteral("Võ Miền Nam"), QStringLiteral("Võ Miền Nam") },
                           Case { QStringLiteral("sg"), QStringLiteral("Nguyễn Kế Toán"), QStringLiteral("Đỗ Xác Nhận") },
                           Case { QStringLiteral("HN"), QStringLiteral("Nguyễn Kế Toán"), QStringLiteral("Đỗ Xác Nhận") } }) {
        data::DonHangModel o = order(QStringLiteral("Q4"));
        // The branch is read from thoiGianDatHang, whatever the field's name suggests. The
        // comparison is case-sensitive, so "sg" gets the default names.
        o.thoiGianDatHang = c.branch;
        const QString t = pages(DeliveryRequestFormGenerator::buildPdf({}, o, QDate(2024, 5, 10))).join(u'\n');
        for (const QString &title : { QStringLiteral("TP Kế toán"), QStringLiteral("TP Xác nhận"), QStringLiteral("NV Tổng hợp"),
                                      QStringLiteral("NVKD Yêu cầu") })
            EXPECT_TRUE(t.contains(title)) << title.toStdString();
        // The names under the boxes share one row, found by the creator's name, which stands last
        // in it. Only the end is compared, so a name further left does not matter.
        const QString names = rowWith(t, QStringLiteral("nv.kinhdoanh"));
        EXPECT_TRUE(names.endsWith(c.first + u' ' + c.second + QStringLiteral(" nv.kinhdoanh")))
            << c.branch.toStdString() << ": " << names.toStdString();
    }
}

// The request's road ends in "PYC_<n>.pdf" and its own options dialog.
TEST_F(PurchaseAndRequestTest, RequestPrintsUnderItsJobName)
{
    QWidget *screen = showScreen();
    await(DeliveryRequestFormGenerator::generateDeliveryRequestForm(screen, manyLines(2), order(QStringLiteral("Q5"))));
    ASSERT_EQ(printer->jobs.size(), 1);
    EXPECT_EQ(printer->jobs[0].name, QStringLiteral("PYC_Q5.pdf"));
    EXPECT_EQ(pageCount(printer->jobs[0].bytes), 1);
    ui::BarrierDialog *dialog = dialogNamed(QStringLiteral("printOptionsDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Phiếu yêu cầu giao hàng"));

    // The same order number now gives the prefix PXK, so the two forms of one order do not share a
    // job name.
    await(ExportFormGenerator2::generateExportForm(screen, manyLines(2), order(QStringLiteral("Q5"))));
    ASSERT_EQ(printer->jobs.size(), 2);
    EXPECT_EQ(printer->jobs[1].name, QStringLiteral("PXK_Q5.pdf"));
}

} // namespace
} // namespace vx::test
