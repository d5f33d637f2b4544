#include "core/http.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

#include "core/errors.h"
#include "core/http_write.h"
#include "core/running_writes.h"

Q_LOGGING_CATEGORY(lcHttp, "vx.http")

namespace vx::http {
namespace {

// After a failed TLS handshake a manager keeps failing for that host, so the
// next request gets a fresh one; requests still running keep the old one
// alive until they finish.
std::shared_ptr<QNetworkAccessManager> &managerSlot()
{
    static std::shared_ptr<QNetworkAccessManager> slot;
    return slot;
}

bool &deleteAtOnce()
{
    static bool now = false;
    return now;
}

std::shared_ptr<QNetworkAccessManager> manager()
{
    auto &slot = managerSlot();
    if (!slot)
        slot = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager,
                                                      [](QNetworkAccessManager *m) {
                                                          if (deleteAtOnce())
                                                              delete m;
                                                          else
                                                              m->deleteLater();
                                                      });
    return slot;
}

void retire(const std::shared_ptr<QNetworkAccessManager> &used)
{
    if (managerSlot() == used)
        managerSlot().reset();
}

} // namespace

namespace detail {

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
    auto &slot = managerSlot();
    // Nothing in flight: close its sockets now rather than on the event loop.
    deleteAtOnce() = slot.use_count() == 1;
    slot.reset();
    deleteAtOnce() = false;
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
    const InFlight counted;
    std::optional<RunningWrite> holding;
    // The time-out counts silence only: a request that keeps moving bytes
    // goes on.
    const std::chrono::milliseconds silence
        = request.timeout.count() > 0 ? request.timeout : inactivityLimit();
    if (request.write.value_or(request.method != "GET")) {
        holding.emplace();
        // Out once, on a transport that never resends it and counts the
        // bytes it sends as well as those it receives.
        co_return co_await detail::sendOnce(request, silence);
    }
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    // Qt's transfer time-out counts received bytes only: enough for a read,
    // whose request is a few lines.
    req.setTransferTimeout(int(silence.count()));
    if (request.url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        req.setSslConfiguration(tls);
    }

    auto nam = manager();
    QNetworkReply *raw = nullptr;
    if (request.method == "GET" && !request.body)
        raw = nam->get(req);
    else if (request.method == "POST")
        raw = nam->post(req, request.body.value_or(QByteArray()));
    else if (request.body)
        raw = nam->sendCustomRequest(req, request.method, *request.body);
    else
        raw = nam->sendCustomRequest(req, request.method);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        raw, [](QNetworkReply *r) { r->deleteLater(); });
    if (request.deadline.count() > 0) {
        // Owned by the reply, which goes later: aborting finishes the reply
        // from inside this timer's signal.
        auto *deadline = new QTimer(reply.get());
        deadline->setSingleShot(true);
        QObject::connect(
            deadline, &QTimer::timeout, reply.get(), [r = reply.get()] { r->abort(); });
        deadline->start(request.deadline);
    }

    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A transport failure after the status line (a time-out, a dropped
    // connection) leaves a status but only part of the body: no answer either.
    const bool cutShort = reply->error() > QNetworkReply::NoError
        && reply->error() < QNetworkReply::ProxyConnectionRefusedError;
    if (!status.isValid() || status.toInt() <= 0 || cutShort) {
        const auto error = reply->error();
        if (error == QNetworkReply::SslHandshakeFailedError)
            retire(nam);
        qCDebug(lcHttp) << request.method << "failed with network error" << int(error);
        throw NetworkError(detail::describeFailure(error));
    }
    Response response;
    response.status = status.toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    co_return response;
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
    if (!response.isSuccess())
        throw HttpError(response.status, response.body,
                        QStringLiteral("Máy chủ trả lời mã %1").arg(response.status));
    co_return response;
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
    while (b.endsWith('/'))
        b.chop(1);
    QByteArray tail = encodedPathAndQuery;
    if (!tail.isEmpty() && !tail.startsWith('/') && !tail.startsWith('?'))
        tail.prepend('/');
    return QUrl::fromEncoded(b + tail, QUrl::StrictMode);
}

} // namespace vx::http
