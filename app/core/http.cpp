/*
 * Sends HTTP requests as coroutines over a shared transport and holds the helpers for headers,
 * addresses and failure texts. The get, post and sendExpectingSuccess calls all go through send,
 * which counts the request, holds a RunningWrite for writes and chooses the silence limit before
 * handing over to detail::transfer. An error status is returned as a normal Response except by
 * sendExpectingSuccess, which throws.
 */
#include "core/http.h"

#include <QHostAddress>

#include "core/errors.h"
#include "core/http_transport.h"
#include "core/running_writes.h"

namespace vx::http {
namespace detail {

// The numeric code is appended to every text, so failures that share a wording can still be told
// apart: a refused connection ends in "(mã 1)".
QString describeFailure(QNetworkReply::NetworkError error)
{
    QString what;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        what = QStringLiteral("Máy chủ từ chối kết nối");
        break;
    case QNetworkReply::RemoteHostClosedError:
        what = QStringLiteral("Máy chủ đã đóng kết nối");
        break;
    case QNetworkReply::HostNotFoundError:
        what = QStringLiteral("Không tìm thấy máy chủ");
        break;
    case QNetworkReply::TimeoutError:
    // Qt reports an aborted request, including one stopped by its transfer timeout, as cancelled,
    // so both codes read as a time-out.
    case QNetworkReply::OperationCanceledError:
        what = QStringLiteral("Hết thời gian chờ máy chủ trả lời");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        what = QStringLiteral("Kết nối bảo mật (TLS) với máy chủ thất bại");
        break;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        what = QStringLiteral("Mạng tạm thời không dùng được");
        break;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        what = QStringLiteral("Địa chỉ máy chủ không hợp lệ");
        break;
    default:
        // Proxy errors are recognised by their range in Qt's enumeration, so each needs no case of
        // its own.
        if (error >= QNetworkReply::ProxyConnectionRefusedError
            && error <= QNetworkReply::UnknownProxyError)
            what = QStringLiteral("Lỗi máy chủ trung gian (proxy)");
        else
            what = QStringLiteral("Lỗi mạng");
    }
    return what + QStringLiteral(" (mã %1)").arg(int(error));
}

} // namespace detail

void resetConnections()
{
    detail::closeIdleConnections();
}

void setHeader(Headers &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers)
        if (h.first == name) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

// Header names compare without regard to case, as HTTP requires, and the first match wins. A
// missing header and an empty one both give an empty value; hasHeader tells them apart.
QByteArray Response::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool Response::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {
int g_inFlight = 0;
quint64 g_sent = 0;
// Ties the running count to a scope, so it falls again when a request ends by an exception too.
// The total of sent requests only grows.
struct InFlight {
    InFlight() { ++g_inFlight, ++g_sent; }
    ~InFlight() { --g_inFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

std::chrono::milliseconds &inactivitySlot()
{
    static std::chrono::milliseconds limit = DefaultInactivityLimit;
    return limit;
}

} // namespace

std::chrono::milliseconds inactivityLimit() { return inactivitySlot(); }

void setInactivityLimit(std::chrono::milliseconds limit)
{
    // Zero or a negative limit restores the default. A request already started keeps the limit it
    // read in send.
    inactivitySlot() = limit.count() > 0 ? limit : DefaultInactivityLimit;
}

int requestsInFlight()
{
    return g_inFlight;
}

quint64 requestsSent()
{
    return g_sent;
}

QCoro::Task<Response> send(Request request)
{
    // This and the RunningWrite live in the coroutine's frame, so they last until the awaited
    // transfer has finished or failed, not just until the first suspension.
    const InFlight counted;
    std::optional<RunningWrite> holding;
    // An explicit choice in the request wins; otherwise everything but GET counts as a write. A
    // POST that only queries can therefore set write to false and hold nothing.
    const bool write = request.write.value_or(request.method != "GET");
    if (write)
        holding.emplace();
    // The time-out counts silence only: a request that keeps moving bytes
    // either way goes on.
    const std::chrono::milliseconds silence
        = request.timeout.count() > 0 ? request.timeout : inactivityLimit();
    co_return co_await detail::transfer(request, silence, write);
}

QCoro::Task<Response> get(QUrl url, Headers headers, std::chrono::milliseconds timeout)
{
    Request r;
    r.method = "GET";
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.timeout = timeout;
    co_return co_await send(std::move(r));
}

// Arguments are taken by value because a coroutine may outlive the caller's temporaries. An absent
// body and an empty one stay distinct in the request.
QCoro::Task<Response> post(QUrl url, std::optional<QByteArray> body, Headers headers,
                           std::chrono::milliseconds timeout)
{
    Request r;
    r.method = "POST";
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.body = std::move(body);
    r.timeout = timeout;
    co_return co_await send(std::move(r));
}

QCoro::Task<Response> sendExpectingSuccess(Request request)
{
    Response response = co_await send(std::move(request));
    // The status and body travel in the exception, so a caller can still read the server's
    // explanation.
    if (!response.isSuccess())
        throw HttpError(response.status, response.body,
                        QStringLiteral("Máy chủ trả lời mã %1").arg(response.status));
    co_return response;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray encodeComponent(const QString &text)
{
    // toPercentEncoding keeps A–Z a–z 0–9 - . _ ~ already; the rest of the
    // URI-component set is added here.
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()"));
}

QUrl join(const QString &base, const QByteArray &encodedPathAndQuery)
{
    QByteArray b = base.toUtf8();
    // Slashes at the seam are reduced to one: a base ending in "/api//" joined with "items" gives
    // "/api/items". A tail starting with "?" is attached directly, and an empty one leaves the
    // base without its trailing slashes.
    while (b.endsWith('/'))
        b.chop(1);
    QByteArray tail = encodedPathAndQuery;
    if (!tail.isEmpty() && !tail.startsWith('/') && !tail.startsWith('?'))
        tail.prepend('/');
    // The tail is already percent-encoded, so it is parsed as encoded text and "%2F" stays an
    // escaped slash. Strict mode yields an invalid QUrl for malformed input instead of repairing
    // it.
    return QUrl::fromEncoded(b + tail, QUrl::StrictMode);
}

} // namespace vx::http
