#include "projects/manager/projectdailyview.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include "core/detach.h"
#include "core/errors.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_LOGGING_CATEGORY(lcManagerDaily, "vx.manager")

namespace {

QTableWidgetItem *dailyViewItem(const QVariant &value)
{
    auto *item = new QTableWidgetItem;
    if (value.isValid() && !value.isNull()) {
        if (value.metaType().id() == QMetaType::Int)
            item->setData(Qt::DisplayRole, value.toInt());
        else
            item->setText(value.toString());
    }
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void dailyViewHeadings(QTableWidget *table, const QStringList &headings)
{
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(int(headings.size()));
    table->setHorizontalHeaderLabels(headings);
    // The department column is wide enough for long names and wraps.
    table->setColumnWidth(0, 220);
    for (int c = 1; c < headings.size(); ++c)
        table->setColumnWidth(c, c == 1 && headings.at(1) == QStringLiteral("Vị trí") ? 160 : 130);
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
    m_tabs->addTab(buildTab(m_dailyTable, m_dailyStack), QStringLiteral("Báo cáo"));
    m_tabs->addTab(buildTab(m_personnelTable, m_personnelStack), QStringLiteral("Nhân sự"));
    m_dailyTable->setObjectName(QStringLiteral("dailyTable"));
    m_personnelTable->setObjectName(QStringLiteral("personnelTable"));
    body->addWidget(m_tabs, 1);
    buildDailyStatsTab();
    buildPersonnelStatsTab();
}

QWidget *ProjectDailyView::buildTab(QTableWidget *&table, QStackedWidget *&stack)
{
    stack = new QStackedWidget;
    auto *spinnerPage = new QWidget(stack);
    auto *centre = new QVBoxLayout(spinnerPage);
    centre->addStretch(1);
    centre->addWidget(new vx::ui::BusyRing(36, spinnerPage), 0, Qt::AlignCenter);
    centre->addStretch(1);
    stack->addWidget(spinnerPage);
    table = new QTableWidget(stack);
    table->setWordWrap(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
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
    QPointer<ProjectDailyView> self(this);
    loadDateRange();
    // The two reads share the one connection: they run in turn.
    co_await loadDailyStats();
    if (!self)
        co_return;
    co_await loadPersonnelStats();
    if (!self)
        co_return;
    m_loading = false;
    buildDailyStatsTab();
    buildPersonnelStatsTab();
    m_dailyStack->setCurrentIndex(1);
    m_personnelStack->setCurrentIndex(1);
    Q_EMIT loaded();
}

void ProjectDailyView::loadDateRange()
{
    m_days = vx::manager::dayList(m_startDate, m_endDate);
}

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
    dailyViewHeadings(m_dailyTable,
        { QStringLiteral("Ngày"), QStringLiteral("Bộ phận"), QStringLiteral("Số báo cáo"),
            QStringLiteral("Số vấn đề"), QStringLiteral("Vấn đề chưa giải quyết") });
    m_dailyTable->setColumnWidth(0, 110);
    m_dailyTable->setColumnWidth(1, 240);
    m_dailyTable->setColumnWidth(4, 170);
    m_dailyTable->setRowCount(int(m_dailyRows.size()));
    for (int r = 0; r < m_dailyRows.size(); ++r) {
        const auto &row = m_dailyRows.at(r);
        m_dailyTable->setItem(r, 0, dailyViewItem(row.date));
        m_dailyTable->setItem(r, 1, dailyViewItem(row.boPhan));
        m_dailyTable->setItem(r, 2, dailyViewItem(row.reportCount));
        m_dailyTable->setItem(r, 3, dailyViewItem(row.issueCount));
        m_dailyTable->setItem(r, 4, dailyViewItem(row.unresolvedCount));
    }
}

void ProjectDailyView::buildPersonnelStatsTab()
{
    QStringList headings { QStringLiteral("Bộ phận"), QStringLiteral("Vị trí") };
    headings << m_days;
    dailyViewHeadings(m_personnelTable, headings);
    m_personnelTable->setRowCount(int(m_personnelRows.size()));
    for (int r = 0; r < m_personnelRows.size(); ++r) {
        const auto &row = m_personnelRows.at(r);
        m_personnelTable->setItem(r, 0, dailyViewItem(row.boPhan));
        m_personnelTable->setItem(r, 1, dailyViewItem(row.viTri));
        for (int d = 0; d < row.statuses.size() && d < m_days.size(); ++d)
            m_personnelTable->setItem(r, 2 + d, dailyViewItem(row.statuses.at(d)));
    }
}
