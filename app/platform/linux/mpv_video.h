#pragma once

#include <QPointer>
#include <atomic>
#include <memory>

#include "platform/video.h"

struct mpv_handle;
struct mpv_render_context;
struct mpv_event_property;

namespace vx::platform {

class HttpClipStream;
struct HttpStreamSlot;

// The libmpv engine shared by the video facilities: every player gets its own
// mpv core, rendered in software into a QImage. Making a player loads
// nothing: the library and the core come when the player first has something
// to play, and for an http(s) source only once the server has answered with
// the file (a missing clip costs no player library at all).
class MpvEngine final {
public:
    // `audioOutput` is mpv's "ao" option; empty leaves mpv's own choice
    // ("null" in tests, where no sound device exists).
    explicit MpvEngine(QString audioOutput = {});

    void ensureInitialized();
    bool isInitialized() const { return m_initialized; }
    MediaPlayer *createPlayer(const MediaPlayer::Options &options, QObject *parent);

private:
    QString m_audioOutput;
    bool m_initialized = false;
};

class MpvPlayer final : public MediaPlayer {
    Q_OBJECT
public:
    // `audioOutput` as for MpvEngine.
    MpvPlayer(QString audioOutput, const Options &options, QObject *parent);
    ~MpvPlayer() override;

    void open(const QUrl &source, bool autoPlay = true) override;
    void play() override;
    void pause() override;
    void seek(qint64 positionMs) override;
    void setVolume(double volume) override;
    void setLooping(bool loop) override;

    bool isInitialized() const override { return m_initialized; }
    // True once the mpv core exists (the library is loaded).
    bool hasCore() const { return m_mpv != nullptr; }
    // Whether the core checks the certificates of what it fetches itself.
    bool verifiesTls() const;
    bool isPlaying() const override { return m_initialized && !m_paused; }
    bool isLooping() const override { return m_loop; }
    double volume() const override { return m_volume; }
    bool endOfFile() const override { return m_eof; }
    QSize videoSize() const override { return m_size; }
    QImage currentFrame() const override { return m_frame; }
    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    qint64 bufferedEnd() const override { return m_buffered; }

private:
    void makeCore();
    void load(const QByteArray &target);
    static void onWakeup(void *self);
    static void onRenderUpdate(void *self);
    void drainEvents();
    void renderFrame();
    void handleProperty(const mpv_event_property &property);
    void setProperty(const char *name, const QByteArray &value);
    void failLater(const QString &error);
    QSize renderSize();

    QString m_audioOutput;
    mpv_handle *m_mpv = nullptr;
    mpv_render_context *m_render = nullptr;
    // The reply an http(s) source is read from, and where mpv finds it.
    HttpClipStream *m_http = nullptr;
    std::unique_ptr<HttpStreamSlot> m_httpSlot;
    std::atomic_bool m_wakeQueued { false };
    std::atomic_bool m_renderQueued { false };
    bool m_muted = false;
    bool m_loop = false;
    bool m_initialized = false;
    bool m_paused = true;
    // Whether playback starts once the source is open.
    bool m_startPlaying = true;
    bool m_eof = false;
    double m_volume = 1.0;
    QSize m_size;
    QImage m_frame;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_buffered = 0;
    QString m_lastLog;
};

class MpvVideoOutput final : public VideoOutput {
public:
    explicit MpvVideoOutput(std::shared_ptr<MpvEngine> engine)
        : m_engine(std::move(engine))
    {
    }
    MediaPlayer *createPlayer(const MediaPlayer::Options &options, QObject *parent) override
    {
        return m_engine->createPlayer(options, parent);
    }

private:
    std::shared_ptr<MpvEngine> m_engine;
};

class MpvVideoPlayer final : public VideoPlayer {
public:
    explicit MpvVideoPlayer(std::shared_ptr<MpvEngine> engine)
        : m_engine(std::move(engine))
    {
    }
    MediaPlayer *createPlayer(const MediaPlayer::Options &options, QObject *parent) override
    {
        return m_engine->createPlayer(options, parent);
    }

private:
    std::shared_ptr<MpvEngine> m_engine;
};

class MpvMediaLibraries final : public MediaLibraries {
public:
    explicit MpvMediaLibraries(std::shared_ptr<MpvEngine> engine)
        : m_engine(std::move(engine))
    {
    }
    void ensureInitialized() override { m_engine->ensureInitialized(); }
    bool isInitialized() const override { return m_engine->isInitialized(); }

private:
    std::shared_ptr<MpvEngine> m_engine;
};

} // namespace vx::platform
