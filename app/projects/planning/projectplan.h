#pragma once

#include <QAbstractTableModel>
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
class QTableView;
class QToolButton;

namespace vx::ui {
class DayCalendar;
}
namespace vx::planning {
class PlanEntryDialog;
class PlanTableCells;

// One plan table's rows over the plans as selected for the user: the shown
// rows are indices into them, so a filter change picks rows again and makes
// no item per cell. "Của tôi" leaves out the author and the decision cells,
// the department plan leads with a selection check box; the lead and the
// decision cells carry only the roles their painting delegate reads.
class PlanTableModel final : public QAbstractTableModel {
public:
    PlanTableModel(bool mine, bool department, QObject *parent = nullptr);
    // All the plans the table may show and the ones it shows, in order.
    // Returns false, changing nothing, when both are what it shows already.
    bool setRows(const QList<Plan> &plans, QList<int> shown);
    const Plan &plan(int row) const { return m_plans.at(m_shown.at(row)); }
    QList<Plan> shownPlans() const;
    int leadColumn() const { return m_department ? 1 : 0; }
    int detailColumn() const { return leadColumn() + (m_mine ? 4 : 5); }
    int decisionColumn() const { return m_mine ? -1 : columnCount() - 1; }
    // A shown row whose decision cell offers the decisions, or -1.
    int rowWithDecisions() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString text(const Plan &plan, int column) const;

    bool m_mine;
    bool m_department;
    QStringList m_headings;
    QList<Plan> m_plans;
    QList<int> m_shown;
    bool m_set = false;
};
} // namespace vx::planning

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
    // Replaces the plans with `plans`, as a download does.
    void showPlans(QList<Plan> plans);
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
    QList<Plan> mineRows() const;
    QList<Plan> sharedRows() const;
    QStringList projects() const { return m_projects; }
    std::optional<QString> selectedProject() const { return m_selectedProject; }
    QStringList defaultShare() const { return m_defaultShare; }
    QStringList savedUserList() const { return m_savedUsers; }
    QStringList templates() const { return m_templates; }
    std::optional<QDate> selectedDay() const { return m_selectedDay; }
    QDate weekMonday() const;

    vx::ui::DayCalendar *calendar() const { return m_calendar; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *mineTable() const { return m_mineTable; }
    QTableView *sharedTable() const { return m_sharedTable; }
    vx::planning::PlanTableModel *mineModel() const { return m_mineModel; }
    vx::planning::PlanTableModel *sharedModel() const { return m_sharedModel; }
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
    void fillTable(QTableView *table, vx::planning::PlanTableModel *model, const QList<Plan> &plans,
        QList<int> shown);
    void notify(const QString &text);

    std::optional<QString> m_departmentCode;
    bool m_department = false;
    QList<Plan> m_plans;
    QMap<QDate, QList<Plan>> m_plansByDay;
    // The plans of each tab for the user, as of the last read.
    QList<Plan> m_mineRows;
    QList<Plan> m_sharedAll;
    int m_plansRead = 0;
    int m_selectedRead = -1;
    QString m_selectedUser;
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
    QTableView *m_mineTable;
    QTableView *m_sharedTable;
    vx::planning::PlanTableModel *m_mineModel;
    vx::planning::PlanTableModel *m_sharedModel;
    vx::planning::PlanTableCells *m_mineCells;
    vx::planning::PlanTableCells *m_sharedCells;
    // Plans whose decision is on its way: a second one would contradict it.
    QSet<QString> m_deciding;
    QLabel *m_total;
    QComboBox *m_author;
    QToolButton *m_rangeChip;
    QToolButton *m_clearFilter;
};
