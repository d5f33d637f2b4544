#include "projects/requests/request_flows.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/navigator.h"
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
    const auto *board = qobject_cast<const RequestDashboard *>(dashboard);
    const QList<BriskoYeuCauModel> shown = board ? board->requests() : QList { request };
    const QList<BriskoCongViecModel> jobs = board ? board->jobs() : QList<BriskoCongViecModel> {};
    showWorkRequestDetails(dashboard, request, shown, jobs);
}

QCoro::Task<bool> openCreationPage(QWidget *dashboard)
{
    Navigator *nav = Navigator::of(dashboard);
    if (!nav)
        co_return false;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CreateWorkRequestScreen"));
    QBoxLayout *body = nullptr;
    ui::addPageHeader(page, QStringLiteral("Tạo yêu cầu công việc"), &body);
    auto *content = new QWidget(page);
    ui::fillWithTitle(content, QStringLiteral("Tạo yêu cầu công việc"));
    body->addWidget(content, 1);
    QPointer<Navigator> guard(nav);
    const RouteHandle route = nav->push(page);
    const QVariant result = co_await nav->result(route);
    co_return guard &&result.toBool();
}

} // namespace

RequestFlows &RequestFlows::current()
{
    static RequestFlows flows { &openRequestDetails, &showConfirmationDialog, &openCreationPage };
    return flows;
}

} // namespace vx::requests
