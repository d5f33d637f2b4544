#include <QApplication>
#include <QMainWindow>
#include <clocale>
#include <malloc.h>

#include "core/end_signals.h"
#include "platform/linux/linux_facilities.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/running_copy.h"
#include "shell/main.h"

// The desktop program: one window, the platform facilities, then the library.
int main(int argc, char **argv)
{
    // glibc raises its mmap threshold to the size of every large block that is
    // freed, so the next block that large comes from a thread's arena and stays
    // resident once freed: the video library's 10 MiB opening buffer, taken
    // anew by every player, would stay for the rest of the run. A fixed
    // threshold keeps such blocks in mappings of their own, returned when freed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    // Qt::AA_ShareOpenGLContexts is left unset: it would load the OpenGL driver
    // at start. The shared context Qt WebEngine needs is made when the first
    // web view is (registerLinuxFacilities).
    QApplication app(argc, argv);
    // The video engine parses numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vxgroup"));
    QApplication::setQuitOnLastWindowClosed(true);
    // One copy per user: a later start (a second click on the launcher)
    // brings the running one's window forward and ends before it touches the
    // database or the preferences.
    vx::platform::RunningCopy copy(vx::platform::LinuxPaths().configDir());
    if (!copy.isFirst()) {
        copy.handOver();
        return 0;
    }
    // A logout, a shutdown or kill ends the program as its close button does.
    vx::endOnSignals();

    QMainWindow window;
    window.setObjectName(QStringLiteral("MainWindow"));
    copy.bringForwardOnRequest(&window);
    vx::platform::registerLinuxFacilities(&window);
    appMain();
    return app.exec();
}
