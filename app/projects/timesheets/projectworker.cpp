/*
 * Starts the worker time sheet for one project; the base receives boPhan before the member takes
 * it over.
 */
#include "projects/timesheets/projectworker.h"

ProjectWorker::ProjectWorker(QString boPhan, QWidget *parent)
    : TimesheetScreen(vx::timesheets::Screen::Worker, boPhan, parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectWorker"));
    start();
}
