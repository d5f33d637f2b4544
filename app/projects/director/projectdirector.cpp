/*
 * Sets up the shared director screen with HistoryPath and false, then names the object.
 */
#include "projects/director/projectdirector.h"

#include "projects/director/director_download.h"

ProjectDirectorScreen::ProjectDirectorScreen(QWidget *parent)
    : DirectorScreen(Variant { vx::director::HistoryPath, false }, parent)
{
    setObjectName(QStringLiteral("ProjectDirectorScreen"));
}
