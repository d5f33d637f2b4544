#include "core/http_transport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <coroutine>
#include <curl/curl.h>
#include <linux/sockios.h>
#include <map>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "core/errors.h"

Q_LOGGING_CATEGORY(lcHttp, "vx.http")

namespace vx::http::detail {
namespace {

bool hasHeader(const Headers &headers, const char *name)
{
    return std::any_of(headers.begin(), headers.end(),
        [name](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Qt's own Accept-Language for the system's locale.
QByteArray acceptLanguage()
{
    const QString locale = QLocale::system().name().replace(u'_', u'-');
    if (locale == QLatin1String("C"))
        return "en,*";
    if (locale.startsWith(QLatin1String("en-")))
        return locale.toLatin1() + ",*";
    return locale.toLatin1() + ",en,*";
}

// One write on the wire: its easy handle, the bytes going out and the answer
// coming in.
struct Transfer {
    CURL *easy = nullptr;
    curl_slist *lines = nullptr;
    QByteArray body;
    qsizetype offset = 0;

    Response response;
    bool statusSeen = false;
    bool headEnded = false; // the blank line after the headers came
    qint64 received = 0;

    std::chrono::milliseconds silence { 0 };
    std::chrono::milliseconds deadline { 0 };
    QElapsedTimer started;
    QElapsedTimer quiet; // since the last byte moved either way
    qint64 moved = 0;

    bool done = false;
    CURLcode result = CURLE_OK;
    bool timedOut = false;
    // The coroutine waiting for the end: resumed once, on a later turn of
    // the event loop (never from inside the driver's walk over its
    // transfers), and not at all once this transfer is gone.
    std::coroutine_handle<> waiter;
    QObject context;

    // The transfer's sockets (more than one while connecting to several
    // addresses at once).
    std::vector<curl_socket_t> sockets;

    Transfer() = default;

    // Bytes the peer has taken: handed to the kernel less those still
    // queued in it. What the kernel holds unsent is not moving, so a
    // stalled peer shows as silence even while the send buffer is large.
    qint64 delivered() const
    {
        curl_off_t sent = 0;
        curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
        qint64 queued = 0;
        for (const curl_socket_t s : sockets) {
            int n = 0;
            if (::ioctl(s, SIOCOUTQ, &n) == 0)
                queued += n;
        }
        return qint64(sent) - queued;
    }
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (lines)
            curl_slist_free_all(lines);
    }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;
};

int socketOpened(void *user, curl_socket_t socket, curlsocktype)
{
    static_cast<Transfer *>(user)->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), t->body.size() - t->offset);
    std::copy_n(t->body.constData() + t->offset, n, buffer);
    t->offset += n;
    return size_t(n);
}

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->response.body.append(data, qsizetype(n));
    t->received += qint64(n);
    return n;
}

// Header lines as they come: a status line starts an answer afresh (after a
// 1xx), repeated names join with ", " as Qt joins them.
size_t headerLine(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->received += qint64(n);
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        t->response = Response();
        t->response.status = parts.value(1).toInt();
        const int reasonAt = int(line.indexOf(' ', line.indexOf(' ') + 1));
        if (reasonAt > 0)
            t->response.reason = line.mid(reasonAt + 1);
        t->statusSeen = true;
        t->headEnded = false;
        return n;
    }
    if (line.isEmpty()) {
        t->headEnded = t->statusSeen;
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    for (auto &h : t->response.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second
                += (name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + value;
            return n;
        }
    t->response.headers.append({ name, value });
    return n;
}

// The transfers in flight on one multi handle, driven from the event loop:
// curl's sockets are watched by socket notifiers and its time-outs by a
// timer, so nothing blocks the window's thread. A second timer checks the
// silence and deadline bounds while anything runs.
class Driver {
public:
    static Driver &instance()
    {
        // Never destroyed: a transfer may still be on the wire when the
        // program's statics go.
        static Driver *driver = new Driver;
        return *driver;
    }

    void add(Transfer *t)
    {
        m_running.push_back(t);
        if (!m_watch.isActive())
            m_watch.start();
        curl_multi_add_handle(m_multi, t->easy);
        // Under way at once, as a request on Qt's access was: the connect
        // starts before the caller's next event.
        act(CURL_SOCKET_TIMEOUT, 0);
    }

    void remove(Transfer *t)
    {
        const auto it = std::find(m_running.begin(), m_running.end(), t);
        if (it == m_running.end())
            return;
        m_running.erase(it);
        curl_multi_remove_handle(m_multi, t->easy);
        if (m_running.empty()) {
            m_watch.stop();
            if (m_closeWhenIdle)
                renew();
        }
    }

    void closeIdle()
    {
        if (m_running.empty())
            renew();
        else
            m_closeWhenIdle = true;
    }

private:
    struct Watch {
        QSocketNotifier *in = nullptr;
        QSocketNotifier *out = nullptr;
    };

    Driver()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_timeout.setSingleShot(true);
        QObject::connect(&m_timeout, &QTimer::timeout, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
        m_watch.setInterval(20);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { checkBounds(); });
        open();
    }

    void open()
    {
        m_multi = curl_multi_init();
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, onSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, onTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }

    // A new multi handle: the old one's cached connections close with it.
    void renew()
    {
        m_closeWhenIdle = false;
        curl_multi_cleanup(m_multi);
        for (auto &[socket, watch] : m_watches)
            drop(watch);
        m_watches.clear();
        m_timeout.stop();
        open();
    }

    static void drop(Watch &watch)
    {
        // Possibly called from inside the notifier's own signal.
        for (QSocketNotifier *n : { watch.in, watch.out })
            if (n) {
                n->setEnabled(false);
                n->deleteLater();
            }
        watch = {};
    }

    static int onSocket(CURL *, curl_socket_t socket, int what, void *user, void *)
    {
        auto *self = static_cast<Driver *>(user);
        if (what == CURL_POLL_REMOVE) {
            const auto it = self->m_watches.find(socket);
            if (it != self->m_watches.end()) {
                drop(it->second);
                self->m_watches.erase(it);
            }
            return 0;
        }
        Watch &watch = self->m_watches[socket];
        const auto notifier = [self, socket](QSocketNotifier::Type type) {
            auto *n = new QSocketNotifier(qintptr(socket), type);
            const int flag = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
            QObject::connect(n, &QSocketNotifier::activated, n,
                [self, socket, flag] { self->act(socket, flag); });
            return n;
        };
        if (!watch.in)
            watch.in = notifier(QSocketNotifier::Read);
        if (!watch.out)
            watch.out = notifier(QSocketNotifier::Write);
        watch.in->setEnabled(what & CURL_POLL_IN);
        watch.out->setEnabled(what & CURL_POLL_OUT);
        return 0;
    }

    static int onTimer(CURLM *, long ms, void *user)
    {
        auto *self = static_cast<Driver *>(user);
        if (ms < 0)
            self->m_timeout.stop();
        else
            self->m_timeout.start(int(ms));
        return 0;
    }

    void act(curl_socket_t socket, int flags)
    {
        int still = 0;
        curl_multi_socket_action(m_multi, socket, flags, &still);
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            CURL *easy = message->easy_handle;
            const CURLcode result = message->data.result;
            for (Transfer *t : std::vector<Transfer *>(m_running))
                if (t->easy == easy) {
                    t->result = result;
                    finish(t);
                }
        }
    }

    void finish(Transfer *t)
    {
        remove(t);
        t->done = true;
        if (t->waiter)
            QMetaObject::invokeMethod(
                &t->context,
                [t] {
                    if (std::coroutine_handle<> h = std::exchange(t->waiter, {}))
                        h.resume();
                },
                Qt::QueuedConnection);
    }

    void checkBounds()
    {
        for (Transfer *t : std::vector<Transfer *>(m_running)) {
            const qint64 moved = t->delivered() + t->received;
            if (moved != t->moved) {
                t->moved = moved;
                t->quiet.restart();
            }
            const bool silent = t->quiet.elapsed() >= t->silence.count();
            const bool late
                = t->deadline.count() > 0 && t->started.elapsed() >= t->deadline.count();
            if (silent || late) {
                t->timedOut = true;
                finish(t);
            }
        }
    }

    CURLM *m_multi = nullptr;
    QTimer m_timeout; // curl's own
    QTimer m_watch; // the bounds
    std::map<curl_socket_t, Watch> m_watches;
    std::vector<Transfer *> m_running;
    bool m_closeWhenIdle = false;
};

// Awaits the end of a transfer.
struct Ended {
    Transfer *t;
    bool await_ready() const noexcept { return t->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { t->waiter = h; }
    void await_resume() const noexcept { }
};

QNetworkReply::NetworkError qtCodeOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QNetworkReply::ProxyNotFoundError;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QNetworkReply::RemoteHostClosedError;
    case CURLE_OPERATION_TIMEDOUT:
        return QNetworkReply::OperationCanceledError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return QNetworkReply::SslHandshakeFailedError;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QNetworkReply::ProtocolUnknownError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

// Whether any byte of the request went out: before that the backend cannot
// have it.
bool requestStarted(CURL *easy)
{
    long headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &headerBytes);
    curl_off_t sent = 0;
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &sent);
    return headerBytes > 0 || sent > 0;
}

} // namespace

Headers wireHeaders(const Request &request)
{
    Headers out;
    if (!hasHeader(request.headers, "host")) {
        QByteArray host = request.url.host(QUrl::FullyEncoded).toLatin1();
        if (host.contains(':'))
            host = '[' + host + ']';
        const int port = request.url.port();
        const int usual = request.url.scheme() == QLatin1String("https") ? 443 : 80;
        if (port != -1 && port != usual)
            host += ':' + QByteArray::number(port);
        out.append(qMakePair(QByteArray("Host"), QByteArray(host)));
    }
    out.append(request.headers);
    const bool post = request.method == "POST";
    if ((post || request.body) && !hasHeader(request.headers, "content-length"))
        out.append(qMakePair(QByteArray("Content-Length"),
            QByteArray(QByteArray::number(request.body.value_or(QByteArray()).size()))));
    if (!hasHeader(request.headers, "connection"))
        out.append(qMakePair(QByteArray("Connection"), QByteArray("Keep-Alive")));
    if (!hasHeader(request.headers, "accept-encoding"))
        out.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("zstd, br, gzip, deflate")));
    if (!hasHeader(request.headers, "accept-language"))
        out.append(qMakePair(QByteArray("Accept-Language"), QByteArray(acceptLanguage())));
    if (!hasHeader(request.headers, "user-agent"))
        out.append(qMakePair(QByteArray("User-Agent"), QByteArray("Mozilla/5.0")));
    if (post && !hasHeader(request.headers, "content-type"))
        out.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-www-form-urlencoded")));
    return out;
}

QCoro::Task<Response> transfer(
    const Request &request, std::chrono::milliseconds silence, bool write)
{
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->body = request.body.value_or(QByteArray());
    t->silence = silence;
    t->deadline = request.deadline;
    CURL *e = t->easy;

    const QByteArray url = request.url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // The path goes out byte for byte as the caller encoded it.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    if (write) {
        // A connection of its own, never taken up again: nothing can resend
        // it (a client resends only on a connection it took up again). Its
        // socket is known, so what the kernel still holds unsent counts as
        // not moving.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, socketOpened);
        curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
    } else if (request.method == "GET") {
        // A read follows redirects as Qt's access did, never from https to
        // http, and may take up a kept connection. (A POST that only asks
        // does not follow: its Content-Length would go with a bodiless GET.)
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
            request.url.scheme() == QLatin1String("https") ? "https" : "http,https");
    }
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // As the reads go: no proxy, TLS verified against the system's roots.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Decodes what the Accept-Encoding below offers; the line itself is ours.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, headerLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());

    const bool carriesBody = request.method == "POST" || request.body.has_value();
    if (request.method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (carriesBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(e, CURLOPT_READDATA, t.get());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (request.method != "GET" && request.method != "POST" && request.method != "HEAD")
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.constData());

    // Every line as Qt writes it; curl's own lines are left out (a name
    // with nothing after its colon).
    const Headers headers = wireHeaders(request);
    for (const auto &[name, value] : headers)
        t->lines = curl_slist_append(t->lines, QByteArray(name + ": " + value).constData());
    for (const char *own : { "Accept:", "Expect:", "Transfer-Encoding:" })
        if (!hasHeader(headers, QByteArray(own).chopped(1).constData()))
            t->lines = curl_slist_append(t->lines, own);
    if (!hasHeader(headers, "content-type"))
        t->lines = curl_slist_append(t->lines, "Content-Type:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->lines);

    t->started.start();
    t->quiet.start();
    Driver &driver = Driver::instance();
    // Ends the transfer when this coroutine goes before its answer.
    const std::unique_ptr<Transfer, void (*)(Transfer *)> registered(
        t.get(), [](Transfer *x) { Driver::instance().remove(x); });
    driver.add(t.get());
    co_await Ended { t.get() };

    if (t->timedOut || t->result != CURLE_OK) {
        const QNetworkReply::NetworkError error
            = t->timedOut ? QNetworkReply::OperationCanceledError : qtCodeOf(t->result);
        const QString detail = t->timedOut
            ? QStringLiteral("no byte moved for %1 ms, or the whole exchange took %2 ms")
                  .arg(qint64(t->silence.count()))
                  .arg(t->started.elapsed())
            : QString::fromUtf8(curl_easy_strerror(t->result));
        qCDebug(lcHttp) << request.method << "failed:" << detail;
        if (write && requestStarted(e))
            throw NetworkError::afterSending(describeFailure(error), detail);
        throw NetworkError(describeFailure(error), detail);
    }
    if (!t->headEnded) {
        const QString failure = describeFailure(QNetworkReply::RemoteHostClosedError);
        const QString detail = QStringLiteral("the connection closed inside the answer's head");
        if (write)
            throw NetworkError::afterSending(failure, detail);
        throw NetworkError(failure, detail);
    }
    co_return std::move(t->response);
}

void closeIdleConnections()
{
    Driver::instance().closeIdle();
}

} // namespace vx::http::detail
