/*
 * Drives a VideoBackground against a fake video output and judges it by the pixels it draws, the
 * calls its player records and the lines it logs. makeBackground shows the widget and returns once
 * it has a player or has become ready without one. A test then takes the engine's part on the fake
 * player: it finishes or fails the open, delivers a frame, or moves on and off the end of the
 * file. The fake output and the settings are in place before a background is made, because its
 * first frame starts the video.
 */
#include <QLabel>
#include <QPointer>
#include <memory>

#include "media_test_util.h"
#include "platform/registry.h"
#include "support/fake_video.h"
#include "support/test_env.h"
#include "ui/video_view.h"
#include "shell/video_background.h"

using namespace vx::test;

namespace {

// The two ends of the gradient, expected at the top left and bottom right corners.
const QColor DarkBlue(0x0D, 0x47, 0xA1);
const QColor Blue(0x1E, 0x88, 0xE5);
const QColor ChildRed(200, 0, 0);

class VideoBackgroundTest : public AppTest {
public:
    void SetUp() override
    {
        AppTest::SetUp();
        m_video = installFakeVideo();
        useSettings({ { QStringLiteral("backend_url"), QStringLiteral("http://127.0.0.1:9") },
            { QStringLiteral("storage_url"), QStringLiteral("https://bucket.example.vn/vx") } });
    }

    // A transparent child page with a red square in its middle, like the
    // indicator page over the video.
    std::unique_ptr<VideoBackground> makeBackground()
    {
        // The page is made without a parent and handed over to the background: a later test
        // expects it to be gone when the background is destroyed.
        auto *page = new QWidget;
        auto *square = new QLabel(page);
        // Without this a QLabel does not paint its Window colour, and the probe in the middle
        // would read what lies behind it.
        square->setAutoFillBackground(true);
        QPalette pal = square->palette();
        pal.setColor(QPalette::Window, ChildRed);
        square->setPalette(pal);
        // Covers x 190 to 209 and y 140 to 159, so the probe at (200, 150), the middle of the 400
        // × 300 area, falls inside it.
        square->setGeometry(190, 140, 20, 20);
        auto background = std::make_unique<VideoBackground>(page);
        background->resize(400, 300);
        background->show();
        // The video starts once the first frame is drawn.
        VideoBackground *bg = background.get();
        // A failed start gives no player but does become ready, so waiting for the player alone
        // would run into the timeout in the failure tests. The result is not checked here; each
        // test asserts the state it needs.
        waitUntil([bg] { return bg->player() || bg->isReady(); });
        return background;
    }

public:
    QColor at(VideoBackground &bg, int x, int y) { return pixelOf(bg, QPoint(x, y)); }

    using AppTest::SetUp;
    using AppTest::TearDown;
    using AppTest::useSettings;
    // Public, like useSettings above, because the table of failure cases reaches it through a
    // VideoBackgroundTest reference, and a derived test class may not touch a protected member
    // that way.
    FakeVideo m_video;
};

TEST_F(VideoBackgroundTest, GradientBehindTheChildUntilTheStreamedVideoOpens)
{
    // Captured before the background is made, since the line about loading is written while
    // makeBackground waits.
    LogCapture log;
    auto bg = makeBackground();

    // Stops the test here if no player was made, because the next lines dereference the last one.
    ASSERT_EQ(m_video.output->players.size(), 1);
    FakeMediaPlayer *player = m_video.output->last();
    EXPECT_EQ(player->sources,
        QList<QUrl> {
            QUrl(QStringLiteral("https://bucket.example.vn/vx/DocumentApp/appdesktop.mp4")) });
    EXPECT_EQ(player->autoPlays, QList<bool> { true });
    EXPECT_TRUE(player->options.muted);
    EXPECT_EQ(log.count(QStringLiteral("Attempting to load video from URL")), 1);
    EXPECT_FALSE(bg->isReady());
    EXPECT_EQ(m_video.assets->players.size(), 0); // the asset player is the launcher's

    EXPECT_TRUE(closeTo(at(*bg, 0, 0), DarkBlue, 4)) << at(*bg, 0, 0).name().toStdString();
    EXPECT_TRUE(closeTo(at(*bg, 399, 299), Blue, 4)) << at(*bg, 399, 299).name().toStdString();
    // Tolerance 0: neither the gradient nor, in the later tests, the darkening layer may tint the
    // child.
    EXPECT_TRUE(closeTo(at(*bg, 200, 150), ChildRed, 0));
    // A frame before the open is not shown: the gradient stays.
    player->deliverFrame(Qt::white);
    EXPECT_TRUE(closeTo(at(*bg, 0, 0), DarkBlue, 4));
}

TEST_F(VideoBackgroundTest, OpenedVideoCoversTheAreaUnderAQuarterBlackLayer)
{
    LogCapture log;
    auto bg = makeBackground();
    FakeMediaPlayer *player = m_video.output->last();

    player->finishOpening(QSize(1920, 1080));
    EXPECT_EQ(log.count(QStringLiteral("Video loaded successfully")), 1);
    EXPECT_TRUE(bg->isReady());
    // One entry means the volume was set once, to zero, on top of the muted option the player was
    // created with.
    EXPECT_EQ(player->volumes, QList<double> { 0.0 });
    EXPECT_EQ(bg->controller()->player(), player);
    EXPECT_EQ(bg->controller()->geometry(), bg->rect());

    // Open but no picture yet: black under the darkening layer.
    EXPECT_TRUE(closeTo(at(*bg, 0, 0), Qt::black, 0));

    // A white picture 16:9 on a 4:3 area: it covers everything, 75 % bright.
    player->deliverFrame(Qt::white);
    QCoreApplication::processEvents();
    // A quarter black over white leaves 255 × 0.75 = 191.25, so 191 in each channel.
    const QColor dimmed(191, 191, 191);
    // The corners tell covering from fitting. Covering scales 16:9 to about 533 × 300 and crops
    // the sides; fitting would give 400 × 225 and leave the corners black.
    for (QPoint p : { QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299) })
        EXPECT_TRUE(closeTo(at(*bg, p.x(), p.y()), dimmed, 2)) << p.x() << "," << p.y();
    EXPECT_TRUE(closeTo(at(*bg, 200, 150), ChildRed, 0)); // the child stays on top
}

TEST_F(VideoBackgroundTest, EveryEndOfFileChangeStartsOverAndTheSoundStaysOff)
{
    auto bg = makeBackground();
    FakeMediaPlayer *player = m_video.output->last();
    player->finishOpening();
    // Taken as a baseline, so that the counts below do not depend on how often opening itself
    // calls play.
    const int playsAfterOpen = player->playCalls;

    player->reachEnd();
    EXPECT_EQ(player->seeks, QList<qint64> { 0 });
    EXPECT_EQ(player->playCalls, playsAfterOpen + 1);
    // Leaving the end is a change of the end-of-file state too, so it brings its own seek to 0 and
    // its own play.
    player->leaveEnd();
    EXPECT_EQ(player->seeks, (QList<qint64> { 0, 0 }));
    EXPECT_EQ(player->playCalls, playsAfterOpen + 2);
    for (int i = 0; i < 3; ++i) {
        player->reachEnd();
        player->leaveEnd();
    }
    // The first pair made 2 seeks and three more rounds of two changes make 6, so 8 in all.
    EXPECT_EQ(player->seeks.size(), 8);
    EXPECT_EQ(player->volumes, QList<double> { 0.0 });
    EXPECT_TRUE(player->options.muted);
}

TEST_F(VideoBackgroundTest, AFailedOpenStillShowsTheDarkVideoArea)
{
    LogCapture log;
    auto bg = makeBackground();
    FakeMediaPlayer *player = m_video.output->last();

    player->fail(QStringLiteral("loading failed"));
    EXPECT_EQ(log.count(QStringLiteral("Video initialization error: loading failed")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Video loaded successfully")), 0);
    // Ready means that the gradient has given way to the video area, not that a video plays: a
    // failed open gets there too and shows plain black.
    EXPECT_TRUE(bg->isReady());
    EXPECT_TRUE(player->volumes.isEmpty());
    EXPECT_TRUE(closeTo(at(*bg, 0, 0), Qt::black, 0));
    EXPECT_TRUE(closeTo(at(*bg, 200, 150), ChildRed, 0));
    // Without a subscription to the end of file, nothing seeks.
    player->reachEnd();
    EXPECT_TRUE(player->seeks.isEmpty());
}

TEST_F(VideoBackgroundTest, NoEngineOrNoBucketAddressFailsTheSameWay)
{
    struct Case {
        const char *name;
        std::function<void(VideoBackgroundTest &)> arrange;
    };
    const Case cases[] = {
        { "engine unavailable",
            [](VideoBackgroundTest &t) {
                // Added after SetUp, so it takes the place of the fake output that SetUp
                // registered.
                vx::platform::Registry::instance().add(vx::platform::channel::VideoOutput,
                    std::make_shared<vx::platform::UnavailableFacility>(
                        QStringLiteral("không có")));
            } },
        { "engine refuses",
            [](VideoBackgroundTest &t) { t.m_video.output->createError = QStringLiteral("mpv"); } },
        { "no storage_url",
            [](VideoBackgroundTest &t) {
                t.useSettings(
                    { { QStringLiteral("backend_url"), QStringLiteral("http://127.0.0.1:9") } });
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds and tears down its own environment. The framework also runs SetUp
        // before this body and TearDown after it, so both have to bear being run twice in a row.
        SetUp();
        c.arrange(*this);
        LogCapture log;
        auto bg = makeBackground();
        EXPECT_TRUE(log.anyStartsWith(QStringLiteral("Video initialization error: ")));
        EXPECT_TRUE(bg->isReady());
        EXPECT_EQ(bg->player(), nullptr);
        EXPECT_TRUE(m_video.output->players.isEmpty());
        EXPECT_TRUE(closeTo(at(*bg, 0, 0), Qt::black, 0));
        EXPECT_TRUE(closeTo(at(*bg, 200, 150), ChildRed, 0));
        // The background goes before TearDown, while the environment it was made in still stands.
        bg.reset();
        TearDown();
    }
}

TEST_F(VideoBackgroundTest, TheVideoStartsAfterTheFirstFrameNotBefore)
{
    LogCapture log;
    auto bg = std::make_unique<VideoBackground>(new QWidget);
    bg->resize(400, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_video.output->players.isEmpty()); // never painted: nothing opened
    EXPECT_EQ(log.count(QStringLiteral("Attempting to load video from URL")), 0);

    bg->show();
    ASSERT_TRUE(waitUntil([&] { return !m_video.output->players.isEmpty(); }));
    EXPECT_EQ(m_video.output->players.size(), 1);
    EXPECT_EQ(log.count(QStringLiteral("Attempting to load video from URL")), 1);
    bg->update();
    // Two passes: if the first only paints and posts further work, the second runs that work, so a
    // wrongly started second player would show up in the count.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_video.output->players.size(), 1); // later frames start nothing more

    // Painted, then hidden at once (a page that replaced it): it waits until
    // it shows again.
    auto replaced = std::make_unique<VideoBackground>(new QWidget);
    replaced->resize(100, 100);
    replaced->show();
    // Paints at once, without the event loop. The hide that follows therefore comes after the
    // first frame but before any start posted by it can run.
    replaced->repaint();
    replaced->hide();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_video.output->players.size(), 1);
    replaced->show();
    ASSERT_TRUE(waitUntil([&] { return m_video.output->players.size() == 2; }));

    // Gone before its first frame: nothing starts afterwards.
    auto unseen = std::make_unique<VideoBackground>(new QWidget);
    unseen->show();
    unseen.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_video.output->players.size(), 2);
}

TEST_F(VideoBackgroundTest, BucketAddressWithOrWithoutTrailingSlash)
{
    for (const char *base : { "http://127.0.0.1:8/b", "http://127.0.0.1:8/b/" }) {
        useSettings({ { QStringLiteral("storage_url"), QString::fromLatin1(base) } });
        // The address is worked out from the settings on each call and needs no widget. Both
        // spellings must give a single slash before the path.
        EXPECT_EQ(VideoBackground::videoUrl(),
            QUrl(QStringLiteral("http://127.0.0.1:8/b/DocumentApp/appdesktop.mp4")));
    }
}

TEST_F(VideoBackgroundTest, RemovedBeforeItsVideoOpenedReleasesThePlayerAndChangesNothing)
{
    LogCapture log;
    auto bg = makeBackground();
    // QPointer turns null when its object is deleted, which is how the release is seen below.
    QPointer<FakeMediaPlayer> player = m_video.output->last();
    QPointer<QWidget> child = bg->child();
    int readyChanges = 0;
    QObject::connect(bg.get(), &VideoBackground::readyChanged, [&] { ++readyChanges; });

    bg.reset();
    // Lets anything still waiting on the open run, so that a late result would be caught by the
    // checks that follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(player.isNull());
    EXPECT_TRUE(child.isNull());
    EXPECT_EQ(readyChanges, 0);
    EXPECT_EQ(log.count(QStringLiteral("Video loaded successfully")), 0);
    EXPECT_FALSE(log.anyStartsWith(QStringLiteral("Video initialization error")));
}

TEST_F(VideoBackgroundTest, TwoBackgroundsPlayTheirOwnPlayers)
{
    auto behindIndicator = makeBackground();
    auto behindDialog = makeBackground();
    ASSERT_EQ(m_video.output->players.size(), 2);
    // Players are listed in the order they were made, so index 0 belongs to the indicator's
    // background and 1 to the dialog's.
    FakeMediaPlayer *first = m_video.output->players[0];
    FakeMediaPlayer *second = m_video.output->players[1];
    EXPECT_EQ(first->sources, second->sources);

    second->finishOpening();
    EXPECT_FALSE(behindIndicator->isReady());
    EXPECT_TRUE(behindDialog->isReady());
    second->reachEnd();
    EXPECT_TRUE(first->seeks.isEmpty());

    // Destroying one background must leave the other's player able to finish its open.
    behindDialog.reset();
    first->finishOpening();
    EXPECT_TRUE(behindIndicator->isReady());
}

} // namespace

TEST_F(VideoBackgroundTest, AHiddenOrCoveredBackgroundHoldsNoPlayerUntilSeenAgain)
{
    auto bg = makeBackground();
    ASSERT_EQ(m_video.output->players.size(), 1);
    m_video.output->last()->finishOpening(QSize(640, 360));
    ASSERT_TRUE(bg->isReady());

    // Covered by a window over all of it: the player goes, the area stays as it was.
    bg->setCovered(true);
    EXPECT_TRUE(waitUntil([&] {
        // Delivers deferred deletions on each turn, so a player released with deleteLater really
        // goes while the test waits.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_video.output->players.first().isNull();
    }));
    EXPECT_EQ(bg->player(), nullptr);
    EXPECT_EQ(bg->controller()->player(), nullptr);
    EXPECT_TRUE(bg->isReady());
    bg->update();
    QCoreApplication::processEvents();
    // The list keeps the emptied entry of a deleted player, so its size counts the players ever
    // made, not those alive.
    EXPECT_EQ(m_video.output->players.size(), 1); // nothing made while covered

    bg->setCovered(false);
    ASSERT_TRUE(waitUntil([&] { return m_video.output->players.size() == 2; }));
    FakeMediaPlayer *second = m_video.output->last();
    EXPECT_EQ(second->sources,
        QList<QUrl> {
            QUrl(QStringLiteral("https://bucket.example.vn/vx/DocumentApp/appdesktop.mp4")) });
    second->finishOpening(QSize(640, 360));
    EXPECT_EQ(bg->controller()->player(), second);
    // A new player repeats the video as the first did.
    second->reachEnd();
    EXPECT_EQ(second->seeks, QList<qint64> { 0 });

    // Hidden (a page over it in the same window), then shown again.
    bg->hide();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_video.output->players.at(1).isNull();
    }));
    bg->show();
    ASSERT_TRUE(waitUntil([&] { return m_video.output->players.size() == 3; }));

    // Shown while still covered: nothing until uncovered.
    bg->setCovered(true);
    // Being covered and being hidden count separately: showing the widget again does not lift the
    // cover, so no fourth player appears.
    bg->hide();
    bg->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(m_video.output->players.size(), 3);
}
