#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "projects/manager/manager_daily.h"

class QStackedWidget;
class QTableWidget;
class QTabWidget;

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
    QTableWidget *dailyTable() const { return m_dailyTable; }
    QTableWidget *personnelTable() const { return m_personnelTable; }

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
    QWidget *buildTab(QTableWidget *&table, QStackedWidget *&stack);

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
    QTableWidget *m_dailyTable = nullptr;
    QTableWidget *m_personnelTable = nullptr;
};
