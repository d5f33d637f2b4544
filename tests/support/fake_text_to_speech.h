#pragma once

#include <QStringList>

#include "platform/text_to_speech.h"

namespace vx::test {

// Records what would have been read aloud.
class FakeTextToSpeech final : public platform::TextToSpeech {
public:
    void speak(const QString &text) override { spoken.append(text); }
    void stop() override { ++stops; }
    void setVoice(const Voice &voice) override { voices.append(voice); }

    QStringList spoken;
    int stops = 0;
    QList<Voice> voices;
};

} // namespace vx::test
