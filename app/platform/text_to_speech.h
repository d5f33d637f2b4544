#pragma once

#include <QString>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Reads texts aloud. Where the machine has no voice for the program's
// language the facility is registered as unavailable and callers stay silent.
class TextToSpeech : public Facility {
public:
    static constexpr auto Channel = channel::TextToSpeech;

    // Starts reading the text; a reading still under way may be cut off.
    virtual void speak(const QString &text) = 0;
    // Stops any reading under way.
    virtual void stop() = 0;

    // The voice as callers describe it: a language tag, and rate, volume and
    // pitch on the scale where 1.0 is the normal speed, full volume and the
    // normal pitch. An engine maps them onto its own ranges.
    struct Voice {
        QString language;
        double rate = 1.0;
        double volume = 1.0;
        double pitch = 1.0;
    };
    virtual void setVoice(const Voice &voice) { Q_UNUSED(voice); }
};

} // namespace vx::platform
