#include "news/vxai_screen.h"

#include "ui/title_page.h"

VXAIScreen::VXAIScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VXAIScreen"));
    vx::ui::fillWithTitle(this, QStringLiteral("VX AI"));
}
