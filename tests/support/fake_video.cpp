/*
 * Keeps player state in plain fields that tests move by hand. Requests such as play() and seek()
 * are logged and then change the state; the driving methods set the state before they emit, so a
 * slot that asks the player sees the new values. Both video fakes make players through the same
 * create(), each with its own list, and installFakeVideo() puts them in the registry.
 */
#include "support/fake_video.h"

#include "core/errors.h"
#include "platform/registry.h"

namespace vx::test {

FakeMediaPlayer::FakeMediaPlayer(const Options &opts, QObject *parent)
    : MediaPlayer(parent)
    , options(opts)
    , m_loop(opts.loop)
    , m_volume(opts.muted ? 0.0 : 1.0)
{
}

void FakeMediaPlayer::open(const QUrl &source, bool autoPlay)
{
    sources << source;
    autoPlays << autoPlay;
    m_initialized = false;
}

void FakeMediaPlayer::play()
{
    ++playCalls;
    // Repeats are counted but not signalled: two play() calls on a paused player add 2 to
    // playCalls and emit playingChanged(true) once.
    if (!m_playing) {
        m_playing = true;
        Q_EMIT playingChanged(true);
    }
}

void FakeMediaPlayer::pause()
{
    ++pauseCalls;
    if (m_playing) {
        m_playing = false;
        Q_EMIT playingChanged(false);
    }
}

void FakeMediaPlayer::seek(qint64 positionMs)
{
    seeks << positionMs;
    // The end-of-file flag is left alone here; only leaveEnd() clears it.
    m_position = positionMs;
    Q_EMIT progressChanged();
}

void FakeMediaPlayer::setVolume(double volume)
{
    volumes << volume;
    m_volume = volume;
}

void FakeMediaPlayer::setLooping(bool loop)
{
    m_loop = loop;
}

void FakeMediaPlayer::finishOpening(QSize videoSize)
{
    m_initialized = true;
    m_size = videoSize;
    // The latest open() decides; without any open() the playing state stays as it was.
    if (!autoPlays.isEmpty() && autoPlays.last())
        m_playing = true;
    Q_EMIT videoSizeChanged(videoSize);
    Q_EMIT opened();
}

void FakeMediaPlayer::fail(const QString &error)
{
    m_initialized = false;
    m_playing = false;
    Q_EMIT failed(error);
}

void FakeMediaPlayer::deliverFrame(const QImage &frame)
{
    m_frame = frame;
    Q_EMIT frameReady();
}

void FakeMediaPlayer::deliverFrame(QColor colour)
{
    // Until finishOpening() has set a size, m_size is empty and the frame falls back to 320 x 180.
    QImage frame(m_size.isEmpty() ? QSize(320, 180) : m_size, QImage::Format_RGB32);
    frame.fill(colour);
    deliverFrame(frame);
}

void FakeMediaPlayer::reachEnd()
{
    m_eof = true;
    m_playing = false;
    Q_EMIT endOfFileChanged(true);
}

void FakeMediaPlayer::leaveEnd()
{
    m_eof = false;
    Q_EMIT endOfFileChanged(false);
}

void FakeMediaPlayer::setProgress(qint64 position, qint64 duration, qint64 buffered)
{
    m_position = position;
    m_duration = duration;
    m_buffered = buffered;
    Q_EMIT progressChanged();
}

platform::MediaPlayer *FakeVideoEngine::create(
    const platform::MediaPlayer::Options &options, QObject *parent)
{
    // Thrown before anything is made, so `players` gets no entry for a failed attempt.
    if (!createError.isEmpty())
        throw vx::Error(createError);
    auto *player = new FakeMediaPlayer(options, parent);
    players << player;
    return player;
}

void FakeMediaLibraries::ensureInitialized()
{
    // Counted before the throw, so failed attempts show up too.
    ++initCalls;
    if (!failWith.isEmpty())
        throw vx::Error(failWith);
}

FakeVideo installFakeVideo()
{
    FakeVideo fakes { std::make_shared<FakeVideoOutput>(), std::make_shared<FakeAssetVideoPlayer>(),
        std::make_shared<FakeMediaLibraries>() };
    auto &r = platform::Registry::instance();
    r.add(platform::channel::VideoOutput, fakes.output);
    r.add(platform::channel::VideoPlayer, fakes.assets);
    r.add(platform::channel::MediaLibraries, fakes.libraries);
    return fakes;
}

} // namespace vx::test
