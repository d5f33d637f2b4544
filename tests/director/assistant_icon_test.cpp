#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "director/director_test_support.h"
#include "news/floating_draggable_icon.h"

using namespace vx::test;

namespace {

// Stands in for the assistant's chat: records what the icon was asked and when.
struct FakeAssistantChat {
    struct Call {
        QString what, path;
        qint64 atMs;
    };
    explicit FakeAssistantChat(FloatingDraggableIcon *icon)
    {
        clock.start();
        QObject::connect(icon, &FloatingDraggableIcon::chatOpened,
            [this] { calls.append({ "openChat", {}, clock.elapsed() }); });
        QObject::connect(icon, &FloatingDraggableIcon::imageAnalysisRequested,
            [this](const QString &path, const QString &message) {
                calls.append({ "analyze", path, clock.elapsed() });
                lastMessage = message;
            });
    }
    QElapsedTimer clock;
    QList<Call> calls;
    QString lastMessage;
};

} // namespace

TEST_F(DirectorTest, TheMountedIconTakesChatAndPhotoRequests)
{
    EXPECT_EQ(FloatingDraggableIcon::global(), nullptr);
    QWidget host;
    host.resize(400, 300);
    auto *icon = new FloatingDraggableIcon(&host);
    icon->placeInParent();
    // Laid over the whole host, its badge at 70 % / 70 %.
    EXPECT_EQ(icon->geometry(), host.rect());
    EXPECT_EQ(icon->badgeTopLeft(), QPoint(280, 210));
    ASSERT_EQ(FloatingDraggableIcon::global(), icon);
    FakeAssistantChat chat(icon);

    // How the image actions use it: open the chat, hand the photo 300 ms later.
    FloatingDraggableIcon::global()->openChat();
    QTimer::singleShot(300, [] { FloatingDraggableIcon::global()->analyzeImageWithAI("/tmp/a.jpg"); });
    ASSERT_TRUE(waitUntil([&] { return chat.calls.size() == 2; }));
    EXPECT_EQ(chat.calls.at(0).what, "openChat");
    EXPECT_EQ(chat.calls.at(1).what, "analyze");
    EXPECT_EQ(chat.calls.at(1).path, "/tmp/a.jpg");
    EXPECT_GE(chat.calls.at(1).atMs - chat.calls.at(0).atMs, 290);
    EXPECT_TRUE(chat.lastMessage.startsWith("Trả lời ngắn gọn: đánh giá việc chụp hình"));
    EXPECT_TRUE(icon->isChatOpen());
    EXPECT_EQ(icon->attachedImage(), "/tmp/a.jpg");

    // Unmounted before the next frame: nothing is sent.
    icon->analyzeImageWithAI("/tmp/b.jpg");
    delete icon;
    QTest::qWait(20); // observing only: a send would come at the next frame
    EXPECT_EQ(chat.calls.size(), 2);
    EXPECT_EQ(FloatingDraggableIcon::global(), nullptr);
}
