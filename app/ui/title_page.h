#pragma once

#include <QString>

class QWidget;

namespace vx::ui {

// Lays out `page` as a plain page with its title in the middle: the form of
// a module's page until the module itself fills it.
void fillWithTitle(QWidget *page, const QString &title);

} // namespace vx::ui
