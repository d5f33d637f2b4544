#include <QApplication>
#include <QMainWindow>
#include <clocale>

#include "platform/linux/linux_facilities.h"
#include "main.h"

// The desktop program: one window, the platform facilities, then the library.
int main(int argc, char **argv)
{
    // The web views are opened after the QApplication; they share GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
