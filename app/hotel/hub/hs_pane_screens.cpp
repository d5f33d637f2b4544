#include "hotel/hub/hs_pane_screens.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/preferences.h"
#include "platform/registry.h"
#include "user_credentials.h"

namespace vx::hotel {

namespace {
QString storedUsername()
{
    const auto stored = vx::platform::Registry::get<vx::platform::Preferences>().getString(
        QStringLiteral("username"));
    return stored.value_or(QString());
}
} // namespace

QString credentialsUser()
{
    if (UserCredentials *credentials = UserCredentials::current())
        return credentials->username();
    return storedUsername().toLower();
}

void fillPaneScreen(QWidget *screen, const QString &title, const QString &user)
{
    auto *layout = new QVBoxLayout(screen);
    layout->addStretch();
    auto *label = new QLabel(title, screen);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    QFont font = label->font();
    font.setPixelSize(24);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    if (!user.isEmpty()) {
        auto *who = new QLabel(user, screen);
        who->setObjectName(QStringLiteral("placeholderUser"));
        who->setAlignment(Qt::AlignCenter);
        who->setStyleSheet(QStringLiteral("color: #607D8B;"));
        layout->addWidget(who);
    }
    layout->addStretch();
}

} // namespace vx::hotel

HSScanScreen::HSScanScreen(const QString &username, QWidget *parent)
    : QWidget(parent), m_username(username.isEmpty() ? vx::hotel::credentialsUser() : username)
{
    setObjectName(QStringLiteral("HSScanScreen"));
    vx::hotel::fillPaneScreen(this, QStringLiteral("Tra cứu đơn"), m_username);
}
