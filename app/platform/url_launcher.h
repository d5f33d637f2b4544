#pragma once

#include <QUrl>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// The addresses the program hands to the desktop: web pages (http, https with
// a host), phone numbers (tel) and mail (mailto). Anything else would start
// whatever program the desktop has registered for that scheme.
bool isLaunchableAddress(const QUrl &url);

// What a web window does with a page's navigation: load it itself (the web's
// own schemes), hand a phone number or mail address to the URL launcher, or
// refuse it (every other scheme, which the engine would otherwise give the
// desktop).
enum class WebNavigation { Load, HandOn, Refuse };
WebNavigation webNavigationFor(const QUrl &url);

class UrlLauncher : public Facility {
public:
    static constexpr auto Channel = channel::UrlLauncher;

    enum class Mode { Default, ExternalApplication };
    virtual bool canLaunch(const QUrl &url) const = 0;
    // False when nothing could open the address.
    virtual bool launch(const QUrl &url, Mode mode = Mode::Default) = 0;
};

} // namespace vx::platform
