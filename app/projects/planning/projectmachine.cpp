#include "projects/planning/projectmachine.h"

#include "ui/title_page.h"

ProjectMachine::ProjectMachine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectMachine"));
    vx::ui::fillWithTitle(this, QStringLiteral("Quản lý máy móc"));
}
