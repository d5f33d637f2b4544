#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/navigator.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class VideoView;
}

namespace vx::hotel {

// The hub's right-hand pane: one screen at a time, keyed by its kind. Asked
// for the kind it already shows, it keeps that screen with its state; another
// kind replaces (and deletes) it.
class PaneHost final : public QWidget {
    Q_OBJECT
public:
    explicit PaneHost(QWidget *parent = nullptr);

    void show(const QString &kind, const std::function<QWidget *()> &make);
    QWidget *current() const { return m_current; }
    QString kind() const { return m_kind; }

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_current;
    QString m_kind;
};

// A menu entry of the hub's sidebar.
struct MenuEntry {
    QString title;
    QString icon; // a glyph drawn on the tile
    QString routeKey;
};
const QList<MenuEntry> &hubMenu();

} // namespace vx::hotel

// The home screen of the hotel-supply module: header with the three download
// runs, the sidebar (video, welcome panel, menu) and the pane showing the
// chosen screen. Opening it starts the silent order download and the
// once-a-day check; runs still under way when it closes finish their
// database work and show nothing more.
class HSPage final : public QWidget {
    Q_OBJECT
public:
    explicit HSPage(std::optional<QJsonObject> userData, QWidget *parent = nullptr);
    ~HSPage() override;

    static constexpr auto VideoAsset = "qrc:/assets/appvideohotel.mp4";
    static constexpr auto PictureAsset = ":/assets/vidhcm.png";

    const std::optional<QJsonObject> &userData() const { return m_userData; }
    QString username() const { return m_username; }
    QString statusText() const { return m_status; }
    QString routeKey() const { return m_routeKey; }
    bool videoReady() const { return m_videoReady; }
    vx::hotel::PaneHost *pane() const { return m_pane; }
    // The progress dialog while a run holds it open.
    QWidget *progressDialog() const;

    void navigateToScreen(const QString &routeKey);
    void openScan();

    // The runs; each reports its own failures.
    QCoro::Task<> checkVersionAndSyncData();
    QCoro::Task<> checkVersionAndSyncKhoData();
    QCoro::Task<> syncKhuVucKhoChiTietData();
    QCoro::Task<> checkAndPerformDailySync();
    QCoro::Task<> syncDonHangAndChiTietOnEnter();
    QCoro::Task<> checkForUpdates();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The runs work through a guard: the hub may close while they wait.
    using Self = QPointer<HSPage>;
    static QCoro::Task<> ordersGroup(Self self, QString user);
    static QCoro::Task<> warehouseGroup(Self self);
    static QCoro::Task<> mapDetails(Self self);
    static QCoro::Task<> dailyCheck(Self self, QString user);
    static QCoro::Task<> onEnter(Self self, QString user);
    static QCoro::Task<> updateCheck(Self self);

    static void setStatus(const Self &self, const QString &text);
    static void notify(const Self &self, const QString &text, const QColor &colour, int ms);
    static vx::RouteHandle openProgress(const Self &self);
    static void closeProgress(const Self &self, vx::RouteHandle &route);

    void loadUserInfo();
    void initializeVideo();
    void playVibrationPattern();
    void buildLayout();
    QWidget *buildSidebar();
    QWidget *buildActionButton(const QString &icon, const QString &label,
        const QString &objectName, std::function<void()> action);
    QWidget *blankPanel();
    QWidget *comingSoonPanel(const QString &feature);
    void showInPane(const QString &kind, const std::function<QWidget *()> &make);
    void refresh();

    std::optional<QJsonObject> m_userData;
    QString m_username;
    QString m_status;
    QString m_routeKey;
    bool m_videoReady = false;
    QPointer<vx::platform::MediaPlayer> m_player;

    vx::hotel::PaneHost *m_pane = nullptr;
    QWidget *m_sidebar = nullptr;
    vx::ui::VideoView *m_video = nullptr;
    QLabel *m_picture = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_syncedAt = nullptr;
    QList<QPushButton *> m_menuButtons;

    QPointer<vx::Navigator> m_progressNav;
    vx::RouteHandle m_progress;
    QPointer<QLabel> m_progressStatus;
};
