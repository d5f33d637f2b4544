/*
 * Turns order lines, catalogue rows and stock rows into ranked product records, and turns such
 * records into chart models. computeTrendRun splits the lines by branch and calls analyzeTrends
 * for each branch and once more for the whole; that call groups the lines by product, puts each
 * group in time order and lets the engine forecast, score and word the advice. The view functions
 * further down need just the finished records, or a random source for the illustrative chart. No
 * state is kept here between calls: the engine passed in carries the options and the random
 * source.
 */
#include "hotel/trends/trend_run.h"

#include <QHash>
#include <QLoggingCategory>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/number_text.h"
#include "data/record_rules.h"

Q_LOGGING_CATEGORY(lcTrendRun, "vx.hotel.trends")

namespace vx::hotel::trends {

namespace {

namespace v = vx::data::value;

// A column's value as text, or nothing when it is absent or null.
std::optional<QString> runText(const QVariantMap &row, const char *key)
{
    const auto it = row.constFind(QLatin1String(key));
    // The end test has to come first, because the iterator of a missing key must not be
    // dereferenced.
    if (it == row.constEnd() || v::isNull(*it))
        return std::nullopt;
    return v::textForm(*it);
}

// Folds absent, null and empty values into one empty string, so a single isEmpty() test rejects an
// unusable id.
QString runIdText(const QVariantMap &row, const char *key)
{
    return runText(row, key).value_or(QString());
}

nlohmann::ordered_json runListJson(const QList<double> &values)
{
    // Starting from array() makes an empty list come out as [] and not as null.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (double d : values)
        out.push_back(d);
    return out;
}

std::string runUtf8(const QString &s)
{
    // toStdString() yields UTF-8, which nlohmann needs: it throws on other encodings when the
    // document is dumped.
    return s.toStdString();
}

// Sorts before: a forecast that is not a number, then the larger one.
bool runForecastBefore(const ProductTrendResult &a, const ProductTrendResult &b)
{
    // A missing forecast ranks as 0, so it comes after positive forecasts and before negative
    // ones.
    const double x = a.forecastQuantity.value_or(0.0);
    const double y = b.forecastQuantity.value_or(0.0);
    // NaN is settled before the size test. Every comparison with NaN is false, so it would seem
    // equal to both 10 and 5 although those two differ, which breaks the ordering std::stable_sort
    // requires. Two NaNs count as equal and keep their order.
    if (std::isnan(x) || std::isnan(y))
        return std::isnan(x) && !std::isnan(y);
    return x > y;
}

} // namespace

nlohmann::ordered_json ProductTrendResult::toJson() const
{
    // ordered_json keeps insertion order, so the order of the statements below is the key order of
    // the output.
    nlohmann::ordered_json j;
    j["product_id"] = runUtf8(productId);
    const auto text = [&j](const char *key, const std::optional<QString> &value) {
        if (value)
            j[key] = runUtf8(*value);
    };
    const auto number = [&j](const char *key, const std::optional<double> &value) {
        if (value)
            j[key] = *value;
    };
    const auto list = [&j](const char *key, const std::optional<QList<double>> &value) {
        if (value)
            j[key] = runListJson(*value);
    };
    text("product_name", productName);
    text("category", category);
    text("brand", brand);
    text("origin", origin);
    text("unit", unit);
    number("avg_quantity", avgQuantity);
    number("forecast_quantity", forecastQuantity);
    number("current_stock", currentStock);
    number("trend_score", trendScore);
    text("trend", trend);
    // Written without number(), which would turn the int into a double and print 87 as 87.0.
    if (forecastAccuracy)
        j["forecast_accuracy"] = *forecastAccuracy;
    text("recommendation", recommendation);
    if (recommendationDetails) {
        nlohmann::ordered_json details = nlohmann::ordered_json::array();
        for (const QString &d : *recommendationDetails)
            details.push_back(runUtf8(d));
        j["recommendation_details"] = details;
    }
    list("history_data", historyData);
    list("forecast_data", forecastData);
    list("upper_bound", upperBound);
    list("lower_bound", lowerBound);
    // Not optional, so the key is written even without factors, as an empty array.
    nlohmann::ordered_json factors = nlohmann::ordered_json::array();
    for (const InfluenceFactor &f : influenceFactors)
        factors.push_back(f.toJson());
    j["influence_factors"] = factors;
    return j;
}

// The groups and look-ups hold pointers into `lines` and `products`, so both lists must stay
// unchanged until this returns.
QList<ProductTrendResult> analyzeTrends(const TrendEngine &engine, const QList<QVariantMap> &lines,
    const QList<QVariantMap> &products, const QList<QVariantMap> &stockRows, const QString &branch,
    const TrendSettings &settings)
{
    // Groups by product id, in the order of their first lines.
    QHash<QString, qsizetype> groupIndex;
    // groupIds and groups run in parallel, and groupIndex maps an id to its position in both.
    // QHash itself has no order, so the lists keep the first-seen one, which later decides ties.
    // Lines for B, A, B give the ids [B, A] with groups of 2 and 1 lines.
    QList<QString> groupIds;
    QList<QList<const QVariantMap *>> groups;
    for (const QVariantMap &line : lines) {
        const QString id = runIdText(line, "idHang");
        if (id.isEmpty())
            continue;
        auto it = groupIndex.constFind(id);
        if (it == groupIndex.constEnd()) {
            // The size is read before the append below, so it is the index the new group is about
            // to get.
            it = groupIndex.insert(id, groups.size());
            groupIds.append(id);
            groups.append(QList<const QVariantMap *>());
        }
        groups[*it].append(&line);
    }

    // Look-ups built once: the first catalogue row of each id, and the stock
    // of each id (summed, or the first row of the branch's warehouse).
    QHash<QString, const QVariantMap *> productById;
    for (const QVariantMap &p : products) {
        // A row without uid lands under the empty string, which is never looked up because no
        // group has an empty id.
        const QString uid = runIdText(p, "uid");
        if (!productById.contains(uid))
            productById.insert(uid, &p);
    }
    const bool overall = branch == QLatin1String(AllBranchesKey);
    QHash<QString, double> stockById;
    for (const QVariantMap &s : stockRows) {
        const QString id = runIdText(s, "maHangID");
        // Rows of 5 and 7 for one product give 12 in the overall list, since operator[] starts a
        // new id at 0. In a branch list only the first matching row counts, so the same rows give
        // 5. A row without khoHangID matches no branch, as an empty optional never equals a
        // string.
        if (overall) {
            stockById[id]
                += TrendEngine::_getDoubleValue(s.value(QStringLiteral("soLuongHienTai")));
        } else if (!stockById.contains(id) && runText(s, "khoHangID") == branch) {
            stockById.insert(
                id, TrendEngine::_getDoubleValue(s.value(QStringLiteral("soLuongHienTai"))));
        }
    }

    // A line whose time cannot be read keeps its quantity in the history and is sorted as if dated
    // here, ahead of lines with later times.
    const QDateTime missingTime(QDate(2000, 1, 1), QTime(0, 0));
    // Used for an id without a catalogue row. Only the name is set, so category, brand, origin and
    // unit take their fall-backs below.
    const QVariantMap unknownProduct { { QStringLiteral("TenSanPham"),
        QStringLiteral("Sản phẩm không xác định") } };

    QList<ProductTrendResult> out;
    out.reserve(groups.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        const QString &id = groupIds[g];
        try {
            const QVariantMap *found = productById.value(id, nullptr);
            const QVariantMap &product = found ? *found : unknownProduct;
            const double stock = stockById.value(id, 0.0);

            QList<std::pair<qint64, double>> dated;
            dated.reserve(groups[g].size());
            for (const QVariantMap *line : groups[g]) {
                const auto at
                    = TrendEngine::_parseLineTime(line->value(QStringLiteral("updateTime")));
                dated.append({ (at ? *at : missingTime).toMSecsSinceEpoch(),
                    TrendEngine::_getDoubleValue(line->value(QStringLiteral("soLuongYeuCau"))) });
            }
            // Compares the time alone, so lines with the same time stay in table order; comparing
            // whole pairs would order them by quantity.
            std::stable_sort(dated.begin(), dated.end(),
                [](const auto &a, const auto &b) { return a.first < b.first; });
            QList<double> history;
            history.reserve(dated.size());
            double sum = 0;
            for (const auto &d : dated) {
                history.append(d.second);
                sum += d.second;
            }
            // A group exists only once a line was added to it, so the size is at least 1. The mean
            // is per line, not per day: lines of 4, 6 and 8 give 6 whatever their dates.
            const double mean = sum / double(history.size());

            const ForecastResult forecast
                = TrendEngine::_applyForecastMethod(history, settings.method, settings.horizon);
            // With external factors on, this can draw from the engine's random source, and
            // _generateInfluenceFactors below draws three coins from it. Swapping the two calls
            // would change the results of a seeded source.
            const double score = engine._calculateTrendScore(history, forecast.forecast);
            // Kept optional because the two uses fall back differently: the record shows a fixed
            // "unknown product" name, while the recommendation sentence says "sản phẩm này".
            const std::optional<QString> name = runText(product, "TenSanPham");

            ProductTrendResult r;
            r.productId = id;
            r.productName = name.value_or(QStringLiteral("Sản phẩm không xác định"));
            r.category = runText(product, "PhanLoai1").value_or(QStringLiteral("Không phân loại"));
            r.brand = runText(product, "ThuongHieu").value_or(QStringLiteral("Không xác định"));
            r.origin = runText(product, "XuatXu").value_or(QStringLiteral("Không xác định"));
            r.unit = runText(product, "DonVi").value_or(QStringLiteral("Cái"));
            r.avgQuantity = mean;
            r.forecastQuantity = forecast.nextValue;
            r.currentStock = stock;
            r.trendScore = score;
            r.trend = trendLabel(score);
            r.forecastAccuracy = TrendEngine::_calculateForecastAccuracy(
                history, settings.method, settings.horizon);
            r.recommendation = TrendEngine::_generateRecommendation(
                name.value_or(QStringLiteral("sản phẩm này")), mean, forecast.nextValue, stock,
                score);
            r.recommendationDetails = engine._generateDetailedRecommendations(
                history, mean, forecast.nextValue, stock, score);
            r.historyData = history;
            r.forecastData = forecast.forecast;
            r.upperBound = forecast.upperBound;
            r.lowerBound = forecast.lowerBound;
            r.influenceFactors = engine._generateInfluenceFactors(product, history);
            // Appended as the last step of the try block, so a product that throws earlier leaves
            // no half-filled record behind.
            out.append(std::move(r));
        } catch (const std::exception &e) {
            qCWarning(lcTrendRun).noquote()
                << "Error analyzing product " + id + ": " + QString::fromUtf8(e.what());
        }
    }

    // Has to run before the cut to 20, or the list would keep the first products seen and not the
    // largest. Equal forecasts stay in first-seen order.
    std::stable_sort(out.begin(), out.end(), runForecastBefore);
    // The test is needed because resize() would also lengthen a shorter list with blank records.
    if (out.size() > 20)
        out.resize(20);
    return out;
}

TrendRunLists computeTrendRun(const TrendEngine &engine, const QStringList &branches,
    const QList<QVariantMap> &lines, const QList<QVariantMap> &products,
    const QList<QVariantMap> &stockRows, const TrendSettings &settings)
{
    // The lines of each branch, in table order, gathered in one pass.
    QHash<QString, QList<QVariantMap>> byBranch;
    // A line without a branch enters no branch list but still counts in the overall one, which is
    // computed from all of `lines`.
    for (const QVariantMap &line : lines)
        if (const auto branch = runText(line, "chiNhanh"))
            byBranch[*branch].append(line);
    TrendRunLists out;
    // Only an entry for the choice list; the overall records go to overallResults and are not
    // stored in branchResults under this text.
    out.branchOptions << QString::fromUtf8(AllBranchesChoice);
    for (const QString &branch : branches) {
        out.branchOptions << branch;
        // value() gives an empty list for a branch without lines, so each branch read still gets a
        // key in branchResults.
        out.branchResults.insert(branch,
            analyzeTrends(engine, byBranch.value(branch), products, stockRows, branch, settings));
    }
    // A separate analysis, not a merge of the branch lists, whose cut to 20 has already dropped
    // products. With external factors on it draws anew, so a product's score here can differ from
    // its branch score even when all its lines belong to that branch.
    out.overallResults = analyzeTrends(
        engine, lines, products, stockRows, QString::fromLatin1(AllBranchesKey), settings);
    return out;
}

// ---------------------------------------------------------------- views

TrendChip trendChip(std::optional<double> score)
{
    if (!score)
        return { QStringLiteral("Chưa xác định"), QColor(0x9E, 0x9E, 0x9E) };
    // Indexed by the numeric value of TrendBand, so the entries must stay in the order of that
    // enum. A score of 7 is a slight rise and picks the second colour.
    static const QColor colours[] = {
        QColor(0x4C, 0xAF, 0x50), // strong rise: green
        QColor(0x8B, 0xC3, 0x4A), // slight rise: light green
        TrendBlue, TrendOrange, QColor(0xF4, 0x43, 0x36), // strong fall: red
    };
    return { trendLabel(*score), colours[int(trendBand(*score))] };
}

QString quantityText(std::optional<double> value)
{
    if (!value)
        return QStringLiteral("0");
    return numtext::fixedDecimalText(*value, 1);
}

namespace {

// Sets the drawn range from the points of all series, so it must run after the last series is
// added.
void runFitRange(TrendChartModel &m)
{
    bool any = false;
    for (const TrendSeriesModel &s : m.series)
        for (const QPointF &p : s.points) {
            // A NaN or infinite y would spoil the range for every other point, so such a point is
            // skipped together with its x.
            if (!std::isfinite(p.y()))
                continue;
            // The first usable point replaces the model's defaults. Widening from the default 0 to
            // 1 would stretch data of 50 to 60 into a range of 0 to 60.
            if (!any) {
                m.xMin = m.xMax = p.x();
                m.yMin = m.yMax = p.y();
                any = true;
                continue;
            }
            m.xMin = std::min(m.xMin, p.x());
            m.xMax = std::max(m.xMax, p.x());
            m.yMin = std::min(m.yMin, p.y());
            m.yMax = std::max(m.yMax, p.y());
        }
    if (!any) {
        m.xMin = m.yMin = 0;
        m.xMax = m.yMax = 1;
    }
    // A flat line still needs a height to be drawn in.
    if (m.yMax == m.yMin) {
        // Values that are all 5 get the range 4 to 6.
        m.yMin -= 1;
        m.yMax += 1;
    }
    // A single point at 0 gets the range 0 to 1, so the width is never zero.
    if (m.xMax == m.xMin)
        m.xMax += 1;
}

// Places values[i] at x = offset + i. Three past values at offset 0 take 0, 1 and 2, and a
// forecast with offset 3 goes on at 3.
TrendSeriesModel runSeries(
    const QString &name, const QColor &colour, const QList<double> &values, qsizetype offset)
{
    TrendSeriesModel s;
    s.name = name;
    s.colour = colour;
    s.points.reserve(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
        s.points.append(QPointF(qreal(offset + i), values[i]));
    return s;
}

TrendSeriesModel runBandSeries(const QString &name, const QList<double> &values, qsizetype offset)
{
    TrendSeriesModel s = runSeries(name, TrendOrange, values, offset);
    s.opacity = 0.3;
    s.width = 1.0;
    return s;
}

} // namespace

TrendChartModel miniChartModel(const ProductTrendResult &record, bool intervals)
{
    TrendChartModel m;
    // Also the start of the forecast and the band lines; without a history they start at 0.
    const qsizetype n = record.historyData ? record.historyData->size() : 0;
    if (record.historyData)
        m.series.append(runSeries(QStringLiteral("history"), TrendBlue, *record.historyData, 0));
    if (record.forecastData) {
        TrendSeriesModel f
            = runSeries(QStringLiteral("forecast"), TrendOrange, *record.forecastData, n);
        f.dashed = true;
        m.series.append(f);
    }
    if (intervals) {
        if (record.upperBound)
            m.series.append(runBandSeries(QStringLiteral("upper"), *record.upperBound, n));
        if (record.lowerBound)
            m.series.append(runBandSeries(QStringLiteral("lower"), *record.lowerBound, n));
    }
    // Fitted last so that the band lines, when shown, widen the range too.
    runFitRange(m);
    return m;
}

QDate futurePositionDate(qreal x, const QDate &today)
{
    // Position 24 is today and one step is 30 days: 0 gives k = 720, a date 720 days back, and 35
    // gives k = -330, a date 330 days ahead. trunc cuts towards zero, so positions less than 1/30
    // from 24 still give today.
    const qint64 k = qint64(std::trunc((24.0 - x) * 30.0));
    return today.addDays(-k);
}

TrendChartModel futureForecastModel(TrendRandom &random, const QDate &today)
{
    QList<double> history, forecast, upper, lower;
    // With uniform() in [0, 1) the values lie between 40 and 70. All 24 past draws come before the
    // 12 future ones, so a seeded source repeats the same picture.
    for (int i = 0; i < 24; ++i)
        history.append(50 + 10 * std::sin(0.5 * i) + 10 * random.uniform());
    for (int j = 0; j < 12; ++j) {
        // The phase j + 24 carries the wave of the history on without a jump in the sine.
        const double f = 60 + 15 * std::sin(0.5 * (j + 24)) + 5 * random.uniform();
        forecast.append(f);
        // The band widens with distance and is not symmetric: the upper gap grows from 10 to 21
        // over the twelve steps, the lower one from 10 to 15.5.
        upper.append(f + 10 + j);
        lower.append(f - 10 - 0.5 * j);
    }
    TrendChartModel m;
    m.series.append(runSeries(QStringLiteral("history"), TrendBlue, history, 0));
    TrendSeriesModel f = runSeries(QStringLiteral("forecast"), TrendOrange, forecast, 24);
    f.dashed = true;
    m.series.append(f);
    m.series.append(runBandSeries(QStringLiteral("upper"), upper, 24));
    m.series.append(runBandSeries(QStringLiteral("lower"), lower, 24));
    runFitRange(m);
    // Overrides the fitted x range with the fixed 36 positions; the y range stays the fitted one.
    m.xMin = 0;
    m.xMax = 35;
    m.xGrid = 6;
    m.yGrid = 10;
    // Steps are 30 days and not calendar months, so neighbouring positions can show the same
    // month: counted from 31 January, position 23 is 1 January.
    const auto dateText = [&today](qreal x) {
        return futurePositionDate(x, today).toString(QStringLiteral("M/yyyy"));
    };
    // Labels fall on 0, 6, 12, 18, 24 and 30, in step with the grid. Today's position, 24, already
    // counts as ahead and is bold orange.
    for (int x = 0; x <= 35; x += 6) {
        const bool ahead = x >= 24;
        m.bottomLabels.insert(
            x, { dateText(x), ahead ? TrendOrange : QColor(0x75, 0x75, 0x75), ahead });
    }
    // Runs after the last series is added, so tips[i] belongs to series[i] and holds one text per
    // point.
    for (const TrendSeriesModel &s : m.series) {
        QStringList tips;
        for (const QPointF &p : s.points)
            tips << dateText(p.x()) + QStringLiteral(": ") + numtext::fixedDecimalText(p.y(), 1);
        m.tips.append(tips);
    }
    return m;
}

} // namespace vx::hotel::trends
