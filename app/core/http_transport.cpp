#include "core/http_transport.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <coroutine>
#include <limits>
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

} // namespace

QByteArray acceptLanguageFor(const QLocale &locale)
{
    const QString name = locale.name().replace(u'_', u'-');
    if (name == QLatin1String("C"))
        return "en,*";
    if (name.startsWith(QLatin1String("en-")))
        return name.toLatin1() + ",*";
    return name.toLatin1() + ",en,*";
}

namespace {

// A header name is a token of visible characters; a value holds no line
// break and no NUL, so no header can end early or start another line.
bool headerIsSafe(const QByteArray &name, const QByteArray &value)
{
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f || c == ':')
            return false;
    for (const char c : value)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return true;
}

// The first set variable of `names`, in that order.
QByteArray firstSet(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QByteArray value = qgetenv(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// Whether no_proxy names `host`: each entry a name or address that the host
// is, or ends in after a dot ("example.com" and ".example.com" both take
// "api.example.com"); "*" takes every host.
bool exemptFromProxy(const QString &host, const QByteArray &noProxy)
{
    const QString peer = QLatin1Char('.') + host.toLower();
    for (QByteArray token : noProxy.split(',')) {
        token = token.trimmed().toLower();
        if (token.isEmpty())
            continue;
        if (token == "*")
            return true;
        if (token.startsWith('*'))
            token = token.mid(1);
        if (token.endsWith('.') && !peer.endsWith(u'.'))
            token.chop(1);
        // A port in the entry ("host:8080") names the host.
        const qsizetype colon = token.lastIndexOf(':');
        if (colon > 0 && !token.contains(']') && token.count(':') == 1)
            token.truncate(colon);
        if (!token.startsWith('.'))
            token.prepend('.');
        if (peer.endsWith(QLatin1String(token)))
            return true;
    }
    return false;
}

} // namespace

QByteArray proxyFor(const QUrl &url)
{
    // Local services never go through a proxy, as on Qt's access.
    if (isLoopbackHost(url.host()))
        return {};
    const QByteArray noProxy = firstSet({ "no_proxy", "NO_PROXY" });
    if (!noProxy.isEmpty() && exemptFromProxy(url.host(), noProxy))
        return {};
    QByteArray proxy = url.scheme() == QLatin1String("https")
        ? firstSet({ "https_proxy", "HTTPS_PROXY" })
        : firstSet({ "http_proxy", "HTTP_PROXY" });
    // Qt's access took the http proxy for https addresses too.
    if (proxy.isEmpty())
        proxy = firstSet({ "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY" });
    if (proxy.isEmpty())
        return {};
    if (!proxy.contains("://"))
        proxy.prepend("http://");
    const QUrl parsed = QUrl::fromEncoded(proxy);
    const QString scheme = parsed.scheme().toLower();
    static const QStringList known { QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("socks4"), QStringLiteral("socks4a"), QStringLiteral("socks5"),
        QStringLiteral("socks5h") };
    if (!parsed.isValid() || parsed.host().isEmpty() || !known.contains(scheme)) {
        qCWarning(lcHttp) << "the proxy setting of the environment is not an address; going direct";
        return {};
    }
    QUrl out = parsed;
    out.setScheme(scheme);
    // Qt's default port of an HTTP proxy.
    if (out.port() == -1)
        out.setPort(scheme.startsWith(QLatin1String("socks")) ? 1080 : 8080);
    out.setPath({});
    return out.toEncoded();
}

QByteArray withoutDotSegments(const QByteArray &url)
{
    // The path starts after "scheme://authority" and ends at the query.
    const qsizetype authority = url.indexOf("://");
    if (authority < 0)
        return url;
    const qsizetype pathAt = url.indexOf('/', authority + 3);
    if (pathAt < 0)
        return url;
    qsizetype end = url.size();
    for (const char stop : { '?', '#' }) {
        const qsizetype at = url.indexOf(stop, pathAt);
        if (at >= 0)
            end = std::min(end, at);
    }
    QByteArray out = url.left(pathAt);
    const QList<QByteArray> segments = url.mid(pathAt, end - pathAt).split('/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            out += '/';
        if (segments[i] == ".")
            out += "%2E";
        else if (segments[i] == "..")
            out += "%2E%2E";
        else
            out += segments[i];
    }
    return out + url.mid(end);
}

namespace {

// One request on the wire: its easy handle, the bytes going out and the
// answer coming in.
struct Transfer {
    CURL *easy = nullptr;
    curl_slist *lines = nullptr;
    QByteArray body;
    qsizetype offset = 0;

    Response response;
    bool statusSeen = false;
    bool headEnded = false; // the blank line after the headers came
    qint64 received = 0;
    qint64 limit = DefaultReplyLimit;
    bool tooLarge = false;

    std::chrono::milliseconds silence { 0 };
    std::chrono::milliseconds deadline { 0 };
    QElapsedTimer started;
    QElapsedTimer quiet; // since the last byte was seen moving either way
    qint64 delivered = 0; // what the peer had taken at the last look

    bool done = false;
    CURLcode result = CURLE_OK;
    bool timedOut = false;
    // The coroutine waiting for the end: resumed once, on a later turn of
    // the event loop (never from inside the driver's walk over its
    // transfers), and not at all once this transfer is gone.
    std::coroutine_handle<> waiter;
    QObject context;

    // The write's open sockets (more than one while connecting to several
    // addresses at once); a socket leaves when curl closes it, so a
    // descriptor the system hands out again is never read as this one's.
    std::vector<curl_socket_t> sockets;

    Transfer() = default;

    // Bytes the peer has taken: handed to the kernel less those still
    // queued in it. What the kernel holds unsent is not moving, so a
    // stalled peer shows as silence even while the send buffer is large.
    qint64 peerTook() const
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
    // Bytes came in: the silence starts again.
    void took(size_t n)
    {
        received += qint64(n);
        quiet.restart();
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

int socketClosed(void *user, curl_socket_t socket)
{
    auto &open = static_cast<Transfer *>(user)->sockets;
    open.erase(std::remove(open.begin(), open.end(), socket), open.end());
    return ::close(socket);
}

size_t readBody(char *buffer, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), t->body.size() - t->offset);
    std::copy_n(t->body.constData() + t->offset, n, buffer);
    t->offset += n;
    return size_t(n);
}

// A request that only asks goes out again on a fresh connection when the
// kept one turns out closed: its body starts over.
int rewindBody(void *user, curl_off_t offset, int origin)
{
    auto *t = static_cast<Transfer *>(user);
    if (origin != SEEK_SET || offset < 0 || offset > t->body.size())
        return CURL_SEEKFUNC_FAIL;
    t->offset = qsizetype(offset);
    return CURL_SEEKFUNC_OK;
}

bool overLimit(Transfer *t, size_t n)
{
    if (t->received + qint64(n) <= t->limit)
        return false;
    t->tooLarge = true;
    return true;
}

size_t writeBody(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    // Past the limit the transfer ends (a short count is curl's stop).
    if (overLimit(t, n))
        return 0;
    t->response.body.append(data, qsizetype(n));
    t->took(n);
    return n;
}

// Header lines as they come: a status line starts an answer afresh (after a
// 1xx), repeated names join with ", " as Qt joins them.
size_t headerLine(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    if (overLimit(t, n))
        return 0;
    t->took(n);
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
// timer, so nothing blocks the window's thread. A second timer wakes at the
// next bound that falls due (a silence or a deadline); bytes that move push
// the silence on without waking it.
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
        curl_multi_add_handle(m_multi, t->easy);
        watchBounds();
        // Under way at once, as a request on Qt's access was: the connect
        // starts before the caller's next event.
        act(CURL_SOCKET_TIMEOUT, 0);
    }

    // Takes the transfer off the multi handle at once. Every easy handle is
    // set to quick exit, so a name lookup still running is left to end on
    // its own thread instead of being waited for here.
    void remove(Transfer *t)
    {
        const auto it = std::find(m_running.begin(), m_running.end(), t);
        if (it == m_running.end())
            return;
        m_running.erase(it);
        curl_multi_remove_handle(m_multi, t->easy);
        if (m_running.empty()) {
            m_bounds.stop();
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
        m_bounds.setSingleShot(true);
        m_bounds.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_bounds, &QTimer::timeout, [this] { checkBounds(); });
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
    // Only idle connections are left on it (no transfer, so no lookup).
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

    // Milliseconds until the transfer's next bound falls due. What the peer
    // takes of an upload is seen only by looking (the kernel's queue), so
    // while a body goes out the look comes four times a silence.
    static qint64 dueIn(const Transfer *t)
    {
        qint64 due = t->silence.count() - t->quiet.elapsed();
        if (t->deadline.count() > 0)
            due = std::min(due, t->deadline.count() - t->started.elapsed());
        if (!t->body.isEmpty())
            due = std::min<qint64>(due, std::max<qint64>(t->silence.count() / 4, 1));
        return std::max<qint64>(due, 0);
    }

    void watchBounds()
    {
        if (m_running.empty()) {
            m_bounds.stop();
            return;
        }
        qint64 next = std::numeric_limits<qint64>::max();
        for (const Transfer *t : m_running)
            next = std::min(next, dueIn(t));
        m_bounds.start(int(std::min<qint64>(next, std::numeric_limits<int>::max())));
    }

    void checkBounds()
    {
        for (Transfer *t : std::vector<Transfer *>(m_running)) {
            if (!t->body.isEmpty()) {
                const qint64 took = t->peerTook();
                if (took != t->delivered) {
                    t->delivered = took;
                    t->quiet.restart();
                }
            }
            const bool silent = t->quiet.elapsed() >= t->silence.count();
            const bool late
                = t->deadline.count() > 0 && t->started.elapsed() >= t->deadline.count();
            if (silent || late) {
                t->timedOut = true;
                finish(t);
            }
        }
        watchBounds();
    }

    CURLM *m_multi = nullptr;
    QTimer m_timeout; // curl's own
    QTimer m_bounds; // the next silence or deadline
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

// A request that got no whole answer: one that may have reached the backend
// (a write whose bytes went out) says so.
[[noreturn]] void fail(bool mayHaveArrived, const QString &failure, const QString &detail)
{
    if (mayHaveArrived)
        throw NetworkError::afterSending(failure, detail);
    throw NetworkError(failure, detail);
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
        out.append(qMakePair(QByteArray("Accept-Language"), acceptLanguageFor(QLocale::system())));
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
    // Checked before anything goes out: a line break in a value would end
    // the header there and start another.
    for (const auto &[name, value] : request.headers)
        if (!headerIsSafe(name, value)) {
            qCWarning(lcHttp) << request.method << "refused: a header holds a line break or NUL";
            throw NetworkError(QStringLiteral("Yêu cầu không hợp lệ: tiêu đề có ký tự không được phép"),
                QStringLiteral("header %1 holds a line break, NUL or another control character")
                    .arg(QString::fromLatin1(name.left(64))));
        }

    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->body = request.body.value_or(QByteArray());
    t->silence = silence;
    t->deadline = request.deadline;
    t->limit = request.replyLimit > 0 ? request.replyLimit : DefaultReplyLimit;
    CURL *e = t->easy;

    // "." and ".." segments go out encoded: with the path kept as it is, a
    // server or gateway that resolves them would answer another resource.
    const QByteArray url = withoutDotSegments(
        request.url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment));
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // The path goes out byte for byte as the caller encoded it.
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // A transfer given up while its name lookup runs leaves the lookup to end
    // on its own thread: without this, taking the handle off waits for it
    // on the window's thread (a name server that does not answer froze the
    // window for the whole lookup).
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    if (write) {
        // A connection of its own, never taken up again: nothing can resend
        // it (a client resends only on a connection it took up again). Its
        // sockets are known while open, so what the kernel still holds
        // unsent counts as not moving.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, socketOpened);
        curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, socketClosed);
        curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, t.get());
    } else {
        // A request that only asks may go out again on a fresh connection
        // when the kept one it took turns out closed, as on Qt's access.
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, rewindBody);
        curl_easy_setopt(e, CURLOPT_SEEKDATA, t.get());
    }
    if (!write && request.method == "GET") {
        // A read follows redirects as Qt's access did, never from https to
        // http, and may take up a kept connection. (A POST that only asks
        // does not follow: its Content-Length would go with a bodiless GET.)
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR,
            request.url.scheme() == QLatin1String("https") ? "https" : "http,https");
    }
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The desktop's proxy, as Qt's access took it (none where none is set);
    // TLS verified against the system's roots, to the proxy too.
    const QByteArray proxy = proxyFor(request.url);
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // An answer that says it is larger than the limit ends before its body.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->limit));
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
    // with nothing after its colon). The Host line is curl's own, in the
    // same form and place, unless the caller gave one: so a redirect to
    // another port or host carries the Host of its new address.
    const Headers headers = wireHeaders(request);
    const bool ownHost = hasHeader(request.headers, "host");
    for (const auto &[name, value] : headers) {
        if (!ownHost && name == "Host")
            continue;
        t->lines = curl_slist_append(t->lines, QByteArray(name + ": " + value).constData());
    }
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

    if (t->tooLarge || t->result == CURLE_FILESIZE_EXCEEDED) {
        const QString detail
            = QStringLiteral("the answer passed its limit of %1 bytes").arg(t->limit);
        qCWarning(lcHttp) << request.method << "failed:" << detail;
        fail(write, QStringLiteral("Dữ liệu máy chủ trả về quá lớn (hơn %1 MB)").arg(t->limit / (1024 * 1024)),
            detail);
    }
    if (t->timedOut || t->result != CURLE_OK) {
        const QNetworkReply::NetworkError error
            = t->timedOut ? QNetworkReply::OperationCanceledError : qtCodeOf(t->result);
        const QString detail = t->timedOut
            ? QStringLiteral("no byte moved for %1 ms, or the whole exchange took %2 ms")
                  .arg(qint64(t->silence.count()))
                  .arg(t->started.elapsed())
            : QString::fromUtf8(curl_easy_strerror(t->result));
        qCDebug(lcHttp) << request.method << "failed:" << detail;
        fail(write && requestStarted(e), describeFailure(error), detail);
    }
    if (!t->headEnded)
        fail(write, describeFailure(QNetworkReply::RemoteHostClosedError),
            QStringLiteral("the connection closed inside the answer's head"));
    co_return std::move(t->response);
}

void closeIdleConnections()
{
    Driver::instance().closeIdle();
}

} // namespace vx::http::detail
