#pragma once

#include <QString>
#include <map>
#include <memory>

#include "platform/web_view.h"

class QWebEngineProfile;

// Qt WebEngine behind the web-view facilities. Its headers stay in the .cpp:
// they are heavy, and only that one file needs them.
namespace vx::platform {

class WebEngineWebView final : public WebView {
public:
    EmbeddedWebView *createView(QWidget *parent) override;
};

class WebEngineWindows final : public WebViewWindow {
public:
    // Named user-data folders are made under `dataRoot`.
    explicit WebEngineWindows(QString dataRoot);
    ~WebEngineWindows() override;

    void open(const QUrl &url, const Options &options) override;

private:
    std::shared_ptr<QWebEngineProfile> profile(const QString &folder);

    QString m_dataRoot;
    // Windows of one folder share one profile, alive while one of them is open.
    std::map<QString, std::weak_ptr<QWebEngineProfile>> m_profiles;
};

} // namespace vx::platform

// The module's entry, found by name when the module is opened.
extern "C" Q_DECL_EXPORT void vx_create_webengine_facilities(const QString &dataRoot,
    std::shared_ptr<vx::platform::Facility> *view,
    std::shared_ptr<vx::platform::Facility> *windows);
