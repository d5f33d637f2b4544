/*
 * Runs a fixed row of asynchronous steps one after another and shows how far they are.
 * SyncStepRunner owns a state and emits changed after each edit; SyncStepsPanel takes such a state
 * through setState and passes it to a bar and a row of circles. Neither refers to the other, so
 * their owner carries the state across. stepLook and segmentFilled hold the rules that turn a
 * state into a picture. Call begin before run, as run never sets the syncing flag that the running
 * look needs.
 */
#include "ui/sync_steps_panel.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "ui/plain_label.h"

namespace vx::ui {

// No steps at all counts as not done, so a run over an empty list ends with false.
bool SyncStepsState::allDone() const
{
    return !done.isEmpty() && std::all_of(done.begin(), done.end(), [](bool d) { return d; });
}

// The order of the tests decides: a finished step stays Done even if an error is set, and an error
// hides the running look of the current step.
StepLook stepLook(const SyncStepsState &state, int index)
{
    if (state.isDone(index))
        return StepLook::Done;
    if (state.error && state.current == index)
        return StepLook::Failed;
    if (state.syncing && !state.error && state.current == index)
        return StepLook::Running;
    return StepLook::Waiting;
}

bool segmentFilled(const SyncStepsState &state, int index)
{
    if (state.isDone(index))
        return true;
    // The current segment fills only when the one before it is done. With step 0 done and step 1
    // current, segments 0 and 1 are filled and 2 is not; the first segment has no such condition.
    return state.current == index && (index == 0 || state.isDone(index - 1));
}

// ------------------------------------------------------------------ runner

SyncStepRunner::SyncStepRunner(int stepCount, QObject *parent)
    : QObject(parent)
{
    m_state.done = QList<bool>(stepCount, false);
}

void SyncStepRunner::setPauses(std::chrono::milliseconds afterStep, std::chrono::milliseconds atEnd)
{
    m_afterStep = afterStep;
    m_atEnd = atEnd;
}

// Clears the results of an earlier run in one go and emits once, so listeners never see a half
// reset state. The number of steps stays as constructed.
void SyncStepRunner::begin()
{
    m_state.syncing = true;
    m_state.current = 0;
    m_state.done.fill(false);
    m_state.error = false;
    Q_EMIT changed();
}

void SyncStepRunner::setSyncing(bool syncing)
{
    m_state.syncing = syncing;
    Q_EMIT changed();
}

void SyncStepRunner::setError(bool error)
{
    m_state.error = error;
    Q_EMIT changed();
}

// Leaves the current step, the syncing flag and the error as they are; the steps still look Done,
// since stepLook tests that first.
void SyncStepRunner::markAllDone()
{
    m_state.done.fill(true);
    Q_EMIT changed();
}

// Stops at the first step that throws and returns true only if all are done. If the second of
// three fails, `done` is true, false, false, `current` stays 1 with the error set, and the result
// is false.
QCoro::Task<bool> SyncStepRunner::run(Step step)
{
    // The runner can be destroyed while the coroutine is suspended, so this is tested after every
    // co_await before a member is touched.
    QPointer<SyncStepRunner> self(this);
    for (int index = 0; index < m_state.count(); ++index) {
        if (m_tick)
            m_tick();
        m_state.current = index;
        // On a repeated run the step may still be marked done, and stepLook would then show it as
        // Done instead of Running.
        m_state.done[index] = false;
        m_state.error = false;
        Q_EMIT changed();

        std::exception_ptr failure;
        try {
            co_await step(index);
        } catch (...) {
            // The exception is only kept here, so that the test of `self` below comes first on
            // success and failure alike.
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        if (!failure) {
            m_state.done[index] = true;
            Q_EMIT changed();
            co_await Delay::current().wait(m_afterStep);
            if (!self)
                co_return false;
            // Called a second time after the pause, so a step that succeeds gives two calls and
            // one that fails gives one.
            if (m_tick)
                m_tick();
            continue;
        }
        m_state.error = true;
        Q_EMIT changed();
        Q_EMIT stepFailed(index, describeError(failure));
        break;
    }
    // A slot connected to the signals above may have deleted the runner.
    if (!self)
        co_return false;
    // This pause follows success and failure alike; after a last good step it comes on top of the
    // pause after that step.
    co_await Delay::current().wait(m_atEnd);
    if (!self)
        co_return false;
    co_return m_state.allDone();
}

// ------------------------------------------------------------------- panel

class SyncStepsPanel::Bar final : public QWidget {
public:
    explicit Bar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(6);
    }

    void setState(const SyncStepsState &state)
    {
        // Segments are added as the state grows and are not taken away. A new one starts blue, so
        // a step that is already done still fades to green.
        while (m_segments.size() < state.count()) {
            auto *animation = new QVariantAnimation(this);
            animation->setDuration(300);
            connect(animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
            m_segments.append({ SyncStepsPanel::Blue, animation });
        }
        m_state = state;
        for (int i = 0; i < m_segments.size(); ++i) {
            const QColor target = state.isDone(i) ? SyncStepsPanel::Green : SyncStepsPanel::Blue;
            Segment &segment = m_segments[i];
            // States arrive often; without this test each one would restart a fade already under
            // way.
            if (segment.target == target)
                continue;
            segment.animation->stop();
            // Read before `target` is overwritten: once stopped, colorOf falls back to the target,
            // and the fade would otherwise start at the colour it ends with.
            segment.animation->setStartValue(colorOf(i));
            segment.animation->setEndValue(target);
            segment.target = target;
            segment.animation->start();
        }
        update();
    }

    // The colour on screen now: the value in between during a fade, the target otherwise, and an
    // invalid colour for an index without a segment.
    QColor colorOf(int index) const
    {
        if (index < 0 || index >= m_segments.size())
            return {};
        const Segment &segment = m_segments[index];
        if (segment.animation->state() == QAbstractAnimation::Running)
            return segment.animation->currentValue().value<QColor>();
        return segment.target;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE5, 0xE5, 0xEA));
        p.drawRoundedRect(rect(), 3, 3);
        const int n = m_state.count();
        if (n == 0)
            return;
        // Each step takes an equal share: 300 px and 3 steps give 100 px each.
        const qreal share = qreal(width()) / n;
        for (int i = 0; i < n; ++i) {
            if (!segmentFilled(m_state, i))
                continue;
            p.setBrush(colorOf(i));
            p.drawRoundedRect(QRectF(i * share, 0, share, height()), 3, 3);
        }
    }

private:
    struct Segment {
        QColor target;
        QVariantAnimation *animation;
    };
    QList<Segment> m_segments;
    SyncStepsState m_state;
};

class SyncStepsPanel::Circles final : public QWidget {
public:
    Circles(const QStringList &labels, QWidget *parent)
        : QWidget(parent)
        , m_labels(labels)
    {
        // The circles take y = 2 to 38 and the labels y = 42 to 62, so 64 px hold both.
        setFixedHeight(Diameter + 28);
        m_spin.setInterval(16);
        connect(&m_spin, &QTimer::timeout, this, [this] { update(); });
        m_clock.start();
    }

    void setState(const SyncStepsState &state)
    {
        m_state = state;
        bool running = false;
        for (int i = 0; i < m_labels.size(); ++i)
            running = running || stepLook(state, i) == StepLook::Running;
        // The timer runs only while some step is running, so an idle panel does not repaint. An
        // active timer is not started again, as that would put off its next tick.
        if (running && !m_spin.isActive())
            m_spin.start();
        else if (!running)
            m_spin.stop();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = int(m_labels.size());
        if (n == 0)
            return;
        const qreal column = qreal(width()) / n;
        const qreal radius = Diameter / 2.0;
        const qreal cy = radius + 2;

        // Joining lines first, so the circles sit over their ends.
        for (int i = 0; i + 1 < n; ++i) {
            const qreal from = column * (i + 0.5) + radius + 8;
            const qreal to = column * (i + 1.5) - radius - 8;
            const qreal middle = (from + to) / 2;
            // Lines are centred between circles and at most 60 px long. With columns 120 wide the
            // free span is 86 to 154, and the first line runs from 90 to 150; columns of 52 px or
            // less leave no room and get none.
            const qreal half = std::min<qreal>((to - from) / 2, 30);
            if (half <= 0)
                continue;
            p.setPen(QPen(m_state.isDone(i) ? SyncStepsPanel::Green : QColor(0xC7, 0xC7, 0xCC), 2));
            p.drawLine(QPointF(middle - half, cy), QPointF(middle + half, cy));
        }

        QFont labelFont = font();
        labelFont.setPixelSize(12);
        QFont numberFont = font();
        numberFont.setPixelSize(15);
        numberFont.setBold(true);
        for (int i = 0; i < n; ++i) {
            const QPointF centre(column * (i + 0.5), cy);
            const StepLook look = stepLook(m_state, i);
            QColor colour = SyncStepsPanel::Grey;
            switch (look) {
            case StepLook::Done:
                colour = SyncStepsPanel::Green;
                break;
            case StepLook::Failed:
                colour = SyncStepsPanel::Red;
                break;
            case StepLook::Running:
                colour = SyncStepsPanel::Blue;
                break;
            case StepLook::Waiting:
                // Only the waiting look is faded; the fill below multiplies this alpha, so it
                // comes to about 0.06.
                colour.setAlphaF(0.5);
                break;
            }
            const QRectF circle(centre.x() - radius, centre.y() - radius, Diameter, Diameter);
            QColor fill = colour;
            fill.setAlphaF(colour.alphaF() * 0.12);
            p.setPen(QPen(colour, 2));
            p.setBrush(fill);
            p.drawEllipse(circle);

            p.setBrush(Qt::NoBrush);
            QPen mark(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            switch (look) {
            case StepLook::Done: {
                p.setPen(mark);
                QPainterPath tick;
                tick.moveTo(centre + QPointF(-7, 0));
                tick.lineTo(centre + QPointF(-2, 5));
                tick.lineTo(centre + QPointF(8, -6));
                p.drawPath(tick);
                break;
            }
            case StepLook::Failed:
                p.setPen(mark);
                p.drawLine(centre + QPointF(-6, -6), centre + QPointF(6, 6));
                p.drawLine(centre + QPointF(-6, 6), centre + QPointF(6, -6));
                break;
            case StepLook::Running: {
                p.setPen(mark);
                // One turn per 1.2 s.
                const int angle = int((m_clock.elapsed() % 1200) * 360 / 1200);
                const QRectF ring = circle.adjusted(8, 8, -8, -8);
                // Qt counts arc angles in sixteenths of a degree, counterclockwise, so the minus
                // sign turns the three-quarter ring clockwise. The angle comes from elapsed time,
                // so late ticks do not slow it: 400 ms into a turn it is 120 degrees.
                p.drawArc(ring, -angle * 16, 270 * 16);
                break;
            }
            case StepLook::Waiting:
                p.setPen(colour);
                p.setFont(numberFont);
                p.drawText(circle, Qt::AlignCenter, QString::number(i + 1));
                break;
            }

            p.setPen(colour);
            p.setFont(labelFont);
            p.drawText(QRectF(column * i, Diameter + 6, column, 20),
                Qt::AlignHCenter | Qt::AlignTop, m_labels[i]);
        }
    }

private:
    static constexpr int Diameter = 36;
    QStringList m_labels;
    SyncStepsState m_state;
    QTimer m_spin;
    QElapsedTimer m_clock;
};

SyncStepsPanel::SyncStepsPanel(const QString &title, const QStringList &stepLabels, QWidget *parent)
    : QWidget(parent)
    , m_labels(stepLabels)
    , m_title(plainLabel(title, this))
    , m_bar(new Bar(this))
    , m_circles(new Circles(stepLabels, this))
    , m_extra(new QVBoxLayout)
{
    setObjectName(QStringLiteral("syncStepsPanel"));
    // Lets the style sheet's background be painted on this QWidget subclass.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#syncStepsPanel { background: white; border-top-left-radius: 20px;"
                       " border-top-right-radius: 20px; }"));
    m_title->setObjectName(QStringLiteral("syncTitle"));
    QFont f = m_title->font();
    f.setPixelSize(18);
    f.setBold(true);
    m_title->setFont(f);
    m_title->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(14);
    layout->addWidget(m_title);
    layout->addWidget(m_bar);
    layout->addWidget(m_circles);
    m_extra->setSpacing(10);
    layout->addLayout(m_extra);

    // The first state goes through setState like any other, so the bar and the circles start with
    // one entry per label.
    SyncStepsState initial;
    initial.done = QList<bool>(stepLabels.size(), false);
    setState(initial);
}

// Replaces the whole state. The bar counts the entries of `done` while the circles count the
// labels, so a state needs as many entries as there are labels for the two to line up.
void SyncStepsPanel::setState(const SyncStepsState &state)
{
    m_state = state;
    m_bar->setState(state);
    m_circles->setState(state);
}

QColor SyncStepsPanel::segmentColor(int index) const
{
    return m_bar->colorOf(index);
}

} // namespace vx::ui
