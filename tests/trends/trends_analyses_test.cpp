// Season, year-over-year and category analyses over one small set of
// completed order lines, in the test's own time zone (UTC+7): a zone-less
// time is local, an offset or "Z" is read as UTC.
#include "trends_fixture.h"

using namespace vx::test::trends;
using tr::TrendEngine;

namespace {

// An invalid QVariant leaves its key out of the map, while an empty string is valid and is stored
// as it is. That lets the data hold both a line without any update time and one whose time is
// blank.
QVariantMap analysisLine(QVariant id, QVariant quantity, QVariant updateTime)
{
    QVariantMap line;
    if (id.isValid())
        line.insert("idHang", id);
    // Stored with the type it was given, so the lines mix int, double and text. The text "3" still
    // has to count as 3: P1 sums to 10 + 22 + 8 + 3 = 43 below.
    line.insert("soLuongYeuCau", quantity);
    if (updateTime.isValid())
        line.insert("updateTime", updateTime);
    return line;
}

// The order of these lines is part of the expected results, because months and years come out in
// the order they are first met. Moving a line can change a category's growth and trend, not just
// the order of its keys.
const QList<QVariantMap> kAnalysisLines {
    analysisLine("P1", 10, "2024-03-05"),
    analysisLine("P2", 20.0, "2024-01-10T09:00:00Z"),
    analysisLine("P1", 22, "2024-02-29 08:00:00"),
    // 29 February 18:00 UTC, though 1 March where the time was written
    analysisLine("P1", 8, "2024-03-01T01:00:00+07:00"),
    analysisLine("P2", 5, ""),
    analysisLine("P1", "3", QVariant()),
    analysisLine(QVariant(), 1, "2022-01-15"),
    analysisLine("P3", 10, "2022-05-10T10:00:00.123"),
    analysisLine("P3", 5, "2024-05-02"),
    analysisLine("P3", 5, "2024-06-15T12:30:00"),
    analysisLine("P9", 4, "15/06/2024"),
};

// Follows the same rule as the lines: an invalid value means no key, so an empty uid and a missing
// uid are two separate cases.
QVariantMap analysisProduct(QVariant uid, QVariant category, QVariant name)
{
    QVariantMap row;
    if (uid.isValid())
        row.insert("uid", uid);
    if (category.isValid())
        row.insert("PhanLoai1", category);
    if (name.isValid())
        row.insert("TenSanPham", name);
    return row;
}

// The two rows without a usable uid must not create their categories. P1 is listed twice to show
// that the first name is kept and its quantities are not counted double.
const QList<QVariantMap> kAnalysisProducts {
    analysisProduct("P1", "Khăn", "Khăn tắm"),
    analysisProduct("P2", "Khăn", QVariant()),
    analysisProduct("", "Không có mã", "Bỏ qua"),
    analysisProduct(QVariant(), "Không có mã 2", "Bỏ qua"),
    analysisProduct("P3", QVariant(), "Xà phòng"),
    analysisProduct("P4", "Ly", "Ly thủy tinh"),
    analysisProduct("P1", "Khăn", "Tên thứ hai"),
};

} // namespace

TEST(TrendAnalyses, SeasonalQuantitiesByCalendarMonth)
{
    const tr::SeasonalData data = TrendEngine::_analyzeSeasonalTrends(kAnalysisLines);
    QStringList keys;
    for (int m = 1; m <= 12; ++m)
        keys << QString("month_%1").arg(m);
    // All twelve months are present in calendar order, whether or not a line falls in them.
    EXPECT_EQ(data.keys(), keys);
    // Each list holds single quantities in line order, with the years mixed: January has 20 from
    // 2024, then 1 from 2022. That last line has no product id and still counts, while
    // "15/06/2024" adds nothing to June.
    const tr::SeasonalData expected {
        { "month_1", { 20, 1 } },
        { "month_2", { 22, 8 } },
        { "month_3", { 10 } },
        { "month_4", {} },
        { "month_5", { 10, 5 } },
        { "month_6", { 5 } },
        { "month_7", {} },
        { "month_8", {} },
        { "month_9", {} },
        { "month_10", {} },
        { "month_11", {} },
        { "month_12", {} },
    };
    EXPECT_EQ(data, expected);
    EXPECT_EQ(TrendEngine::_analyzeSeasonalTrends({}).size(), 12);
}

TEST(TrendAnalyses, YearOverYearComparesWithThePreviousYearPresent)
{
    const tr::YearOverYearData data = TrendEngine::_yearOverYearAnalysis(kAnalysisLines);
    // Quantities are summed per month here, so February 2024 is 22 + 8 = 30.
    const tr::OrderedMap<int, tr::OrderedMap<int, double>> sales {
        { 2024, { { 3, 10 }, { 1, 20 }, { 2, 30 }, { 5, 5 }, { 6, 5 } } },
        { 2022, { { 1, 1 }, { 5, 10 } } },
    };
    EXPECT_EQ(data.yearMonthSales, sales);
    // 2024 against 2022 (no 2023): January 20 on 1, February and March on
    // nothing, May 5 on 10, June 5 on nothing, the rest 0 on 0.
    const tr::OrderedMap<QString, double> growth2024 {
        { "1", 1900 },
        { "2", 100 },
        { "3", 100 },
        { "4", 0 },
        { "5", -50 },
        { "6", 100 },
        { "7", 0 },
        { "8", 0 },
        { "9", 0 },
        { "10", 0 },
        { "11", 0 },
        { "12", 0 },
    };
    // 2022 is the earliest year present and has nothing to be compared with, so it gets no entry.
    EXPECT_EQ(data.yoyGrowth.keys(), QList<int> { 2024 });
    // January is (20 - 1) / 1 × 100 = 1900 and May (5 - 10) / 10 × 100 = -50. Sales on a base of 0
    // give a flat 100 instead of a division by zero.
    EXPECT_EQ(data.yoyGrowth.value(2024), growth2024);
}

TEST(TrendAnalyses, CategorySummariesFromTheCatalogue)
{
    const tr::CategoryData data = TrendEngine::_categoryAnalysis(kAnalysisLines, kAnalysisProducts);
    // "Ly" is listed though no line sells it, so categories come from the catalogue.
    EXPECT_EQ(data.keys(), (QStringList { "Khăn", "Không phân loại", "Ly" }));

    tr::CategorySummary towels;
    towels.totalSales = 6; // the two undated lines count here and in the totals only
    towels.totalQuantity = 68;
    // months met 03 (10), 01 (20), 02 (30): ratios 1.0 and 0.5
    towels.monthlySales = { { "2024-03", 10 }, { "2024-01", 20 }, { "2024-02", 30 } };
    // The mean of (20 - 10) / 10 and (30 - 20) / 20 is 0.75, given as a percentage. Pairs follow
    // the order met; in calendar order March would come last and the growth would be negative.
    towels.avgMonthlyGrowth = 75.0;
    towels.trend = "Tăng";
    towels.topProducts = { { "P1", "Khăn tắm", 43 }, { "P2", "Sản phẩm không xác định", 25 } };
    EXPECT_EQ(data.value("Khăn"), towels);

    tr::CategorySummary unclassified;
    unclassified.totalSales = 3;
    unclassified.totalQuantity = 20;
    unclassified.monthlySales = { { "2022-05", 10 }, { "2024-05", 5 }, { "2024-06", 5 } };
    unclassified.avgMonthlyGrowth = -25.0; // (-0.5 + 0) / 2
    unclassified.trend = "Giảm";
    unclassified.topProducts = { { "P3", "Xà phòng", 20 } };
    EXPECT_EQ(data.value("Không phân loại"), unclassified);

    tr::CategorySummary glasses;
    glasses.trend = "Ổn định";
    EXPECT_EQ(data.value("Ly"), glasses);

    // Comparing the text also fixes the key order and the number format: the count is a whole
    // number, quantities keep a decimal.
    EXPECT_EQ(data.value("Khăn").toJson().dump(),
        R"({"totalSales":6,"totalQuantity":68.0,)"
        R"("monthlySales":{"2024-03":10.0,"2024-01":20.0,"2024-02":30.0},)"
        R"("avgMonthlyGrowth":75.0,"trend":"Tăng","topProducts":[)"
        R"({"id":"P1","name":"Khăn tắm","quantity":43.0},)"
        R"({"id":"P2","name":"Sản phẩm không xác định","quantity":25.0}]})");
}

TEST(TrendAnalyses, TopProductsKeepTheFiveLargest)
{
    QList<QVariantMap> products, lines;
    // Unsorted, so the ranking has to come from the analysis. H2 with 1 is the sixth and drops out
    // of the top list, yet its line still counts in totalSales.
    const QList<double> quantities { 3, 6, 1, 5, 2, 4 };
    for (int i = 0; i < quantities.size(); ++i) {
        const QString id = QString("H%1").arg(i);
        products << analysisProduct(id, "Hóa chất", id.toLower());
        lines << analysisLine(id, quantities[i], "2024-04-01");
    }
    const tr::CategorySummary summary
        = TrendEngine::_categoryAnalysis(lines, products).value("Hóa chất");
    const QList<tr::TopProduct> top { { "H1", "h1", 6 }, { "H3", "h3", 5 }, { "H5", "h5", 4 },
        { "H0", "h0", 3 }, { "H4", "h4", 2 } };
    EXPECT_EQ(summary.topProducts, top);
    EXPECT_EQ(summary.totalSales, 6);
    // one month only: no pair, growth 0
    EXPECT_EQ(summary.avgMonthlyGrowth, 0.0);
    EXPECT_EQ(summary.trend, "Ổn định");
}
