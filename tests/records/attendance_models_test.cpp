/*
 * Checks how attendance records are read from maps and written back. Each test starts from a
 * stored fixture, reads it through fromMap, and then swaps one column at a time with a value of
 * another type or form. A value either converts, reads as null or makes the whole read fail, and
 * the tests fix which of the three applies to each column tried.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/models/attendance_models.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

TEST(AttendanceModels, ChamCongReadsFourTexts)
{
    const auto m = ChamCongModel::fromMap(fixture("attendance", "ChamCong"));
    EXPECT_EQ(m.dinhVi, "21.0285,105.8542");
    EXPECT_EQ(written(m),
        R"({"NguoiDung":"nv.lan","PhanLoai":"Văn phòng","TenGoi":"Trụ sở chính","DinhVi":"21.0285,105.8542"})");
    // Text columns take text alone: a number is refused, not turned into its digits. A column
    // absent from the map reads as null.
    EXPECT_TRUE(readFails<ChamCongModel>({ { "DinhVi", 21.0285 } }));
    EXPECT_FALSE(ChamCongModel::fromMap({}).nguoiDung);
}

TEST(AttendanceModels, ChamCongLSReadingRules)
{
    const QVariantMap base = fixture("attendance", "ChamCongLS");
    const auto m = ChamCongLSModel::fromMap(base);
    const ColumnMap map = m.toMap();
    EXPECT_EQ(map.size(), 28u);
    // The map keeps its columns in a fixed order, from UID to TongCongNgay.
    EXPECT_EQ(map.keys().first(), "UID");
    EXPECT_EQ(map.keys().last(), "TongCongNgay");
    // A local time is written without a suffix, while a UTC time keeps its "Z".
    EXPECT_EQ(map.value("Ngay").toString(), "2024-05-01T00:00:00.000");
    EXPECT_EQ(map.value("Ngay2").toString(), "2024-05-01T17:31:05.000Z");
    EXPECT_EQ(m.diMuonBatDau, 2);
    EXPECT_EQ(m.khoangCachKetThuc, 8);
    EXPECT_EQ(m.tongCongNgay, 1.0);

    struct Case {
        QVariant in;
        std::optional<qint64> distance;
    };
    // Whole numbers and their plain text are accepted. A double reads as null even when it has no
    // fraction (120.0), and so does text with a decimal point. None of these makes the read fail.
    for (const Case &c :
        { Case { qlonglong(120), 120 }, Case { QString("120"), 120 }, Case { 120.5, std::nullopt },
            Case { 120.0, std::nullopt }, Case { QString("120.0"), std::nullopt },
            Case { QString(""), std::nullopt }, Case { Null, std::nullopt } })
        EXPECT_EQ(ChamCongLSModel::fromMap(with(base, "KhoangCachBatDau", c.in)).khoangCachBatDau,
            c.distance)
            << value::textForm(c.in).toStdString();

    // The day total is a decimal: the text "0.5" gives 0.5 and the integer 1 gives 1.0. Null stays
    // null, but empty text fails the read, unlike the distance above, where it gives null.
    EXPECT_EQ(ChamCongLSModel::fromMap(with(base, "TongCongNgay", "0.5")).tongCongNgay, 0.5);
    EXPECT_EQ(ChamCongLSModel::fromMap(with(base, "TongCongNgay", qlonglong(1))).tongCongNgay, 1.0);
    EXPECT_FALSE(ChamCongLSModel::fromMap(with(base, "TongCongNgay", Null)).tongCongNgay);
    EXPECT_TRUE(readFails<ChamCongLSModel>(with(base, "TongCongNgay", "")));
    EXPECT_TRUE(readFails<ChamCongLSModel>(with(base, "Ngay", "hôm nay")));
    // Digits that look like a date are still a number, and the date column refuses them.
    EXPECT_TRUE(readFails<ChamCongLSModel>(with(base, "Ngay", 20240501)));
    EXPECT_TRUE(readFails<ChamCongLSModel>(with(base, "BatDau", 802)));
    // Times of day pass through as text.
    EXPECT_EQ(ChamCongLSModel::fromMap(with(base, "BatDau", "8:2")).batDau, "8:2");
}

TEST(AttendanceModels, ChamCongVangNghiTcaReadingRules)
{
    const QVariantMap base = fixture("attendance", "ChamCongVangNghiTca");
    const auto m = ChamCongVangNghiTcaModel::fromMap(base);
    // The whole JSON text is compared, so the column order and the form of each value are checked
    // along with the contents.
    EXPECT_EQ(m.toMap().toJson().dump(),
        R"({"UID":"VN-0007","NguoiDung":"nv.lan","PhanLoai":"Nghỉ phép","NgayBatDau":"2024-05-06T00:00:00.000",)"
        R"("NgayKetThuc":"2024-05-07T00:00:00.000","GhiChu":"Việc gia đình","TruongHop":"Có lương",)"
        R"("NguoiDuyet":"ql.minh","TrangThai":"Chưa duyệt","GiaTriNgay":1.5})");
    EXPECT_EQ(m.trangThai, "Chưa duyệt");
    const auto one = ChamCongVangNghiTcaModel::fromMap(with(base, "GiaTriNgay", qlonglong(1)));
    EXPECT_EQ(one.giaTriNgay, 1.0);
    // An integer read into a decimal column is written back with its fraction, "1.0" and not "1".
    EXPECT_EQ(one.toMap().toJson()["GiaTriNgay"].dump(), "1.0");
    EXPECT_TRUE(readFails<ChamCongVangNghiTcaModel>(with(base, "GiaTriNgay", "nửa ngày")));
    EXPECT_TRUE(readFails<ChamCongVangNghiTcaModel>(with(base, "TrangThai", 1)));
    EXPECT_FALSE(ChamCongVangNghiTcaModel::fromMap(with(base, "NgayKetThuc", Null)).ngayKetThuc);
}
