/*
 * Builds the shared request dashboard with its first argument set true.
 */
#include "projects/requests/projectmanagement4ad.h"

AdminDashboard::AdminDashboard(QWidget *parent)
    : RequestDashboard(true, parent)
{
    setObjectName(QStringLiteral("AdminDashboard"));
}
