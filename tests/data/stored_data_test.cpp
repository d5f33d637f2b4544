#include "core/errors.h"
#include "data/db_helper.h"
#include "data/models/hotel_orders_models.h"
#include "data/record.h"
#include "support/db_test_support.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;
using vx::data::GiaoHangModel;

// What the connection and the records do with what they store and reuse.
class StoredData : public DbTest { };

// Each update has SQL text of its own, so the batch prepares far more
// statements than the connection keeps; the insert statement that the batch
// reuses between them must survive the cache dropping its entries.
TEST_F(StoredData, ABatchOutlastingTheCacheKeepsItsInsertStatement)
{
    auto &h = DBHelper::instance();
    constexpr int pairs = 260;
    static_assert(pairs > vx::sqlite::Database::kCacheLimit);
    vx::data::Batch batch;
    for (int i = 1; i <= pairs; ++i) {
        batch.insert("Coin",
            ColumnMap {
                { "uid", QString("c%1").arg(i) }, { "nguoiDung", "an" }, { "soLuong", i } });
        batch.rawExecute(
            QString("UPDATE Coin SET tongTien = soLuong * 1000 + %1 WHERE uid = ?").arg(i),
            { QString("c%1").arg(i) });
    }
    run(h.commitBatch(std::move(batch)));

    const auto rows = run(h.rawQuery("SELECT uid, soLuong, tongTien FROM Coin ORDER BY soLuong"));
    ASSERT_EQ(rows.size(), pairs);
    for (int i = 1; i <= pairs; ++i) {
        const QVariantMap &row = rows[i - 1];
        ASSERT_EQ(row.value("uid").toString(), QString("c%1").arg(i));
        ASSERT_EQ(row.value("tongTien").toLongLong(), i * 1000 + i);
    }
}

// SQLite keeps digit-only text in DATE and TIME columns as a number; read
// back, such a row must still give its text fields.
TEST_F(StoredData, DigitOnlyDatesAndTimesReadBackAsText)
{
    auto &h = DBHelper::instance();
    run(h.insertGiaoHang(QVariantMap { { "UID", "g1" }, { "SoPhieu", "P1" }, { "Ngay", "20240501" },
        { "Gio", "0730" }, { "GhiChu", "Giao tận nơi" } }));
    // What the table hands back: numbers.
    const auto raw = run(h.rawQuery("SELECT Ngay, Gio FROM giaohang WHERE UID = 'g1'"));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_EQ(raw[0].value("Gio").metaType().id(), QMetaType::LongLong);

    const std::optional<GiaoHangModel> found = run(h.getGiaoHangByUID("g1"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ngay, "20240501");
    EXPECT_EQ(found->gio, "730"); // the leading zero is gone in the table itself
    EXPECT_EQ(found->ghiChu, "Giao tận nơi");
    EXPECT_EQ(found->soPhieu, "P1");

    // A backend object is read as strictly as before: a number is no text.
    EXPECT_THROW(
        GiaoHangModel::fromMap(QVariantMap { { "uid", "g2" }, { "gio", 730 } }), vx::FormatError);
    // Only numeric-affinity columns read by text fields change.
    const QVariantMap row { { "UID", 5 }, { "Gio", 730 }, { "Extra", 1 } };
    const QVariantMap mended = vx::data::storedRowForRecord<GiaoHangModel>(row, "giaohang");
    EXPECT_EQ(mended.value("Gio"), QVariant(QString("730")));
    EXPECT_EQ(mended.value("UID"), QVariant(5)); // VARCHAR: SQLite would have kept text
    EXPECT_EQ(mended.value("Extra"), QVariant(1));
}

TEST(StoredRowAffinity, FollowsSqliteRules)
{
    const struct {
        const char *type;
        bool numeric;
    } cases[] = { { "DATE", true }, { "TIME", true }, { "DATETIME", true },
        { "DECIMAL(10,2)", true }, { "INT", true }, { "real", true }, { "VARCHAR(100)", false },
        { "TEXT", false }, { "BLOB", false }, { "", false }, { "CHARINT", true } };
    for (const auto &c : cases)
        EXPECT_EQ(vx::data::hasNumericAffinity(c.type), c.numeric) << c.type;
    EXPECT_EQ(vx::data::declaredColumnTypes("GIAOHANG").value("gio"), "TIME");
}
