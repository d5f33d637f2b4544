/*
 * Sends HTTP requests signed with a token made from the current time, and encodes their JSON
 * bodies. Both get and post go through send, which makes a new token for each call and repeats the
 * request once after a 401. Making a token also writes it and its timestamp to the secure store.
 */
#include "http_client.h"

#include <QJsonDocument>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/secure_store.h"
#include "user_credentials.h"

using vx::http::Headers;
using vx::http::Response;

QCoro::Task<HttpClientAuthentication::TokenResult> HttpClientAuthentication::generateToken()
{
    const QByteArray key =
        vx::Settings::current().requireText(QString::fromLatin1(vx::setting::ClientSigningKey)).toUtf8();
    // The same text is signed, stored and returned for the X-Timestamp header; formatting the time
    // again could give a text that the signature does not match.
    const QString timestamp = vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch());
    const QString token =
        QString::fromLatin1(vx::crypto::hmacSha256(key, timestamp.toUtf8()).toBase64());
    auto &secure = vx::platform::Registry::get<vx::platform::SecureStore>();
    co_await secure.write(QString::fromLatin1(vx::secure_key::AuthToken), token);
    co_await secure.write(QString::fromLatin1(vx::secure_key::AuthTimestamp), timestamp);
    co_return TokenResult{token, timestamp};
}

// Yields a quoted and escaped JSON string, so text that already holds JSON would be encoded a
// second time; serialised() takes such text.
JsonBody::JsonBody(const QString &text)
    : m_encoded(QByteArray::fromStdString(nlohmann::ordered_json(text.toStdString()).dump()))
{
}

JsonBody::JsonBody(const QJsonObject &object)
    : m_encoded(QJsonDocument(object).toJson(QJsonDocument::Compact))
{
}

JsonBody::JsonBody(const QJsonArray &array)
    : m_encoded(QJsonDocument(array).toJson(QJsonDocument::Compact))
{
}

JsonBody::JsonBody(const QVariant &value)
{
    // Strings take the QString constructor, so they are encoded the same way whether or not they
    // arrive in a variant.
    if (value.typeId() == QMetaType::QString) {
        *this = JsonBody(value.toString());
        return;
    }
    // Wrapped in an array so that numbers, booleans and null encode too.
    QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)})
                          .toJson(QJsonDocument::Compact);
    // Drops the array's brackets: 5 becomes [5] and then 5, and an invalid variant becomes [null]
    // and then null.
    m_encoded = text.mid(1, text.size() - 2);
}

// Keeps the bytes as given, without parsing them; the caller must pass valid JSON.
JsonBody JsonBody::serialised(QByteArray json)
{
    JsonBody body;
    body.m_encoded = std::move(json);
    return body;
}

QCoro::Task<Response> AuthenticatedHttpClient::get(QUrl url, Headers headers,
                                                   std::chrono::milliseconds timeout)
{
    co_return co_await send("GET", std::move(url), std::nullopt, std::move(headers), timeout);
}

QCoro::Task<Response> AuthenticatedHttpClient::post(QUrl url, std::optional<JsonBody> body,
                                                    Headers headers,
                                                    std::chrono::milliseconds timeout)
{
    // Without a body this stays nullopt, which differs from a body holding the JSON value null.
    std::optional<QByteArray> encoded;
    if (body)
        encoded = body->encoded();
    co_return co_await send("POST", std::move(url), std::move(encoded), std::move(headers), timeout);
}

QCoro::Task<Response> AuthenticatedHttpClient::send(QByteArray method, QUrl url,
                                                    std::optional<QByteArray> body,
                                                    Headers callerHeaders,
                                                    std::chrono::milliseconds timeout)
{
    auto token = co_await HttpClientAuthentication::generateToken();
    Headers headers{{"Content-Type", "application/json"},
                    {"Accept", "*/*"},
                    {"Authorization", "Bearer " + token.token.toUtf8()},
                    {"X-Timestamp", token.timestamp.toUtf8()}};
    // Applied after the defaults, so that a caller can set its own Content-Type, for example.
    for (const auto &[name, value] : callerHeaders)
        vx::http::setHeader(headers, name, value);

    vx::http::Request request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    request.body = body;
    request.timeout = timeout;
    // Passed as a copy because the request may be needed again below.
    Response first = co_await vx::http::send(request);
    if (first.status != 401)
        co_return first;

    // A new timestamp needs a new signature, so both headers change together. The second answer is
    // returned whatever its status, and this send gets the full timeout again.
    token = co_await HttpClientAuthentication::generateToken();
    vx::http::setHeader(request.headers, "Authorization", "Bearer " + token.token.toUtf8());
    vx::http::setHeader(request.headers, "X-Timestamp", token.timestamp.toUtf8());
    co_return co_await vx::http::send(request);
}
