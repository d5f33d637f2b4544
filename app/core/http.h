#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

namespace vx::http {

// Header name and value, in the order they are sent.
using Headers = QList<QPair<QByteArray, QByteArray>>;

// Sets `name` in place when an entry of exactly that name exists, else appends it.
void setHeader(Headers &headers, const QByteArray &name, const QByteArray &value);

struct Response {
    int status = 0;
    QByteArray reason; // the status line's reason phrase, as sent
    QByteArray body;
    Headers headers; // as received

    // Case-insensitive look-up; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
    QString text() const { return QString::fromUtf8(body); }
};

// Time without any byte moving before a request is given up.
inline constexpr std::chrono::milliseconds DefaultTimeout{30000};
// No limit of the caller's own: the request is still given up after
// inactivityLimit() without a byte moving either way, so no wait is endless
// while an upload or download that keeps moving goes on however long it takes.
inline constexpr std::chrono::milliseconds NoTimeout{0};

// The most bytes an answer may bring, counted after decoding (an answer of
// a few hundred kilobytes can inflate to gigabytes): four times the largest
// list the program downloads (the hub's order lines, some 30 MB in a busy
// year) and more. Past it the request fails and nothing of it is read.
inline constexpr qint64 DefaultReplyLimit = qint64(128) << 20;

// The silence after which every request is given up, whatever its own
// time-out: two minutes, longer than any gateway in front of the backend
// waits for its answer (a silent socket past that never answers).
inline constexpr std::chrono::milliseconds DefaultInactivityLimit{120000};
std::chrono::milliseconds inactivityLimit();
// Tests shorten it; a zero or negative value restores the default.
void setInactivityLimit(std::chrono::milliseconds limit);

struct Request {
    QByteArray method = "GET";
    QUrl url;
    Headers headers;
    std::optional<QByteArray> body; // none: the request carries no body
    std::chrono::milliseconds timeout = DefaultTimeout;
    // Whether the program waits for this request before it ends (it changes
    // the backend's data): unset, every method but GET does. A POST that only
    // asks something (a sign-in, a search, the assistant) sets false.
    std::optional<bool> write;
    // Whole time allowed from sending to the last byte, however steadily the
    // bytes come; none when zero.
    std::chrono::milliseconds deadline { 0 };
    // The most bytes the answer may bring after decoding (head included).
    qint64 replyLimit = DefaultReplyLimit;
};

// Sends the request and returns whatever status the server answered with.
// Throws NetworkError when no whole answer came (refused, DNS, TLS, time-out,
// a connection that closed before the answer's promised end); its message
// never holds the address, which may carry credentials. A write holds a
// running-write token (core/running_writes.h) until its answer is in, goes
// out once and is never resent by the transport: when its answer is lost the
// NetworkError says it may have arrived (NetworkError::mayHaveArrived).
QCoro::Task<Response> send(Request request);

QCoro::Task<Response> get(QUrl url, Headers headers = {},
                          std::chrono::milliseconds timeout = DefaultTimeout);
QCoro::Task<Response> post(QUrl url, std::optional<QByteArray> body, Headers headers = {},
                           std::chrono::milliseconds timeout = DefaultTimeout);

// As send, but a status outside 200–299 throws HttpError with status and body.
QCoro::Task<Response> sendExpectingSuccess(Request request);

// How many requests were sent and are not answered yet, and how many were
// ever sent: a whole-program check waits for the program to settle.
int requestsInFlight();
quint64 requestsSent();

// Closes the connections kept open for later reads (tests, before their fake
// servers stop).
void resetConnections();

// Whether `host` names this machine: localhost (and names under it) or a
// loopback address (127.0.0.0/8, ::1).
bool isLoopbackHost(const QString &host);

// Percent-encodes a text as one path segment or query value: every byte but
// A–Z a–z 0–9 - _ . ! ~ * ' ( ) becomes %XX (upper-case hex), so "/", "+",
// "=" and "@" cannot change the address's structure.
QByteArray encodeComponent(const QString &text);

// base (e.g. the backend_url setting, with or without a trailing "/") joined
// with an already encoded path (and query), kept byte for byte as given.
QUrl join(const QString &base, const QByteArray &encodedPathAndQuery);

} // namespace vx::http
