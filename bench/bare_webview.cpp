// Yardstick of the Guide tab's memory: one window whose only content is a
// QWebEngineView showing the page given, shown maximised.
//
//   bare_webview URL
#include <QApplication>
#include <QMainWindow>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_webview URL\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QMainWindow window;
    auto *view = new QWebEngineView(&window);
    view->load(QUrl(QString::fromLocal8Bit(argv[1])));
    window.setCentralWidget(view);
    window.showMaximized();
    return app.exec();
}
