#pragma once

#include <QEvent>
#include <QPointF>
#include <QtGlobal>

class QMouseEvent;
class QWidget;
class QWindow;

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
//
// A dialog's dimmed layer over a window beneath it (its barrier) lies in a
// window the toolkit holds back, which drops every click on it. The hold
// gives the layer the presses, releases and moves of the pointer on it as
// the window system reports them (on X11), before the toolkit drops them;
// the layer carries the property BarrierFor naming its dialog, and takes
// them only while that dialog is the topmost. For the hold, a press on a
// dialog's layer is a press on the dialog: the second click of its opening
// double click is dropped there too.
void ensureInstalled();

// The property of a dialog's dimmed layer: the dialog (a QObject *).
inline constexpr char BarrierFor[] = "vxBarrierFor";

// A pointer event the window system reports for `window` (a press, release
// or move, `local` in the window's coordinates): when the toolkit holds the
// window back and the topmost dialog's layer lies there, the layer gets it
// and the answer is true (the window system's event is spent). The X11
// reader calls it; a platform without one (offscreen) is driven through it
// in tests.
bool deliverHeldPointer(QWindow *window, QEvent::Type type, QPointF local, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, quint64 timestamp);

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
