#include <QFile>
#include <QMainWindow>
#include <QOpenGLContext>
#include <QStandardPaths>
#include <QWidget>

#include "platform/linux/linux_facilities.h"
#include "platform/linux/mpv_video.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "platform/web_view.h"
#include "support/test_env.h"

using namespace vx::platform;

namespace {

// The heavy libraries, as the process's memory map names them.
constexpr auto WebModule = "libVxWebEngine";
constexpr auto WebEngine = "libQt6WebEngineCore";
constexpr auto Mpv = "libmpv";

bool loaded(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(library);
}

class LoadOnFirstUse : public vx::test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        // Each test runs in a process of its own; run together, the first one
        // would have loaded everything for the others.
        if (loaded(WebModule) || loaded(Mpv))
            GTEST_SKIP() << "libraries already loaded in this process; run each test alone";
        Registry::instance().clear();
    }
    void TearDown() override
    {
        Registry::instance().clear();
        AppTest::TearDown();
    }
};

TEST_F(LoadOnFirstUse, RegisteringLoadsNeitherLibraryTheFirstViewAndPlayerDo)
{
    QMainWindow window;
    registerLinuxFacilities(&window);
    // Start-up's own video set-up comes before the first frame.
    Registry::get<MediaLibraries>().ensureInitialized();
    EXPECT_TRUE(Registry::get<MediaLibraries>().isInitialized());
    EXPECT_FALSE(loaded(WebModule));
    EXPECT_FALSE(loaded(WebEngine));
    EXPECT_FALSE(loaded(Mpv));
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr); // no OpenGL driver either
    // Registration and its order are as before (the sound effects last).
    EXPECT_EQ(Registry::instance().channels().size(), 27);
    EXPECT_TRUE(Registry::instance().has(QString::fromLatin1(channel::WebView)));
    EXPECT_FALSE(loaded(WebModule));

    auto holder = std::make_unique<QWidget>();
    EmbeddedWebView *view = Registry::get<WebView>().createView(holder.get());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(loaded(WebModule));
    EXPECT_TRUE(loaded(WebEngine));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_FALSE(loaded(Mpv));
    // The window facility shares the module opened for the view.
    EXPECT_TRUE(Registry::instance().isAvailable(QString::fromLatin1(channel::WebViewWindow)));
    holder.reset();

    QObject owner;
    MediaPlayer *player = Registry::get<VideoOutput>().createPlayer({ .muted = true }, &owner);
    ASSERT_NE(player, nullptr);
    // A player is only a promise until it has something to play.
    EXPECT_FALSE(loaded(Mpv));
    player->open(QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4")), false);
    EXPECT_TRUE(loaded(Mpv));
}

TEST(RegistryOnFirstUse, MakesTheFacilityOnceWhenFirstAskedAndKeepsItsPlace)
{
    auto &r = Registry::instance();
    r.clear();
    int made = 0;
    r.add(QString::fromLatin1(channel::Paths),
        std::make_shared<UnavailableFacility>(QStringLiteral("a")));
    r.addOnFirstUse(QString::fromLatin1(channel::WebView), [&made] {
        ++made;
        return std::make_shared<UnavailableFacility>(QStringLiteral("không mở được"));
    });
    r.add(QString::fromLatin1(channel::Share),
        std::make_shared<UnavailableFacility>(QStringLiteral("b")));

    // Listing and looking for the name make nothing.
    EXPECT_EQ(r.channels(), (QStringList { channel::Paths, channel::WebView, channel::Share }));
    EXPECT_TRUE(r.has(QString::fromLatin1(channel::WebView)));
    EXPECT_EQ(made, 0);

    EXPECT_FALSE(r.isAvailable(QString::fromLatin1(channel::WebView)));
    EXPECT_EQ(r.unavailableReason(QString::fromLatin1(channel::WebView)),
        QStringLiteral("không mở được"));
    EXPECT_EQ(Registry::find<WebView>(), nullptr);
    EXPECT_THROW(Registry::get<WebView>(), vx::UnavailableError);
    EXPECT_EQ(made, 1);
    r.clear();
}

} // namespace
