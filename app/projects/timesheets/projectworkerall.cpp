/*
 * Sets up the All screen, passing std::nullopt instead of a project.
 */
#include "projects/timesheets/projectworkerall.h"

AllProjectsView::AllProjectsView(QWidget *parent)
    : TimesheetScreen(vx::timesheets::Screen::All, std::nullopt, parent)
{
    setObjectName(QStringLiteral("AllProjectsView"));
    start();
}
