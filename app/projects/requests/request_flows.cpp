/*
 * Fills the table through which dashboards open the detail sheet, the confirmation dialog and the
 * creation wizard. The detail entry first collects the dashboard's current lists, then hands them
 * to the sheet.
 */
#include "projects/requests/request_flows.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "projects/requests/projectmanagement4moi.h"
#include "projects/requests/projectmanagement4xacnhan.h"
#include "projects/requests/request_dashboard.h"
#include "projects/requests/request_details.h"
#include "ui/page_header.h"
#include "ui/title_page.h"

namespace vx::requests {
namespace {

// The sheet reads what the dashboard holds now: its shown requests and jobs.
void openRequestDetails(QWidget *dashboard, const BriskoYeuCauModel &request)
{
    // The cast gives null for any other widget; the sheet then gets this one request and no jobs.
    const auto *board = qobject_cast<const RequestDashboard *>(dashboard);
    const QList<BriskoYeuCauModel> shown = board ? board->requests() : QList { request };
    const QList<BriskoCongViecModel> jobs = board ? board->jobs() : QList<BriskoCongViecModel> {};
    showWorkRequestDetails(dashboard, request, shown, jobs);
}

} // namespace

RequestFlows &RequestFlows::current()
{
    // Built on the first call and returned by mutable reference, so an entry replaced by one
    // caller is what later callers run.
    static RequestFlows flows { &openRequestDetails, &showConfirmationDialog,
        &openCreateWorkRequest };
    return flows;
}

} // namespace vx::requests
