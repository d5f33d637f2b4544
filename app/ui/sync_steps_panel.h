#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <functional>

class QLabel;
class QVBoxLayout;
class QVariantAnimation;

namespace vx::ui {

// Progress of a download made of numbered steps run one after another.
struct SyncStepsState {
    int current = 0; // index of the step that runs or ran last
    QList<bool> done; // one flag per step
    bool syncing = false;
    bool error = false;

    int count() const { return int(done.size()); }
    bool allDone() const;
    bool isDone(int index) const { return index >= 0 && index < done.size() && done[index]; }
};

// How one step's circle looks, tested in this order.
enum class StepLook {
    Done, // a tick, green
    Failed, // a cross, red: the error flag is set and this is the current step
    Running, // a spinning ring, blue: a download runs without error on this step
    Waiting, // the step's number, grey at half opacity
};
StepLook stepLook(const SyncStepsState &state, int index);
// The bar segment of a step takes its share once the step is done, or is the
// current one with the step before it done.
bool segmentFilled(const SyncStepsState &state, int index);

// Runs the steps of a download in order, stopping at the first failure.
// After each step it waits the step pause and at the end the final pause;
// every change of the state is announced by `changed`. The runner may be
// deleted while it waits (its page closed): the run then ends at once.
class SyncStepRunner final : public QObject {
    Q_OBJECT
public:
    using Step = std::function<QCoro::Task<>(int index)>;

    explicit SyncStepRunner(int stepCount, QObject *parent = nullptr);

    const SyncStepsState &state() const { return m_state; }
    void setPauses(std::chrono::milliseconds afterStep, std::chrono::milliseconds atEnd);
    // Called before each step and after each step's pause (a page keeps its
    // background video going from here).
    void setTick(std::function<void()> tick) { m_tick = std::move(tick); }

    // Clears the step flags and the error flag and sets the syncing flag.
    void begin();
    void setSyncing(bool syncing);
    void setError(bool error);
    // Marks every step done (a page that skips the rest of its download).
    void markAllDone();

    // Runs every step: sets the current step, runs it, marks it done, pauses.
    // A step that throws sets the error flag, is reported by `stepFailed` with
    // its index and the failure's text, and no further step runs. Ends after
    // the final pause (also after a failure); true when every step is done.
    QCoro::Task<bool> run(Step step);

Q_SIGNALS:
    void changed();
    void stepFailed(int index, const QString &error);

private:
    SyncStepsState m_state;
    std::chrono::milliseconds m_afterStep { 0 };
    std::chrono::milliseconds m_atEnd { 0 };
    std::function<void()> m_tick;
};

// The panel of such a download: the title, a bar of one segment per step,
// the row of step circles joined by lines, then whatever the page adds
// below them (`extraLayout`): warnings and buttons.
class SyncStepsPanel final : public QWidget {
    Q_OBJECT
public:
    static inline const QColor Green { 52, 199, 89 };
    static inline const QColor Blue { 0, 122, 255 };
    static inline const QColor Red { 255, 59, 48 };
    static inline const QColor Grey { 142, 142, 147 };

    SyncStepsPanel(const QString &title, const QStringList &stepLabels, QWidget *parent = nullptr);

    void setState(const SyncStepsState &state);
    const SyncStepsState &state() const { return m_state; }
    QVBoxLayout *extraLayout() const { return m_extra; }
    QLabel *titleLabel() const { return m_title; }
    QStringList stepLabels() const { return m_labels; }

    // The colour a segment shows now (it moves to a new colour in 300 ms).
    QColor segmentColor(int index) const;

private:
    class Bar;
    class Circles;

    QStringList m_labels;
    SyncStepsState m_state;
    QLabel *m_title;
    Bar *m_bar;
    Circles *m_circles;
    QVBoxLayout *m_extra;
};

} // namespace vx::ui
