// Streamed clips: read over our own HTTP connection and handed to the player,
// which is made only once the server has answered with the file.
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <memory>

#include "media_test_util.h"
#include "platform/linux/mpv_video.h"
#include "platform/registry.h"
#include "shell/video_background.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

using namespace vx::test;
using vx::platform::MediaPlayer;
using vx::platform::MpvEngine;
using vx::platform::MpvPlayer;

namespace {

bool playerLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libmpv.so");
}

// Answers GETs of `bytes`; the test server itself serves "Range: bytes=N-"
// from the whole body, as a file server does.
Reply serveClip(const QByteArray &bytes)
{
    Reply reply;
    reply.contentType = "video/mp4";
    reply.body = bytes;
    return reply;
}

class HttpStreamTest : public AppTest {
protected:
    std::shared_ptr<MpvEngine> m_engine = std::make_shared<MpvEngine>(QStringLiteral("null"));
    FakeBackend m_server;

    QString url(const char *path) const { return m_server.baseUrl() + QLatin1String(path); }
};

// A clip that is not there (or a server that is not) costs no player library:
// the failure is reported as before, without the address in its text.
TEST_F(HttpStreamTest, AClipThatDoesNotComeLoadsNoPlayerLibrary)
{
    const bool mappedBefore = playerLibraryMapped();
    m_server.on(
        QStringLiteral("GET"), QStringLiteral("/missing.mp4"), Reply::text("không có", 404));
    m_server.on(QStringLiteral("GET"), QStringLiteral("/broken.mp4"), Reply::text("lỗi", 500));
    m_server.on(
        QStringLiteral("GET"), QStringLiteral("/moved.mp4"), [this](const RecordedRequest &) {
            Reply r = Reply::text("", 302);
            r.headers.append({ "Location", url("/missing.mp4").toUtf8() });
            return r;
        });
    const struct {
        QString source;
        QString reason;
    } cases[] = {
        { url("/missing.mp4"), QStringLiteral("404") },
        { url("/broken.mp4"), QStringLiteral("500") },
        { url("/moved.mp4"), QStringLiteral("404") },
        // Nothing listens on port 9 of this machine.
        { QStringLiteral("http://127.0.0.1:9/clip.mp4"), QStringLiteral("ConnectionRefused") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        auto owner = std::make_unique<QObject>();
        auto *player = static_cast<MpvPlayer *>(
            m_engine->createPlayer({ .muted = true, .loop = false }, owner.get()));
        QSignalSpy failed(player, &MediaPlayer::failed);
        player->open(QUrl(c.source), true);
        ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, DefaultWaitMs));
        const QString error = failed.first().first().toString();
        EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1String("://"))) << error.toStdString();
        EXPECT_FALSE(player->isInitialized());
        EXPECT_FALSE(player->hasCore());
    }

    // The sign-in background with a bucket that answers 404.
    useSettings({ { QStringLiteral("storage_url"), url("/none/") } });
    vx::platform::Registry::instance().add(vx::platform::channel::VideoOutput,
        std::make_shared<vx::platform::MpvVideoOutput>(m_engine));
    VideoBackground background(new QWidget);
    background.resize(100, 100);
    background.show();
    ASSERT_TRUE(waitUntil([&] { return background.isReady(); }, DefaultWaitMs));
    ASSERT_NE(background.player(), nullptr);
    EXPECT_FALSE(static_cast<MpvPlayer *>(background.player())->hasCore());
    EXPECT_TRUE(closeTo(pixelOf(background, QPoint(50, 50)), Qt::black, 0));
    if (!mappedBefore)
        EXPECT_FALSE(playerLibraryMapped());
}

// A clip several times the stream buffer, with its index at the end: the
// player reads the index with a request from that byte on, comes back for the
// pictures, and repeats the clip from the start, each time from the network.
TEST_F(HttpStreamTest, ALargeClipIsStreamedInPartsAndPlaysAgainFromTheStart)
{
    const QString file = root() + QStringLiteral("/large.mp4");
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=640x360:rate=25:duration=2"), QStringLiteral("-c:v"),
            QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("1"),
            QStringLiteral("-g"), QStringLiteral("1"), file });
    ASSERT_TRUE(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0)
        << ffmpeg.readAllStandardError().toStdString();
    QFile clip(file);
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    ASSERT_GT(bytes.size(), 2 * 512 * 1024);
    // The index ("moov") follows the pictures ("mdat").
    ASSERT_GT(bytes.indexOf("moov"), bytes.indexOf("mdat"));
    m_server.on(QStringLiteral("GET"), QStringLiteral("/large.mp4"),
        [bytes](const RecordedRequest &) { return serveClip(bytes); });

    auto owner = std::make_unique<QObject>();
    MediaPlayer *player = m_engine->createPlayer({ .muted = true, .loop = false }, owner.get());
    QSignalSpy failed(player, &MediaPlayer::failed);
    QList<bool> ends;
    QObject::connect(player, &MediaPlayer::endOfFileChanged, [&](bool atEnd) { ends << atEnd; });
    player->open(QUrl(url("/large.mp4")), true);
    ASSERT_TRUE(waitUntil([&] { return player->endOfFile() || !failed.isEmpty(); }, DefaultWaitMs));
    ASSERT_TRUE(failed.isEmpty()) << failed.first().first().toString().toStdString();
    EXPECT_EQ(player->videoSize(), QSize(640, 360));
    EXPECT_FALSE(player->currentFrame().isNull());

    const auto requests = m_server.requestsTo(QStringLiteral("/large.mp4"));
    ASSERT_GE(requests.size(), 2);
    EXPECT_TRUE(requests.first().header("Range").isEmpty());
    bool askedForTheIndex = false;
    for (const RecordedRequest &r : requests) {
        EXPECT_EQ(r.method, QStringLiteral("GET"));
        const QByteArray range = r.header("Range");
        askedForTheIndex = askedForTheIndex
            || (range.startsWith("bytes=")
                && range.mid(6, range.indexOf('-') - 6).toLongLong() > 0);
    }
    EXPECT_TRUE(askedForTheIndex);

    // Back to the start: the clip plays again and reaches its end again.
    player->seek(0);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return ends.size() >= 3; }, DefaultWaitMs));
    EXPECT_EQ(ends, (QList<bool> { true, false, true }));
    EXPECT_TRUE(failed.isEmpty());

    // Released in the middle of a read: nothing waits for the network any more.
    player->seek(0);
    player->play();
    owner.reset();
}

} // namespace
