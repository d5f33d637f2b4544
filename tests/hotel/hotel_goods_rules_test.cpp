// The goods-and-stock rules without the screen: which records a search and
// the filters show, the swatch and stock colours, batch expiry, and the
// quantity texts.
#include <gtest/gtest.h>

#include "hotel/hub/hs_goods.h"
#include "support/qt_printers.h"

namespace hs = vx::hotel;
using vx::data::DSHangModel;
using vx::data::LoHangModel;
using vx::data::TonKhoModel;

namespace {

// A null pointer becomes an absent field, which the rules treat apart from an empty text. Names go
// through fromUtf8 because they hold Vietnamese letters.
DSHangModel rulesGood(const char *uid, const char *name, const char *sku, const char *code, const char *brand,
    const char *supplier, std::optional<bool> limited)
{
    DSHangModel m;
    const auto opt = [](const char *s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
    m.uid = opt(uid);
    m.tenSanPham = opt(name);
    m.sku = opt(sku);
    m.maNhapKho = opt(code);
    m.thuongHieu = opt(brand);
    m.nhaCungCap = opt(supplier);
    m.coThoiHan = limited;
    return m;
}

} // namespace

TEST(HotelGoodsRules, SearchAndFiltersPickTheRecordsInListOrder)
{
    const QList<DSHangModel> items = {
        rulesGood("G1", "Khăn tắm", "XABY", "NK01", "Bông Việt", "Dệt Thành Công", true),
        rulesGood("G2", "Dầu gội ABC", "DG-30", "NK02", "Hoa Sen", "Hòa Bình", false),
        rulesGood("G3", nullptr, nullptr, nullptr, "Hoa Sen", nullptr, std::nullopt),
        rulesGood("G4", "Đèn ĐỌC sách", "DX", "KAB9", "hoa sen", "Hòa Bình", true),
    };
    // The expected numbers are positions in the list above, not records. The search "ab" finds G1
    // by its sku XABY, G2 by ABC in its name and G4 by its receipt code KAB9, while G3 has none of
    // the three fields. In the last case the search leaves 0, 1 and 3, and the exact brand "Hoa
    // Sen" then leaves only 1, since G4 spells it "hoa sen".
    const struct {
        const char *name;
        hs::GoodsFilter filter;
        QList<int> shown;
    } cases[] = {
        {"nothing chosen", {}, {0, 1, 2, 3}},
        {"ab: sku, name, then receipt code", {.search = "ab"}, {0, 1, 3}},
        {"Vietnamese lower-casing", {.search = "đọc"}, {3}},
        {"a record without name, sku or code never matches", {.search = "g3"}, {}},
        {"brand exact", {.brand = QString("Hoa Sen")}, {1, 2}},
        {"supplier exact", {.supplier = QString("Hòa Bình")}, {1, 3}},
        {"in business passes all", {.status = hs::goods::StatusActive}, {0, 1, 2, 3}},
        {"stopped passes none", {.status = hs::goods::StatusStopped}, {}},
        {"sold out passes none", {.status = hs::goods::StatusSoldOut}, {}},
        {"with a term", {.term = hs::goods::TermLimited}, {0, 3}},
        {"without a term (absent counts as no)", {.term = hs::goods::TermUnlimited}, {1, 2}},
        {"all at once", {.search = "ab", .brand = QString("Hoa Sen"), .supplier = QString("Hòa Bình"),
                            .term = hs::goods::TermUnlimited},
            {1}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hs::filterGoods(items, c.filter), c.shown) << c.name;
}

TEST(HotelGoodsRules, OptionListsAreDistinctNonEmptyAndInCodeUnitOrder)
{
    // Five records with nothing set but a brand, one of them empty and "bông" twice, so three
    // brands remain. No supplier is set, which must give an empty list and not a list with an
    // empty entry.
    QList<DSHangModel> items(5);
    const char *brands[] = {"bông", "Ánh", "", "Bông", "bông"};
    for (int i = 0; i < 5; ++i)
        items[i].thuongHieu = QString::fromUtf8(brands[i]);
    // One record with a unit is enough to show that absent units add no option.
    items[0].donVi = "Cái";
    // "B" (0x42) < "b" (0x62) < "Á" (0xC1): no locale collation.
    EXPECT_EQ(hs::goodsOptions(items).brands, QStringList({"Bông", "bông", "Ánh"}));
    EXPECT_EQ(hs::goodsOptions(items).units, QStringList({"Cái"}));
    EXPECT_TRUE(hs::goodsOptions(items).suppliers.isEmpty());
}

TEST(HotelGoodsRules, SwatchColoursGoByTheFirstWordFound)
{
    // Letter case does not matter, as "XANH NGỌC" shows. A name can hold words of two colours:
    // "Xanh dương lá" contains both the blue and the green word and comes out blue, and "Đỏ đen"
    // comes out red. An empty name still gets a colour, light grey.
    const struct {
        const char *name;
        hs::Swatch swatch;
    } cases[] = {
        {"Xanh lá cây", hs::Swatch::Green},
        {"XANH NGỌC", hs::Swatch::Blue},
        {"Xanh dương lá", hs::Swatch::Blue},
        {"Be", hs::Swatch::LightGrey},
        {"Đỏ đen", hs::Swatch::Red},
        {"Cam", hs::Swatch::Orange},
        {"Trắng sữa", hs::Swatch::White},
        {"", hs::Swatch::LightGrey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hs::swatchFor(QString::fromUtf8(c.name)), c.swatch) << c.name;
}

TEST(HotelGoodsRules, StockLevelColours)
{
    // Without a minimum the step to green lies above 4 and at most at 5. With a minimum of 10, a
    // stock of 8 is orange and exactly 10 is already green. Zero is red even against a minimum of
    // 0, so the zero check has to come before the comparison, and an absent stock counts as zero.
    const struct {
        std::optional<double> current, minimum;
        hs::StockLevel level;
    } cases[] = {
        {4.0, std::nullopt, hs::StockLevel::Orange},
        {5.0, std::nullopt, hs::StockLevel::Green},
        {0.0, std::nullopt, hs::StockLevel::Red},
        {std::nullopt, std::nullopt, hs::StockLevel::Red},
        {8.0, 10.0, hs::StockLevel::Orange},
        {10.0, 10.0, hs::StockLevel::Green},
        {0.0, 0.0, hs::StockLevel::Red},
    };
    // The -1 in the message stands for an absent value; it takes no part in the comparison.
    for (const auto &c : cases)
        EXPECT_EQ(hs::stockLevel(c.current, c.minimum), c.level)
            << c.current.value_or(-1) << " / " << c.minimum.value_or(-1);
}

TEST(HotelGoodsRules, ABatchExpiresByWholeDaysTruncatedTowardZero)
{
    LoHangModel batch;
    // The batch runs out 30 days after 1 June, at midnight on 1 July. On 20 June at 9:00 there are
    // 10 days and 15 hours left, cut to 10, which is soon. On 2 July at noon the difference is
    // minus one and a half days, cut to -1, which is expired.
    batch.ngayNhap = "2024-06-01";
    batch.hanSuDung = 30;
    const struct {
        QDateTime now;
        hs::Expiry expiry;
    } cases[] = {
        {QDateTime(QDate(2024, 6, 1), QTime(0, 0)), hs::Expiry::Normal},
        {QDateTime(QDate(2024, 6, 20), QTime(9, 0)), hs::Expiry::Soon},
        // 12 hours past the moment: still day 0.
        {QDateTime(QDate(2024, 7, 1), QTime(12, 0)), hs::Expiry::Soon},
        {QDateTime(QDate(2024, 7, 2), QTime(12, 0)), hs::Expiry::Expired},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hs::batchExpiry(batch, c.now), c.expiry) << c.now.toString().toStdString();

    // The time of day counts too. The end moves to 1 July 18:30, so the same noon on 2 July is
    // only 17.5 hours past it, which truncates to day 0 and is not yet expired.
    batch.ngayNhap = "2024-06-01 18:30:00";
    EXPECT_EQ(hs::batchExpiry(batch, QDateTime(QDate(2024, 7, 2), QTime(12, 0))), hs::Expiry::Soon);
    // Without a term there is no end to measure against, so even a date years later gives None and
    // not Expired.
    batch.hanSuDung.reset();
    EXPECT_EQ(hs::batchExpiry(batch, QDateTime(QDate(2030, 1, 1), QTime(0, 0))), hs::Expiry::None);
    batch.hanSuDung = 30;
    // A stored date that cannot be parsed gives the same answer as a missing term, without an
    // error.
    batch.ngayNhap = "hôm qua";
    EXPECT_EQ(hs::batchExpiry(batch, QDateTime(QDate(2030, 1, 1), QTime(0, 0))), hs::Expiry::None);
}

TEST(HotelGoodsRules, StatusColoursKindsAndTexts)
{
    // Green and purple belong to recognised batch statuses. Other texts and an absent status fall
    // back to grey, so an unexpected value from the server still has a colour.
    EXPECT_EQ(hs::batchStatusColor(QString("Hoạt động")), hs::StatusColor::Green);
    EXPECT_EQ(hs::batchStatusColor(QString("EXPIRED")), hs::StatusColor::Purple);
    EXPECT_EQ(hs::batchStatusColor(QString("Bình thường")), hs::StatusColor::Grey);
    EXPECT_EQ(hs::batchStatusColor(QString("Đã hết")), hs::StatusColor::Grey);
    EXPECT_EQ(hs::batchStatusColor(std::nullopt), hs::StatusColor::Grey);
    EXPECT_EQ(hs::transactionStatusColor(QString("Pending")), hs::StatusColor::Orange);
    EXPECT_EQ(hs::transactionStatusColor(QString("Hủy")), hs::StatusColor::Red);
    // A bare sign is no status text and gets the fallback colour.
    EXPECT_EQ(hs::transactionStatusColor(QString("+")), hs::StatusColor::Grey);
    EXPECT_EQ(hs::transactionStatusColor(QString("-")), hs::StatusColor::Grey);

    // Only the texts for goods coming in and going out have a kind of their own. A move between
    // warehouses, like an absent type, is Other.
    EXPECT_EQ(hs::transactionKind(QString("Nhập kho")), hs::TransactionKind::Incoming);
    EXPECT_EQ(hs::transactionKind(QString("Xuất kho")), hs::TransactionKind::Outgoing);
    EXPECT_EQ(hs::transactionKind(QString("Chuyển kho")), hs::TransactionKind::Other);
    EXPECT_EQ(hs::transactionKind(std::nullopt), hs::TransactionKind::Other);

    // Whole numbers keep one decimal place, and 1234567 must appear without an exponent or digit
    // grouping. The value 0.1 shows its short form, not the long binary expansion.
    EXPECT_EQ(hs::quantityText(12), "12.0");
    EXPECT_EQ(hs::quantityText(2.5), "2.5");
    EXPECT_EQ(hs::quantityText(0.1), "0.1");
    EXPECT_EQ(hs::quantityText(1234567), "1234567.0");
    // Both a space and a T may separate date and time, and the flag decides whether the time is
    // shown. Text that is no full date, such as "1/6", comes back unchanged; the fallback is used
    // for an absent value only.
    EXPECT_EQ(hs::storedDateText(QString("2024-06-01 14:30:00"), true, "N/A"), "01/06/2024 14:30");
    EXPECT_EQ(hs::storedDateText(QString("2024-06-01T14:30:00"), false, "N/A"), "01/06/2024");
    EXPECT_EQ(hs::storedDateText(QString("1/6"), false, "N/A"), "1/6");
    EXPECT_EQ(hs::storedDateText(std::nullopt, false, "N/A"), "N/A");
}

TEST(HotelGoodsRules, StockRowsFindTheirProductBySearchWarehouseAndComeLowestFirst)
{
    // The index is built from the address of this list, so the list is a named variable declared
    // before the index and outlives it.
    QList<DSHangModel> goods = {rulesGood("HS1", "Khăn tắm", nullptr, nullptr, nullptr, nullptr, false),
        rulesGood("HS2", "Dầu gội", nullptr, nullptr, nullptr, nullptr, false),
        // A second record under a known code: the first one wins.
        rulesGood("HS1", "Bản sao", nullptr, nullptr, nullptr, nullptr, false)};
    const hs::ProductIndex index(&goods);
    // A null code leaves the product field absent, unlike a code such as XX9 that is present but
    // names no known product.
    const auto stockRow = [](const char *code, const char *kho, std::optional<double> qty) {
        TonKhoModel t;
        if (code)
            t.maHangID = QString::fromUtf8(code);
        t.khoHangID = QString::fromUtf8(kho);
        t.soLuongHienTai = qty;
        return t;
    };
    hs::StockList stock;
    stock.reset({stockRow("HS1", "KHO2", 40), stockRow("HS2", "KHO1", std::nullopt), stockRow("HS1", "KHO1", 7),
                    stockRow(nullptr, "KHO1", 3), stockRow("XX9", "KHO2", -1)},
        index);
    // Row 0 resolves to the first HS1 record, not to the later "Bản sao". Row 4 has a code without
    // a product and gives a null pointer, so callers must check before reading a name.
    EXPECT_EQ(stock.product(0)->tenSanPham, "Khăn tắm");
    EXPECT_EQ(stock.product(4), nullptr);
    EXPECT_EQ(stock.warehouses(), QStringList({"KHO1", "KHO2"}));

    // The quantities of rows 0 to 4 are 40, absent, 7, 3 and -1. Sorted with absent as 0 they run
    // -1, 0, 3, 7, 40, which is rows 4, 1, 3, 2, 0. Filters keep that order: KHO1 holds rows 1, 2
    // and 3 and shows them as 1, 3, 2. A search looks at product name and code without regard to
    // case, so a row whose product is unknown can still be found by its code.
    const struct {
        const char *name;
        hs::StockFilter filter;
        QList<int> shown;
    } cases[] = {
        {"all, lowest first, absent as 0", {}, {4, 1, 3, 2, 0}},
        {"a word of the product name", {.search = "KHĂN"}, {2, 0}},
        {"part of the product code", {.search = "s2"}, {1}},
        {"a code without product", {.search = "xx"}, {4}},
        {"one warehouse", {.warehouse = QString("KHO1")}, {1, 3, 2}},
        {"both", {.search = "hs", .warehouse = QString("KHO2")}, {0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stock.filter(c.filter), c.shown) << c.name;
}
