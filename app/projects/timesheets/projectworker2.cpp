/*
 * Sets up the Worker2 screen; the base takes `project` before the member moves it.
 */
#include "projects/timesheets/projectworker2.h"

ProjectWorker2::ProjectWorker2(QString project, QWidget *parent)
    : TimesheetScreen(vx::timesheets::Screen::Worker2, project, parent)
    , m_project(std::move(project))
{
    setObjectName(QStringLiteral("ProjectWorker2"));
    start();
}
