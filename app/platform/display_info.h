/*
 * Describes the machine's screens as plain values: a Display is a snapshot, so a kept one does not
 * follow later changes of resolution, panels or scale.
 */
#pragma once

#include <QList>
#include <QRect>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

struct Display {
    QRect geometry;          // logical pixels
    QRect availableGeometry; // without panels and docks
    double scaleFactor = 1.0;
    bool primary = false;
};

class DisplayInfo : public Facility {
public:
    static constexpr auto Channel = channel::Displays;

    virtual QList<Display> displays() const = 0;
    virtual Display primaryDisplay() const = 0;
};

} // namespace vx::platform
