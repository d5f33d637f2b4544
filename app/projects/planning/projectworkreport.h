#pragma once

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QFont>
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
class QTableView;
class QToolButton;

namespace vx::ui {
class BarrierDialog;
class BusyRing;
class SearchableDropdown;
} // namespace vx::ui
namespace vx::planning {
class WorkReportDialog;

// One tab's reports as table rows: the date and time, the project, the
// topic with its icon, the author and a "Chi tiết" drawn as a link. The rows
// are kept as read; the tables make no item per cell.
class WorkReportTableModel final : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<vx::data::BaocaoModel> rows, const QFont &linkFont);
    const QList<vx::data::BaocaoModel> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<vx::data::BaocaoModel> m_rows;
    QFont m_linkFont;
};
} // namespace vx::planning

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
    // Replaces the rows with `rows`, as a read of baocao does.
    void showReports(QList<Report> rows);
    void _setDefaultChiaSe(const std::optional<QString> &departmentCode);
    // The rows of "Của tôi" (mine) or "Được chia sẻ", as the tables show them.
    const QList<Report> &tabRows(bool mine) const;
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
    QTableView *table(bool mine) const { return mine ? m_mineTable : m_sharedTable; }
    vx::planning::WorkReportTableModel *tableModel(bool mine) const
    {
        return mine ? m_mineModel : m_sharedModel;
    }

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void _showDateRangeDialog();

private:
    void redraw();
    void fillTable(QTableView *table, bool mine);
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
    // What the tables show: the reports as of this read, for this user.
    int m_reportsRead = 0;
    int m_shownRead = -1;
    QString m_shownUser;
    std::shared_ptr<vx::planning::WorkReportDraft> m_draft;

    QToolButton *m_syncButton;
    vx::ui::BusyRing *m_syncRing;
    vx::ui::SearchableDropdown *m_projectBox;
    QComboBox *m_topicBox;
    QToolButton *m_createReport;
    QToolButton *m_createPlan;
    QToolButton *m_summary;
    QTabWidget *m_tabs;
    QTableView *m_mineTable;
    QTableView *m_sharedTable;
    vx::planning::WorkReportTableModel *m_mineModel;
    vx::planning::WorkReportTableModel *m_sharedModel;
};
