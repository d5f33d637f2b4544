#pragma once

#include <QPointer>
#include <QWidget>
#include <initializer_list>
#include <vector>

namespace vx::ui {

// One intention, one write. A guard holds the widgets of an action disabled,
// visibly, from the press until the write it starts has ended, whichever way
// the action's coroutine leaves (a result, a failure, the screen closing).
//
//   QCoro::Task<> Screen::save()
//   {
//       if (ui::isHeld(m_save))
//           co_return;
//       ui::WriteGuard hold { m_save, m_delete };
//       ... co_await the confirmation, then the write ...
//   }
//
// Guards nest: a widget held by two guards is given back when the last one
// ends. The end follows the screen's own last word on the widget, not the
// state at the press: a widget that was disabled at the press, or that the
// screen disabled during the write, stays disabled; one the screen enabled
// during the write (it stays held meanwhile) is enabled.
class WriteGuard final {
public:
    WriteGuard() = default;
    WriteGuard(std::initializer_list<QWidget *> widgets);
    ~WriteGuard();
    WriteGuard(WriteGuard &&other) noexcept;
    WriteGuard &operator=(WriteGuard &&other) noexcept;
    WriteGuard(const WriteGuard &) = delete;
    WriteGuard &operator=(const WriteGuard &) = delete;

    // Holds one more widget for the rest of this guard's life.
    void add(QWidget *widget);
    // Gives the widgets back now (the guard's end does nothing more).
    void release();
    bool holds() const { return !m_widgets.empty(); }

private:
    std::vector<QPointer<QWidget>> m_widgets;
};

// True while a guard holds `widget`: an action reached by another way (a key,
// Enter in a field, a second signal) asks this first.
bool isHeld(const QWidget *widget);

} // namespace vx::ui
