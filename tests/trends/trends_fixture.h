/*
 * Compares list lengths before values, so a forecast that is too short is reported instead of read
 * past its end. expectForecast puts the three lists through that check and names the field in each
 * failure. ScriptedTrendRandom stands in for the engine's random source: a test fills its two
 * queues first, then runs the code that draws from them.
 */
#pragma once
// Shared by the trend tests: comparing forecasts and a random source that
// plays back scripted draws.
#include <gtest/gtest.h>

#include <QList>
#include <cmath>
#include <deque>

#include "hotel/trends/trend_engine.h"

namespace vx::test::trends {

namespace tr = vx::hotel::trends;

inline void expectSeries(const QList<double> &actual, const QList<double> &expected,
    const char *what, double tolerance = 1e-9)
{
    // Leaves only this helper, so expectForecast still compares the remaining lists.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

// A tolerance of 0 demands equal numbers.
inline void expectForecast(
    const tr::ForecastResult &actual, const tr::ForecastResult &expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.nextValue, expected.nextValue, tolerance) << "nextValue";
    expectSeries(actual.forecast, expected.forecast, "forecast", tolerance);
    expectSeries(actual.upperBound, expected.upperBound, "upperBound", tolerance);
    expectSeries(actual.lowerBound, expected.lowerBound, "lowerBound", tolerance);
}

// Draws from the script in order; a draw beyond it fails the test.
class ScriptedTrendRandom final : public tr::TrendRandom {
public:
    std::deque<double> uniforms;
    std::deque<bool> coins;
    // Counts both kinds of draw, including those the script could not serve.
    int draws = 0;

    double uniform() override
    {
        ++draws;
        if (uniforms.empty()) {
            ADD_FAILURE() << "unexpected uniform draw";
            // Lets the code under test finish after the failure is recorded.
            return 0.5;
        }
        const double u = uniforms.front();
        uniforms.pop_front();
        return u;
    }
    bool coin() override
    {
        ++draws;
        if (coins.empty()) {
            ADD_FAILURE() << "unexpected coin flip";
            return false;
        }
        const bool c = coins.front();
        coins.pop_front();
        return c;
    }
};

} // namespace vx::test::trends
