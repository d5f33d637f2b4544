#include "projects/supervision/projectmanagement.h"

#include "ui/title_page.h"

ProjectManagement::ProjectManagement(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectManagement"));
    vx::ui::fillWithTitle(this, QStringLiteral("Dự án giám sát"));
}
