#pragma once

// What the demand-trend screen computes from the rows it reads and what its
// cards and charts draw, apart from any widget: the product records of a
// run, the trend chip, the quantity texts and the plain models of the
// charts, which tests read instead of pixels.

#include <QColor>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>

#include "hotel/trends/trend_engine.h"

namespace vx::hotel::trends {

inline constexpr auto AllBranchesChoice = "Tất cả";
inline constexpr auto AllBranchesKey = "all";

// One analysed product. The run fills every field; a record read from
// elsewhere may lack some, and the views show their fall-backs then.
struct ProductTrendResult {
    QString productId;
    std::optional<QString> productName;
    std::optional<QString> category;
    std::optional<QString> brand;
    std::optional<QString> origin;
    std::optional<QString> unit;
    std::optional<double> avgQuantity;
    std::optional<double> forecastQuantity;
    std::optional<double> currentStock;
    std::optional<double> trendScore;
    std::optional<QString> trend;
    std::optional<int> forecastAccuracy;
    std::optional<QString> recommendation;
    // Absent, empty and filled lists show differently in the detail view.
    std::optional<QStringList> recommendationDetails;
    std::optional<QList<double>> historyData;
    std::optional<QList<double>> forecastData;
    std::optional<QList<double>> upperBound;
    std::optional<QList<double>> lowerBound;
    QList<InfluenceFactor> influenceFactors;

    // The keys in the record's order ("product_id", "product_name", ...,
    // "influence_factors"); absent fields are left out.
    nlohmann::ordered_json toJson() const;
};

struct TrendSettings {
    QString method = QStringLiteral("ARIMA");
    int horizon = 30;
};

// The top 20 products of `lines` by forecast, largest first (a forecast that
// is not a number first). `branch` is AllBranchesKey for the overall list
// (stock summed over every row of the product), else a branch name (stock of
// the product's first row kept in the warehouse of that name). A product
// whose analysis fails is logged and left out.
QList<ProductTrendResult> analyzeTrends(const TrendEngine &engine, const QList<QVariantMap> &lines,
    const QList<QVariantMap> &products, const QList<QVariantMap> &stockRows, const QString &branch,
    const TrendSettings &settings);

// One run's lists: "Tất cả" and the branches as read, each branch's top
// list from its own lines (an empty list when it has none), and the overall one.
struct TrendRunLists {
    QStringList branchOptions;
    QHash<QString, QList<ProductTrendResult>> branchResults;
    QList<ProductTrendResult> overallResults;
};
TrendRunLists computeTrendRun(const TrendEngine &engine, const QStringList &branches,
    const QList<QVariantMap> &lines, const QList<QVariantMap> &products,
    const QList<QVariantMap> &stockRows, const TrendSettings &settings);

// ---------------------------------------------------------------- views

struct TrendChip {
    QString label;
    QColor colour;
};
// The band of a score; no score gives the grey "Chưa xác định".
TrendChip trendChip(std::optional<double> score);

// One digit after the point, halves away from zero; "0" when absent.
QString quantityText(std::optional<double> value);

struct TrendSeriesModel {
    QString name;
    QColor colour;
    qreal opacity = 1.0;
    qreal width = 2.0;
    bool dashed = false; // dashes 5 long, gaps 5
    bool dots = false;
    // The area down to the bottom of the chart, in the series colour (0: none).
    qreal fillOpacity = 0.0;
    QList<QPointF> points;
};

struct TrendAxisLabel {
    QString text;
    QColor colour;
    bool bold = false;
};

struct TrendChartModel {
    QList<TrendSeriesModel> series;
    // Drawn range; the mini chart fits the data.
    qreal xMin = 0, xMax = 0, yMin = 0, yMax = 1;
    // Grid spacing (0: no grid).
    qreal xGrid = 0, yGrid = 0;
    // Written after each left label ("%" for growth charts).
    QString leftSuffix;
    // Bottom labels by whole position; empty for a chart without labels.
    QMap<int, TrendAxisLabel> bottomLabels;
    // One tooltip line per point of each series ("7/2024: 55.3"), in the
    // series colour.
    QList<QStringList> tips;
};

inline const QColor TrendBlue { 0x21, 0x96, 0xF3 };
inline const QColor TrendOrange { 0xFF, 0x98, 0x00 };

// A card's chart: history at 0 … n−1, the forecast from n, and the band
// lines when `intervals` is on; a list the record lacks has no line.
TrendChartModel miniChartModel(const ProductTrendResult &record, bool intervals);

// The illustrative picture of the future-forecast view: 24 past and 12
// future positions drawn from `random`, dated back from `today`.
TrendChartModel futureForecastModel(TrendRandom &random, const QDate &today);
// today − trunc((24 − x) · 30) days.
QDate futurePositionDate(qreal x, const QDate &today);

} // namespace vx::hotel::trends
