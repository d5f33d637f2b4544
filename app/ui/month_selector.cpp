#include "ui/month_selector.h"

#include <QComboBox>
#include <QStyledItemDelegate>

namespace vx::ui {

void styleHeaderMonthSelector(QComboBox *combo)
{
    combo->setStyleSheet(QStringLiteral(
        "QComboBox { color: white; background: transparent; border: none; font-size: 15px;"
        " padding: 4px 8px; }"
        " QComboBox QAbstractItemView { background: white; outline: 0; }"
        " QComboBox QAbstractItemView::item { color: #212121; background: white; padding: 4px 8px; }"
        " QComboBox QAbstractItemView::item:selected { color: white; background: #43A047; }"));
    // The combo's default menu delegate paints every item in the combo's own
    // colours (white on white); a styled delegate follows the ::item rules.
    combo->setItemDelegate(new QStyledItemDelegate(combo));
}

} // namespace vx::ui
