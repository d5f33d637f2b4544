#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <memory>

#include "ui/write_guard.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace vx::ui {
class BusyOverlay;
class PageHeader;
class SearchPickBox;
}

namespace vx::payroll {
class PayrollGeneration;
class PayrollTableModel;
}

// The monthly payroll rows of one project (or "Tất cả") and month: review,
// edit until the cut-off, apply a rate to a whole project, save, generate,
// export and trace one worker's figures.
class ProjectWorkerAutoCLThang final : public QWidget {
    Q_OBJECT
public:
    ProjectWorkerAutoCLThang(
        QString project, QString username, QString month, QWidget *parent = nullptr);
    ~ProjectWorkerAutoCLThang() override;

    static const QStringList &editableFields();
    static const QStringList &applyToAllFields();
    // Editing of a month closes after 00:00 on day 8 of the next month
    // (that instant included); an unreadable month is closed.
    static bool editingOpen(const QString &month, const QDateTime &now);
    // A cell's shown text: "#,##0.##" en-US for the money and total columns.
    static QString displayText(const QString &key, const QVariant &value);

    // State, for the hosting code and tests.
    bool isLoading() const;
    bool canEdit() const { return m_canEdit; }
    bool isBatchRunning() const;
    bool isInitialized() const { return m_initialized; }
    QString selectedProject() const { return m_selectedProject; }
    QString selectedMonth() const { return m_selectedMonth; }
    // The project and month of the rows shown (what the last load read).
    QString loadedProject() const { return m_loadedProject; }
    QString loadedMonth() const { return m_loadedMonth; }
    QString username() const { return m_username; }
    QStringList projectList() const { return m_projectList; }
    QStringList monthList() const { return m_monthList; }
    const QList<QVariantMap> &monthlyData() const { return m_monthlyData; }
    QSet<QString> modifiedRows() const { return m_modifiedRows; }
    QString cellText(const QString &uid, const QString &field) const;
    bool hasCell(const QString &uid, const QString &field) const;
    QTableView *table() const { return m_table; }
    QString busyText() const;

    // What typing into a cell does (the editor calls it on every change of
    // its text or cursor).
    void cellChanged(const QString &uid, const QString &field, const QString &text);

    void selectProject(const QString &project);
    void selectMonth(const QString &month);

    QCoro::Task<> loadMonthlyData();
    // The same load; false when the rows could not be read (the old rows stay).
    QCoro::Task<bool> loadRows();
    QCoro::Task<> saveData();
    QCoro::Task<> applyValueToAllInBoPhan(QString project, QString field, double value);
    QCoro::Task<> exportToExcel();
    QCoro::Task<> exportExcelForAllProjects();
    QCoro::Task<> debugCalculationForStaff(QString maNV);
    QCoro::Task<> createAutoData();
    QCoro::Task<> createAutoDataForAllProjects();

    // Pause between the projects of the all-projects workbook.
    int workbookPauseMs = 300;

Q_SIGNALS:
    void initialized();
    void stateChanged();

private:
    // The toolbar's writing buttons (save, the generations, the workbooks)
    // are held together from a press to the end of what it started.
    bool writesHeld() const;
    // Ends by giving the buttons back, then the toolbar shows the screen's
    // state again (should the screen still be there).
    struct WritesHold {
        vx::ui::WriteGuard guard;
        QPointer<ProjectWorkerAutoCLThang> screen;
        ~WritesHold();
    };
    WritesHold holdWrites();
    QCoro::Task<> initializeData();
    void checkEditingPermission();
    QCoro::Task<> showApplyToAllPopup(QVariantMap row, QString field, QString text);
    void buildLayout();
    void refresh();
    void syncFromGeneration();
    void prepareGeneration();
    QWidget *buildButtons();
    QWidget *buildTablePage();
    void setLoading(bool on);

    friend class vx::payroll::PayrollTableModel;

    QString m_username;
    QString m_selectedProject;
    QString m_selectedMonth;
    QString m_loadedProject;
    QString m_loadedMonth;
    quint64 m_loadTicket = 0;
    bool m_isLoading = false;
    bool m_initialized = false;
    QStringList m_projectList;
    QStringList m_monthList;
    QList<QVariantMap> m_monthlyData;
    QHash<QString, QString> m_staffNames;
    bool m_canEdit = false;
    QHash<QString, QString> m_cells; // "<UID>_<field>" -> the editor's text
    QSet<QString> m_modifiedRows;
    QHash<QString, QDateTime> m_lastPromptTimes;
    bool m_isApplyingToAll = false;
    bool m_isBatchRunning = false;
    int m_batchIndex = 0;
    int m_batchTotal = 0;
    QString m_batchText;
    std::shared_ptr<vx::payroll::PayrollGeneration> m_generation;

    vx::ui::PageHeader *m_header = nullptr;
    vx::ui::SearchPickBox *m_projectBox = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_bodyStack = nullptr;
    vx::ui::BusyOverlay *m_overlay = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_auto = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_autoAll = nullptr;
    QPushButton *m_excelAll = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_heading = nullptr;
    QStackedWidget *m_dataStack = nullptr;
    QPushButton *m_createNew = nullptr;
    QTableView *m_table = nullptr;
    vx::payroll::PayrollTableModel *m_model = nullptr;
};
