#include <QMainWindow>
#include <QStandardPaths>
#include <unistd.h>

#include "platform/linux/linux_facilities.h"
#include "platform/registry.h"
#include "platform/web_view.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

using namespace vx::platform;
using vx::test::FakeBackend;
using vx::test::Reply;

namespace {

constexpr int WebEngineStart = vx::test::DefaultWaitMs; // Chromium starts slowly offscreen

TEST(WebViews, TheLinuxWindowLoadsItsAddress)
{
    QStandardPaths::setTestModeEnabled(true); // the window's profile folder
    // Chromium refuses to run as root with its sandbox (CI). Set here as well as
    // in the test environment, which does not always reach the process.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Registry::instance().clear();
    QMainWindow window;
    registerLinuxFacilities(&window);
    ASSERT_TRUE(Registry::instance().isAvailable(QString::fromLatin1(channel::WebView)))
        << Registry::instance()
               .unavailableReason(QString::fromLatin1(channel::WebView))
               .toStdString();
    ASSERT_TRUE(Registry::instance().isAvailable(QString::fromLatin1(channel::WebViewWindow)));

    // Can Chromium run here at all? A page of its own, no network.
    auto probeHolder = std::make_unique<QWidget>();
    EmbeddedWebView *probe = Registry::get<WebView>().createView(probeHolder.get());
    bool probed = false, probeOk = false;
    QObject::connect(probe, &EmbeddedWebView::loadFinished, [&](bool ok) {
        probed = true;
        probeOk = ok;
    });
    probeHolder->resize(200, 100);
    probeHolder->show();
    probe->load(QUrl(QStringLiteral("data:text/html,<p>ok</p>")));
    if (!vx::test::waitUntil([&] { return probed; }, WebEngineStart) || !probeOk)
        GTEST_SKIP() << "Qt WebEngine does not render offscreen on this machine";
    probeHolder.reset();

    FakeBackend server;
    server.on(QStringLiteral("GET"), QStringLiteral("/api/index3.html"),
        Reply {
            200, "<html><title>x</title><body>Đào tạo</body></html>", "text/html; charset=utf-8" });
    WebViewWindow::Options options;
    options.title = QStringLiteral("Đào tạo online");
    Registry::get<WebViewWindow>().open(
        QUrl(server.baseUrl() + QStringLiteral("/api/index3.html")), options);

    ASSERT_TRUE(vx::test::waitUntil(
        [&] { return !server.requestsTo(QStringLiteral("/api/index3.html")).isEmpty(); },
        WebEngineStart));
    EXPECT_EQ(server.requestsTo(QStringLiteral("/api/index3.html")).first().requestLine,
        QStringLiteral("GET /api/index3.html HTTP/1.1"));
    QWidget *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle() == options.title)
            opened = w;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->size(), QSize(1024, 768));
    EXPECT_TRUE(opened->isVisible());
    opened->close(); // deletes itself, its page before its profile
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Registry::instance().clear();
}

} // namespace
