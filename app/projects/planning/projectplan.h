#pragma once

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "projects/planning/plan_rules.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vx::ui {
class DayCalendar;
}
namespace vx::planning {
class PlanEntryDialog;
class PlanTableCells;
}

// The work-plan calendar: the user's plans and the plans shared with the
// user, from the backend each time it opens and after each change (nothing
// is kept locally). A day from this week's Monday on opens a new plan; share
// recipients decide on unplanned items. The department code (the user type)
// chooses the templates and the default share list; none leaves both empty.
class ProjectPlan : public QWidget {
    Q_OBJECT
public:
    using Plan = vx::planning::Plan;

    explicit ProjectPlan(
        std::optional<QString> departmentCode = std::nullopt, QWidget *parent = nullptr);
    std::optional<QString> departmentCode() const { return m_departmentCode; }
    // The department plan (ProjectPlan2): the "VX-DV" templates and recipient,
    // no saved user list, no filter bar, edits of own plans, the short reply.
    bool isDepartmentPlan() const { return m_department; }

    // Downloads the plans and replaces them; the shown state stays on failure.
    QCoro::Task<> loadPlans();
    QCoro::Task<> loadProjects();
    // Posts a decision ("Đồng ý" or "Từ chối") and reloads on success.
    QCoro::Task<> updatePlanStatus(Plan plan, QString decision);
    // A tap on a calendar day.
    void tapDay(QDate day);
    // A new plan for the selected day, or an own plan opened for editing.
    vx::planning::PlanEntryDialog *showPlanDialog(std::optional<Plan> editing = std::nullopt);
    QWidget *showPlanDetailsDialog(const Plan &plan);
    QWidget *showReportDialog(const Plan &plan);

    // The shared tab's filters.
    void setAuthorFilter(std::optional<QString> author);
    QCoro::Task<> pickDateRange();
    void clearFilters();
    vx::planning::PlanFilter filter() const { return m_filter; }

    const QList<Plan> &plans() const { return m_plans; }
    const QMap<QDate, QList<Plan>> &plansByDay() const { return m_plansByDay; }
    QList<Plan> mineRows() const { return m_mineRows; }
    QList<Plan> sharedRows() const { return m_sharedRows; }
    QStringList projects() const { return m_projects; }
    std::optional<QString> selectedProject() const { return m_selectedProject; }
    QStringList defaultShare() const { return m_defaultShare; }
    QStringList savedUserList() const { return m_savedUsers; }
    QStringList templates() const { return m_templates; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    QDate weekMonday() const;

    vx::ui::DayCalendar *calendar() const { return m_calendar; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *mineTable() const { return m_mineTable; }
    QTableWidget *sharedTable() const { return m_sharedTable; }
    QLabel *totalLabel() const { return m_total; }
    QComboBox *authorBox() const { return m_author; }
    QToolButton *rangeChip() const { return m_rangeChip; }
    QToolButton *clearFilterButton() const { return m_clearFilter; }
    // The painted reply and decision cells of each table.
    vx::planning::PlanTableCells *mineCells() const { return m_mineCells; }
    vx::planning::PlanTableCells *sharedCells() const { return m_sharedCells; }

protected:
    ProjectPlan(std::optional<QString> departmentCode, bool department, QWidget *parent);
    void showEvent(QShowEvent *event) override;

private:
    void redraw();
    void fillTable(QTableWidget *table, const QList<Plan> &rows, bool mine);
    void notify(const QString &text);

    std::optional<QString> m_departmentCode;
    bool m_department = false;
    QList<Plan> m_plans;
    QMap<QDate, QList<Plan>> m_plansByDay;
    QList<Plan> m_mineRows;
    QList<Plan> m_sharedRows;
    QStringList m_projects;
    std::optional<QString> m_selectedProject;
    QStringList m_defaultShare;
    QStringList m_savedUsers;
    QStringList m_templates;
    std::optional<QDate> m_selectedDay;
    vx::planning::PlanFilter m_filter;
    bool m_opened = false;

    vx::ui::DayCalendar *m_calendar;
    QTabWidget *m_tabs;
    QTableWidget *m_mineTable;
    QTableWidget *m_sharedTable;
    vx::planning::PlanTableCells *m_mineCells;
    vx::planning::PlanTableCells *m_sharedCells;
    // Plans whose decision is on its way: a second one would contradict it.
    QSet<QString> m_deciding;
    QLabel *m_total;
    QComboBox *m_author;
    QToolButton *m_rangeChip;
    QToolButton *m_clearFilter;
};
