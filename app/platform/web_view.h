#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// A web page shown inside one of the program's screens.
class EmbeddedWebView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual void load(const QUrl &url) = 0;
    virtual QUrl url() const = 0;
    virtual bool isLoading() const = 0;

Q_SIGNALS:
    void loadStarted();
    // After every load, good or not; a failure also sends `loadFailed` first.
    void loadFinished(bool ok);
    void loadFailed(const QString &description);
};

// Makes embedded web views.
class WebView : public Facility {
public:
    static constexpr auto Channel = channel::WebView;

    // The view belongs to `parent`.
    virtual EmbeddedWebView *createView(QWidget *parent) = 0;
};

// Opens web pages in windows of their own, beside the program's window.
class WebViewWindow : public Facility {
public:
    static constexpr auto Channel = channel::WebViewWindow;

    struct Options {
        QString title;
        QSize size { 1024, 768 };
        QPoint position { 0, 0 };
        // Drawn by the window manager on desktops that have one.
        int titleBarHeight = 40;
        int topPadding = 20;
        // The folder, under the program's data folder, where the window's pages
        // keep cookies and storage between runs; empty keeps nothing.
        QString userDataFolder = QStringLiteral("webview_window_WebView2");
        bool restorePositionAndSize = false;
        bool maximized = false;
    };

    // Opens `url` in a new top-level window that closes itself when the user
    // closes it; the caller keeps no handle.
    virtual void open(const QUrl &url, const Options &options) = 0;
};

} // namespace vx::platform
