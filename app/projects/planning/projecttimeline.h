#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "data/models/reports_models.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace vx::ui {
class BusyRing;
}
namespace vx::planning {
class TimelineCanvas;
}

// The day timeline of task reports per project: one section per project with
// a lane of text reports and a lane of reports with a photo, each report a
// mark at its time coloured by its result. `username` (lower case) is whose
// report history it downloads (at most once an hour, or on demand).
class ProjectTimeline final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto LastSyncKey = "lastTimelineSync";
    static constexpr qint64 SyncMaxAgeMs = 3'600'000;
    static constexpr int NameColumn = 200;
    static constexpr int HeaderHeight = 60;
    static constexpr int TitleRowHeight = 48;
    static constexpr int LaneHeight = 40;
    static constexpr int CircleSize = 16;
    static constexpr int StarSize = 20;
    static constexpr int MarkTop = 12;

    explicit ProjectTimeline(QString username, QWidget *parent = nullptr);
    ~ProjectTimeline() override;
    QString username() const { return m_username; }

    // Pure rules of the screen.
    static bool isValidProject(const std::optional<QString> &boPhan);
    // "h:m[:s]" in hours; anything unreadable is 0.
    static double timeToPosition(const QString &gio);
    static bool shouldSync(qint64 nowMs, std::optional<qint64> lastSyncMs);
    // Left edge of a mark at `hours` in an hours area `width` wide.
    static double markLeft(double hours, double width);
    static QString resultText(const std::optional<QString> &ketQua);
    static QColor resultColor(const std::optional<QString> &ketQua);
    static bool hasImage(const vx::data::TaskHistoryModel &record);
    static QString zoomLabel(int zoomTenths);

    // State, for tests and the canvas.
    const QList<vx::data::TaskHistoryModel> &dayRecords() const { return m_dayRecords; }
    QStringList availableDates() const { return m_availableDates; }
    QStringList projectList() const { return m_projectList; }
    std::optional<QString> selectedDate() const { return m_selectedDate; }
    QString selectedProject() const { return m_selectedProject; }
    double zoom() const { return m_zoomTenths / 10.0; }
    int zoomTenths() const { return m_zoomTenths; }
    bool isSyncing() const { return m_syncing; }
    QString statusMessage() const { return m_statusMessage; }
    QStringList projectsForDisplay() const;
    QList<vx::data::TaskHistoryModel> projectRecords(const QString &project, bool withImages) const;
    bool isSelectedDateToday() const;
    // Width of the whole timeline (name column included) at the current zoom.
    double timelineWidth() const;
    vx::planning::TimelineCanvas *canvas() const { return m_canvas; }
    QScrollArea *scrollArea() const { return m_scroll; }

    QCoro::Task<> checkAndSync();
    QCoro::Task<> syncData();
    QCoro::Task<> loadAvailableDates();
    QCoro::Task<> loadTimelineData();
    void selectDate(const QString &date);
    void selectProject(const QString &project);
    void zoomIn();
    void zoomOut();
    void scrollToCurrentTime();
    // Opens the details dialog of a record; returns it (tests).
    QWidget *showRecordDetail(const vx::data::TaskHistoryModel &record);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void start();
    void redraw();
    void loadAvailableProjects();
    // The day's valid project names, without repeats, in code-unit order.
    QStringList validProjectNames() const;
    void showMessage(const QString &text, bool success);
    void setZoomTenths(int tenths);

    QString m_username;
    bool m_syncing = false;
    QString m_statusMessage;
    QList<vx::data::TaskHistoryModel> m_dayRecords;
    QStringList m_availableDates;
    QStringList m_projectList;
    std::optional<QString> m_selectedDate;
    QString m_selectedProject;
    int m_zoomTenths = 15;

    QToolButton *m_syncButton = nullptr;
    vx::ui::BusyRing *m_syncRing = nullptr;
    QLabel *m_banner = nullptr;
    QComboBox *m_dates = nullptr;
    QComboBox *m_projects = nullptr;
    QLabel *m_zoomLabel = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_emptyText = nullptr;
    QScrollArea *m_scroll = nullptr;
    vx::planning::TimelineCanvas *m_canvas = nullptr;
    bool m_filling = false;
    bool m_started = false;
};
