#pragma once

#include <QList>

#include "platform/facility.h"

namespace vx::platform {

namespace channel {
inline constexpr auto Vibration = "vx/vibration";
}

// The device's vibrator. A desktop has none: it says so and plays nothing.
class Vibration : public Facility {
public:
    static constexpr auto Channel = channel::Vibration;

    virtual bool hasVibrator() const = 0;
    // Durations in milliseconds, alternately pause and vibration, with an
    // intensity (0-255) for each step.
    virtual void play(const QList<int> &durations, const QList<int> &intensities) = 0;
};

// The desktop's answer: no vibrator.
class NoVibration final : public Vibration {
public:
    bool hasVibrator() const override { return false; }
    void play(const QList<int> &, const QList<int> &) override {}
};

} // namespace vx::platform
