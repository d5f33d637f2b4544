#pragma once

#include <functional>

class QWidget;

namespace vx::ui {

// Runs `callback` once, on the event loop's turn after `widget` (or one of
// the child widgets it has now) was first painted: heavy work such as opening
// a video library then waits until the first frame is on the screen. A widget
// hidden by then waits for its next paint; nothing runs when the widget goes
// before that.
void afterFirstPaint(QWidget *widget, std::function<void()> callback);

} // namespace vx::ui
