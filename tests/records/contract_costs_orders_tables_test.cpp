/*
 * Checks the contract cost tables and the order tables through their database operations. Four
 * cost tables share one templated routine, which receives each table's operations as member
 * pointers; three more get a shorter check of their own columns. The order tests cover date ranges
 * and filters, generic inserts and updates, and the different ways in which a repeated key is
 * treated. Several tests also read the log, since its lines are part of what is expected.
 */
#include "core/errors.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::test;
using namespace vx::data;

namespace {

// One cost table's operations, so the seven are checked by one routine.
template<class M>
struct CostOps {
    const char *table;
    // The pointers are to members of ContractCostsTables but are called on a DBHelper, which works
    // because DBHelper derives from it.
    QCoro::Task<> (ContractCostsTables::*batchInsert)(QList<M>);
    QCoro::Task<> (ContractCostsTables::*clear)();
    QCoro::Task<> (ContractCostsTables::*replace)(QVariantList);
    QCoro::Task<QList<M>> (ContractCostsTables::*byContract)(QString);
    // insert and update have the same type, so swapping them in a table's list would still
    // compile. The lists below are filled by position and must follow this order.
    QCoro::Task<qint64> (ContractCostsTables::*insert)(M);
    QCoro::Task<qint64> (ContractCostsTables::*update)(M);
    QCoro::Task<qint64> (ContractCostsTables::*remove)(QString);
};

// Runs one table through its whole life: insert, look up, update, delete, replace and clear. The
// steps build on each other, and the expected counts depend on the rows left by the step before.
// The trace names the table in a failure, as the line numbers are the same for each.
template<class M>
void exercise(DBHelper &db, const CostOps<M> &ops, const QString &amountKey)
{
    const QString table = QString::fromLatin1(ops.table);
    SCOPED_TRACE(ops.table);
    DbLog log;
    // Just the keys and the month are set. The amount is left unset on purpose, for the null check
    // further down.
    M line;
    line.uid = "u1";
    line.hopDongID = "hd1";
    line.thang = "2024-05";
    // A second contract's row, which the update and delete of u1 must leave alone. It is also the
    // row that shows whether a failed download changed the table.
    M other = line;
    other.uid = "u2";
    other.hopDongID = "hd2";

    run((db.*ops.batchInsert)({line, other}));
    EXPECT_TRUE(log.has(QStringLiteral("Batch inserted 2 %1 records").arg(table)));
    run((db.*ops.insert)(line)); // no key: a second row with u1
    EXPECT_EQ(run((db.*ops.byContract)("hd1")).size(), 2);
    EXPECT_TRUE(run((db.*ops.byContract)("none")).isEmpty());

    // The amount is null: written and read back as null.
    const auto back = run((db.*ops.byContract)("hd2"));
    ASSERT_EQ(back.size(), 1);
    EXPECT_TRUE(value::isNull(back.first().toMap().value(amountKey)));

    // The update finds its rows by uid, so both copies of u1 change and the result is 2. An
    // unknown uid changes nothing and gives 0.
    M changed = line;
    changed.maKinhDoanh = "KD9";
    EXPECT_EQ(run((db.*ops.update)(changed)), 2);
    for (const M &m : run((db.*ops.byContract)("hd1")))
        EXPECT_EQ(m.maKinhDoanh, "KD9");
    M unknown = line;
    unknown.uid = "u404";
    EXPECT_EQ(run((db.*ops.update)(unknown)), 0);
    EXPECT_EQ(run((db.*ops.remove)("u404")), 0);
    // Both u1 rows go, which leaves u2 under hd2 as the one row in the table.
    EXPECT_EQ(run((db.*ops.remove)("u1")), 2);

    // A download that fails in its conversion leaves the rows there.
    const QVariantList bad{QVariantMap{{"uid", "n1"}}, QVariantMap{{"uid", "n2"}, {"soLuong", "2"}}};
    // The first row, n1, converts, but the second has its quantity as text and fails. The row
    // under hd2 must still be there, so a replacement may not lose the old rows because of a bad
    // download.
    EXPECT_THROW(run((db.*ops.replace)(bad)), vx::FormatError);
    EXPECT_EQ(run((db.*ops.byContract)("hd2")).size(), 1);
    // Downloaded rows use keys such as "soLuong", while toMap gives the column name "SoLuong". The
    // integer 2 is accepted and becomes the decimal 2.0.
    run((db.*ops.replace)({QVariantMap{{"uid", "n1"}, {"hopDongID", "hd3"}, {"soLuong", qlonglong(2)}}}));
    // A successful replacement removes what was there before: hd2 is gone and hd3 has taken its
    // place.
    EXPECT_TRUE(run((db.*ops.byContract)("hd2")).isEmpty());
    const auto replaced = run((db.*ops.byContract)("hd3"));
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced.first().toMap().value("SoLuong"), QVariant(2.0));

    run((db.*ops.clear)());
    EXPECT_TRUE(log.has(QStringLiteral("Cleared %1 table").arg(table)));
    EXPECT_TRUE(run((db.*ops.byContract)("hd3")).isEmpty());
}

// The date is passed as text, so a test can give a day alone or a day with a time.
OrderModel order(const QString &id, const QString &ngay, const QString &boPhan, const QString &user)
{
    return OrderModel::fromMap({{"OrderID", id}, {"Ngay", ngay}, {"BoPhan", boPhan}, {"NguoiDung", user}});
}

// Keeps the order of the query's result, so comparing with a list of ids checks the sorting as
// well as the selection.
QStringList idsOf(const QList<OrderModel> &orders)
{
    QStringList out;
    for (const auto &o : orders)
        out << o.orderID;
    return out;
}

} // namespace

class CostOpsTest : public OpenDbTest {};

TEST_F(CostOpsTest, EveryTableBehavesAlike)
{
    using C = ContractCostsTables;
    // The model is named explicitly because it cannot be deduced from a braced list.
    exercise<LinkVatTuModel>(db(), {"LinkVatTu", &C::batchInsertLinkVatTus, &C::clearLinkVatTuTable,
                                    &C::replaceLinkVatTus, &C::getLinkVatTusByContract, &C::insertLinkVatTu,
                                    &C::updateLinkVatTu, &C::deleteLinkVatTu},
                             "ThanhTien");
    exercise<LinkDinhKyModel>(db(), {"LinkDinhKy", &C::batchInsertLinkDinhKys, &C::clearLinkDinhKyTable,
                                     &C::replaceLinkDinhKys, &C::getLinkDinhKysByContract, &C::insertLinkDinhKy,
                                     &C::updateLinkDinhKy, &C::deleteLinkDinhKy},
                              "ThanhTien");
    // This table keeps its amount per month, in a column of another name, which is why the routine
    // takes the name as an argument.
    exercise<LinkNgoaiGiaoModel>(db(), {"LinkNgoaiGiao", &C::batchInsertLinkNgoaiGiaos, &C::clearLinkNgoaiGiaoTable,
                                        &C::replaceLinkNgoaiGiaos, &C::getLinkNgoaiGiaosByContract,
                                        &C::insertLinkNgoaiGiao, &C::updateLinkNgoaiGiao, &C::deleteLinkNgoaiGiao},
                                 "ThanhTienTrenThang");
    exercise<LinkLuongModel>(db(), {"LinkLuong", &C::batchInsertLinkLuongs, &C::clearLinkLuongTable,
                                    &C::replaceLinkLuongs, &C::getLinkLuongsByContract, &C::insertLinkLuong,
                                    &C::updateLinkLuong, &C::deleteLinkLuong},
                             "ThanhTien");
}

TEST_F(CostOpsTest, TablesWithTheirOwnDecimalColumns)
{
    // LinkLeTetTC, LinkPhuCap and LinkMayMoc: the same operations, with
    // their own decimal columns.
    LinkLeTetTCModel l;
    l.uid = "t1";
    l.hopDongID = "hd";
    run(db().insertLinkLeTetTC(l));
    // Fields that are not named here keep their defaults, so each record carries its keys and the
    // one decimal under test.
    run(db().insertLinkPhuCap(LinkPhuCapModel{.uid = "p1", .hopDongID = "hd", .soLuongNhanVien = 2.0}));
    run(db().insertLinkMayMoc(LinkMayMocModel{.uid = "m1", .hopDongID = "hd", .tinhTrangThietBi = 0.8}));
    EXPECT_EQ(run(db().getLinkLeTetTCsByContract("hd")).size(), 1);
    EXPECT_EQ(run(db().getLinkPhuCapsByContract("hd")).first().soLuongNhanVien, 2.0);
    EXPECT_EQ(run(db().getLinkMayMocsByContract("hd")).first().tinhTrangThietBi, 0.8);
    EXPECT_EQ(run(db().updateLinkPhuCap(LinkPhuCapModel{.uid = "p1", .hopDongID = "hd", .ghiChu = "x"})), 1);
    EXPECT_EQ(run(db().deleteLinkMayMoc("m1")), 1);
    EXPECT_EQ(run(db().deleteLinkLeTetTC("t1")), 1);

    // A price sent as text fails the conversion for the first two tables. LinkMayMoc reads its
    // price from "donGiaMay", so it is given a row of its own.
    const QVariantList bad{QVariantMap{{"uid", "n"}, {"donGia", "1500"}}};
    EXPECT_THROW(run(db().replaceLinkLeTetTCs(bad)), vx::FormatError);
    EXPECT_THROW(run(db().replaceLinkPhuCaps(bad)), vx::FormatError);
    EXPECT_THROW(run(db().replaceLinkMayMocs({QVariantMap{{"uid", "n"}, {"donGiaMay", "1"}}})), vx::FormatError);
    // p1 is still stored after the failed replacement.
    EXPECT_EQ(run(db().getLinkPhuCapsByContract("hd")).size(), 1);
    // An empty download is a valid one: it leaves the table empty and does not count as a failure.
    run(db().replaceLinkPhuCaps({}));
    EXPECT_TRUE(run(db().getLinkPhuCapsByContract("hd")).isEmpty());
}

class OrderOps : public OpenDbTest {};

TEST_F(OrderOps, OrdersOfAPeriodNarrowedByProjectAndUser)
{
    // The rows sit around the edges of May: o5 one minute before it, o1 at its first midnight, o3
    // on the morning of its last day and o4 at the midnight after it.
    run(db().batchInsertOrders({
        order("o1", "2024-05-01", "A", "lan"),
        order("o2", "2024-05-15T10:00:00", "A", "minh"),
        order("o3", "2024-05-31T09:00:00", "B", "lan"),
        order("o4", "2024-06-01", "A", "lan"),
        order("o5", "2024-04-30T23:59:00", "A", "lan"),
    }));
    // The first bound is included: o1 has a day alone, which reads as local midnight and equals
    // this value.
    const DateTime from = DateTime::localMidnight(QDate(2024, 5, 1));
    const DateTime to = DateTime::localMidnight(QDate(2024, 5, 31));
    // A midnight last bound leaves out that day's later orders.
    EXPECT_EQ(idsOf(run(db().getOrdersByDateRangeAndDetails(from, to))), (QStringList{"o1", "o2"}));
    // The last millisecond of the day lets in o3 at 09:00 and still keeps out o4, which starts at
    // the next midnight.
    const DateTime end = DateTime::local(QDate(2024, 5, 31), QTime(23, 59, 59, 999));
    EXPECT_EQ(idsOf(run(db().getOrdersByDateRangeAndDetails(from, end))), (QStringList{"o1", "o2", "o3"}));
    EXPECT_EQ(idsOf(run(db().getOrdersByDateRangeAndDetails(from, end, QString("A")))), (QStringList{"o1", "o2"}));
    // The project comes before the user in the arguments, so nullopt passes over it to filter by
    // user alone.
    EXPECT_EQ(idsOf(run(db().getOrdersByDateRangeAndDetails(from, end, std::nullopt, QString("lan")))),
              (QStringList{"o1", "o3"}));
    // Both filters must hold: project A gives o1 and o2, user lan gives o1 and o3, and just o1 is
    // in both.
    EXPECT_EQ(idsOf(run(db().getOrdersByDateRangeAndDetails(from, end, QString("A"), QString("lan")))),
              (QStringList{"o1"}));
    // A value is bound, never spliced into the statement.
    EXPECT_TRUE(run(db().getOrdersByDateRangeAndDetails(from, end, QString("A' OR '1'='1"))).isEmpty());
}

TEST_F(OrderOps, OrdersAndLinesThroughTheGenericOperations)
{
    DbLog log;
    run(db().insertOrder(order("o1", "2024-05-01", "A", "lan")));
    run(db().insertOrder(order("o1", "2024-05-02", "A", "lan"))); // same key: replaced
    EXPECT_EQ(run(db().getAllOrders()).size(), 1);
    EXPECT_TRUE(log.has("Executing query on table: orders"));
    // Just the named columns are written. The date checked below is still 2 May, which also shows
    // that the second insert took the place of the first.
    EXPECT_EQ(run(db().updateOrder("o1", ColumnMap{{"TrangThai", "Đã duyệt"}, {"TongTien", qlonglong(90000)}})), 1);
    const auto o = run(db().getOrderByOrderId("o1"));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->trangThai, QString::fromUtf8("Đã duyệt"));
    EXPECT_EQ(o->tongTien, 90000);
    EXPECT_EQ(o->ngay, DateTime::localMidnight(QDate(2024, 5, 2)));

    auto line = OrderChiTietModel::fromMap(fixture("orders", "orderchitiet"));
    line.soLuong = 3.0;
    run(db().insertOrderChiTiet(line));
    // 3.0 is stored as the integer 3 in a DECIMAL(10,0) column and reads as 3.0.
    EXPECT_EQ(select("SELECT typeof(SoLuong) AS t FROM orderchitiet").first().value("t"), "integer");
    auto lines = run(db().getOrderChiTietByOrderId("DH-001"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().soLuong, 3.0);
    EXPECT_TRUE(lines.first().khachTra);
    // The flag goes into the map as the integer 1, not as a boolean.
    EXPECT_EQ(lines.first().toMap().value("KhachTra"), QVariant(qlonglong(1)));

    // The column's DECIMAL(10,0) does not round in SQLite: 2.5 is stored with its fraction and
    // reads back unchanged.
    EXPECT_EQ(run(db().updateOrderChiTiet("CT-001", ColumnMap{{"SoLuong", 2.5}})), 1);
    EXPECT_EQ(run(db().getOrderChiTietByOrderId("DH-001")).first().soLuong, 2.5);
    EXPECT_EQ(run(db().deleteOrderChiTiet("CT-404")), 0);
    EXPECT_EQ(run(db().deleteOrderChiTiet("CT-001")), 1);

    auto second = line;
    second.uid = "CT-002";
    // CT-001 was deleted just above, so this batch adds both lines anew and the order has two.
    run(db().batchInsertOrderChiTiet({line, second}));
    EXPECT_EQ(run(db().getOrderChiTietByOrderId("DH-001")).size(), 2);
}

TEST_F(OrderOps, ItemsNormsAndUniforms)
{
    // The second item has nothing but its id, to show what the absent columns read as. Its name
    // becomes empty text, not null.
    run(db().batchInsertOrderMatHang({OrderMatHangModel::fromMap(fixture("orders", "ordermathang")),
                                      OrderMatHangModel::fromMap({{"ItemId", "VT-02"}})}));
    const auto items = run(db().getAllOrderMatHang());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1].ten, "");
    EXPECT_EQ(items[0].donGia, 120000);

    auto norm = OrderDinhMucModel::fromMap(fixture("orders", "orderdinhmuc"));
    EXPECT_EQ(norm.soCongNhan, 12.0);
    EXPECT_EQ(norm.congTruKhac, -500000);
    // The copy differs from norm in dinhMuc alone, so the two share a key. In the batch the later
    // one replaces the earlier, leaving one row with 2000000. The negative correction must keep
    // its sign.
    auto later = norm;
    later.dinhMuc = 2000000;
    run(db().batchInsertOrderDinhMuc({norm, later}));
    const auto stored = select("SELECT * FROM orderdinhmuc");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value("DinhMuc"), QVariant(qlonglong(2000000)));
    EXPECT_EQ(stored.first().value("CongTruKhac"), QVariant(qlonglong(-500000)));

    auto uniform = DongPhucModel::fromMap(fixture("orders", "dongphuc"));
    run(db().insertDongPhuc(uniform));
    uniform.trangThai = QString::fromUtf8("Đã nhận");
    // Inserting the same uid again replaces the stored uniform, so there is still one row and it
    // has the new state.
    run(db().insertDongPhuc(uniform));
    auto all = run(db().getAllDongPhuc());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().trangThai, QString::fromUtf8("Đã nhận"));
    auto second = uniform;
    second.uid = "DP-002";
    // A batch may mix known and new keys: DP-001 is replaced and DP-002 added, which makes two
    // rows.
    run(db().batchInsertDongPhuc({uniform, second}));
    EXPECT_EQ(run(db().getAllDongPhuc()).size(), 2);
}

TEST_F(OrderOps, AStoredUniformLineIsKeptByInsertAndReplacedByBatch)
{
    const auto line = ChiTietDPModel::fromMap(fixture("orders", "chitietdp"));
    // A line of another order, so that the count for the table and the count for the order differ
    // in the log and cannot be mixed up.
    auto other = line;
    other.uid = "CTDP-OTHER";
    other.orderUID = "DP-OTHER";
    run(db().batchInsertChiTietDP({other}));

    DbLog log;
    run(db().insertChiTietDP(line));
    auto changed = line;
    changed.sizeAo = "XL";
    run(db().insertChiTietDP(changed));
    // The second insert with the same UID changed nothing, so the size is still the first one,
    // "M". This differs from insertDongPhuc, which replaces.
    EXPECT_EQ(run(db().getChiTietDPByOrderUID("DP-001")).first().sizeAo, "M");
    EXPECT_TRUE(log.has("Inserting ChiTietDP with OrderUID: DP-001"));
    EXPECT_FALSE(log.matching("Current item details: {\"UID\":\"CTDP-001\"").isEmpty());
    EXPECT_FALSE(log.matching("Converting to map: ").isEmpty());
    // Each insert logs its counts, including the one that kept the stored line, so each text
    // appears twice. The table has CTDP-OTHER and CTDP-001, which makes 2, and order DP-001 has 1.
    EXPECT_EQ(log.lines().count("Total records in table after insert: 2"), 2);
    EXPECT_EQ(log.lines().count("Records for this order after insert: 1"), 2);
    EXPECT_TRUE(log.matching("All records").isEmpty()); // no dump of the whole table
    EXPECT_TRUE(log.has("Querying items for order: DP-001"));
    EXPECT_TRUE(log.has("Found 1 items in database"));

    // The batch insert replaces a line with the same UID, so it is the way to change a stored one;
    // the size is now "XL".
    run(db().batchInsertChiTietDP({changed}));
    EXPECT_EQ(run(db().getChiTietDPByOrderUID("DP-001")).first().sizeAo, "XL");
}

TEST_F(OrderOps, AFailedUniformLineInsertReachesTheCaller)
{
    // Without its table the insert is bound to fail inside the database.
    run(db().rawQuery("DROP TABLE chitietdp"));
    DbLog log;
    const auto line = ChiTietDPModel::fromMap(fixture("orders", "chitietdp"));
    // The error is both logged and passed on to the caller. The counts that follow a successful
    // insert must not appear, as they would suggest that the line was stored.
    EXPECT_THROW(run(db().insertChiTietDP(line)), vx::DbError);
    EXPECT_FALSE(log.matching("Error during insert: ").isEmpty());
    EXPECT_TRUE(log.matching("Total records").isEmpty());
}
