/*
 * Simulates loading without audio: load() posts its outcome to the event loop, where the effect
 * emits failed() or loaded(). The maker passes itself to its effects by reference, so they share
 * its failure switch and play count, and it must outlive any effect still in use.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>

#include "platform/sound_effect.h"

namespace vx::test {

// Sound effects that load at once (or, with `failLoading`, fail) and count
// their plays; `effects` lists every one made.
class FakeSoundEffects final : public platform::SoundEffects {
public:
    class Effect final : public platform::SoundEffect {
    public:
        Effect(FakeSoundEffects &owner, QObject *parent)
            : SoundEffect(parent)
            , m_owner(owner)
        {
        }
        void load(const QString &source) override
        {
            this->source = source;
            // Deferred so that callers can connect after load(). `failLoading` is read when the
            // timer fires, so a change before then still counts, and deleting the effect cancels
            // the outcome.
            QTimer::singleShot(0, this, [this] {
                if (m_owner.failLoading) {
                    Q_EMIT failed(QStringLiteral("no sound here"));
                    return;
                }
                // Set before the signal, so a slot on loaded() can call playFromStart() and be
                // counted.
                m_loaded = true;
                Q_EMIT loaded();
            });
        }
        void setVolume(double v) override { m_volume = v; }
        double volume() const override { return m_volume; }
        bool isLoaded() const override { return m_loaded; }
        void playFromStart() override
        {
            // A play asked for before loading ends is ignored, not queued.
            if (m_loaded)
                ++m_owner.plays;
        }
        QString source;

    private:
        FakeSoundEffects &m_owner;
        double m_volume = 1.0;
        bool m_loaded = false;
    };

    platform::SoundEffect *create(QObject *parent) override
    {
        auto *e = new Effect(*this, parent);
        effects << e;
        return e;
    }

    bool failLoading = false;
    int plays = 0;
    QList<QPointer<Effect>> effects;
};

} // namespace vx::test
