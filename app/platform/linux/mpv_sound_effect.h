/*
 * Declares a sound effect and the factory whose effects share one MpvEngine; an effect parents its
 * player to itself and keeps the volume, so the setting survives the player being replaced by
 * load.
 */
#pragma once

#include <QPointer>
#include <memory>

#include "platform/sound_effect.h"

namespace vx::platform {

class MediaPlayer;
class MpvEngine;

// A sound effect played by an audio-only libmpv player.
class MpvSoundEffect final : public SoundEffect {
    Q_OBJECT
public:
    MpvSoundEffect(std::shared_ptr<MpvEngine> engine, QObject *parent);

    void load(const QString &source) override;
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    bool isLoaded() const override { return m_loaded; }
    void playFromStart() override;

private:
    std::shared_ptr<MpvEngine> m_engine;
    // Null before the first load and after one that could not create a player.
    QPointer<MediaPlayer> m_player;
    double m_volume = 1.0;
    bool m_loaded = false;
};

class MpvSoundEffects final : public SoundEffects {
public:
    explicit MpvSoundEffects(std::shared_ptr<MpvEngine> engine)
        : m_engine(std::move(engine))
    {
    }
    SoundEffect *create(QObject *parent) override;

private:
    std::shared_ptr<MpvEngine> m_engine;
};

} // namespace vx::platform
