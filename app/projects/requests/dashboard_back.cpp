/*
 * Hooks a header's back action to a handler that looks up the dashboard's route at the moment it
 * is used, not at installation.
 */
#include "projects/requests/dashboard_back.h"

#include "core/navigator.h"
#include "shell/main_screen.h"
#include "ui/page_header.h"

namespace vx::requests {

void leaveDashboard(QWidget *dashboard)
{
    Navigator *nav = Navigator::of(dashboard);
    if (!nav)
        return;
    const RouteHandle route = nav->routeOf(dashboard);
    if (route.isNull())
        return;
    if (route == nav->homeRoute())
        nav->replace(route, new MainScreen);
    else
        nav->close(route);
}

void installDashboardBack(ui::PageHeader *header, QWidget *dashboard)
{
    // The lambda holds a bare pointer, so the dashboard has to be alive whenever the handler runs.
    header->setBackHandler([dashboard] { leaveDashboard(dashboard); });
}

} // namespace vx::requests
