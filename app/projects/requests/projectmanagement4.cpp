#include "projects/requests/projectmanagement4.h"

#include "ui/title_page.h"

ProjectManagement4::ProjectManagement4(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectManagement4"));
    vx::ui::fillWithTitle(this, QStringLiteral("VX Brisko"));
}
