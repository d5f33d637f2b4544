/*
 * Drives the draggable chat badge and the chat tab with synthetic mouse input on a 1280 × 800
 * page. It covers placing and dragging the badge, opening and closing its chat, handing over a
 * photo, the global handles when pages lie on top of each other, and the daily emptying of the
 * conversation. A new position() is known at once while the badge on screen arrives later, so the
 * tests compare the first directly and wait for the second.
 */
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include "core/clock.h"
#include "news/assistant_fixture.h"
#include "news/floating_draggable_icon.h"
#include "news/vxai_screen.h"

using namespace vx::test;
using vx::assistant::ChatEntry;

namespace {

// Where the badge is on screen right now, in window coordinates, which can lag behind position().
QPoint badgeInWindow(FloatingDraggableIcon *icon)
{
    return icon->badge()->mapTo(icon->window(), QPoint(0, 0));
}

// The moves are built by hand so that each one reports the left button as held down. All points
// are local to the badge, starting from the grabbed point.
void dragBadge(FloatingDraggableIcon *icon, QPoint byWindowDelta)
{
    QWidget *badge = icon->badge();
    const QPoint grab(20, 40);
    QTest::mousePress(badge, Qt::LeftButton, {}, grab);
    // Moves in steps, as a hand would.
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the fourth step land exactly on the full delta.
        const QPoint local = grab + byWindowDelta * step / 4;
        QMouseEvent move(QEvent::MouseMove, local, badge->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(badge, &move);
    }
    QTest::mouseRelease(badge, Qt::LeftButton, {}, grab + byWindowDelta);
}

} // namespace

class FloatingIconTest : public AssistantTest {
protected:
    // A home page carrying a badge, as the Work tab does.
    FloatingDraggableIcon *showIconOnHome()
    {
        host = new QWidget;
        showHome(host);
        auto *icon = new FloatingDraggableIcon(host);
        // Lets pending layout and posted events run before a test reads any geometry.
        QCoreApplication::processEvents();
        return icon;
    }
    // Guarded, so it reads as null once the page has been destroyed.
    QPointer<QWidget> host;
};

TEST_F(FloatingIconTest, StartsAt70PercentAndKeepsDropsOnTheScreen)
{
    auto *icon = showIconOnHome();
    // Checked first, before the delays of the later pulses can run out.
    EXPECT_FALSE(icon->pulseRunning(1)); // started 400 and 800 ms after creation
    EXPECT_TRUE(icon->pulseRunning(0));
    // The icon widget covers its whole host, which is why clicks beside the badge are checked
    // further down.
    EXPECT_EQ(icon->geometry(), host->rect());
    ASSERT_TRUE(icon->position().has_value());
    // Whole-number percentages: 1280 * 70 / 100 = 896 and 800 * 70 / 100 = 560.
    EXPECT_EQ(*icon->position(), QPoint(1280 * 70 / 100, 800 * 70 / 100));
    EXPECT_EQ(badgeInWindow(icon), QPoint(896, 560));
    // Only the badge takes clicks.
    EXPECT_EQ(host->childAt(10, 10), nullptr);
    EXPECT_EQ(host->childAt(icon->badge()->geometry().center()), icon->badge());

    dragBadge(icon, QPoint(900, -40)); // beyond the right edge, a little up
    // 896 + 900 = 1796 is held at 1224, which leaves 56 pixels up to the right edge; 560 - 40 =
    // 520 is inside and stays.
    EXPECT_EQ(*icon->position(), QPoint(1224, 520));
    ASSERT_TRUE(waitUntil([&] { return icon->badgeTopLeft() == QPoint(1224, 520); }));
    dragBadge(icon, QPoint(-300, -700)); // above the top
    // 1224 - 300 = 924 is kept, while 520 - 700 = -180 is raised to 0.
    EXPECT_EQ(*icon->position(), QPoint(924, 0));
    ASSERT_TRUE(waitUntil([&] { return icon->badgeTopLeft() == QPoint(924, 0); }));
    // Neither drag may count as a click on the badge.
    EXPECT_FALSE(icon->isChatOpen());
    EXPECT_TRUE(waitUntil([&] { return icon->pulseRunning(1) && icon->pulseRunning(2); }));
}

TEST_F(FloatingIconTest, AClickOpensTheChatAndClosingBringsTheBadgeTo80And30)
{
    auto *icon = showIconOnHome();
    QTest::mouseClick(icon->badge(), Qt::LeftButton, {}, QPoint(20, 40));
    ASSERT_TRUE(icon->isChatOpen());
    ChatWindow *chat = icon->chatWindow();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(ChatWindow::chatWindowKey().current(), chat);
    EXPECT_FALSE(icon->badge()->isVisible());
    EXPECT_EQ(chat->mapTo(icon->window(), QPoint(0, 0)), QPoint(96, 60));
    // Margins of 96 on both sides leave 1280 - 192 = 1088 pixels of width, and 60 + 640 = 700
    // leaves 100 below.
    EXPECT_EQ(chat->size(), QSize(1280 - 2 * 96, 640));
    QCoreApplication::processEvents();
    icon->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/assistant_icon_open.png"));

    chat->findChild<QToolButton *>("chatClose")->click();
    EXPECT_FALSE(icon->isChatOpen());
    EXPECT_EQ(ChatWindow::chatWindowKey().current(), nullptr);
    // 80 percent of 1280 is 1024 and 30 percent of 800 is 240, wherever the badge stood before the
    // chat was opened.
    EXPECT_EQ(*icon->position(), QPoint(1024, 240));
    ASSERT_TRUE(waitUntil([&] { return badgeInWindow(icon) == QPoint(1024, 240); }));
    // The key is cleared during the click, but the window object itself may go later, hence the
    // wait.
    EXPECT_TRUE(waitUntil([&] { return icon->chatWindow() == nullptr; }));
    icon->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/assistant_icon.png"));
}

TEST_F(FloatingIconTest, APhotoHandedOverIsSentWithTheEvaluationPrompt)
{
    serve("generate_with_image", Reply::json(R"({"response":"**7/10** sàn còn vết"})"));
    auto *icon = showIconOnHome();
    const QString photo = QDir(tempDir()).filePath("temp_img_1.jpg");
    const QByteArray bytes = writeJpeg(photo);

    // The host goes within the same frame: nothing is sent.
    {
        auto *other = new QWidget(host);
        other->resize(host->size());
        auto *gone = new FloatingDraggableIcon(other);
        gone->analyzeImageWithAI(photo);
        // Deleting the parent takes the icon with it before the event loop runs again. Its photo
        // must not show up in the request count below.
        delete other;
    }
    icon->openChat();
    icon->analyzeImageWithAI(photo);
    const auto replied = [&] {
        // The window may be missing on a poll, so this is tested before the conversation is read.
        if (!icon->chatWindow())
            return false;
        for (const auto &e : icon->chatWindow()->conversation())
            if (e.value("raw_text") == "**7/10** sàn còn vết")
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil(replied));
    const auto sent = serviceRequests("generate_with_image");
    ASSERT_EQ(sent.size(), 1);
    // The image comes first with the file's bytes unchanged, then the prompt as text.
    ASSERT_EQ(sent[0].parts.size(), 2);
    EXPECT_EQ(sent[0].parts[0].content, bytes);
    EXPECT_EQ(QString::fromUtf8(sent[0].parts[1].content), FloatingDraggableIcon::imageAnalysisRequest());
    // The exchange is also posted once to the main backend, which can happen after the reply is
    // already shown.
    EXPECT_TRUE(waitUntil([&] { return backend.requestsTo("/aichat").size() == 1; }));
    const QList<ChatEntry> entries = icon->chatWindow()->conversation();
    const auto asked = std::find_if(entries.begin(), entries.end(), [](const ChatEntry &e) { return e.contains("image"); });
    ASSERT_NE(asked, entries.end());
    EXPECT_EQ(*asked, ChatEntry::userWithImage(FloatingDraggableIcon::imageAnalysisRequest(), photo,
                                               FloatingDraggableIcon::imageAnalysisRequest()));
    // Sending does not detach the photo from the icon.
    EXPECT_EQ(icon->attachedImage(), photo);
}

TEST_F(FloatingIconTest, TheHandlesReachTheTopmostBadgeAndWindow)
{
    auto *tab = new VXAIScreen;
    showHome(tab);
    ChatWindow *tabChat = tab->chatWindow();
    EXPECT_EQ(ChatWindow::chatWindowKey().current(), tabChat);
    // The tab page has a chat window but no badge, so the two handles are independent.
    EXPECT_EQ(FloatingDraggableIcon::global(), nullptr);
    // Centred on the page.
    EXPECT_LE((tabChat->geometry().center() - tab->rect().center()).manhattanLength(), 2);
    tab->grab().save(QStringLiteral(VX_BINARY_DIR "/assistant_tab.png"));

    // A dashboard opened over it, with its own badge.
    auto *dashboard = new QWidget;
    nav->push(dashboard);
    auto *first = new FloatingDraggableIcon(dashboard);
    EXPECT_EQ(FloatingDraggableIcon::global(), first);
    first->openChat();
    EXPECT_EQ(ChatWindow::chatWindowKey().current(), first->chatWindow());
    auto *second = new FloatingDraggableIcon(dashboard);
    // The newest badge takes the handle, and deleting it hands the handle back to the one before.
    EXPECT_EQ(FloatingDraggableIcon::global(), second);
    delete second;
    EXPECT_EQ(FloatingDraggableIcon::global(), first);
    nav->pop();
    // Carries out pending deferred deletions now, so that the popped page and its badge are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return FloatingDraggableIcon::global() == nullptr; }));
    EXPECT_EQ(ChatWindow::chatWindowKey().current(), tabChat);

    // The tab page's close leaves the home screen in place.
    tabChat->findChild<QToolButton *>("chatClose")->click();
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(nav->widgetOf(nav->homeRoute()), tab);
}

TEST_F(FloatingIconTest, TheFirstBadgeOfADayEmptiesTheConversationOnce)
{
    // The stored date is the day before this clock's date, so the first badge finds a new day.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 2), QTime(8, 0)));
    vx::Clock::setCurrent(clock);
    prefs().setString("last_clear_date", "2024-05-01");
    const QString old = QString::fromUtf8(vx::assistant::encodeHistory({ChatEntry::user("hôm qua")}));
    prefs().setString("chat_history", old);
    auto *tab = new VXAIScreen;
    showHome(tab);
    // Opening the tab alone has loaded the old conversation and not emptied it.
    ASSERT_EQ(tab->chatWindow()->conversation().size(), 1);

    auto *dashboard = new QWidget;
    nav->push(dashboard);
    new FloatingDraggableIcon(dashboard);
    EXPECT_EQ(storedHistory(), "[]");
    EXPECT_EQ(prefs().getString("last_clear_date"), "2024-05-02");
    EXPECT_TRUE(tab->chatWindow()->conversation().isEmpty()); // the shown window too

    // The same day, a second badge changes nothing.
    prefs().setString("chat_history", old);
    new FloatingDraggableIcon(dashboard);
    // The stored date equals today, so the history put back by hand survives the second badge.
    EXPECT_EQ(storedHistory(), old);
    // The next day it clears again.
    clock->set(QDateTime(QDate(2024, 5, 3), QTime(0, 1)));
    new FloatingDraggableIcon(dashboard);
    EXPECT_EQ(storedHistory(), "[]");
    EXPECT_EQ(prefs().getString("last_clear_date"), "2024-05-03");
}
