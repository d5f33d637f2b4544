/*
 * Sets up the base calendar as the department plan, without a code.
 */
#include "projects/planning/projectplan2.h"

ProjectPlan2::ProjectPlan2(QString boPhan, QWidget *parent)
    : ProjectPlan(std::nullopt, true, parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectPlan2"));
}
