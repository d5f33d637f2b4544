#pragma once

class QApplication;

namespace vx::ui {

// Drop-downs, spin boxes and sliders inside a scrolling page take the mouse
// wheel only while they have the keyboard focus; otherwise the wheel scrolls
// the page, so scrolling over a form leaves its choices as they were. They
// are focused by a click or the tab key, never by the wheel itself. Outside
// a scrolling page (a small dialog) they take the wheel as the toolkit gives
// it. Installed once on the application by the library's entry; installing
// it again does nothing.
void installWheelRule(QApplication *app);
bool wheelRuleInstalled();

} // namespace vx::ui
