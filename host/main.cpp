#include <QApplication>
#include <QMainWindow>
#include <clocale>

#include "platform/linux/linux_facilities.h"
#include "main.h"

// The desktop program: one window, the platform facilities, then the library.
int main(int argc, char **argv)
{
    // Qt::AA_ShareOpenGLContexts is left unset: it would load the OpenGL driver
    // at start. The shared context Qt WebEngine needs is made when the first
    // web view is (registerLinuxFacilities).
    QApplication app(argc, argv);
    // The video engine parses numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("vxgroup"));
    QApplication::setQuitOnLastWindowClosed(true);

    QMainWindow window;
    window.setObjectName(QStringLiteral("MainWindow"));
    vx::platform::registerLinuxFacilities(&window);
    appMain();
    return app.exec();
}
