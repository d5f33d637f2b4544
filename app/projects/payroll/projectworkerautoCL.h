#pragma once

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "projects/payroll/summary_rules.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vx::ui {
class BusyOverlay;
class DayCalendar;
class PageHeader;
class SearchPickBox;
}

// The monthly attendance summary with its all-projects mode; `username` is
// the account whose projects it downloads. It opens on "Tất cả", whatever
// project it is given.
class ProjectWorkerAutoCL final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerAutoCL(QString project, QString username, QWidget *parent = nullptr);
    ~ProjectWorkerAutoCL() override;
    QString project() const { return m_project; }
    QString username() const { return m_username; }

    // State, for tests and the hosting code.
    bool isLoading() const { return m_isLoading; }
    bool isInitialized() const { return m_initialized; }
    QString selectedProject() const { return m_selectedProject; }
    QString selectedMonth() const { return m_rules.selectedMonth; }
    QStringList projectList() const { return m_projectList; }
    QStringList monthList() const { return m_monthList; }
    const QList<vx::payroll::DailyRow> &attendanceData() const { return m_rules.attendanceData; }
    QHash<QString, QString> staffNames() const { return m_staffNames; }
    const vx::payroll::SummaryRules &rules() const { return m_rules; }
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }
    QVariantMap syncStats() const { return m_syncStats; }

    void selectProject(const QString &project);
    void selectMonth(const QString &month);

    QCoro::Task<> loadAttendanceData();
    QCoro::Task<> exportExcel();
    QCoro::Task<> exportExcelAllProjects();
    QCoro::Task<> exportPdf();
    QCoro::Task<> selectPeriodAndExport();
    QCoro::Task<> generateAutomaticLeave();
    QCoro::Task<> syncChamCongCNThang(bool silent = false);
    QCoro::Task<QList<vx::payroll::DailyRow>> loadProjectAttendanceData(QString project);
    QCoro::Task<QStringList> getAllProjectsWithData();
    // Opens the monthly payroll table for the current choice.
    void openMonthlyTable();
    // After a download replaced the payroll rows: its time and the figures.
    QCoro::Task<> afterSync();

    // The range picker's preset for a month: its first day and 30 days later.
    static std::optional<QPair<QDate, QDate>> rangePreset(const QString &month);

    // Pauses of the all-projects runs.
    int sheetPauseMs = 100;
    int pdfPauseMs = 500;

Q_SIGNALS:
    void initialized();
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<> initializeData();
    QCoro::Task<> checkAndAutoSync();
    QCoro::Task<> updateSyncStats();
    QCoro::Task<> loadStaffNames(QStringList codes);
    // The load; false when it failed (the previous rows or names stay).
    QCoro::Task<bool> loadAttendance();
    // The all-projects sheet's load of one project: throws when it failed.
    QCoro::Task<> loadOneProject(QString project);
    QCoro::Task<QList<QVariantMap>> queryRows(QString project);
    void didChangeDependencies();
    void buildLayout();
    void refresh();
    void rebuildSections();
    void setLoading(bool on);

    QString m_project;
    QString m_username;
    bool m_isLoading = false;
    bool m_initialized = false;
    bool m_shownOnce = false;
    vx::payroll::SummaryRules m_rules;
    QStringList m_projectList;
    QString m_selectedProject;
    QHash<QString, QString> m_staffNames;
    QStringList m_monthList;
    std::optional<QDateTime> m_lastSyncTime;
    QVariantMap m_syncStats;

    vx::ui::PageHeader *m_header = nullptr;
    vx::ui::SearchPickBox *m_projectBox = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_bodyStack = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
    QLabel *m_stats[4] = {};
    QStackedWidget *m_viewStack = nullptr;
    QWidget *m_sections = nullptr;
    QVBoxLayout *m_sectionsLayout = nullptr;
};

namespace vx::payroll {

// Picks a range of days on two calendars, the start on the left and the end
// on the right, between a first and a last day; "Lưu" confirms.
class PayrollRangeDialog final : public QDialog {
    Q_OBJECT
public:
    PayrollRangeDialog(QDate first, QDate last, std::optional<QPair<QDate, QDate>> preset,
        QWidget *parent = nullptr);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }
    vx::ui::DayCalendar *startCalendar() const { return m_startCalendar; }
    vx::ui::DayCalendar *endCalendar() const { return m_endCalendar; }
    void setStart(QDate day);
    void setEnd(QDate day);

private:
    void sync();
    vx::ui::DayCalendar *m_startCalendar;
    vx::ui::DayCalendar *m_endCalendar;
    QLabel *m_summary;
    QPushButton *m_save;
    QDate m_start;
    QDate m_end;
};

} // namespace vx::payroll
