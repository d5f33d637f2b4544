#pragma once

#include <QList>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "platform/video.h"

namespace vx::test {

// A player driven by hand: nothing happens on its own. The test decides when
// it opens (finishOpening), fails (fail), delivers a frame (deliverFrame) or
// reaches and leaves the end of the file (reachEnd, leaveEnd); everything the
// code under test asks of it is recorded.
class FakeMediaPlayer final : public platform::MediaPlayer {
    Q_OBJECT
public:
    FakeMediaPlayer(const Options &options, QObject *parent);

    void open(const QUrl &source, bool autoPlay) override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setLooping(bool loop) override;

    bool isInitialized() const override { return m_initialized; }
    bool isPlaying() const override { return m_playing; }
    bool isLooping() const override { return m_loop; }
    double volume() const override { return m_volume; }
    bool endOfFile() const override { return m_eof; }
    QSize videoSize() const override { return m_size; }
    QImage currentFrame() const override { return m_frame; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    qint64 bufferedEnd() const override { return m_buffered; }

    // Driving.
    void finishOpening(QSize videoSize = QSize(320, 180));
    void fail(const QString &error);
    void deliverFrame(const QImage &frame);
    void deliverFrame(QColor colour); // a frame of the video size in one colour
    void reachEnd();
    void leaveEnd();
    // Playback at `position` of a file of `duration`, read ahead to `buffered`.
    void setProgress(qint64 position, qint64 duration, qint64 buffered);

    // What was asked.
    const Options options;
    QList<QUrl> sources;
    QList<bool> autoPlays;
    QList<qint64> seeks;
    QList<double> volumes;
    int playCalls = 0;
    int pauseCalls = 0;

private:
    bool m_initialized = false;
    bool m_playing = false;
    bool m_loop = false;
    bool m_eof = false;
    double m_volume;
    QSize m_size;
    QImage m_frame;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_buffered = 0;
};

// The players one fake engine made, in order; a deleted player reads as null.
struct FakeVideoEngine {
    QList<QPointer<FakeMediaPlayer>> players;
    // When set, createPlayer throws vx::Error with this text.
    QString createError;

    platform::MediaPlayer *create(const platform::MediaPlayer::Options &options, QObject *parent);
    FakeMediaPlayer *last() const { return players.isEmpty() ? nullptr : players.last().data(); }
};

class FakeVideoOutput final : public platform::VideoOutput, public FakeVideoEngine {
public:
    platform::MediaPlayer *createPlayer(
        const platform::MediaPlayer::Options &options, QObject *parent) override
    {
        return create(options, parent);
    }
};

class FakeAssetVideoPlayer final : public platform::VideoPlayer, public FakeVideoEngine {
public:
    platform::MediaPlayer *createPlayer(
        const platform::MediaPlayer::Options &options, QObject *parent) override
    {
        return create(options, parent);
    }
};

class FakeMediaLibraries final : public platform::MediaLibraries {
public:
    void ensureInitialized() override;
    bool isInitialized() const override { return initCalls > 0 && failWith.isEmpty(); }

    int initCalls = 0;
    QString failWith; // when set, ensureInitialized throws vx::Error with it
};

struct FakeVideo {
    std::shared_ptr<FakeVideoOutput> output;
    std::shared_ptr<FakeAssetVideoPlayer> assets;
    std::shared_ptr<FakeMediaLibraries> libraries;
};

// Registers the three fakes under VideoOutput, VideoPlayer and MediaLibraries.
FakeVideo installFakeVideo();

} // namespace vx::test
