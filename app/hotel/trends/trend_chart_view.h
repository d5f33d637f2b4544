#pragma once

// The chart module's trend charts (libVxCharts, see hotel/trends/trend_charts.h).
// Only the module and the tests that look into its charts include this header.

#include <QChartView>

#include "hotel/trends/trend_charts.h"
#include "hotel/trends/trend_run.h"

class QLabel;
class QValueAxis;

namespace vx::hotel::trends {

// A line chart drawn from a TrendChartModel.
class TrendChartView final : public QChartView {
    Q_OBJECT
public:
    using Look = TrendChartLook;
    TrendChartView(const TrendChartModel &model, Look look, QWidget *parent = nullptr);
    const TrendChartModel &model() const { return m_model; }
    // The labelled value axis and the unlabelled one that draws the grid
    // (none without axes or grid).
    QValueAxis *valueAxis() const { return m_valueAxis; }
    QValueAxis *gridAxis() const { return m_gridAxis; }
    // The white box of the touched position's lines (none without tooltips).
    QLabel *tipBox() const { return m_tip; }
    // Shows the box for a touch at `at`, in view coordinates; outside the
    // drawing area, or with nothing at that position, hides it.
    void touchAt(QPointF at);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TrendChartModel m_model;
    QValueAxis *m_valueAxis = nullptr;
    QValueAxis *m_gridAxis = nullptr;
    QLabel *m_tip = nullptr;
};

} // namespace vx::hotel::trends

// The module's entry: its trend charts, for trendCharts().
extern "C" Q_DECL_EXPORT const vx::hotel::trends::TrendCharts *vx_trend_charts();
