#pragma once

#include "projects/timesheets/timesheet_screen.h"

// The administrators' daily time sheet of any project and month, over the
// time sheets of the configured source account; `text` is the project it
// opens with ("01/2022" from the management grid), used as given.
class ProjectWorkerAdmin final : public vx::timesheets::TimesheetScreen {
    Q_OBJECT
public:
    explicit ProjectWorkerAdmin(QString text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

private:
    QString m_text;
};
