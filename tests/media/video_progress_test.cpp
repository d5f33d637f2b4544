#include <QTest>
#include <memory>

#include "media_test_util.h"
#include "support/fake_video.h"
#include "support/test_env.h"
#include "ui/video_view.h"

using namespace vx::test;
using vx::ui::VideoProgressBar;

namespace {

class VideoProgressTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        owner = std::make_unique<QObject>();
        player = new FakeMediaPlayer({}, owner.get());
        player->open(QUrl(QStringLiteral("https://cdn.example/a.mp4")), false);
        player->finishOpening();
        bar = std::make_unique<VideoProgressBar>();
        bar->setPlayer(player);
        bar->resize(200, bar->height());
        bar->show();
    }

    // The track's colour at `x`, over black so the pale track shows as grey.
    QColor trackAt(int x)
    {
        QImage image(bar->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        bar->render(&image);
        return image.pixelColor(x, bar->height() - 2);
    }

    std::unique_ptr<QObject> owner;
    FakeMediaPlayer *player = nullptr;
    std::unique_ptr<VideoProgressBar> bar;
};

TEST_F(VideoProgressTest, PlayedPartIsBlueBufferedPartGreyAndTheRestTheTrack)
{
    // Unknown duration: nothing at all is drawn.
    EXPECT_TRUE(closeTo(trackAt(100), Qt::black));

    player->setProgress(2500, 10000, 6000); // a quarter played, 60 % read ahead
    struct Case {
        int x;
        QColor colour;
    };
    const QColor track = QColor(VideoProgressBar::TrackColour.alpha(), VideoProgressBar::TrackColour.alpha(),
        VideoProgressBar::TrackColour.alpha());
    for (const Case &c : { Case { 10, VideoProgressBar::PlayedColour }, Case { 45, VideoProgressBar::PlayedColour },
             Case { 55, VideoProgressBar::BufferedColour }, Case { 115, VideoProgressBar::BufferedColour },
             Case { 125, track }, Case { 195, track } }) {
        SCOPED_TRACE(c.x);
        EXPECT_TRUE(closeTo(trackAt(c.x), c.colour, 6)) << trackAt(c.x).name().toStdString();
    }
    // Above the track the strip is see-through: the video shows.
    QImage image(bar->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    bar->render(&image);
    EXPECT_TRUE(closeTo(image.pixelColor(10, 2), Qt::black));

    // The bar follows the player.
    player->setProgress(9000, 10000, 10000);
    EXPECT_TRUE(closeTo(trackAt(170), VideoProgressBar::PlayedColour, 6));
}

TEST_F(VideoProgressTest, PressingAndDraggingSeeksAlongTheBar)
{
    player->setProgress(0, 8000, 1000);
    const int y = bar->height() / 2;
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, QPoint(50, y));
    EXPECT_EQ(player->seeks, QList<qint64> { 2000 });
    EXPECT_TRUE(bar->isDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(150, y), bar->mapToGlobal(QPointF(150, y)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &move);
    // While dragging, the played part is where the finger is.
    EXPECT_TRUE(closeTo(trackAt(140), VideoProgressBar::PlayedColour, 6));
    // Past the end stops at the end.
    QMouseEvent beyond(QEvent::MouseMove, QPointF(400, y), bar->mapToGlobal(QPointF(400, y)), Qt::NoButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &beyond);
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(400, y));
    EXPECT_EQ(player->seeks, (QList<qint64> { 2000, 6000, 8000 }));
    EXPECT_FALSE(bar->isDragging());

    // A duration not yet known gives no seek.
    player->setProgress(0, 0, 0);
    QTest::mouseClick(bar.get(), Qt::LeftButton, {}, QPoint(50, y));
    EXPECT_EQ(player->seeks.size(), 3);
}

} // namespace
