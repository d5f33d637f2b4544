// Reading and writing of the records alone, without a database.
#include <gtest/gtest.h>

#include "core/errors.h"
#include "data/models/catalogue_models.h"
#include "data/models/customers_models.h"
#include "data/models/hotel_orders_models.h"
#include "data/models/maps_models.h"
#include "data/models/news_models.h"
#include "data/models/warehouse_models.h"
#include "support/record_fixtures.h"

using namespace vx::data;
using namespace vx::test;

namespace {

// Holds if toMap() can be called on a const object, so a toMap() that is not const would count as
// missing.
template<class M>
concept Writes = requires(const M &m) { m.toMap(); };
// Holds if fromMap can be called on the type itself with a QVariantMap, without an object.
template<class M>
concept Reads = requires(const QVariantMap &v) { M::fromMap(v); };

} // namespace

// The checks run while compiling: giving a read-only record a toMap(), or taking one away from a
// record that writes, stops the build until this list is changed too. SUCCEED() merely gives the
// run something to report.
TEST(NewsSupplyMapRecords, OnlyTheRecordsThatWriteRowsHaveAColumnMap)
{
    static_assert(Reads<NewsModel> && !Writes<NewsModel>);
    static_assert(Reads<NewsActivityModel> && !Writes<NewsActivityModel>);
    static_assert(Reads<CoinModel> && !Writes<CoinModel>);
    static_assert(Reads<CoinRateModel> && !Writes<CoinRateModel>);
    static_assert(Reads<DonHangModel> && !Writes<DonHangModel>);
    static_assert(Reads<ChiTietDonModel> && !Writes<ChiTietDonModel>);
    static_assert(Reads<GiaoHangModel> && Writes<GiaoHangModel>);
    static_assert(Reads<KhachHangModel> && Writes<KhachHangModel>);
    static_assert(Reads<KhachHangContactModel> && Writes<KhachHangContactModel>);
    static_assert(Reads<DSHangModel> && Writes<DSHangModel>);
    static_assert(Reads<KhoModel> && Writes<KhoModel>);
    static_assert(Reads<KhuVucKhoModel> && !Writes<KhuVucKhoModel>);
    static_assert(Reads<KhuVucKhoChiTietModel> && !Writes<KhuVucKhoChiTietModel>);
    static_assert(Reads<LoHangModel> && Writes<LoHangModel>);
    static_assert(Reads<TonKhoModel> && Writes<TonKhoModel>);
    static_assert(Reads<GiaoDichKhoModel> && Writes<GiaoDichKhoModel>);
    static_assert(Reads<MapListModel> && !Writes<MapListModel>);
    static_assert(Reads<MapFloorModel> && Writes<MapFloorModel>);
    static_assert(Reads<MapZoneModel> && Writes<MapZoneModel>);
    static_assert(Reads<MapPositionModel> && !Writes<MapPositionModel>);
    // Staff rows have neither direction; the round-trip test compares them as plain rows instead.
    static_assert(!Reads<MapStaffModel> && !Writes<MapStaffModel>);
    SUCCEED();
}

TEST(NewsRecords, ReadsTheBackendsLowerCaseKeysOnly)
{
    const NewsModel n = NewsModel::fromMap(fixture("news", "news"));
    EXPECT_EQ(n.newsID, "N-001");
    EXPECT_EQ(n.ngay, "2024-05-01"); // the text as it came
    EXPECT_EQ(n.likeCount, 12);
    EXPECT_EQ(n.commentCount, 3);

    // A local row taken without renaming its columns gives an empty record.
    const NewsModel raw = NewsModel::fromMap({{"NewsID", "N-001"}, {"TieuDe", "x"}, {"LikeCount", 4}});
    // Keys are matched with their letter case: "NewsID" is not "newsID". Unknown keys are ignored
    // without an error, so a forgotten renaming shows up as empty fields, not as an exception.
    EXPECT_EQ(raw, NewsModel{});
    const NewsActivityModel a = NewsActivityModel::fromMap({{"LikeID", "L"}, {"NewsID", "N"}});
    EXPECT_EQ(a, NewsActivityModel{});

    // Counts take an integer or a text holding one. A double gives an empty value even when it is
    // whole, and so does "5.0"; nothing is rounded and nothing throws.
    const struct {
        QVariant in;
        std::optional<qint64> expected;
    } counts[] = {{qlonglong(5), 5}, {QString("5"), 5}, {5.0, std::nullopt}, {QString("many"), std::nullopt},
                  {QString("5.0"), std::nullopt}, {Null, std::nullopt}};
    for (const auto &c : counts)
        EXPECT_EQ(NewsModel::fromMap({{"likeCount", c.in}}).likeCount, c.expected) << c.in.toString().toStdString();

    // Texts are strict where counts are lenient: a number or a boolean in a text field throws
    // instead of being converted.
    EXPECT_THROW(NewsModel::fromMap({{"tieuDe", 5}}), vx::FormatError);
    EXPECT_THROW(NewsActivityModel::fromMap({{"gio", true}}), vx::FormatError);
}

// Unlike news, coins and rates need no renaming of row keys before fromMap.
TEST(NewsRecords, CoinsReadTheColumnNames)
{
    const CoinModel c = CoinModel::fromMap(fixture("news", "Coin"));
    EXPECT_EQ(c.nguoiDung, "hnguyen");
    EXPECT_EQ(c.soLuong, 5);
    EXPECT_EQ(c.tongTien, 50000);
    const CoinRateModel r = CoinRateModel::fromMap(fixture("news", "CoinRate"));
    EXPECT_EQ(r.caseType, QString::fromUtf8("Mức 2"));
    EXPECT_EQ(r.startRate, 100);
    EXPECT_EQ(r.endRate, 199);
    // A fraction in a whole-number field leaves it empty; it becomes neither 20 nor 21.
    EXPECT_EQ(CoinRateModel::fromMap({{"maxCount", 20.5}}).maxCount, std::nullopt);
    EXPECT_THROW(CoinModel::fromMap({{"uid", 1}}), vx::FormatError);
}

TEST(HotelOrdersRecords, WholeNumbersAndDecimalsNeverFailTheRead)
{
    const QVariantMap order = fixture("hotel_orders", "donhang");
    // Spaces around the number are tolerated, so " -15 " reads as -15. Thousands points, fractions
    // and doubles are not: "1.250.000" gives an empty total rather than 1 or 1250000.
    const struct {
        QVariant in;
        std::optional<qint64> expected;
    } totals[] = {
        {qlonglong(1250000), 1250000}, {QString("1250000"), 1250000}, {QString(" -15 "), -15},
        {1250000.0, std::nullopt},     {QString("1.250.000"), std::nullopt}, {QString("abc"), std::nullopt},
        {QString("12.5"), std::nullopt}, {Null, std::nullopt},
    };
    for (const auto &c : totals)
        EXPECT_EQ(DonHangModel::fromMap(with(order, "tongCong", c.in)).tongCong, c.expected)
            << c.in.toString().toStdString();

    // Quantities are decimals, so "2.5" is kept where a total would become empty. Empty or
    // unreadable text gives no value here; the warehouse quantities throw on the same input.
    const QVariantMap line = fixture("hotel_orders", "chitietdon");
    const struct {
        QVariant in;
        std::optional<double> expected;
    } quantities[] = {
        {qlonglong(3), 3.0}, {QString("3"), 3.0}, {QString("2.5"), 2.5}, {QString(" 4 "), 4.0},
        {QString(""), std::nullopt}, {QString("abc"), std::nullopt}, {Null, std::nullopt},
    };
    for (const auto &c : quantities)
        EXPECT_EQ(ChiTietDonModel::fromMap(with(line, "soLuongYeuCau", c.in)).soLuongYeuCau, c.expected)
            << c.in.toString().toStdString();
}

// The leniency of the number fields does not extend to texts: a slip number arriving as the
// integer 20240001 is refused, not turned into "20240001".
TEST(HotelOrdersRecords, ATextFieldHoldingAnythingElseFailsTheRead)
{
    EXPECT_THROW(DonHangModel::fromMap(with(fixture("hotel_orders", "donhang"), "soPhieu", 20240001)), vx::FormatError);
    EXPECT_THROW(ChiTietDonModel::fromMap(with(fixture("hotel_orders", "chitietdon"), "duyet", true)), vx::FormatError);
    EXPECT_THROW(GiaoHangModel::fromMap({{"gio", 1430}}), vx::FormatError);
}

TEST(HotelOrdersRecords, CopyWithChangesOnlyTheStatusOfTheCopy)
{
    const DonHangModel sent = DonHangModel::fromMap(fixture("hotel_orders", "donhang"));
    ASSERT_EQ(sent.trangThai, QString::fromUtf8("Gửi"));
    const DonHangModel approved = sent.copyWith(QString::fromUtf8("Duyệt"));
    EXPECT_EQ(approved.trangThai, QString::fromUtf8("Duyệt"));
    EXPECT_EQ(sent.trangThai, QString::fromUtf8("Gửi"));
    // Putting the old status back must give a record equal to the source, which proves that
    // copyWith left the other compared fields alone.
    DonHangModel back = approved;
    back.trangThai = sent.trangThai;
    EXPECT_EQ(back, sent);

    // Built by the order entry with only some properties, the rest empty.
    DonHangModel fresh;
    fresh.soPhieu = "XNK-1";
    fresh.phuongThucGiaoHang = "VXGROUP";
    fresh.trangThai = "Nháp";
    EXPECT_EQ(fresh.tongCong, std::nullopt);
    // An empty argument clears the status. It does not mean "keep the old one": fresh held "Nháp"
    // before the call.
    EXPECT_EQ(fresh.copyWith(std::nullopt).trangThai, std::nullopt);
}

TEST(HotelOrdersRecords, DeliveriesUseLowerCamelCaseKeysBothWays)
{
    const GiaoHangModel g = GiaoHangModel::fromMap(fixture("hotel_orders", "giaohang"));
    // Comparing the dumped text fixes the key order as well as the values. The empty hinhAnh2
    // stays "" and does not turn into null.
    EXPECT_EQ(g.toMap().toJson().dump(),
              R"({"uid":"GH-1","soPhieu":"DH-2024-0001","nguoiGiao":"vtai","ngay":"2024-05-09","gio":"14:30",)"
              R"("ghiChu":"Đã giao đủ","hinhAnh":"uploaded","hinhAnh2":"","dinhVi":"12.24,109.19"})");
    // Fields that were not given are still written, as null, so the body has the same nine keys
    // however little was read.
    EXPECT_EQ(GiaoHangModel::fromMap({{"uid", "x"}}).toMap().toJson().dump(),
              R"({"uid":"x","soPhieu":null,"nguoiGiao":null,"ngay":null,"gio":null,"ghiChu":null,)"
              R"("hinhAnh":null,"hinhAnh2":null,"dinhVi":null})");

    // The table's capitalised columns are not the record's keys ...
    const QVariantMap row{{"UID", "GH-1"}, {"SoPhieu", "DH-1"}, {"NguoiGiao", "vtai"}, {"HinhAnh2", "uploaded"},
                          {"DinhVi", Null}};
    EXPECT_EQ(GiaoHangModel::fromMap(row), GiaoHangModel{});
    // ... so rows are renamed first.
    const GiaoHangModel fromRow = GiaoHangModel::fromMap(GiaoHangModel::keysFromRow(row));
    // "UID" has to become "uid". Lowering just the first letter, as the news rows do, would give
    // "uID", a key the record does not read.
    EXPECT_EQ(fromRow.uid, "GH-1");
    EXPECT_EQ(fromRow.soPhieu, "DH-1");
    EXPECT_EQ(fromRow.hinhAnh2, "uploaded");
    EXPECT_EQ(fromRow.dinhVi, std::nullopt);
}

// The customer texts are the exception to strict reading: numbers and booleans are converted to
// text instead of throwing. Null still gives an empty field.
TEST(CustomersRecords, EveryValueIsReadAsTextOrBecomesEmpty)
{
    const QVariantMap base = fixture("customers", "KhachHang");
    EXPECT_EQ(KhachHangModel::fromMap(with(base, "maBP", 1203)).maBP, "1203");
    // A double keeps its decimal point as text, so 12.0 and the integer 12 lead to different
    // values, "12.0" and "12".
    EXPECT_EQ(KhachHangModel::fromMap(with(base, "maBP", 12.0)).maBP, "12.0");
    EXPECT_EQ(KhachHangModel::fromMap(with(base, "danhDau", true)).danhDau, "true");
    EXPECT_EQ(KhachHangModel::fromMap(with(base, "danhDau", Null)).danhDau, std::nullopt);

    // The decimal separator is the point. "12,5" gives an empty value, not 12 or 125, and the rest
    // of the customer is still read.
    const struct {
        QVariant in;
        std::optional<double> expected;
    } staff[] = {{QString("12"), 12.0}, {qlonglong(12), 12.0}, {QString(" 12.5 "), 12.5},
                 {QString("12,5"), std::nullopt}, {QString(""), std::nullopt}, {Null, std::nullopt}};
    for (const auto &c : staff)
        EXPECT_EQ(KhachHangModel::fromMap(with(base, "nhanSuTheoHopDong", c.in)).nhanSuTheoHopDong, c.expected)
            << c.in.toString().toStdString();
}

TEST(CustomersRecords, DatesAreWrittenAsTheDayAlone)
{
    const QVariantMap base = fixture("customers", "KhachHangContact");
    // The time of day is dropped on writing. In the zoned case 02:00 at +07:00 is 19:00 UTC of the
    // day before, hence 1990-08-19. A text that is no ISO date, such as 20/08/1990, reads as empty
    // and is written as null, so the original text is lost without an error.
    const struct {
        QVariant in;
        QVariant written;
    } cases[] = {
        {QString("1990-08-20"), QString("1990-08-20")},
        {QString("1990-08-20 08:30:00"), QString("1990-08-20")},
        {QString("1990-08-20T23:30:00"), QString("1990-08-20")},
        // with a zone the value is UTC: the day of the UTC time, not converted back
        {QString("1990-08-20T02:00:00+07:00"), QString("1990-08-19")},
        {QString("1990-08-20T23:30:00Z"), QString("1990-08-20")},
        {QString("20/08/1990"), QVariant()},
        {QString(""), QVariant()},
        {Null, QVariant()},
    };
    for (const auto &c : cases) {
        const auto m = KhachHangContactModel::fromMap(with(base, "sinhNhat", c.in));
        EXPECT_EQ(m.toMap().value("sinhNhat"), c.written) << c.in.toString().toStdString();
    }
    const auto m = KhachHangContactModel::fromMap(base);
    ASSERT_TRUE(m.sinhNhat);
    EXPECT_EQ(m.sinhNhat->at.date(), QDate(1990, 8, 20));
    // A date without a zone is not marked as UTC; its day is kept as written.
    EXPECT_FALSE(m.sinhNhat->isUtc());

    // The sizes catch a column added to or dropped from toMap(), and the first and last key below
    // catch a shift at either end of the order.
    EXPECT_EQ(KhachHangModel::fromMap(fixture("customers", "KhachHang")).toMap().size(), 45u);
    EXPECT_EQ(m.toMap().size(), 28u);
    EXPECT_EQ(m.toMap().keys().first(), "uid");
    EXPECT_EQ(m.toMap().keys().last(), "nguonGoc");
}

TEST(CatalogueRecords, KeysAreFoundWhateverTheirLetterCase)
{
    const QVariantMap row = fixture("catalogue", "dshang");
    QVariantMap lowerCamel, upper;
    // Derives two more spellings of the same row: a key like "HangTieuHao" becomes "hangTieuHao"
    // in one and "HANGTIEUHAO" in the other. Both must read as the same record as the original.
    for (auto it = row.begin(); it != row.end(); ++it) {
        lowerCamel.insert(it.key().left(1).toLower() + it.key().mid(1), it.value());
        upper.insert(it.key().toUpper(), it.value());
    }
    const DSHangModel fromRow = DSHangModel::fromMap(row);
    EXPECT_EQ(fromRow.tenSanPham, QString::fromUtf8("Khăn tắm"));
    EXPECT_EQ(fromRow.counter, 7);
    EXPECT_EQ(fromRow.hangTieuHao, true);
    EXPECT_EQ(fromRow.coThoiHan, false);
    EXPECT_EQ(DSHangModel::fromMap(lowerCamel), fromRow);
    EXPECT_EQ(DSHangModel::fromMap(upper), fromRow);

    // The first present form wins, even when it holds null.
    EXPECT_EQ(DSHangModel::fromMap({{"uid", Null}, {"UID", "P-9"}}).uid, std::nullopt);
    // Spellings that follow no convention are found too, so the look-up has to end in a comparison
    // that ignores case, not in a fixed list of forms.
    EXPECT_EQ(DSHangModel::fromMap({{"Uid", "P-9"}}).uid, "P-9");
    EXPECT_EQ(DSHangModel::fromMap({{"tEnSaNpHaM", "x"}}).tenSanPham, "x");
}

TEST(CatalogueRecords, FlagsCounterAndStrictTexts)
{
    // True is exactly 1, the text "1", true or the text "true". Everything else tried here is
    // false, including 2 and "TRUE": letter case is ignored in keys, not in values.
    const struct {
        QVariant in;
        bool expected;
    } flags[] = {{qlonglong(1), true}, {1.0, true},           {QString("1"), true},   {QVariant(true), true},
                 {QString("true"), true}, {qlonglong(0), false}, {qlonglong(2), false}, {QString("TRUE"), false},
                 {Null, false}};
    for (const auto &c : flags) {
        const auto m = DSHangModel::fromMap({{"CoThoiHan", c.in}});
        EXPECT_EQ(m.coThoiHan, c.expected) << c.in.toString().toStdString();
    }
    EXPECT_EQ(DSHangModel::fromMap({}).hangTieuHao, false); // missing key: read as false, never empty

    EXPECT_EQ(DSHangModel::fromMap({{"Counter", 7}}).counter, 7);
    EXPECT_EQ(DSHangModel::fromMap({{"Counter", "7"}}).counter, 7);
    // The counter is a whole number: "7.5" leaves it empty, while a wrong type in the text field
    // sku throws.
    EXPECT_EQ(DSHangModel::fromMap({{"Counter", "7.5"}}).counter, std::nullopt);
    EXPECT_THROW(DSHangModel::fromMap({{"sku", 123}}), vx::FormatError);
}

TEST(CatalogueRecords, TheColumnMapIsTheGoodsBody)
{
    DSHangModel m = DSHangModel::fromMap(fixture("catalogue", "dshang"));
    const ColumnMap map = m.toMap();
    EXPECT_EQ(map.size(), 26u);
    // With 26 keys, mid(22) gives the last four, 22 to 25. Together with the first four it pins
    // both ends of the order.
    EXPECT_EQ(map.keys().mid(0, 4), (QStringList{"UID", "SKU", "Counter", "MaNhapKho"}));
    EXPECT_EQ(map.keys().mid(22), (QStringList{"HinhAnh", "HangTieuHao", "CoThoiHan", "ThoiHanSuDung"}));
    const auto body = map.toJson();
    EXPECT_EQ(body["UID"], "P-1");
    EXPECT_EQ(body["Counter"], 7);
    EXPECT_EQ(body["HangTieuHao"], true);
    EXPECT_EQ(body["CoThoiHan"], false);

    // A product built elsewhere without flags sends them as false.
    DSHangModel special;
    special.uid = "DAC-BIET";
    special.tenSanPham = "Hàng đặc biệt";
    // The default is applied in toMap(), not in the record. fromMap, by contrast, already turns a
    // missing flag into false, so such a product no longer equals itself once it has been written
    // and read back.
    EXPECT_EQ(special.hangTieuHao, std::nullopt);
    EXPECT_EQ(special.toMap().toJson()["HangTieuHao"], false);
    // The default covers flags alone; an empty counter is sent as null, not as 0.
    EXPECT_EQ(special.toMap().toJson()["Counter"], nullptr);
}

// Three degrees of strictness within the warehouse records: shelf life turns what it can't use
// into an empty value, quantities accept numbers and numeric text but throw on other text, and the
// fill level accepts an integer and nothing looser.
TEST(WarehouseRecords, QuantitiesAreStrictShelfLifeLenientFillLevelExact)
{
    const QVariantMap batch = fixture("warehouse", "lohang");
    const LoHangModel b = LoHangModel::fromMap(batch);
    EXPECT_EQ(b.soLuongBanDau, 100.0);
    EXPECT_EQ(b.hanSuDung, 24);

    EXPECT_EQ(LoHangModel::fromMap(with(batch, "hanSuDung", 6)).hanSuDung, 6);
    EXPECT_EQ(LoHangModel::fromMap(with(batch, "hanSuDung", "6")).hanSuDung, 6);
    // A double does not count as a whole number here, so 6.0 gives an empty shelf life although
    // "6" and 6 are read.
    EXPECT_EQ(LoHangModel::fromMap(with(batch, "hanSuDung", 6.0)).hanSuDung, std::nullopt);
    EXPECT_EQ(LoHangModel::fromMap(with(batch, "hanSuDung", "12.5")).hanSuDung, std::nullopt);

    EXPECT_EQ(LoHangModel::fromMap(with(batch, "soLuongHienTai", "5.5")).soLuongHienTai, 5.5);
    EXPECT_EQ(LoHangModel::fromMap(with(batch, "soLuongHienTai", 5)).soLuongHienTai, 5.0);
    // Null is a permitted absence, whereas the empty text in the next check is a malformed number
    // and throws.
    EXPECT_EQ(LoHangModel::fromMap(with(batch, "soLuongHienTai", Null)).soLuongHienTai, std::nullopt);
    EXPECT_THROW(LoHangModel::fromMap(with(batch, "soLuongHienTai", "")), vx::FormatError);
    EXPECT_THROW(LoHangModel::fromMap(with(batch, "soLuongHienTai", "nhiều")), vx::FormatError);
    EXPECT_THROW(TonKhoModel::fromMap({{"soLuongDuTru", "abc"}}), vx::FormatError);
    EXPECT_THROW(GiaoDichKhoModel::fromMap({{"thucTe", ""}}), vx::FormatError);
    EXPECT_THROW(KhoModel::fromMap({{"tenKho", 5}}), vx::FormatError);

    const QVariantMap place = fixture("warehouse", "khuvuckhochitiet");
    // The value must already be an integer. Both "5" and 5.0 throw, though each could be converted
    // without loss.
    EXPECT_EQ(KhuVucKhoChiTietModel::fromMap(with(place, "dungTich", 5)).dungTich, 5);
    EXPECT_THROW(KhuVucKhoChiTietModel::fromMap(with(place, "dungTich", "5")), vx::FormatError);
    EXPECT_THROW(KhuVucKhoChiTietModel::fromMap(with(place, "dungTich", 5.0)), vx::FormatError);
}

TEST(WarehouseRecords, BatchAndTransactionBodiesKeepTheirKeyOrderAndKinds)
{
    // The order of keys is part of the expected text. Quantities keep a decimal point even when
    // whole (100.0), while the shelf life is an integer (24).
    const auto batch = LoHangModel::fromMap(fixture("warehouse", "lohang")).toMap().toJson().dump();
    EXPECT_EQ(batch, R"({"loHangID":"LH-0001","soLuongBanDau":100.0,"soLuongHienTai":62.5,"ngayNhap":"2024-04-20",)"
                     R"("ngayCapNhat":"2024-05-01 10:00:00","hanSuDung":24,"trangThai":"Bình thường",)"
                     R"("maHangID":"P-1","khoHangID":"KHO-NT","khuVucKhoID":"VT-A1"})");
    const auto tx = GiaoDichKhoModel::fromMap(fixture("warehouse", "giaodikhkho")).toMap().toJson().dump();
    EXPECT_EQ(tx, R"({"giaoDichID":"GD-1","ngay":"2024-05-01","gio":"10:00:00","nguoiDung":"vtai","trangThai":"-",)"
                  R"("loaiGiaoDich":"Xuất kho","maGiaoDich":"DH-2024-0001","loHangID":"LH-0001","soLuong":37.5,)"
                  R"("ghiChu":"Xuất cho Sao Mai","thucTe":37.5})");
    // The stock record keeps a fraction in this quantity as well; reading it as an integer would
    // lose the half.
    EXPECT_EQ(TonKhoModel::fromMap(fixture("warehouse", "tonkho")).soLuongCanXuat, 2.5);
}

TEST(MapsRecords, RealsParseTheirTextFormAndTextsAreStrict)
{
    const QVariantMap floor = fixture("maps", "Map_Floor");
    // An integer widens to a double and numeric text is parsed, so 12.5 and "12.5" give the same
    // length.
    const struct {
        QVariant in;
        std::optional<double> expected;
    } reals[] = {{qlonglong(12), 12.0}, {12.5, 12.5}, {QString("12.5"), 12.5}, {Null, std::nullopt}};
    for (const auto &c : reals)
        EXPECT_EQ(MapFloorModel::fromMap(with(floor, "chieuDaiMet", c.in)).chieuDaiMet, c.expected);
    // Unreadable text throws for a map measure. A customer's staff figure with the same fault
    // would just be left empty.
    EXPECT_THROW(MapFloorModel::fromMap(with(floor, "offsetX", "abc")), vx::FormatError);
    EXPECT_THROW(MapListModel::fromMap({{"tenBanDo", 3}}), vx::FormatError);
    EXPECT_THROW(MapPositionModel::fromMap({{"viTri", 3}}), vx::FormatError);
    // Missing keys are no error, even in records with strict texts: an empty object gives an empty
    // record.
    EXPECT_EQ(MapListModel::fromMap({}), MapListModel{});

    // Whole measures are written as decimals, 60.0 and not 60.
    EXPECT_EQ(MapFloorModel::fromMap(floor).toMap().toJson().dump(),
              R"({"floorUID":"F-1","mapUID":"M-1","tenTang":"Tầng 1","hinhAnhTang":"f1.png",)"
              R"("chieuDaiMet":60.0,"chieuCaoMet":40.25,"offsetX":10.0,"offsetY":5.5})");
    // One field is set, yet five keys come out in a fixed order, so a partly filled zone still
    // names its full set of columns.
    EXPECT_EQ(MapZoneModel::fromMap({{"zoneUID", "Z"}}).toMap().keys(),
              (QStringList{"zoneUID", "floorUID", "tenKhuVuc", "cacDiemMoc", "mauSac"}));
}
