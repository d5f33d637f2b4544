#pragma once

#include <QString>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// The program's standard folders; each exists once asked for.
class Paths : public Facility {
public:
    static constexpr auto Channel = channel::Paths;

    virtual QString documentsDir() const = 0;
    virtual QString temporaryDir() const = 0;
    virtual QString databaseDir() const = 0;
    // Where settings.json lives.
    virtual QString configDir() const = 0;
};

} // namespace vx::platform
