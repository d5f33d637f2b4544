#pragma once

class QMouseEvent;
class QWidget;

namespace vx::dialog_hold {

// Dialogs hold what they cover through the toolkit's own modality: every
// dialog is modal while shown, and one opened from a dialog is parented to
// it (see parentFor), so the toolkit keeps keys, input-method text, clicks,
// wheel turns, drops, close requests and shortcuts from every window beneath.
//
// What the toolkit does not do is left to one small application filter that
// only looks at mouse presses (and at the mouse while it drops a click) and
// at dialogs being shown or hidden:
// - the second click of the double click that opened a dialog lands on the
//   new dialog; it is dropped (with its double-click and release), so that it
//   neither dismisses the dialog nor presses a button of it;
// - a press under way when a dialog appears gets its release (the toolkit
//   forgets the pressed widget once its window is blocked, and would drop
//   the release: a scroll-bar arrow would go on scrolling), outside the
//   widget and marked as cancelled (isCancelledRelease);
// - popups of the covered windows close (the toolkit lets input through to
//   a blocked window while a popup is open);
// - when a dialog closes, or a covered window is activated (by the window
//   manager), the topmost dialog is activated, so it takes the keys; only
//   while a window of the program is active (or was, when the dialog
//   closed): the program never takes the focus from another program.
void ensureInstalled();

// True for the release the hold sends to a press under way when a dialog
// appears: it ends the press and acts on nothing (no tap, no swipe, no seek).
bool isCancelledRelease(const QMouseEvent *event);

// The window a dialog about to be shown is parented to: the topmost shown
// modal dialog, else `window`.
QWidget *parentFor(QWidget *window);

// The topmost shown modal dialog; null when none is shown.
QWidget *topHolder();

// True when input to `widget` is held back by a modal dialog above it.
bool isHeldBack(const QWidget *widget);

} // namespace vx::dialog_hold
