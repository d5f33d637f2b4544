/*
 * Declares a screen widget that holds one selection of project and month, the rows and worker
 * names loaded for it, and the widgets that show them. Picks change the selection and start a
 * load, whose results the read-only getters expose. The exports and the leave step work on that
 * same state.
 */
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "projects/payroll/summary_rules.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vx::ui {
class BusyOverlay;
class PageHeader;
class SearchPickBox;
}

// The monthly summary of one project (the empty text: none chosen);
// `username` goes on to its allowance and automatic-leave screens.
class ProjectWorkerAuto final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerAuto(QString project, QString username, QWidget *parent = nullptr);
    ~ProjectWorkerAuto() override;

    QString project() const { return m_selectedProject; }
    QString username() const { return m_username; }

    QCoro::Task<> initializeData();
    QCoro::Task<> loadAttendanceData();
    QCoro::Task<> exportExcel();
    QCoro::Task<> exportPdf();
    // Either export of the shown month, busy while it runs.
    QCoro::Task<> exportReport(bool asPdf);
    QCoro::Task<> generateAutomaticLeave();
    void openAllowances();
    // A pick in the app bar: the new selection, then a load not waited for.
    void pickProject(const QString &project);
    void pickMonth(const QString &month);

    static QString automaticLeaveText();

    // Both parts are needed: the counter covers whole operations, the flag covers a load started
    // by a pick, which raises no count.
    bool isLoading() const { return m_opBusy > 0 || m_loadBusy; }
    QStringList projectList() const { return m_projectList; }
    QStringList monthList() const { return m_monthList; }
    QString selectedMonth() const { return m_rules.selectedMonth; }
    // Refers to the member itself, so the next load that succeeds changes what the caller sees.
    const QList<vx::payroll::DailyRow> &attendanceData() const { return m_rules.attendanceData; }
    const QHash<QString, QString> &staffNames() const { return m_staffNames; }
    QWidget *sectionsHolder() const { return m_sections; }
    vx::ui::SearchPickBox *projectPicker() const { return m_projectBox; }

private:
    void setBusy(bool on);
    void refresh();
    void rebuildSections();
    void snackFailure(const QString &text);
    QString currentMonthKey() const;

    QString m_selectedProject;
    QString m_username;
    QStringList m_projectList;
    QStringList m_monthList;
    QHash<QString, QString> m_staffNames;
    // Holds the selected month together with the rows, so the section builders and exports get
    // both as one object.
    vx::payroll::SummaryRules m_rules;
    int m_opBusy = 0;
    bool m_loadBusy = false;
    // Goes up by one with each load; the load whose number still equals it is the newest.
    quint64 m_loadTicket = 0;
    // Goes from false to true at the first pick and is not reset.
    bool m_monthPicked = false;

    vx::ui::PageHeader *m_header = nullptr;
    vx::ui::SearchPickBox *m_projectBox = nullptr;
    QComboBox *m_monthBox = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_sections = nullptr;
    QVBoxLayout *m_sectionList = nullptr;
    QWidget *m_busyHolder = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
};
