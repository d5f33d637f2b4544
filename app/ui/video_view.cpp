#include "ui/video_view.h"

#include <QPainter>

#include "platform/video.h"

namespace vx::ui {

VideoView::VideoView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void VideoView::setPlayer(platform::MediaPlayer *player)
{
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
    if (m_dimming > 0)
        painter.fillRect(rect(), QColor(0, 0, 0, qRound(m_dimming * 255)));
}

} // namespace vx::ui
