#include "projects/director/projectdirector2.h"

#include "ui/title_page.h"

ProjectDirector2Screen::ProjectDirector2Screen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectDirector2Screen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Sân bay T1"));
}
