/*
 * Draws a media player's picture and its progress, and turns mouse input on the bar into seeks.
 * Both widgets hold the player through a guarded pointer and read its frame, size and times afresh
 * when they need them; its signals only ask for a repaint or a new layout. During a drag the bar
 * keeps its own position, set by seekTo, and paints that instead of the player's.
 */
#include "ui/video_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/dialog_hold.h"
#include "platform/video.h"

namespace vx::ui {

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
{
    // Qt need not clear the background first, which holds only while paintEvent fills the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoView::setPlayer(platform::MediaPlayer *player)
{
    // Drops the former player's signals; on the first call the connections are empty and this does
    // nothing.
    disconnect(m_frameConnection);
    disconnect(m_sizeConnection);
    m_player = player;
    if (player) {
        m_frameConnection = connect(
            player, &platform::MediaPlayer::frameReady, this, qOverload<>(&QWidget::update));
        m_sizeConnection = connect(player, &platform::MediaPlayer::videoSizeChanged, this, [this] {
            if (m_heightFollowsVideo)
                updateGeometry();
        });
    }
    update();
}

void VideoView::setDimming(qreal opacity)
{
    m_dimming = qBound(0.0, opacity, 1.0);
    update();
}

void VideoView::setHeightFollowsVideo(bool on)
{
    m_heightFollowsVideo = on;
    QSizePolicy policy = sizePolicy();
    // Layouts ask for heightForWidth only when the size policy has this flag, so it must change
    // together with m_heightFollowsVideo.
    policy.setHeightForWidth(on);
    policy.setVerticalPolicy(on ? QSizePolicy::Preferred : QSizePolicy::Expanding);
    setSizePolicy(policy);
    updateGeometry();
}

bool VideoView::hasHeightForWidth() const
{
    return m_heightFollowsVideo;
}

int VideoView::heightForWidth(int width) const
{
    const QSize video = m_player ? m_player->videoSize() : QSize();
    if (!m_heightFollowsVideo || video.isEmpty())
        return QWidget::heightForWidth(width);
    // A 1920x1080 video in a width of 400 asks for a height of 225. The empty-size test above also
    // rules out a division by zero.
    return qRound(qreal(width) * video.height() / video.width());
}

QSize VideoView::sizeHint() const
{
    const QSize video = m_player ? m_player->videoSize() : QSize();
    return video.isEmpty() ? QSize(320, 180) : video;
}

QRect VideoView::coverRect(const QSize &picture, const QRect &area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // A 1920x1080 picture in a 300x300 area scales to 533x300 and starts at x = -116, so both
    // sides are cropped.
    const QSize scaled = picture.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    return QRect(area.x() + (area.width() - scaled.width()) / 2,
        area.y() + (area.height() - scaled.height()) / 2, scaled.width(), scaled.height());
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    const QImage frame = m_player ? m_player->currentFrame() : QImage();
    if (!frame.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawImage(coverRect(frame.size(), rect()), frame);
    }
    // Dims the black background too when there is no frame.
    if (m_dimming > 0)
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(m_dimming * 255)));
}

const QColor VideoProgressBar::PlayedColour(0x19, 0x76, 0xD2);
const QColor VideoProgressBar::BufferedColour(0x9E, 0x9E, 0x9E);
const QColor VideoProgressBar::TrackColour(255, 255, 255, 90);

VideoProgressBar::VideoProgressBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("videoProgressBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A taller strip than the track itself, so a finger-sized press lands on it.
    setFixedHeight(14);
}

QSize VideoProgressBar::sizeHint() const
{
    return { 160, 14 };
}

void VideoProgressBar::setPlayer(platform::MediaPlayer *player)
{
    disconnect(m_progressConnection);
    m_player = player;
    // A drag begun on the former player must not seek the new one.
    m_dragging = false;
    if (player)
        m_progressConnection = connect(player, &platform::MediaPlayer::progressChanged, this,
            qOverload<>(&QWidget::update));
    update();
}

qint64 VideoProgressBar::positionAt(int x) const
{
    const qint64 duration = m_player ? m_player->duration() : 0;
    if (duration <= 0 || width() <= 0)
        return 0;
    const double share = qBound(0.0, double(x) / width(), 1.0);
    // Adding 0.5 rounds to the nearest millisecond. A press at x = 50 on a bar 200 wide, with a
    // duration of 10000, gives 2500; an x beyond either end gives 0 or the full duration.
    return qint64(share * double(duration) + 0.5);
}

void VideoProgressBar::seekTo(int x)
{
    m_dragPosition = positionAt(x);
    if (m_player)
        m_player->seek(m_dragPosition);
    update();
}

void VideoProgressBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_player || m_player->duration() <= 0) {
        // Leaves the press to the parent widget, since there is nothing to seek in.
        event->ignore();
        return;
    }
    m_dragging = true;
    seekTo(event->position().toPoint().x());
    event->accept();
}

void VideoProgressBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const qint64 wanted = positionAt(event->position().toPoint().x());
    // Moves that map to the same millisecond, such as purely vertical ones, cause no further seek.
    if (wanted != m_dragPosition)
        seekTo(event->position().toPoint().x());
}

void VideoProgressBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    const qint64 wanted = positionAt(event->position().toPoint().x());
    // The press and the moves have already sought, so only a changed position needs another seek.
    // A cancelled release leaves the player at the last dragged position.
    if (wanted != m_dragPosition && !dialog_hold::isCancelledRelease(event))
        seekTo(event->position().toPoint().x());
    update();
}

void VideoProgressBar::paintEvent(QPaintEvent *)
{
    const qint64 duration = m_player ? m_player->duration() : 0;
    if (duration <= 0)
        return;
    QPainter painter(this);
    // The track lies along the bottom edge: with a height of 14 it covers y = 10 to 13, and the
    // strip above it only takes presses.
    const QRect track(0, height() - TrackHeight, width(), TrackHeight);
    auto upTo = [&](qint64 ms) {
        const double share = qBound(0.0, double(ms) / double(duration), 1.0);
        return QRect(track.left(), track.top(), qRound(share * track.width()), track.height());
    };
    painter.fillRect(track, TrackColour);
    // A positive duration implies a player, so no null test is needed here. The order matters: the
    // played part is painted last, over the buffered part, which usually reaches further.
    painter.fillRect(upTo(m_player->bufferedEnd()), BufferedColour);
    painter.fillRect(upTo(m_dragging ? m_dragPosition : m_player->position()), PlayedColour);
}

} // namespace vx::ui
