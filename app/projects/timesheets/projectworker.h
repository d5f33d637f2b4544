#pragma once

#include "projects/timesheets/timesheet_screen.h"

// The project's daily time sheet for its site supervisor; `boPhan` is the
// project shown first.
class ProjectWorker final : public vx::timesheets::TimesheetScreen {
    Q_OBJECT
public:
    explicit ProjectWorker(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
