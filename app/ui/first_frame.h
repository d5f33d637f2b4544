#pragma once

#include <functional>

class QWidget;

namespace vx::ui {

// Calls `callback` once, after `widget` has first been shown in a window that
// the window system has exposed (its first frame is on the screen), from the
// event loop. Paint events are no signal for this: the toolkit skips them for
// a widget whose children cover it. Nothing is called when the widget goes
// away before.
void afterFirstFrame(QWidget *widget, std::function<void()> callback);

} // namespace vx::ui
