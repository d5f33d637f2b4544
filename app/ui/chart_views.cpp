/*
 * Draws the pie, line and bar cards with Qt Charts and hands them out through one shared factory
 * object. Each card's constructor builds the view, series and axes once; drawModel then copies the
 * card's current model into them, keeping existing series where it can so the chart can move to
 * the new picture, and rebuilds the legend from nothing. Sizes that Qt takes as fractions are
 * worked out again from pixels by fitRing and fitBars, both after a new model and when the space
 * changes. The category pie is simpler: it is built in one go and has no model to follow.
 */
#include "ui/chart_views.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "core/report_figures.h"
#include "ui/elided_label.h"

namespace vx::ui {
namespace {

const QColor ChartAxisGrey(0x75, 0x75, 0x75);
const QColor ChartGridGrey(0xE0, 0xE0, 0xE0);

// Gives an axis the look the cards share. Grid and axis line are switched separately because the
// bar card puts its labels on one axis and its grid lines on another.
void styleChartAxis(QAbstractAxis *axis, bool grid, bool line)
{
    axis->setLabelsFont(chartPixelFont(10));
    axis->setLabelsColor(ChartAxisGrey);
    axis->setGridLineVisible(grid);
    axis->setGridLinePen(QPen(ChartGridGrey, 1));
    axis->setLineVisible(line);
    axis->setLinePen(QPen(ChartGridGrey, 1));
    axis->setTitleVisible(false);
}

// QCategoryAxis and QBarCategoryAxis drop repeated or null labels; keep
// each one distinct with invisible marks so every position keeps its own.
QString chartDistinctLabel(const QString &label, QStringList &seen)
{
    // Axis labels are drawn as rich text: names from outside are escaped.
    QString text = label.isNull() ? QString(QChar(0x200B)) : label.toHtmlEscaped();
    // Two groups named "A" become "A" and "A" plus one zero-width space, and a third gets two. The
    // caller passes one `seen` list for a whole axis, starting empty on each redraw.
    while (seen.contains(text))
        text += QChar(0x200B);
    seen << text;
    return text;
}

qreal chartNiceStep(qreal rough)
{
    return niceChartStep(rough);
}

} // namespace

// ------------------------------------------------------------ card frame

QChartView *cardChartView(QWidget *card)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The chart's layout has margins of its own beside those set above; both must be zero for the
    // drawing to reach the view's edge.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(ChartCard::TransitionMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));
    auto *view = new QChartView(chart, card);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    // An explicit minimum overrides the view's own minimum size hint, so the page layout can
    // shrink the card freely.
    view->setMinimumSize(1, 1);
    return view;
}

// The card keeps its own pointer typed as QChartView, because view() in the base gives the same
// object only as a QWidget.
QChart *RingPieCard::chart() const
{
    return m_view->chart();
}

QChart *SmoothLineCard::chart() const
{
    return m_view->chart();
}

QChart *GroupedBarCard::chart() const
{
    return m_view->chart();
}

// ------------------------------------------------------------ pie

RingPieCard::RingPieCard(QWidget *parent)
    : PieChartCard(parent)
    , m_view(cardChartView(this))
{
    setView(m_view);
    m_series = new QPieSeries;
    // Slices run clockwise from three o'clock.
    m_series->setPieStartAngle(90);
    // Qt measures pie angles clockwise from twelve o'clock, so 90 is three o'clock and 450 closes
    // the full turn.
    m_series->setPieEndAngle(450);
    m_series->setPieSize(1.0);
    chart()->addSeries(m_series);

    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("pieLegend"));
    m_legendColumn = new QVBoxLayout(m_legend);
    m_legendColumn->setContentsMargins(0, 0, 0, 0);
    m_legendColumn->setSpacing(0);
    // Against the view's stretch of 2, this 1 leaves the legend about a third of the row.
    bodyRow()->addWidget(m_legend, 1);
}

void RingPieCard::drawModel()
{
    const PieChartModel &model = this->model();
    // The ring uses only the drawn slices, while the legend further down walks the whole list, so
    // the two counts may differ.
    const QList<PieSliceModel> drawn = model.drawnSlices();
    // The same number of slices moves them; another number starts afresh.
    if (m_series->count() != drawn.size()) {
        m_series->clear();
        for (qsizetype i = 0; i < drawn.size(); ++i)
            m_series->append(new QPieSlice(m_series));
    }
    const QFont labelFont = chartPixelFont(12, true);
    // Fetched after the rebuild above, because clear() deletes the old slices and earlier pointers
    // would dangle. From here slice i belongs to drawn entry i.
    const QList<QPieSlice *> slices = m_series->slices();
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        QPieSlice *slice = slices.at(i);
        const PieSliceModel &data = drawn.at(i);
        slice->setValue(qreal(data.value));
        slice->setLabel(data.label);
        slice->setColor(data.colour);
        // A white edge of half the gap on each side parts the neighbours.
        slice->setBorderColor(Qt::white);
        slice->setBorderWidth(int(PieChartModel::SliceGap));
        slice->setLabelColor(Qt::white);
        slice->setLabelFont(labelFont);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelVisible(true);
    }

    // An item taken from a layout no longer belongs to it, so both the item and its widget are
    // deleted here. The closing stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = m_legendColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const PieSliceModel &slice : model.slices) {
        auto *line = new QWidget(m_legend);
        line->setObjectName(QStringLiteral("pieLegendLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(8);
        auto *square = new QWidget(line);
        square->setFixedSize(12, 12);
        square->setStyleSheet(QStringLiteral("background: %1;").arg(slice.colour.name()));
        auto *text = new ElidedLabel(slice.legendText(), 2, line);
        text->setObjectName(QStringLiteral("legendText"));
        text->setFont(chartPixelFont(12));
        row->addWidget(square, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        m_legendColumn->addWidget(line);
    }
    // The stretch takes up the spare height and keeps the legend lines together at the top.
    m_legendColumn->addStretch(1);
    fitRing();
}

// The hole is stored as a fraction of the pie, so a ring of constant pixel thickness needs a new
// fraction at every size.
void RingPieCard::resizeEvent(QResizeEvent *event)
{
    PieChartCard::resizeEvent(event);
    fitRing();
}

void RingPieCard::fitRing()
{
    // The outer edge meets the drawing area; the ring stays 100 thick.
    const QSizeF area = view()->size();
    const qreal outer = PieChartModel::outerRadius(area);
    // A view of 300 × 240 has an outer radius of 120 and a hole of 20, so the fraction is about
    // 0.17. The test avoids dividing by zero while the view has no size.
    m_series->setHoleSize(outer > 0 ? PieChartModel::holeRadius(area) / outer : 0.0);
}

// ------------------------------------------------------------ line

SmoothLineCard::SmoothLineCard(QWidget *parent)
    : LineChartCard(parent)
    , m_view(cardChartView(this))
{
    setView(m_view);
    m_axisY = new QValueAxis(this);
    m_axisY->setLabelFormat(QStringLiteral("%d"));
    // Dynamic ticks are counted from the anchor, so labels fall on multiples of the interval that
    // drawModel sets, even when the top of the range is not one of them.
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    styleChartAxis(m_axisY, true, true);
    m_axisX = new QCategoryAxis(this);
    // A category normally covers a range with its label in the middle; this setting puts the label
    // at the category's end value, which is the point's own position.
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    styleChartAxis(m_axisX, false, true);
    chart()->addAxis(m_axisY, Qt::AlignLeft);
    chart()->addAxis(m_axisX, Qt::AlignBottom);

    m_legendRow = new QHBoxLayout;
    m_legendRow->setSpacing(20);
    column()->addLayout(m_legendRow);
}

// Adds a line, a fill and the fill's edge until there are `count` of each, and removes none. The
// three lists grow together, so one index finds all parts of a series.
void SmoothLineCard::ensureSeries(qsizetype count)
{
    while (m_lines.size() < count) {
        // The edge only shapes the area and is not added to the chart, so the card is its parent.
        // With no lower series, the area is filled down to the bottom.
        auto *edge = new QLineSeries(this);
        auto *fill = new QAreaSeries(edge);
        fill->setPen(Qt::NoPen);
        auto *line = new QLineSeries;
        chart()->addSeries(fill);
        chart()->addSeries(line);
        // A series can be attached only to axes of a chart it already belongs to, hence addSeries
        // first.
        for (QAbstractSeries *series :
            { static_cast<QAbstractSeries *>(fill), static_cast<QAbstractSeries *>(line) }) {
            series->attachAxis(m_axisX);
            series->attachAxis(m_axisY);
        }
        connect(line, &QLineSeries::hovered, this, [this](const QPointF &point, bool state) {
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // The hovered point may lie between positions, so the nearest one is taken: 2.4 shows
            // tip 2 and 2.6 shows tip 3. The tips are read from the model at hover time and so
            // follow the latest one.
            const int k = qRound(point.x());
            const QStringList &tips = model().tips;
            if (k >= 0 && k < tips.size())
                QToolTip::showText(QCursor::pos(), tips.at(k), view());
        });
        m_lines << line;
        m_fillEdges << edge;
        m_fills << fill;
    }
}

void SmoothLineCard::drawModel()
{
    const LineChartModel &model = this->model();
    ensureSeries(model.series.size());
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // Series left from a larger model are hidden, not deleted, and are filled again when a
        // later model needs them.
        const bool used = i < model.series.size();
        m_lines.at(i)->setVisible(used);
        m_fills.at(i)->setVisible(used);
        if (!used)
            continue;
        const LineSeriesModel &data = model.series.at(i);
        // At the default 12 steps, 7 points become 6 × 12 + 1 = 73 samples. The line and the
        // fill's edge both get this curve, so they coincide.
        const QList<QPointF> curve = smoothCurve(data.points, LineChartModel::Smoothness);
        m_lines.at(i)->setName(data.name);
        QPen pen(data.colour, 3);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_lines.at(i)->setPen(pen);
        m_lines.at(i)->setPointsVisible(false);
        m_lines.at(i)->replace(curve);
        m_fillEdges.at(i)->replace(curve);
        QColor fill = data.colour;
        fill.setAlphaF(0.1);
        m_fills.at(i)->setBrush(fill);
    }

    // One position alone still needs a span to be drawn: it sits at the left edge.
    const qreal xMax = model.xMax > 0 ? model.xMax : 1;
    m_axisY->setRange(0, model.yMax);
    // A yMax of 120 asks for 24 and gets 50, so the labels are 0, 50 and 100. The step is never
    // below 1, which matters because "%d" labels would repeat on fractions.
    m_axisY->setTickInterval(chartNiceStep(model.yMax / 5));
    // The old labels must go first, since the axis refuses a label it already holds. The loop
    // walks a returned copy of the list, so removing entries does not disturb it.
    for (const QString &label : m_axisX->categoriesLabels())
        m_axisX->remove(label);
    // The first category stretches from this start value to its own position, so −1 leaves room
    // for a label at 0.
    m_axisX->setStartValue(-1);
    QStringList seen;
    // A category must end beyond the one before it; QMap iterates in ascending key order, which
    // satisfies that.
    for (auto it = model.bottomLabels.cbegin(); it != model.bottomLabels.cend(); ++it)
        m_axisX->append(chartDistinctLabel(it.value(), seen), qreal(it.key()));
    m_axisX->setRange(0, xMax);

    while (QLayoutItem *item = m_legendRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_legendRow->addStretch(1);
    for (const LineSeriesModel &data : model.series)
        m_legendRow->addWidget(legendItem(data.colour, data.name, this));
    // The equal stretches at both ends keep the legend items centred.
    m_legendRow->addStretch(1);
}

// ------------------------------------------------------------ bars

GroupedBarCard::GroupedBarCard(QWidget *parent)
    : BarChartCard(parent)
    , m_view(cardChartView(this))
{
    setView(m_view);
    m_series = new QBarSeries;
    chart()->addSeries(m_series);
    m_axisY = new QValueAxis(this);
    m_axisY->setLabelFormat(QStringLiteral("%d"));
    m_axisY->setTickType(QValueAxis::TicksDynamic);
    m_axisY->setTickAnchor(0);
    styleChartAxis(m_axisY, false, false);
    // Labels every gridStep would crowd (or vanish) with large (or small)
    // counts: the grid has an axis of its own.
    m_gridAxis = new QValueAxis(this);
    m_gridAxis->setTickType(QValueAxis::TicksDynamic);
    m_gridAxis->setTickAnchor(0);
    styleChartAxis(m_gridAxis, true, false);
    m_gridAxis->setLabelsVisible(false);
    m_axisX = new QBarCategoryAxis(this);
    styleChartAxis(m_axisX, false, false);
    chart()->addAxis(m_axisY, Qt::AlignLeft);
    // No series is attached to this axis. It serves only to draw grid lines, which match the bars'
    // heights because drawModel gives it the same range as m_axisY.
    chart()->addAxis(m_gridAxis, Qt::AlignRight);
    chart()->addAxis(m_axisX, Qt::AlignBottom);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    // Bar width is a fraction of a group's room, so it must be worked out again whenever the plot
    // area changes, not only when the model does.
    connect(chart(), &QChart::plotAreaChanged, this, [this] { fitBars(); });

    m_legendRow = new QHBoxLayout;
    m_legendRow->setSpacing(20);
    column()->addLayout(m_legendRow);
}

void GroupedBarCard::drawModel()
{
    const BarChartModel &model = this->model();
    while (m_sets.size() < model.setNames.size()) {
        auto *set = new QBarSet(QString());
        const qsizetype index = m_sets.size();
        connect(set, &QBarSet::hovered, this, [this, index](bool state, int group) {
            Q_UNUSED(index);
            if (!state) {
                QToolTip::hideText();
                return;
            }
            // Groups are looked up at hover time, and the bounds test covers an index that the
            // current model no longer has.
            const QList<BarGroupModel> &groups = this->model().groups;
            if (group >= 0 && group < groups.size())
                QToolTip::showText(QCursor::pos(), groups.at(group).tip, view());
        });
        m_series->append(set);
        m_sets << set;
    }
    for (qsizetype s = 0; s < m_sets.size(); ++s) {
        QBarSet *set = m_sets.at(s);
        set->setLabel(model.setNames.value(s));
        set->setColor(model.setColours.value(s));
        // A white edge of half the gap on each side parts the two bars.
        set->setPen(QPen(Qt::white, BarChartModel::BarGap));
        // value(s) yields 0 where a group has fewer values than there are sets, so each set ends
        // up with exactly one value per group.
        QList<qreal> values;
        for (const BarGroupModel &group : model.groups)
            values << qreal(group.values.value(s));
        // With an unchanged group count the values are replaced in place, so existing bars can
        // move to their new heights; otherwise the set is emptied and refilled.
        if (set->count() == values.size()) {
            for (qsizetype g = 0; g < values.size(); ++g)
                set->replace(g, values.at(g));
        } else {
            set->remove(0, set->count());
            set->append(values);
        }
    }

    QStringList names;
    QStringList seen;
    // Bars and names are matched by position, so one dropped duplicate would shift the names after
    // it onto the wrong groups.
    for (const BarGroupModel &group : model.groups)
        names << chartDistinctLabel(group.name, seen);
    m_axisX->setCategories(names);
    m_axisY->setRange(0, model.yMax);
    m_axisY->setTickInterval(chartNiceStep(model.yMax / 5));
    // The range must equal that of m_axisY. For yMax 100000 and gridStep 20, the step set below
    // grows to 400, which makes 250 lines.
    m_gridAxis->setRange(0, model.yMax);
    // The model's step as asked up to a few hundred lines, so a huge count
    // cannot cost a grid line per unit.
    m_gridAxis->setTickInterval(boundedGridStep(model.yMax, model.gridStep, 250));

    while (QLayoutItem *item = m_legendRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_legendRow->addStretch(1);
    for (qsizetype s = 0; s < model.setNames.size(); ++s)
        m_legendRow->addWidget(legendItem(model.setColours.value(s), model.setNames.at(s), this));
    m_legendRow->addStretch(1);
    fitBars();
}

// Turns the fixed pixel width of the bars into the fraction of a group's room that Qt expects. Two
// sets want 36 pixels; 5 groups on a 600-pixel plot have 120 each, so the fraction is 0.3. When
// room runs short it stops at 1 and the bars become thinner than 16.
void GroupedBarCard::fitBars()
{
    const qsizetype groups = model().groups.size();
    const qreal width = chart()->plotArea().width();
    // Without groups or before the plot has a width there is nothing to divide by, so the current
    // bar width stays.
    if (groups == 0 || width <= 0)
        return;
    // Each bar's slot holds its 16 and half the 2 gap on either side.
    const qreal slot = BarChartModel::BarWidth + BarChartModel::BarGap;
    const qreal wanted = slot * model().setNames.size();
    m_series->setBarWidth(std::min<qreal>(1.0, wanted / (width / qreal(groups))));
}

// ------------------------------------------------------------ category pie

namespace {

constexpr int PieRadius = 100;
// The extra 16 leaves 8 pixels around the circle on each side, making the view 216 square.
constexpr int PieViewSide = 2 * PieRadius + 16;

// Finds the pie through the view's first series. A widget that is not a chart view, such as a text
// shown in the chart's place, gives nullptr, as does a chart whose first series is not a pie.
QPieSeries *pieOf(const QWidget *view)
{
    auto *chartView = qobject_cast<const QChartView *>(view);
    if (!chartView || chartView->chart()->series().isEmpty())
        return nullptr;
    return qobject_cast<QPieSeries *>(chartView->chart()->series().constFirst());
}

// Holds no data, so one const object can serve every caller; the widgets it makes belong to the
// parent passed in.
class ModuleCharts final : public ChartCards {
public:
    PieChartCard *ringPie(QWidget *parent) const override { return new RingPieCard(parent); }
    LineChartCard *smoothLine(QWidget *parent) const override { return new SmoothLineCard(parent); }
    BarChartCard *groupedBars(QWidget *parent) const override { return new GroupedBarCard(parent); }

    QWidget *categoryPie(const QList<vx::CategoryEntry> &entries, const QList<QColor> &colours,
        int total, QWidget *parent) const override
    {
        auto *series = new QPieSeries;
        series->setPieSize(1.0);
        QFont sliceFont;
        sliceFont.setPixelSize(11);
        sliceFont.setBold(true);
        // Zero entries get a slice here too, so slice, entry and colour share one index, and
        // sliceLabels and sliceColours answer in entry order.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const vx::CategoryEntry &entry = entries.at(i);
            auto *slice = series->append(
                vx::ReportFigures::percentText(entry.value, total), qreal(entry.value));
            slice->setColor(colours.value(i));
            slice->setBorderColor(Qt::white);
            slice->setLabelColor(Qt::white);
            slice->setLabelFont(sliceFont);
            slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            slice->setLabelVisible(true);
        }

        auto *chart = new QChart;
        chart->addSeries(series);
        chart->legend()->hide();
        chart->setBackgroundVisible(false);
        chart->setMargins(QMargins(0, 0, 0, 0));
        chart->layout()->setContentsMargins(0, 0, 0, 0);
        // Without animation the pie has its final shape from the start.
        chart->setAnimationOptions(QChart::NoAnimation);

        auto *view = new QChartView(chart, parent);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameShape(QFrame::NoFrame);
        view->setStyleSheet(QStringLiteral("background: transparent;"));
        // The size is fixed because the fraction below holds only for it: 200 / 216 of a 216-pixel
        // side is a diameter of 200.
        view->setFixedSize(PieViewSide, PieViewSide);
        // Pie size is relative to the plot area: this gives a 100-px radius.
        series->setPieSize(qreal(2 * PieRadius) / PieViewSide);
        return view;
    }

    // A widget without a pie gives an empty list.
    QStringList sliceLabels(const QWidget *pie) const override
    {
        QStringList out;
        if (QPieSeries *series = pieOf(pie))
            for (QPieSlice *slice : series->slices())
                out << slice->label();
        return out;
    }

    QList<QColor> sliceColours(const QWidget *pie) const override
    {
        QList<QColor> out;
        if (QPieSeries *series = pieOf(pie))
            for (QPieSlice *slice : series->slices())
                out << slice->color();
        return out;
    }

    // Paints the chart's scene rather than copying the widget's pixels, so lines and text stay
    // sharp at larger scales. A widget that is not a chart view gives a null image.
    QImage renderChart(QWidget *view, qreal scale) const override
    {
        auto *chartView = qobject_cast<QChartView *>(view);
        if (!chartView)
            return {};
        const QSize size = chartView->size();
        // A 216 × 216 view at scale 2 gives an image of 432 × 432.
        QImage image((QSizeF(size) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QChart *chart = chartView->chart();
        // A view that has not been laid out may not yet have passed its size to the chart, so the
        // chart is resized here to make the picture fill the image.
        if (chart->size() != QSizeF(size))
            chart->resize(QSizeF(size));
        chartView->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())),
            QRectF(chart->pos(), chart->size()));
        return image;
    }
};

} // namespace

} // namespace vx::ui

// The factory is built on the first call and lives until the program ends, so callers may keep the
// pointer but do not own it. The signature is the one chartsOfModule calls through: no arguments
// and a const pointer back.
const vx::ui::ChartCards *vx_chart_cards()
{
    static const vx::ui::ModuleCharts charts;
    return &charts;
}
