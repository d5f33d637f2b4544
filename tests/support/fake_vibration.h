#pragma once

#include <QList>

#include "platform/vibration.h"

namespace vx::test {

// A vibrator that records every pattern it is asked to play.
class FakeVibration final : public platform::Vibration {
public:
    struct Pattern {
        QList<int> durations;
        QList<int> intensities;
    };

    bool hasVibrator() const override { return vibrator; }
    void play(const QList<int> &durations, const QList<int> &intensities) override
    {
        played.append({durations, intensities});
    }

    bool vibrator = true;
    QList<Pattern> played;
};

} // namespace vx::test
