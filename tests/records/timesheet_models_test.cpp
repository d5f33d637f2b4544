/*
 * Checks how timesheet records are read from maps by fromMap and written back by toMap. Each test
 * starts from a complete fixture and changes one key at a time, so a different result can be
 * traced to that key. The cases separate three outcomes: a value that is taken, one that is read
 * as empty, and one that makes the whole record fail. Which of them applies depends on the field,
 * not only on the input.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/models/timesheet_models.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

TEST(TimesheetModels, ChamCongCNWritesEighteenColumnsInOrder)
{
    const auto m = ChamCongCNModel::fromMap(fixture("timesheet", "chamcongcn"));
    // Comparing the dumped text fixes the column order and the number form as well: decimals keep
    // their point (1.0), whole numbers have none (1), and an empty PartTimeChieu is written as
    // null, not left out.
    EXPECT_EQ(m.toMap().toJson().dump(),
        R"({"UID":"CC-0001","Ngay":"2024-05-01T00:00:00.000","Gio":"07:45:10","NguoiDung":"giamsat01",)"
        R"("BoPhan":"Tòa nhà Sông Hồng","MaBP":"SH01","PhanLoai":"Công nhân","MaNV":"NV0042",)"
        R"("CongThuongChu":"X","NgoaiGioThuong":2.5,"NgoaiGioKhac":1.0,"NgoaiGiox15":1.5,"NgoaiGiox2":0.0,)"
        R"("HoTro":1,"PartTime":2,"PartTimeSang":0,"PartTimeChieu":null,"CongLe":1.0})");
}

TEST(TimesheetModels, ChamCongCNReadingRules)
{
    const QVariantMap base = fixture("timesheet", "chamcongcn");
    // The UID must be present and be text; a number is not converted. A day in another notation or
    // a numeric time also fails the whole record.
    EXPECT_TRUE(readFails<ChamCongCNModel>(without(base, "UID")));
    EXPECT_TRUE(readFails<ChamCongCNModel>(with(base, "UID", 7)));
    EXPECT_TRUE(readFails<ChamCongCNModel>(with(base, "Ngay", "01/05/2024")));
    EXPECT_TRUE(readFails<ChamCongCNModel>(with(base, "Gio", 745)));
    // A null day is allowed, in contrast to a day that cannot be read.
    const auto noDay = ChamCongCNModel::fromMap(with(base, "Ngay", Null));
    EXPECT_FALSE(noDay.ngay);
    EXPECT_TRUE(noDay.toMap().value("Ngay").isNull());

    struct Case {
        QVariant in;
        const char *overtime; // NgoaiGioThuong: flexible decimal
        const char *support; // HoTro: flexible whole number
    };
    // The decimal field takes whole numbers, decimals and numeric text, and fails on other text.
    // The whole-number field never fails in these cases, but it does not round or convert
    // decimals: even 2.0 gives empty. A boolean is empty for both.
    const Case cases[] = {
        { qlonglong(2), "2.0", "2" },
        { 2.0, "2.0", "<empty>" },
        { QString("2"), "2.0", "2" },
        { 1.5, "1.5", "<empty>" },
        { QString("1.5"), "1.5", "<empty>" },
        { QString("abc"), "<fails>", "<empty>" },
        { true, "<empty>", "<empty>" },
        { Null, "<empty>", "<empty>" },
    };
    for (const Case &c : cases) {
        // Marks null separately from a failure, and keeps "2" and "2.0" apart.
        const auto show = [](const QVariant &v) {
            return v.isNull() ? std::string("<empty>") : value::textForm(v).toStdString();
        };
        std::string overtime, support;
        try {
            overtime = show(ChamCongCNModel::fromMap(with(base, "NgoaiGioThuong", c.in))
                                .toMap()
                                .value("NgoaiGioThuong"));
        } catch (const vx::FormatError &) {
            overtime = "<fails>";
        }
        // Stands outside the try: a bad HoTro must read as empty, so an exception here fails the
        // test.
        support = show(ChamCongCNModel::fromMap(with(base, "HoTro", c.in)).toMap().value("HoTro"));
        EXPECT_EQ(overtime, c.overtime) << value::textForm(c.in).toStdString();
        EXPECT_EQ(support, c.support) << value::textForm(c.in).toStdString();
    }
}

TEST(TimesheetModels, ChamCongCNThangReadingRules)
{
    const QVariantMap base = fixture("timesheet", "ChamCongCNThang");
    const auto m = ChamCongCNThangModel::fromMap(base);
    EXPECT_EQ(m.toMap().size(), 34u);
    // Takes the ninth to eighteenth columns, where the underscored names stand, to fix their
    // spelling and order.
    EXPECT_EQ(m.toMap().keys().mid(8, 10),
        (QStringList { "CongChuanToiDa", "XepLoaiTuDong", "Tuan_1va2", "Phep_1va2", "HT_1va2",
            "Tuan_3va4", "Phep_3va4", "HT_3va4", "Tong_Cong", "Tong_Phep" }));
    EXPECT_EQ(m.toMap().keys().last(), "MucLuongNgoaiGio2");
    EXPECT_EQ(m.tongCong, 25.5);
    EXPECT_EQ(m.ht1va2, 0.5);
    EXPECT_EQ(m.congChuanToiDa, 26);
    EXPECT_EQ(m.ungLan1, 2000000);
    EXPECT_EQ(m.ngayCapNhat->toIso(), "2024-06-02T08:15:00.000");
    EXPECT_EQ(m.toMap().value("GiaiDoan").toString(), "2024-05-01T00:00:00.000");

    EXPECT_EQ(ChamCongCNThangModel::fromMap(with(base, "Tong_Cong", "21.5")).tongCong, 21.5);
    EXPECT_EQ(ChamCongCNThangModel::fromMap(with(base, "Tong_Cong", qlonglong(21))).tongCong, 21.0);
    // A whole-number field again: 26.0 is read as empty, while the text "26" gives 26.
    EXPECT_FALSE(ChamCongCNThangModel::fromMap(with(base, "CongChuanToiDa", 26.0)).congChuanToiDa);
    EXPECT_EQ(ChamCongCNThangModel::fromMap(with(base, "CongChuanToiDa", "26")).congChuanToiDa, 26);
    // Dots as thousands separators do not make a number, so the field is empty and the record
    // still reads.
    EXPECT_FALSE(ChamCongCNThangModel::fromMap(with(base, "TongLuong", "8.500.000")).tongLuong);

    // The half-month figures live only under the underscored keys.
    QVariantMap renamed = without(base, "Tuan_1va2");
    renamed.insert("Tuan1va2", 12.5);
    const auto r = ChamCongCNThangModel::fromMap(renamed);
    // The key without the underscore is neither read into the field nor passed on to the output.
    EXPECT_FALSE(r.tuan1va2);
    EXPECT_FALSE(r.toMap().contains("Tuan1va2"));

    // In a decimal field an empty text is a failure, not an empty value.
    EXPECT_TRUE(readFails<ChamCongCNThangModel>(with(base, "Tong_Le", "")));
    EXPECT_TRUE(readFails<ChamCongCNThangModel>(with(base, "Tong_Le", "một")));
    EXPECT_TRUE(readFails<ChamCongCNThangModel>(with(base, "GiaiDoan", "05/2024")));
    EXPECT_TRUE(readFails<ChamCongCNThangModel>(with(base, "MaNV", 42)));
    // Here the UID may be missing, unlike in the daily record.
    EXPECT_FALSE(ChamCongCNThangModel::fromMap(without(base, "UID")).uid);
}
