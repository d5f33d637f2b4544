// The shared chart cards and their steps: grids whose line count stays
// bounded however large the values are.
#include <gtest/gtest.h>

#include <QValueAxis>
#include <cmath>
#include <limits>

#include "ui/chart_models.h"
#include "ui/chart_views.h"

namespace {

TEST(ChartSteps, GridStepsStayAsAskedUntilTheyWouldCrowd)
{
    // A step that would crowd is multiplied by the next 1, 2 or 5 times a power of ten. For 38000
    // at most 20 lines need a step of 1900, which is 380 × 5, so 500 × 5 = 2500. Exactly 40 lines,
    // 400 / 10, is still allowed.
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        qreal span, step;
        int maxLines;
        qreal expected;
    } cases[] = {
        { 400, 10, 40, 10 },
        { 401, 10, 40, 20 },
        { 38000, 10, 40, 1000 },
        { 38000, 5, 20, 2500 },
        { 2400, 20, 250, 20 },
        { 1e9, 20, 250, 4e6 },
        { 0, 10, 40, 10 },
        { inf, 10, 40, 10 },
        { 100, 0, 40, 1 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(vx::ui::boundedGridStep(c.span, c.step, c.maxLines), c.expected)
            << c.span << " / " << c.step;
    EXPECT_DOUBLE_EQ(vx::ui::niceChartStep(7600), 10000);
    EXPECT_DOUBLE_EQ(vx::ui::niceChartStep(0.3), 1) << "whole-number labels";
    EXPECT_DOUBLE_EQ(vx::ui::niceChartStep(std::nan("")), 1);
}

TEST(ChartSteps, ABarCardOfHugeCountsDrawsABoundedGrid)
{
    vx::ui::BarChartModel model;
    model.setNames = { "Tổng" };
    model.setColours = { Qt::blue };
    model.groups = { { "BP", { 1000000 }, {} } };
    model.yMax = 1200000;
    model.gridStep = 20;
    vx::ui::GroupedBarCard card;
    card.setModel(model);
    // At the asked step of 20 this range would take 1200000 / 20 = 60000 lines, so the card has to
    // widen it.
    EXPECT_LE(model.yMax / card.gridAxis()->tickInterval(), 250);
    EXPECT_DOUBLE_EQ(std::fmod(card.gridAxis()->tickInterval(), 20), 0) << "a multiple of the step";
    // The value axis has its own, much coarser limit than the grid.
    EXPECT_LE(model.yMax / card.axisY()->tickInterval(), 10);
}

} // namespace
