#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace vx::platform {
class MediaPlayer;
}

namespace vx::ui {

// Shows the picture of one player. Every video of the program is drawn by
// this widget: the frame covers the whole area keeping its aspect ratio
// (the excess is cropped, centred); where there is no picture it is black.
class VideoView final : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QWidget *parent = nullptr);

    void setPlayer(platform::MediaPlayer *player);
    platform::MediaPlayer *player() const { return m_player; }

    // A black layer of this opacity (0 to 1) over the picture.
    void setDimming(qreal opacity);
    qreal dimming() const { return m_dimming; }

    // With this on, the widget asks for the height that shows the whole
    // picture at its own aspect ratio across the full width.
    void setHeightFollowsVideo(bool on);

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Where a picture of `picture` size lands in `area`: scaled to cover it, centred.
    static QRect coverRect(const QSize &picture, const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<platform::MediaPlayer> m_player;
    QMetaObject::Connection m_frameConnection, m_sizeConnection;
    qreal m_dimming = 0;
    bool m_heightFollowsVideo = false;
};

// A player's progress as a thin bar: the played part blue, the part read
// ahead grey, the rest a pale track. Pressing or dragging along it seeks.
// Nothing is drawn while the duration is not known.
class VideoProgressBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int TrackHeight = 4;

    explicit VideoProgressBar(QWidget *parent = nullptr);

    void setPlayer(platform::MediaPlayer *player);

    // The position, in milliseconds, that a press at `x` asks for.
    qint64 positionAt(int x) const;
    // While dragging, the bar shows where the drag stands, not the player.
    bool isDragging() const { return m_dragging; }

    static const QColor PlayedColour;
    static const QColor BufferedColour;
    static const QColor TrackColour;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void seekTo(int x);

    QPointer<platform::MediaPlayer> m_player;
    QMetaObject::Connection m_progressConnection;
    bool m_dragging = false;
    qint64 m_dragPosition = 0;
};

} // namespace vx::ui
