#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/http.h"

// Bearer tokens of the authenticated client: base64 of HMAC-SHA256, under the
// client_signing_key setting, of the local time as ISO 8601 text.
class HttpClientAuthentication final {
public:
    struct TokenResult {
        QString token;
        QString timestamp; // the signed text, e.g. "2024-05-01T08:30:00.123"
    };
    // A new token for every call; stores it and its timestamp in the secure
    // credential store (auth_token, auth_timestamp). Store failures throw.
    static QCoro::Task<TokenResult> generateToken();

    HttpClientAuthentication() = delete;
};

// A request body, encoded as JSON once and sent unchanged on a retry.
class JsonBody final {
public:
    // Values become their JSON text; a text becomes a JSON string literal
    // (quoted and escaped), as the backend's endpoints expect it.
    JsonBody(nlohmann::ordered_json value) : m_encoded(QByteArray::fromStdString(value.dump())) {}
    JsonBody(const QString &text);
    JsonBody(const char *text) : JsonBody(QString::fromUtf8(text)) {}
    JsonBody(const QJsonObject &object);
    JsonBody(const QJsonArray &array);
    JsonBody(const QVariant &value);
    // JSON text the caller has already serialised: sent byte for byte.
    static JsonBody serialised(QByteArray json);

    const QByteArray &encoded() const { return m_encoded; }

private:
    JsonBody() = default;
    QByteArray m_encoded;
};

// GET and POST with the JSON headers and a fresh bearer token; a 401 is
// answered by one retry with a new token. Callers give the absolute address.
class AuthenticatedHttpClient final {
public:
    // Headers sent, in order: Content-Type, Accept, Authorization, X-Timestamp,
    // then the caller's; a caller's entry of exactly the same name replaces a
    // default in place. On the retry Authorization and X-Timestamp are the new
    // token's whatever the caller gave. Transport and store errors throw; no
    // status throws. No time-out unless the caller asks for one.
    static QCoro::Task<vx::http::Response>
    get(QUrl url, vx::http::Headers headers = {},
        std::chrono::milliseconds timeout = vx::http::NoTimeout);
    static QCoro::Task<vx::http::Response>
    post(QUrl url, std::optional<JsonBody> body = std::nullopt, vx::http::Headers headers = {},
         std::chrono::milliseconds timeout = vx::http::NoTimeout);

    AuthenticatedHttpClient() = delete;

private:
    static QCoro::Task<vx::http::Response> send(QByteArray method, QUrl url,
                                                std::optional<QByteArray> body,
                                                vx::http::Headers headers,
                                                std::chrono::milliseconds timeout);
};
