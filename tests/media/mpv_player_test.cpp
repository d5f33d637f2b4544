/*
 * Runs the real mpv-backed player on the bundled clip, on sources that cannot open, and over HTTP
 * from a fake server behind the video background. Opening, seeking and decoding finish on later
 * events, so the tests attach their spies before open and then wait for a state instead of reading
 * it straight away. Where a test makes its own player, an owner object holds it, and destroying
 * the owner destroys the player.
 */
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <memory>

#include "media_test_util.h"
#include "platform/linux/mpv_video.h"
#include "platform/registry.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/video_view.h"
#include "shell/video_background.h"

using namespace vx::test;
using vx::platform::MediaPlayer;
using vx::platform::MpvEngine;

namespace {

constexpr int Patience = vx::test::DefaultWaitMs; // decoding starts slowly on a loaded machine

// The engine is shared because the background tests also hand it to the video output they
// register.
class MpvPlayerTest : public AppTest {
protected:
    // No sound device here.
    std::shared_ptr<MpvEngine> m_engine = std::make_shared<MpvEngine>(QStringLiteral("null"));
};

TEST_F(MpvPlayerTest, DecodesTheAssetClipOffscreen)
{
    auto owner = std::make_unique<QObject>();
    MediaPlayer *player = m_engine->createPlayer({ .muted = true, .loop = false }, owner.get());
    QSignalSpy opened(player, &MediaPlayer::opened);
    QSignalSpy failed(player, &MediaPlayer::failed);
    player->open(QUrl(QStringLiteral("qrc:/assets/appvideogroup.mp4")), true);

    // A failure ends the wait too, so the next assertion can print the player's own error instead
    // of running into the timeout.
    ASSERT_TRUE(
        waitUntil([&] { return !player->currentFrame().isNull() || !failed.isEmpty(); }, Patience));
    ASSERT_TRUE(failed.isEmpty()) << failed.first().first().toString().toStdString();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(player->isInitialized());
    // What the core fetches by itself has its certificates checked.
    EXPECT_TRUE(static_cast<vx::platform::MpvPlayer *>(player)->verifiesTls());
    EXPECT_EQ(player->videoSize(), QSize(320, 180));
    const QImage frame = player->currentFrame();
    EXPECT_EQ(frame.size(), QSize(320, 180));
    // The clip is a blue gradient, opaque everywhere.
    const QColor centre = frame.pixelColor(160, 90);
    // Only the order of the channels is checked, so small differences in decoded colour do not
    // matter.
    EXPECT_GT(centre.blue(), centre.red()) << centre.name().toStdString();
    EXPECT_EQ(centre.alpha(), 255);
}

TEST_F(MpvPlayerTest, StopsAtTheEndAndLeavesItWhenSeekedBack)
{
    auto owner = std::make_unique<QObject>();
    MediaPlayer *player = m_engine->createPlayer({ .muted = true, .loop = false }, owner.get());
    QList<bool> changes;
    QObject::connect(player, &MediaPlayer::endOfFileChanged, [&](bool atEnd) { changes << atEnd; });
    // Opened paused, so that playback cannot start before the seek below.
    player->open(QUrl(QStringLiteral("qrc:/assets/appvideogroup.mp4")), false);
    ASSERT_TRUE(waitUntil([&] { return player->isInitialized(); }, Patience));
    // The clip lasts about 3000 ms, so starting at 2900 leaves roughly a tenth of a second to play
    // before the end.
    player->seek(2900);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return player->endOfFile(); }, Patience));
    // A single entry: opening the clip must not have announced a `false` first.
    EXPECT_EQ(changes, QList<bool> { true });

    player->seek(0);
    player->play();
    ASSERT_TRUE(waitUntil([&] { return !player->endOfFile(); }, Patience));
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    // The engine reports the playing state on its own event, possibly after the seek's.
    EXPECT_TRUE(waitUntil([&] { return player->isPlaying(); }, Patience));
}

TEST_F(MpvPlayerTest, ReportsPositionDurationAndWhatIsReadAhead)
{
    auto owner = std::make_unique<QObject>();
    MediaPlayer *player = m_engine->createPlayer({ .muted = true, .loop = false }, owner.get());
    QSignalSpy progress(player, &MediaPlayer::progressChanged);
    EXPECT_EQ(player->duration(), 0);
    player->open(QUrl(QStringLiteral("qrc:/assets/appvideogroup.mp4")), false);
    // Waits for both, as being initialized is not taken to mean that the duration is known.
    ASSERT_TRUE(waitUntil([&] { return player->isInitialized() && player->duration() > 0; }, Patience));
    EXPECT_FALSE(progress.isEmpty());
    // The asset clip is three seconds long.
    EXPECT_NEAR(double(player->duration()), 3000.0, 100.0);
    // Playback was never started, so the position should stay near 1500 instead of running on.
    player->seek(1500);
    ASSERT_TRUE(waitUntil([&] { return std::abs(player->position() - 1500) < 100; }, Patience))
        << player->position();
    // A file read from the resources is read ahead past where playback stands.
    ASSERT_TRUE(waitUntil([&] { return player->bufferedEnd() >= player->position(); }, Patience))
        << player->bufferedEnd();
    // Allows the same 100 ms as the duration check above.
    EXPECT_LE(player->bufferedEnd(), player->duration() + 100);
}

TEST_F(MpvPlayerTest, SourcesThatCannotOpenReportFailure)
{
    // A resource that does not exist, a scheme and host that cannot be played from, and a local
    // file that was never created.
    const QUrl sources[] = { QUrl(QStringLiteral("qrc:/assets/missing.mp4")),
        QUrl(QStringLiteral("ftp://example.invalid/x.mp4")),
        QUrl::fromLocalFile(root() + QStringLiteral("/nothing.mp4")) };
    for (const QUrl &source : sources) {
        SCOPED_TRACE(source.toString().toStdString());
        // A new owner for each source, so the previous player is gone before the next one opens.
        auto owner = std::make_unique<QObject>();
        MediaPlayer *player = m_engine->createPlayer({ .muted = true }, owner.get());
        QSignalSpy failed(player, &MediaPlayer::failed);
        QSignalSpy opened(player, &MediaPlayer::opened);
        player->open(source, true);
        // Not an assertion that stops the test, so the remaining sources are still tried after a
        // timeout.
        EXPECT_TRUE(waitUntil([&] { return !failed.isEmpty(); }, Patience));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_FALSE(player->isInitialized());
        // The emptiness check comes first because first() may not be called on an empty spy, as it
        // would be after a timeout.
        EXPECT_FALSE(failed.isEmpty() || failed.first().first().toString().isEmpty());
    }
}

TEST_F(MpvPlayerTest, ReleasingAPlayerWhilePlayingIsSafe)
{
    auto owner = std::make_unique<QObject>();
    // Looping keeps the clip running, so the player is still busy when its owner goes.
    QPointer<MediaPlayer> player
        = m_engine->createPlayer({ .muted = true, .loop = true }, owner.get());
    player->open(QUrl(QStringLiteral("qrc:/assets/appvideogroup.mp4")), true);
    ASSERT_TRUE(waitUntil([&] { return !player->currentFrame().isNull(); }, Patience));
    owner.reset();
    // No events run in between, so the player must be deleted together with its owner and not
    // later.
    EXPECT_TRUE(player.isNull());
    // Callbacks still in flight must find nothing to call.
    waitUntil([] { return false; }, 200);
}

// The background streams the bucket's video over HTTP into its view.
TEST_F(MpvPlayerTest, BackgroundStreamsTheBucketVideo)
{
    QFile clip(QStringLiteral(":/assets/appvideogroup.mp4"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    const QByteArray bytes = clip.readAll();
    FakeBackend bucket;
    Reply reply;
    reply.body = bytes;
    reply.contentType = "video/mp4";
    bucket.on(QStringLiteral("GET"), QStringLiteral("/bucket/DocumentApp/appdesktop.mp4"), reply);
    // The background appends DocumentApp/appdesktop.mp4 to this address, which gives the path
    // served above.
    useSettings({ { QStringLiteral("storage_url"),
        QString(bucket.baseUrl() + QStringLiteral("/bucket/")) } });
    vx::platform::Registry::instance().add(vx::platform::channel::VideoOutput,
        std::make_shared<vx::platform::MpvVideoOutput>(m_engine));

    // Started before the background exists, so the success line cannot be missed.
    LogCapture log;
    VideoBackground background(new QWidget);
    // The clip's own size, so a point in the widget and the same point in the frame show the same
    // part of the picture.
    background.resize(320, 180);
    background.show();
    // The player may not exist yet on the first checks, hence the null test.
    ASSERT_TRUE(waitUntil(
        [&] { return background.player() && !background.player()->currentFrame().isNull(); },
        Patience));
    EXPECT_TRUE(background.isReady());
    EXPECT_EQ(log.count(QStringLiteral("Video loaded successfully")), 1);
    EXPECT_EQ(background.player()->volume(), 0.0);
    ASSERT_FALSE(bucket.requestsTo(QStringLiteral("/bucket/DocumentApp/appdesktop.mp4")).isEmpty());
    EXPECT_EQ(bucket.requests().first().method, QStringLiteral("GET"));
    const QColor shown = pixelOf(background, QPoint(160, 90));
    const QColor picture = background.player()->currentFrame().pixelColor(160, 90);
    // The background shows the video at three quarters of its brightness: a blue of 200 should
    // appear as 150, and 130 to 170 passes.
    EXPECT_NEAR(shown.blue(), picture.blue() * 0.75, 20);
}

TEST_F(MpvPlayerTest, BackgroundWithAMissingBucketFileShowsTheDarkArea)
{
    FakeBackend bucket;
    // Every path answers 404, so the test does not depend on the file name the background asks
    // for.
    bucket.on(QStringLiteral("GET"), QStringLiteral(".*"), Reply::text("no", 404));
    useSettings({ { QStringLiteral("storage_url"), bucket.baseUrl() } });
    vx::platform::Registry::instance().add(vx::platform::channel::VideoOutput,
        std::make_shared<vx::platform::MpvVideoOutput>(m_engine));
    LogCapture log;
    VideoBackground background(new QWidget);
    background.resize(100, 100);
    background.show();
    // Ready here means that the attempt is over, not that a video plays; a failed load gets there
    // as well.
    ASSERT_TRUE(waitUntil([&] { return background.isReady(); }, Patience));
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("Video initialization error: ")));
    // No tolerance is needed, since no decoded picture is involved.
    EXPECT_TRUE(closeTo(pixelOf(background, QPoint(50, 50)), Qt::black, 0));
}

} // namespace
