#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Dictation. Nothing offline understands Vietnamese on the desktop, so there
// the facility is registered as unavailable; callers then print a line and
// show nothing.
class SpeechToText : public Facility {
public:
    static constexpr auto Channel = channel::SpeechToText;

    // Prepares the recogniser; false when it cannot listen (refused, no engine).
    virtual QCoro::Task<bool> initialize() = 0;
    // The system's speech locale identifier, or the empty text.
    virtual QString systemLocale() const = 0;
    // Listens until stop(); every result carries all the words recognised so far.
    virtual void listen(const QString &locale, std::function<void(const QString &words)> onResult) = 0;
    virtual void stop() = 0;
};

} // namespace vx::platform
