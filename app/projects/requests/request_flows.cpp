#include "projects/requests/request_flows.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "ui/page_header.h"
#include "ui/title_page.h"

namespace vx::requests {
namespace {

void notYetAvailable(QWidget *dashboard, const BriskoYeuCauModel &)
{
    if (Navigator *nav = Navigator::of(dashboard))
        nav->showSnackBar(QStringLiteral("Tính năng đang phát triển"));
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
    static RequestFlows flows { &notYetAvailable, &notYetAvailable, &openCreationPage };
    return flows;
}

} // namespace vx::requests
