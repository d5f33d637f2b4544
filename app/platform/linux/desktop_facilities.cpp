/*
 * Answers the desktop facilities from Qt: addresses are opened through QDesktopServices, the
 * clipboard and screens are read afresh from QGuiApplication on each call, and the package details
 * come from build-time macros. Nothing is cached here, and a missing clipboard or screen gives an
 * empty value instead of an error.
 */
#include "platform/linux/desktop_facilities.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "build_info.h"

namespace vx::platform {

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    return isLaunchableAddress(url);
}

bool DesktopUrlLauncher::launch(const QUrl &url, Mode)
{
    // The address is checked again here, so a caller that skipped canLaunch cannot open one it
    // refuses. The mode makes no difference on this platform.
    return canLaunch(url) && QDesktopServices::openUrl(url);
}

void QtClipboard::setText(const QString &text)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString QtClipboard::text() const
{
    auto *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

QImage QtClipboard::image() const
{
    auto *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}

// QStringLiteral needs the macros to be quoted string literals, the build number included.
QString BuildPackageInfo::appName() const { return QStringLiteral(VX_APP_NAME); }
QString BuildPackageInfo::packageName() const { return QStringLiteral(VX_PACKAGE_NAME); }
QString BuildPackageInfo::version() const { return QStringLiteral(VX_APP_VERSION); }
QString BuildPackageInfo::buildNumber() const { return QStringLiteral(VX_APP_BUILD_NUMBER); }

namespace {
Display describe(const QScreen *screen)
{
    Display d;
    d.geometry = screen->geometry();
    d.availableGeometry = screen->availableGeometry();
    d.scaleFactor = screen->devicePixelRatio();
    d.primary = screen == QGuiApplication::primaryScreen();
    return d;
}
} // namespace

QList<Display> ScreenDisplayInfo::displays() const
{
    QList<Display> out;
    for (const QScreen *screen : QGuiApplication::screens())
        out << describe(screen);
    return out;
}

Display ScreenDisplayInfo::primaryDisplay() const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the result has null rectangles, scale 1.0 and primary false.
    return screen ? describe(screen) : Display{};
}

QString chooserStartFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // writableLocation can name a folder that does not exist, so a non-empty path alone is not
    // enough.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace vx::platform
