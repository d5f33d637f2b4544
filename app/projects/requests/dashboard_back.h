#pragma once

class QWidget;

namespace vx::ui {
class PageHeader;
}

namespace vx::requests {

// The back action of a dashboard of the area. A dashboard that took the
// place of the main screen (the area was the project tab's content) has no
// page below it: going back puts a new main screen with its tabs in its
// place. Any other dashboard closes, and the page below shows again.
void installDashboardBack(ui::PageHeader *header, QWidget *dashboard);
void leaveDashboard(QWidget *dashboard);

} // namespace vx::requests
