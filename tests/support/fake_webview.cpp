/*
 * Moves a page load through its states by hand: load() marks it as running, and finishLoad() or
 * failLoad() ends it. The loading flag changes before the signals go out, so slots see the new
 * state.
 */
#include "support/fake_webview.h"

#include "platform/registry.h"

namespace vx::test {

void FakeEmbeddedWebView::load(const QUrl &url)
{
    loads << url;
    m_url = url;
    m_loading = true;
    Q_EMIT loadStarted();
}

void FakeEmbeddedWebView::finishLoad()
{
    m_loading = false;
    Q_EMIT loadFinished(true);
}

void FakeEmbeddedWebView::failLoad(const QString &description)
{
    m_loading = false;
    // A failure emits both signals, the description first, so a listener to loadFinished alone
    // still learns of it.
    Q_EMIT loadFailed(description);
    Q_EMIT loadFinished(false);
}

platform::EmbeddedWebView *FakeWebView::createView(QWidget *parent)
{
    auto *view = new FakeEmbeddedWebView(parent);
    views << view;
    return view;
}

FakeWeb installFakeWeb()
{
    FakeWeb fakes { std::make_shared<FakeWebView>(), std::make_shared<FakeWebViewWindow>() };
    auto &r = platform::Registry::instance();
    r.add(platform::channel::WebView, fakes.view);
    r.add(platform::channel::WebViewWindow, fakes.windows);
    return fakes;
}

} // namespace vx::test
