/*
 * Drives the launcher's video section against a fake player, so no clip is decoded and each test
 * decides when opening succeeds or fails. The fakes have to be installed before makePage, which
 * returns with the section's player already requested. A test then steers the player through
 * finishOpening, deliverFrame or fail, and calls settle before it reads heights and visibility.
 */
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

#include "shell/launcher_video.h"
#include "media_test_util.h"
#include "platform/registry.h"
#include "support/fake_video.h"
#include "support/test_env.h"
#include "ui/video_view.h"

using namespace vx::test;

namespace {

class LauncherVideoTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_video = installFakeVideo();
    }

    // The section in a column of a 640-wide page, as the launcher lays it out.
    std::unique_ptr<QWidget> makePage(LauncherVideo *&section)
    {
        auto page = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(page.get());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Built without a parent; addWidget hands it to the page, so `section` dangles once the
        // page is released.
        section = new LauncherVideo;
        column->addWidget(section);
        // Takes up the rest of the 800 pixels, so the section keeps the height it asks for.
        column->addStretch(1);
        page->resize(640, 800);
        page->show();
        QCoreApplication::processEvents();
        return page;
    }

    static bool showsPlaceholder(LauncherVideo &section)
    {
        // isVisible also needs every ancestor shown, so this holds only once makePage has shown
        // the page.
        auto *label = section.findChild<QLabel *>();
        return label && label->isVisible() && label->text() == QStringLiteral("⚡")
            && section.height() == LauncherVideo::PlaceholderHeight && !section.view()->isVisible();
    }

    static void settle(QWidget &page)
    {
        // Works out the new geometry at once; the events it posts are delivered by the next line.
        page.layout()->activate();
        QCoreApplication::processEvents();
    }

    FakeVideo m_video;
};

TEST_F(LauncherVideoTest, LightningBoxUntilTheAssetPlaysThenTheVideoAtItsOwnAspect)
{
    LauncherVideo *section = nullptr;
    auto page = makePage(section);

    ASSERT_EQ(m_video.assets->players.size(), 1);
    FakeMediaPlayer *player = m_video.assets->last();
    EXPECT_EQ(section->player(), player);
    EXPECT_EQ(
        player->sources, QList<QUrl> { QUrl(QStringLiteral("qrc:/assets/appvideogroup.mp4")) });
    EXPECT_EQ(player->autoPlays, QList<bool> { false }); // plays once set up
    // A bundled clip must leave the other set of players untouched.
    EXPECT_EQ(m_video.output->players.size(), 0);
    EXPECT_FALSE(section->isReady());
    EXPECT_TRUE(showsPlaceholder(*section));
    EXPECT_EQ(section->width(), 640);
    EXPECT_TRUE(closeTo(pixelOf(*section, QPoint(5, 5)), Qt::black, 0));

    // At 640 wide, a 320x180 clip needs 640 * 180 / 320 = 360 pixels of height.
    player->finishOpening(QSize(320, 180));
    settle(*page);
    EXPECT_TRUE(section->isReady());
    EXPECT_TRUE(section->showsVideo());
    EXPECT_TRUE(player->isLooping());
    EXPECT_EQ(player->volumes, QList<double> { 0.0 });
    EXPECT_EQ(player->playCalls, 1);
    EXPECT_TRUE(section->view()->isVisible());
    EXPECT_EQ(section->height(), 360); // full width at 16:9
    EXPECT_EQ(section->view()->geometry(), section->rect());

    player->deliverFrame(QColor(0, 0, 255));
    EXPECT_TRUE(closeTo(pixelOf(*section, QPoint(320, 180)), QColor(0, 0, 255), 0));
}

TEST_F(LauncherVideoTest, AFailureKeepsOrBringsBackTheLightningBox)
{
    struct Case {
        const char *name;
        bool openFirst;
    };
    // In the first case the box never left; in the second the video is already showing and has to
    // give way again.
    for (const Case c : { Case { "fails to open", false }, Case { "fails while playing", true } }) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        LauncherVideo *section = nullptr;
        auto page = makePage(section);
        FakeMediaPlayer *player = m_video.assets->last();
        if (c.openFirst) {
            player->finishOpening();
            settle(*page);
            ASSERT_TRUE(section->showsVideo());
        }
        player->fail(QStringLiteral("no such file"));
        settle(*page);
        // Compares whole lines, and each pass starts a fresh capture, so 1 means one report per
        // failure.
        EXPECT_EQ(log.count(QStringLiteral("Error initializing video: no such file")), 1);
        EXPECT_FALSE(section->isReady());
        EXPECT_TRUE(showsPlaceholder(*section));
    }
}

TEST_F(LauncherVideoTest, NoPlatformPlayerLeavesTheLightningBox)
{
    // Has to come before makePage, since the section looks for its player while the page is made.
    vx::platform::Registry::instance().add(vx::platform::channel::VideoPlayer,
        std::make_shared<vx::platform::UnavailableFacility>(QStringLiteral("không có")));
    LogCapture log;
    LauncherVideo *section = nullptr;
    auto page = makePage(section);
    EXPECT_EQ(section->player(), nullptr);
    EXPECT_TRUE(log.anyStartsWith(QStringLiteral("Error initializing video: ")));
    EXPECT_TRUE(showsPlaceholder(*section));
}

TEST_F(LauncherVideoTest, EachLauncherStartsItsOwnPlayerAndReleasesIt)
{
    LauncherVideo *section = nullptr;
    auto page = makePage(section);
    // Turns null when the player is deleted, which shows that releasing the page releases the
    // player too.
    QPointer<FakeMediaPlayer> first = m_video.assets->last();
    first->finishOpening();
    page.reset();
    EXPECT_TRUE(first.isNull());

    page = makePage(section);
    // The list still counts the released player, so a second launcher brings it to 2.
    ASSERT_EQ(m_video.assets->players.size(), 2);
    FakeMediaPlayer *second = m_video.assets->last();
    EXPECT_TRUE(second->seeks.isEmpty());
    EXPECT_FALSE(section->isReady());
    EXPECT_TRUE(showsPlaceholder(*section));
}

} // namespace
