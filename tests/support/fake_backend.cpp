/*
 * Runs an httplib server on its own thread and answers from the routes a test sets up. One lambda
 * serves the registered methods: it records the request and picks a handler under m_mutex, runs
 * that handler unlocked, waits for a gate and a delay, then fills in the response. m_mutex guards
 * the routes, requests, gates and counters that the test and the server's workers share.
 * Destruction opens the gates before it stops the server and joins the thread, because a worker
 * held at a gate would never finish.
 */
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QTimer>
#include <httplib.h>

#include "support/test_env.h"
#include <chrono>

namespace vx::test {
namespace {
QString qs(const std::string &s) { return QString::fromStdString(s); }
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. A missing header and an empty one both give
    // an empty value; hasHeader() tells them apart.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ReplyGate::open()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_opened.notify_all();
}

bool ReplyGate::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void ReplyGate::waitOpen()
{
    std::unique_lock lock(m_mutex);
    // The condition is checked before sleeping and after each wake-up, so a gate opened earlier
    // does not block and a spurious wake-up does not let a reply through.
    m_opened.wait(lock, [this] { return m_open; });
}

std::shared_ptr<ReplyGate> ReplyGate::late()
{
    auto gate = std::make_shared<ReplyGate>();
    // The timer fires in the application's thread and needs its event loop to run. The lambda's
    // shared pointer keeps the gate alive until then.
    QTimer::singleShot(scaledLimit(DefaultWaitMs), qApp, [gate] { gate->open(); });
    return gate;
}

Reply Reply::heldBy(std::shared_ptr<ReplyGate> g) const
{
    Reply r = *this;
    r.gate = std::move(g);
    return r;
}

Reply Reply::cutAfter(qsizetype sent) const
{
    Reply r = *this;
    // Reads the full length from this reply, not from the shortened copy. A 10-byte body cut after
    // 4 promises 10 and holds 4; cut after 10, the two are equal and the reply goes out whole.
    r.promisedLength = body.size();
    r.body = body.left(sent);
    return r;
}

Reply Reply::text(QByteArray body, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

Reply Reply::json(QByteArray body, int status)
{
    Reply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "application/json";
    return r;
}

FakeBackend::FakeBackend() : m_server(std::make_unique<httplib::Server>())
{
    // The destructor waits for every worker, and a worker holding an idle
    // connection waits out the keep-alive timeout (five seconds by default).
    // So: one request per connection, and a connection the client opened but
    // never used is closed after a second (the client reconnects if it needs it).
    m_server->set_keep_alive_max_count(1);
    m_server->set_keep_alive_timeout(1);
    auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        RecordedRequest rec;
        rec.method = qs(req.method);
        rec.target = qs(req.target);
        rec.path = qs(req.path);
        rec.version = qs(req.version);
        rec.requestLine = rec.method + QLatin1Char(' ') + rec.target + QLatin1Char(' ') + rec.version;
        for (const auto &[k, v] : req.headers)
            rec.headers.append({QByteArray::fromStdString(k), QByteArray::fromStdString(v)});
        for (const auto &[k, v] : req.params)
            rec.query.insert(qs(k), qs(v));
        rec.body = QByteArray::fromStdString(req.body);
        for (const auto &[name, file] : req.files)
            rec.parts.append({qs(file.name), qs(file.filename), qs(file.content_type),
                              QByteArray::fromStdString(file.content)});

        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the handler, gate and delay, so a test can see the request while its
            // reply is still held.
            m_requests.append(rec);
            ++m_received;
            // Walks from the newest route back. The handler is copied out so that it runs after
            // the lock ends and may itself call on() or requests(), which take the same mutex.
            for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it)
                if (it->method.compare(rec.method, Qt::CaseInsensitive) == 0
                    && it->pattern.match(rec.path).hasMatch()) {
                    handler = it->handler;
                    break;
                }
        }
        Reply reply = handler ? handler(rec) : Reply::text("no route", 404);
        if (reply.gate) {
            {
                // Storing the gate and checking m_stopping under one lock leaves no gap: either
                // the destructor finds the gate in m_gates, or this code sees m_stopping and opens
                // it.
                std::lock_guard lock(m_mutex);
                m_gates.push_back(reply.gate);
                if (m_stopping)
                    reply.gate->open();
            }
            // Waits without m_mutex, which the destructor needs in order to open the gates and the
            // test needs in order to read requests().
            reply.gate->waitOpen();
        }
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const auto &h : reply.headers)
            res.set_header(h.first.toStdString(), h.second.toStdString());
        // The default of -1 is below any body size, so ordinary replies take the other branch.
        // Here the larger length is announced, and returning false after the partial write ends
        // the transfer.
        if (reply.promisedLength > reply.body.size()) {
            const std::string part = reply.body.toStdString();
            res.set_content_provider(size_t(reply.promisedLength), reply.contentType.toStdString(),
                [part](size_t, size_t, httplib::DataSink &sink) {
                    sink.write(part.data(), part.size());
                    return false; // drops the connection
                });
        } else {
            res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
        }
        // m_received rose before the handler ran, so the two counters are equal only while no
        // request is between those points.
        std::lock_guard lock(m_mutex);
        ++m_answered;
    };
    const std::string any = ".*";
    m_server->Get(any, handle);
    m_server->Post(any, handle);
    m_server->Put(any, handle);
    m_server->Delete(any, handle);
    m_server->Patch(any, handle);
    m_server->Options(any, handle);
    // Binding before the thread starts makes the port known at once. The loop below waits until
    // the server runs, since stop() has no effect on one that is not running yet.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBackend::~FakeBackend()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto &gate : m_gates)
            gate->open();
    }
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString FakeBackend::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

void FakeBackend::on(const QString &method, const QString &pathPattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Anchoring makes the pattern cover the whole path: "/items" does not match "/items/1".
    m_routes.push_back({method, QRegularExpression(QRegularExpression::anchoredPattern(pathPattern)),
                        std::move(handler)});
}

void FakeBackend::on(const QString &method, const QString &pathPattern, Reply reply)
{
    // Each request gets a copy of the reply, but the copies share one gate, so opening it releases
    // them all.
    on(method, pathPattern, [reply](const RecordedRequest &) { return reply; });
}

QList<RecordedRequest> FakeBackend::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<RecordedRequest> FakeBackend::requestsTo(const QString &pathPattern) const
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pathPattern));
    QList<RecordedRequest> out;
    // requests() returns a copy taken under the lock, so the matching itself does not hold up the
    // server.
    for (const auto &r : requests())
        if (re.match(r.path).hasMatch())
            out << r;
    return out;
}

int FakeBackend::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

bool FakeBackend::allAnswered() const
{
    std::lock_guard lock(m_mutex);
    return m_answered == m_received;
}

void FakeBackend::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

} // namespace vx::test
