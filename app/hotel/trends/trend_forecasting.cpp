// The five forecasting methods and the figures built on them.
#include "hotel/trends/trend_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "data/record_rules.h"

namespace vx::hotel::trends {

namespace {

// max(0, v) and min(1, v) leave a value that is not a number as it is.
double forecastFloorAtZero(double v)
{
    // std::max(0.0, NaN) would return 0 and hide the bad value, hence the test first.
    return std::isnan(v) ? v : std::max(0.0, v);
}

double forecastCapAtOne(double v)
{
    // Here std::min(1.0, NaN) would return 1.
    return std::isnan(v) ? v : std::min(1.0, v);
}

// Averages positions `from` up to but not including `to`. The range must hold at least one value,
// or the division is 0 / 0.
double forecastMean(const QList<double> &values, qsizetype from, qsizetype to)
{
    double sum = 0.0;
    for (qsizetype i = from; i < to; ++i)
        sum += values[i];
    return sum / double(to - from);
}

// Empty and one-value histories end every method the same way.
std::optional<ForecastResult> forecastCommonStart(const QList<double> &history)
{
    if (history.isEmpty())
        return ForecastResult {};
    if (history.size() == 1) {
        const double x = history.first();
        // A single 10 gives the point 10 with the band 8 to 12, and just one point whatever the
        // horizon.
        return ForecastResult { x, { x }, { 1.2 * x }, { 0.8 * x } };
    }
    return std::nullopt;
}

// Appends to the three lists together, which keeps them the same length.
void forecastAddPoint(ForecastResult &out, double point, double upper, double lower)
{
    out.forecast.append(point);
    out.upperBound.append(upper);
    out.lowerBound.append(lower);
}

// A flat forecast at `value` whose band widens by `growth` × error per step;
// always at least one point.
ForecastResult forecastFlat(double value, double error, double growth, int horizon)
{
    // Value 10, error 2 and growth 0.1 give the band 8 to 12, then 7.8 to 12.2.
    ForecastResult out;
    out.nextValue = value;
    forecastAddPoint(out, value, value + error, forecastFloorAtZero(value - error));
    for (int k = 1; k < horizon; ++k) {
        const double band = error * (1.0 + growth * k);
        forecastAddPoint(out, value, value + band, forecastFloorAtZero(value - band));
    }
    return out;
}

} // namespace

nlohmann::ordered_json ForecastResult::toJson() const
{
    auto list = [](const QList<double> &values) {
        // Starting from array() makes an empty list come out as [] and not as null.
        nlohmann::ordered_json a = nlohmann::ordered_json::array();
        for (double v : values)
            a.push_back(v);
        return a;
    };
    nlohmann::ordered_json out;
    out["nextValue"] = nextValue;
    out["forecast"] = list(forecast);
    out["upperBound"] = list(upperBound);
    out["lowerBound"] = list(lowerBound);
    return out;
}

const QStringList &TrendEngine::forecastMethods()
{
    static const QStringList methods { QStringLiteral("Simple"), QStringLiteral("Moving Average"),
        QStringLiteral("Exponential Smoothing"), QStringLiteral("ARIMA"),
        QStringLiteral("Neural Network") };
    return methods;
}

ForecastResult TrendEngine::_applyForecastMethod(
    const QList<double> &history, const QString &method, int horizon)
{
    if (history.isEmpty())
        return {};
    // The comparison is case-sensitive, so "arima" in small letters matches no name and reaches
    // the last return.
    if (method == u"Simple")
        return _simpleForecasting(history, horizon);
    if (method == u"Moving Average")
        return _movingAverageForecasting(history, horizon);
    if (method == u"Exponential Smoothing")
        return _exponentialSmoothingForecasting(history, horizon);
    if (method == u"ARIMA")
        return _arimaForecasting(history, horizon);
    if (method == u"Neural Network")
        return _neuralNetworkForecasting(history, horizon);
    return _arimaForecasting(history, horizon);
}

// Fits a straight line by least squares over the positions 0 to n − 1 and extends it past the end.
ForecastResult TrendEngine::_simpleForecasting(const QList<double> &history, int horizon)
{
    if (auto start = forecastCommonStart(history))
        return *start;
    const qsizetype n = history.size();
    double st = 0, sx = 0, stt = 0, stx = 0;
    for (qsizetype k = 0; k < n; ++k) {
        st += double(k);
        sx += history[k];
        stt += double(k) * double(k);
        stx += double(k) * history[k];
    }
    // The divisor is above 0 from two values on, which is why shorter histories have to leave
    // earlier. For 2, 4, 6 the slope is (3·16 − 3·12) / (3·5 − 9) = 2 and the intercept 2, so the
    // next value is 8.
    const double b = (double(n) * stx - st * sx) / (double(n) * stt - st * st);
    const double a = (sx - b * st) / double(n);
    double squares = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const double r = history[k] - (b * double(k) + a);
        squares += r * r;
    }
    const double spread = std::sqrt(squares / double(n));

    ForecastResult out;
    for (int j = 0; j < horizon; ++j) {
        const double f = b * double(n + j) + a;
        // The band is 1.1 times the spread at the first point, 1.2 times at the second, and so on.
        const double band = spread * (1.0 + (j + 1) / 10.0);
        forecastAddPoint(out, forecastFloorAtZero(f), forecastFloorAtZero(f + band),
            forecastFloorAtZero(f - band));
    }
    // A horizon of 0 leaves the lists empty; the next value then comes straight from the line.
    out.nextValue = out.forecast.isEmpty() ? a + b * double(n) : out.forecast.first();
    return out;
}

ForecastResult TrendEngine::_movingAverageForecasting(const QList<double> &history, int horizon)
{
    if (auto start = forecastCommonStart(history))
        return *start;
    const qsizetype n = history.size();
    // A third of the history, held between 2 and 5: 9 values give 3, 30 give 5. The limit of half
    // the history below leaves at least one value to measure the error on; with two values a
    // window of 2 would make n − w zero.
    qsizetype w = std::min<qsizetype>(5, std::max<qsizetype>(2, n / 3));
    if (n < 10)
        w = std::min(w, n / 2);
    const double m = forecastMean(history, n - w, n);
    double errors = 0;
    // Each value is compared with the mean of the w values just before it, as if it had been
    // forecast at that time.
    for (qsizetype i = w; i < n; ++i)
        errors += std::abs(history[i] - forecastMean(history, i - w, i));
    const double e = errors / double(n - w);
    return forecastFlat(m, e, 0.1, horizon);
}

QList<double> TrendEngine::_smoothingAlphas()
{
    // Repeated addition, not i / 10: the third is 0.30000000000000004 and
    // the last 0.8999999999999999, and the ties between them depend on it.
    QList<double> alphas;
    // Gives nine values; the tenth sum is about 1.0 and ends the loop.
    for (double alpha = 0.1; alpha <= 0.9; alpha += 0.1)
        alphas.append(alpha);
    return alphas;
}

ForecastResult TrendEngine::_exponentialSmoothingForecasting(
    const QList<double> &history, int horizon)
{
    if (auto start = forecastCommonStart(history))
        return *start;
    const qsizetype n = history.size();
    double bestError = std::numeric_limits<double>::infinity();
    // Stays in use when no candidate gets a finite error, for example with a NaN in the history.
    double alpha = 0.3;
    for (double candidate : _smoothingAlphas()) {
        double s = history[0];
        double error = 0;
        for (qsizetype i = 1; i < n; ++i) {
            // At this point s is the forecast for position i, made only from earlier values, so
            // the error is measured one step ahead.
            s = candidate * history[i - 1] + (1 - candidate) * s;
            error += (history[i] - s) * (history[i] - s);
        }
        // Strictly less, so on a tie the smaller factor, tried first, is kept.
        if (error < bestError) {
            bestError = error;
            alpha = candidate;
        }
    }
    // Runs again with the chosen factor, because the search kept only squared errors and the band
    // needs the mean absolute one.
    double s = history[0];
    double deviations = 0;
    for (qsizetype i = 1; i < n; ++i) {
        s = alpha * history[i - 1] + (1 - alpha) * s;
        deviations += std::abs(history[i] - s);
    }
    const double e = deviations / double(n - 1);
    // The loop stops before blending in the last value, so this step adds it. With a factor of
    // 0.5, the history 10, 20 gives 15.
    const double v = alpha * history[n - 1] + (1 - alpha) * s;
    return forecastFlat(v, e, 0.2, horizon);
}

// Works on the differences between neighbouring values: each next step is phi times the one
// before, added to the last value. For 10, 12, 13 the differences are 2 and 1, phi is 2 / 4 = 0.5,
// and the forecast runs 13.5, 13.75.
ForecastResult TrendEngine::_arimaForecasting(const QList<double> &history, int horizon)
{
    if (auto start = forecastCommonStart(history))
        return *start;
    const qsizetype n = history.size();
    QList<double> d;
    for (qsizetype i = 0; i + 1 < n; ++i)
        d.append(history[i + 1] - history[i]);
    const qsizetype m = d.size();

    double products = 0, squares = 0;
    for (qsizetype i = 1; i < m; ++i) {
        products += d[i] * d[i - 1];
        squares += d[i - 1] * d[i - 1];
    }
    double phi = squares > 0 ? products / squares : 0.0;
    // Keeping phi inside ±1 makes the steps shrink, so the forecast levels off and does not run
    // away.
    phi = std::clamp(phi, -0.99, 0.99);

    // Two values give a single difference and so no residual; a tenth of that difference stands in
    // for the error. For 10, 14 phi is 0 and the forecast is 14 ± 0.4.
    double e = 0.1 * std::abs(d[0]);
    if (m > 1) {
        double residuals = 0;
        for (qsizetype i = 1; i < m; ++i)
            residuals += std::abs(d[i] - phi * d[i - 1]);
        e = residuals / double(m - 1);
    }

    ForecastResult out;
    double step = phi * d[m - 1];
    double c = history[n - 1] + step;
    forecastAddPoint(out, c, c + e, forecastFloorAtZero(c - e));
    for (int k = 1; k < horizon; ++k) {
        step = phi * step;
        c = c + step;
        const double band = e * (1.0 + 0.3 * k);
        forecastAddPoint(out, c, c + band, forecastFloorAtZero(c - band));
    }
    // The first point is added before the loop, so the list has an entry even for a horizon of 0.
    out.nextValue = out.forecast.first();
    return out;
}

// Scales the history to 0 ... 1, smooths a level, a trend and, where possible, seasonal factors
// over it, then scales the extended values back.
ForecastResult TrendEngine::_neuralNetworkForecasting(const QList<double> &history, int horizon)
{
    if (auto start = forecastCommonStart(history))
        return *start;
    const qsizetype n = history.size();
    const double lo = *std::min_element(history.begin(), history.end());
    const double hi = *std::max_element(history.begin(), history.end());
    double range = hi - lo;
    // A constant history has no range; dividing by 1 turns it into zeros. The negated test also
    // catches NaN.
    if (!(range > 0))
        range = 1.0;
    QList<double> y;
    y.reserve(n);
    for (double x : history)
        y.append((x - lo) / range);

    const int season = _detectSeasonLength(y);
    // A detected season needs at least two full cycles of data, so the first `season` positions
    // read below exist.
    bool seasonal = season >= 2;
    // The first factors divide by y(0) and the updates divide by the factors:
    // a zero among the first values of the season would give infinities or
    // NaN, so such a history is smoothed without a season.
    if (seasonal)
        for (int i = 0; i < season; ++i)
            if (y[i] == 0.0)
                seasonal = false;
    const int period = seasonal ? season : 1;

    double level = y[0];
    double trend = y[1] - y[0];
    QList<double> factors;
    // Factors are relative to the first value, so the first one starts at 1.
    if (seasonal)
        for (int i = 0; i < period; ++i)
            factors.append(y[i] / y[0]);
    else
        factors.append(1.0);

    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype p = i % period;
        // The old level moved on by the trend counts 70 %, the new value 30 %.
        const double f = 0.7 * (level + trend);
        double g;
        if (seasonal) {
            // Dividing by the factor takes the season out of the value before it enters the level.
            g = 0.3 * y[i] / factors[p] + f;
            // A level of 0 cannot be divided by, so the factor keeps its old value for this round.
            if (g != 0.0)
                factors[p] = 0.1 * y[i] / g + 0.9 * factors[p];
        } else {
            g = 0.3 * y[i] + f;
        }
        // Needs the level from before this step, so it must run before `level` is replaced.
        trend = 0.1 * (g - level) + 0.9 * trend;
        level = g;
    }

    ForecastResult out;
    for (int j = 0; j < horizon; ++j) {
        // Position n + j continues the cycle where the history stopped: with 10 values and a
        // period of 4, the first point uses factor 2.
        const double s = seasonal ? factors[(j + n) % period] : 1.0;
        const double q = (level + (j + 1) * trend) * s;
        // A tenth of the history's range, one hundredth more per point: a range of 50 gives ±5,
        // then ±5.5.
        const double width = 0.1 + 0.01 * j;
        // The cap at 1 and the floor at 0 are the top and the bottom of the
        // history; a point beyond either keeps its band from ending on the
        // wrong side of the point itself.
        double upper = forecastCapAtOne(q + width);
        // For q = 1.2 the cap gives 1, below the point, so the upper bound becomes 1.2.
        if (upper < q)
            upper = q;
        double lower = forecastFloorAtZero(q - width);
        if (lower > q)
            lower = q;
        forecastAddPoint(out, q * range + lo, upper * range + lo, lower * range + lo);
    }
    out.nextValue = out.forecast.isEmpty() ? history[n - 1] + trend * range : out.forecast.first();
    return out;
}

// Scores each lag by the mean product of values that far apart. The threshold of 0.3 is meant for
// values scaled to 0 ... 1, as the caller passes them.
int TrendEngine::_detectSeasonLength(const QList<double> &values)
{
    const qsizetype n = values.size();
    if (n < 4)
        return 1;
    double bestScore = 0.0;
    int bestLag = 1;
    for (int lag : { 4, 7, 12 }) {
        // Two full cycles are required, so a lag of 12 is tried only from 24 values on.
        if (n < 2 * lag)
            continue;
        double sum = 0;
        for (qsizetype j = 0; j < n - lag; ++j)
            sum += values[j] * values[j + lag];
        const double score = sum / double(n - lag);
        // On equal scores the shorter lag stays.
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
        }
    }
    return bestScore > 0.3 ? bestLag : 1;
}

double TrendEngine::_calculateVolatility(const QList<double> &values)
{
    const qsizetype n = values.size();
    if (n < 2)
        return 0.0;
    const double mu = forecastMean(values, 0, n);
    double squares = 0;
    for (double v : values)
        squares += (v - mu) * (v - mu);
    const double sigma = std::sqrt(squares / double(n));
    // For 8 and 12 the mean is 10 and the deviation 2, which gives 0.2.
    return mu > 0 ? sigma / mu : sigma;
}

int TrendEngine::_calculateForecastAccuracy(
    const QList<double> &history, const QString &method, int horizon)
{
    const qsizetype n = history.size();
    // Too short to test; a fixed figure is returned without running a forecast.
    if (n < 6)
        return 70;
    // Holds back the last value, forecasts it from the rest and compares the two.
    const double predicted = _applyForecastMethod(history.first(n - 1), method, horizon).nextValue;
    const double last = history[n - 1];
    // A last value of 100 forecast as 80 is 20 % off, giving 80. A last value of 0 or below is
    // divided by 1, so the difference itself counts as the share.
    const double percent = std::abs(last - predicted) / (last > 0 ? last : 1.0) * 100.0;
    if (!std::isfinite(percent))
        throw vx::Error(QStringLiteral("Không tính được độ tin cậy dự báo: sai số không xác định"));
    // std::round takes exact halves away from zero; limiting in double
    // keeps a huge error from overflowing the integer.
    const double accuracy = std::clamp(100.0 - std::round(percent), 0.0, 100.0);
    int result = int(accuracy);
    const double c = _calculateVolatility(history);
    // An unsteady history loses 10 but ends no lower than 50: 85 becomes 75, 20 becomes 50. A
    // steady one gains 5 but ends no higher than 95, so 100 becomes 95.
    if (c > 0.3)
        result = std::max(result - 10, 50);
    else if (c < 0.1)
        result = std::min(result + 5, 95);
    return result;
}

double TrendEngine::_getDoubleValue(const QVariant &value)
{
    namespace v = vx::data::value;
    if (v::isNull(value))
        return 0.0;
    if (v::isInteger(value) || v::isDecimal(value))
        return value.toDouble();
    // Numbers stored as text are read here; text that does not parse counts as 0, so one bad row
    // does not stop a sum.
    return v::parseDecimal(v::textForm(value)).value_or(0.0);
}

std::optional<QDateTime> TrendEngine::_parseLineTime(const QVariant &value)
{
    namespace v = vx::data::value;
    if (v::isNull(value))
        return std::nullopt;
    // Text is used as it stands and other types in their text form, so one parser decides for
    // both.
    const QString text = v::isText(value) ? value.toString() : v::textForm(value);
    const auto parsed = v::parseIso(text);
    if (!parsed)
        return std::nullopt;
    return parsed->at;
}

} // namespace vx::hotel::trends
