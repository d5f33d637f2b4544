/*
 * Builds the Qt Charts widgets behind the TrendCharts interface: each builder fills a QChart with
 * series, ties them to axes and wraps the result in a view under the caller's parent.
 * ModuleTrendCharts forwards its virtual calls to these builders or to TrendChartView, and
 * vx_trend_charts() hands out the single shared instance. TrendChartView keeps its own copy of the
 * model, because mouse events arrive after construction and touchAt() reads the tip lines from it.
 * Order matters inside a chart with axes: series and axis are both added to the chart before
 * attachAxis() links them.
 */
#include "hotel/trends/trend_chart_view.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

#include "hotel/trends/hs_xuhuongkd.h"
#include "hotel/trends/kho_dashboard.h"
#include "hotel/trends/trend_deep_analysis.h"
#include "hotel/trends/trend_screen_parts.h"
#include "hotel/trends/trend_views.h"
#include "ui/chart_models.h"

namespace vx::hotel::trends {

namespace {

const QColor ViewGrey { 0x75, 0x75, 0x75 };

// `text`, made distinct from those in `used` by zero-width spaces, and
// added to them: blank and repeated axis labels still need their own names.
QString distinctCategory(const QString &text, QSet<QString> &used)
{
    // Each clash lengthens the name by one invisible character: three labels "A" become "A", "A"
    // with one zero-width space and "A" with two. A bar category axis drops repeats, which would
    // shift the later labels to the wrong bars.
    QString out = text;
    while (used.contains(out))
        out += QChar(0x200B);
    used.insert(out);
    return out;
}

// A chart without legend, background or margins, animated when the trend
// charts are.
QChart *bareTrendChart()
{
    // The chart starts without a parent; the QChartView that a builder constructs with it takes
    // ownership.
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (trendChartAnimations()) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    }
    return chart;
}

// Bar i stands over bottom label i, since a bar category axis matches bars to categories by
// position; both lists must therefore be in the same order.
QChartView *singleBars(const SingleBarChart &look, const QList<double> &values, double maxY,
    const QStringList &bottomLabels, const QList<std::pair<double, QString>> &leftLabels,
    QWidget *parent)
{
    QChart *chart = bareTrendChart();
    auto *set = new QBarSet(look.setName);
    set->setColor(look.colour);
    set->setBorderColor(look.colour);
    for (double v : values)
        set->append(v);
    auto *series = new QBarSeries(chart);
    series->setBarWidth(look.barWidth);
    // Ownership moves up from here: the series owns the set once appended, and the chart owns the
    // series once added.
    series->append(set);
    chart->addSeries(series);

    QSet<QString> used;
    auto *x = new QBarCategoryAxis(chart);
    QStringList labels;
    // The names are made distinct after chartLabelText(), because it is the converted text that
    // the axis compares.
    for (const QString &l : bottomLabels)
        labels << distinctCategory(chartLabelText(l), used);
    x->append(labels);
    x->setGridLineVisible(false);
    QFont small = x->labelsFont();
    small.setPixelSize(10);
    x->setLabelsFont(small);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    // Without a positive maximum the axis still runs from 0 to 1, as a range from 0 to 0 has no
    // height to draw in.
    const double top = maxY > 0 ? maxY : 1;
    auto *y = new QCategoryAxis(chart);
    y->setMin(0);
    y->setMax(top);
    // Each label sits at its own value; by default a category axis centres it in the band between
    // two values.
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The left axis has its own set of names, so a left label may repeat a bottom one without
    // gaining a zero-width space.
    used.clear();
    // The labels must come in ascending order of value: QCategoryAxis ignores a category whose
    // value is not above that of the one before.
    for (const auto &[value, text] : leftLabels)
        y->append(distinctCategory(text, used), value);
    y->setLabelsFont(small);
    y->setGridLineColor(QColor(0xE0, 0xE0, 0xE0));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    auto *view = new QChartView(chart, parent);
    view->setBackgroundBrush(Qt::white);
    view->setObjectName(look.objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(look.height);
    return view;
}

QChartView *salesPie(const QList<KdPieSection> &sections, const QString &name, QWidget *parent)
{
    QChart *chart = bareTrendChart();
    auto *series = new QPieSeries(chart);
    series->setHoleSize(0.4);
    // The pie takes 0.7 of the plot area and leaves a rim for the labels outside it; categoryPie()
    // can go up to 0.9 because its labels lie inside the slices.
    series->setPieSize(0.7);
    for (const KdPieSection &s : sections) {
        auto *slice = series->append(chartLabelText(s.title), s.value);
        slice->setColor(s.colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(true);
        slice->setLabelPosition(QPieSlice::LabelOutside);
        // labelFont() returns a copy, so the changed font has to be set back on the slice.
        QFont f = slice->labelFont();
        f.setPixelSize(11);
        f.setBold(true);
        slice->setLabelFont(f);
    }
    chart->addSeries(series);
    auto *view = new QChartView(chart, parent);
    view->setBackgroundBrush(Qt::white);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    // The same height as the text UnavailableTrendCharts::salesPie() shows, so the screen keeps
    // its layout either way; change both together.
    view->setFixedHeight(280);
    return view;
}

// Both sets go into one series, which is what puts the two bars of a day side by side instead of
// on top of each other.
QChartView *stockDailyBars(
    const KhoChartModel &m, const QColor &in, const QColor &out, QWidget *parent)
{
    QChart *chart = bareTrendChart();
    auto *ins = new QBarSet(QStringLiteral("Nhập"));
    ins->setColor(in);
    ins->setBorderColor(in);
    auto *outs = new QBarSet(QStringLiteral("Xuất"));
    outs->setColor(out);
    outs->setBorderColor(out);
    // The number of days decides how many bars there are. inValues and outValues are read at the
    // same index, so each must be at least as long as days.
    for (qsizetype i = 0; i < m.days.size(); ++i) {
        ins->append(m.inValues[i]);
        outs->append(m.outValues[i]);
    }
    auto *series = new QBarSeries(chart);
    series->setBarWidth(0.6);
    series->append(ins);
    series->append(outs);
    chart->addSeries(series);

    auto *x = new QBarCategoryAxis(chart);
    // Blank labels must still differ from one another.
    QStringList labels;
    // A blank at index i becomes i + 1 zero-width spaces, so blanks at 1 and 3 turn into two and
    // four of them. Other texts pass unchanged and must already differ from one another.
    for (qsizetype i = 0; i < m.bottomLabels.size(); ++i)
        labels << (m.bottomLabels[i].isEmpty() ? QString(int(i) + 1, QChar(0x200B))
                                               : m.bottomLabels[i]);
    x->append(labels);
    x->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);

    auto *y = new QCategoryAxis(chart);
    y->setMin(0);
    // The top comes straight from the model, without the fallback to 1 that singleBars() has, so
    // the model must bring a positive maxY.
    y->setMax(m.maxY);
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    int blank = 0;
    // Blank left labels are numbered by their own counter: the first becomes one zero-width space,
    // the second two.
    for (const auto &[value, text] : m.leftLabels)
        y->append(text.isEmpty() ? QString(++blank, QChar(0x200B)) : text, value);
    QFont small = y->labelsFont();
    small.setPixelSize(10);
    y->setLabelsFont(small);
    y->setGridLineColor(QColor(0xE0, 0xE0, 0xE0));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    auto *view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("dailyChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFixedHeight(250);
    // The top of the axis is also a property, so code that knows the chart only as a QWidget can
    // read it.
    view->setProperty("maxY", m.maxY);
    return view;
}

QChartView *categoryPie(const QList<CategorySlice> &slices, QWidget *parent)
{
    // The series has no parent until addSeries() hands it to the chart below.
    auto *series = new QPieSeries;
    series->setObjectName(QStringLiteral("categoryPieSeries"));
    series->setHoleSize(0.35);
    series->setPieSize(0.9);
    for (const CategorySlice &s : slices) {
        // The angle comes from the quantity, not from the share text: an unlabelled slice keeps
        // its full size and only loses its text.
        auto *slice = series->append(s.labelled ? s.share : QString(), s.quantity);
        slice->setColor(s.colour);
        slice->setBorderColor(Qt::white);
        slice->setLabelVisible(s.labelled);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        QFont f = slice->labelFont();
        f.setPixelSize(11);
        f.setBold(true);
        slice->setLabelFont(f);
    }
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->addSeries(series);
    auto *view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("categoryPie"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    // With the chart's background already off, this lets whatever lies behind the pie show
    // through.
    view->setStyleSheet(QStringLiteral("background: transparent"));
    return view;
}

// Holds no state, so one const instance can serve all callers. Each widget it makes belongs to the
// `parent` passed in.
class ModuleTrendCharts final : public TrendCharts {
public:
    QWidget *lineChart(
        const TrendChartModel &model, TrendChartLook look, QWidget *parent) const override
    {
        return new TrendChartView(model, look, parent);
    }
    QWidget *singleBarChart(const SingleBarChart &look, const QList<double> &values, double maxY,
        const QStringList &bottomLabels, const QList<std::pair<double, QString>> &leftLabels,
        QWidget *parent) const override
    {
        return singleBars(look, values, maxY, bottomLabels, leftLabels, parent);
    }
    QWidget *salesPie(
        const QList<KdPieSection> &sections, const QString &name, QWidget *parent) const override
    {
        // The trends:: qualifier is needed here and in the two methods below: the plain name would
        // find the member function itself and not the free builder.
        return trends::salesPie(sections, name, parent);
    }
    QWidget *stockDailyBars(const KhoChartModel &model, const QColor &in, const QColor &out,
        QWidget *parent) const override
    {
        return trends::stockDailyBars(model, in, out, parent);
    }
    QWidget *categoryPie(const QList<CategorySlice> &slices, QWidget *parent) const override
    {
        return trends::categoryPie(slices, parent);
    }
};

} // namespace

// All the drawing is done here, once; the class has no way to take another model, so changed data
// needs a new view.
TrendChartView::TrendChartView(const TrendChartModel &model, Look look, QWidget *parent)
    : QChartView(parent)
    , m_model(model)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, look.rightMargin, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    if (trendChartAnimations()) {
        chart->setAnimationOptions(QChart::SeriesAnimations);
        chart->setAnimationDuration(150);
        chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    }

    // Both axes are made even when look.axes is off, because they fix the range the points are
    // scaled to; in that case they are only hidden further down.
    auto *axisY = new QValueAxis(chart);
    axisY->setRange(model.yMin, model.yMax);
    chart->addAxis(axisY, Qt::AlignLeft);
    QAbstractAxis *axisX = nullptr;
    // Text labels need a category axis. Otherwise a value axis over the same range keeps the
    // points at the same places.
    if (look.axes && !model.bottomLabels.isEmpty()) {
        auto *cat = new QCategoryAxis(chart);
        cat->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        cat->setMin(model.xMin);
        cat->setMax(model.xMax);
        for (auto it = model.bottomLabels.cbegin(); it != model.bottomLabels.cend(); ++it) {
            // The text is escaped before it goes into the span, so a "<" or "&" in a label shows
            // as itself and does not end the markup.
            const TrendAxisLabel &l = it.value();
            // Rich text: each label keeps its own colour and weight.
            cat->append(
                QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
                    .arg(l.colour.name(), l.bold ? QStringLiteral("font-weight:bold;") : QString(),
                        l.text.toHtmlEscaped()),
                it.key());
        }
        axisX = cat;
    } else {
        auto *val = new QValueAxis(chart);
        val->setRange(model.xMin, model.xMax);
        axisX = val;
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    const QColor gridGrey(0xE0, 0xE0, 0xE0);
    if (look.axes) {
        m_valueAxis = axisY;
        // A label on every grid line crowds into "…" once the top passes a
        // few hundred, and costs a label per line: the labels keep their
        // own spacing and the grid lives on an unlabelled axis.
        axisY->setTickType(QValueAxis::TicksDynamic);
        // Dynamic ticks are counted in whole steps from the anchor, so a range from -20 to 20 has
        // a tick at 0 whatever step is chosen.
        axisY->setTickAnchor(0);
        axisY->setTickInterval(trendLabelStep(model.yMin, model.yMax));
        axisY->setGridLineVisible(false);
        // The label format is a printf pattern, so a "%" in the suffix must be doubled: the suffix
        // "%" gives "%d%%", and 5 reads "5%". replace() changes the string in place, hence the
        // copy.
        QString suffix = model.leftSuffix;
        axisY->setLabelFormat(QStringLiteral("%d") + suffix.replace(u'%', QStringLiteral("%%")));
        axisY->setLabelsColor(ViewGrey);
        if (model.yGrid > 0) {
            m_gridAxis = new QValueAxis(chart);
            // The range must equal that of axisY, or the grid lines would not stand at the values
            // labelled on the left.
            m_gridAxis->setRange(model.yMin, model.yMax);
            m_gridAxis->setTickType(QValueAxis::TicksDynamic);
            m_gridAxis->setTickAnchor(0);
            m_gridAxis->setTickInterval(ui::boundedGridStep(model.yMax - model.yMin, model.yGrid));
            m_gridAxis->setLabelsVisible(false);
            m_gridAxis->setLineVisible(false);
            m_gridAxis->setGridLineColor(gridGrey);
            chart->addAxis(m_gridAxis, Qt::AlignRight);
        }
        axisX->setGridLineColor(gridGrey);
        chart->setPlotAreaBackgroundVisible(true);
        chart->setPlotAreaBackgroundPen(QPen(QColor(0xBD, 0xBD, 0xBD)));
    } else {
        for (QAbstractAxis *a : { static_cast<QAbstractAxis *>(axisY), axisX }) {
            a->setVisible(false);
            a->setGridLineVisible(false);
        }
        // A chart without axes is mere decoration: mouse events go to the widget beneath, so the
        // handlers below are not reached through the mouse.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The filled areas go first, under every line.
    for (const TrendSeriesModel &s : model.series) {
        // The fill needs a first and a last point, and first() must not be called on an empty
        // list.
        if (s.fillOpacity <= 0 || s.points.isEmpty())
            continue;
        // The two edges are not added to the chart as series of their own; as children of the
        // chart they live as long as the area that draws from them.
        auto *upper = new QLineSeries(chart);
        upper->replace(s.points);
        auto *lower = new QLineSeries(chart);
        // Two points at yMin, under the first and last x, make a straight lower edge, so the fill
        // reaches down to the bottom of the plot.
        lower->append(s.points.first().x(), model.yMin);
        lower->append(s.points.last().x(), model.yMin);
        auto *area = new QAreaSeries(upper, lower);
        area->setPen(Qt::NoPen);
        area->setBrush(trendTint(s.colour, s.fillOpacity));
        chart->addSeries(area);
        area->attachAxis(axisX);
        area->attachAxis(axisY);
    }
    for (const TrendSeriesModel &s : model.series) {
        auto *line = new QLineSeries(chart);
        line->setName(s.name);
        line->setPen(trendSeriesPen(s));
        if (s.dots) {
            line->setPointsVisible(true);
            line->setMarkerSize(8);
        }
        // A series without points is still added here, as a line with nothing to draw; only the
        // fill above skips it.
        line->replace(s.points);
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
    // Without tooltips or tips m_tip stays null, and that null is what turns touchAt() and
    // leaveEvent() off.
    if (look.tooltips && !model.tips.isEmpty()) {
        m_tip = new QLabel(this);
        m_tip->setObjectName(QStringLiteral("chartTip"));
        m_tip->setTextFormat(Qt::RichText);
        m_tip->setStyleSheet(QStringLiteral(
            "#chartTip { background: white; border: 1px solid #E0E0E0; border-radius: 6px; "
            "padding: 6px 8px; }"));
        // The box can end up under the pointer once it is pushed back into the view. If it took
        // mouse events, the moves would stop reaching the chart.
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->hide();
        // Without tracking Qt reports moves only while a button is held. A graphics view gets its
        // mouse events through the viewport, so that needs it too.
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("background: transparent"));
}

void TrendChartView::touchAt(QPointF at)
{
    if (!m_tip)
        return;
    QChart *c = chart();
    // View pixels go through the scene into the chart's coordinates, which are the ones plotArea()
    // and mapToValue() work in.
    const QPointF inChart = c->mapFromScene(mapToScene(at.toPoint()));
    QList<TrendTipLine> lines;
    // mapToValue() uses the first series when none is named, hence the check for an empty chart.
    // All series share the same two axes, so the x found is right for each of them.
    if (c->plotArea().contains(inChart) && !c->series().isEmpty())
        lines = trendTipLines(m_model, c->mapToValue(inChart).x());
    if (lines.isEmpty()) {
        m_tip->hide();
        return;
    }
    QStringList html;
    for (const TrendTipLine &l : lines)
        html << QStringLiteral("<b style=\"color:%1\">%2</b>")
                    .arg(l.colour.name(), l.text.toHtmlEscaped());
    m_tip->setText(html.join(QStringLiteral("<br>")));
    // The box must have its new size before the placement below reads its width and height.
    m_tip->adjustSize();
    // Above and beside the touch, kept inside the view.
    QPoint place = at.toPoint() + QPoint(12, -m_tip->height() - 8);
    // std::clamp needs an upper bound not below the lower one: a box 200 wide in a view 150 wide
    // would give -50, so max() makes it 0 and the box starts at the left edge.
    place.setX(std::clamp(place.x(), 0, std::max(0, width() - m_tip->width())));
    place.setY(std::clamp(place.y(), 0, std::max(0, height() - m_tip->height())));
    m_tip->move(place);
    m_tip->show();
    // The box is a sibling of the viewport, so it has to be on top to be seen over the chart.
    m_tip->raise();
}

void TrendChartView::mouseMoveEvent(QMouseEvent *event)
{
    QChartView::mouseMoveEvent(event);
    touchAt(event->position());
}

// A tap need not be preceded by a move, so the press shows the box as well.
void TrendChartView::mousePressEvent(QMouseEvent *event)
{
    QChartView::mousePressEvent(event);
    touchAt(event->position());
}

// No move arrives once the pointer has left, so the box would otherwise stay at the last position.
void TrendChartView::leaveEvent(QEvent *event)
{
    QChartView::leaveEvent(event);
    if (m_tip)
        m_tip->hide();
}

} // namespace vx::hotel::trends

// The instance is made on the first call and stays with the module, so callers share the pointer
// and must not delete it. The name is looked up as a string by trendCharts(), so the two must stay
// the same.
const vx::hotel::trends::TrendCharts *vx_trend_charts()
{
    static const vx::hotel::trends::ModuleTrendCharts charts;
    return &charts;
}
