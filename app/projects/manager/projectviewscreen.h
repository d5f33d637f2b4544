#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>
#include <vector>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QVBoxLayout;
namespace vx::projects {
class CardListView;
struct CardRow;
}
namespace vx::manager {
class DetailGroupList;
}

#include "projects/card_list.h"
#include "projects/manager/detail_group_list.h"

class InteractionForm;

// The manager's detail view of one day ("yyyy-MM-dd") for one department or
// "Tất cả"; either may be unset (an unset department reads as "Tất cả", an
// unset day matches no report). Three tabs over the local tables the
// dashboard's downloads fill, and a form that records an interaction.
class ProjectViewScreen final : public QWidget {
    Q_OBJECT
public:
    ProjectViewScreen(
        std::optional<QString> date, std::optional<QString> boPhan, QWidget *parent = nullptr);
    ~ProjectViewScreen() override;

    std::optional<QString> date() const { return m_date; }
    std::optional<QString> boPhan() const { return m_boPhan; }
    bool coversAll() const;

    static QStringList topics();
    // Colour of a group's badge for n of m members staffed.
    static QColor badgeColour(int staffed, int members);

    // What the view holds now.
    bool isLoading() const { return m_loading; }
    QList<QVariantMap> reportRows() const { return m_reports; }
    QList<QVariantMap> shownReports() const;
    QList<QVariantMap> staffRows() const { return m_staff; }
    QHash<QString, QVariantMap> profiles() const { return m_profiles; }
    // Each worker's latest staffing record, in the index's order.
    QList<QPair<QString, QVariantMap>> latestRecords() const { return m_latest; }
    QStringList supervisors() const { return m_supervisors; }
    std::optional<QString> formDepartment() const { return m_formDepartment; }
    QStringList formDepartmentChoices() const;
    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QPushButton *issuesChip() const { return m_issuesChip; }
    InteractionForm *form() const { return m_form; }
    // The staff list's groups (a tap on a member opens its sheet) and the
    // latest staffing records by project.
    vx::manager::DetailGroupList *staffList() const { return m_staffList; }
    vx::manager::DetailGroupList *recordList() const { return m_recordList; }

    void chooseCategory(const std::optional<QString> &category);
    void setIssuesOnly(bool on);
    void chooseFormDepartment(const QString &department);

    QCoro::Task<> loadAllData();
    QCoro::Task<> fetchGiamSatList(QString department);
    // Opens the interaction form ("Tương tác").
    void showInteractionForm();
    // The staff sheet of a staff row; nothing without a profile.
    void showStaffDetails(const QVariantMap &staff);
    // Builds the three tabs again from the rows the view holds.
    void rebuildTabs();

Q_SIGNALS:
    void loaded();
    void supervisorsChanged(const QStringList &names);

private:
    friend class InteractionForm;
    QCoro::Task<> loadStaffList();
    QCoro::Task<> loadStaffBioData();
    QCoro::Task<> loadTaskHistory();
    QCoro::Task<> loadVTHistory();
    QCoro::Task<QList<QVariantMap>> loadInteractionHistory();
    std::optional<QString> queryDepartment() const;

    void rebuildReportList();
    QWidget *buildReportListTab();
    QWidget *buildStaffListTab();
    QWidget *buildReportTab();
    static vx::projects::CardRow reportCardRow(const QVariantMap &row);

    std::optional<QString> m_date;
    std::optional<QString> m_boPhan;
    QString m_baseUrl;
    bool m_loading = true;
    QList<QVariantMap> m_reports;
    QList<QVariantMap> m_staff;
    QHash<QString, QVariantMap> m_profiles;
    QList<QPair<QString, QVariantMap>> m_latest;
    std::optional<QString> m_category;
    bool m_issuesOnly = false;
    QStringList m_supervisors;
    QHash<QString, QStringList> m_supervisorCache;
    std::optional<QString> m_formDepartment;

    QTabWidget *m_tabs = nullptr;
    QList<QStackedWidget *> m_tabStacks;
    QComboBox *m_categoryBox = nullptr;
    QPushButton *m_issuesChip = nullptr;
    QPointer<vx::projects::CardListView> m_reportList;
    // The report cards, made once per load (one per report), the report each
    // shown row is, and the cards' heights as last measured (-1: not yet) at
    // the width they were measured at: a filter change only picks them.
    QList<vx::projects::CardRow> m_reportCards;
    std::vector<qsizetype> m_shownReportRows;
    std::vector<int> m_cardHeights;
    int m_cardHeightsWidth = -1;
    QPointer<vx::projects::CardListView> m_measuredList;
    QPointer<vx::manager::DetailGroupList> m_staffList;
    QPointer<vx::manager::DetailGroupList> m_recordList;
    QPointer<InteractionForm> m_form;
};

class QPlainTextEdit;

#include "ui/barrier_dialog.h"

// "Thêm tương tác mới": the form over the detail view that sends one
// interaction and lists the interactions of the view's day.
class InteractionForm final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    explicit InteractionForm(ProjectViewScreen *view);

    QComboBox *departmentBox() const { return m_department; }
    QComboBox *topicBox() const { return m_topic; }
    QComboBox *supervisorBox() const { return m_supervisor; }
    QPlainTextEdit *contentField() const { return m_content; }
    QPushButton *saveButton() const { return m_save; }
    std::optional<QString> topic() const { return m_chosenTopic; }
    std::optional<QString> supervisor() const { return m_chosenSupervisor; }
    QList<QVariantMap> historyRows() const { return m_historyRows; }
    bool isSaving() const { return m_saving; }

    void chooseTopic(const QString &topic);
    void chooseSupervisor(const QString &name);
    void setContent(const QString &text);
    // "Lưu tương tác"; a tap while a save runs does nothing.
    QCoro::Task<> save();

Q_SIGNALS:
    void historyLoaded();
    void saveFinished(bool ok);

private:
    QCoro::Task<> loadHistory();
    void showSupervisors(const QStringList &names);
    void showHistory();

    QPointer<ProjectViewScreen> m_view;
    QComboBox *m_department = nullptr;
    QComboBox *m_topic = nullptr;
    QComboBox *m_supervisor = nullptr;
    QPlainTextEdit *m_content = nullptr;
    QPushButton *m_save = nullptr;
    vx::projects::CardListView *m_history = nullptr;
    std::optional<QString> m_chosenTopic;
    std::optional<QString> m_chosenSupervisor;
    QList<QVariantMap> m_historyRows;
    bool m_saving = false;
};
