// The full batch view, read once per table, against the per-batch look-ups
// it replaced; and the product search over it.
#include <QPushButton>

#include "data/record_rules.h"
#include "data/tables/table_support.h"
#include "hotel/warehouse/hs_kho2tim.h"
#include "warehouse_fixture.h"

namespace vx::test {
namespace {

using data::BatchInfo;
using data::ColumnMap;
using data::LoHangModel;

// The view one batch at a time: the catalogue look-up and the location
// statement per batch, as the view worked before.
QList<BatchInfo> perBatchView(const QString &kho)
{
    // Kept as the yardstick for the joined view: it asks the database again for every batch, so
    // its answers do not depend on any joining in memory.
    auto &db = data::DBHelper::instance();
    QList<BatchInfo> out;
    for (const LoHangModel &batch : run(db.getLoHangByKhoID(kho))) {
        QVariantMap product;
        // A batch without an item code is looked up with an empty string, not skipped. That is how
        // B3 ends up with the catalogue row whose uid is empty.
        if (const auto found = run(db.getProductDetailsByMaHangID(batch.maHangID.value_or(QString()))))
            product = db.normalizeProductFields(*found);
        else
            product = { { "tenSanPham", data::ops::optText(batch.maHangID) }, { "thuongHieu", "Không xác định" }, { "donVi", "" },
                { "phanLoai1", "" }, { "xuatXu", "" }, { "moTa", "" } };
        // This text stands unless a location row with at least one filled part replaces it below.
        // A batch without a location keeps the bare prefix "Khu vực: ".
        QString location = QStringLiteral("Khu vực: ") + batch.khuVucKhoID.value_or(QString());
        if (batch.khuVucKhoID) {
            // Only the first row is read further down, so of the two VT-1 rows the one in KV-A
            // decides.
            const auto rows = run(db.rawQuery("SELECT * FROM KhuVucKhoChiTiet WHERE chiTietID = ?", { *batch.khuVucKhoID }));
            if (!rows.isEmpty()) {
                QStringList parts;
                int i = 0;
                // The order of the keys is the order of the parts in the text, and positions 3 and
                // 4 carry a label. T1, blank, K2, 3, null becomes "T1, K2, Tầng kệ: 3".
                for (const char *key : { "tang", "phong", "ke", "tangKe", "gio" }) {
                    const QVariant v = rows.first().value(key);
                    if (data::ops::hasText(v))
                        parts << (i == 3 ? "Tầng kệ: " : i == 4 ? "Giỏ: " : "") + data::value::textForm(v);
                    // Counts blank columns too, so a label stays tied to its column and not to the
                    // number of parts written so far.
                    ++i;
                }
                if (!parts.isEmpty())
                    location = parts.join(", ");
            }
        }
        out.append(BatchInfo { batch, product, location });
    }
    return out;
}

// Seeds catalogue rows, locations and batches whose codes clash on purpose: by letter case, by
// duplicate ids, and by one row's sku being another row's uid. The tests run the joined view over
// them.
class FullBatchView : public MapTest {
protected:
    // The insertion order matters: the "first row wins" cases depend on it, and the tests address
    // the batches of HN by position.
    void seed()
    {
        auto &h = db();
        const auto goods = [&](QVariant uid, QVariant sku, QVariant code, const char *name, QVariant brand = "Hoa Sen") {
            run(h.insert("dshang", ColumnMap { { "uid", uid }, { "sku", sku }, { "MaNhapKho", code }, { "TenSanPham", name },
                                       { "ThuongHieu", brand }, { "DonVi", "Cái" }, { "MoTa", QString("Mô tả " + QString(name)) },
                                       { "HangTieuHao", 1 }, { "DungTich", "" } }));
        };
        goods("P-1", "SKU-A", "NK-1", "Khăn tắm");
        goods("p-dup", "X-1", "NK-2", "Bản đầu");    // uid in other case: the first row wins
        goods("P-DUP", "X-2", "NK-3", "Bản sau");
        goods("", "EMPTY", QVariant(), "Không mã");   // an empty uid: found by a batch without an item code
        goods(QVariant(), "Sku-Đ", "NK-Đ", "Chữ Đ", QVariant()); // LOWER folds ASCII only
        goods("Q-9", "q-9-sku", "nk-9", "Mã nhập");   // MaNhapKho matches exactly only
        goods("SKU-A", "Z", QVariant(), "Trùng mã");  // another row's sku as uid: the earlier row wins
        const auto place = [&](const char *id, const char *area, QVariant tang, QVariant phong, QVariant ke, QVariant tangKe, QVariant gio) {
            run(h.insert("khuvuckhochitiet", ColumnMap { { "chiTietID", id }, { "khuVucKhoID", area }, { "tang", tang }, { "phong", phong },
                                                 { "ke", ke }, { "tangKe", tangKe }, { "gio", gio } }));
        };
        place("VT-1", "KV-A", "T1", "", "K2", "3", QVariant());
        place("VT-0", "KV-A", "", QVariant(), "", QVariant(), QVariant());
        place("VT-1", "KV-B", "T9", "P9", "K9", "9", "9"); // the same id again: the first row wins
        place("VT-2", "KV-B", QVariant(), "P2", QVariant(), QVariant(), "G4");
        // The status follows from the quantity, so a batch of 0 is stored as "Hết hàng". Such
        // batches must still appear in the view, as B2 and B3 do.
        const auto batch = [&](const char *id, QVariant item, const char *kho, double qty, QVariant where) {
            run(h.insert("lohang", ColumnMap { { "loHangID", id }, { "maHangID", item }, { "khoHangID", kho }, { "soLuongHienTai", qty },
                                       { "soLuongBanDau", 10.0 }, { "trangThai", qty > 0 ? "Còn hàng" : "Hết hàng" },
                                       { "ngayNhap", "2026-03-01" }, { "khuVucKhoID", where } }));
        };
        // "sku-a" fits the sku of the first catalogue row and the uid of the last one when case is
        // ignored. The earlier row, "Khăn tắm", has to win.
        batch("B1", "sku-a", "HN", 5, "VT-1");
        batch("B2", "P-DUP", "HN", 0, "VT-0");
        batch("B3", QVariant(), "HN", 0, QVariant());
        batch("B4", "SKU-Đ", "HN", 2, "KV-A");     // an area id; Đ stays Đ on both sides: found
        batch("B5", "sku-đ", "HN", 2, "VT-2");     // đ is not Đ for LOWER: missing
        batch("B6", "NK-9", "HN", 1, "VT-9");      // not MaNhapKho "nk-9": missing, nowhere
        batch("B7", "nk-9", "HN", 1, "KV-B");
        batch("B1", "NK-1", "HN", 4, "VT-2");      // the same batch id again
        batch("S1", "P-1", "SG", 0, "VT-1");
        batch("S2", "HANG-LA", "SG", 3, QVariant());
    }
};

TEST_F(FullBatchView, GivesWhatThePerBatchLookUpsGaveInEveryWarehouse)
{
    seed();
    // Includes a warehouse that no batch names and an empty id, so both views must also agree when
    // there is nothing ordinary to find.
    for (const QString kho : { "HN", "SG", "NONE", "" }) {
        const QList<BatchInfo> expected = perBatchView(kho);
        EXPECT_EQ(run(db().getFullBatchesInfo(kho)), expected) << kho.toStdString();
    }
    // Fixed texts are checked as well, since the comparison above would also pass if both views
    // were wrong in the same way.
    const QList<BatchInfo> hn = run(db().getFullBatchesInfo("HN"));
    ASSERT_EQ(hn.size(), 8);
    const auto name = [&](int i) { return hn[i].product.value("tenSanPham"); };
    EXPECT_EQ(name(0), "Khăn tắm");
    EXPECT_EQ(hn[0].location, "T1, K2, Tầng kệ: 3");
    EXPECT_EQ(name(1), "Bản đầu");
    // VT-0 has a row, but all its parts are blank, so the text falls back to the id.
    EXPECT_EQ(hn[1].location, "Khu vực: VT-0");
    EXPECT_EQ(name(2), "Không mã");
    EXPECT_EQ(hn[2].location, "Khu vực: ");
    EXPECT_EQ(name(3), "Chữ Đ");
    EXPECT_EQ(hn[3].location, "Khu vực: KV-A");
    // Without a catalogue row the batch's own item code serves as the product name.
    EXPECT_EQ(name(4), "sku-đ");
    EXPECT_EQ(hn[4].product.value("thuongHieu"), "Không xác định");
    EXPECT_EQ(hn[4].location, "P2, Giỏ: G4");
    EXPECT_EQ(name(5), "NK-9");
    EXPECT_EQ(name(6), "Mã nhập");
    EXPECT_EQ(name(7), "Khăn tắm");
    // The second batch stored as B1 keeps its own quantity, 4 and not 5: equal batch ids are not
    // merged.
    EXPECT_EQ(hn[7].batch.soLuongHienTai, 4);
    // A product that was found carries the full set of normalised fields, not just the six of the
    // fallback.
    EXPECT_EQ(hn[0].product.size(), 26);
}

TEST_F(FullBatchView, TracesOnlyTheBatchesThatMissSomethingAndSumsUpTheRest)
{
    seed();
    DbLog log;
    // Off by default: only the summary lines.
    run(db().getFullBatchesInfo("HN"));
    // B5 and B6 have no product, which leaves 6. Locations count only when they give a text: both
    // B1 batches and B5. B2's row has no filled part, so it is left out.
    EXPECT_TRUE(log.has("Joined 8 batches: 6 with a catalogue product, 3 with a location record"));
    EXPECT_TRUE(log.matching("--- Processing batch:").isEmpty());
    EXPECT_TRUE(log.matching("No location record found").isEmpty());

    // Without this the summary lines of the first run could satisfy the checks on the second.
    log.clear();
    const LoggingRule traced("vx.db.batches.info=true");
    run(db().getFullBatchesInfo("HN"));
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("KhuVucKhoChiTiet record count: 4"));
    EXPECT_TRUE(lines.contains("Found 8 batches in warehouse HN"));
    // Neither batch called B1 misses anything, so even with tracing on the id must not show up
    // here.
    EXPECT_FALSE(lines.contains("--- Processing batch: B1 ---"));
    // A location id that is no chiTietID is tried as an area id: KV-B has two rows, VT-9 none.
    for (const char *line : { "--- Processing batch: B2 ---", "No location parts found in record", "--- Processing batch: B5 ---",
             "No product found for maHangID: sku-đ", "No location record found for khuVucKhoID: KV-B", "Lowercase query result count: 2",
             "No location record found for khuVucKhoID: VT-9", "Lowercase query result count: 0",
             "Joined 8 batches: 6 with a catalogue product, 3 with a location record" })
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    // The area match is only traced. The location text of B4 stays "Khu vực: KV-A", as the first
    // test shows.
    EXPECT_EQ(log.matching("Found location record with lowercase table name: {").size(), 2); // B4 and B7
}

TEST_F(FullBatchView, TheProductSearchFindsTheSameBatchesAndTexts)
{
    seed();
    warehouse::ProductSearchScreen search(db(), QStringLiteral("HN"));
    // The screen is busy with its own loading at first; a search started before that ends would
    // not be the one under test.
    ASSERT_TRUE(waitUntil([&] { return !search.isBusy(); }));
    const QList<BatchInfo> expected = perBatchView("HN");
    run(search.searchProducts());
    ASSERT_EQ(search.results(), expected);
    search.setFreeText("sku");
    run(search.searchProducts());
    QStringList ids;
    for (const BatchInfo &r : search.results())
        ids << r.batch.loHangID.value_or("");
    // The catalogue sku is not searched: B7 is left out although its product has the sku
    // "q-9-sku", and so is the second B1, stored under NK-1.
    EXPECT_EQ(ids, (QStringList { "B1", "B4", "B5" })); // by their item codes
    // Position 2 is B5, which has no catalogue row, so the card is built from the fallback
    // product.
    const warehouse::SearchResultCard card = warehouse::searchResultCard(search.results().at(2));
    EXPECT_EQ(card.name, "sku-đ");
    EXPECT_EQ(card.brand, "🏢 Không xác định");
    EXPECT_EQ(card.location, "📍 P2, Giỏ: G4");
    // The fallback product has an empty unit, which leaves the space after the number at the end.
    EXPECT_EQ(card.quantity, "📋 SL: 2 ");
}

} // namespace
} // namespace vx::test
