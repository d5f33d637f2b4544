// The product forecast chart, built and painted once at its dialog size, for
// a history whose top is near 38,000 against the same shape with a top of
// 380: the time must not follow the values' magnitude. Best of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "bench_time.h"
#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_detail.h"
#include "hotel/trends/trend_views.h"

namespace {

namespace tr = vx::hotel::trends;

tr::ProductTrendResult record(double top)
{
    tr::ProductTrendResult r;
    r.productId = QStringLiteral("HS1");
    QList<double> history, forecast, upper, lower;
    for (int i = 0; i < 40; ++i)
        history << top * (0.55 + 0.45 * double((i * 37) % 40) / 40.0);
    for (int j = 0; j < 30; ++j) {
        forecast << top * 0.8;
        upper << top * (0.8 + 0.005 * j);
        lower << top * (0.8 - 0.005 * j);
    }
    r.historyData = history;
    r.forecastData = forecast;
    r.upperBound = upper;
    r.lowerBound = lower;
    return r;
}

double buildAndPaintMs(double top, int runs)
{
    const tr::TrendChartModel model = tr::detailChartModel(record(top), true);
    return vx::bench::bestMs(runs, [&] {
        std::unique_ptr<QWidget> view(tr::trendCharts().lineChart(model, { true, true }, nullptr));
        view->resize(800, 300);
        const QPixmap shot = view->grab();
        Q_UNUSED(shot);
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    tr::setTrendChartAnimations(false);
    constexpr int Runs = 5;
    buildAndPaintMs(380, 1); // warm-up: fonts and the first scene
    const double small = buildAndPaintMs(380, Runs);
    const double large = buildAndPaintMs(38000, Runs);
    std::printf("trend chart build+paint, top 380:    %9.2f ms\n", small);
    std::printf("trend chart build+paint, top 38,000: %9.2f ms\n", large);
    std::printf("ratio 38,000 / 380:                  %9.2f\n", small > 0 ? large / small : 0.0);
    return 0;
}
