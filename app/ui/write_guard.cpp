#include "ui/write_guard.h"

#include <utility>

namespace vx::ui {
namespace {
constexpr const char *kHolds = "vxWriteHolds";
constexpr const char *kWasEnabled = "vxWriteWasEnabled";

void take(QWidget *widget)
{
    const int holds = widget->property(kHolds).toInt();
    if (holds == 0) {
        widget->setProperty(kWasEnabled, widget->isEnabled());
        widget->setEnabled(false);
    }
    widget->setProperty(kHolds, holds + 1);
}

void giveBack(QWidget *widget)
{
    const int holds = widget->property(kHolds).toInt();
    if (holds <= 1) {
        widget->setProperty(kHolds, QVariant());
        const bool wasEnabled = widget->property(kWasEnabled).toBool();
        widget->setProperty(kWasEnabled, QVariant());
        if (wasEnabled)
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
