#include "projects/planning/projectplan.h"

#include "ui/title_page.h"

ProjectPlan::ProjectPlan(std::optional<QString> departmentCode, QWidget *parent)
    : QWidget(parent)
    , m_departmentCode(std::move(departmentCode))
{
    setObjectName(QStringLiteral("ProjectPlan"));
    vx::ui::fillWithTitle(this, QStringLiteral("Kế hoạch"));
}
