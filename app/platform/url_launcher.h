#pragma once

#include <QUrl>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

class UrlLauncher : public Facility {
public:
    static constexpr auto Channel = channel::UrlLauncher;

    enum class Mode { Default, ExternalApplication };
    virtual bool canLaunch(const QUrl &url) const = 0;
    // False when nothing could open the address.
    virtual bool launch(const QUrl &url, Mode mode = Mode::Default) = 0;
};

} // namespace vx::platform
