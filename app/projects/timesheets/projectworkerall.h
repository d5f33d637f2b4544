#pragma once

#include "projects/timesheets/timesheet_screen.h"

// The last three days of the current month of every project at once: the
// signed-in user's projects and every project with rows in the local table.
class AllProjectsView final : public vx::timesheets::TimesheetScreen {
    Q_OBJECT
public:
    explicit AllProjectsView(QWidget *parent = nullptr);
};
