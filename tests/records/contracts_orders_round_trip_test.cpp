// A full backend object per table: read, written, inserted, selected and
// read again gives the first read back.
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::test;
using namespace vx::data;

namespace {

// The baseline is the written form of the first read, not the fixture itself, because reading may
// already change a value, for instance cutting a time off a date or turning a text into a number.
template<class M>
void expectRoundTrip(DBHelper &db, const char *family, const char *table,
                     const std::function<QList<QVariantMap>()> &select)
{
    const QVariantMap object = fixture(family, table);
    // A fatal check in a helper only leaves the helper, so the caller goes on with the next table.
    // Without it, an empty fixture would give an all-null record in tables without required keys,
    // and the comparison would prove little.
    ASSERT_FALSE(object.isEmpty()) << table;
    const M first = M::fromMap(object);
    const ColumnMap written = writeRecord(first);
    run(db.insert(QString::fromLatin1(table), written));
    // The select is passed as a callable so that it runs here, after the insert; a result computed
    // by the caller would predate the row.
    const QList<QVariantMap> back = select();
    ASSERT_EQ(back.size(), 1) << table;
    // The second read starts from the keys and value kinds the database hands back, so this also
    // checks that the stored form is one fromMap accepts.
    EXPECT_EQ(writeRecord(M::fromMap(back.first())), written) << table;
}

} // namespace

class RoundTrip : public OpenDbTest {};

TEST_F(RoundTrip, EveryTableGivesTheFirstReadBack)
{
    auto all = [this](const char *table) {
        // `table` is captured by value because the returned lambda outlives the outer call; a
        // reference to the parameter would dangle.
        return [this, table] { return select(QStringLiteral("SELECT * FROM ") + QLatin1String(table)); };
    };
    // The first text selects the fixture group and the second the table. Each record type has its
    // own table, so the calls can share one database without clearing it and still find exactly
    // one row.
    expectRoundTrip<BriskoYeuCauModel>(db(), "requests", "Brisko_YeuCau", all("Brisko_YeuCau"));
    expectRoundTrip<BriskoCongViecModel>(db(), "requests", "Brisko_CongViec", all("Brisko_CongViec"));
    expectRoundTrip<BriskoTaiKhoanModel>(db(), "requests", "Brisko_TaiKhoan", all("Brisko_TaiKhoan"));
    expectRoundTrip<LinkHopDongModel>(db(), "contracts", "LinkHopDong", all("LinkHopDong"));
    expectRoundTrip<LinkVatTuModel>(db(), "contract_costs", "LinkVatTu", all("LinkVatTu"));
    expectRoundTrip<LinkDinhKyModel>(db(), "contract_costs", "LinkDinhKy", all("LinkDinhKy"));
    expectRoundTrip<LinkLeTetTCModel>(db(), "contract_costs", "LinkLeTetTC", all("LinkLeTetTC"));
    expectRoundTrip<LinkPhuCapModel>(db(), "contract_costs", "LinkPhuCap", all("LinkPhuCap"));
    expectRoundTrip<LinkNgoaiGiaoModel>(db(), "contract_costs", "LinkNgoaiGiao", all("LinkNgoaiGiao"));
    expectRoundTrip<LinkMayMocModel>(db(), "contract_costs", "LinkMayMoc", all("LinkMayMoc"));
    expectRoundTrip<LinkLuongModel>(db(), "contract_costs", "LinkLuong", all("LinkLuong"));
    expectRoundTrip<OrderModel>(db(), "orders", "orders", all("orders"));
    expectRoundTrip<OrderChiTietModel>(db(), "orders", "orderchitiet", all("orderchitiet"));
    expectRoundTrip<OrderMatHangModel>(db(), "orders", "ordermathang", all("ordermathang"));
    expectRoundTrip<OrderDinhMucModel>(db(), "orders", "orderdinhmuc", all("orderdinhmuc"));
    expectRoundTrip<DongPhucModel>(db(), "orders", "dongphuc", all("dongphuc"));
    expectRoundTrip<ChiTietDPModel>(db(), "orders", "chitietdp", all("chitietdp"));
}

TEST_F(RoundTrip, ReadOperationsReturnTheStoredRecords)
{
    // The same objects through the family's own operations.
    const auto yeuCau = BriskoYeuCauModel::fromMap(fixture("requests", "Brisko_YeuCau"));
    run(db().insertBriskoYeuCau(yeuCau));
    const auto readYeuCau = run(db().getAllBriskoYeuCau());
    ASSERT_EQ(readYeuCau.size(), 1);
    EXPECT_EQ(readYeuCau.first().toMap(), yeuCau.toMap());
    // The typed operation must keep the day-only form of the date as well.
    EXPECT_EQ(readYeuCau.first().toMap().value("NgayBatDau").toString(), "2024-05-01");
    EXPECT_EQ(readYeuCau.first().soNguoiThucHien, 3);

    const auto contract = LinkHopDongModel::fromMap(fixture("contracts", "LinkHopDong"));
    run(db().batchInsertLinkHopDongs({contract}));
    const auto contracts = run(db().getAllLinkHopDongs());
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_EQ(contracts.first().toMap(), contract.toMap());

    const auto line = LinkMayMocModel::fromMap(fixture("contract_costs", "LinkMayMoc"));
    run(db().insertLinkMayMoc(line));
    // This id, like DH-001 and DP-001 below, has to match the fixture's own value; changing the
    // fixture makes the lookup come back empty.
    const auto lines = run(db().getLinkMayMocsByContract("HD-2024-05-01"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().toMap(), line.toMap());

    const auto order = OrderModel::fromMap(fixture("orders", "orders"));
    run(db().insertOrder(order));
    const auto found = run(db().getOrderByOrderId("DH-001"));
    // Fatal, since the result is dereferenced next. An unknown id gives an empty result rather
    // than an exception, as DH-404 shows.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->toMap(), order.toMap());
    EXPECT_EQ(found->tongTien, 1350000); // sent as text
    EXPECT_FALSE(run(db().getOrderByOrderId("DH-404")));

    const auto dp = ChiTietDPModel::fromMap(fixture("orders", "chitietdp"));
    run(db().insertChiTietDP(dp));
    const auto dps = run(db().getChiTietDPByOrderUID("DP-001"));
    ASSERT_EQ(dps.size(), 1);
    EXPECT_EQ(dps.first().ghiChu, QString::fromUtf8("giày rộng một số"));
}
