// Warehouse batch views over a small warehouse and catalogue.
#include <gtest/gtest.h>

#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

namespace {

// Fills products, locations and batches so that each lookup has a hit and a miss. KHO-NT holds
// four batches, KHO-HN one, and KHO-NONE none.
class WarehouseBatchViews : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        auto &h = db();
        run(h.insert("dshang", ColumnMap{{"uid", "P-1"},
                                         {"sku", "SKU-KT01"},
                                         {"MaNhapKho", "NK-001"},
                                         {"TenSanPham", "Khăn tắm"},
                                         {"ThuongHieu", "Mây Trắng"},
                                         {"PhanLoai1", "Đồ vải"},
                                         {"DonVi", "Cái"},
                                         {"HangTieuHao", 1}}));
        // Has neither brand nor categories; it is the product of C1, the batch outside KHO-NT.
        run(h.insert("dshang", ColumnMap{{"uid", "P-2"}, {"sku", "SKU-XP"}, {"MaNhapKho", "NK-XP"},
                                         {"TenSanPham", "Xà phòng"}}));
        // Locations of area KV-A: one with floor, shelf and shelf level; one all empty.
        run(h.insert("khuvuckhochitiet", ColumnMap{{"chiTietID", "VT-A1"}, {"khuVucKhoID", "KV-A"}, {"tang", "T1"},
                                                   {"phong", ""}, {"ke", "K2"}, {"tangKe", "3"}, {"gio", QVariant()}}));
        run(h.insert("khuvuckhochitiet", ColumnMap{{"chiTietID", "VT-A0"}, {"khuVucKhoID", "KV-A"}, {"tang", ""},
                                                   {"phong", QVariant()}, {"ke", ""}}));
        // Adds a batch to KHO-NT. Product and place are QVariants so that a batch can be stored
        // with neither.
        const auto batch = [&](const char *id, QVariant product, QVariant place, const char *day) {
            run(h.insert("lohang", ColumnMap{{"loHangID", id},
                                             {"soLuongHienTai", 5.0},
                                             {"ngayNhap", day},
                                             {"maHangID", product},
                                             {"khoHangID", "KHO-NT"},
                                             {"khuVucKhoID", place}}));
        };
        batch("B1", "sku-kt01", "VT-A1", "2024-04-01"); // sku in other case, a location id
        batch("B2", "X-9", "KV-A", "2024-05-01");        // unknown product, an area id
        batch("B3", QVariant(), QVariant(), "2024-03-01"); // neither
        batch("B1", "nk-001", "VT-A0", "2024-04-15");    // same id again; MaNhapKho in other case
        // A batch of another warehouse, which the KHO-NT views must leave out; it has no day,
        // quantity or place.
        run(h.insert("lohang", ColumnMap{{"loHangID", "C1"}, {"khoHangID", "KHO-HN"}, {"maHangID", "P-2"}}));
    }
};

// The product map expected when no product matches: the batch's own maHangID stands in as the
// name, even when it is null, and the map has six entries instead of the 26 of a product that was
// found.
QVariantMap defaultProduct(QVariant name)
{
    return {{"tenSanPham", name}, {"thuongHieu", "Không xác định"}, {"donVi", ""},
            {"phanLoai1", ""},    {"xuatXu", ""},                  {"moTa", ""}};
}

} // namespace

// The rows come back in the order SetUp inserted them, not by day, so rows[0] to rows[3] are B1,
// B2, B3 and the second B1.
TEST_F(WarehouseBatchViews, FullBatchInfoJoinsProductAndLocation)
{
    DbLog log;
    // Turns on the info lines of vx.db.batches, which the log checks below read.
    const LoggingRule traced("vx.db.batches.info=true");
    const auto rows = run(db().getFullBatchesInfo("KHO-NT"));
    ASSERT_EQ(rows.size(), 4);

    EXPECT_EQ(rows[0].batch.loHangID, "B1");
    EXPECT_EQ(rows[0].product.value("tenSanPham"), "Khăn tắm");
    EXPECT_EQ(rows[0].product.value("uid"), "P-1");
    EXPECT_EQ(rows[0].product.value("hangTieuHao"), 1); // the stored integer
    EXPECT_EQ(rows[0].product.size(), 26);
    // The empty phong and the null gio are left out of the text; only tangKe gets a label.
    EXPECT_EQ(rows[0].location, "T1, K2, Tầng kệ: 3");

    // X-9 matches no product, so the name shown is the id itself.
    EXPECT_EQ(rows[1].product, defaultProduct("X-9"));
    EXPECT_EQ(rows[1].location, "Khu vực: KV-A"); // an area id is no location id
    EXPECT_TRUE(log.has("No location record found for khuVucKhoID: KV-A"));
    EXPECT_TRUE(log.has("Lowercase query result count: 2"));

    EXPECT_EQ(rows[2].product, defaultProduct(QVariant()));
    // With a null place the label stays and nothing follows it.
    EXPECT_EQ(rows[2].location, "Khu vực: ");

    EXPECT_EQ(rows[3].batch.loHangID, "B1");
    // The sku matched in another case for rows[0], but nk-001 does not find the stored NK-001.
    EXPECT_EQ(rows[3].product, defaultProduct("nk-001")); // MaNhapKho matches exactly only
    // VT-A0 is a known location, but all its parts are empty or null, so the text falls back to
    // its id.
    EXPECT_EQ(rows[3].location, "Khu vực: VT-A0");
    EXPECT_TRUE(log.has("No location parts found in record"));

    EXPECT_TRUE(log.has("KhuVucKhoChiTiet table exists: true"));
    EXPECT_TRUE(log.has("KhuVucKhoChiTiet record count: 2"));
    EXPECT_TRUE(log.has("Found 4 batches in warehouse KHO-NT"));
}

TEST_F(WarehouseBatchViews, WarehousesWithoutBatchesGiveEmptyLists)
{
    DbLog log;
    EXPECT_TRUE(run(db().getFullBatchesInfo("KHO-NONE")).isEmpty());
    EXPECT_TRUE(log.has("KhuVucKhoChiTiet table exists: true"));
    // Drops the first call's lines so that the checks below see only those of the second.
    log.clear();
    EXPECT_TRUE(run(db().getAllLoHangByKhoID("KHO-NONE")).isEmpty());
    EXPECT_TRUE(log.has("Sample LoHang records:"));
    // Five is the whole lohang table, KHO-HN's batch included: the sample is not limited to the
    // warehouse asked for.
    EXPECT_EQ(log.lines().filter(QRegularExpression("^  Record: ")).size(), 5);
}

// One batch whose quantity cannot be read empties the whole result, the four good batches
// included.
TEST_F(WarehouseBatchViews, BatchesNewestFirstAndUnreadableBatchesEmptyTheViews)
{
    QStringList days;
    for (const auto &b : run(db().getAllLoHangByKhoID("KHO-NT")))
        days << *b.ngayNhap;
    // Differs from the insertion order, where the batch of 2024-05-01 came second.
    EXPECT_EQ(days, (QStringList{"2024-05-01", "2024-04-15", "2024-04-01", "2024-03-01"}));
    EXPECT_EQ(run(db().getLoHangByKhoID("KHO-NT")).size(), 4);

    // SQLite keeps text that it cannot convert to a number, so the insert succeeds and the failure
    // shows only on reading.
    run(db().insert("lohang", ColumnMap{{"loHangID", "BAD"}, {"khoHangID", "KHO-NT"}, {"soLuongHienTai", "nhiều"}}));
    DbLog log;
    EXPECT_TRUE(run(db().getAllLoHangByKhoID("KHO-NT")).isEmpty());
    EXPECT_EQ(log.lines().filter("Error creating LoHangModel from record").size(), 1);
    EXPECT_TRUE(run(db().getLoHangByKhoID("KHO-NT")).isEmpty());
    EXPECT_TRUE(run(db().getFullBatchesInfo("KHO-NT")).isEmpty());
}

TEST_F(WarehouseBatchViews, LocationsOfAnAreaMatchItsIdExactly)
{
    EXPECT_EQ(run(db().getKhuVucKhoChiTietByKhuVucKhoID("KV-A")).size(), 2);
    DbLog log;
    // The id in another case finds nothing, but the empty result starts a diagnosis that logs the
    // stored spelling.
    EXPECT_TRUE(run(db().getKhuVucKhoChiTietByKhuVucKhoID("kv-a")).isEmpty());
    EXPECT_TRUE(log.has("======= DIAGNOSING MISSING KHUVUCKHOID: kv-a ======="));
    EXPECT_TRUE(log.has("Found 0 records in KhuVucKhoChiTiet with khuVucKhoID = kv-a"));
    EXPECT_TRUE(log.has("Found 2 records with case-insensitive match"));
    EXPECT_TRUE(log.has("Case-sensitive ID in database: KV-A"));
    EXPECT_TRUE(log.has("======= END DIAGNOSIS ======="));

    // This lookup compares the batch's own khuVucKhoID, which holds VT-A1 only for the first B1.
    EXPECT_EQ(run(db().getLoHangByKhuVucKhoID("VT-A1")).size(), 1);
    EXPECT_TRUE(log.has("Found 1 lô hàng for khuVucKhoID: VT-A1"));
}
