#pragma once

#include "projects/timesheets/timesheet_screen.h"

// The reduced daily time sheet; it selects `project` ("QLDV" from the
// management grid) once its project list holds it.
class ProjectWorker2 final : public vx::timesheets::TimesheetScreen {
    Q_OBJECT
public:
    explicit ProjectWorker2(QString project, QWidget *parent = nullptr);
    QString project() const { return m_project; }

private:
    QString m_project;
};
