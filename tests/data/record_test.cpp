/*
 * Checks the path from a field table to a record and back: readRecord fills the members that a
 * model lists in fields(), and writeRecord and columnNames take names and order from the same
 * table. One sample model writes a key under another name than it reads, and the other lets its
 * keys be found in a different letter case.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/record.h"

using namespace vx::data;

namespace {

// The smallest useful record: how every table record is declared.
struct SampleModel {
    // Not optional, unlike the members below, so it has no empty state and is paired with
    // requiredText, which refuses a missing value.
    QString uid;
    std::optional<QString> ten;
    std::optional<qint64> soLuong;
    std::optional<double> donGia;
    std::optional<DateTime> ngay;

    static const Fields<SampleModel> &fields()
    {
        using namespace rules;
        // Built once, on the first call, and then shared by reference. The order of the entries is
        // the order of the written columns.
        static const Fields<SampleModel> f = {
            {"uid", &SampleModel::uid, requiredText, {.writeKey = "UID"}},
            {"Ten", &SampleModel::ten, text},
            {"SoLuong", &SampleModel::soLuong, wholeFromText},
            {"DonGia", &SampleModel::donGia, decimalFromText},
            {"Ngay", &SampleModel::ngay, date},
        };
        return f;
    }
    static SampleModel fromMap(const QVariantMap &m) { return readRecord<SampleModel>(m); }
    ColumnMap toMap() const { return writeRecord(*this); }
};

struct CaseModel {
    std::optional<QString> tenSanPham;
    std::optional<qint64> counter;
    static const Fields<CaseModel> &fields()
    {
        static const Fields<CaseModel> f = {
            {"tenSanPham", &CaseModel::tenSanPham, rules::text, {.caseTolerant = true}},
            {"counter", &CaseModel::counter, rules::wholeFromText, {.caseTolerant = true}},
        };
        return f;
    }
};

} // namespace

TEST(Record, ReadsAndWritesInDeclarationOrder)
{
    const auto m = SampleModel::fromMap({{"uid", "a1"},
                                         {"Ten", QString::fromUtf8("Nước lau sàn")},
                                         {"SoLuong", qlonglong(12)},
                                         {"DonGia", 26.0},
                                         {"Ngay", "2024-05-01"}});
    EXPECT_EQ(m.uid, "a1");
    EXPECT_EQ(m.soLuong, 12);
    EXPECT_EQ(m.donGia, 26.0);
    const ColumnMap map = m.toMap();
    // QVariantMap sorts its keys, so the input arrives as DonGia, Ngay, SoLuong, Ten, uid. The
    // order expected here can therefore come only from fields().
    EXPECT_EQ(map.keys(), (QStringList{"UID", "Ten", "SoLuong", "DonGia", "Ngay"}));
    EXPECT_EQ(map.value("Ngay").toString(), "2024-05-01T00:00:00.000");
    EXPECT_EQ(map.toJson().dump(),
              R"({"UID":"a1","Ten":"Nước lau sàn","SoLuong":12,"DonGia":26.0,"Ngay":"2024-05-01T00:00:00.000"})");
    EXPECT_EQ(columnNames<SampleModel>(), map.keys());
}

TEST(Record, EmptyFieldsWriteNullAndAStrictFailureNamesTheKey)
{
    const auto m = SampleModel::fromMap({{"uid", "x"}});
    // Missing fields are written as null rather than left out, so a record gives the same columns
    // whatever it holds.
    EXPECT_EQ(m.toMap().toJson().dump(), R"({"UID":"x","Ten":null,"SoLuong":null,"DonGia":null,"Ngay":null})");

    EXPECT_THROW(SampleModel::fromMap({}), vx::FormatError); // uid required
    try {
        SampleModel::fromMap({{"uid", "x"}, {"DonGia", "abc"}});
        FAIL();
    } catch (const vx::FormatError &e) {
        EXPECT_TRUE(e.message().contains("DonGia")) << e.message().toStdString();
    }
}

TEST(Record, CaseTolerantLookUp)
{
    const auto a = readRecord<CaseModel>({{"TenSanPham", "Giấy"}, {"Counter", qlonglong(3)}});
    EXPECT_EQ(a.tenSanPham, QString("Giấy"));
    EXPECT_EQ(a.counter, 3);
    // The exact forms win over the key found by ignoring case, even when null.
    const auto b = readRecord<CaseModel>({{"tensanpham", QVariant()}, {"TENSANPHAM_X", "no"}, {"TenSanPham", "yes"}});
    // The key tensanpham is present but null, and that ends the search before the "yes" under
    // TenSanPham is used. TENSANPHAM_X differs by more than letter case, so it is no match.
    EXPECT_EQ(b.tenSanPham, std::nullopt);
}
