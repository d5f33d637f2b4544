/*
 * Shows reports and staffing per day as two tables, each on its own tab behind a progress ring
 * until its rows have been read. The constructor builds both tabs with empty tables, and the first
 * show starts loadAllData, which works out the days, reads the two row lists in turn and keeps
 * them in members. The build functions then give each DailyGridModel its headings, a row count and
 * a function that reads cells from a copy of those rows. Column widths have to be settled before
 * fitRows runs, since wrapping, and so row height, depends on them.
 */
#include "projects/manager/projectdailyview.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QHash>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "core/detach.h"
#include "core/errors.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcManagerDaily, "vx.manager")

namespace vx::manager {

// Headings, row count and cell function change inside one model reset, so an attached view never
// pairs the new row count with the old function. The function must accept every row below the
// given count.
void DailyGridModel::reset(QStringList headings, int rows, Cell cell)
{
    beginResetModel();
    m_headings = std::move(headings);
    m_rows = rows;
    m_cell = std::move(cell);
    endResetModel();
}

int DailyGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent would ask for the children of a cell, and a flat table has none.
    return parent.isValid() ? 0 : m_rows;
}

int DailyGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headings.size());
}

QVariant DailyGridModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against the count because the cell functions index their lists directly.
    // The column is left to them: they answer an unknown one with an empty value.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || !m_cell)
        return {};
    const QVariant value = m_cell(index.row(), index.column());
    if (!value.isValid() || value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::Int)
        return value;
    return value.toString();
}

QVariant DailyGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < m_headings.size())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DailyGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace vx::manager

namespace {

// Each row as tall as its tallest cell at its column's width, as the
// delegate measures it. The departments, positions and statuses repeat over
// thousands of rows, so each distinct text is measured once per width.
void fitRows(QTableView *table)
{
    // The result depends on the current column widths, so this has to run again after a width
    // changes. buildTab arranges that for resized columns, and the build functions call it once
    // their widths are set.
    QAbstractItemModel *model = table->model();
    QAbstractItemDelegate *delegate = table->itemDelegate();
    QHeaderView *rows = table->verticalHeader();
    const int grid = table->showGrid() ? 1 : 0;
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    option.features |= QStyleOptionViewItem::WrapText;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const int columns = model->columnCount();
    // The width decides where the text wraps; the height of 1000 is just room to lay it out in.
    // The grid line is added because it takes its pixel out of the row's section.
    const auto measure = [&](const QModelIndex &at, int width) {
        option.rect = QRect(0, 0, width, 1000);
        return delegate->sizeHint(option, at).height() + grid;
    };
    // Without rows there is no cell (0, 0) to measure below. This is the case when the constructor
    // builds the tables.
    if (model->rowCount() == 0)
        return;
    // No row lower than its (hidden) header section, as when the header
    // sized the rows itself.
    const int single = std::max(measure(model->index(0, 0), 10000), rows->sectionSizeHint(0));
    // The width is part of the key because one text wraps differently in columns of different
    // widths. With 3000 rows and 12 distinct departments in a 240-pixel column, that column costs
    // 12 measurements instead of 3000.
    QHash<QPair<QString, int>, int> measured;
    for (int r = 0; r < model->rowCount(); ++r) {
        int height = single;
        for (int c = 0; c < columns; ++c) {
            const QModelIndex at = model->index(r, c);
            const QString text = at.data().toString();
            if (text.isEmpty())
                continue;
            const int width = table->columnWidth(c);
            const QPair<QString, int> key { text, width };
            auto it = measured.constFind(key);
            if (it == measured.cend())
                it = measured.insert(key, measure(at, width));
            height = std::max(height, *it);
        }
        // Sections that already have the right height are skipped, which spares the view a resize
        // for each unchanged row.
        if (rows->sectionSize(r) != height)
            rows->resizeSection(r, height);
    }
}

// Starting widths, which the callers may override or widen afterwards. The staffing headings give
// 220, 160, then 130 for each day; the 160 applies only when the second heading is the position.
void dailyViewColumns(QTableView *table, const QStringList &headings)
{
    // The department column is wide enough for long names and wraps.
    table->setColumnWidth(0, 220);
    for (int c = 1; c < headings.size(); ++c)
        table->setColumnWidth(c, c == 1 && headings.at(1) == QStringLiteral("Vị trí") ? 160 : 130);
}

// No column is narrower than its heading (bold, 6 pixels of padding each
// side, a pixel of border): a centred heading cut short loses both ends.
void fitHeadings(QTableView *table, const QStringList &headings)
{
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (int c = 0; c < headings.size(); ++c) {
        // Twice 6 pixels of padding plus 4 to spare makes 16: a heading 120 pixels wide needs 136,
        // so a 130-pixel column grows to 136 and a 160-pixel one keeps its width.
        const int needed = metrics.horizontalAdvance(headings.at(c)) + 2 * 6 + 4;
        if (table->columnWidth(c) < needed)
            table->setColumnWidth(c, needed);
    }
}

} // namespace

ProjectDailyView::ProjectDailyView(std::optional<QString> startDate, std::optional<QString> endDate,
    std::optional<QString> boPhan, QWidget *parent)
    : QWidget(parent)
    , m_startDate(std::move(startDate))
    , m_endDate(std::move(endDate))
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectDailyView"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Tổng hợp theo ngày"), &body);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("dailyTabs"));
    m_tabs->addTab(buildTab(m_dailyTable, m_dailyModel, m_dailyStack), QStringLiteral("Báo cáo"));
    m_tabs->addTab(
        buildTab(m_personnelTable, m_personnelModel, m_personnelStack), QStringLiteral("Nhân sự"));
    // The names can be set only now, because buildTab is what assigns the table pointers.
    m_dailyTable->setObjectName(QStringLiteral("dailyTable"));
    m_personnelTable->setObjectName(QStringLiteral("personnelTable"));
    body->addWidget(m_tabs, 1);
    // Built once with no rows, so that both models have their headings before the first read.
    buildDailyStatsTab();
    buildPersonnelStatsTab();
}

// Hands the new table, model and stack back through its reference parameters. Page 0 of the stack
// is the ring and page 1 the table; loadAllData switches pages by these numbers, so the order of
// the addWidget calls matters. The stack has no parent until addTab takes it over.
QWidget *ProjectDailyView::buildTab(
    QTableView *&table, vx::manager::DailyGridModel *&model, QStackedWidget *&stack)
{
    stack = new QStackedWidget;
    auto *spinnerPage = new QWidget(stack);
    auto *centre = new QVBoxLayout(spinnerPage);
    centre->addStretch(1);
    centre->addWidget(new vx::ui::BusyRing(36, spinnerPage), 0, Qt::AlignCenter);
    centre->addStretch(1);
    stack->addWidget(spinnerPage);
    table = new QTableView(stack);
    model = new vx::manager::DailyGridModel(table);
    table->setModel(model);
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    // Rows fit their wrapped texts (fitRows), measured per distinct text
    // instead of per cell.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A column dragged wider or narrower fits the rows again, once per turn
    // of the event loop however many columns moved.
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, table, [table] {
        // The first resize sets the flag and queues one fit; further resizes return here until it
        // has run. Setting the widths of 30 columns in a row therefore queues a single fit.
        if (table->property("fitPending").toBool())
            return;
        table->setProperty("fitPending", true);
        // With the table as context, the queued call is dropped if the table is destroyed first.
        QTimer::singleShot(0, table, [table] {
            table->setProperty("fitPending", false);
            fitRows(table);
        });
    });
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: #EEEEEE; font-weight: bold; padding: 6px;"
        " border: none; border-right: 1px solid #E0E0E0; border-bottom: 1px solid #E0E0E0; }"));
    stack->addWidget(table);
    return stack;
}

void ProjectDailyView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events also arrive when the view comes back after being hidden, and those must not read
    // again. loadAllData sets the same flag, so calling it before the first show also counts as
    // the opening load.
    if (!m_opened) {
        m_opened = true;
        vx::detach(loadAllData());
    }
}

QCoro::Task<> ProjectDailyView::loadAllData()
{
    m_opened = true;
    m_loading = true;
    m_dailyStack->setCurrentIndex(0);
    m_personnelStack->setCurrentIndex(0);
    // The view can be destroyed while a read is suspended. After each co_await the pointer has to
    // be checked before a member is touched.
    QPointer<ProjectDailyView> self(this);
    loadDateRange();
    // The two reads share the one connection: they run in turn.
    co_await loadDailyStats();
    if (!self)
        co_return;
    co_await loadPersonnelStats();
    if (!self)
        co_return;
    // The tables are filled before the stacks leave the ring, and loaded comes last, so its
    // receivers find the new rows in place and isLoading false.
    m_loading = false;
    buildDailyStatsTab();
    buildPersonnelStatsTab();
    m_dailyStack->setCurrentIndex(1);
    m_personnelStack->setCurrentIndex(1);
    Q_EMIT loaded();
}

// The staffing tab takes its day headings from this list, so it has to be set before
// buildPersonnelStatsTab runs.
void ProjectDailyView::loadDateRange()
{
    m_days = vx::manager::dayList(m_startDate, m_endDate);
}

// A failed read is logged and ends here: the rows keep their previous value, empty on a first
// load, and loadAllData goes on to the staffing read.
QCoro::Task<> ProjectDailyView::loadDailyStats()
{
    QPointer<ProjectDailyView> self(this);
    try {
        auto rows = co_await vx::manager::loadDailyReports(m_startDate, m_endDate, m_boPhan);
        if (self)
            m_dailyRows = std::move(rows);
    } catch (...) {
        qCWarning(lcManagerDaily).noquote()
            << "Error loading daily stats: " + vx::describeError(std::current_exception());
    }
}

QCoro::Task<> ProjectDailyView::loadPersonnelStats()
{
    QPointer<ProjectDailyView> self(this);
    try {
        auto rows = co_await vx::manager::loadStaffingGrid(m_startDate, m_endDate, m_boPhan);
        if (self)
            m_personnelRows = std::move(rows);
    } catch (...) {
        qCWarning(lcManagerDaily).noquote()
            << "Error loading personnel stats: " + vx::describeError(std::current_exception());
    }
}

void ProjectDailyView::buildDailyStatsTab()
{
    const QStringList headings { QStringLiteral("Ngày"), QStringLiteral("Bộ phận"),
        QStringLiteral("Số báo cáo"), QStringLiteral("Số vấn đề"),
        QStringLiteral("Vấn đề chưa giải quyết") };
    // The model keeps its own (shared) copy: it may be asked for cells while
    // the view is being taken down.
    m_dailyModel->reset(headings, int(m_dailyRows.size()), [rows = m_dailyRows](int r, int c) -> QVariant {
        const auto &row = rows.at(r);
        switch (c) {
        case 0:
            return row.date;
        case 1:
            return row.boPhan;
        case 2:
            return row.reportCount;
        case 3:
            return row.issueCount;
        case 4:
            return row.unresolvedCount;
        }
        return {};
    });
    // The general widths come first, then this table's own for columns 0, 1 and 4. fitHeadings can
    // only widen them, and fitRows measures with the final result.
    dailyViewColumns(m_dailyTable, headings);
    m_dailyTable->setColumnWidth(0, 110);
    m_dailyTable->setColumnWidth(1, 240);
    m_dailyTable->setColumnWidth(4, 170);
    fitHeadings(m_dailyTable, headings);
    fitRows(m_dailyTable);
}

void ProjectDailyView::buildPersonnelStatsTab()
{
    QStringList headings { QStringLiteral("Bộ phận"), QStringLiteral("Vị trí") };
    headings << m_days;
    m_personnelModel->reset(headings, int(m_personnelRows.size()),
        [rows = m_personnelRows, days = int(m_days.size())](int r, int c) -> QVariant {
        const auto &row = rows.at(r);
        if (c == 0)
            return row.boPhan;
        if (c == 1)
            return row.viTri;
        // The first two columns are fixed, so day columns start at 2: with three days there are
        // five columns, and column 4 reads status 2, the third day. A row with fewer statuses than
        // days leaves the remaining cells blank.
        const int d = c - 2;
        if (d < row.statuses.size() && d < days)
            return row.statuses.at(d);
        return {};
    });
    dailyViewColumns(m_personnelTable, headings);
    fitHeadings(m_personnelTable, headings);
    fitRows(m_personnelTable);
}
