#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRandomGenerator>
#include <QWidget>

class QTimer;

namespace vx::ui {

// A burst of round confetti over its parent, transparent to the mouse.
// play() emits from the top centre in every direction for `duration`; on
// each step of 1/60 s a burst of `particlesPerBurst` leaves with the
// probability `emissionFrequency`, and every particle falls under `gravity`
// (a share of the fall speed per step) until it leaves the widget. The
// random source is seeded, so a seed gives the same picture every time.
class ConfettiWidget final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int durationMs = 3000;
        int particlesPerBurst = 35;
        double emissionFrequency = 0.05;
        double gravity = 0.1;
        // Heart-shaped pieces instead of round ones.
        bool hearts = false;
        // Only the opening burst: nothing more leaves while the animation runs.
        bool singleBurst = false;
        QList<QColor> colors { QColor(0x4C, 0xAF, 0x50), QColor(0x21, 0x96, 0xF3),
            QColor(0xE9, 0x1E, 0x63), QColor(0xFF, 0x98, 0x00), QColor(0x9C, 0x27, 0xB0),
            QColor(0xFF, 0xEB, 0x3B) };
    };
    struct Particle {
        QPointF position;
        QPointF velocity;
        QColor color;
        double radius = 4;
    };

    explicit ConfettiWidget(QWidget *parent, quint32 seed = 0x5eed);
    ConfettiWidget(QWidget *parent, Options options, quint32 seed);

    void play();
    void stop();
    bool isEmitting() const { return m_emittedMs < m_options.durationMs && m_running; }
    bool isRunning() const { return m_running; }
    // Moves the animation on by one step of the given length (the timer calls it).
    void step(int ms = 16);

    const QList<Particle> &particles() const { return m_particles; }
    int bursts() const { return m_bursts; }
    const Options &options() const { return m_options; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void burst();
    void followParent();

    Options m_options;
    QRandomGenerator m_random;
    QList<Particle> m_particles;
    QTimer *m_timer;
    int m_emittedMs = 0;
    int m_bursts = 0;
    bool m_running = false;
};

} // namespace vx::ui
