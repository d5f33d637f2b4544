/*
 * Shows web pages through Qt WebEngine, either in a view embedded in another widget or in a window
 * of its own, and makes the facilities that hand these out. Both put a guarded page into their
 * browser view, so a navigation request passes one scheme check before the engine loads it.
 * Windows opened with the same user-data folder share one profile on disk; embedded views and
 * windows without a folder use the default profile. A profile has to outlive its pages, which sets
 * the order of teardown in the window.
 */
#include "platform/linux/webengine_web_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "platform/registry.h"
#include "platform/url_launcher.h"

Q_LOGGING_CATEGORY(lcWebView, "vx.webview")

namespace vx::platform {

namespace {

// A page that loads the web's own schemes, hands phone numbers and mail
// addresses to the URL launcher and refuses every other scheme; the engine
// would give those to the desktop, whose program for them a page may not choose.
class GuardedPage final : public QWebEnginePage {
public:
    GuardedPage(QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent)
    {
        // A link the user follows reaches acceptNavigationRequest, which decides;
        // one a script follows by itself is refused by the engine.
        settings()->setUnknownUrlSchemePolicy(
            QWebEngineSettings::AllowUnknownUrlSchemesFromUserInteraction);
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        switch (webNavigationFor(url)) {
        case WebNavigation::Load:
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        case WebNavigation::HandOn:
            // Without an available launcher find() returns null and the link is dropped. The
            // answer is false either way, so the page itself stays where it is.
            if (auto launcher = Registry::find<UrlLauncher>())
                launcher->launch(url, UrlLauncher::Mode::ExternalApplication);
            return false;
        case WebNavigation::Refuse:
            break;
        }
        qCInfo(lcWebView).noquote() << "refused a link of scheme " + url.scheme();
        return false;
    }
};

class WebEngineEmbeddedView final : public EmbeddedWebView {
public:
    explicit WebEngineEmbeddedView(QWidget *parent)
        : EmbeddedWebView(parent)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        // The page is a child of the view and is deleted with it; setPage does not take ownership.
        // It is set before the connection below, which would otherwise listen to the page it
        // replaces.
        m_view->setPage(new GuardedPage(QWebEngineProfile::defaultProfile(), m_view));
        layout->addWidget(m_view);
        connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo &info) {
                // m_loading changes before the signals go out, so a slot that calls isLoading()
                // already gets the new state.
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    m_loading = true;
                    Q_EMIT loadStarted();
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    m_loading = false;
                    Q_EMIT loadFinished(true);
                    break;
                // A failure sends two signals, the error text first and then loadFinished(false).
                // A stopped load sends just the second, so a listener can tell the two apart.
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    m_loading = false;
                    Q_EMIT loadFailed(info.errorString());
                    Q_EMIT loadFinished(false);
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    m_loading = false;
                    Q_EMIT loadFinished(false);
                    break;
                }
            });
    }

    void load(const QUrl &url) override { m_view->load(url); }
    QUrl url() const override { return m_view->url(); }
    bool isLoading() const override { return m_loading; }

private:
    QWebEngineView *m_view = nullptr;
    bool m_loading = false;
};

class WebEngineWindow final : public QWidget {
public:
    WebEngineWindow(const QUrl &url, const WebViewWindow::Options &options,
        std::shared_ptr<QWebEngineProfile> profile)
        : m_profile(std::move(profile))
    {
        // open() keeps no pointer to the window, so closing it has to free it, and with it its
        // hold on the profile.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(options.title);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWebEngineView(this);
        m_view->setPage(new GuardedPage(
            m_profile ? m_profile.get() : QWebEngineProfile::defaultProfile(), m_view));
        layout->addWidget(m_view);
        resize(options.size);
        move(options.position);
        // Pages must go before their profile; an open window at the end of the
        // run goes before the application does.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete this; });
        m_view->load(url);
        if (options.maximized)
            showMaximized();
        else
            show();
    }

    ~WebEngineWindow() override
    {
        // Members are destroyed before QWidget deletes its children. Left to that, m_profile could
        // release the profile while the page still uses it, so the view and its page go first.
        delete m_view;
        m_view = nullptr;
    }

private:
    std::shared_ptr<QWebEngineProfile> m_profile;
    QWebEngineView *m_view = nullptr;
};

} // namespace

EmbeddedWebView *WebEngineWebView::createView(QWidget *parent)
{
    return new WebEngineEmbeddedView(parent);
}

WebEngineWindows::WebEngineWindows(QString dataRoot)
    : m_dataRoot(std::move(dataRoot))
{
}

WebEngineWindows::~WebEngineWindows() = default;

std::shared_ptr<QWebEngineProfile> WebEngineWindows::profile(const QString &folder)
{
    if (folder.isEmpty() || m_dataRoot.isEmpty())
        return nullptr; // the default profile keeps nothing on disk
    // operator[] adds an empty weak pointer for a folder not seen before. lock() gives null for
    // that and also for a profile whose last window has closed; both cases go on to make a new
    // one.
    if (auto existing = m_profiles[folder].lock())
        return existing;
    auto *profile = new QWebEngineProfile(folder);
    // With data root "/data" and folder "shop" the storage is /data/shop and the cache
    // /data/shop/cache.
    const QString path = QDir(m_dataRoot).filePath(folder);
    profile->setPersistentStoragePath(path);
    profile->setCachePath(QDir(path).filePath(QStringLiteral("cache")));
    std::shared_ptr<QWebEngineProfile> shared(profile);
    m_profiles[folder] = shared;
    return shared;
}

void WebEngineWindows::open(const QUrl &url, const Options &options)
{
    new WebEngineWindow(url, options, profile(options.userDataFolder));
}

} // namespace vx::platform

// Both pointers are written without a check, so the caller must pass valid ones. C linkage keeps
// the name unmangled for the lookup by name.
extern "C" Q_DECL_EXPORT void vx_create_webengine_facilities(const QString &dataRoot,
    std::shared_ptr<vx::platform::Facility> *view, std::shared_ptr<vx::platform::Facility> *windows)
{
    *view = std::make_shared<vx::platform::WebEngineWebView>();
    *windows = std::make_shared<vx::platform::WebEngineWindows>(dataRoot);
}
