#pragma once

class QWidget;

namespace vx {

// A dialog holds everything beneath it, at any depth. While a holding dialog
// is shown, no click, key, wheel turn or focus reaches a widget of a window it
// covers: its parent's window, and the windows of the dialogs shown before
// it. Only the topmost holding dialog (and its barrier) takes input; popups
// and windows that no dialog covers are left alone.
//
// Holding dialogs are the modal ones (window- or application-modal), the
// barrier dialogs and every dialog a navigator shows. Window modality alone
// would leave a lower dialog live: the toolkit blocks only the dialog's own
// parent window.
//
// The second click of the double click that opened a dialog lands on the new
// dialog or its barrier; it is dropped (with its double-click and release),
// so that it neither dismisses the dialog nor presses a button of it.
namespace dialog_hold {

// Installs the application's filter (once; the navigator and the barrier
// dialogs call it).
void ensureInstalled();

// Makes `dialog` hold while shown even though it is not modal (a barrier
// dialog blocks with its barrier instead of the toolkit's modality).
void markHolding(QWidget *dialog);

// A widget that covers a window for `dialog` (its barrier): it takes the
// pointer while its dialog is the topmost holder.
void markBarrier(QWidget *barrier, QWidget *dialog);

// The topmost shown holding dialog; null when none is shown.
QWidget *topHolder();

// True when input to `widget` is held back by a dialog above it.
bool isHeldBack(const QWidget *widget);

} // namespace dialog_hold
} // namespace vx
