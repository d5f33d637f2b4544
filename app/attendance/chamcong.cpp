#include "attendance/chamcong.h"

#include "location_provider.h"
#include "shell/location_scope.h"
#include "ui/title_page.h"

ChamCongScreen::ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent)
    , m_userData(std::move(userData))
    , m_location(LocationScope::of(this))
{
    setObjectName(QStringLiteral("ChamCongScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Chấm công"));
}
