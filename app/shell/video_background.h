#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class VideoView;
}

// The muted, endlessly repeating video of the storage bucket behind a child
// view (the start-up indicator, the sign-in dialog). A blue gradient shows
// until the video has opened or failed; from then on the video area, black
// where there is no picture, under a 25 % black layer. Each background has
// its own player; the video is streamed anew every time, never stored. A
// background nobody sees holds no player: it is released when the background
// hides or is covered (the start-up page under the full-window sign-in
// dialog) and made again when it shows.
class VideoBackground final : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `child`, drawn on top of the video.
    explicit VideoBackground(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~VideoBackground() override;

    QWidget *child() const { return m_child; }
    bool isReady() const { return m_ready; }
    // Null until made, or when the video engine could not make one.
    vx::platform::MediaPlayer *player() const { return m_player; }
    // The video output bound to the player.
    vx::ui::VideoView *controller() const { return m_controller; }

    // "DocumentApp/appdesktop.mp4" under the storage bucket's address;
    // throws ConfigError when that setting is missing.
    static QUrl videoUrl();

    static constexpr qreal Dimming = 0.25;

    // Another window lies over the whole background (or no longer does).
    void setCovered(bool covered);

Q_SIGNALS:
    void readyChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initializeVideo();
    void onOpened();
    void onFailed(const QString &error);
    void becomeReady();
    void releasePlayer();
    void resumeIfSeen();

    QPointer<QWidget> m_child;
    vx::platform::MediaPlayer *m_player = nullptr;
    vx::ui::VideoView *m_controller = nullptr;
    bool m_ready = false;
    bool m_opened = false;
    // Set when a hide released the player: the next show makes a new one.
    bool m_released = false;
    bool m_covered = false;
};
