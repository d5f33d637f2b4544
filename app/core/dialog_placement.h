#pragma once

class QWidget;

namespace vx::dialog_placement {

// A dialog that places itself (one laid over its parent's window) carries
// this property set to true, and the rule below leaves it alone.
inline constexpr char PlacesItself[] = "vxDialogPlacesItself";

// Sizes `dialog` before it is placed (its size hint when nothing sized it),
// centres it over its parent's window on that window's screen, and keeps it
// wholly on the screen it then lies on (another one, once the user moved it
// there), also when it changes its size later (in its show event, say).
void keepOnScreen(QWidget *dialog);

} // namespace vx::dialog_placement
