/*
 * Tints a bundled SVG grey and adds it to a line edit, which owns the action it returns.
 */
#include "ui/search_icon.h"

#include <QLineEdit>

#include "ui/tinted_icon.h"

namespace vx::ui {

QIcon searchIcon()
{
    return tintedIcon(QStringLiteral(":/assets/ui_icons/search.svg"), QColor(0x75, 0x75, 0x75),
        QSize(20, 20));
}

QAction *addSearchIcon(QLineEdit *field)
{
    return field->addAction(searchIcon(), QLineEdit::LeadingPosition);
}

} // namespace vx::ui
