/*
 * Sorts addresses by scheme and by the part that scheme cannot do without, into those that may be
 * launched and those a web window loads, hands on or refuses.
 */
#include "platform/url_launcher.h"

namespace vx::platform {
namespace {
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The number or mailbox is in the path: "tel:112" has the path "112" and passes, while a bare
// "mailto:" has none and is turned down.
bool isHandedOn(const QUrl &url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("tel") || scheme == QLatin1String("mailto"))
        && !url.path().isEmpty();
}
} // namespace

bool isLaunchableAddress(const QUrl &url)
{
    return url.isValid() && (isWebAddress(url) || isHandedOn(url));
}

WebNavigation webNavigationFor(const QUrl &url)
{
    if (!url.isValid())
        return WebNavigation::Refuse;
    if (isWebAddress(url))
        return WebNavigation::Load;
    // The engine's own: a blank page, inline documents and a page's blobs.
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data")
        || scheme == QLatin1String("blob"))
        return WebNavigation::Load;
    if (isHandedOn(url))
        return WebNavigation::HandOn;
    return WebNavigation::Refuse;
}

} // namespace vx::platform
