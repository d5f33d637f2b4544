#pragma once

#include <QString>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// The installed package's name and version.
class PackageInfo : public Facility {
public:
    static constexpr auto Channel = channel::PackageInfo;

    virtual QString appName() const = 0;
    virtual QString packageName() const = 0;
    virtual QString version() const = 0;      // dotted, e.g. "1.0.0"
    virtual QString buildNumber() const = 0;
};

} // namespace vx::platform
