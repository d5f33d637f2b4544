/*
 * Sends JSON requests under a time-stamped, signed bearer token. get and post both end in send,
 * which makes a token, merges the headers and repeats the request once after a 401. Bodies arrive
 * there as bytes already encoded by JsonBody, so both attempts carry the same content. The latest
 * token is also left in the secure store.
 */
#include "session/http_client.h"

#include "core/clock.h"
#include "core/crypto.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/secure_store.h"
#include "session/user_credentials.h"

using vx::http::Headers;
using vx::http::Response;

QCoro::Task<HttpClientAuthentication::TokenResult> HttpClientAuthentication::generateToken()
{
    const QByteArray key =
        vx::Settings::current().requireText(QString::fromLatin1(vx::setting::ClientSigningKey)).toUtf8();
    // This one text is signed, returned and sent as X-Timestamp; formatting the time a second time
    // could give a text the signature does not cover.
    const QString timestamp = vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch());
    const QString token =
        QString::fromLatin1(vx::crypto::hmacSha256(key, timestamp.toUtf8()).toBase64());
    auto &secure = vx::platform::Registry::get<vx::platform::SecureStore>();
    // AppAuthentication::generateToken writes the same AuthToken entry, so the store holds
    // whichever token was made last.
    co_await secure.write(QString::fromLatin1(vx::secure_key::AuthToken), token);
    co_await secure.write(QString::fromLatin1(vx::secure_key::AuthTimestamp), timestamp);
    co_return TokenResult{token, timestamp};
}

namespace {
QByteArray dump(const nlohmann::ordered_json &value)
{
    // Invalid UTF-8 cannot come from a QString; replace rather than throw anyway.
    return QByteArray::fromStdString(
        value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
} // namespace

JsonBody::JsonBody(const nlohmann::ordered_json &value)
    : m_encoded(dump(value))
{
}

JsonBody::JsonBody(const vx::data::ColumnMap &record)
    : m_encoded(dump(record.toJson()))
{
}

JsonBody JsonBody::stringLiteral(const QString &text)
{
    JsonBody body;
    // The JSON value is constructed from the text, not parsed from it, which is what makes the
    // result a quoted string.
    body.m_encoded = dump(nlohmann::ordered_json(text.toStdString()));
    return body;
}

JsonBody JsonBody::stringLiteral(const vx::data::ColumnMap &record)
{
    JsonBody body;
    // Encoded twice: the inner dump gives the object's text, the outer one quotes it. The 12
    // characters {"UID":"a1"} become an 18-byte literal, with four backslashes and two outer
    // quotes added.
    body.m_encoded = dump(nlohmann::ordered_json(dump(record.toJson()).toStdString()));
    return body;
}

JsonBody JsonBody::rawJson(QByteArray json)
{
    JsonBody body;
    // The bytes are not checked; valid JSON is the caller's duty.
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
    // Stays without a value when there is no body, unlike a JsonBody made from a JSON null, which
    // sends the text null.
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
    for (const auto &[name, value] : callerHeaders)
        vx::http::setHeader(headers, name, value);

    vx::http::Request request;
    request.method = method;
    request.url = url;
    request.headers = headers;
    request.body = body;
    request.timeout = timeout;
    Response first = co_await vx::http::send(request);
    // Every other status, 500 included, goes back to the caller as it is.
    if (first.status != 401)
        co_return first;

    // Only the two token headers change for the second attempt. Its response is returned whatever
    // the status, so one call sends at most two requests.
    token = co_await HttpClientAuthentication::generateToken();
    vx::http::setHeader(request.headers, "Authorization", "Bearer " + token.token.toUtf8());
    vx::http::setHeader(request.headers, "X-Timestamp", token.timestamp.toUtf8());
    co_return co_await vx::http::send(request);
}
