#pragma once

#include <memory>

#include "platform/text_to_speech.h"

class QTextToSpeech;
class QWidget;

namespace vx::platform {

// Qt TextToSpeech through speech-dispatcher, with its Vietnamese voice.
class QtTextToSpeech final : public TextToSpeech {
public:
    explicit QtTextToSpeech(std::unique_ptr<QTextToSpeech> engine);
    ~QtTextToSpeech() override;

    void speak(const QString &text) override;
    void stop() override;
    void setVoice(const Voice &voice) override;
    // Qt's values for a voice: rate and pitch from -1 to 1 with 0 as normal
    // (rate − 1 and pitch − 1, clamped), volume from 0 to 1 (clamped).
    static Voice qtValues(const Voice &voice);

    // The speech-dispatcher engine set to vi_VN, or an UnavailableFacility
    // saying why not (no engine, no daemon, no Vietnamese voice).
    static std::shared_ptr<Facility> make();

private:
    std::unique_ptr<QTextToSpeech> m_engine;
};

} // namespace vx::platform

// The module's entry (platform/linux/facility_module.h): QtTextToSpeech::make().
extern "C" Q_DECL_EXPORT void vx_create_text_to_speech(
    QWidget *window, std::shared_ptr<vx::platform::Facility> *facility);
