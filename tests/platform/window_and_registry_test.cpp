/*
 * Checks how the main window opens and which facilities the Linux host registers. The window test
 * prepares the manager first, then shows and maximises from the ready callback, and afterwards
 * looks at the normal size and the minimum. The registry is one shared instance, so its test
 * clears it before registering and again at the end.
 */
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "platform/channels.h"
#include "platform/linux/linux_facilities.h"
#include "platform/linux/linux_window_manager.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/sound_effect.h"
#include "platform/vibration.h"
#include "platform/url_launcher.h"
#include "platform/window_manager.h"
#include "support/test_env.h"

using namespace vx::platform;
using vx::test::waitUntil;

namespace {
// Registry::get picks the entry by the type's Channel, so this empty type is enough to ask for
// geolocation.
struct GeolocationStandIn : Facility {
    static constexpr auto Channel = channel::Geolocation;
};
} // namespace

TEST(WindowManager, OpensCentredAtItsSizeThenMaximisesAndKeepsItsLimits)
{
    QMainWindow window;
    LinuxWindowManager wm(&window);
    wm.ensureInitialized();
    bool ready = false;
    wm.waitUntilReadyToShow(WindowOptions {}, [&] {
        ready = true;
        wm.show();
        wm.focus();
        wm.maximize();
    });
    ASSERT_TRUE(waitUntil([&] { return ready && window.isVisible(); }));
    EXPECT_TRUE(wm.isMaximized());
    EXPECT_EQ(window.minimumSize(), QSize(860, 480));
    EXPECT_EQ(window.windowTitle(), "VX GROUP");

    // Leaving the maximised state must bring back the opening size, 1280 by 720, centred on the
    // screen.
    window.showNormal();
    ASSERT_TRUE(waitUntil([&] { return !wm.isMaximized() && window.size() == QSize(1280, 720); }))
        << window.size().width() << "x" << window.size().height();
    const QRect screen = window.screen()->availableGeometry();
    // Two pixels of slack allow for centres being halved in whole numbers.
    EXPECT_LE(std::abs(window.geometry().center().x() - screen.center().x()), 2);
    EXPECT_LE(std::abs(window.geometry().center().y() - screen.center().y()), 2);

    // Qt holds a resize to the minimum size, so 500 by 300 becomes 860 by 480.
    window.resize(500, 300);
    EXPECT_EQ(window.size(), QSize(860, 480));
}

TEST(Registry, TheHostRegistersEveryFacilityInItsOrder)
{
    QMainWindow window;
    auto &r = Registry::instance();
    r.clear();
    registerLinuxFacilities(&window);

    QStringList expected;
    for (const char *c : channel::HostOrder)
        expected << QString::fromLatin1(c);
    // These four follow the host's list, and the order is compared too. With 27 channels in total,
    // HostOrder accounts for 23.
    expected << channel::SecureStore << channel::Clipboard << channel::Vibration
             << channel::SoundEffect;
    EXPECT_EQ(r.channels(), expected);
    EXPECT_EQ(r.channels().size(), 27);

    for (const char *c :
        { channel::WindowManager, channel::Paths, channel::Preferences, channel::SecureStore,
            channel::UrlLauncher, channel::Clipboard, channel::PackageInfo, channel::Displays })
        EXPECT_TRUE(r.isAvailable(c)) << c;

    // A facility that is not there says so, by name, instead of failing later.
    EXPECT_TRUE(r.isAvailable(channel::Scanner));
    EXPECT_FALSE(r.isAvailable(channel::Geolocation));
    try {
        Registry::get<GeolocationStandIn>();
        FAIL() << "expected UnavailableError";
    } catch (const vx::UnavailableError &e) {
        // The message must carry the channel name, so that the error tells which facility was
        // asked for.
        EXPECT_TRUE(e.message().contains(channel::Geolocation)) << e.message().toStdString();
    }
    r.clear();
}
