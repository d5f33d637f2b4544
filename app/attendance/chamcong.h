/*
 * Declares the check-in screen as one widget that owns its state, its child widgets and the
 * coroutines that load and submit. The inline accessors read that state without changing it, while
 * the operations and the private helpers are where it can change. The operations that wait return
 * a QCoro task, so control goes back to the event loop while a request is pending. Outside code
 * can follow progress through the two signals and the counters of loads, automatic check-ins and
 * submissions.
 */
#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "attendance/chamcong_logic.h"
#include "platform/file_picker.h"
// Complete here: the inline accessor converts the QPointer.
#include "session/location_provider.h"

// Forward declarations are enough for these widgets, since the class holds them by pointer and the
// inline accessors never look inside one.
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class BusyRing;
class ConfettiWidget;
class ElidedLabel;
class NetworkImage;
class PageHeader;
class VideoView;
} // namespace vx::ui

// The employee check-in screen, for the session's current-user map (which
// may be absent). It is built inside a LocationScope, whose provider serves
// it and the pages it opens. It finds the user's role, approver and nearest
// attendance point, records check-ins and check-outs on the backend and
// shows the user's history.
class ChamCongScreen final : public QWidget {
    Q_OBJECT
public:
    using ChamCongModel = vx::data::ChamCongModel;
    using ChamCongLSModel = vx::data::ChamCongLSModel;

    explicit ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent = nullptr);
    ~ChamCongScreen() override;

    // The reference points into the screen. Code that may outlive the screen, or that waits in a
    // coroutine, needs its own copy.
    const std::optional<QJsonObject> &userData() const { return m_userData; }
    // The provider found when the screen was built; null outside a scope.
    LocationProvider *locationProvider() const { return m_location; }

    // State.
    QString username() const { return m_username; }
    // Strings are returned by value; Qt shares the text between copies, so this stays cheap.
    QString role() const { return m_role; }
    QString approver() const { return m_approver; }
    const QList<ChamCongModel> &points() const { return m_points; }
    // Returned as a copy. An empty optional means no nearest point is held, so test it before
    // reading the value.
    std::optional<ChamCongModel> nearestPoint() const { return m_nearest; }
    // Empty means no distance is known, which differs from a distance of 0.
    std::optional<double> distance() const { return m_distance; }
    // The answer comes from the RangeWatch object and is not worked out from m_distance here, so
    // the two have to be kept in step by whoever updates them.
    bool inRange() const { return m_range.inRange(); }
    bool busy() const { return m_busy; }
    QString statusMessage() const { return m_status; }
    bool abnormalMode() const { return m_abnormal; }
    std::optional<QString> startPhotoUrl() const { return m_startPhotoUrl; }
    std::optional<QString> endPhotoUrl() const { return m_endPhotoUrl; }
    const QList<ChamCongLSModel> &checkIns() const { return m_checkIns; }
    const QStringList &monthOptions() const { return m_months; }
    std::optional<QString> selectedMonth() const { return m_selectedMonth; }
    const QList<ChamCongLSModel> &shownCheckIns() const { return m_shown; }
    // Derived from a count, not a flag. With two loads overlapping the count is 2, and after one
    // ends it is 1, so this still answers true.
    bool historyLoading() const { return m_historyLoads > 0; }
    bool videoReady() const { return m_videoReady; }
    bool userInfoDone() const { return m_userInfoDone; }
    int historyLoadsStarted() const { return m_historyLoadsStarted; }
    int autoCheckInsStarted() const { return m_autoStarts; }
    int submissionsFinished() const { return m_submissionsFinished; }
    vx::ui::ConfettiWidget *confetti() const { return m_confetti; }

    // Operations (the buttons and the pull-down run them).
    QCoro::Task<> _loadUserRole();
    // A QCoro task starts running at the call, not when it is awaited. A caller that drops the
    // task therefore still sets the work going.
    QCoro::Task<> _loadUserInfo();
    QCoro::Task<> _loadCheckInLocations();
    QCoro::Task<> _fetchCheckInLocationsFromServer();
    QCoro::Task<> _findNearestCheckInLocation(bool checkForAuto = false);
    QCoro::Task<> _checkForAutoCheckIn();
    // The text is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference could dangle after the first suspension.
    QCoro::Task<> _submitCheckIn(QString half, bool autoCheckIn = false);
    // `syncAfter` false: the reload that a team sync asked for, which does
    // not sync again.
    QCoro::Task<> _loadPreviousCheckIns(bool syncAfter = true);
    void _generateAvailableMonths();
    void _filterCheckInsByMonth();
    QCoro::Task<> _syncTeamCheckInsIfNeeded();
    void _viewAllCheckIns();
    void _showFullImage(const QString &address);
    void setAbnormalMode(bool on);
    void selectMonth(const QString &month);
    void refresh(); // "Làm mới"

Q_SIGNALS:
    void openingLoadsFinished();
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Sees events of just those objects on which the filter was installed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> runOpeningLoads();
    QCoro::Task<> refreshChain();
    // The result can be empty, so a caller must handle having no picture.
    QCoro::Task<std::optional<vx::platform::PickedImage>> _capturePhoto();
    void initVideo();
    void buildLayout();
    void redraw();
    void redrawHistory();
    void setStatus(const QString &text);
    QWidget *historyRow(const ChamCongLSModel &record);

    std::optional<QJsonObject> m_userData;
    // A QPointer turns null by itself if the provider is destroyed, so locationProvider() can
    // start to answer null later in the screen's life.
    QPointer<LocationProvider> m_location;

    QString m_username;
    QString m_role;
    QString m_approver;
    QString m_roleLoadedFor;
    // Separate from the list, because an empty m_points alone cannot tell a load that found
    // nothing from one that has not run.
    bool m_pointsLoaded = false;
    QString m_pointsLoadedFor;
    QList<ChamCongModel> m_points;
    std::optional<ChamCongModel> m_nearest;
    std::optional<double> m_distance;
    vx::attendance::RangeWatch m_range;
    bool m_busy = false;
    bool m_submitting = false; // sending, from the busy step on
    bool m_claimed = false;    // a submission is under way, photo included
    bool m_searching = false;
    QString m_status;
    bool m_abnormal = false;
    std::optional<QString> m_startPhotoUrl, m_endPhotoUrl;

    QList<ChamCongLSModel> m_checkIns;
    QStringList m_months;
    std::optional<QString> m_selectedMonth;
    // A list of its own beside m_checkIns, so narrowing what is shown need not lose the full
    // history.
    QList<ChamCongLSModel> m_shown;
    // Must go up and down in pairs: a missed decrement would leave historyLoading() true for good.
    int m_historyLoads = 0;
    int m_historyLoadsStarted = 0;
    bool m_videoReady = false;
    bool m_opened = false;
    bool m_openingLoadsRunning = false;
    bool m_userInfoDone = false;
    int m_autoStarts = 0;
    int m_submissionsFinished = 0;

    // Widgets.
    vx::ui::VideoView *m_video = nullptr;
    // These pointers start null, so code that may run before the widgets exist has to allow for
    // that.
    vx::platform::MediaPlayer *m_player = nullptr;
    QScrollArea *m_scroll = nullptr;
    vx::ui::PageHeader *m_header = nullptr;
    vx::ui::ConfettiWidget *m_confetti = nullptr;
    QLabel *m_userName = nullptr;
    vx::ui::ElidedLabel *m_address = nullptr;
    QPushButton *m_refresh = nullptr;
    vx::ui::BusyRing *m_busyRing = nullptr;
    QWidget *m_pointCard = nullptr;
    QLabel *m_pointIcon = nullptr;
    QLabel *m_pointName = nullptr;
    QLabel *m_pointKind = nullptr;
    QLabel *m_pointDistance = nullptr;
    QLabel *m_pointStatus = nullptr;
    QWidget *m_statusCard = nullptr;
    QLabel *m_statusAlone = nullptr;
    QCheckBox *m_abnormalSwitch = nullptr;
    QPushButton *m_hub = nullptr;
    QPushButton *m_checkIn = nullptr;
    QPushButton *m_checkOut = nullptr;
    QWidget *m_photoCard = nullptr;
    vx::ui::NetworkImage *m_startPhoto = nullptr;
    vx::ui::NetworkImage *m_endPhoto = nullptr;
    QComboBox *m_monthBox = nullptr;
    QPushButton *m_reload = nullptr;
    vx::ui::BusyRing *m_historyRing = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_viewAll = nullptr;
};
