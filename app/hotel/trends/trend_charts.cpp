/*
 * Gives the screens their one shared set of charts: trendCharts() asks chartsOfModule() for the
 * one exported as vx_trend_charts, with UnavailableTrendCharts as the substitute. The substitute
 * answers each call with a text label, so a screen gets a widget in either case and needs no
 * check.
 */
#include "hotel/trends/trend_charts.h"

#include <QLabel>
#include <utility>

#include "hotel/trends/trend_screen_parts.h"
#include "ui/chart_cards.h"

namespace vx::hotel::trends {
namespace {

// Every chart the text saying why there is none, under the chart's name and
// at its height.
class UnavailableTrendCharts final : public TrendCharts {
public:
    explicit UnavailableTrendCharts(QString why)
        : m_why(std::move(why))
    {
    }
    QWidget *lineChart(const TrendChartModel &, TrendChartLook, QWidget *parent) const override
    {
        // This call carries no name or height, so both are left to the caller, as in deepChart().
        return text({}, 0, parent);
    }
    QWidget *singleBarChart(const SingleBarChart &look, const QList<double> &, double,
        const QStringList &, const QList<std::pair<double, QString>> &,
        QWidget *parent) const override
    {
        return text(look.objectName, look.height, parent);
    }
    QWidget *salesPie(
        const QList<KdPieSection> &, const QString &name, QWidget *parent) const override
    {
        return text(name, 280, parent);
    }
    QWidget *stockDailyBars(
        const KhoChartModel &, const QColor &, const QColor &, QWidget *parent) const override
    {
        return text(QStringLiteral("dailyChart"), 250, parent);
    }
    QWidget *categoryPie(const QList<CategorySlice> &, QWidget *parent) const override
    {
        return text(QStringLiteral("categoryPie"), 0, parent);
    }

private:
    QWidget *text(const QString &name, int height, QWidget *parent) const
    {
        QLabel *label = vx::ui::chartUnavailableText(m_why, parent);
        if (!name.isEmpty())
            label->setObjectName(name);
        // A height of 0 leaves the size to the layout.
        if (height > 0)
            label->setFixedHeight(height);
        return label;
    }

    QString m_why;
};

} // namespace

const TrendCharts &trendCharts()
{
    // The choice is made on the first call and kept, so a module that could not be opened is not
    // tried again in the same run.
    static const TrendCharts *const charts
        = vx::ui::chartsOfModule<TrendCharts, UnavailableTrendCharts>("vx_trend_charts");
    return *charts;
}

} // namespace vx::hotel::trends
