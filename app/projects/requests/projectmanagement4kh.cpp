/*
 * Builds the shared request dashboard with its first argument set false.
 */
#include "projects/requests/projectmanagement4kh.h"

CustomerDashboard::CustomerDashboard(QWidget *parent)
    : RequestDashboard(false, parent)
{
    setObjectName(QStringLiteral("CustomerDashboard"));
}
