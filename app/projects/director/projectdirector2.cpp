/*
 * Passes History2Path and true to DirectorScreen and adds nothing but an object name.
 */
#include "projects/director/projectdirector2.h"

#include "projects/director/director_download.h"

ProjectDirector2Screen::ProjectDirector2Screen(QWidget *parent)
    : DirectorScreen(Variant { vx::director::History2Path, true }, parent)
{
    setObjectName(QStringLiteral("ProjectDirector2Screen"));
}
