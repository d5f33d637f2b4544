/*
 * Checks how orders and their stored goods lines become the rows of a picking slip, and how those
 * rows reach a dialog. Tests put lines into the database with addLine and build orders in memory
 * with slipOrder; the two meet only through the order number. PTFormGenerator then turns the
 * orders into rows, either as a plain list or on the way to the dialog. A fake opener, current for
 * the length of one test, records what the dialog would have been given and can be told to fail.
 */
#include "data/column_map.h"
#include "forms_fixture.h"
#include "forms/fake_pt_form_opener.h"
#include "hotel/forms/pt_form.h"

namespace vx::test {
namespace {

using hotel::PTFormGenerator;
using hotel::PTFormItem;

class PickingSlipTest : public FormsTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the opener is installed and goes down after it is
        // removed.
        FormsTest::SetUp();
        opener = std::make_shared<FakePTFormDialogOpener>();
        hotel::PTFormDialogOpener::setCurrent(opener);
    }
    void TearDown() override
    {
        // The current opener is static state that outlives the fixture object, so without this
        // reset a later test would still find this test's fake.
        hotel::PTFormDialogOpener::setCurrent(nullptr);
        FormsTest::TearDown();
    }
    void addLine(const QString &number, const QString &code, QVariant requested, QVariant delivered)
    {
        // The uid is number plus code, "N2M1" for N2 and M1, so one pair should be added only once
        // per test. An empty QVariant stands for a quantity that was never entered.
        run(db().insert("chitietdon",
                        data::ColumnMap { { "uid", QString(number + code) }, { "soPhieu", number }, { "maHang", code },
                                          { "tenHang", QString(QStringLiteral("Tên ") + code) }, { "idHang", QString(code + QStringLiteral(" - x")) },
                                          { "soLuongYeuCau", requested }, { "soLuongThucGiao", delivered } }));
    }
    static data::DonHangModel slipOrder(const QString &number, std::optional<QString> status, const QString &creator)
    {
        // The customer name is built from the number, "KS N2" for N2, so a finished row shows
        // which order it was joined with.
        data::DonHangModel o;
        o.soPhieu = number;
        o.trangThai = status;
        o.nguoiTao = creator;
        o.tenKhachHang2 = QStringLiteral("KS ") + number;
        return o;
    }
    std::shared_ptr<FakePTFormDialogOpener> opener;
};

// Only "cần xuất" after lower-casing (no trimming) counts; rows sort by
// creator then number in code units (capitals first), lines keep table
// order, a missing requested quantity is 0 and a missing delivered one stays
// missing.
TEST_F(PickingSlipTest, CollectsAndSortsRows)
{
    // N2's two lines each lack a different quantity, which tests both rules for missing values
    // within one order.
    addLine(QStringLiteral("N2"), QStringLiteral("M1"), 3, QVariant());
    addLine(QStringLiteral("N2"), QStringLiteral("M2"), QVariant(), 1.5);
    addLine(QStringLiteral("N1"), QStringLiteral("M3"), 2, 2);
    addLine(QStringLiteral("N3"), QStringLiteral("M4"), 1, QVariant());
    addLine(QStringLiteral("N4"), QStringLiteral("M5"), 1, QVariant());
    addLine(QStringLiteral("N5"), QStringLiteral("M6"), 1, QVariant());
    const QList<data::DonHangModel> orders {
        slipOrder(QStringLiteral("N2"), QStringLiteral("Cần xuất"), QStringLiteral("binh")),
        slipOrder(QStringLiteral("N1"), QStringLiteral("cần xuất"), QStringLiteral("binh")),
        slipOrder(QStringLiteral("N3"), QStringLiteral("CẦN XUẤT"), QStringLiteral("Zoe")),
        slipOrder(QStringLiteral("N4"), QStringLiteral(" Cần xuất"), QStringLiteral("an")),
        slipOrder(QStringLiteral("N5"), QStringLiteral("Xuất Nội bộ xong"), QStringLiteral("an")),
        slipOrder(QStringLiteral("N6"), QStringLiteral("Cần xuất"), QStringLiteral("an")), // no lines stored
        slipOrder(QStringLiteral("N7"), std::nullopt, QStringLiteral("an")),
    };
    const QList<PTFormItem> items = run(PTFormGenerator::collectItems(orders));
    QStringList seen;
    for (const PTFormItem &i : items)
        seen << i.nguoiTao + u'/' + i.soPhieu + u'/' + i.maHang;
    // "Zoe" precedes "binh" because Z is 0x5A and b is 0x62. N1 precedes N2 although it was passed
    // later. N4 fails on its leading space, N5 on its status, N7 on having none, and N6 has no
    // lines to give.
    EXPECT_EQ(seen, (QStringList { "Zoe/N3/M4", "binh/N1/M3", "binh/N2/M1", "binh/N2/M2" }));
    // Stops the test here on a wrong count, since the checks below index up to 3.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2].soLuongYeuCau, 3.0);
    EXPECT_EQ(items[2].soLuongThucGiao, std::nullopt);
    EXPECT_EQ(items[3].soLuongYeuCau, 0.0);
    EXPECT_EQ(items[3].soLuongThucGiao, std::optional<double>(1.5));
    EXPECT_EQ(items[3].tenKhachHang2, QStringLiteral("KS N2"));
    EXPECT_EQ(items[3].idHang, QStringLiteral("M2 - x"));
    EXPECT_EQ(items[3].tenHang, QStringLiteral("Tên M2"));
}

// The dialog gets the rows and the user; no row gives the orange message
// and no dialog; a failing dialog the red one.
TEST_F(PickingSlipTest, OpensDialogOrTellsWhy)
{
    QWidget *screen = showScreen();
    addLine(QStringLiteral("N1"), QStringLiteral("M1"), 4, QVariant());
    const auto ready = slipOrder(QStringLiteral("N1"), QStringLiteral("Cần xuất"), QStringLiteral("an"));
    await(PTFormGenerator::generatePTForm(screen, QStringLiteral("kho1"), { ready }));
    ASSERT_EQ(opener->openings.size(), 1);
    EXPECT_EQ(opener->openings[0].userName, QStringLiteral("kho1"));
    EXPECT_EQ(opener->openings[0].items.size(), 1);

    // N9 has the right status but no stored line, so it yields no row and the count of openings
    // stays at 1.
    await(PTFormGenerator::generatePTForm(screen, QStringLiteral("kho1"),
                                          { slipOrder(QStringLiteral("N9"), QStringLiteral("Cần xuất"), QStringLiteral("an")) }));
    EXPECT_EQ(opener->openings.size(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Không có sản phẩm nào cần xuất"));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF5, 0x7C, 0x00));

    // The order used next still has its line, so the run gets as far as the opener and fails
    // there; the text set here must come back at the end of the message.
    opener->failure = QStringLiteral("không mở được");
    await(PTFormGenerator::generatePTForm(screen, QStringLiteral("kho1"), { ready }));
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Lỗi khi tạo phiếu tổng: không mở được"));
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
}

} // namespace
} // namespace vx::test
