#pragma once

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "projects/manager/manager_daily.h"

class QStackedWidget;
class QTableView;
class QTabWidget;

namespace vx::manager {

// The two tables of the day summary: one row per entry of the rows the view
// read, a cell read from its row on demand (no item per cell). A whole
// number stays a number, so the counts sort as numbers.
class DailyGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using Cell = std::function<QVariant(int row, int column)>;
    using QAbstractTableModel::QAbstractTableModel;

    void reset(QStringList headings, int rows, Cell cell);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QStringList m_headings;
    int m_rows = 0;
    Cell m_cell;
};

} // namespace vx::manager

// Reports and staffing per day over a range of days ("yyyy-MM-dd") for one
// department or "Tất cả"; any of them may be unset (then both tables stay
// empty under their headings).
class ProjectDailyView final : public QWidget {
    Q_OBJECT
public:
    ProjectDailyView(std::optional<QString> startDate, std::optional<QString> endDate,
        std::optional<QString> boPhan, QWidget *parent = nullptr);
    std::optional<QString> startDate() const { return m_startDate; }
    std::optional<QString> endDate() const { return m_endDate; }
    std::optional<QString> boPhan() const { return m_boPhan; }

    // The load run once when the view is first shown.
    QCoro::Task<> loadAllData();

    bool isLoading() const { return m_loading; }
    QStringList days() const { return m_days; }
    QList<vx::manager::DailyReportRow> dailyRows() const { return m_dailyRows; }
    QList<vx::manager::StaffingRow> personnelRows() const { return m_personnelRows; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *dailyTable() const { return m_dailyTable; }
    QTableView *personnelTable() const { return m_personnelTable; }

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadDateRange();
    QCoro::Task<> loadDailyStats();
    QCoro::Task<> loadPersonnelStats();
    void buildDailyStatsTab();
    void buildPersonnelStatsTab();
    QWidget *buildTab(QTableView *&table, vx::manager::DailyGridModel *&model, QStackedWidget *&stack);

    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    std::optional<QString> m_boPhan;
    bool m_opened = false;
    bool m_loading = true;
    QStringList m_days;
    QList<vx::manager::DailyReportRow> m_dailyRows;
    QList<vx::manager::StaffingRow> m_personnelRows;

    QTabWidget *m_tabs = nullptr;
    QStackedWidget *m_dailyStack = nullptr;
    QStackedWidget *m_personnelStack = nullptr;
    QTableView *m_dailyTable = nullptr;
    QTableView *m_personnelTable = nullptr;
    vx::manager::DailyGridModel *m_dailyModel = nullptr;
    vx::manager::DailyGridModel *m_personnelModel = nullptr;
};
