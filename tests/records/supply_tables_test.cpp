// Table operations of orders, customers, catalogue and warehouse.
#include <gtest/gtest.h>

#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

// Adds nothing to DbTest: the tests take the helper from db() and finish each of its tasks with
// run(). The exact row counts checked below hold only when a test starts with empty tables.
class SupplyTableOps : public DbTest {};

TEST_F(SupplyTableOps, OrderStatusBranchesCompletedLinesAndDeliveries)
{
    auto &h = db();
    const QVariantMap order = fixture("hotel_orders", "donhang");
    run(h.insert("donhang", ColumnMap::fromVariantMap(order)));
    // The id matches the inserted order, so this call alone changes a row.
    run(h.updateDonHangStatus("DH-2024-0001", "Duyệt"));
    run(h.updateDonHangStatus("DH-none", "Duyệt")); // nothing to change, no error
    // The whole record is compared, not just the status, so an update that touched another column,
    // or added a row for the unknown id, would fail here.
    QVariantMap expected = order;
    expected["trangThai"] = "Duyệt";
    EXPECT_EQ(run(h.getAllDonHang()), QList<DonHangModel>{DonHangModel::fromMap(expected)});

    // Goes through the generic insert, with branch and product as QVariant, so that a line can
    // hold a null there as well as an empty text.
    const auto line = [&](const char *uid, QVariant branch, const char *duyet, double qty, QVariant idHang) {
        run(h.insert("chitietdon", ColumnMap{{"uid", uid}, {"chiNhanh", branch}, {"duyet", duyet},
                                             {"soLuongYeuCau", qty}, {"idHang", idHang}}));
    };
    line("L1", "HN", "Hoàn thành", 2, "P-1");
    line("L2", QVariant(), "Hoàn thành", 1, QVariant()); // no product
    line("L3", "", "hoàn thành", 1, "P-1");             // other letter case
    line("L4", "SG", "Hoàn thành", 0, "P-1");            // no quantity
    line("L5", "HN", "Hoàn thành", 0.5, "P-2");
    // L2's null branch and L3's empty one are left out, and HN comes once though L1 and L5 both
    // carry it. L4 still counts for SG, because quantity plays no part in this list.
    EXPECT_EQ(run(h.getAllBranches()), (QStringList{"HN", "SG"}));
    QStringList completed;
    for (const auto &r : run(h.getCompletedOrderItems()))
        completed << r.value("uid").toString();
    // A completed line needs the exact status text, a product and a quantity above zero. L2, L3
    // and L4 each miss one of these; L5 passes with 0.5, so the quantity must not be cut to a
    // whole number.
    EXPECT_EQ(completed, (QStringList{"L1", "L5"}));
    EXPECT_EQ(run(h.getAllChiTietDon()).size(), 5);
    // Opened before the clear so that its message is caught.
    DbLog log;
    run(h.clearChiTietDonTable());
    EXPECT_TRUE(log.has("DBHelper: Cleared all records from chitietdon table."));
    run(h.clearDonHangTable());
    EXPECT_TRUE(run(h.getAllDonHang()).isEmpty());

    // Deliveries: keyless, newest first; both key forms reach the columns.
    run(h.insertGiaoHang(QVariantMap{{"uid", "G1"}, {"soPhieu", "S1"}, {"ngay", "2024-05-01"}, {"gio", "09:00"}}));
    // Repeats uid G1 with a later day: a second row is stored and the first one stays.
    run(h.insertGiaoHang(QVariantMap{{"UID", "G1"}, {"SoPhieu", "S1"}, {"Ngay", "2024-05-02"}, {"Gio", "08:00"}}));
    run(h.insertGiaoHang(QVariantMap{{"uid", "G2"}, {"soPhieu", "S1"}, {"ngay", "2024-05-02"}, {"gio", "17:45"}}));
    QStringList order2;
    for (const auto &r : run(h.getGiaoHangBySoPhieu("S1")))
        order2 << r.value("UID").toString() + "@" + r.value("Ngay").toString() + " " + r.value("Gio").toString();
    // The day decides first and the time only within a day: 17:45 precedes 08:00 on 2 May, and
    // 09:00 on 1 May comes last although it is later in the day than 08:00.
    EXPECT_EQ(order2, (QStringList{"G2@2024-05-02 17:45", "G1@2024-05-02 08:00", "G1@2024-05-01 09:00"}));

    // G2 stands on one row, whereas G1 stands on two, so the look-up after the update can only
    // show the row that was changed.
    auto g = *run(h.getGiaoHangByUID("G2"));
    EXPECT_EQ(g.gio, "17:45");
    g.ghiChu = "Đã ký nhận";
    run(h.updateGiaoHang(g));
    EXPECT_EQ(run(h.getGiaoHangByUID("G2"))->ghiChu, "Đã ký nhận");
    EXPECT_EQ(run(h.getGiaoHangByUID("G9")), std::nullopt);
}

TEST_F(SupplyTableOps, CustomersAreKeylessAndContactsMatchTheirCustomerExactly)
{
    auto &h = db();
    const auto kh = KhachHangModel::fromMap(fixture("customers", "KhachHang"));
    run(h.insertKhachHang(kh));
    // The same record again: with no key to collide on, both rows stay.
    run(h.insertKhachHang(kh));
    EXPECT_EQ(run(h.getAllKhachHang()).size(), 2);

    const QVariantMap contact = fixture("customers", "KhachHangContact");
    // Two exact owners, one in lower case and one null; only the exact two may be found for KH-1.
    for (const QVariant &owner : {QVariant("KH-1"), QVariant("kh-1"), QVariant(), QVariant("KH-1")}) {
        QVariantMap c = contact;
        c.insert("boPhan", owner);
        run(h.insertKhachHangContact(KhachHangContactModel::fromMap(c)));
    }
    EXPECT_EQ(run(h.getContactsByCustomerUid("KH-1")).size(), 2);
    EXPECT_TRUE(run(h.getContactsByCustomerUid("KH-9")).isEmpty());

    DbLog log;
    run(h.clearKhachHangTable());
    run(h.clearKhachHangContactTable());
    // Compares the complete log, so a clear that wrote any further line would fail too.
    EXPECT_EQ(log.lines(), (QStringList{"Cleared KhachHang table", "Cleared KhachHangContact table"}));
    EXPECT_TRUE(run(h.getAllKhachHangContact()).isEmpty());
}

TEST_F(SupplyTableOps, CatalogueListsLookUpsAndNormalising)
{
    auto &h = db();
    // Takes QVariant for sku, brand and name so that a product can lack them, which is not the
    // same as an empty text.
    const auto product = [&](const char *uid, QVariant sku, QVariant brand, QVariant name) {
        DSHangModel m = DSHangModel::fromMap({{"uid", uid}, {"sku", sku}, {"ThuongHieu", brand}, {"TenSanPham", name}});
        run(h.insertDSHang(m));
    };
    product("P1", "SKU-1", "mây", "Khăn");
    product("P2", "SKU-2", "Mây", "Gối");
    product("P3", QVariant(), "Ánh", "Chăn");
    product("P4", QVariant(), "", "Khăn");
    product("P5", QVariant(), QVariant(), QVariant());
    product("P6", QVariant(), "Mây", "Áo");
    // Bytes order: upper-case Latin, then lower-case, then accented.
    EXPECT_EQ(run(h.getAllBrands()), (QStringList{"Mây", "mây", "Ánh"}));
    // The brand is matched with its letter case, so P1 under "mây" is left out.
    EXPECT_EQ(run(h.getProductNamesByBrand("Mây")), (QStringList{"Gối", "Áo"}));
    // "Khăn" of P1 and P4 is listed once, and P5's null name is dropped.
    EXPECT_EQ(run(h.getAllProductNames()), (QStringList{"Chăn", "Gối", "Khăn", "Áo"}));
    {
        DbLog log; // a brand holding "%1" is printed as it is, the count after it
        EXPECT_TRUE(run(h.getProductNamesByBrand("Mây %1")).isEmpty());
        EXPECT_TRUE(log.has("Raw product results for brand Mây %1: 0 products")) << log.lines().join('\n').toStdString();
    }

    // Unlike the brand, the sku is found in any letter case: "sku-2" gives P2.
    EXPECT_EQ(run(h.getProductDetailsByMaHangID("sku-2"))->value("uid"), "P2");
    DbLog log;
    EXPECT_EQ(run(h.getProductDetailsByMaHangID("nothing")), std::nullopt);
    EXPECT_TRUE(log.has("uid: P1, sku: SKU-1, tenSanPham: Khăn"));
    // A miss logs a sample of three products, not all six, along with the total. The log was
    // opened after the successful look-up, so these lines come from the miss alone.
    EXPECT_EQ(log.lines().filter("uid: ").size(), 3);
    EXPECT_TRUE(log.has("Total products in database: 6"));

    // Same uid twice: the look-up gives the first, the update changes both.
    product("P1", "SKU-1b", "Mây", "Khăn mới");
    EXPECT_EQ(run(h.getDSHangByUID("P1"))->sku, "SKU-1");
    auto p1 = *run(h.getDSHangByUID("P1"));
    p1.moTa = "Đã sửa";
    // The result is the number of rows changed, here both rows of P1.
    EXPECT_EQ(run(h.updateDSHang(p1)), 2);
    EXPECT_EQ(run(h.getAllProducts()).size(), 7);

    // Keys in another letter case are brought to the field names, while the values stay as they
    // are.
    const QVariantMap normal = h.normalizeProductFields({{"UID", "X"}, {"tensanpham", "Khăn"}, {"Counter", 3}});
    EXPECT_EQ(normal, (QVariantMap{{"uid", "X"}, {"tenSanPham", "Khăn"}, {"counter", 3}}));
    EXPECT_TRUE(h.normalizeProductFields({}).isEmpty());

    // All seven rows read here, so the empty list further down is due to the added row.
    EXPECT_EQ(run(h.getAllDSHang()).size(), 7);
    // A TEXT column turns a number into text; a blob stays a blob.
    run(h.insert("dshang", ColumnMap{{"uid", "BAD"}, {"sku", QByteArray("\x01")}}));
    // Drops the earlier lines, so the single error counted below belongs to the next read.
    log.clear();
    EXPECT_TRUE(run(h.getAllDSHang()).isEmpty()); // one unreadable row empties the list
    EXPECT_EQ(log.lines().filter("Error getting all DSHang: ").size(), 1);
    run(h.clearDSHangTable());
    // An empty getAllDSHang would prove nothing, since a failed read is empty too; another method
    // checks the clear.
    EXPECT_TRUE(run(h.getAllProducts()).isEmpty());
}

TEST_F(SupplyTableOps, WarehouseLookUpsUpdatesAndTransactions)
{
    auto &h = db();
    run(h.insertKho(KhoModel{"K1", "Kho một", std::nullopt}));
    run(h.insertKho(KhoModel{"K1", "Kho một (bản 2)", std::nullopt}));
    EXPECT_EQ(run(h.getKhoById("K1"))->tenKho, "Kho một");
    run(h.updateKho(KhoModel{"K1", "Kho chính", "Số 1"}));
    // Counted in SQL because getKhoById gives just the first of the two K1 rows, and the update
    // has to reach both.
    EXPECT_EQ(select("SELECT COUNT(*) AS n FROM kho WHERE tenKho = 'Kho chính'").first().value("n"), 2);
    // A record without an id matches no row; it must neither rename every warehouse nor add one.
    run(h.updateKho(KhoModel{std::nullopt, "Không đổi", std::nullopt}));
    EXPECT_EQ(run(h.getAllKho()).size(), 2);
    EXPECT_EQ(select("SELECT COUNT(*) AS n FROM kho WHERE tenKho = 'Không đổi'").first().value("n"), 0);

    // The quantity is optional so that a batch with no known quantity can be stored.
    const auto batch = [&](const char *id, std::optional<double> qty) {
        LoHangModel b;
        b.loHangID = id;
        b.maHangID = "P1";
        b.khoHangID = "K1";
        b.soLuongHienTai = qty;
        run(h.insertLoHang(b));
    };
    batch("B1", 5);
    batch("B2", 0);
    batch("B3", -1);
    batch("B4", std::nullopt);
    // Only batches with stock above zero are given: B1 with 5, but not 0, -1 or null. The next
    // method applies no such limit and gives all four.
    EXPECT_EQ(run(h.getLoHangByMaHangAndKho("P1", "K1")).size(), 1);
    EXPECT_EQ(run(h.getLoHangForProduct("P1", "K1")).size(), 4);
    // Batch ids are matched with their letter case, unlike the sku.
    EXPECT_EQ(run(h.getLoHangById("b1")), std::nullopt);
    auto b1 = *run(h.getLoHangById("B1"));
    b1.soLuongHienTai = 2.5;
    run(h.updateLoHang(b1));
    EXPECT_EQ(run(h.getLoHangById("B1"))->soLuongHienTai, 2.5);

    const auto tx = [&](const char *id, const char *batchId, const char *day, const char *time) {
        run(h.insertGiaoDichKho(GiaoDichKhoModel::fromMap(
            {{"giaoDichID", id}, {"loHangID", batchId}, {"ngay", day}, {"gio", time}, {"soLuong", 1}})));
    };
    tx("T1", "B1", "2024-05-01", "09:00:00");
    tx("T2", "B2", "2024-05-02", "08:00:00");
    tx("T3", "B1", "2024-05-02", "16:00:00");
    tx("T4", "B3", "2024-05-03", "07:00:00");
    QStringList ids;
    for (const auto &t : run(h.getTransactionsByBatchIds({"B1", "B2"})))
        ids << *t.giaoDichID;
    // Newest first over both batches: T3 at 16:00 and T2 at 08:00 on 2 May, then T1 from the day
    // before. T4 belongs to B3, which was not asked for.
    EXPECT_EQ(ids, (QStringList{"T3", "T2", "T1"}));
    // No ids means no transactions, not all of them.
    EXPECT_TRUE(run(h.getTransactionsByBatchIds({})).isEmpty());
    auto t1 = *run(h.getGiaoDichKhoById("T1"));
    t1.ghiChu = "Sửa";
    run(h.updateGiaoDichKho(t1));
    EXPECT_EQ(run(h.getGiaoDichKhoById("T1"))->ghiChu, "Sửa");
    // Still four, so the update changed T1 in place.
    EXPECT_EQ(run(h.getAllGiaoDichKho()).size(), 4);

    run(h.insertTonKho(TonKhoModel::fromMap({{"tonKhoID", "S1"}, {"soLuongHienTai", 3}})));
    auto s1 = *run(h.getTonKhoById("S1"));
    s1.soLuongDuTru = 1;
    run(h.updateTonKho(s1));
    EXPECT_EQ(run(h.getAllTonKho()).first().soLuongDuTru, 1.0);
    EXPECT_EQ(run(h.getAllStockLevels()).first().size(), 6);

    // An empty table counts as 0.
    EXPECT_EQ(run(h.getKhuVucKhoCount()), 0);
    EXPECT_EQ(run(h.getKhuVucKhoChiTietCount()), 0);
    run(h.insert("khuvuckho", ColumnMap{{"khuVucKhoID", "A1"}, {"khoHangID", "K1"}}));
    // Written through the generic insert, since the model could not carry a text in this field.
    run(h.insert("khuvuckhochitiet", ColumnMap{{"chiTietID", "L1"}, {"dungTich", "60%"}}));
    EXPECT_EQ(run(h.getKhuVucKhoCount()), 1);
    DbLog log;
    EXPECT_EQ(run(h.getKhuVucKhoChiTietByChiTietID("L1")), std::nullopt); // a text fill level fails the read
    // A failed read gives the same empty result as an unknown id; only this log line tells them
    // apart.
    EXPECT_EQ(log.lines().filter("Error getting KhuVucKhoChiTiet by chiTietID L1: ").size(), 1);
    run(h.clearKhuVucKhoChiTietTable());
    run(h.clearKhuVucKhoTable());
    run(h.clearLoHangTable());
    EXPECT_TRUE(log.has("Cleared KhuVucKhoChiTiet table"));
    // The clear methods word their messages differently, so each text is matched as its own method
    // writes it.
    EXPECT_TRUE(log.has("DBHelper: Cleared all records from lohang table."));
    EXPECT_TRUE(run(h.getAllLoHang()).isEmpty());
}
