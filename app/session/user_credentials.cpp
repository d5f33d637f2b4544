/*
 * Keeps the remembered sign-in in one object that is built on demand and lives for the rest of the
 * run. A first request parks the object in g_loading while the stored values are read, then moves
 * it to g_ready; requests arriving in between wait on loadFinished. Setting or clearing changes
 * the members first, then the preference store, then the secure store, and announces changed last.
 */
#include "session/user_credentials.h"

#include "core/async_wait.h"


#include "core/errors.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/secure_store.h"
#include "session/user_state.h"

using vx::platform::Registry;
using vx::platform::SecureStore;

namespace {
UserCredentials *g_ready = nullptr;   // loaded and handed out
UserCredentials *g_loading = nullptr; // first request still loading

QString credKey(const char *n) { return QString::fromLatin1(n); }
} // namespace

QCoro::Task<UserCredentials *> UserCredentials::instance()
{
    if (g_ready)
        co_return g_ready;
    if (g_loading) {
        // Another first request is loading: wait for it rather than load twice.
        QPointer<UserCredentials> loading = g_loading;
        co_await vx::nextSignal(loading.data(), &UserCredentials::loadFinished);
        // g_ready is set before loadFinished(true) goes out, so a null here means the shared load
        // failed and this waiter throws as well.
        if (!g_ready)
            throw vx::Error(QStringLiteral("Không đọc được thông tin đăng nhập đã lưu"));
        co_return g_ready;
    }
    auto *created = new UserCredentials;
    g_loading = created;
    try {
        co_await created->load();
    } catch (...) {
        // Reset before the signal, so that a resumed waiter or a new request finds no load in
        // progress and can start another.
        g_loading = nullptr;
        Q_EMIT created->loadFinished(false);
        created->deleteLater();
        throw;
    }
    g_loading = nullptr;
    g_ready = created;
    Q_EMIT created->loadFinished(true);
    co_return created;
}

UserCredentials *UserCredentials::current() { return g_ready; }

QCoro::Task<> UserCredentials::load()
{
    m_username.clear();
    m_password.clear();
    m_username = vx::prefs::store().getString(credKey(vx::pref::Username)).value_or(QString());
    m_password = (co_await Registry::get<SecureStore>().read(credKey(vx::secure_key::Password)))
                     .value_or(QString());
    Q_EMIT changed();
}

QCoro::Task<> UserCredentials::setCredentials(QString username, QString password)
{
    m_username = username.toLower();
    m_password = password.toLower();
    const QString user = m_username, pass = m_password;
    vx::prefs::setString(credKey(vx::pref::Username), user);
    co_await Registry::get<SecureStore>().write(credKey(vx::secure_key::Password), pass);
    Q_EMIT changed();
}

QCoro::Task<> UserCredentials::clearCredentials()
{
    m_username.clear();
    m_password.clear();
    vx::prefs::remove(credKey(vx::pref::Username));
    co_await Registry::get<SecureStore>().remove(credKey(vx::secure_key::Password));
    Q_EMIT changed();
}

namespace vx {
QCoro::Task<> clearPreferencesAndSecureEntries()
{
    const QString resetFlag = QString::fromLatin1(data::DBHelper::ResetFlag);
    // Read before clear(), which drops the flag too. It is written back only if it existed: a
    // stored false returns as false, a missing flag stays missing.
    const std::optional<bool> migrated = prefs::store().getBool(resetFlag);
    prefs::clear();
    if (migrated)
        prefs::setBool(resetFlag, *migrated);
    auto &secure = Registry::get<SecureStore>();
    for (const char *entry : {secure_key::Password, secure_key::AuthToken,
                              secure_key::TokenTimestamp, secure_key::AuthTimestamp})
        co_await secure.remove(QString::fromLatin1(entry));
}
} // namespace vx
