/*
 * Picks the user name for the pane screens: the current session's name unchanged if there is one,
 * otherwise the stored preference in lower case, or empty when nothing is stored.
 */
#include "hotel/hub/hs_pane_screens.h"

#include "platform/preferences.h"
#include "platform/registry.h"
#include "session/user_credentials.h"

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

} // namespace vx::hotel

