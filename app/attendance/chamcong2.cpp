#include "attendance/chamcong2.h"

#include "ui/title_page.h"

ChamCong2Screen::ChamCong2Screen(
    QString username, QString userRole, QString approverUsername, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_userRole(std::move(userRole))
    , m_approverUsername(std::move(approverUsername))
{
    setObjectName(QStringLiteral("ChamCong2Screen"));
    vx::ui::fillWithTitle(this, m_username);
}
