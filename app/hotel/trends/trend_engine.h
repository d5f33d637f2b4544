#pragma once

// The computations behind the demand-trend screen: the five forecasting
// methods, the season, year and category analyses over the completed order
// lines, and the trend score with its factors and recommendation texts.
// Nothing here touches the database or a widget; the screen reads the rows
// and hands them in.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "hotel/trends/ordered_map.h"

namespace vx::hotel::trends {

// What every forecasting method returns: three lists of the same length,
// one entry per forecast point, and the next value (as a rule the first point).
struct ForecastResult {
    double nextValue = 0.0;
    QList<double> forecast;
    QList<double> upperBound;
    QList<double> lowerBound;

    // "nextValue", "forecast", "upperBound", "lowerBound", in that order.
    nlohmann::ordered_json toJson() const;
};

// One factor of a product's demand, as the detail view lists it.
struct InfluenceFactor {
    QString type;
    QString name;
    double impact = 0.0;

    bool operator==(const InfluenceFactor &) const = default;
    nlohmann::ordered_json toJson() const;
};

struct TopProduct {
    QString id;
    QString name;
    double quantity = 0.0;

    bool operator==(const TopProduct &) const = default;
};

// Totals of one product category over the completed order lines.
struct CategorySummary {
    qint64 totalSales = 0; // a count of lines, not money
    double totalQuantity = 0.0;
    OrderedMap<QString, double> monthlySales; // "YYYY-MM", in first-met order
    double avgMonthlyGrowth = 0.0; // percent
    QString trend; // "Tăng", "Giảm" or "Ổn định"
    QList<TopProduct> topProducts; // at most 5, largest first

    bool operator==(const CategorySummary &) const = default;
    // The keys in the order the views and exports expect: "totalSales",
    // "totalQuantity", "monthlySales", "avgMonthlyGrowth", "trend", "topProducts".
    nlohmann::ordered_json toJson() const;
};

// "month_1" ... "month_12", each with the quantities of the lines dated in it.
using SeasonalData = OrderedMap<QString, QList<double>>;
using CategoryData = OrderedMap<QString, CategorySummary>;

struct YearOverYearData {
    // year -> month -> summed quantity; years and months in first-met order.
    OrderedMap<int, OrderedMap<int, double>> yearMonthSales;
    // year -> "1" ... "12" -> growth in percent against the previous year
    // present; every year but the earliest.
    OrderedMap<int, OrderedMap<QString, double>> yoyGrowth;
    // Set by the analysis, even when it found no dated line: an empty but
    // computed comparison is drawn, one never computed is not.
    bool computed = false;

    bool operator==(const YearOverYearData &) const = default;
};

enum class TrendBand { StrongRise, SlightRise, Stable, SlightFall, StrongFall };

// A score that is not a number is stable.
TrendBand trendBand(double score);
// "Tăng mạnh", "Tăng nhẹ", "Ổn định", "Giảm nhẹ", "Giảm mạnh".
QString trendLabel(double score);

// The draws of the external factor and of the three coin-flip factors.
class TrendRandom {
public:
    virtual ~TrendRandom() = default;
    virtual double uniform() = 0; // in [0, 1)
    virtual bool coin() = 0; // true for heads

    // Unseeded: results differ from run to run.
    static std::shared_ptr<TrendRandom> system();
};

class TrendEngine final {
public:
    explicit TrendEngine(std::shared_ptr<TrendRandom> random = TrendRandom::system());

    bool includeExternalFactors() const { return m_includeExternalFactors; }
    void setIncludeExternalFactors(bool on) { m_includeExternalFactors = on; }
    // The summaries of the last run that had enough lines for the deep
    // analyses; the category factor reads them.
    const CategoryData &categoryData() const { return m_categoryData; }
    void setCategoryData(CategoryData data) { m_categoryData = std::move(data); }

    // --- forecasting (history oldest first; horizon = number of points)
    static const QStringList &forecastMethods();
    // One of the five names exactly; any other text forecasts with ARIMA.
    static ForecastResult _applyForecastMethod(
        const QList<double> &history, const QString &method, int horizon);
    static ForecastResult _simpleForecasting(const QList<double> &history, int horizon);
    static ForecastResult _movingAverageForecasting(const QList<double> &history, int horizon);
    static ForecastResult _exponentialSmoothingForecasting(
        const QList<double> &history, int horizon);
    static ForecastResult _arimaForecasting(const QList<double> &history, int horizon);
    static ForecastResult _neuralNetworkForecasting(const QList<double> &history, int horizon);
    // The smoothing factors tried, 0.1 stepped by repeated addition of 0.1.
    static QList<double> _smoothingAlphas();
    // 1, 4, 7 or 12.
    static int _detectSeasonLength(const QList<double> &values);
    // Coefficient of variation with the population deviation (σ when the mean is not above 0).
    static double _calculateVolatility(const QList<double> &values);
    // 0 ... 100. Throws vx::Error when the back-test gives no finite error
    // (a history holding a value that is not a number).
    static int _calculateForecastAccuracy(
        const QList<double> &history, const QString &method, int horizon);
    // Missing 0; a number its value; anything else its text read as a real, 0 when it is none.
    static double _getDoubleValue(const QVariant &value);
    // An order line's updateTime: ISO date or date-time, "T" or a blank
    // before the time, a fraction, "Z" or an offset making it UTC; local
    // otherwise. Missing when empty or not in that form.
    static std::optional<QDateTime> _parseLineTime(const QVariant &value);

    // --- scores, factors and recommendations
    double _calculateTrendScore(const QList<double> &history, const QList<double> &forecast) const;
    double _calculateExternalFactorInfluence() const;
    QList<InfluenceFactor> _generateInfluenceFactors(
        const QVariantMap &product, const QList<double> &history) const;
    // name, A = mean of the history, F = next value, S = stock, d = trend score.
    static QString _generateRecommendation(
        const QString &name, double mean, double next, double stock, double score);
    QStringList _generateDetailedRecommendations(
        const QList<double> &history, double mean, double next, double stock, double score) const;

    // --- analyses over the completed order lines (idHang, soLuongYeuCau,
    // updateTime) and the catalogue rows (uid, PhanLoai1, TenSanPham)
    static SeasonalData _analyzeSeasonalTrends(const QList<QVariantMap> &lines);
    static YearOverYearData _yearOverYearAnalysis(const QList<QVariantMap> &lines);
    static CategoryData _categoryAnalysis(
        const QList<QVariantMap> &lines, const QList<QVariantMap> &products);

private:
    std::shared_ptr<TrendRandom> m_random;
    bool m_includeExternalFactors = true;
    CategoryData m_categoryData;
};

} // namespace vx::hotel::trends
