#include "projects/requests/request_flows.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/navigator.h"
#include "projects/requests/projectmanagement4moi.h"
#include "ui/page_header.h"
#include "ui/title_page.h"

namespace vx::requests {
namespace {

void notYetAvailable(QWidget *dashboard, const BriskoYeuCauModel &)
{
    if (Navigator *nav = Navigator::of(dashboard))
        nav->showSnackBar(QStringLiteral("Tính năng đang phát triển"));
}

} // namespace

RequestFlows &RequestFlows::current()
{
    static RequestFlows flows { &notYetAvailable, &notYetAvailable, &openCreateWorkRequest };
    return flows;
}

} // namespace vx::requests
