/*
 * Runs one GET through Qt's network access and races it against a single-shot timer. The coroutine
 * sleeps until the reply finishes, by itself or because the timer aborted it. It then throws
 * NetworkError for an expiry or a missing HTTP status, and otherwise copies the reply into a
 * Response.
 */
#include "core/http_deadline.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

#include "core/errors.h"

namespace vx::http {

QCoro::Task<Response> getWithDeadline(QUrl url, std::chrono::milliseconds deadline, Headers headers)
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    if (url.scheme() == QLatin1String("https")) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(tls);
    }
    // A manager of its own: after a TLS failure a shared one keeps failing.
    // Resumed from inside the reply's signal: both go later, never at once.
    std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> manager(
        new QNetworkAccessManager, [](QNetworkAccessManager *m) { m->deleteLater(); });
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        manager->get(request), [](QNetworkReply *r) { r->deleteLater(); });

    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&expired, r = reply.get()] {
        expired = true;
        r->abort();
    });
    // Zero does not mean unlimited here: the timer would fire on the next turn of the event loop.
    timer.start(deadline);
    // A reply that has already finished won't emit the signal again, so waiting for it would hang.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    timer.stop();

    // Tested before the status, since an aborted reply may already hold one with only part of its
    // body. A deadline of 1500 ms reads as 1.5 in the message.
    if (expired)
        throw NetworkError(QStringLiteral("Hết thời gian chờ máy chủ trả lời (%1 giây)")
                               .arg(double(deadline.count()) / 1000.0));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An error status such as 404 is still an answer and is returned.
    if (!status.isValid() || status.toInt() <= 0)
        throw NetworkError(QStringLiteral("Lỗi mạng (mã %1)").arg(int(reply->error())));
    Response response;
    response.status = status.toInt();
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    co_return response;
}

} // namespace vx::http
