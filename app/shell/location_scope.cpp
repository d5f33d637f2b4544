#include "shell/location_scope.h"

#include <QVBoxLayout>

#include "core/navigator.h"
#include "session/location_provider.h"

LocationScope::LocationScope(
    const std::function<QWidget *(QWidget *scope)> &makePage, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = makePage(this);
    if (m_page)
        layout->addWidget(m_page);
}

LocationProvider *LocationScope::provider() const
{
    if (!m_provider)
        m_provider = new LocationProvider(const_cast<LocationScope *>(this));
    return m_provider;
}

LocationProvider *LocationScope::of(const QWidget *widget)
{
    // Each step leaves a route for the one that opened it, or a nested
    // navigator for the one around it; the bound only guards against a cycle.
    for (int steps = 0; widget && steps < 64; ++steps) {
        for (const QWidget *w = widget; w; w = w->parentWidget())
            if (auto *scope = qobject_cast<const LocationScope *>(w))
                return scope->provider();
        vx::Navigator *navigator = vx::Navigator::of(widget);
        if (!navigator)
            return nullptr;
        const vx::RouteHandle route = navigator->routeOf(widget);
        if (route.isNull())
            return nullptr; // not on any route of it (a loose widget)
        const vx::RouteHandle opener = navigator->openerOf(route);
        widget = opener.isNull() ? navigator->parentWidget() : navigator->widgetOf(opener);
    }
    return nullptr;
}
