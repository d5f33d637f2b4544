#include "screens/intro_screen.h"

IntroScreen::IntroScreen(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent), m_userData(std::move(userData))
{
    setObjectName(QStringLiteral("IntroScreen"));
}
