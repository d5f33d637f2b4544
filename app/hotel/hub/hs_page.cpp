#include "hotel/hub/hs_page.h"

#include "ui/title_page.h"

HSPage::HSPage(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent), m_userData(std::move(userData))
{
    setObjectName(QStringLiteral("HSPage"));
    vx::ui::fillWithTitle(this, QStringLiteral("RO Vediz"));
}
