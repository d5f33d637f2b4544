#pragma once

#include "platform/clipboard.h"
#include "platform/display_info.h"
#include "platform/package_info.h"
#include "platform/url_launcher.h"

namespace vx::platform {

// Where the file choosers open: the user's documents folder, the home folder
// where there is none (never the program's working folder).
QString chooserStartFolder();

class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url, Mode mode) override;
};

class QtClipboard final : public Clipboard {
public:
    void setText(const QString &text) override;
    QString text() const override;
    QImage image() const override;
};

// Name and version fixed at build time from the CMake project.
class BuildPackageInfo final : public PackageInfo {
public:
    QString appName() const override;
    QString packageName() const override;
    QString version() const override;
    QString buildNumber() const override;
};

class ScreenDisplayInfo final : public DisplayInfo {
public:
    QList<Display> displays() const override;
    Display primaryDisplay() const override;
};

} // namespace vx::platform
