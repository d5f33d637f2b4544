#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// One video being played. Lives on the interface thread and belongs to the
// QObject parent it was created with; deleting it stops playback and frees
// the engine's resources.
//
// Sources: http(s) addresses are streamed, "qrc:/x" and ":/x" are read from
// the program's resources, "file:" addresses and absolute paths from disk.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    struct Options {
        // No sound at all: the audio track is not even decoded.
        bool muted = false;
        // Repeat the file forever without ever reaching its end.
        bool loop = false;
    };

    using QObject::QObject;

    // Starts loading `source`; `opened` or `failed` follows. With `autoPlay`
    // playback starts as soon as the file is open, otherwise it waits for play().
    virtual void open(const QUrl &source, bool autoPlay = true) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0 (silent) to 1 (full).
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool loop) = 0;

    // True once the source is open and playable.
    virtual bool isInitialized() const = 0;
    virtual bool isPlaying() const = 0;
    virtual bool isLooping() const = 0;
    virtual double volume() const = 0;
    // True while playback stands at the end of the file.
    virtual bool endOfFile() const = 0;
    // Display size of the picture; empty until known.
    virtual QSize videoSize() const = 0;
    // The last frame decoded; null before the first one.
    virtual QImage currentFrame() const = 0;
    // Where playback stands, how long the file is, and up to where it has
    // been read ahead, in milliseconds; 0 while not known.
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual qint64 bufferedEnd() const = 0;

Q_SIGNALS:
    void opened();
    // Opening or playback failed; `error` is the engine's description.
    void failed(const QString &error);
    // True when playback reaches the end, false when it leaves it again.
    void endOfFileChanged(bool atEnd);
    void frameReady();
    void videoSizeChanged(QSize size);
    void playingChanged(bool playing);
    // The position, the duration or the buffered end changed.
    void progressChanged();
};

// What every video facility offers: players made on demand.
class VideoEngine : public Facility {
public:
    // The player belongs to `parent`. Throws vx::Error when the engine cannot
    // make one; an engine that loads its library on first use reports a
    // library it cannot use through the player's `failed` instead.
    virtual MediaPlayer *createPlayer(const MediaPlayer::Options &options, QObject *parent) = 0;
};

// The engine behind the network-streamed background videos.
class VideoOutput : public VideoEngine {
public:
    static constexpr auto Channel = channel::VideoOutput;
};

// The platform player used for the program's own asset videos.
class VideoPlayer : public VideoEngine {
public:
    static constexpr auto Channel = channel::VideoPlayer;
};

// The one-time set-up of the video library, done at start-up before any
// video screen exists. It loads nothing heavy: the library itself is opened
// when the first player has something to play, and a library that cannot be
// used is reported through that player's `failed`.
class MediaLibraries : public Facility {
public:
    static constexpr auto Channel = channel::MediaLibraries;

    // Throws vx::Error when the process cannot be prepared for the library.
    virtual void ensureInitialized() = 0;
    virtual bool isInitialized() const = 0;
};

} // namespace vx::platform
