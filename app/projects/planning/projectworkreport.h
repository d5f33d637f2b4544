#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "data/models/reports_models.h"
#include "projects/planning/work_report_backend.h"

class QComboBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace vx::ui {
class BarrierDialog;
class BusyRing;
class SearchableDropdown;
} // namespace vx::ui
namespace vx::planning {
class WorkReportDialog;
}

// "Báo cáo CV": the user's work reports and those shared with the user, from
// the backend into table baocao; a new report for a chosen project and
// topic; the work plan and the summary. The department (or "Tất cả") and the
// department code may be unset; the code chooses the topics and the default
// share list.
class ProjectWorkReport final : public QWidget {
    Q_OBJECT
public:
    using Report = vx::data::BaocaoModel;

    ProjectWorkReport(std::optional<QString> boPhan, std::optional<QString> departmentCode,
        QWidget *parent = nullptr);
    ~ProjectWorkReport() override;
    std::optional<QString> boPhan() const { return m_boPhan; }
    std::optional<QString> departmentCode() const { return m_departmentCode; }

    // Every row of baocao as `_loadReports` last read it, in table order.
    const QList<Report> &reports() const { return m_reports; }

    QCoro::Task<> _loadProjects();
    void _loadSavedUserList();
    // One download at a time: a call while one runs returns at once.
    QCoro::Task<> _syncData();
    QCoro::Task<> _loadReports();
    void _setDefaultChiaSe(const std::optional<QString> &departmentCode);
    // The rows of "Của tôi" (mine) or "Được chia sẻ", as the tables show them.
    QList<Report> tabRows(bool mine) const;
    QWidget *_showReportDetails(const Report &report);
    // Opens the report dialog when a project and a topic are chosen.
    vx::planning::WorkReportDialog *_showReportDialog();

    void selectProject(const QString &project);
    void selectTopic(const QString &topic);

    QStringList projects() const { return m_projects; }
    QStringList topicList() const { return m_topics; }
    QStringList savedUserList() const { return m_savedUsers; }
    bool isSyncing() const { return m_syncing; }
    const vx::planning::WorkReportDraft &draft() const { return *m_draft; }

    QToolButton *syncButton() const { return m_syncButton; }
    vx::ui::BusyRing *syncProgress() const { return m_syncRing; }
    vx::ui::SearchableDropdown *projectBox() const { return m_projectBox; }
    QComboBox *topicBox() const { return m_topicBox; }
    QToolButton *createReportButton() const { return m_createReport; }
    QToolButton *createPlanButton() const { return m_createPlan; }
    QToolButton *summaryButton() const { return m_summary; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableWidget *table(bool mine) const { return mine ? m_mineTable : m_sharedTable; }

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void _showDateRangeDialog();

private:
    void redraw();
    void fillTable(QTableWidget *table, bool mine);
    void _showSuccess(const QString &text);
    void showError(const QString &text);
    void openPlan();

    std::optional<QString> m_boPhan;
    std::optional<QString> m_departmentCode;
    bool m_opened = false;
    bool m_syncing = false;
    QStringList m_projects;
    QStringList m_topics;
    QStringList m_savedUsers;
    QList<Report> m_reports;
    std::shared_ptr<vx::planning::WorkReportDraft> m_draft;

    QToolButton *m_syncButton;
    vx::ui::BusyRing *m_syncRing;
    vx::ui::SearchableDropdown *m_projectBox;
    QComboBox *m_topicBox;
    QToolButton *m_createReport;
    QToolButton *m_createPlan;
    QToolButton *m_summary;
    QTabWidget *m_tabs;
    QTableWidget *m_mineTable;
    QTableWidget *m_sharedTable;
};
