/*
 * Sets up the Admin screen; the base takes `text` before the member moves it.
 */
#include "projects/timesheets/projectworkeradmin.h"

ProjectWorkerAdmin::ProjectWorkerAdmin(QString text, QWidget *parent)
    : TimesheetScreen(vx::timesheets::Screen::Admin, text, parent)
    , m_text(std::move(text))
{
    setObjectName(QStringLiteral("ProjectWorkerAdmin"));
    start();
}
