/*
 * Chooses a project page from the role code once, while the router is being built, so a later
 * change of role does not alter a router that exists. An unknown code leaves the layout empty.
 */
#include "shell/projectrouter.h"

#include <QVBoxLayout>

#include "core/navigator.h"
#include "projects/manager/projectmanagement2.h"
#include "projects/requests/projectmanagement4.h"
#include "projects/supervision/projectmanagement.h"
#include "session/user_state.h"

ProjectRouter::ProjectRouter(UserState &state, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectRouter"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = pageFor(state.queryType());
    if (m_page)
        layout->addWidget(m_page);
}

QWidget *ProjectRouter::pageFor(const QString &queryType)
{
    if (queryType == QLatin1String("1"))
        return new ProjectManagement;
    if (queryType == QLatin1String("2"))
        return new ProjectManagement2;
    if (queryType == QLatin1String("4"))
        return new ProjectManagement4;
    return nullptr;
}

bool ProjectRouter::replaceHoldingRoute(const QWidget *inside, QWidget *page)
{
    vx::Navigator *root = vx::Navigator::root();
    const vx::RouteHandle route = root ? root->routeOf(inside) : vx::RouteHandle{};
    // A null handle means either no root navigator or no route around `inside`. The navigator was
    // never given the page then, so it is freed here.
    if (route.isNull()) {
        delete page;
        return false;
    }
    return !root->replace(route, page).isNull();
}
