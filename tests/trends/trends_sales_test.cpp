// The sales dashboard: periods and their bounds, which orders count, the
// figures by brand, product and day, the pie sections, the money texts and
// the screen with its creator filter, brand filter and order details.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QHeaderView>
#include <QListView>
#include <QScrollBar>
#include <QPieSeries>
#include <QPieSlice>
#include <QTableView>
#include <QTextDocumentFragment>
#include <algorithm>
#include <QToolButton>
#include <stdexcept>

#include "hotel/trends/hs_xuhuongkd.h"
#include "hotel/trends/dashboard_lists.h"
#include "trends_screen_fixture.h"

namespace vx::test::trends {
namespace {

// The money texts put a no-break space before the đ. Comparing with an ordinary space would fail
// although both look the same.
const QString Nbsp = QString(QChar(0x00A0));

// Builds an order in memory with just the fields that the counting rules look at. The status goes
// through UTF-8 because it holds Vietnamese letters. Pass std::nullopt as creator for an order
// without one; leaving the argument out gives "lan".
tr::DonHangModel salesOrder(const char *number, const char *status, const char *at,
    std::optional<QString> creator = QStringLiteral("lan"))
{
    tr::DonHangModel o;
    o.soPhieu = QString::fromLatin1(number);
    o.trangThai = QString::fromUtf8(status);
    o.thoiGianCapNhatTrangThai = QString::fromLatin1(at);
    o.nguoiTao = creator;
    return o;
}

// Builds a query with its bounds already set, which the calculations need. A period that cannot be
// parsed is reported with its text, but the query is still returned, since a non-fatal check does
// not stop the helper.
tr::KdQuery salesQuery(const char *type, const char *period, const char *creator = "Tất cả")
{
    tr::KdQuery q;
    q.periodType = QString::fromUtf8(type);
    q.period = QString::fromLatin1(period);
    q.creator = QString::fromUtf8(creator);
    EXPECT_TRUE(tr::kdSetBounds(q)) << period;
    return q;
}

TEST(SalesPeriods, KeysNewestFirstAndBoundsThatIncludeTheLastSecond)
{
    // Twelve months counted back from February 2024 cross the year boundary and end at March 2023.
    const QStringList months = tr::kdGeneratePeriods("Tháng", QDate(2024, 2, 10));
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.mid(0, 3), (QStringList { "2024-02", "2024-01", "2023-12" }));
    EXPECT_EQ(months.last(), "2023-03");
    const QStringList quarters = tr::kdGeneratePeriods("Quý", QDate(2024, 2, 10));
    ASSERT_EQ(quarters.size(), 12);
    EXPECT_EQ(quarters.mid(0, 2), (QStringList { "2024-Q4", "2024-Q3" }))
        << "this year's later quarters are offered too";
    // Twelve quarters are three whole years, 2024, 2023 and 2022, wherever in the year the given
    // day lies.
    EXPECT_EQ(quarters.last(), "2022-Q1");

    tr::KdQuery feb = salesQuery("Tháng", "2024-02");
    EXPECT_EQ(feb.start, QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    // 2024 is a leap year, so February ends on the 29th. The end bound is an inclusive last second
    // with zero milliseconds, which decides the fraction cases in the next test.
    EXPECT_EQ(feb.end, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    tr::KdQuery q3 = salesQuery("Quý", "2024-Q3");
    EXPECT_EQ(q3.start, QDateTime(QDate(2024, 7, 1), QTime(0, 0)));
    EXPECT_EQ(q3.end, QDateTime(QDate(2024, 9, 30), QTime(23, 59, 59)));
    // A period that is not in the key format makes kdSetBounds return false, so callers must check
    // the result before using the bounds.
    tr::KdQuery bad;
    bad.period = "June";
    EXPECT_FALSE(tr::kdSetBounds(bad));
}

TEST(SalesPeriods, WhichOrdersCount)
{
    const tr::KdQuery june = salesQuery("Tháng", "2024-06");
    // The status must match as a whole, ignoring case, so "Hoàn thành một phần" is out. The end
    // bound is 23:59:59.000: half a millisecond later still counts, a full millisecond does not.
    // The compact form 20240615T101500 is read, while a day-first date or an empty text leaves the
    // order out instead of failing.
    const struct {
        const char *status, *at;
        bool counts;
    } cases[] = {
        { "Hoàn thành", "2024-06-10 09:00:00", true },
        { "HOÀN THÀNH", "2024-06-10 09:00:00", true },
        { "hoàn THÀNH", "2024-06-10 09:00:00", true },
        { "Hoàn thành một phần", "2024-06-10 09:00:00", false },
        { "Báo giá", "2024-06-10 09:00:00", false },
        { "Hoàn thành", "2024-06-30 23:59:59", true },
        { "Hoàn thành", "2024-06-30T23:59:59.000500", true },
        { "Hoàn thành", "2024-06-30T23:59:59.001", false },
        { "Hoàn thành", "2024-07-01 00:00:00", false },
        { "Hoàn thành", "2024-06-01T00:00:00", true },
        { "Hoàn thành", "2024-05-31 23:59:59.999", false },
        { "Hoàn thành", "20240615T101500", true },
        { "Hoàn thành", "30/06/2024", false },
        { "Hoàn thành", "", false },
    };
    for (const auto &c : cases)
        EXPECT_EQ(tr::kdCounts(salesOrder("A", c.status, c.at), june), c.counts)
            << c.status << " " << c.at;

    // The creator: lower-cased on the order's side; no choice yet counts only
    // orders without a creator.
    const tr::DonHangModel mixed = salesOrder("B", "Hoàn thành", "2024-06-10 09:00", "LaN");
    // The order holds "LaN" and the query "lan". The query's creator is expected in lower case
    // already, as kdCreators delivers it.
    EXPECT_TRUE(tr::kdCounts(mixed, salesQuery("Tháng", "2024-06", "lan")));
    EXPECT_FALSE(tr::kdCounts(mixed, salesQuery("Tháng", "2024-06", "minh")));
    tr::KdQuery none = june;
    // An absent creator is not the same as "Tất cả": it is compared like a value, so it matches an
    // order whose creator is absent too.
    none.creator.reset();
    EXPECT_FALSE(tr::kdCounts(mixed, none));
    EXPECT_TRUE(tr::kdCounts(salesOrder("C", "Hoàn thành", "2024-06-10", std::nullopt), none));

    QList<tr::DonHangModel> orders { mixed, salesOrder("D", "Báo giá", "x", "lan"),
        salesOrder("E", "x", "x", "An"), salesOrder("F", "x", "x", QString()),
        salesOrder("G", "x", "x", std::nullopt) };
    // The creator list ignores status and date, so the quotation D and the unreadable E both
    // contribute. Names are lower-cased, which merges "LaN" with "lan", then sorted; the empty
    // creator of F and the absent one of G are dropped.
    EXPECT_EQ(tr::kdCreators(orders), (QStringList { "an", "lan" }));
}

TEST(SalesTexts, MoneyAveragesDatesAndDetailLines)
{
    EXPECT_EQ(tr::kdCurrency(1250000), "1.250.000" + Nbsp + "đ");
    EXPECT_EQ(tr::kdCurrency(0), "0" + Nbsp + "đ");
    // Below 1000 an average keeps two decimals after a comma; from 1000 on it is rounded to whole
    // đồng with dots between the thousands. 999.994 tests the edge: it rounds to 999,99 and stays
    // in the first form.
    const struct {
        double v;
        const char *text;
    } averages[] = { { 0, "0,00" }, { 12.5, "12,50" }, { 999.994, "999,99" }, { 1000, "1.000" },
        { 1234567.4, "1.234.567" } };
    for (const auto &a : averages)
        EXPECT_EQ(tr::kdAveragePrice(a.v), QString::fromLatin1(a.text) + Nbsp + "đ") << a.v;

    // A readable time is shown to the minute, with the seconds cut off.
    EXPECT_EQ(tr::kdDateText(QStringLiteral("2024-06-30T23:59:59")), "30/06/2024 23:59");
    EXPECT_EQ(tr::kdDateText(QString()), "N/A");
    EXPECT_EQ(tr::kdDateText(std::nullopt), "N/A");
    // A text that is no date is passed through unchanged, so the user still sees what was stored.
    EXPECT_EQ(tr::kdDateText(QStringLiteral("hôm qua")), "hôm qua");

    tr::ChiTietDonModel line;
    line.tenHang = QStringLiteral("Khăn tắm");
    line.soLuongYeuCau = 5;
    line.donViTinh = QStringLiteral("Cái");
    line.thanhTien = 1250000;
    EXPECT_EQ(tr::kdDetailLine(line), "  - Khăn tắm (SL: 5.0 Cái) - 1.250.000" + Nbsp + "đ");
    // An empty line shows N/A for the name and the quantity, nothing for the unit, and 0 for the
    // amount. The space before the closing bracket is where the unit would stand.
    EXPECT_EQ(tr::kdDetailLine(tr::ChiTietDonModel {}), "  - N/A (SL: N/A ) - 0" + Nbsp + "đ");
}

TEST(SalesPies, TopFourAndTheRestAsKhac)
{
    // The values are given unsorted. By size they are B 60, D 20, A 10 and C 5; E 3 and F 2 fall
    // together into "Khác" with 5. Against the whole of 200, B's share is 60 / 200 = 30.0%,
    // although the values add up to just 100.
    tr::OrderedMap<QString, double> six { { "A", 10 }, { "B", 60 }, { "C", 5 }, { "D", 20 },
        { "E", 3 }, { "F", 2 } };
    const QList<tr::KdPieSection> top = tr::kdPieSections(six, 200);
    QStringList titles;
    for (const auto &s : top)
        titles << s.title;
    EXPECT_EQ(titles,
        (QStringList { "B\n30.0%", "D\n10.0%", "A\n5.0%", "C\n2.5%", "Khác\n2.5%" }))
        << "shares of the whole passed in, not of the sections";
    EXPECT_DOUBLE_EQ(top.last().value, 5);
    EXPECT_EQ(top.last().colour, QColor(0x9E, 0x9E, 0x9E));
    EXPECT_EQ(top[0].colour, QColor(0x21, 0x96, 0xF3));
    EXPECT_EQ(top[1].colour, QColor(0x4C, 0xAF, 0x50));

    // With five values the fifth keeps its own name, here "A" with the smallest value, instead of
    // becoming a "Khác" of one entry.
    tr::OrderedMap<QString, double> five { { "A", 1 }, { "B", 2 }, { "C", 3 }, { "D", 4 },
        { "E", 5 } };
    const QList<tr::KdPieSection> all = tr::kdPieSections(five, 15);
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.last().name, "A");

    // Values without a whole, and a whole without values, both give one grey placeholder section.
    // The first case would otherwise divide by zero.
    for (const auto &[values, whole] : { std::pair { five, 0.0 }, std::pair { tr::OrderedMap<QString, double> {}, 10.0 } }) {
        const QList<tr::KdPieSection> none = tr::kdPieSections(values, whole);
        ASSERT_EQ(none.size(), 1);
        EXPECT_EQ(none[0].title, "Không có dữ liệu");
        EXPECT_DOUBLE_EQ(none[0].value, 100);
        EXPECT_EQ(none[0].colour, QColor(0x9E, 0x9E, 0x9E));
    }
}

TEST(SalesBars, HeightsInMillionsAndLabelsByDayOrMonth)
{
    tr::OrderedMap<QString, double> days;
    // The map holds an entry for each day of June, zeros included, because the bars are built from
    // the entries given. Day 3 is therefore at index 2, with 2,500,000 drawn as 2.5 million.
    for (int d = 1; d <= 30; ++d)
        days[QDate(2024, 6, d).toString("yyyy-MM-dd")] = d == 3 ? 2500000 : 0;
    const tr::KdBarModel m = tr::kdBarModel(days, "Tháng");
    ASSERT_EQ(m.heights.size(), 30);
    EXPECT_DOUBLE_EQ(m.heights[2], 2.5);
    EXPECT_EQ(m.bottomLabels.first(), "01");
    EXPECT_EQ(m.bottomLabels.last(), "30");
    // The axis reaches above the tallest bar: 3 for a bar of 2.5.
    EXPECT_DOUBLE_EQ(m.maxY, 3);
    QStringList left;
    for (const auto &[v, text] : m.leftLabels)
        left << text;
    EXPECT_EQ(left, (QStringList { "0 tr", "1 tr", "2 tr", "3 tr" }));
    // The step between ticks grows with the maximum: 10 for 36 and 50 for 120. The last tick stays
    // at or below the maximum, so 36 ends at 30, and 0.6 leaves just the zero.
    EXPECT_EQ(tr::salesAxisTicks(36), (QList<double> { 0, 10, 20, 30 }));
    EXPECT_EQ(tr::salesAxisTicks(120), (QList<double> { 0, 50, 100 }));
    EXPECT_EQ(tr::salesAxisTicks(0.6), (QList<double> { 0 }));
    EXPECT_EQ(m.barWidth, 10);

    // Quarter entries are keyed by month and labelled as month and two-digit year. With no revenue
    // at all the maximum stays 0.
    const tr::KdBarModel q = tr::kdBarModel({ { "2024-10", 0 }, { "2024-11", 0 } }, "Quý");
    EXPECT_EQ(q.bottomLabels, (QStringList { "10/24", "11/24" }));
    EXPECT_EQ(q.barWidth, 20);
    EXPECT_DOUBLE_EQ(q.maxY, 0);
}

// The three tables on the test's database.
class SalesData : public TrendScreenTest {
protected:
    // Stores an order row. An absent total is written as NULL, which differs from a total of 0 in
    // the table although the screen shows both as 0.
    void order(const char *number, const char *creator, const char *status, const char *at,
        std::optional<qint64> total, const char *customer = "Khách sạn Hoa Sen")
    {
        sql("INSERT INTO donhang (soPhieu, nguoiTao, trangThai, thoiGianCapNhatTrangThai, tongCong, "
            "tenKhachHang2) VALUES (?, ?, ?, ?, ?, ?)",
            { QString::fromLatin1(number), QString::fromUtf8(creator), QString::fromUtf8(status),
                QString::fromLatin1(at), total ? QVariant(*total) : QVariant(),
                QString::fromUtf8(customer) });
    }
    // Stores an order line. An absent goods id, quantity or amount becomes NULL; an id that no
    // catalogue item has is a different case, and the tests rely on the two being kept apart.
    void line(const char *uid, const char *number, std::optional<QString> idHang,
        std::optional<double> qty, std::optional<qint64> amount, const char *name = "Hàng",
        const char *unit = "Cái")
    {
        sql("INSERT INTO chitietdon (uid, soPhieu, idHang, soLuongYeuCau, thanhTien, tenHang, "
            "donViTinh) VALUES (?, ?, ?, ?, ?, ?, ?)",
            { QString::fromLatin1(uid), QString::fromLatin1(number),
                idHang ? QVariant(*idHang) : QVariant(), qty ? QVariant(*qty) : QVariant(),
                amount ? QVariant(*amount) : QVariant(), QString::fromUtf8(name),
                QString::fromUtf8(unit) });
    }
    // Stores a catalogue item. The uid may be repeated, which june() uses to give two items the
    // same id.
    void good(const char *uid, const char *name, const char *brand)
    {
        sql("INSERT INTO dshang (uid, TenSanPham, ThuongHieu) VALUES (?, ?, ?)",
            { QString::fromLatin1(uid), QString::fromUtf8(name),
                brand ? QVariant(QString::fromUtf8(brand)) : QVariant() });
    }

    // June 2024: two completed orders of "lan" (one written "LAN"), one of
    // "minh", and orders that do not count.
    void june()
    {
        good("G1", "Khăn tắm", "Bông Việt");
        good("G2", "Dầu gội", "Hoa Sen");
        good("G3", "Dầu gội", "Sao Mai"); // same name: one product
        good("G1", "Khăn tắm (bản cũ)", "Khác hãng"); // a later item with the same id
        // The totals of the counted orders H1, H2 and H3 add up to 3,000,000 + 500,000 + 0 =
        // 3,500,000, while their lines add up to 3,300,000. The difference shows whether a figure
        // comes from the orders or from the lines.
        order("H1", "LAN", "Hoàn thành", "2024-06-03 09:00:00", 3000000);
        // H2 lies on the last second of June and H4 one second later, so the pair pins the end of
        // the month.
        order("H2", "minh", "HOÀN THÀNH", "2024-06-30 23:59:59", 500000, "Resort Ánh Dương");
        order("H3", "lan", "hoàn thành", "2024-06-03T15:00:00", std::nullopt);
        order("H4", "lan", "Hoàn thành", "2024-07-01 00:00:00", 9000000);
        order("H5", "lan", "Báo giá", "2024-06-10 10:00:00", 9000000);
        line("L1", "H1", QString("G1"), 10, 1000000, "Khăn tắm");
        line("L2", "H1", QString("G2"), 4, 600000, "Dầu gội", "Chai");
        line("L3", "H2", QString("G3"), 2.5, 400000);
        line("L4", "H2", QString("G404"), 1, 100000, "Hàng lạ"); // not in the catalogue
        line("L5", "H2", std::nullopt, 7, 700000); // no goods id: in no figure
        line("L6", "H3", QString("G1"), 0, 500000); // quantity 0
        // Belongs to H4, which is in July. Its large quantity and amount would stand out in the G1
        // figures if lines of uncounted orders got in.
        line("L7", "H4", QString("G1"), 99, 9900000);
    }
};

TEST_F(SalesData, TheMonthsFiguresByBrandProductAndDay)
{
    june();
    tr::SalesTables tables;
    tr::KdFigures f;
    run(tr::kdCalculateStats(tables, salesQuery("Tháng", "2024-06"), f));
    // H1, H2 and H3 count; H4 is too late and H5 is a quotation.
    EXPECT_EQ(f.completedOrders, 3);
    EXPECT_DOUBLE_EQ(f.totalRevenue, 3500000);
    // The distinct ids are G1, G2, G3 and G404. L5 has no id.
    EXPECT_EQ(f.distinctGoods, 4) << "the unknown goods id counts, the missing one does not";
    // L1 to L6 are kept, including L5, which enters no goods figure. L7 goes with its order H4.
    EXPECT_EQ(f.lines.size(), 6) << "every line of the counted orders is kept for the details";

    // "Khác hãng" is missing because the first catalogue item with the id G1 gives the brand, not
    // the later one.
    EXPECT_EQ(f.brandRevenue.keys(),
        (QStringList { "Bông Việt", "Hoa Sen", "Sao Mai", "Không rõ thương hiệu" }));
    // L1 and L6 are both G1: 1,000,000 + 500,000 = 1,500,000. The quantity is 10 + 0, so the
    // average is 1,500,000 / 10 = 150,000. A line with quantity 0 thus raises the average.
    EXPECT_DOUBLE_EQ(f.brandRevenue.value("Bông Việt"), 1500000);
    EXPECT_DOUBLE_EQ(f.brandQuantity.value("Bông Việt"), 10);
    EXPECT_DOUBLE_EQ(f.brandAverage.value("Bông Việt"), 150000);
    EXPECT_EQ(f.productRevenue.keys(), (QStringList { "Khăn tắm", "Dầu gội", "Không rõ sản phẩm" }));
    EXPECT_DOUBLE_EQ(f.productRevenue.value("Dầu gội"), 1000000) << "products are keyed by name";
    // G2 and G3 share the name "Dầu gội" but not the brand: 600,000 + 400,000 in revenue over 4 +
    // 2.5 pieces.
    EXPECT_DOUBLE_EQ(f.productAverage.value("Dầu gội"), 1000000 / 6.5);
    // The choices start with the entry for all brands, followed by the brands by name, unlike the
    // order of the revenue map.
    EXPECT_EQ(f.brandChoices,
        (QStringList { "Tất cả thương hiệu", "Bông Việt", "Hoa Sen", "Không rõ thương hiệu",
            "Sao Mai" }));

    ASSERT_EQ(f.revenueSeries.size(), 30);
    EXPECT_EQ(f.revenueSeries.keys().first(), "2024-06-01");
    // H1 and H3 fall on the same day; H3 has no total and adds nothing.
    EXPECT_DOUBLE_EQ(f.revenueSeries.value("2024-06-03"), 3000000);
    EXPECT_DOUBLE_EQ(f.revenueSeries.value("2024-06-30"), 500000);
    EXPECT_DOUBLE_EQ(f.revenueSeries.value("2024-06-04"), 0);

    // One creator, in either spelling.
    run(tr::kdCalculateStats(tables, salesQuery("Tháng", "2024-06", "lan"), f));
    // "lan" matches H1, written "LAN", and H3. Their lines are L1, L2 and L6, so just two brands
    // remain. The same f is used again, and the earlier results must be replaced, not added to.
    EXPECT_EQ(f.completedOrders, 2);
    EXPECT_EQ(f.brandChoices, (QStringList { "Tất cả thương hiệu", "Bông Việt", "Hoa Sen" }));

    // The brand filter keeps the products whose first catalogue item has the
    // brand: never the unknown product; nothing without a catalogue.
    run(tr::kdCalculateStats(tables, salesQuery("Tháng", "2024-06"), f));
    const auto names = [](const QList<std::pair<QString, double>> &list) {
        QStringList out;
        for (const auto &p : list)
            out << p.first;
        return out;
    };
    EXPECT_EQ(names(tr::kdProductList(f, "Tất cả thương hiệu")),
        (QStringList { "Khăn tắm", "Dầu gội", "Không rõ sản phẩm" }));
    EXPECT_EQ(names(tr::kdProductList(f, "Hoa Sen")), (QStringList { "Dầu gội" }));
    // G3 is of this brand, but the name "Dầu gội" is found first at G2, so the product belongs to
    // "Hoa Sen". A brand can therefore be offered as a choice and still list no product.
    EXPECT_TRUE(tr::kdProductList(f, "Sao Mai").isEmpty());
    EXPECT_TRUE(tr::kdProductList(f, "Không rõ thương hiệu").isEmpty());
    // The filter looks the brands up in the catalogue kept inside the figures, not in the
    // database.
    f.catalogue.clear();
    EXPECT_TRUE(tr::kdProductList(f, "Hoa Sen").isEmpty());
}

TEST_F(SalesData, SeriesOfAMonthOrAQuarterHoldEveryDayOrMonth)
{
    order("F1", "lan", "Hoàn thành", "2024-02-29 12:00:00", 100);
    order("Q1", "lan", "Hoàn thành", "2024-11-15 12:00:00", 200);
    order("Q2", "lan", "Hoàn thành", "2024-12-31 23:59:59", 300);
    tr::SalesTables tables;
    tr::KdFigures f;
    run(tr::kdCalculateStats(tables, salesQuery("Tháng", "2024-02"), f));
    // Leap-year February gives 29 entries, and the order on the 29th must land in the last one.
    EXPECT_EQ(f.revenueSeries.size(), 29);
    EXPECT_DOUBLE_EQ(f.revenueSeries.value("2024-02-29"), 100);

    run(tr::kdCalculateStats(tables, salesQuery("Quý", "2024-Q4"), f));
    // A quarter is grouped by month instead of by day. The February days from the previous run
    // must be gone.
    EXPECT_EQ(f.revenueSeries.keys(), (QStringList { "2024-10", "2024-11", "2024-12" }));
    // October has no order but keeps its place with 0, so the bars stay aligned with the months.
    EXPECT_EQ(f.revenueSeries.values(), (QList<double> { 0, 200, 300 }));

    run(tr::kdCalculateStats(tables, salesQuery("Quý", "2025-Q4"), f));
    EXPECT_EQ(f.completedOrders, 0);
    // A quarter without orders still has its three months, while the brand map is empty.
    EXPECT_EQ(f.revenueSeries.values(), (QList<double> { 0, 0, 0 }));
    EXPECT_TRUE(f.brandRevenue.isEmpty());
}

TEST_F(SalesData, ARevenueOfZeroStillListsTheBrands)
{
    good("G1", "Khăn tắm", "Bông Việt");
    // The order's total is 0 although its line is worth 500,000. The revenue comes from the first
    // and the brand figure from the second, so the brand is listed while the pie, whose whole is
    // 0, shows its placeholder.
    order("Z1", "lan", "Hoàn thành", "2024-06-03 09:00:00", 0);
    line("L1", "Z1", QString("G1"), 2, 500000);
    tr::SalesTables tables;
    tr::KdFigures f;
    run(tr::kdCalculateStats(tables, salesQuery("Tháng", "2024-06"), f));
    EXPECT_EQ(tr::kdPieSections(f.brandRevenue, f.totalRevenue).first().title, "Không có dữ liệu");
    EXPECT_DOUBLE_EQ(f.brandRevenue.value("Bông Việt"), 500000);
}

// Holds the order reads while `hold` is set, until the test releases them;
// can also fail reads.
class HeldSalesTables final : public tr::SalesTables {
public:
    // Looked at when a read starts. Clearing it lets later reads through but does not wake one
    // that is already waiting.
    bool hold = false;
    // How many of the coming order reads fail; each failure takes one off, so later reads work
    // again.
    int failOrders = 0;
    // Stays in force until the test clears it, unlike the countdown for the orders.
    bool failLines = false;
    QCoro::Task<QList<tr::DonHangModel>> orders() override
    {
        if (failOrders > 0) {
            --failOrders;
            throw std::runtime_error("no such table: donhang");
        }
        // The wait goes through the test's delay object, so the read stays parked until the test
        // releases it. The table is read after the wait and not before, so a held read sees the
        // rows as they are at its release.
        if (hold)
            co_await Delay::current().wait(std::chrono::milliseconds(500));
        co_return co_await tr::SalesTables::orders();
    }
    QCoro::Task<QList<tr::ChiTietDonModel>> lines() override
    {
        if (failLines)
            throw std::runtime_error("disk I/O error");
        co_return co_await tr::SalesTables::lines();
    }
};

// Adds the opened screen to the database fixture, with helpers that look widgets up by object name
// at each call, so they follow content that was rebuilt.
class SalesScreen : public SalesData {
protected:
    // Shows the screen and waits for its first load, so rows a test needs at opening must be
    // inserted beforehand. The check is EXPECT because the fatal ASSERT cannot be used in a
    // function that returns a value.
    HSXuHuongKDScreen *open(std::shared_ptr<HeldSalesTables> tables = {})
    {
        auto *screen = new HSXuHuongKDScreen(tables);
        showPage(screen);
        EXPECT_TRUE(waitUntil([&] { return !screen->state().isLoading; }));
        return screen;
    }
    // Reads the value label inside the named summary row. A missing row gives a marker text, so
    // the comparison fails with a readable message instead of a crash.
    QString value(HSXuHuongKDScreen *s, const char *row)
    {
        auto *w = s->content()->findChild<QWidget *>(QString::fromLatin1(row));
        return w ? w->findChild<QLabel *>("summaryValue")->text() : QString("(no row)");
    }
    // Takes a plain QWidget, which may be null: a missing widget or one that is not a list view
    // gives the marker entry.
    QStringList rowNames(QWidget *in)
    {
        auto *list = qobject_cast<QListView *>(in);
        if (!list)
            return { "(no list)" };
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 0).data().toString();
        return out;
    }
    static QString cell(QTableView *t, int row, int column)
    {
        return t->model()->index(row, column).data().toString();
    }
};

TEST_F(SalesScreen, OpensOnThisMonthForEveryCreatorAndFiltersByCreatorAndBrand)
{
    june();
    HSXuHuongKDScreen *s = open();
    auto *creators = s->content()->findChild<QComboBox *>("creatorBox");
    ASSERT_NE(creators, nullptr);
    QStringList items;
    for (int i = 0; i < creators->count(); ++i)
        items << creators->itemText(i);
    // The orders hold "LAN", "lan" and "minh"; the first two appear as one choice.
    EXPECT_EQ(items, (QStringList { "Tất cả", "lan", "minh" }));
    EXPECT_EQ(creators->currentText(), "Tất cả");
    EXPECT_EQ(s->content()->findChild<QComboBox *>("periodBox")->currentText(), "2024-06");
    EXPECT_EQ(value(s, "orderCountRow"), "3");
    EXPECT_EQ(value(s, "revenueRow"), "3.500.000" + Nbsp + "đ");
    EXPECT_EQ(value(s, "goodsCountRow"), "4");
    EXPECT_NE(s->content()->findChild<QChartView *>("revenueChart"), nullptr);
    EXPECT_NE(s->content()->findChild<QChartView *>("brandPie"), nullptr);
    auto *table = s->content()->findChild<QTableView *>("ordersTable");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(cell(table, 0, 0), "H1");
    // Row 1 is H2 and column 3 its time, without the seconds.
    EXPECT_EQ(cell(table, 1, 3), "30/06/2024 23:59");
    EXPECT_EQ(cell(table, 2, 4), "0" + Nbsp + "đ") << "an absent total shows 0";
    // Column 5 holds the details action as part of the model, without a button widget in it.
    EXPECT_EQ(table->model()->index(0, 5).data(Qt::ToolTipRole).toString(), "Xem chi tiết");
    EXPECT_TRUE(table->findChildren<QToolButton *>().isEmpty()) << "no widget per row";
    EXPECT_GE(table->viewport()->height(), 3 * table->rowHeight(0))
        << "as tall as its rows: the page scrolls";
    EXPECT_EQ(rowNames(s->content()->findChild<QWidget *>("brandRows")),
        (QStringList { "Bông Việt", "Hoa Sen", "Sao Mai", "Không rõ thương hiệu" }));
    auto *products = s->content()->findChild<QListView *>("productRows");
    ASSERT_NE(products, nullptr);
    // The second text of a product row carries revenue, quantity and average. Here they are the G1
    // figures from L1 and L6.
    EXPECT_EQ(products->model()->index(0, 0).data(tr::KdFigureModel::LinesRole).toStringList(),
        (QStringList { "Doanh thu: 1.500.000" + Nbsp + "đ", "Tổng SP bán: 10 sp",
            "Giá TB: " + tr::kdAveragePrice(150000) }));
    EXPECT_GE(products->viewport()->height(), 3 * products->sizeHintForRow(0))
        << "every row shows: the page scrolls, not the list";
    screenshot("tr5-sales");
    screenshot("tr5-sales-content", s->content());

    // The brand filter redraws without reading again.
    sql("DELETE FROM chitietdon");
    s->chooseBrand("Hoa Sen");
    EXPECT_EQ(rowNames(s->content()->findChild<QWidget *>("productRows")), (QStringList { "Dầu gội" }));
    s->chooseBrand("Sao Mai");
    // The list and the chart have separate placeholders, and both must appear for a brand without
    // products.
    EXPECT_NE(s->content()->findChild<QLabel *>("noProducts"), nullptr);
    EXPECT_NE(s->content()->findChild<QLabel *>("noProductChart"), nullptr);

    // A creator recomputes at once.
    s->chooseCreator("minh");
    // Waits for the shown number itself: "minh" has one order, H2, while the row still reads 3
    // from before.
    ASSERT_TRUE(waitUntil([&] { return value(s, "orderCountRow") == "1"; }));
    EXPECT_EQ(s->state().selectedBrand, "Tất cả thương hiệu")
        << "a brand the new figures do not hold is dropped";
    EXPECT_EQ(value(s, "goodsCountRow"), "0") << "the lines were read again";
}

TEST_F(SalesScreen, TheDetailsDialogListsTheOrdersLines)
{
    june();
    HSXuHuongKDScreen *s = open();
    auto *table = s->content()->findChild<QTableView *>("ordersTable");
    ASSERT_NE(table, nullptr);
    // An item view receives its mouse events on the viewport, and the action cell has no widget to
    // click, so the click is aimed at the centre of the cell's rectangle.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
        table->visualRect(table->model()->index(0, 5)).center());
    auto *dialog = window().findChild<QDialog *>("orderDetailsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("dialogTitle")->text(), "Chi tiết đơn hàng: H1");
    QStringList values;
    for (QLabel *l : dialog->findChildren<QLabel *>("detailValue"))
        values << l->text();
    // The values come as customer, creator, time and total. The creator is shown as stored, "LAN",
    // although the filter uses lower case.
    EXPECT_EQ(values,
        (QStringList { "Khách sạn Hoa Sen", "LAN", "03/06/2024 09:00", "3.000.000" + Nbsp + "đ" }));
    QStringList lines;
    for (QLabel *l : dialog->findChildren<QLabel *>("itemLine"))
        lines << l->text();
    // Just L1 and L2 belong to H1; lines of the other orders must not show up here.
    EXPECT_EQ(lines,
        (QStringList { "  - Khăn tắm (SL: 10.0 Cái) - 1.000.000" + Nbsp + "đ",
            "  - Dầu gội (SL: 4.0 Chai) - 600.000" + Nbsp + "đ" }));
    screenshot("tr5-sales-details", dialog);
    dialog->close();
    // The closed dialog is not removed at once. Without this wait the next lookup by name could
    // find the old one.
    ASSERT_TRUE(waitUntil([&] { return !window().findChild<QDialog *>("orderDetailsDialog"); }));

    // An order without lines, inserted after the first load, so the refresh has to read it in.
    order("E1", "lan", "Hoàn thành", "2024-06-20 09:00:00", 10);
    QTest::mouseClick(s->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    ASSERT_EQ(s->content()->findChild<QTableView *>("ordersTable")->model()->rowCount(), 4);
    s->showOrderDetailsDialog(s->state().figures.orders.last());
    dialog = window().findChild<QDialog *>("orderDetailsDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>("itemLine")->text(),
        "Không có mặt hàng chi tiết.");
}

TEST_F(SalesScreen, OutsideTextsShowAsWritten)
{
    // Real markup, an image tag and harmless angle brackets. Each text serves as creator,
    // customer, product name, unit and brand, so it reaches the different places where the screen
    // shows stored texts.
    const char *const texts[] = { "<b>x</b>", "<img src=\"/tmp/x.png\">", "A < B > C" };
    int n = 0;
    for (const char *text : texts) {
        const QString number = QString("P%1").arg(++n);
        // The three orders have one line each of the same amount. Three names fit into the pies
        // without being merged into "Khác", so each one must have a slice of its own.
        order(number.toLatin1().constData(), text, "Hoàn thành", "2024-06-03 09:00:00", 100, text);
        line(QString("PL%1").arg(n).toLatin1().constData(), number.toLatin1().constData(),
            QString("G%1").arg(n), 1, 100, text, text);
        good(QString("G%1").arg(n).toLatin1().constData(), text, text);
    }
    HSXuHuongKDScreen *s = open();
    // The pies' labels are rich text: each name reads back as written.
    for (const char *pie : { "brandPie", "productPie" }) {
        auto *view = s->content()->findChild<QChartView *>(pie);
        ASSERT_NE(view, nullptr) << pie;
        auto *series = qobject_cast<QPieSeries *>(view->chart()->series().value(0));
        ASSERT_NE(series, nullptr) << pie;
        QStringList shown;
        // Turning the label back from HTML gives what the user reads. The check compares the start
        // of it because the share follows the name.
        for (QPieSlice *slice : series->slices())
            shown << QTextDocumentFragment::fromHtml(slice->label()).toPlainText();
        for (const char *text : texts)
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                [&](const QString &l) { return l.startsWith(QString::fromUtf8(text)); }))
                << pie << " " << text << " in " << shown.join(" | ").toStdString();
    }
    for (const tr::DonHangModel &o : s->state().figures.orders) {
        SCOPED_TRACE(o.soPhieu.value_or("?").toStdString());
        s->showOrderDetailsDialog(o);
        auto *dialog = window().findChild<QDialog *>("orderDetailsDialog");
        ASSERT_NE(dialog, nullptr);
        const QList<QLabel *> values = dialog->findChildren<QLabel *>("detailValue");
        ASSERT_FALSE(values.isEmpty());
        EXPECT_EQ(values.first()->text(), *o.tenKhachHang2);
        // A QLabel guesses the format by default and would render text that looks like markup, so
        // the plain format must be set on the dialog's labels explicitly.
        for (QLabel *l : dialog->findChildren<QLabel *>())
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        dialog->close();
        ASSERT_TRUE(waitUntil([&] { return !window().findChild<QDialog *>("orderDetailsDialog"); }));
    }
}

TEST_F(SalesScreen, OnlyTheLastStartedComputationShowsItsFigures)
{
    june();
    // Shared with the screen, so the test can change the flags while the screen is using the
    // tables.
    auto tables = std::make_shared<HeldSalesTables>();
    HSXuHuongKDScreen *s = open(tables);
    tables->hold = true;
    // The first computation stops before it has read an order. It must be parked before the flag
    // is cleared, or the second one could not overtake it.
    s->chooseCreator("lan"); // parked on its order read
    ASSERT_TRUE(waitUntil([&] { return delay->parked() == 1; }));
    tables->hold = false;
    s->chooseCreator("minh");
    ASSERT_TRUE(waitUntil([&] { return value(s, "orderCountRow") == "1"; }));
    // Now the older computation runs on and finishes last. For "lan" it would give 2 orders and
    // 3,000,000, so overwritten figures would be noticed against 1 and 500,000.
    delay->release();
    ASSERT_TRUE(waitUntil([&] { return delay->parked() == 0; }));
    // Lets work that is still queued after the release run, so a late write would happen before
    // the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(value(s, "orderCountRow"), "1");
    EXPECT_EQ(s->state().figures.completedOrders, 1);
    EXPECT_DOUBLE_EQ(s->state().figures.totalRevenue, 500000);
    // The brands of L3 and L4, the lines of H2 that have a goods id.
    EXPECT_EQ(s->state().figures.brandRevenue.keys(),
        (QStringList { "Sao Mai", "Không rõ thương hiệu" }));
}

TEST_F(SalesScreen, FailedReadsStillShowFiguresOrTellTheError)
{
    june();
    // The creators cannot be read: every creator is still chosen.
    auto tables = std::make_shared<HeldSalesTables>();
    // On opening, the orders are read first for the creator list and then again for the figures.
    // One failure therefore hits the list, while the figures still come out in full.
    tables->failOrders = 1;
    HSXuHuongKDScreen *s = open(tables);
    EXPECT_EQ(s->state().creatorChoices, (QStringList { "Tất cả" }));
    EXPECT_EQ(s->state().query.creator, QString("Tất cả"));
    EXPECT_EQ(value(s, "orderCountRow"), "3");

    // The lines cannot be read: the counts made before stay, the error is told.
    tables->failLines = true;
    // The refresh reads the orders successfully and then fails on the lines. Order count and
    // revenue depend on the orders alone, whereas the brand figures need the lines and stay empty.
    QTest::mouseClick(s->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi tải dữ liệu: disk I/O error");
    EXPECT_EQ(value(s, "orderCountRow"), "3");
    EXPECT_EQ(value(s, "revenueRow"), "3.500.000" + Nbsp + "đ");
    EXPECT_NE(s->content()->findChild<QLabel *>("noBrandData"), nullptr);
    // The button must come back after a failed load too, or the user could not try again.
    EXPECT_TRUE(s->refreshButton()->isEnabled());
}

TEST_F(SalesScreen, TheQuarterViewStartsOnThisYearsFourthQuarter)
{
    june();
    HSXuHuongKDScreen *s = open();
    // Changing the type selects the newest quarter on offer, which is the fourth one even though
    // it lies ahead, so the view starts out empty.
    s->choosePeriodType("Quý");
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    EXPECT_EQ(s->state().query.period, "2024-Q4");
    EXPECT_EQ(value(s, "orderCountRow"), "0");
    EXPECT_EQ(s->state().figures.revenueSeries.values(), (QList<double> { 0, 0, 0 }));
    EXPECT_NE(s->content()->findChild<QLabel *>("noOrders"), nullptr);
    EXPECT_NE(s->content()->findChild<QLabel *>("noBrandData"), nullptr);
    s->choosePeriod("2024-Q2");
    ASSERT_TRUE(waitUntil([&] { return !s->state().isLoading; }));
    // The second quarter ends with June, so H4 on 1 July stays out and the count is the same 3 as
    // for the month.
    EXPECT_EQ(value(s, "orderCountRow"), "3");
    EXPECT_EQ(s->state().figures.revenueSeries.keys(),
        (QStringList { "2024-04", "2024-05", "2024-06" }));
    screenshot("tr5-sales-quarter");
}

} // namespace
} // namespace vx::test::trends
