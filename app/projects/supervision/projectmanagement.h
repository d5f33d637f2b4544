#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

// The site supervisor's project page (role "1"): the projects from the
// cached /projectgs/ reply, the selected project's workers with their latest
// staffing status, and the download of the supervisor's data.
//
// Each worker is the stafflist row with two entries added: "Ho_ten" (the
// profile's name, or "❓❓❓") and "vt_status" (the newest vthistory row of the
// worker at the project as a map, or an invalid QVariant).
class ProjectManagement final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectManagement(QWidget *parent = nullptr);
    ~ProjectManagement() override;

    QStringList projects() const { return m_projects; }
    std::optional<QString> selectedProject() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    bool isGrid() const { return m_grid; }
    const QList<QVariantMap> &workers() const { return m_workers; }
    QString username() const { return m_username; }
    // The counts line as shown; empty when none is shown.
    QString countsText() const;
    // 6 cards per row when the window is wider than high, else 3.
    int gridColumns() const;

    // The download of the supervisor's data (eleven steps). Returns at once
    // while one runs.
    QCoro::Task<> loadProjects();
    // At opening: the download when the last one is 7 or more days old,
    // otherwise the cached project list.
    QCoro::Task<> checkAndLoadProjects();
    QCoro::Task<> loadProjectsFromPrefs();
    // Turns a /projectgs/ body into the project list and default selection;
    // false (list and selection unchanged) when the body is not a JSON list.
    bool processProjectData(const QString &body);
    QCoro::Task<> loadStaffForProject(QString project);
    // As choosing the project in the drop-down.
    void selectProject(const QString &project);
    void setGrid(bool grid);
    // The grid's status change for one worker, after the choice.
    QCoro::Task<> quickStatusChange(QVariantMap worker, QString status);

    // The dialogs and pages opened from a worker or a button.
    void openQuickStatus(const QVariantMap &worker);
    void openStaffDetail(const QVariantMap &worker);
    void openStaffStatus(const QVariantMap &worker);
    void openTaskReport(const QVariantMap &worker);
    void openTopicReport();
    void openProjectUpdate();

Q_SIGNALS:
    // The opening's load (download or cache, then the workers) has ended.
    void initialised();
    void workersChanged();
    void busyChanged(bool busy);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class ProjectDownload;
    QCoro::Task<> initialise();
    QCoro::Task<> refreshCounts();
    QCoro::Task<> awaitDetailDialog(QPointer<QWidget> dialog);
    QCoro::Task<> awaitUpdatePage(QPointer<QWidget> page);
    void setBusy(bool busy);
    void updateTitle();
    void rebuild();
    QWidget *buildEmptyPanel();
    QWidget *buildWorkers();
    QWidget *buildListView();
    QWidget *buildGridView();
    void snack(const QString &text, std::optional<QColor> background = std::nullopt);

    std::optional<QString> m_selected;
    QStringList m_projects;
    bool m_busy = false;
    QList<QVariantMap> m_workers;
    bool m_grid = false;
    QString m_username;
    int m_activeCount = 0;
    int m_todayReports = 0;
    quint64 m_countsRun = 0;

    vx::ui::PageHeader *m_header = nullptr;
    QPushButton *m_gridButton = nullptr;
    QPushButton *m_updateButton = nullptr;
    QPushButton *m_topicButton = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QPointer<QLabel> m_countsLabel;
    QPointer<QWidget> m_gridView;
};
