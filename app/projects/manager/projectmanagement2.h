#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "projects/manager/manager_icons.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vx::ui {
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

    // Hooks of the history download and the statistics, which build on this screen.
    void checkAndLoadHistory();
    void loadHistory();
    void exportToPdf();
    void reloadStatistics();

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

    vx::ui::PageHeader *m_header = nullptr;
    QLabel *m_statusLabel = nullptr;
    QComboBox *m_startBox = nullptr;
    QComboBox *m_endBox = nullptr;
    vx::ui::SearchableDropdown *m_departmentBox = nullptr;
    QHash<QString, QAbstractButton *> m_buttons;
    QList<QStringList> m_rows;
};
