#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/report_figures.h"
#include "ui/chart_models.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace vx::ui {

// The charts are drawn by Qt Charts, which lives with its OpenGL libraries in
// the chart module (libVxCharts) beside libApp: the module is opened when the
// first chart is made, so a run that shows none never loads it. The screens
// make their charts through chartCards() and know them by the plain widget
// classes below; the module's cards (ui/chart_views.h) derive from them.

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
    // The drawing area (the chart module's view), or the text saying why
    // there is none.
    QWidget *view() const { return m_view; }

protected:
    ChartCard(int height, QWidget *parent);
    void setHeading(const QString &title, const QString &chartKey);
    // Places the drawing area first in the body row, with a stretch of 2.
    void setView(QWidget *view);
    // The row under the title: the drawing area and whatever sits beside it.
    QHBoxLayout *bodyRow() const { return m_body; }
    QVBoxLayout *column() const { return m_column; }

private:
    QLabel *m_title;
    QWidget *m_view = nullptr;
    QVBoxLayout *m_column;
    QHBoxLayout *m_body;
};

// Each card keeps its model and draws it when it changes (drawModel, the
// chart module's part); without the module a card shows its title and, in
// its drawing area, why there is no chart.

// A ring of slices with their share of the total inside, beside a legend
// that lists every entry (zero ones too).
class PieChartCard : public ChartCard {
    Q_OBJECT
public:
    void setModel(const PieChartModel &model);
    const PieChartModel &model() const { return m_model; }
    QStringList legendTexts() const;

protected:
    explicit PieChartCard(QWidget *parent);
    virtual void drawModel() { }

private:
    PieChartModel m_model;
};

// Smooth lines with a light fill under each, whole-number left labels and the
// model's own bottom labels.
class LineChartCard : public ChartCard {
    Q_OBJECT
public:
    void setModel(const LineChartModel &model);
    const LineChartModel &model() const { return m_model; }

protected:
    explicit LineChartCard(QWidget *parent);
    virtual void drawModel() { }

private:
    LineChartModel m_model;
};

// Groups of bars side by side, one group per model group, names under them.
class BarChartCard : public ChartCard {
    Q_OBJECT
public:
    void setModel(const BarChartModel &model);
    const BarChartModel &model() const { return m_model; }

protected:
    explicit BarChartCard(QWidget *parent);
    virtual void drawModel() { }

private:
    BarChartModel m_model;
};

// What the chart module makes. Every widget it returns is the caller's (a
// child of `parent`).
class ChartCards {
public:
    virtual PieChartCard *ringPie(QWidget *parent) const = 0;
    virtual LineChartCard *smoothLine(QWidget *parent) const = 0;
    virtual BarChartCard *groupedBars(QWidget *parent) const = 0;
    // The pie of category counts (see CategoryPieCard) with a 100-pixel radius:
    // entry i in colour i of `colours`, labelled with its share of `total`.
    virtual QWidget *categoryPie(const QList<vx::CategoryEntry> &entries,
        const QList<QColor> &colours, int total, QWidget *parent) const = 0;
    // The labels and colours of a categoryPie's slices.
    virtual QStringList sliceLabels(const QWidget *pie) const = 0;
    virtual QList<QColor> sliceColours(const QWidget *pie) const = 0;
    // A chart view of the module drawn at `scale` times its size on a white
    // ground (its scene is vector: drawn at the scale, not enlarged).
    virtual QImage renderChart(QWidget *view, qreal scale) const = 0;

protected:
    ~ChartCards() = default;
};

// The chart module's cards, the module opened on the first call. When it
// cannot be opened every chart is a text saying so, in the chart's place.
const ChartCards &chartCards();

// The entry `entry` of the chart module (opened once, never unloaded), or
// nullptr with the Vietnamese reason in `why`.
void *chartModuleEntry(const char *entry, QString *why);
// What the module's `entry` (a function giving a const Charts *) makes, or,
// without one, a Fallback over the reason (made once, kept for the run).
template <typename Charts, typename Fallback> const Charts *chartsOfModule(const char *entry)
{
    QString why;
    auto make = reinterpret_cast<const Charts *(*)()>(chartModuleEntry(entry, &why));
    if (const Charts *made = make ? make() : nullptr)
        return made;
    return new Fallback(why);
}
// The text shown in a chart's place when there is no chart module: `why`
// under a line saying that the chart cannot be shown.
QLabel *chartUnavailableText(const QString &why, QWidget *parent);

// The charts' font: the application's at `px` pixels, bold or not.
QFont chartPixelFont(int px, bool bold = false);
// A 12 × 12 square of the colour, a gap of 4 and the label (dark grey, 12).
QWidget *legendItem(const QColor &colour, const QString &label, QWidget *parent = nullptr);
// Stands in for a chart without data: no card, no size.
QWidget *emptyChartPlaceholder(QWidget *parent = nullptr);

} // namespace vx::ui
