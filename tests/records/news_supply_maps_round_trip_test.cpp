// fromMap -> toMap -> insert -> select -> fromMap, from one fixture object
// per table; records without a column map are checked one way.
#include <gtest/gtest.h>

#include "data/models/news_models.h"
#include "support/db_test_support.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

namespace {

// Takes the object's own keys as column names and so goes round toMap(). This is how tables are
// filled whose records can't write.
ColumnMap asRow(const QVariantMap &object) { return ColumnMap::fromVariantMap(object); }

} // namespace

// Adds nothing to DbTest; it gives these tests a group name of their own.
class NewsSupplyMapRoundTrip : public DbTest {};

// Each record is written by its own insert and read by its own getter, then compared as a whole,
// so a column lost or altered on the way shows as an inequality. Where a getter returns a list,
// comparing with a one-element list also proves that no extra row was stored.
TEST_F(NewsSupplyMapRoundTrip, RecordsWithBothDirectionsComeBackEqual)
{
    const auto kh = KhachHangModel::fromMap(fixture("customers", "KhachHang"));
    run(db().insertKhachHang(kh));
    const auto khBack = run(db().getAllKhachHang());
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(khBack.size(), 1);
    EXPECT_EQ(khBack.first(), kh);
    // Looks at the column itself: the date is stored as the day alone, which the comparison of the
    // records does not show.
    EXPECT_EQ(select("SELECT ngayKhoiTao FROM KhachHang").first().value("ngayKhoiTao"), "2023-01-15");

    const auto contact = KhachHangContactModel::fromMap(fixture("customers", "KhachHangContact"));
    run(db().insertKhachHangContact(contact));
    EXPECT_EQ(run(db().getAllKhachHangContact()), QList<KhachHangContactModel>{contact});

    const auto product = DSHangModel::fromMap(fixture("catalogue", "dshang"));
    run(db().insertDSHang(product));
    EXPECT_EQ(run(db().getDSHangByUID("P-1")), product);
    const auto stored = select("SELECT uid, sku, HangTieuHao, CoThoiHan FROM dshang").first();
    EXPECT_EQ(stored.value("sku"), "SKU-KT01"); // written under "SKU", reaches column sku
    // Flags lie in the table as 1 and 0. The records are equal again because fromMap reads 1 as
    // true and 0 as false.
    EXPECT_EQ(stored.value("HangTieuHao"), 1);
    EXPECT_EQ(stored.value("CoThoiHan"), 0);

    const auto kho = KhoModel::fromMap(fixture("warehouse", "kho"));
    run(db().insertKho(kho));
    EXPECT_EQ(run(db().getKhoById("KHO-NT")), kho);

    const auto batch = LoHangModel::fromMap(fixture("warehouse", "lohang"));
    run(db().insertLoHang(batch));
    EXPECT_EQ(run(db().getLoHangById("LH-0001")), batch);

    const auto stock = TonKhoModel::fromMap(fixture("warehouse", "tonkho"));
    run(db().insertTonKho(stock));
    EXPECT_EQ(run(db().getTonKhoById("TK-1")), stock);

    const auto tx = GiaoDichKhoModel::fromMap(fixture("warehouse", "giaodikhkho"));
    run(db().insertGiaoDichKho(tx));
    EXPECT_EQ(run(db().getGiaoDichKhoById("GD-1")), tx);

    const auto floor = MapFloorModel::fromMap(fixture("maps", "Map_Floor"));
    run(db().insertMapFloor(floor));
    // No Map_List row exists in this test; floors are found by the mapUID they carry, whether or
    // not the map is there.
    EXPECT_EQ(run(db().getMapFloorsByMapUID("M-1")), QList<MapFloorModel>{floor});

    const auto zone = MapZoneModel::fromMap(fixture("maps", "Map_Zone"));
    run(db().insertMapZone(zone));
    EXPECT_EQ(run(db().getMapZonesByFloorUID("F-1")), QList<MapZoneModel>{zone});

    // Deliveries: lower-camel-case keys in, capitalised columns out.
    const auto delivery = GiaoHangModel::fromMap(fixture("hotel_orders", "giaohang"));
    // This insert takes the column map, not the record, and has to rename its keys to the table's
    // capitalised columns.
    run(db().insertGiaoHang(delivery.toMap()));
    EXPECT_EQ(run(db().getGiaoHangByUID("GH-1")), delivery);
    // Unlike the look-up by UID, this one returns plain rows, so the values are under the column
    // names, "SoPhieu" and not "soPhieu".
    const auto raw = run(db().getGiaoHangBySoPhieu("DH-2024-0001"));
    ASSERT_EQ(raw.size(), 1);
    EXPECT_EQ(raw.first().value("SoPhieu"), "DH-2024-0001");
    // An empty text survives storage as "" and is not turned into null.
    EXPECT_EQ(raw.first().value("HinhAnh2"), "");
}

// Without toMap() there is no way back from the record, so the fixture object is stored as a row
// and the getter must return what fromMap makes of that object directly.
TEST_F(NewsSupplyMapRoundTrip, ReadOnlyRecordsReadTheirStoredRowsAsTheObject)
{
    // Orders and lines are written by the hub's own insert of every column.
    const QVariantMap order = fixture("hotel_orders", "donhang");
    run(db().insert("donhang", asRow(order)));
    EXPECT_EQ(run(db().getDonHangBySoPhieu("DH-2024-0001")), DonHangModel::fromMap(order));
    // A look-up of a single record answers a miss with an empty optional; the look-up of order
    // lines below answers it with an empty list.
    EXPECT_EQ(run(db().getDonHangBySoPhieu("DH-none")), std::nullopt);
    const QVariantMap line = fixture("hotel_orders", "chitietdon");
    run(db().insert("chitietdon", asRow(line)));
    EXPECT_EQ(run(db().getChiTietDonBySoPhieu("DH-2024-0001")), QList<ChiTietDonModel>{ChiTietDonModel::fromMap(line)});
    EXPECT_TRUE(run(db().getChiTietDonBySoPhieu("DH-none")).isEmpty());

    // Coins and rates: the keys are the column names.
    EXPECT_TRUE(run(db().getAllCoins()).isEmpty());
    // Checked before the inserts, so the single coin and rate found afterwards come from this
    // test.
    EXPECT_TRUE(run(db().getAllCoinRates()).isEmpty());
    run(db().insert("Coin", asRow(fixture("news", "Coin"))));
    run(db().insert("CoinRate", asRow(fixture("news", "CoinRate"))));
    EXPECT_EQ(run(db().getAllCoins()), QList<CoinModel>{CoinModel::fromMap(fixture("news", "Coin"))});
    EXPECT_EQ(run(db().getAllCoinRates()), QList<CoinRateModel>{CoinRateModel::fromMap(fixture("news", "CoinRate"))});

    // News: the columns are the keys with a capital; "News" reaches table news.
    for (const char *table : {"news", "newsactivity"}) {
        const QVariantMap object = fixture("news", table);
        ColumnMap row;
        // Raises the first letter on the way in, "newsID" to "NewsID"; the loop after the select
        // lowers it again. Without that second step fromMap would find none of its keys and return
        // an empty record.
        for (auto it = object.begin(); it != object.end(); ++it)
            row.append(it.key().left(1).toUpper() + it.key().mid(1), it.value());
        run(db().insert(QString(table) == "news" ? "News" : "NewsActivity", row));
        QVariantMap back;
        for (const auto &[k, v] : select(QString("SELECT * FROM ") + table).first().toStdMap())
            back.insert(k.left(1).toLower() + k.mid(1), v);
        // The two tables share the loop but have different record types, so the comparison has to
        // branch.
        if (QString(table) == "news")
            EXPECT_EQ(NewsModel::fromMap(back), NewsModel::fromMap(object));
        else
            EXPECT_EQ(NewsActivityModel::fromMap(back), NewsActivityModel::fromMap(object));
    }

    // Areas and locations are written by the download's own statements.
    run(db().insert("khuvuckho", asRow(fixture("warehouse", "khuvuckho"))));
    EXPECT_EQ(run(db().getKhuVucKhoByKhoID("KHO-NT")),
              QList<KhuVucKhoModel>{KhuVucKhoModel::fromMap(fixture("warehouse", "khuvuckho"))});
    run(db().insert("khuvuckhochitiet", asRow(fixture("warehouse", "khuvuckhochitiet"))));
    EXPECT_EQ(run(db().getKhuVucKhoChiTietByChiTietID("VT-A1")),
              KhuVucKhoChiTietModel::fromMap(fixture("warehouse", "khuvuckhochitiet")));
    // Values are compared with their letter case: "vt-a1" does not find the stored "VT-A1".
    EXPECT_EQ(run(db().getKhuVucKhoChiTietByChiTietID("vt-a1")), std::nullopt);

    // Maps and positions, as the site-map download writes them.
    run(db().insert("Map_List", asRow(fixture("maps", "Map_List"))));
    // The map, floor and zone rows have to be in place before the position look-up below, which
    // translates the three UIDs into names and returns nothing if one is missing.
    EXPECT_EQ(run(db().getMapListByUID("M-1")), MapListModel::fromMap(fixture("maps", "Map_List")));
    EXPECT_EQ(run(db().getAllMapLists()).size(), 1);
    run(db().insert("Map_Floor", asRow(fixture("maps", "Map_Floor"))));
    run(db().insert("Map_Zone", asRow(fixture("maps", "Map_Zone"))));
    run(db().insert("Map_Position", asRow(fixture("maps", "Map_Position"))));
    EXPECT_EQ(run(db().getMapPositionsByZone("F-1", "M-1", "Z-1")),
              QList<MapPositionModel>{MapPositionModel::fromMap(fixture("maps", "Map_Position"))});

    // Staff rows have no reading of their own: what the download writes stays.
    run(db().insert("Map_Staff", asRow(fixture("maps", "Map_Staff"))));
    // The whole row is compared with the fixture object, so an extra, missing or changed column
    // fails the check.
    const auto staff = select("SELECT * FROM Map_Staff").first();
    EXPECT_EQ(staff, fixture("maps", "Map_Staff"));
}
