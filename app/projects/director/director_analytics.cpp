/*
 * Builds one scrolling page out of the screen's report figures: a filter block, five chart cards
 * and a summary table. The constructor makes the cards once, hidden, and ends in refresh(), which
 * fills them. Each refresh() passes on to the filter block, but the charts and the table are
 * redone only when the screen's history generation differs from the one last shown. A chart keeps
 * its widget and takes a new model; the table is deleted and built again.
 */
#include "projects/director/director_analytics.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/report_figures.h"
#include "projects/director/director_charts.h"
#include "projects/director/director_filter_block.h"
#include "projects/director/director_screen.h"
#include "ui/chart_cards.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"

namespace {

constexpr int DirectorSummaryRows = 15;
const QColor DirectorSummaryBand(0x19, 0x76, 0xD2);
const QColor DirectorSummaryRed(0xF4, 0x43, 0x36);
const QColor DirectorSummaryGreen(0x38, 0x8E, 0x3C);

QLabel *directorHeading(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    // Turns off QLabel's guessing of rich text, so characters such as "<" show as written.
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(18);
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel *directorCell(const QString &text, const QColor &colour, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPixelSize(13);
    f.setBold(bold);
    label->setFont(f);
    // name() gives the colour as "#rrggbb", so DirectorSummaryRed becomes "color: #f44336;". An
    // alpha value would be lost on this way.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// Header and rows share the 3 : 2 : 2 : 2 columns.
QGridLayout *directorSummaryGrid(QWidget *row)
{
    // Constructing the grid with `row` also installs it as that widget's layout. The header and
    // each row have a grid of their own, so their columns line up only while margins, spacing and
    // stretches are the same. At 498 pixels, 24 go to margins and 24 to gaps; the other 450 split
    // into 150, 100, 100 and 100, unless a cell needs more than its share.
    auto *grid = new QGridLayout(row);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setHorizontalSpacing(8);
    const int stretch[] = { 3, 2, 2, 2 };
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, stretch[c]);
    return grid;
}

} // namespace

namespace vx::director {

DirectorAnalyticsTab::DirectorAnalyticsTab(DirectorScreen *screen, QWidget *parent)
    : QScrollArea(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("analyticsTab"));
    // The page follows the viewport's width, which is why the horizontal scroll bar can stay off.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget() below hands it to the scroll area.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("analyticsPage"));
    page->setStyleSheet(QStringLiteral("#analyticsPage { background: #F5F5F5; }"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    m_block = new DirectorFilterBlock(screen, page);
    column->addWidget(m_block);
    column->addWidget(directorHeading(QStringLiteral("Phân tích chi tiết"), page));
    const vx::ui::ChartCards &charts = vx::ui::chartCards();
    m_bar = charts.groupedBars(page);
    m_line = charts.smoothLine(page);
    m_topicPie = charts.ringPie(page);
    m_resolutionPie = charts.ringPie(page);
    m_issueTopicPie = charts.ringPie(page);
    // The cards start hidden because refresh() shows just those with data. A hidden widget takes
    // no room in the column, so an empty chart leaves no gap.
    for (QWidget *card : std::initializer_list<QWidget *> {
             m_bar, m_line, m_topicPie, m_resolutionPie, m_issueTopicPie }) {
        card->hide();
        column->addWidget(card);
    }
    column->addWidget(directorHeading(QStringLiteral("Tổng hợp báo cáo"), page));
    // A layout of its own keeps the table's place between the heading and the stretch, however
    // often refresh() swaps the table.
    m_summarySlot = new QVBoxLayout;
    m_summarySlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_summarySlot);
    column->addStretch(1);
    setWidget(page);
    // Must come last: refresh() uses the block, the cards and the slot, and buildSummaryTable()
    // takes its parent from widget(), which is null before setWidget().
    refresh();
}

// The names are the chart keys that refresh() gives the pie models. An unknown name gives nullptr,
// so callers have to check.
vx::ui::PieChartCard *DirectorAnalyticsTab::pieChart(const QString &keyName) const
{
    if (keyName == QLatin1String("phanLoaiChart"))
        return m_topicPie;
    if (keyName == QLatin1String("issueResolutionChart"))
        return m_resolutionPie;
    if (keyName == QLatin1String("issueTypeChart"))
        return m_issueTopicPie;
    return nullptr;
}

void DirectorAnalyticsTab::refresh()
{
    // The QPointer turns null when the screen is destroyed; the page then keeps its last picture.
    if (!m_screen)
        return;
    // Comes before the generation check, so the block also follows changes that leave the history
    // generation as it was.
    m_block->refresh();
    const int generation = m_screen->taskHistoryGeneration();
    if (generation == m_shownGeneration)
        return;
    // Starts at -1, so the first call goes on for any other generation. It is stored before the
    // work below, and a later call with the same number returns early.
    m_shownGeneration = generation;

    const vx::ReportFigures &figures = m_screen->figures();
    const QList<vx::DepartmentPerformance> performance = figures.projectPerformanceStats();
    const QList<vx::DailyReportEntry> daily = figures.dailyReportStats();
    // An empty series hides the card and leaves its old model in place; the next series that has
    // entries replaces it.
    m_bar->setVisible(!performance.isEmpty());
    if (!performance.isEmpty())
        m_bar->setModel(barChartModel(performance));
    m_line->setVisible(!daily.isEmpty());
    if (!daily.isEmpty())
        m_line->setModel(lineChartModel(daily));
    // Each series is computed once here and serves both the empty test and the model. The title
    // matters beyond its text: pieChartModel() picks the palette by it.
    const struct {
        vx::ui::PieChartCard *card;
        const char *title;
        const char *key;
        QList<vx::CategoryEntry> series;
    } pies[] = {
        { m_topicPie, TopicChartTitle, "phanLoaiChart", figures.phanLoaiStats() },
        { m_resolutionPie, ResolutionChartTitle, "issueResolutionChart",
            figures.issueResolutionStats() },
        { m_issueTopicPie, IssueTopicChartTitle, "issueTypeChart", figures.issuePhanLoaiStats() },
    };
    for (const auto &pie : pies) {
        pie.card->setVisible(!pie.series.isEmpty());
        if (!pie.series.isEmpty())
            pie.card->setModel(pieChartModel(
                QString::fromUtf8(pie.title), pie.series, QString::fromLatin1(pie.key)));
    }

    // Deleting the old table also takes it out of the slot's layout, so the slot holds one table
    // at a time. On the first refresh the pointer is null and the delete does nothing.
    delete m_summary;
    m_summary = buildSummaryTable();
    m_summarySlot->addWidget(m_summary);
}

// The new table is a child of the page but is not yet in a layout and not yet m_summary; refresh()
// does both.
QWidget *DirectorAnalyticsTab::buildSummaryTable()
{
    auto *table = new QFrame(widget());
    table->setObjectName(QStringLiteral("summaryTable"));
    table->setStyleSheet(QStringLiteral(
        "#summaryTable { background: white; border: 1px solid #E0E0E0; border-radius: 8px; }"
        " #summaryHeader { background: %1; border-top-left-radius: 8px;"
        " border-top-right-radius: 8px; }"
        " #summaryRow { border-top: 1px solid #EEEEEE; }")
                             .arg(DirectorSummaryBand.name()));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(table);
    header->setObjectName(QStringLiteral("summaryHeader"));
    // Has the plain QWidget paint the background its style sheet rule gives it.
    header->setAttribute(Qt::WA_StyledBackground);
    QGridLayout *headerGrid = directorSummaryGrid(header);
    const QStringList titles { QStringLiteral("Bộ phận"), QStringLiteral("Báo cáo"),
        QStringLiteral("Vấn đề"), QStringLiteral("Đã giải quyết") };
    for (int c = 0; c < titles.size(); ++c) {
        // The titles are centred like the numbers below them, except the first, which sits at the
        // left over the names.
        QLabel *cell = directorCell(titles.at(c), Qt::white, true, header);
        if (c == 0)
            cell->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        headerGrid->addWidget(cell, 0, c);
    }
    column->addWidget(header);

    // Without a screen there are no figures, and the table is its header alone.
    if (!m_screen)
        return table;
    const vx::ReportFigures &figures = m_screen->figures();
    // mid() stops at the end of the list, so fewer than 15 departments simply give fewer rows, in
    // the order of the figures.
    const QList<vx::DepartmentPerformance> rows
        = figures.projectPerformanceStats().mid(0, DirectorSummaryRows);
    for (const vx::DepartmentPerformance &entry : rows) {
        auto *row = new QWidget(table);
        row->setObjectName(QStringLiteral("summaryRow"));
        row->setAttribute(Qt::WA_StyledBackground);
        QGridLayout *grid = directorSummaryGrid(row);
        auto *name = new vx::ui::ElidedLabel(entry.name, 1, row);
        name->setObjectName(QStringLiteral("summaryName"));
        QFont f = name->font();
        f.setPixelSize(13);
        name->setFont(f);
        grid->addWidget(name, 0, 0);
        grid->addWidget(directorCell(QString::number(entry.total), Qt::black, false, row), 0, 1);
        // Red marks a count above zero; a department with 0 issues stays black.
        QLabel *issues = directorCell(QString::number(entry.issues),
            entry.issues > 0 ? DirectorSummaryRed : QColor(Qt::black), false, row);
        issues->setObjectName(QStringLiteral("summaryIssues"));
        grid->addWidget(issues, 0, 2);
        // The solved count is not part of the entry; it is looked up in the figures by the
        // department's name.
        QLabel *solved = directorCell(
            QString::number(figures.solvedCount(entry.name)), DirectorSummaryGreen, false, row);
        solved->setObjectName(QStringLiteral("summarySolved"));
        grid->addWidget(solved, 0, 3);
        column->addWidget(row);
    }
    return table;
}

} // namespace vx::director
