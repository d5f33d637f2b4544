/*
 * Turns lists of report figures into the models that the chart cards draw. The model functions
 * depend on their arguments and the constants alone, so a caller with cards of its own can use
 * them directly. The build functions go one step further: they make a new card and set the model
 * on it, or give a placeholder for an empty series. Titles do double duty, since a pie's title
 * also selects its palette.
 */
#include "projects/director/director_charts.h"

#include <QDate>
#include <algorithm>

#include "ui/chart_cards.h"
#include "ui/plain_label.h"

namespace vx::director {

// A title that matches neither test gets the last palette, the one for issue topics. No palette is
// empty, which pieChartModel() needs for its modulo.
QList<QColor> piePalette(const QString &title)
{
    if (title == QString::fromUtf8(TopicChartTitle))
        return { QColor(0x42A5F5), QColor(0x66BB6A), QColor(0xFFA726), QColor(0xAB47BC),
            QColor(0x26A69A), QColor(0x5C6BC0) };
    // Colours go by position, not by name: the first entry is green and the second red, so the
    // order of the series carries the meaning.
    if (title == QString::fromUtf8(ResolutionChartTitle))
        return { QColor(0x66BB6A), QColor(0xEF5350) };
    return { QColor(0xFF7043), QColor(0xFBC02D), QColor(0x26C6DA), QColor(0xEC407A),
        QColor(0xAFB42B) };
}

const QColor &reportsLineColour()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QColor colour(0x2196F3);
    return colour;
}

const QColor &issuesLineColour()
{
    static const QColor colour(0xF44336);
    return colour;
}

const QColor &totalBarColour()
{
    static const QColor colour(0x42A5F5);
    return colour;
}

const QColor &issuesBarColour()
{
    static const QColor colour(0xEF5350);
    return colour;
}

vx::ui::PieChartModel pieChartModel(
    const QString &title, const QList<vx::CategoryEntry> &series, const QString &chartKey)
{
    vx::ui::PieChartModel model;
    model.title = title;
    model.chartKey = chartKey;
    const QList<QColor> palette = piePalette(title);
    // A first pass of its own, because each slice's label needs the finished total.
    for (const vx::CategoryEntry &entry : series)
        model.total += entry.value;
    for (qsizetype i = 0; i < series.size(); ++i) {
        const vx::CategoryEntry &entry = series.at(i);
        vx::ui::PieSliceModel slice;
        slice.name = entry.name;
        slice.value = entry.value;
        // Colours repeat when the palette runs out: with the six topic colours, the seventh entry
        // has i = 6, 6 % 6 = 0, and gets the first colour again.
        slice.colour = palette.at(i % palette.size());
        // An entry of zero stays in the model, undrawn and without a label, so it still uses up
        // its colour. Values 3, 0, 1 give a total of 4 and labels for the first and third slices,
        // in the first and third colours.
        slice.drawn = entry.value > 0;
        slice.label = slice.drawn ? vx::ui::shareText(entry.value, model.total) : QString();
        model.slices << slice;
    }
    return model;
}

QString monthDayText(const QString &ngay)
{
    // Only the first ten characters count: "2024-03-05T08:30:00" is cut to "2024-03-05" and gives
    // "03/05". The time and its zone are ignored.
    const QDate day = QDate::fromString(ngay.left(10), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("MM/dd")) : QString();
}

vx::ui::LineChartModel lineChartModel(const QList<vx::DailyReportEntry> &series)
{
    vx::ui::LineChartModel model;
    model.title = QString::fromUtf8(DailyChartTitle);
    model.chartKey = QStringLiteral("dailyReportChart");
    // Takes the days from the end, so the series has to run from oldest to newest. With 45
    // entries, mid(15) keeps the 16th to the 45th.
    const QList<vx::DailyReportEntry> kept
        = series.size() > DailyChartDays ? series.mid(series.size() - DailyChartDays) : series;
    vx::ui::LineSeriesModel reports { QStringLiteral("Số báo cáo"), reportsLineColour(), {} };
    vx::ui::LineSeriesModel issues { QStringLiteral("Số vấn đề"), issuesLineColour(), {} };
    int largest = 0;
    // x is the place in the list, not the date, so days missing from the series leave no gap in
    // the line.
    for (qsizetype k = 0; k < kept.size(); ++k) {
        const vx::DailyReportEntry &entry = kept.at(k);
        reports.points << QPointF(qreal(k), qreal(entry.reports));
        issues.points << QPointF(qreal(k), qreal(entry.issues));
        // Both lines share one y axis, so the maximum is taken over both counts.
        largest = std::max({ largest, entry.reports, entry.issues });
        const QString day = monthDayText(entry.date);
        // Thirty entries get labels at 0, 5, 10, 15, 20 and 25. A date that cannot be read gives
        // an empty label there.
        if (k % DailyLabelEvery == 0)
            model.bottomLabels.insert(int(k), day);
        // One tip per position keeps the tips in step with the points. All texts go into a single
        // arg() call, so a "%2" inside one is not replaced, and an unreadable date is shown as
        // stored.
        model.tips << vx::ui::plainToolTip(QStringLiteral("%1\nSố báo cáo: %2\nSố vấn đề: %3")
                                               .arg(day.isEmpty() ? entry.date : day,
                                                   QString::number(entry.reports),
                                                   QString::number(entry.issues)));
    }
    model.series = { reports, issues };
    // A single day gives an xMax of 0, the same as an empty series.
    model.xMax = kept.isEmpty() ? 0 : qreal(kept.size() - 1);
    // A range of 0 to 0 would divide by zero when drawn.
    model.yMax = largest > 0 ? 1.2 * largest : 1.0;
    return model;
}

vx::ui::BarChartModel barChartModel(const QList<vx::DepartmentPerformance> &series)
{
    vx::ui::BarChartModel model;
    model.title = QString::fromUtf8(PerformanceChartTitle);
    model.chartKey = QStringLiteral("projectPerformanceChart");
    // Names, colours and each group's values share one order: the total first, the issues second.
    // A change to one needs the same change in the others.
    model.setNames = { QStringLiteral("Tổng báo cáo"), QStringLiteral("Vấn đề") };
    model.setColours = { totalBarColour(), issuesBarColour() };
    int largest = 0;
    for (const vx::DepartmentPerformance &entry : series.mid(0, PerformanceGroups)) {
        model.groups << vx::ui::BarGroupModel { entry.name, { entry.total, entry.issues },
            // Department names come from the backend: one pass over the
            // pattern, so a "%2" in a name stays as written.
            vx::ui::plainToolTip(QStringLiteral("%1\nTổng báo cáo: %2\nVấn đề: %3")
                                     .arg(entry.name, QString::number(entry.total),
                                         QString::number(entry.issues))) };
        // Only the groups drawn count here, so a large department after the tenth does not flatten
        // the bars.
        largest = std::max(largest, entry.total);
    }
    // Leaves a fifth of headroom: a largest total of 50 gives 60, with grid steps at 20, 40 and
    // 60. With no reports at all the range is 1, not 0.
    model.yMax = largest > 0 ? 1.2 * largest : 1.0;
    model.gridStep = 20;
    return model;
}

QWidget *buildPieChart(const QString &title, const QList<vx::CategoryEntry> &series,
    const QString &chartKey, QWidget *parent)
{
    // The result may be a placeholder and not a chart card, so callers must not cast it unchecked.
    if (series.isEmpty())
        return vx::ui::emptyChartPlaceholder(parent);
    vx::ui::PieChartCard *card = vx::ui::chartCards().ringPie(parent);
    card->setModel(pieChartModel(title, series, chartKey));
    return card;
}

QWidget *buildLineChart(const QList<vx::DailyReportEntry> &series, QWidget *parent)
{
    if (series.isEmpty())
        return vx::ui::emptyChartPlaceholder(parent);
    // Each call makes a new card; nothing is kept from an earlier one.
    vx::ui::LineChartCard *card = vx::ui::chartCards().smoothLine(parent);
    card->setModel(lineChartModel(series));
    return card;
}

QWidget *buildBarChart(const QList<vx::DepartmentPerformance> &series, QWidget *parent)
{
    if (series.isEmpty())
        return vx::ui::emptyChartPlaceholder(parent);
    vx::ui::BarChartCard *card = vx::ui::chartCards().groupedBars(parent);
    card->setModel(barChartModel(series));
    return card;
}

QWidget *buildLegendItem(const QColor &colour, const QString &label, QWidget *parent)
{
    return vx::ui::legendItem(colour, label, parent);
}

} // namespace vx::director
