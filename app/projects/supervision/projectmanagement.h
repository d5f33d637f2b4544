#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "projects/card_list.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

namespace vx::supervision {

// The workers of the selected project, painted: as a list of cards with a
// status and a report button each, or as a grid of tiles coloured by status.
class WorkerBoardView final : public vx::projects::PaintedRowsView {
public:
    struct Face {
        QString badge; // the position in capitals, or "NA"
        QString name;
        QString code; // "Mã NV: …"
        QString statusLine; // "<status> từ dd/MM/yy bởi <support>", empty without a record
        QString tileStatus; // the status, "Đang làm việc" without a record
        QColor colour; // the grid's status colour
    };
    WorkerBoardView(bool grid, std::function<int()> columns, QWidget *parent = nullptr);
    void setWorkers(const QList<QVariantMap> &workers);
    bool isGrid() const { return m_grid; }
    const QList<Face> &faces() const { return m_faces; }
    int columns() const { return m_grid ? m_columns() : 1; }
    // Where worker `worker` is drawn, and its buttons "status" and "report" in the list.
    QRect workerRect(int worker) const;
    QRect buttonRect(int worker, const QString &button) const;
    // The worker a tap on `row` at `area` names, -1 for none.
    int workerOf(int row, const QString &area) const;
    void relayout();

    static constexpr int GridGap = 8;

protected:
    // The columns follow the window: lay out again whenever the view's size or visibility changes.
    void resizeEvent(QResizeEvent *event) override
    {
        PaintedRowsView::resizeEvent(event);
        relayout();
    }
    void showEvent(QShowEvent *event) override
    {
        PaintedRowsView::showEvent(event);
        relayout();
    }

private:
    int rowHeightAt(int width) const;
    QRect tileRect(const QRect &row, int column) const;
    void paintCard(QPainter &p, const Face &face, const QRect &rect) const;
    void paintTile(QPainter &p, const Face &face, const QRect &rect) const;

    bool m_grid;
    std::function<int()> m_columns;
    QList<Face> m_faces;
    int m_shownColumns = -1;
};

} // namespace vx::supervision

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
    // The painted workers, while shown.
    vx::supervision::WorkerBoardView *workerView() const { return m_workerView; }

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
    QPointer<vx::supervision::WorkerBoardView> m_workerView;
};
