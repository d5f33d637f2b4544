#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vx::ui {

// Text that comes from outside the program (the backend, a file, a scan, the
// user's typing) is shown exactly as written. A label left to guess its
// format would draw "<b>x</b>" bold, drop "A < B > C" to "A C" and load the
// file an "<img src=…>" names; these helpers fix the format to plain text.

// A label that shows `text` as plain text, and any text set on it later too
// unless its format is changed on purpose.
QLabel *plainLabel(const QString &text = {}, QWidget *parent = nullptr);

// Sets `text` on `label` as plain text (and fixes the label's format).
void setPlainText(QLabel *label, const QString &text);

// A tool-tip string that shows `text` literally: tool tips guess their format
// like labels do.
QString plainToolTip(const QString &text);

// A tab, button or menu text that shows `text` literally: an "&" would mark
// the letter after it as a shortcut and vanish.
QString plainShortcutText(const QString &text);

} // namespace vx::ui
