// The five forecasting methods, the season detection, the volatility and the
// back-tested accuracy. Every expected figure is worked out from the
// methods' formulas (fractions kept where they are exact).
#include <cmath>
#include <limits>

#include "core/errors.h"
#include "trends_fixture.h"

using namespace vx::test::trends;
using tr::TrendEngine;

namespace {

// The history most rows below use, with a horizon of 3.
const QList<double> kRising { 10, 12, 11, 15, 14, 18, 17, 20 };

struct ForecastCase {
    const char *label;
    QList<double> history;
    int horizon;
    tr::ForecastResult expected;
};

void runForecastCases(
    tr::ForecastResult (*method)(const QList<double> &, int), const QList<ForecastCase> &cases)
{
    for (const ForecastCase &c : cases) {
        SCOPED_TRACE(c.label);
        expectForecast(method(c.history, c.horizon), c.expected);
    }
}

// Empty and one-value histories: the same start for every method.
QList<ForecastCase> commonStartCases()
{
    return {
        { "empty", {}, 3, { 0.0, {}, {}, {} } },
        { "one value, one point whatever the horizon", { 7 }, 3, { 7, { 7 }, { 8.4 }, { 5.6 } } },
    };
}

} // namespace

TEST(TrendForecasting, SimpleFitsALeastSquaresLine)
{
    // Σt = 28, Σt² = 140, Σx = 117, Σtx = 467: b = 460/336 = 115/84, a = 59/6;
    // fitted (826 + 115k)/84, residuals (14, 67, -132, 89, -110, 111, -88, 49)/84.
    const double r = std::sqrt(64596.0 / 7056 / 8);
    const double f0 = 1746.0 / 84, f1 = 1861.0 / 84, f2 = 1976.0 / 84;
    QList<ForecastCase> cases = commonStartCases();
    cases += {
        { "rising", kRising, 3,
            { f0, { f0, f1, f2 }, { f0 + 1.1 * r, f1 + 1.2 * r, f2 + 1.3 * r },
                { f0 - 1.1 * r, f1 - 1.2 * r, f2 - 1.3 * r } } },
        { "flat: slope and spread 0", { 4, 4, 4, 4, 4, 4 }, 3,
            { 4, { 4, 4, 4 }, { 4, 4, 4 }, { 4, 4, 4 } } },
        { "falling below 0: points and bounds floored", { 10, 5 }, 3,
            // b = -5, a = 10, spread 0: f = 0, -5, -10
            { 0, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 } } },
        { "no points: a + b·n unfloored", { 10, 5, 0 }, 0, { -5, {}, {}, {} } },
    };
    runForecastCases(&TrendEngine::_simpleForecasting, cases);
}

TEST(TrendForecasting, MovingAverageKeepsTheLastWindowMean)
{
    // n = 8: window 2, m = (17 + 20)/2; errors 0, 3.5, 1, 3.5, 1, 2.5 over six.
    const double e = 11.5 / 6;
    QList<ForecastCase> cases = commonStartCases();
    cases += {
        { "rising", kRising, 3,
            { 18.5, { 18.5, 18.5, 18.5 }, { 18.5 + e, 18.5 + 1.1 * e, 18.5 + 1.2 * e },
                { 18.5 - e, 18.5 - 1.1 * e, 18.5 - 1.2 * e } } },
        { "two values: window 1", { 1, 2 }, 3,
            { 2, { 2, 2, 2 }, { 3, 3.1, 3.2 }, { 1, 0.9, 0.8 } } },
        { "window 3 from nine values", { 0, 0, 0, 0, 0, 0, 0, 0, 9 }, 2,
            // m = 3; errors 0 ×5 and 9 over six: e = 1.5
            { 3, { 3, 3 }, { 4.5, 4.65 }, { 1.5, 1.35 } } },
        { "lower floored at 0", { 0, 10 }, 2, { 10, { 10, 10 }, { 20, 21 }, { 0, 0 } } },
        { "no horizon still gives one point", kRising, 0,
            { 18.5, { 18.5 }, { 18.5 + e }, { 18.5 - e } } },
    };
    runForecastCases(&TrendEngine::_movingAverageForecasting, cases);
}

TEST(TrendForecasting, SmoothingTriesNineFactorsByRepeatedAddition)
{
    const QList<double> alphas = TrendEngine::_smoothingAlphas();
    const QList<double> expected { 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7,
        0.7999999999999999, 0.8999999999999999 };
    ASSERT_EQ(alphas.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(alphas[i], expected[i]) << i; // bit for bit
}

TEST(TrendForecasting, ExponentialSmoothingKeepsTheFactorWithTheLeastSquaredError)
{
    // Rising: the error sums are 45.07 (0.7), 43.90 (0.8 less a step), 44.90 (0.9
    // less a step), so α ≈ 0.8: s = 10, 11.6, 11.12, 14.224, 14.0448, 17.20896,
    // 17.041792; v = 0.8·20 + 0.2·17.041792; deviations sum to 13.826368.
    const double v = 19.4083584, e = 13.826368 / 7;
    // Strictly increasing [1, 2, 3]: error 1 + (2 − α)², least at the last α;
    // s ends at 1 + α, e = (3 − α)/2.
    const double a9 = 0.8999999999999999;
    const double v3 = a9 * 3 + (1 - a9) * (1 + a9), e3 = (3 - a9) / 2;
    QList<ForecastCase> cases = commonStartCases();
    cases += {
        { "rising", kRising, 3,
            { v, { v, v, v }, { v + e, v + 1.2 * e, v + 1.4 * e },
                { v - e, v - 1.2 * e, v - 1.4 * e } } },
        { "strictly increasing: the last factor", { 1, 2, 3 }, 2,
            { v3, { v3, v3 }, { v3 + e3, v3 + 1.2 * e3 }, { v3 - e3, v3 - 1.2 * e3 } } },
        // Every factor gives the error 64 exactly: the first (0.1) stays.
        { "two values: a tie keeps 0.1", { 0, 8 }, 2,
            { 0.8, { 0.8, 0.8 }, { 8.8, 10.4 }, { 0, 0 } } },
    };
    runForecastCases(&TrendEngine::_exponentialSmoothingForecasting, cases);
}

TEST(TrendForecasting, ArimaContinuesTheDifferencesWithTheirFirstOrderCorrelation)
{
    // Rising: d = 2, -1, 4, -1, 4, -1, 3; φ = -21/39 = -7/13; residuals
    // (1, 45, 15, 45, 15, 32)/13 over six: e = 153/78; δ = -21/13, 147/169, -1029/2197.
    const double e = 153.0 / 78;
    const double c0 = 239.0 / 13, c1 = 3254.0 / 169, c2 = 41273.0 / 2197;
    // Doubling: φ = 42/21 = 2 clamped to 0.99; e = (1.01 + 2.02 + 4.04)/3;
    // δ = 7.92, 7.8408, 7.762392.
    const double ed = 7.07 / 3;
    const double d0 = 23.92, d1 = 31.7608, d2 = 39.523192;
    QList<ForecastCase> cases = commonStartCases();
    cases += {
        { "rising", kRising, 3,
            { c0, { c0, c1, c2 }, { c0 + e, c1 + 1.3 * e, c2 + 1.6 * e },
                { c0 - e, c1 - 1.3 * e, c2 - 1.6 * e } } },
        { "two values: φ 0, e a tenth of the step", { 10, 20 }, 3,
            { 20, { 20, 20, 20 }, { 21, 21.3, 21.6 }, { 19, 18.7, 18.4 } } },
        { "φ clamped to 0.99", { 1, 2, 4, 8, 16 }, 3,
            { d0, { d0, d1, d2 }, { d0 + ed, d1 + 1.3 * ed, d2 + 1.6 * ed },
                { d0 - ed, d1 - 1.3 * ed, d2 - 1.6 * ed } } },
        // φ = 0.99 on the falls; points keep no floor, lower bounds do.
        { "points below 0 stay", { 30, 20, 10 }, 2,
            // e = |-10 + 9.9| = 0.1; δ = -9.9, -9.801
            { 0.1, { 0.1, -9.701 }, { 0.2, -9.701 + 0.13 }, { 0, 0 } } },
        { "no horizon still gives one point", { 10, 20 }, 0, { 20, { 20 }, { 21 }, { 19 } } },
    };
    runForecastCases(&TrendEngine::_arimaForecasting, cases);
}

TEST(TrendForecasting, NeuralNetworkSmoothsNormalisedLevelTrendAndSeason)
{
    // Rising: lo 10, range 10, y = 0, .2, .1, .5, .4, .8, .7, 1; lag-4 score
    // (0 + .16 + .07 + .5)/4 = .1825, so no season. After the pass level and trend
    // are 1.028537875194812 and 0.15925942914772265; every point is above the
    // history's top, so its upper bound is the point itself, not 20.
    const double level = 1.028537875194812, trend = 0.15925942914772265;
    auto risingPoint = [&](int j) { return (level + (j + 1) * trend) * 10 + 10; };
    QList<ForecastCase> cases = commonStartCases();
    cases += {
        { "rising", kRising, 3,
            { risingPoint(0), { risingPoint(0), risingPoint(1), risingPoint(2) },
                { risingPoint(0), risingPoint(1), risingPoint(2) },
                { risingPoint(0) - 1.0, risingPoint(1) - 1.1, risingPoint(2) - 1.2 } } },
        { "no points: last value + trend × range", kRising, 0, { 20 + trend * 10, {}, {}, {} } },
        { "constant: range 1, no season", { 5, 5, 5, 5, 5, 5, 5, 5 }, 3,
            { 5, { 5, 5, 5 }, { 5.1, 5.11, 5.12 }, { 5, 5, 5 } } },
        // y = 1/3, 2/3, 1, 2/3 twice, then 0; lag-4 score 0.4: season 4, first
        // factors 1, 2, 3, 2; the points take the factors of positions 9, 10, 11.
        { "seasonal", { 20, 30, 40, 30, 20, 30, 40, 30, 10 }, 3,
            { 56.02688604627319, { 56.02688604627319, 89.80291066431522, 70.52482102303502 },
                { 56.02688604627319, 89.80291066431522, 70.52482102303502 },
                { 53.02688604627319, 86.50291066431522, 66.92482102303501 } } },
        // A season of 4 is found, but y(0) = 0 would divide the first factors by
        // zero: smoothed without a season.
        { "season starting at the minimum", { 0, 5, 10, 5, 0, 5, 10, 5 }, 3,
            { 16.772550889045867, { 16.772550889045867, 19.723139434396433, 22.673727979746996 },
                { 16.772550889045867, 19.723139434396433, 22.673727979746996 },
                { 15.772550889045867, 18.623139434396432, 21.473727979746997 } } },
        // y(1) = 0 makes a first factor 0, which the pass would divide by.
        // Every point is below the history's bottom: its lower bound is the
        // point itself, not 0.
        { "zero inside the first season", { 5, 0, 10, 5, 5, 0, 10, 5 }, 3,
            { -4.811523342080869, { -4.811523342080869, -7.3004723281164345, -9.789421314152 },
                { -3.811523342080869, -6.200472328116434, -8.589421314151998 },
                { -4.811523342080869, -7.3004723281164345, -9.789421314152 } } },
    };
    runForecastCases(&TrendEngine::_neuralNetworkForecasting, cases);
}

TEST(TrendForecasting, NeuralNetworkStaysFiniteOnPeriodicHistoriesStartingAtTheirMinimum)
{
    const QList<QList<double>> histories {
        { 0, 5, 10, 5, 0, 5, 10, 5 },
        { 1, 3, 2, 3, 1, 3, 2, 3, 1, 3, 2, 3 },
        { 2, 9, 9, 9, 2, 9, 9, 9, 2, 9, 9, 9, 2, 9 },
        { 0, 0, 8, 8, 0, 0, 8, 8 },
    };
    for (const QList<double> &h : histories) {
        const tr::ForecastResult r = TrendEngine::_neuralNetworkForecasting(h, 5);
        EXPECT_TRUE(std::isfinite(r.nextValue));
        for (const QList<double> *list : { &r.forecast, &r.upperBound, &r.lowerBound }) {
            ASSERT_EQ(list->size(), 5);
            for (double v : *list)
                EXPECT_TRUE(std::isfinite(v)) << h.size();
        }
        for (qsizetype j = 0; j < r.forecast.size(); ++j)
            EXPECT_GE(r.upperBound[j], r.forecast[j]);
    }
}

TEST(TrendForecasting, NeuralNetworkBandsNeverEndOnTheWrongSideOfTheirPoint)
{
    // Falling by 10 from 100: range 90, no season, the points fall below the
    // history's bottom of 10 (the first near 1.7), so each lower bound is the
    // point and each upper bound the point plus its width × the range.
    const tr::ForecastResult falling = TrendEngine::_neuralNetworkForecasting(
        { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10 }, 3);
    ASSERT_EQ(falling.forecast.size(), 3);
    for (int j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        EXPECT_LT(falling.forecast[j], 10);
        EXPECT_DOUBLE_EQ(falling.lowerBound[j], falling.forecast[j]);
        EXPECT_NEAR(falling.upperBound[j], falling.forecast[j] + (0.1 + 0.01 * j) * 90, 1e-9);
    }
    EXPECT_NEAR(falling.forecast[0], 1.7, 0.05);

    const QList<QList<double>> histories { kRising, { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10 },
        { 5, 0, 10, 5, 5, 0, 10, 5 }, { 20, 30, 40, 30, 20, 30, 40, 30, 10 }, { 3, 1, 4, 1, 5, 9 } };
    for (const QList<double> &h : histories) {
        const tr::ForecastResult r = TrendEngine::_neuralNetworkForecasting(h, 12);
        for (qsizetype j = 0; j < r.forecast.size(); ++j) {
            EXPECT_LE(r.lowerBound[j], r.forecast[j]) << h.size() << " point " << j;
            EXPECT_GE(r.upperBound[j], r.forecast[j]) << h.size() << " point " << j;
        }
    }
}

TEST(TrendForecasting, DispatchChoosesByTheExactNameAndElseArima)
{
    const QList<std::pair<QString, tr::ForecastResult (*)(const QList<double> &, int)>> names {
        { "Simple", &TrendEngine::_simpleForecasting },
        { "Moving Average", &TrendEngine::_movingAverageForecasting },
        { "Exponential Smoothing", &TrendEngine::_exponentialSmoothingForecasting },
        { "ARIMA", &TrendEngine::_arimaForecasting },
        { "Neural Network", &TrendEngine::_neuralNetworkForecasting },
        { "MovingAverage", &TrendEngine::_arimaForecasting },
        { "simple", &TrendEngine::_arimaForecasting },
        { "", &TrendEngine::_arimaForecasting },
    };
    EXPECT_EQ(TrendEngine::forecastMethods(),
        QStringList(
            { "Simple", "Moving Average", "Exponential Smoothing", "ARIMA", "Neural Network" }));
    for (const auto &[name, method] : names) {
        SCOPED_TRACE(name.toStdString());
        expectForecast(TrendEngine::_applyForecastMethod(kRising, name, 4), method(kRising, 4), 0);
    }
    expectForecast(TrendEngine::_applyForecastMethod({}, "Simple", 4), {});
    EXPECT_EQ(TrendEngine::_applyForecastMethod({ 10 }, "ARIMA", 4).toJson().dump(),
        R"({"nextValue":10.0,"forecast":[10.0],"upperBound":[12.0],"lowerBound":[8.0]})");
}

TEST(TrendForecasting, SeasonLengthTriesOnlyTheLagsTheListCanHold)
{
    auto pulses = [](int every, int count) {
        QList<double> v(count, 0.0);
        for (int i = 0; i < count; i += every)
            v[i] = 3;
        return v;
    };
    const struct {
        const char *label;
        QList<double> values;
        int expected;
    } cases[] = {
        { "fewer than 4", { 9, 9, 9 }, 1 },
        { "7 values try no lag", QList<double>(7, 1.0), 1 },
        { "8 values try lag 4", QList<double>(8, 1.0), 4 },
        { "a score of 0.25 is not above 0.3", QList<double>(8, 0.5), 1 },
        { "13 values: lag 7 not tried", pulses(7, 13), 1 },
        { "14 values: lag 7", pulses(7, 14), 7 },
        { "24 values: lag 12", pulses(12, 24), 12 },
        { "equal scores keep the earlier lag", QList<double>(24, 1.0), 4 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrendEngine::_detectSeasonLength(c.values), c.expected) << c.label;
}

TEST(TrendForecasting, VolatilityIsThePopulationDeviationOverTheMean)
{
    const struct {
        QList<double> values;
        double expected;
    } cases[] = {
        { {}, 0 },
        { { 5 }, 0 },
        { { 2, 4, 4, 4, 5, 5, 7, 9 }, 0.4 }, // σ = 2 (the sample deviation would be 2.14)
        { { -1, 1 }, 1 }, // mean 0: σ itself
        { { -3, -1 }, 1 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TrendEngine::_calculateVolatility(c.values), c.expected);
}

TEST(TrendForecasting, AccuracyBackTestsTheLastValue)
{
    const struct {
        const char *label;
        QList<double> history;
        QString method;
        int expected;
    } cases[] = {
        { "5 values, Simple", { 1, 2, 3, 4, 100 }, "Simple", 70 },
        { "5 values, Moving Average", { 1, 2, 3, 4, 100 }, "Moving Average", 70 },
        { "5 values, Exponential Smoothing", { 1, 2, 3, 4, 100 }, "Exponential Smoothing", 70 },
        { "5 values, ARIMA", { 1, 2, 3, 4, 100 }, "ARIMA", 70 },
        { "5 values, Neural Network", { 1, 2, 3, 4, 100 }, "Neural Network", 70 },
        { "exact and calm: 100 + 5 capped at 95", { 4, 4, 4, 4, 4, 4 }, "Simple", 95 },
        // p = 1, error 90 % → 10, volatility 1.34 → at least 50
        { "volatile: floor 50", { 1, 1, 1, 1, 1, 10 }, "Simple", 50 },
        // p = 7, error 1/8 = 12.5 % rounds to 13 → 87, calm → 92
        { "half a percent rounds away from zero", { 7, 7, 7, 7, 7, 8 }, "Simple", 92 },
        // p = 0.3 (window 2), last 0 divides by 1: 30 % → 70, volatile → 60
        { "last value 0 divides by 1", { 0, 0, 0, 0.2, 0.4, 0 }, "Moving Average", 60 },
        // p = 10, error 4/14 = 28.6 % → 71; volatility 0.14 keeps it
        { "middle volatility unchanged", { 10, 10, 10, 10, 10, 14 }, "Simple", 71 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(TrendEngine::_calculateForecastAccuracy(c.history, c.method, 30), c.expected)
            << c.label;
}

TEST(TrendForecasting, AccuracyOfAHistoryWithoutANumberFails)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(
        TrendEngine::_calculateForecastAccuracy({ 1, 2, 3, 4, 5, nan }, "Simple", 7), vx::Error);
}
