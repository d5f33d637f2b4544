#include "maps/map_project.h"

#include "ui/title_page.h"

MapProjectScreen::MapProjectScreen(QString username, QWidget *parent)
    : QWidget(parent), m_username(std::move(username))
{
    setObjectName(QStringLiteral("MapProjectScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("Sa bàn"));
}
