#pragma once

#include <QString>

namespace vx::platform {
class Preferences;
}

// Writes to the preference store that throw instead of returning false, so a
// failed write reaches the caller of the operation that made it.
namespace vx::prefs {

platform::Preferences &store();
void setString(const QString &key, const QString &value);
void setBool(const QString &key, bool value);
void remove(const QString &key);
void clear();

} // namespace vx::prefs
