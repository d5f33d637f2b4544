#pragma once

// The chart module's cards (libVxCharts, see ui/chart_cards.h): the chart
// cards drawn by Qt Charts. Only the module and the tests that look into its
// charts include this header.

#include <QList>

#include "ui/chart_cards.h"

class QAreaSeries;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QPieSeries;
class QValueAxis;
class QWidget;

namespace vx::ui {

// The drawing area of a chart card: a transparent view without frame of a
// chart without legend, background or margins whose series move to a new
// picture in ChartCard::TransitionMs, linearly.
QChartView *cardChartView(QWidget *card);

class RingPieCard final : public PieChartCard {
    Q_OBJECT
public:
    explicit RingPieCard(QWidget *parent = nullptr);
    QChartView *chartView() const { return m_view; }
    QChart *chart() const;
    QPieSeries *series() const { return m_series; }

protected:
    void drawModel() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitRing();

    QChartView *m_view;
    QPieSeries *m_series;
    QWidget *m_legend;
    QVBoxLayout *m_legendColumn;
};

class SmoothLineCard final : public LineChartCard {
    Q_OBJECT
public:
    explicit SmoothLineCard(QWidget *parent = nullptr);
    QChartView *chartView() const { return m_view; }
    QChart *chart() const;
    QValueAxis *axisY() const { return m_axisY; }
    QCategoryAxis *axisX() const { return m_axisX; }
    QList<QLineSeries *> lines() const { return m_lines; }

protected:
    void drawModel() override;

private:
    void ensureSeries(qsizetype count);

    QChartView *m_view;
    QValueAxis *m_axisY;
    QCategoryAxis *m_axisX;
    QList<QLineSeries *> m_lines;
    QList<QLineSeries *> m_fillEdges;
    QList<QAreaSeries *> m_fills;
    QHBoxLayout *m_legendRow;
};

class GroupedBarCard final : public BarChartCard {
    Q_OBJECT
public:
    explicit GroupedBarCard(QWidget *parent = nullptr);
    QChartView *chartView() const { return m_view; }
    QChart *chart() const;
    QBarSeries *series() const { return m_series; }
    // The labelled axis: a few round steps, no grid of its own.
    QValueAxis *axisY() const { return m_axisY; }
    // An unlabelled axis over the same range that draws the grid every
    // model().gridStep units.
    QValueAxis *gridAxis() const { return m_gridAxis; }
    QBarCategoryAxis *axisX() const { return m_axisX; }

protected:
    void drawModel() override;

private:
    void fitBars();

    QChartView *m_view;
    QBarSeries *m_series;
    QList<QBarSet *> m_sets;
    QValueAxis *m_axisY;
    QValueAxis *m_gridAxis;
    QBarCategoryAxis *m_axisX;
    QHBoxLayout *m_legendRow;
};

} // namespace vx::ui

// The module's entry: its cards, for chartCards().
extern "C" Q_DECL_EXPORT const vx::ui::ChartCards *vx_chart_cards();
