// The yardstick of the start-up benchmark: the smallest Qt Widgets program
// with a window, built with the same compiler, flags and Qt as Runner.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("VX GROUP"), &window));
    window.showMaximized();
    return app.exec();
}
