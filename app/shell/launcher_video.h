#pragma once

#include <QWidget>

class QLabel;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class VideoView;
}

// The video section of the Work tab's launcher: the program's own short clip,
// muted and looping, across the full width at its own aspect ratio on black.
// Until it plays, and after any failure, a black box 200 pixels high with a
// white "⚡". The player is made with the widget and released with it, so the
// clip starts anew each time the launcher is built.
class LauncherVideo final : public QWidget {
    Q_OBJECT
public:
    explicit LauncherVideo(QWidget *parent = nullptr);
    ~LauncherVideo() override;

    static constexpr auto AssetUrl = "qrc:/assets/appvideogroup.mp4";
    static constexpr int PlaceholderHeight = 200;

    bool isReady() const { return m_ready; }
    // The picture is shown (ready, and the player reports itself initialised).
    bool showsVideo() const;
    // Null when the platform player could not be made.
    vx::platform::MediaPlayer *player() const { return m_player; }
    vx::ui::VideoView *view() const { return m_view; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void readyChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initializeVideo();
    void onInitialized();
    void onFailed(const QString &error);
    void setReady(bool ready);
    void refresh();

    vx::platform::MediaPlayer *m_player = nullptr;
    vx::ui::VideoView *m_view = nullptr;
    QLabel *m_placeholder = nullptr;
    bool m_ready = false;
};
