/*
 * Plays a sound through a player that each load replaces: load opens the source paused, the
 * player's opened signal sets m_loaded, and only then can playFromStart rewind and play.
 */
#include "platform/linux/mpv_sound_effect.h"

#include <QTimer>
#include <QUrl>

#include "core/errors.h"
#include "platform/linux/mpv_video.h"

namespace vx::platform {

MpvSoundEffect::MpvSoundEffect(std::shared_ptr<MpvEngine> engine, QObject *parent)
    : SoundEffect(parent)
    , m_engine(std::move(engine))
{
}

void MpvSoundEffect::load(const QString &source)
{
    m_loaded = false;
    // Its connections go with it, so a late opened from the old source cannot mark the new one
    // loaded.
    delete m_player.data();
    try {
        m_player = m_engine->createPlayer(MediaPlayer::Options { false, false }, this);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        // Queued, so a caller that connects to failed right after load still receives it.
        QTimer::singleShot(0, this, [this, error] { Q_EMIT failed(error); });
        return;
    }
    connect(m_player, &MediaPlayer::opened, this, [this] {
        m_loaded = true;
        Q_EMIT loaded();
    });
    connect(m_player, &MediaPlayer::failed, this, &SoundEffect::failed);
    m_player->setVolume(m_volume);
    // A resource path such as ":/a.wav" becomes "qrc:/a.wav".
    const QUrl url = source.startsWith(QLatin1String(":/"))
        ? QUrl(QStringLiteral("qrc") + source)
        : QUrl::fromUserInput(source);
    m_player->open(url, false);
}

void MpvSoundEffect::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_player)
        m_player->setVolume(m_volume);
}

void MpvSoundEffect::playFromStart()
{
    if (!m_player || !m_loaded)
        return;
    m_player->seek(0);
    m_player->play();
}

SoundEffect *MpvSoundEffects::create(QObject *parent)
{
    return new MpvSoundEffect(m_engine, parent);
}

} // namespace vx::platform
