#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/http.h"
#include "data/column_map.h"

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

// A request body, encoded as JSON once and sent unchanged on a retry. The
// backend reads member order and number forms (2.0 is not 2), so bodies are
// built from ordered JSON only: a record's column map in its declared order,
// or an ordered value the caller composed.
class JsonBody final {
public:
    // The value as JSON text: objects keep their member order, decimals keep
    // their ".0", text is written as UTF-8 (only quotes, backslashes and
    // control characters are escaped).
    JsonBody(const nlohmann::ordered_json &value);
    // A record's column map as a JSON object: the backend gets the record itself.
    JsonBody(const vx::data::ColumnMap &record);

    // A JSON string literal whose content is `text`: the form in which the
    // screens send a record as its JSON text, so the backend gets a string,
    // not an object ("{\"UID\":\"a1\"}" in quotes).
    static JsonBody stringLiteral(const QString &text);
    // The record's JSON text (declared order, its own number forms), sent as
    // a JSON string literal.
    static JsonBody stringLiteral(const vx::data::ColumnMap &record);
    // JSON text the caller has already serialised, sent byte for byte: the
    // backend gets whatever value that text is (an object for "{...}").
    static JsonBody rawJson(QByteArray json);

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
    // status throws. Without a time-out of the caller's, the request is given up
    // after vx::http::inactivityLimit() of silence.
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
