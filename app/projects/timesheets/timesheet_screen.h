#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "projects/timesheets/timesheet_state.h"

class QBoxLayout;
class QComboBox;
class QDialog;
class QResizeEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class BusyOverlay;
class PageHeader;
class SearchPickBox;
} // namespace vx::ui

namespace vx::timesheets {

class TimesheetGridModel;
class TimesheetGridView;

// What the four time-sheet screens share: the title bar with its selectors,
// the toolbar, the value tabs over the grid, the busy display, and the
// opening load, the month loads and the download. Each screen is a thin
// subclass that fixes its kind and its argument.
class TimesheetScreen : public QWidget {
    Q_OBJECT
public:
    ~TimesheetScreen() override;

    TimesheetState &state() { return m_state; }
    const TimesheetState &state() const { return m_state; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QDateTime> lastSyncTime() const { return m_lastSyncTime; }
    // ProjectWorker2: whether the opening has completed / failed.
    bool isDataLoaded() const { return m_isDataLoaded; }
    QString failureText() const { return m_failureText; }
    bool isOpened() const { return m_opened; }

    // The value tabs: label and the column each shows.
    struct Tab {
        QString label;
        Col kind;
    };
    static QList<Tab> tabsOf(Screen screen);

    // Operations of the screen (public for the screens' own tests).
    QCoro::Task<> initializeData();
    QCoro::Task<> loadAttendanceData();
    QCoro::Task<> loadStaffNames(QStringList codes);
    QCoro::Task<> loadAllProjectsData();
    QCoro::Task<> syncDataFromServer();
    QCoro::Task<> loadLastSyncTime();
    QCoro::Task<> loadStaffColors();
    QCoro::Task<> saveStaffColors();

    // The writes of the toolbar (one at a time: a second press while one
    // runs is ignored).
    QCoro::Task<> saveChanges();
    QCoro::Task<> saveChangesIndividually();
    // Runs one of the write actions with every write button held from the
    // press to its end; a press while one runs does nothing.
    QCoro::Task<> runHeld(QCoro::Task<> (TimesheetScreen::*action)());
    QList<QWidget *> writeButtons() const;
    QCoro::Task<> copyFromYesterday();
    QCoro::Task<> addNewEmployee();
    QCoro::Task<> addPreviousEmployees();
    QCoro::Task<> deleteEmployee();
    bool isSaving() const { return m_saving; }

    // The colour picker over the grid (ProjectWorker, ProjectWorkerAdmin).
    void openColorPicker(const QString &maNV);
    QWidget *colorPicker() const { return m_picker; }
    std::optional<QString> selectedStaffForColor() const { return m_selectedStaffForColor; }

    void selectDepartment(const QString &department);
    void selectMonth(const QString &month);
    void selectTab(int index);

    ui::PageHeader *header() const { return m_header; }
    QTabBar *tabBar() const { return m_tabs; }
    // The grid of the chosen tab (in AllProjectsView one grid of every project).
    QList<TimesheetGridView *> gridViews() const { return m_views; }
    QPushButton *button(const QString &objectName) const;

Q_SIGNALS:
    // The opening load ended (whatever its outcome).
    void opened();
    // A download ended (whatever its outcome).
    void synced();
    void staffTapped(const QString &maNV);

protected:
    TimesheetScreen(Screen screen, std::optional<QString> department, QWidget *parent);
    // Starts the opening sequence (after the subclass has set its name).
    void start();

private:
    void buildTitleBar();
    void buildBody();
    QWidget *buildToolbar();
    void setLoading(bool loading);
    void refreshMarks();
    void rebuildGrid();
    void showAllProjects();
    void fillSelectors();
    void showNotice(const QString &text, bool error);
    void debugLog(const QString &text) const;
    void openAllProjects();
    void openMonthlySummary();
    void showPaletteInfo();
    QCoro::Task<> openWorker2();
    QString sourceAccount() const;
    void wireWriteActions();
    void buildColorPicker();
    void placeColorPicker();
    void closeColorPicker();
    void markSelected(std::optional<QRgb> color);
    // Shows the dialog over the screen and waits for its result code.
    QCoro::Task<int> runDialog(QDialog *dialog);
    QDialog *openSavingDialog();
    QCoro::Task<bool> askIndividualSave();
    void reloadAfterWrite();
    void resizeEvent(QResizeEvent *event) override;

    TimesheetState m_state;
    bool m_isLoading = false;
    bool m_isDataLoaded = false;
    bool m_opened = false;
    QString m_failureText;
    std::optional<QDateTime> m_lastSyncTime;
    Col m_kind = Col::CongThuongChu;
    QString m_preferredProject;

    ui::PageHeader *m_header = nullptr;
    QBoxLayout *m_pageBody = nullptr;
    ui::SearchPickBox *m_projectBox = nullptr;
    QComboBox *m_projectCombo = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QToolButton *m_saveIcon = nullptr;
    QStackedWidget *m_phases = nullptr; // ProjectWorker2: waiting, failed, running
    QLabel *m_failureLabel = nullptr;
    QWidget *m_body = nullptr;
    QStackedWidget *m_bodyStack = nullptr;
    ui::BusyOverlay *m_overlay = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_gridStack = nullptr;
    QStackedWidget *m_allStack = nullptr; // AllProjectsView: the grid, or the empty month
    QLabel *m_emptyMonth = nullptr;
    QLabel *m_unsavedLabel = nullptr;
    QList<QPushButton *> m_saveButtons;
    TimesheetGridModel *m_model = nullptr;
    QList<TimesheetGridView *> m_views;
    bool m_saving = false;
    QWidget *m_picker = nullptr;
    QLabel *m_pickerTitle = nullptr;
    std::optional<QString> m_selectedStaffForColor;
};

} // namespace vx::timesheets
