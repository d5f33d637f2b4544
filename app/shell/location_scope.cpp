#include "shell/location_scope.h"

#include <QVBoxLayout>

#include "location_provider.h"

LocationScope::LocationScope(QWidget *page, QWidget *parent)
    : QWidget(parent), m_provider(new LocationProvider(this)), m_page(page)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

LocationProvider *LocationScope::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *scope = qobject_cast<const LocationScope *>(w))
            return scope->provider();
    return nullptr;
}
