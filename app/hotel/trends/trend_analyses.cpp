// Season, year-over-year and category analyses over the completed order lines.
#include "hotel/trends/trend_engine.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "data/record_rules.h"

namespace vx::hotel::trends {

namespace {

// A column's value as text, empty when it is missing.
QString analysisText(const QVariant &value)
{
    namespace v = vx::data::value;
    // Missing values become empty text, which callers treat as no id. Catalogue and order line ids
    // both pass through here, so they are compared in the same form.
    if (v::isNull(value))
        return {};
    return v::isText(value) ? value.toString() : v::textForm(value);
}

double analysisQuantity(const QVariantMap &line)
{
    return TrendEngine::_getDoubleValue(line.value(QStringLiteral("soLuongYeuCau")));
}

// The calendar day of a line's update time, or nothing when the time does not parse; such a line
// is left out of the month figures.
std::optional<QDate> analysisDay(const QVariantMap &line)
{
    const auto at = TrendEngine::_parseLineTime(line.value(QStringLiteral("updateTime")));
    if (!at)
        return std::nullopt;
    return at->date();
}

// Largest first; a value that is not a number counts as above every other,
// which also keeps the order strict for the sort.
bool analysisLargerFirst(double a, double b)
{
    // Two NaN values give false in both directions and so count as equal, while NaN against 3 puts
    // the NaN first.
    if (std::isnan(a))
        return !std::isnan(b);
    if (std::isnan(b))
        return false;
    return a > b;
}

} // namespace

nlohmann::ordered_json CategorySummary::toJson() const
{
    // Created explicitly as an object, and the product list below as an array, so that empty ones
    // are written as {} and [] instead of null.
    nlohmann::ordered_json months = nlohmann::ordered_json::object();
    for (const auto &[month, quantity] : monthlySales)
        months[month.toStdString()] = quantity;
    nlohmann::ordered_json top = nlohmann::ordered_json::array();
    for (const TopProduct &p : topProducts) {
        nlohmann::ordered_json item;
        item["id"] = p.id.toStdString();
        item["name"] = p.name.toStdString();
        item["quantity"] = p.quantity;
        top.push_back(std::move(item));
    }
    nlohmann::ordered_json out;
    out["totalSales"] = totalSales;
    out["totalQuantity"] = totalQuantity;
    out["monthlySales"] = std::move(months);
    out["avgMonthlyGrowth"] = avgMonthlyGrowth;
    out["trend"] = trend.toStdString();
    out["topProducts"] = std::move(top);
    return out;
}

SeasonalData TrendEngine::_analyzeSeasonalTrends(const QList<QVariantMap> &lines)
{
    SeasonalData out;
    // All twelve keys are created up front, so a month without sales has an empty list. Lines of
    // different years share a list: March 2023 and March 2024 both go to month_3.
    for (int month = 1; month <= 12; ++month)
        out[QStringLiteral("month_%1").arg(month)];
    for (const QVariantMap &line : lines)
        if (const auto day = analysisDay(line))
            out[QStringLiteral("month_%1").arg(day->month())].append(analysisQuantity(line));
    return out;
}

YearOverYearData TrendEngine::_yearOverYearAnalysis(const QList<QVariantMap> &lines)
{
    YearOverYearData out;
    // Set even when there are no lines, so an empty result can be told from one never computed.
    out.computed = true;
    for (const QVariantMap &line : lines)
        if (const auto day = analysisDay(line))
            out.yearMonthSales[day->year()][day->month()] += analysisQuantity(line);

    // Years are stored in the order the lines meet them, so they are sorted before neighbours are
    // compared.
    QList<int> years = out.yearMonthSales.keys();
    std::sort(years.begin(), years.end());
    // Each year is compared with the previous year that has sales, so 2023 is set against 2021
    // when 2022 has none. The earliest year gets no growth entry.
    for (qsizetype i = 1; i < years.size(); ++i) {
        const auto &current = *out.yearMonthSales.find(years[i]);
        const auto &previous = *out.yearMonthSales.find(years[i - 1]);
        // The reference stays usable because no other year is added to yoyGrowth while the months
        // are filled.
        auto &growth = out.yoyGrowth[years[i]];
        for (int month = 1; month <= 12; ++month) {
            const double a = current.value(month, 0.0);
            const double b = previous.value(month, 0.0);
            // Percent change: 40 to 50 gives 25, 40 to 0 gives -100. With nothing sold before, any
            // sale counts as 100 and none as 0, which avoids dividing by zero.
            growth[QString::number(month)] = b > 0 ? (a - b) / b * 100.0 : a > 0 ? 100.0 : 0.0;
        }
    }
    return out;
}

CategoryData TrendEngine::_categoryAnalysis(
    const QList<QVariantMap> &lines, const QList<QVariantMap> &products)
{
    const QString categoryKey = QStringLiteral("PhanLoai1");
    const QString uidKey = QStringLiteral("uid");
    // Sets keep a repeated id from counting a line twice within a category. An id listed under two
    // categories counts in both.
    OrderedMap<QString, QSet<QString>> members;
    QHash<QString, qsizetype> firstRow; // product id -> its first catalogue row
    for (qsizetype i = 0; i < products.size(); ++i) {
        const QVariantMap &row = products[i];
        const QString id = analysisText(row.value(uidKey));
        if (id.isEmpty())
            continue;
        const QVariant rawCategory = row.value(categoryKey);
        const QString category = vx::data::value::isNull(rawCategory)
            ? QStringLiteral("Không phân loại")
            : analysisText(rawCategory);
        members[category].insert(id);
        if (!firstRow.contains(id))
            firstRow.insert(id, i);
    }

    CategoryData out;
    // Rescans all lines for each category, so the cost grows with categories times lines. A
    // category without sales still gets a summary.
    for (const auto &[category, ids] : members) {
        CategorySummary summary;
        OrderedMap<QString, double> perProduct;
        for (const QVariantMap &line : lines) {
            const QString id = analysisText(line.value(QStringLiteral("idHang")));
            if (!ids.contains(id))
                continue;
            const double quantity = analysisQuantity(line);
            ++summary.totalSales;
            summary.totalQuantity += quantity;
            perProduct[id] += quantity;
            // A line without a readable day counts in the totals but in no month. Keys are
            // zero-padded, such as 2024-03.
            if (const auto day = analysisDay(line))
                summary.monthlySales[QStringLiteral("%1-%2")
                                         .arg(day->year())
                                         .arg(day->month(), 2, 10, QLatin1Char('0'))]
                    += quantity;
        }

        // Neighbours in the order the months were met, which is not by date.
        const QList<double> months = summary.monthlySales.values();
        double ratios = 0;
        int pairs = 0;
        // Averages the relative steps: months of 10, 15 and 12 give 0.5 and -0.2, so 15 percent. A
        // step from zero is skipped, not counted as no change.
        for (qsizetype i = 1; i < months.size(); ++i) {
            if (months[i - 1] > 0) {
                ratios += (months[i] - months[i - 1]) / months[i - 1];
                ++pairs;
            }
        }
        summary.avgMonthlyGrowth = pairs > 0 ? ratios / pairs * 100.0 : 0.0;
        // Exactly 1 or -1 percent still counts as stable.
        summary.trend = summary.avgMonthlyGrowth > 1 ? QStringLiteral("Tăng")
            : summary.avgMonthlyGrowth < -1          ? QStringLiteral("Giảm")
                                                     : QStringLiteral("Ổn định");

        for (const auto &[id, quantity] : perProduct) {
            QString name = QStringLiteral("Sản phẩm không xác định");
            // The name comes from the id's first catalogue row, whichever category is being summed
            // up.
            if (const auto row = firstRow.constFind(id); row != firstRow.constEnd()) {
                const QVariant rawName = products[*row].value(QStringLiteral("TenSanPham"));
                if (!vx::data::value::isNull(rawName))
                    name = analysisText(rawName);
            }
            summary.topProducts.append({ id, name, quantity });
        }
        // The stable sort leaves products with equal quantities in the order the lines met them.
        std::stable_sort(summary.topProducts.begin(), summary.topProducts.end(),
            [](const TopProduct &a, const TopProduct &b) {
                return analysisLargerFirst(a.quantity, b.quantity);
            });
        // Cut only after sorting, so the five largest remain.
        if (summary.topProducts.size() > 5)
            summary.topProducts.resize(5);
        out[category] = std::move(summary);
    }
    return out;
}

} // namespace vx::hotel::trends
