/*
 * Builds the sign-in token: a small JSON payload is signed with HMAC-SHA256, wrapped with its
 * signature, encrypted by encryptAES and written to the secure store. Signing and encryption each
 * read the key from the settings when called. The instance id is kept in the preferences and
 * reused from one token to the next.
 */
#include "session/app_authentication.h"

#include <nlohmann/json.hpp>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/secure_store.h"
#include "session/user_credentials.h"
#include "session/user_state.h"

namespace {

QByteArray signinKey()
{
    const QByteArray key = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::SigninKey)).toUtf8();
    // The length is counted in UTF-8 bytes, because AES-256 takes exactly 32 key bytes: 31 ASCII
    // letters and one “ê” make 33 and are refused.
    if (key.size() != 32)
        throw vx::ConfigError(QStringLiteral("Thiết lập “%1” phải dài đúng 32 ký tự.")
                                  .arg(QString::fromLatin1(vx::setting::SigninKey)));
    return key;
}

std::string randomBase64(int count)
{
    return vx::RandomSource::current().bytes(count).toBase64().toStdString();
}

} // namespace

QCoro::Task<AppAuthentication::TokenResult> AppAuthentication::generateToken()
{
    // Read first, so that a bad key setting throws before an instance id is created and stored.
    const QByteArray key = signinKey();
    const QString idKey = QString::fromLatin1(vx::pref::InstanceId);
    std::optional<QString> instanceId = vx::prefs::store().getString(idKey);
    if (!instanceId) {
        instanceId = QString::fromStdString(randomBase64(32));
        vx::prefs::setString(idKey, *instanceId);
    }
    const QString timestamp = QString::number(vx::Clock::current().now().toMSecsSinceEpoch());

    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["instance_id"] = instanceId->toStdString();
    payload["timestamp"] = timestamp.toStdString();
    payload["nonce"] = randomBase64(16);
    const std::string payloadText = payload.dump();

    // The signature covers exactly payloadText. The same ordered object goes into the envelope
    // below and serialises to the same text, so it must not change in between.
    const QByteArray signature =
        vx::crypto::hmacSha256(key, QByteArray::fromStdString(payloadText)).toBase64();

    nlohmann::ordered_json plain = nlohmann::ordered_json::object();
    plain["payload"] = payload;
    plain["signature"] = signature.toStdString();
    const QString token = encryptAES(QString::fromStdString(plain.dump()));

    auto &secure = vx::platform::Registry::get<vx::platform::SecureStore>();
    co_await secure.write(QString::fromLatin1(vx::secure_key::AuthToken), token);
    co_await secure.write(QString::fromLatin1(vx::secure_key::TokenTimestamp), timestamp);
    co_return TokenResult{token, timestamp};
}

QString AppAuthentication::encryptAES(const QString &text)
{
    const QByteArray key = signinKey();
    // The IV travels in front of the cipher text: “abc” pads to 16 bytes, makes 32 with the IV and
    // 44 characters in base64.
    const QByteArray iv = vx::RandomSource::current().bytes(16);
    const QByteArray cipher = vx::crypto::aesCbcEncrypt(key, iv, text.toUtf8());
    return QString::fromLatin1(QByteArray(iv + cipher).toBase64());
}
