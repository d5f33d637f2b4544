#pragma once

#include <memory>

#include "platform/text_to_speech.h"

class QTextToSpeech;

namespace vx::platform {

// Qt TextToSpeech through speech-dispatcher, with its Vietnamese voice.
class QtTextToSpeech final : public TextToSpeech {
public:
    explicit QtTextToSpeech(std::unique_ptr<QTextToSpeech> engine);
    ~QtTextToSpeech() override;

    void speak(const QString &text) override;
    void stop() override;

    // The speech-dispatcher engine set to vi_VN, or an UnavailableFacility
    // saying why not (no engine, no daemon, no Vietnamese voice).
    static std::shared_ptr<Facility> make();

private:
    std::unique_ptr<QTextToSpeech> m_engine;
};

} // namespace vx::platform
