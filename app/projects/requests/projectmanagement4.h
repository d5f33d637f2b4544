#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "projects/requests/brisko_sync.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class SyncStepRunner;
class SyncStepsPanel;
} // namespace vx::ui

// The door of the cleaning work-request area (role "4" on the project tab,
// and the launcher's "VX Brisko"). Over a looping background video it
// downloads the user's accounts, jobs and requests in three steps, then puts
// the dashboard of the user's account role in the place of the page that
// holds it (the main screen itself when it is the project tab's content).
class ProjectManagement4 final : public QWidget {
    Q_OBJECT
public:
    static constexpr auto VideoUrl = "qrc:/assets/appvideobrisko.mp4";

    explicit ProjectManagement4(QWidget *parent = nullptr);
    ~ProjectManagement4() override;

    // Starts a download (the start and retry buttons do the same).
    void startSync();

    const vx::ui::SyncStepsPanel *panel() const { return m_panel; }
    const vx::ui::SyncStepRunner *runner() const { return m_runner; }
    QString roleText() const { return m_roleText; }
    bool isVideoReady() const { return m_videoReady; }
    vx::platform::MediaPlayer *player() const;
    QPushButton *startButton() const { return m_start; }
    QPushButton *continueButton() const { return m_continue; }
    QPushButton *retryButton() const { return m_retry; }
    QWidget *warningStrip() const { return m_warning; }

Q_SIGNALS:
    // The download ended (whatever its outcome) and the screen has updated.
    void syncFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> startSyncProcess();
    QCoro::Task<bool> performSync(QString username);
    void initializeVideo();
    void keepPlaying();
    void refresh();
    // Opens the dashboard of the role; false when the role names none.
    void routeByRole(const QString &role, bool automatic);
    void showMessage(const QString &text, const QColor &colour, int milliseconds);
    void showCriticalError(const QString &error);

    vx::ui::SyncStepRunner *m_runner;
    vx::ui::SyncStepsPanel *m_panel;
    QWidget *m_videoArea = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_warning = nullptr;
    QPointer<vx::platform::MediaPlayer> m_player;
    bool m_videoReady = false;
    bool m_startedByHand = false;
    QString m_roleText;
};
