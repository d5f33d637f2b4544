#include "projects/manager/projectmanagement2.h"

#include "ui/title_page.h"

ProjectManagement2::ProjectManagement2(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectManagement2"));
    vx::ui::fillWithTitle(this, QStringLiteral("Quản lý dự án"));
}
