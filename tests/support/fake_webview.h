#pragma once

#include <QList>
#include <QPointer>
#include <memory>

#include "platform/web_view.h"

namespace vx::test {

// An embedded view that loads nothing: the test ends each load by hand.
class FakeEmbeddedWebView final : public platform::EmbeddedWebView {
    Q_OBJECT
public:
    using EmbeddedWebView::EmbeddedWebView;

    void load(const QUrl &url) override;
    QUrl url() const override { return m_url; }
    bool isLoading() const override { return m_loading; }

    void finishLoad();
    void failLoad(const QString &description);

    QList<QUrl> loads;

private:
    QUrl m_url;
    bool m_loading = false;
};

class FakeWebView final : public platform::WebView {
public:
    platform::EmbeddedWebView *createView(QWidget *parent) override;
    FakeEmbeddedWebView *last() const { return views.isEmpty() ? nullptr : views.last().data(); }

    QList<QPointer<FakeEmbeddedWebView>> views;
};

// Records every window asked for; opens none.
class FakeWebViewWindow final : public platform::WebViewWindow {
public:
    struct Opened {
        QUrl url;
        Options options;
    };
    void open(const QUrl &url, const Options &options) override
    {
        opened << Opened { url, options };
    }

    QList<Opened> opened;
};

struct FakeWeb {
    std::shared_ptr<FakeWebView> view;
    std::shared_ptr<FakeWebViewWindow> windows;
};

// Registers both fakes under WebView and WebViewWindow.
FakeWeb installFakeWeb();

} // namespace vx::test
