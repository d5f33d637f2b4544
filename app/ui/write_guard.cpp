#include "ui/write_guard.h"

#include <QEvent>
#include <utility>

namespace vx::ui {
namespace {
constexpr const char *kHolds = "vxWriteHolds";

// The screen's own say over a held widget, kept where the toolkit keeps it:
// QWidget::setEnabled(false) marks the widget Qt::WA_ForceDisabled and
// setEnabled(true) clears the mark. The guard disables the widget without
// leaving that mark, so a screen that disables the widget during the write
// (a rule it re-read, a form turned invalid) leaves the mark set, and one that
// enables it leaves it clear; the guard's end follows the mark instead of
// giving back the state it found at the press.
void holdDisabled(QWidget *widget)
{
    const bool screenDisabled = widget->testAttribute(Qt::WA_ForceDisabled);
    widget->setEnabled(false);
    widget->setAttribute(Qt::WA_ForceDisabled, screenDisabled);
}

// Keeps a held widget disabled when the screen enables it meanwhile (a
// refresh that does not know of the write): pressed, it would do nothing.
class HoldKeeper final : public QObject {
public:
    static HoldKeeper *instance()
    {
        // Lives for the run: held widgets may outlive any owner of it.
        static HoldKeeper *keeper = new HoldKeeper;
        return keeper;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isEnabled() && widget->property(kHolds).toInt() > 0)
                holdDisabled(widget);
        }
        return false;
    }
};

void take(QWidget *widget)
{
    const int holds = widget->property(kHolds).toInt();
    if (holds == 0) {
        holdDisabled(widget);
        widget->installEventFilter(HoldKeeper::instance());
    }
    widget->setProperty(kHolds, holds + 1);
}

void giveBack(QWidget *widget)
{
    const int holds = widget->property(kHolds).toInt();
    if (holds <= 1) {
        widget->setProperty(kHolds, QVariant());
        widget->removeEventFilter(HoldKeeper::instance());
        // Enabled again only if the screen's last word was to enable it
        // (and its parent is enabled: the toolkit sees to that).
        if (!widget->testAttribute(Qt::WA_ForceDisabled))
            widget->setEnabled(true);
    } else {
        widget->setProperty(kHolds, holds - 1);
    }
}
} // namespace

WriteGuard::WriteGuard(std::initializer_list<QWidget *> widgets)
{
    for (QWidget *w : widgets)
        add(w);
}

WriteGuard::~WriteGuard() { release(); }

WriteGuard::WriteGuard(WriteGuard &&other) noexcept : m_widgets(std::exchange(other.m_widgets, {}))
{
}

WriteGuard &WriteGuard::operator=(WriteGuard &&other) noexcept
{
    if (this != &other) {
        release();
        m_widgets = std::exchange(other.m_widgets, {});
    }
    return *this;
}

void WriteGuard::add(QWidget *widget)
{
    if (!widget)
        return;
    for (const auto &held : m_widgets)
        if (held == widget)
            return;
    take(widget);
    m_widgets.emplace_back(widget);
}

void WriteGuard::release()
{
    auto widgets = std::exchange(m_widgets, {});
    for (const auto &w : widgets)
        if (w)
            giveBack(w);
}

bool isHeld(const QWidget *widget)
{
    return widget && widget->property(kHolds).toInt() > 0;
}

} // namespace vx::ui
