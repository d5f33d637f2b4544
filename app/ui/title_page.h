#pragma once

#include <QString>

class QWidget;

namespace vx::ui {

class PageHeader;

// Lays out `page` (which must have no layout yet) as a plain page: the shared
// page header with `title`, and the title again in the middle of the body. The
// form of a module's page until the module itself fills it; pushed on a
// navigator it can be left by its back arrow like any page.
PageHeader *fillWithTitle(QWidget *page, const QString &title);

} // namespace vx::ui
