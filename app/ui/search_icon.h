#pragma once

#include <QIcon>

class QAction;
class QLineEdit;

namespace vx::ui {

// The magnifier of a search field, from the program's own resources (a
// plain desktop has no icon theme to lend one).
QIcon searchIcon();

// Puts the magnifier at the start of `field` and returns its action.
QAction *addSearchIcon(QLineEdit *field);

} // namespace vx::ui
