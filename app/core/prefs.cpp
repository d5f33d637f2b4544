/*
 * Each write goes to the platform's preference store, fetched from the registry on every call, and
 * its bool result passes through one check that turns false into an Error naming the key, or a
 * fixed label when clearing.
 */
#include "core/prefs.h"

#include "core/errors.h"
#include "platform/preferences.h"
#include "platform/registry.h"

namespace vx::prefs {
namespace {
void check(bool ok, const QString &what)
{
    if (!ok)
        throw Error(QStringLiteral("Không lưu được thiết lập %1").arg(what));
}
} // namespace

platform::Preferences &store() { return platform::Registry::get<platform::Preferences>(); }

void setString(const QString &key, const QString &value) { check(store().setString(key, value), key); }
void setBool(const QString &key, bool value) { check(store().setBool(key, value), key); }
void remove(const QString &key) { check(store().remove(key), key); }
void clear() { check(store().clear(), QStringLiteral("(xoá toàn bộ)")); }

} // namespace vx::prefs
