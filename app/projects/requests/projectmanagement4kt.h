#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <tuple>

#include "data/models/requests_models.h"
#include "platform/file_picker.h"
#include "projects/card_list.h"
#include "projects/requests/worker_tasks.h"
#include "ui/write_guard.h"

class QLabel;
class QTabBar;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class BottomSheet;
class ElidedLabel;
class PageHeader;
} // namespace vx::ui

namespace vx::requests {

// The worker's jobs, painted: a coloured band per section and a card per job
// with its date and status chips and one action button (start, finish or
// details) drawn as a hit area.
class WorkerTaskView final : public vx::projects::PaintedRowsView {
public:
    enum Action { Start, Finish, Details };
    struct Row {
        bool heading = false;
        QString title; // the band's "Đang làm (1)", or the card's description
        QColor colour; // the band's or the status chip's colour
        int icon = 0; // the band's icon
        BriskoCongViecModel job;
        QString date; // "15/5/2024"
        QString area; // empty: no area line
        QString site;
        QString time; // "08:00 - 10:00"
        QString status;
        QColor background;
        Action action = Details;
        QString actionText;
    };
    explicit WorkerTaskView(QWidget *parent = nullptr);
    void setRows(QList<Row> rows);
    const QList<Row> &shownRows() const { return m_rows; }
    QRect actionRect(int row) const { return areaRect(row, QStringLiteral("action")); }
    QRect cardRect(int row) const { return areaRect(row, QStringLiteral("card")); }

private:
    int heightOf(int row, int width) const;
    void paintRowAt(QPainter &p, int row, const QRect &rect) const;
    QRect actionRectIn(const Row &row, const QRect &card) const;

    QList<Row> m_rows;
};

} // namespace vx::requests

// The dashboard of a cleaning-service worker: the jobs assigned to the user,
// today's by status and the coming ones by day, started with the site's QR
// code and a photo, finished with a photo and a rating. It reads the local
// tables only; each start and finish is posted first and written locally
// once the backend accepted it.
class WorkerDashboard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int TopBarHeight = 70;
    enum Tab { TodayTab = 0, UpcomingTab = 1 };

    explicit WorkerDashboard(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString username() const { return m_username; }
    const std::optional<BriskoTaiKhoanModel> &profile() const { return m_profile; }
    const QList<BriskoCongViecModel> &jobs() const { return m_jobs; }
    const QHash<QString, BriskoYeuCauModel> &requestMap() const { return m_requests; }
    int avatarNumber() const { return m_avatar; }
    int currentTab() const { return m_tab; }
    void setCurrentTab(int tab);

    // The lists as drawn now, against the clock.
    QList<vx::requests::WorkerStatusGroup> getGroupedTodayTasks() const;
    QList<BriskoCongViecModel> getUpcomingTasks() const;

    vx::ui::PageHeader *header() const { return m_header; }
    QToolButton *refreshButton() const { return m_refresh; }
    // The painted task list of the shown tab, while it has jobs.
    vx::requests::WorkerTaskView *taskList() const { return m_taskView; }

    // One start or finish at a time: every card's and sheet's start and
    // finish button is held from the press to the end of its write.
    QCoro::Task<> startTask(BriskoCongViecModel job);
    QCoro::Task<> finishTask(BriskoCongViecModel job);
    bool jobActionHeld() const;
    // The job's sheet, or the notice that its request is unknown (nullptr).
    vx::ui::BottomSheet *showTaskDetails(const BriskoCongViecModel &job);
    QCoro::Task<> reloadTasks();

Q_SIGNALS:
    // A load ended, whatever its outcome.
    void loaded();
    // A start or finish ended, whatever its outcome.
    void taskActionFinished();

private:
    vx::ui::WriteGuard holdJobActions() const;
    bool m_jobActionRunning = false;
    QCoro::Task<> loadUsername();
    QCoro::Task<> loadUserProfile();
    QCoro::Task<> loadWorkerTasks();
    QCoro::Task<QString> scanQRCode();
    // Keeps the photo as the before (kind "before") or after photo; false
    // when none was taken. Throws when the camera cannot be opened.
    QCoro::Task<bool> takePicture(QString kind);

    void rebuild();
    void updateProfileBar();
    QWidget *buildTodayTasksList();
    QWidget *buildUpcomingTasksList();
    // The task list over `sections` (title, colour, icon, jobs).
    QWidget *buildTaskList(const QList<std::tuple<QString, QColor, int, QList<BriskoCongViecModel>>> &sections);
    vx::requests::WorkerTaskView::Row taskRow(const BriskoCongViecModel &job) const;
    QWidget *buildEmptyState(int icon, const QString &text);
    const BriskoYeuCauModel *requestOf(const BriskoCongViecModel &job) const;
    void message(const QString &text, const QColor &colour, int milliseconds = 4000);

    QString m_username;
    std::optional<BriskoTaiKhoanModel> m_profile;
    bool m_loading = true;
    int m_avatar = 0;
    QList<BriskoCongViecModel> m_jobs;
    QHash<QString, BriskoYeuCauModel> m_requests;
    int m_tab = TodayTab;
    // The photos' files; a running upload holds its own handle.
    std::optional<vx::platform::PickedImage> m_beforePhoto;
    std::optional<vx::platform::PickedImage> m_afterPhoto;
    QDate m_drawnFor;

    vx::ui::PageHeader *m_header = nullptr;
    QLabel *m_avatarLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    vx::ui::ElidedLabel *m_roleLabel = nullptr;
    QToolButton *m_refresh = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_content;
    QPointer<vx::requests::WorkerTaskView> m_taskView;
    QTimer *m_dayTimer = nullptr;
};
