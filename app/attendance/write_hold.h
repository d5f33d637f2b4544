#pragma once

// The shared write guard, or until it is in, a stand-in with its meaning:
// the widgets are disabled, visibly, for the guard's life.
#if __has_include("ui/write_guard.h")
#include "ui/write_guard.h"
#else
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <initializer_list>
namespace vx::ui {
// Stand-in until the shared guard is in: disables the widgets for its life.
class WriteGuard {
public:
    WriteGuard(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets)
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                w->setProperty("vxHeld", true);
                m_held.append(w);
            }
    }
    ~WriteGuard()
    {
        for (const QPointer<QWidget> &w : m_held)
            if (w) {
                w->setProperty("vxHeld", QVariant());
                w->setEnabled(true);
            }
    }
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

private:
    QList<QPointer<QWidget>> m_held;
};
inline bool isHeld(const QWidget *w)
{
    return w && w->property("vxHeld").toBool();
}
} // namespace vx::ui
#endif
