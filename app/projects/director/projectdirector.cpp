#include "projects/director/projectdirector.h"

#include "ui/title_page.h"

ProjectDirectorScreen::ProjectDirectorScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectDirectorScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Quản trị"));
}
