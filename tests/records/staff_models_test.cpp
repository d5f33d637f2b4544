/*
 * Checks how the staff models turn maps into records and records into column maps, without a
 * database. The staffbio reader is lenient: it converts between numbers and texts and drops many
 * unusable values to null, whereas the other readers refuse a value of the wrong type. Expected
 * results are given as whole JSON texts where key order matters, and as single columns for the
 * wide staffbio record.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/models/staff_models.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

TEST(StaffModels, StaffbioWritesSeventyEightColumnsByGroup)
{
    const auto m = StaffbioModel::fromMap(fixture("staff", "staffbio"));
    const ColumnMap map = m.toMap();
    // With 78 columns the order is sampled at the start, at index 21 and in the last three places.
    // The exact count makes mid(75) return exactly three names.
    ASSERT_EQ(map.size(), 78u);
    EXPECT_EQ(map.keys().mid(0, 8),
        (QStringList {
            "UID", "VungMien", "LoaiNV", "MaNV", "Ho_ten", "Ngay_vao", "Thang_vao", "So_thang" }));
    EXPECT_EQ(map.keys().indexOf("ngay_cap_cu"), 21);
    EXPECT_EQ(map.keys().mid(75), (QStringList { "ChieuCao", "CanNang", "NgayCapDP" }));
    EXPECT_EQ(map.value("Ngay_vao").toString(), "2021-03-15T00:00:00.000");
    EXPECT_EQ(map.value("Ngay_cap_giay_khamSK").toString(), "2024-01-10T09:30:00.000");
    // This date keeps its UTC mark, while the two above are written as local times without a
    // suffix.
    EXPECT_EQ(map.value("NgayCapDP").toString(), "2024-04-02T10:15:00.000Z");
    EXPECT_TRUE(map.value("Ngay_nghi").isNull());
    EXPECT_EQ(map.value("So_thang").toLongLong(), 38);
    EXPECT_EQ(map.value("Tuoi").toLongLong(), 33);
    EXPECT_EQ(map.value("CanNang").metaType().id(), QMetaType::Double);
    EXPECT_EQ(map.value("CanNang").toDouble(), 52.0);
    // Group E: a number becomes its text, an absent key the empty text.
    EXPECT_EQ(map.value("Nam_sinh_bo").toString(), "1962");
    EXPECT_EQ(map.value("Ho_so_thau").toString(), "");
    // toString() gives an empty text for a null as well, so only this check proves that the column
    // holds empty text.
    EXPECT_FALSE(map.value("Ho_so_thau").isNull());
}

TEST(StaffModels, StaffbioReadingRules)
{
    const QVariantMap base = fixture("staff", "staffbio");
    // Changes one key of the fixture and returns what the record writes under that same key, so
    // each case passes through both reading and writing.
    const auto read = [&](const char *key, const QVariant &v) {
        return StaffbioModel::fromMap(with(base, key, v)).toMap().value(key);
    };
    // Names null explicitly, which keeps it distinct from the empty text that some cases expect.
    const auto shown = [](const QVariant &v) {
        return v.isNull() ? std::string("null") : value::textForm(v).toStdString();
    };
    struct Case {
        const char *key;
        QVariant in;
        const char *stored;
    };
    // So_thang takes the integer 24 or its text, but the floating-point 24.0 gives null. ChieuCao
    // widens 165 to 165.0 and turns a bool into null. A birth time with an offset is converted to
    // UTC: 23:15 at +07:00 is stored as 16:15Z. Text columns turn numbers into text and null into
    // empty text.
    const Case cases[] = {
        { "So_thang", QString("24"), "24" },
        { "So_thang", qlonglong(24), "24" },
        { "So_thang", 24.0, "null" },
        { "So_thang", QString("abc"), "null" },
        { "ChieuCao", qlonglong(165), "165.0" },
        { "ChieuCao", QString("165.5"), "165.5" },
        { "ChieuCao", QString(""), "null" },
        { "ChieuCao", true, "null" },
        { "Ngay_sinh", QString(""), "null" },
        { "Ngay_sinh", QString("abc"), "null" },
        { "Ngay_sinh", QString("1990-07-20T23:15:00+07:00"), "1990-07-20T16:15:00.000Z" },
        { "MaNV", qlonglong(42), "42" },
        { "MaNV", Null, "" },
        { "Ghi_chu", Null, "" },
        { "SDT", qlonglong(912345678), "912345678" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(shown(read(c.key, c.in)), c.stored)
            << c.key << " " << value::textForm(c.in).toStdString();

    // A number in a date column fails the whole read, although an unreadable text there only gives
    // null.
    EXPECT_TRUE(readFails<StaffbioModel>(with(base, "Ngay_sinh", qlonglong(19900720))));
    const auto noUid = StaffbioModel::fromMap(without(without(base, "UID"), "MaNV"));
    EXPECT_FALSE(noUid.uid); // the record keeps the gap ...
    EXPECT_EQ(noUid.toMap().value("UID").toString(), ""); // ... the row holds the empty text
    EXPECT_FALSE(noUid.toMap().value("MaNV").isNull());
    EXPECT_EQ(StaffbioModel::fromMap(without(base, "Ghi_chu")).ghiChu, "");
}

TEST(StaffModels, AssignmentsPositionsAndStaffingRecords)
{
    const auto s = StaffListModel::fromMap(fixture("staff", "stafflist"));
    EXPECT_EQ(s.toMap().toJson().dump(),
        R"({"UID":"SL-0001","MaNV":"NV0042","NguoiDung":"giamsat01","VT":"Sảnh tầng 1","BoPhan":"Tòa nhà Sông Hồng"})");
    // Stricter than staffbio, which would store the number 42 as the text "42".
    EXPECT_TRUE(
        readFails<StaffListModel>(with(fixture("staff", "stafflist"), "MaNV", qlonglong(42))));
    EXPECT_TRUE(readFails<StaffListModel>(without(fixture("staff", "stafflist"), "UID")));
    // UID alone is enough for an assignment. The other columns are written as null rather than as
    // empty text.
    EXPECT_EQ(StaffListModel::fromMap({ { "UID", "x" } }).toMap().toJson().dump(),
        R"({"UID":"x","MaNV":null,"NguoiDung":null,"VT":null,"BoPhan":null})");

    const auto p = PositionListModel::fromMap(fixture("staff", "positionlist"));
    EXPECT_EQ(p.toMap().toJson().dump(),
        R"({"UID":"VT-0001","BoPhan":"Tòa nhà Sông Hồng","NguoiDung":"giamsat01","VT":"Sảnh tầng 1",)"
        R"("KhuVuc":"Tầng 1","Ca_batdau":"06:00","Ca_ketthuc":"14:00"})");
    // The shift start must be text such as "06:00"; the hour as a number is refused.
    EXPECT_TRUE(
        readFails<PositionListModel>(with(fixture("staff", "positionlist"), "Ca_batdau", 6)));

    // toMap order is not the column order: Ngay and Gio follow UID.
    const QVariantMap vt = fixture("staff", "vthistory");
    EXPECT_EQ(VTHistoryModel::fromMap(vt).toMap().toJson().dump(),
        R"({"UID":"VTH-0001","Ngay":"2024-05-01T00:00:00.000","Gio":"09:15","NguoiDung":"giamsat01",)"
        R"("BoPhan":"Tòa nhà Sông Hồng","ViTri":"Sảnh tầng 1","NhanVien":"NV0042","TrangThai":"Vắng",)"
        R"("HoTro":"NV0043, NV0044","PhuongAn":"Điều người từ tầng 2"})");
    // These three have no default, so a record without one of them cannot be read.
    for (const char *key : { "UID", "Ngay", "Gio" })
        EXPECT_TRUE(readFails<VTHistoryModel>(without(vt, key))) << key;
    EXPECT_TRUE(readFails<VTHistoryModel>(with(vt, "Ngay", "1/5/2024")));
    EXPECT_TRUE(readFails<VTHistoryModel>(with(vt, "TrangThai", false)));
}

TEST(StaffModels, ProjectListReadsFilledStrictTexts)
{
    const auto p = ProjectListModel::fromBackend(fixture("staff", "projectlist"));
    EXPECT_EQ(p.boPhan, "Tòa nhà Sông Hồng");
    EXPECT_EQ(p.maBP, "SH01");
    // An absent BoPhan and a null MaBP are both filled with empty text, so this reader yields no
    // nulls.
    const auto empty = ProjectListModel::fromBackend({ { "MaBP", Null } });
    EXPECT_EQ(empty.boPhan, "");
    EXPECT_EQ(empty.maBP, "");
    // Filling covers gaps only: a number is still refused, not converted to "1".
    EXPECT_THROW(ProjectListModel::fromBackend({ { "BoPhan", "A" }, { "MaBP", qlonglong(1) } }),
        vx::FormatError);
}
