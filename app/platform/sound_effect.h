#pragma once

#include <QObject>
#include <QString>

#include "platform/facility.h"

namespace vx::platform {

namespace channel {
inline constexpr auto SoundEffect = "vx/sound_effect";
} // namespace channel

// One short sound, loaded once and played from its start on demand. Belongs
// to the QObject parent it was made with.
class SoundEffect : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts loading `source` (":/x" among the program's resources, or a
    // path); `loaded` or `failed` follows.
    virtual void load(const QString &source) = 0;
    // 0 (silent) to 1 (full).
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual bool isLoaded() const = 0;
    // From the start, whether or not it was playing.
    virtual void playFromStart() = 0;

Q_SIGNALS:
    void loaded();
    void failed(const QString &error);
};

// Makes the sound effects. (The toolkit's own sound effect reads only WAV;
// our assets are compressed.)
class SoundEffects : public Facility {
public:
    static constexpr auto Channel = channel::SoundEffect;

    // Throws vx::Error when no player can be made.
    virtual SoundEffect *create(QObject *parent) = 0;
};

} // namespace vx::platform
