#include "attendance/chamcong.h"

#include "ui/title_page.h"

ChamCongScreen::ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent), m_userData(std::move(userData))
{
    setObjectName(QStringLiteral("ChamCongScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Chấm công"));
}
