// Entry of every test executable: a QApplication on the offscreen platform,
// in a fixed time zone and with quiet debug categories.
#include <QApplication>
#include <ctime>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
void setDefault(const char *name, const char *value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}
} // namespace

int main(int argc, char **argv)
{
    // A 1600 x 1200 screen: the suite's windows and their dialogs lie on it.
    setDefault("QT_QPA_PLATFORM", "offscreen:configfile=" VX_FIXTURES_DIR "/offscreen_screen.json");
    // The library names the system's zone in TZ as it loads when none is set
    // (see app/core/local_zone.cpp): that counts as unset here.
    if (qgetenv("TZ") == ":/etc/localtime")
        qunsetenv("TZ");
    setDefault("TZ", "Asia/Ho_Chi_Minh");
    // Chromium's sandbox refuses to run as root (CI machines, containers).
    if (geteuid() == 0)
        setDefault("QTWEBENGINE_DISABLE_SANDBOX", "1");
    setDefault("QT_LOGGING_RULES", "*.debug=false");
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    // As the host: no Qt::AA_ShareOpenGLContexts; the first web view makes
    // the shared OpenGL context it needs.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
