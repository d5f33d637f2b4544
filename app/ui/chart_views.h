#pragma once

#include <QFrame>
#include <QList>

#include "ui/chart_models.h"

class QAreaSeries;
class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QCategoryAxis;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QPieSeries;
class QValueAxis;
class QVBoxLayout;
class QHBoxLayout;

namespace vx::ui {

// Chart cards over the chart models: a bold title, the drawing area (a view
// of its own, named by the chart key, so it repaints apart from the page)
// and, for the line and bar cards, a centred legend row. A card keeps its
// chart when it gets a new model, so the chart moves from the old picture to
// the new one (150 ms, linear).
class ChartCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int TransitionMs = 150;
    QString title() const;
    QChartView *view() const { return m_view; }
    QChart *chart() const;

protected:
    ChartCard(int height, QWidget *parent);
    void setHeading(const QString &title, const QString &chartKey);
    // The row under the title: the drawing area and whatever sits beside it.
    QHBoxLayout *bodyRow() const { return m_body; }
    QVBoxLayout *column() const { return m_column; }

private:
    QLabel *m_title;
    QChartView *m_view;
    QVBoxLayout *m_column;
    QHBoxLayout *m_body;
};

// A ring of slices with their share of the total inside, beside a legend
// that lists every entry (zero ones too).
class RingPieCard final : public ChartCard {
    Q_OBJECT
public:
    explicit RingPieCard(QWidget *parent = nullptr);
    void setModel(const PieChartModel &model);
    const PieChartModel &model() const { return m_model; }
    QPieSeries *series() const { return m_series; }
    QStringList legendTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitRing();

    PieChartModel m_model;
    QPieSeries *m_series;
    QWidget *m_legend;
    QVBoxLayout *m_legendColumn;
};

// Smooth lines with a light fill under each, whole-number left labels and the
// model's own bottom labels.
class SmoothLineCard final : public ChartCard {
    Q_OBJECT
public:
    explicit SmoothLineCard(QWidget *parent = nullptr);
    void setModel(const LineChartModel &model);
    const LineChartModel &model() const { return m_model; }
    QValueAxis *axisY() const { return m_axisY; }
    QCategoryAxis *axisX() const { return m_axisX; }
    QList<QLineSeries *> lines() const { return m_lines; }

private:
    void ensureSeries(qsizetype count);

    LineChartModel m_model;
    QValueAxis *m_axisY;
    QCategoryAxis *m_axisX;
    QList<QLineSeries *> m_lines;
    QList<QLineSeries *> m_fillEdges;
    QList<QAreaSeries *> m_fills;
    QHBoxLayout *m_legendRow;
};

// Groups of bars side by side, one group per model group, names under them.
class GroupedBarCard final : public ChartCard {
    Q_OBJECT
public:
    explicit GroupedBarCard(QWidget *parent = nullptr);
    void setModel(const BarChartModel &model);
    const BarChartModel &model() const { return m_model; }
    QBarSeries *series() const { return m_series; }
    // The labelled axis: a few round steps, no grid of its own.
    QValueAxis *axisY() const { return m_axisY; }
    // An unlabelled axis over the same range that draws the grid every
    // model().gridStep units.
    QValueAxis *gridAxis() const { return m_gridAxis; }
    QBarCategoryAxis *axisX() const { return m_axisX; }

private:
    void fitBars();

    BarChartModel m_model;
    QBarSeries *m_series;
    QList<QBarSet *> m_sets;
    QValueAxis *m_axisY;
    QValueAxis *m_gridAxis;
    QBarCategoryAxis *m_axisX;
    QHBoxLayout *m_legendRow;
};

// A 12 × 12 square of the colour, a gap of 4 and the label (dark grey, 12).
QWidget *legendItem(const QColor &colour, const QString &label, QWidget *parent = nullptr);
// Stands in for a chart without data: no card, no size.
QWidget *emptyChartPlaceholder(QWidget *parent = nullptr);

} // namespace vx::ui
