#pragma once

#include <QString>

#include "projects/planning/projectplan.h"

// The department work plan: the calendar screen planning for the services
// department whatever it is opened with. `boPhan` is the department the menu
// opens it for; it is kept, not used.
class ProjectPlan2 final : public ProjectPlan {
    Q_OBJECT
public:
    explicit ProjectPlan2(QString boPhan, QWidget *parent = nullptr);
    QString boPhan() const { return m_boPhan; }

private:
    QString m_boPhan;
};
