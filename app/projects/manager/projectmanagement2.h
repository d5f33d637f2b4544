#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "core/report_figures.h"
#include "projects/manager/manager_icons.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vx::ui {
class CategoryPieCard;
class PageHeader;
class SearchableDropdown;
} // namespace vx::ui

// The manager's dashboard (role "2", and the hotel-supply hub's work-report
// entry): downloads the user's role, projects, staff profiles and workers,
// lets the manager choose a day range and a department, and opens the
// project views on top of itself.
class ProjectManagement2 final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement2(QWidget *parent = nullptr);
    ~ProjectManagement2() override;

    // Preference holding the user's department code (the last role answer).
    static constexpr auto UserTypeKey = "userType";
    // The department choice that means every department.
    static QString allDepartments() { return QStringLiteral("Tất cả"); }

    // The title word of a department code followed by the user name.
    static QString titleFor(const std::optional<QString> &userType, const QString &upperName);

    // The project download: role, projects, staff profiles, workers, then the
    // department list again. Runs once at a time; never throws.
    QCoro::Task<> loadProjects();
    // "Tất cả" and the projects of the local table; never throws.
    QCoro::Task<> loadBoPhanList();
    // The report days of the local table; both chosen days move to the newest.
    QCoro::Task<> loadDateList();
    // The department list, then the date list.
    QCoro::Task<> loadInitialData();
    // Reads the stored department code and shows it.
    void loadUserType();
    // The reports of the chosen days and department; never throws.
    QCoro::Task<> loadTaskHistoryData();

    // Preference: when the last complete history download ended (ms since the epoch).
    static constexpr auto LastHistorySyncKey = "lastHistorySync";
    // The eight-step history download; runs once at a time; never throws.
    QCoro::Task<> loadHistory();
    // Waits a second, then starts the history download when it is due.
    QCoro::Task<> checkAndLoadHistory();
    // The user type is known and the last download is more than an hour old.
    bool shouldLoadHistory() const;
    // The time-sheet request's limit (tests shorten it).
    void setTimesheetTimeout(std::chrono::milliseconds timeout) { m_timesheetTimeout = timeout; }

    // The three pies' chart keys.
    static constexpr auto PhanLoaiChartKey = "phanLoaiChart";
    static constexpr auto IssueResolutionChartKey = "issueResolutionChart";
    static constexpr auto IssueTypeChartKey = "issueTypeChart";
    // The pie shown under a chart key, or nullptr when none is.
    vx::ui::CategoryPieCard *chart(const QString &key) const;
    QList<vx::ui::CategoryPieCard *> pieCards() const;
    // The statistics rows and their figures.
    QList<QVariantMap> statisticsRows() const { return m_statRows; }
    vx::ReportFigures figures() const { return vx::ReportFigures(m_statRows); }
    // The figure cards' values, in order; the summary line ("" while absent).
    QStringList cardValues() const;
    QString summaryLine() const;
    QWidget *recentIssuesCard() const { return m_issuesCard; }

    // "Xuất": the PDF of the figures and the workbook of the chosen days and
    // department, handed to the share sheet together; never throws.
    QCoro::Task<> exportReport();
    // The pie under a chart key drawn at three times its size, as PNG;
    // nothing when there is no such pie on the screen.
    std::optional<QByteArray> captureChart(const QString &key) const;

    void showError(const QString &text);
    void showSuccess(const QString &text);

    // What the screen holds now.
    QString title() const;
    QString username() const { return m_username; }
    QString statusLine() const { return m_statusLine; }
    bool isProjectBusy() const { return m_projectBusy; }
    bool isHistoryBusy() const { return m_historyBusy; }
    std::optional<QString> userType() const { return m_userType; }
    QStringList departmentList() const { return m_departments; }
    std::optional<QString> chosenDepartment() const { return m_department; }
    QStringList dateList() const { return m_dates; }
    std::optional<QString> startDate() const { return m_startDate; }
    std::optional<QString> endDate() const { return m_endDate; }

    // The widgets a user works with.
    QAbstractButton *barButton(const QString &label) const { return m_buttons.value(label); }
    QStringList barLabels(int row) const;
    vx::ui::SearchableDropdown *departmentDropdown() const { return m_departmentBox; }
    QComboBox *startDateBox() const { return m_startBox; }
    QComboBox *endDateBox() const { return m_endBox; }
    QLabel *statusLabel() const { return m_statusLabel; }

    void pickStartDate(const QString &day);
    void pickEndDate(const QString &day);
    void pickDepartment(const QString &department);

Q_SIGNALS:
    void statusLineChanged(const QString &text);
    void statisticsChanged();
    void summaryChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startOpeningSequence();
    void rebuild();
    void setStatusLine(const QString &text);
    QWidget *buildButtonBar();
    QWidget *buildCompactButton(const QString &label, vx::manager::Glyph glyph,
        const QColor &colour, std::function<void()> action);
    void updateButtons();
    void fillDateBox(QComboBox *box, const std::optional<QString> &chosen);
    void onUsernameChanged();

    void exportToPdf();
    // Starts loadTaskHistoryData without waiting for it.
    void reloadStatistics();
    // The history run's time stamp: written whether or not the dashboard
    // still exists, so it needs none.
    static void updateLastSyncTime();
    void rebuildStatistics();
    void refreshSummary();
    QCoro::Task<> querySummary(int generation);
    QWidget *buildStatCard(const QString &title, const QString &value, vx::manager::Glyph glyph);
    QWidget *buildPieChart(const QString &title, const QList<vx::CategoryEntry> &entries);
    QWidget *buildRecentIssuesList();

    template <class Page, class... Args> void open(Args &&...args);

    bool m_opened = false;
    bool m_projectBusy = false;
    bool m_historyBusy = false;
    QString m_statusLine;
    std::optional<QString> m_userType;
    QStringList m_departments;
    std::optional<QString> m_department;
    QStringList m_dates;
    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    QString m_baseUrl;
    QString m_username;
    QList<QVariantMap> m_statRows;
    std::chrono::milliseconds m_timesheetTimeout;
    int m_summaryGeneration = 0;

    vx::ui::PageHeader *m_header = nullptr;
    QLabel *m_statusLabel = nullptr;
    QComboBox *m_startBox = nullptr;
    QComboBox *m_endBox = nullptr;
    vx::ui::SearchableDropdown *m_departmentBox = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    QLabel *m_summaryLabel = nullptr;
    QWidget *m_statistics = nullptr;
    QWidget *m_issuesCard = nullptr;
    QStringList m_cardValues;
    QList<QStringList> m_rows;
};
