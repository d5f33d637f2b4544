#pragma once

class QComboBox;

namespace vx::ui {

// The month drop-down of a coloured page header: the chosen month in white
// on the header, the list dark on white with one month in green (the one
// under the pointer, or the chosen one). The combo's own white text does not
// reach the list: its items are drawn by a styled delegate.
void styleHeaderMonthSelector(QComboBox *combo);

} // namespace vx::ui
