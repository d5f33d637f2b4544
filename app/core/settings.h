#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vx {

// Names of the settings every deployment provides. Module-specific settings
// are named by their module; all of them live in the one settings file.
namespace setting {
inline constexpr auto BackendUrl = "backend_url";         // main backend, e.g. https://api.example.vn
inline constexpr auto StorageUrl = "storage_url";         // bucket folder holding DocumentApp/
inline constexpr auto WebHostUrl = "web_host_url";        // version files and web pages
inline constexpr auto ImageUploadUrl = "image_upload_url";
// 32 characters: the AES-256 key of the sign-in token and the encrypted
// credentials, and the HMAC key of the token's signature; equals the backend's.
inline constexpr auto SigninKey = "signin_key";
// The HMAC key of the authenticated client's bearer tokens; equals the backend's.
inline constexpr auto ClientSigningKey = "client_signing_key";
} // namespace setting

// The settings holding the addresses of the services: the bearer token,
// the sign-in path and the installers go to them, so they are https.
QStringList serviceAddressSettings();

// Whether `address` may carry the program's requests: https, or http to this
// machine's loopback (the demo backend, the tests). Throws ConfigError naming
// `key` and the settings file otherwise.
void requireSecureAddress(const QString &key, const QString &address, const QString &source);
// http to 127.0.0.1, ::1 or localhost.
bool isLoopbackHttp(const QUrl &url);

// The deployment's addresses, keys, access codes and permission lists, read
// once from settings.json in the user's configuration folder. Secrets have
// no default anywhere in the code.
class Settings final {
public:
    Settings() = default;
    Settings(QJsonObject values, QString source);

    // Reads and parses the file; throws ConfigError when it is missing or not a JSON object.
    static Settings load(const QString &path);

    static const Settings &current();
    static void setCurrent(Settings settings);

    // The settings that start-up checks before any screen is shown.
    static QStringList requiredAtStart();

    bool contains(const QString &key) const;
    QString text(const QString &key, const QString &fallback = {}) const;
    // Throws ConfigError naming the key and the file when it is absent or empty.
    QString requireText(const QString &key) const;
    QStringList list(const QString &key) const;
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    // Throws one ConfigError listing every absent key.
    void requireAll(const QStringList &keys) const;
    // The addresses of the services (backend, storage, web host, image
    // upload), each checked by requireSecureAddress when it is set; throws
    // the first refusal. A loopback address over http is logged once here.
    void requireSecureAddresses() const;
    QString source() const { return m_source; }

private:
    QJsonObject m_values;
    QString m_source;
};

} // namespace vx
