#pragma once

class QApplication;

namespace vx::ui {

// Pasting into a multi-line text field (Ctrl+V, Shift+Insert, the middle
// button's selection paste) while the clipboard offers nothing at all ends the
// program inside the toolkit: on X11 an empty clipboard, or one whose owner
// has gone, hands out a data object without a single format, and the text
// controls of Qt 6.4 crash on it. Such a paste has nothing to insert, so the
// guard drops it; a paste of anything the clipboard does offer goes on as the
// toolkit does it. Installed once on the application by the library's entry;
// installing it again does nothing.
void installPasteGuard(QApplication *app);
bool pasteGuardInstalled();

} // namespace vx::ui
