/*
 * Drives the HTTP client over real loopback connections and checks both what goes out on the wire
 * and what callers get back. A route-based fake backend serves the plain exchanges, a scripted raw
 * server records exact request bytes and cuts answers short, and a paced reader slows uploads
 * down. Each request is started through the http functions and waited for with await, which
 * returns the response or throws the typed error the test inspects. Kept connections and the
 * inactivity limit outlive a single request, so they are reset after use to keep one test from
 * affecting the next.
 */
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <sys/socket.h>

#include "core/errors.h"
#include "core/http.h"
#include "core/http_transport.h"
#include "support/fake_backend.h"
#include "support/raw_http_server.h"
#include "support/test_env.h"

using namespace vx::test;
namespace http = vx::http;

class HttpTest : public AppTest {
protected:
    // Idle keep-alive connections would hold a fake backend's shutdown.
    void TearDown() override
    {
        // Runs while the backend member still exists, since the fixture is destroyed only after
        // TearDown returns.
        http::resetConnections();
        AppTest::TearDown();
    }
    FakeBackend backend;
};

TEST_F(HttpTest, AnswersCarryStatusBodyAndHeaders)
{
    // 201 rather than 200 shows that the status is passed on unchanged and that isSuccess()
    // accepts other success codes as well.
    Reply reply = Reply::text("xin chào", 201);
    reply.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
    backend.on("POST", "/echo", reply);

    const http::Response r =
        await(http::post(QUrl(backend.baseUrl() + "/echo"), QByteArray("{\"a\":1}"),
                         {{"Content-Type", "application/json"}}));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.text(), QStringLiteral("xin chào"));
    // The server sent "Last-Modified"; the lower-case lookup shows that header names are matched
    // without regard to case.
    EXPECT_EQ(r.header("last-modified"), "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_TRUE(r.isSuccess());
    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
}

TEST_F(HttpTest, RequestHeadersGoOutInTheCallersOrder)
{
    RawHttpServer server;
    // The names are given in reverse alphabetical order, so a transport that sorted its headers
    // would send Accept first and fail the comparison.
    await(http::get(QUrl(server.baseUrl() + "/x"),
                    {{"X-Timestamp", "1"}, {"Content-Type", "application/json"}, {"Accept", "*/*"}}));
    ASSERT_EQ(server.seen().size(), 1);
    QList<QByteArray> ours;
    // Headers the transport adds by itself, such as Host, are skipped. A caller's header sent
    // twice would be listed twice and fail too.
    for (const QByteArray &name : server.seen()[0].headerNames())
        if (name == "Content-Type" || name == "Accept" || name == "X-Timestamp")
            ours << name;
    EXPECT_EQ(ours, (QList<QByteArray>{"X-Timestamp", "Content-Type", "Accept"}));
}

TEST_F(HttpTest, NonSuccessIsAnAnswerUnlessTheCallerAsksForSuccess)
{
    backend.on("GET", "/missing", Reply::text("không có", 404));

    // The plain call returns a 404 like any other answer, body included. Further down,
    // sendExpectingSuccess turns the same answer into an HttpError that still carries the status
    // and the body.
    const http::Response r = await(http::get(QUrl(backend.baseUrl() + "/missing")));
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.text(), QStringLiteral("không có"));

    http::Request request;
    request.url = QUrl(backend.baseUrl() + "/missing");
    try {
        await(http::sendExpectingSuccess(request));
        FAIL() << "expected HttpError";
    } catch (const vx::HttpError &e) {
        EXPECT_EQ(e.status(), 404);
        EXPECT_EQ(QString::fromUtf8(e.body()), QStringLiteral("không có"));
    }
}

// The address may carry encrypted credentials: no failure text may show it.
TEST_F(HttpTest, TransportFailuresThrowNetworkErrorWithoutTheAddress)
{
    // Listening briefly lets the system pick a free port; once the listener is closed, a
    // connection to that port is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    FakeBackend plain; // speaks no TLS: an https request fails in the handshake
    // SECRET stands in the path of the first two addresses and in the host of the third. arg()
    // fills only the lowest-numbered marker, %1, so the "%2" in "%2B" stays part of the address.
    const struct {
        const char *what;
        QString url;
    } cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/loginweb/SECRET%2Bx").arg(closedPort)},
        {"tls", QStringLiteral("https://127.0.0.1:%1/loginweb/SECRET%2Bx").arg(plain.port())},
        {"bad scheme", QStringLiteral("nothing://SECRET/loginweb")},
    };
    // POST counts as a write, the kind of request that can report it may have arrived. These cases
    // fail before any request is sent, so the flag must be false for both methods.
    for (const QByteArray method : {"GET", "POST"})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + method.toStdString());
            http::Request r;
            r.method = method;
            r.url = QUrl(c.url);
            try {
                await(http::send(r));
                FAIL() << "expected NetworkError";
            } catch (const vx::NetworkError &e) {
                // Both texts are checked, because an address kept out of the message could still
                // show up in the detail.
                for (const QString &text : {e.message(), e.detail()}) {
                    EXPECT_FALSE(text.contains(QLatin1String("SECRET"))) << text.toStdString();
                    EXPECT_FALSE(text.contains(QLatin1String("127.0.0.1"))) << text.toStdString();
                }
                EXPECT_FALSE(e.message().isEmpty());
                // Nothing reached a backend.
                EXPECT_FALSE(e.mayHaveArrived());
            }
        }
}

TEST_F(HttpTest, AServerThatDoesNotAnswerInTimeIsANetworkError)
{
    // Answered only long after the 200 ms time-out, however slow the machine.
    backend.on("GET", "/slow", Reply::text("late").heldBy(ReplyGate::late()));
    try {
        // The 200 ms bound belongs to this one call; the empty braces before it mean no extra
        // headers.
        await(http::get(QUrl(backend.baseUrl() + "/slow"), {}, std::chrono::milliseconds(200)));
        FAIL() << "expected NetworkError";
    } catch (const vx::NetworkError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hết thời gian chờ"))) << e.message().toStdString();
    }
}

TEST(HttpEncoding, TheLanguageLineIsQtsForTheLocale)
{
    // A locale's own tag comes first, then "en" as a fallback, then "*". A locale that is already
    // English gets no second "en", and the C locale is treated as plain English.
    const struct {
        QLocale locale;
        QByteArray line;
    } cases[] = {
        { QLocale::c(), "en,*" },
        { QLocale(QLocale::Vietnamese, QLocale::Vietnam), "vi-VN,en,*" },
        { QLocale(QLocale::English, QLocale::UnitedStates), "en-US,*" },
        { QLocale(QLocale::French, QLocale::France), "fr-FR,en,*" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(vx::http::detail::acceptLanguageFor(c.locale), c.line) << c.locale.name().toStdString();
}

TEST(HttpEncoding, EncodesOneComponentAsTheUriComponentSet)
{
    // Escaping works on UTF-8 bytes: "ậ" is the three bytes E1 BA AD and becomes %E1%BA%AD. A "%"
    // in the input becomes %25, so text that is already encoded would be encoded again; call this
    // once per component. A null string gives an empty result.
    const struct {
        QString in;
        QByteArray out;
    } cases[] = {
        {QStringLiteral("abcXYZ019-_.!~*'()"), "abcXYZ019-_.!~*'()"},
        {QStringLiteral("a+b/c=d"), "a%2Bb%2Fc%3Dd"},
        {QStringLiteral("nv@vx"), "nv%40vx"},
        {QStringLiteral("a b?c#d&e%"), "a%20b%3Fc%23d%26e%25"},
        {QStringLiteral("mật"), "m%E1%BA%ADt"},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(http::encodeComponent(c.in), c.out) << c.in.toStdString();
}

TEST_F(HttpTest, EncodedSegmentsAndQueryValuesReachTheServerAsSent)
{
    backend.on("GET", "/loginweb.*", Reply::text("OK"));
    const QString value = QStringLiteral("ab+cd/ef==");

    // Here both the base and the path bring a slash, in the next call neither does; join must
    // leave exactly one between them in both cases.
    await(http::get(http::join(backend.baseUrl() + "/", "/loginweb/" + http::encodeComponent(value))));
    await(http::get(http::join(backend.baseUrl(), "loginweb?q=" + http::encodeComponent(value))));

    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 2);
    // The raw request line is compared because %2F decoded on the way would split the value into
    // two path segments, and a bare "+" in a query is often read as a space.
    EXPECT_EQ(seen[0].requestLine, "GET /loginweb/ab%2Bcd%2Fef%3D%3D HTTP/1.1");
    EXPECT_EQ(seen[1].requestLine, "GET /loginweb?q=ab%2Bcd%2Fef%3D%3D HTTP/1.1");
    EXPECT_EQ(seen[1].query.value("q"), value);
}

namespace {

struct WriteCase {
    const char *what;
    QByteArray method;
    // No value means the request has no body at all, which is distinct from an empty one.
    std::optional<QByteArray> body;
    http::Headers headers;
};

// Every kind of write: any method but GET, and a GET marked as a write.
const QList<WriteCase> &writeCases()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QList<WriteCase> cases{
        {"POST json", "POST", QByteArray("{\"a\":1,\"b\":\"đơn\"}"),
         {{"Content-Type", "application/json"}, {"Authorization", "Bearer t"}, {"X-Timestamp", "17"}}},
        {"POST without a type", "POST", QByteArray("a=1"), {}},
        {"POST without a body", "POST", std::nullopt, {{"Accept", "*/*"}}},
        {"PUT", "PUT", QByteArray("{}"), {{"Content-Type", "application/json"}}},
        {"DELETE", "DELETE", std::nullopt, {{"Authorization", "Bearer t"}}},
        {"DELETE with a body", "DELETE", QByteArray("[1]"), {{"Content-Type", "application/json"}}},
        {"write-marked GET", "GET", std::nullopt, {{"X-Timestamp", "17"}}},
    };
    return cases;
}

// Sets the write mark explicitly, which overrides what the method implies; a caller that wants the
// method to decide resets r.write afterwards.
http::Request requestOf(const WriteCase &c, const QString &base, bool write)
{
    http::Request r;
    r.method = c.method;
    r.url = QUrl(base + "/don/a%2Fb%40c?ma=1");
    r.headers = c.headers;
    r.body = c.body;
    r.write = write;
    return r;
}

} // namespace

// Every byte the backend reads, as Qt 6.4's network access wrote it before
// the requests moved to a transport of their own (captured from it).
TEST_F(HttpTest, RequestsCarryTheBytesTheBackendAlwaysRead)
{
    // The language line follows the desktop's locale, as Qt's did.
    const QByteArray tail = "Connection: Keep-Alive\r\nAccept-Encoding: zstd, br, gzip, deflate\r\n"
                            "Accept-Language: "
        + vx::http::detail::acceptLanguageFor(QLocale::system()) + "\r\nUser-Agent: Mozilla/5.0\r\n";
    // The caller's headers come first, then Content-Length, then the fixed tail. Only a POST
    // without a type gets the form type, placed after the tail; PUT gets none. A POST without a
    // body still sends Content-Length: 0, while DELETE without one sends no length.
    const struct {
        const char *what;
        QByteArray method;
        std::optional<QByteArray> body;
        http::Headers headers;
        // Unset leaves the choice to the method. Marking a GET as a write, or a POST as a mere
        // question, must not change a byte of the request.
        std::optional<bool> write;
        // Lengths count bytes, not characters: the first body has 17 characters, but "đ" and "ơ"
        // take two bytes each, which gives 19.
        QByteArray head; // after the Host line
    } cases[] = {
        {"POST json", "POST", QByteArray("{\"a\":1,\"b\":\"đơn\"}"),
         {{"Content-Type", "application/json"}, {"X-Timestamp", "17"}}, {},
         "Content-Type: application/json\r\nX-Timestamp: 17\r\nContent-Length: 19\r\n" + tail},
        {"POST without a type", "POST", QByteArray("abc"), {}, {},
         "Content-Length: 3\r\n" + tail + "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"POST without a body", "POST", std::nullopt, {}, {},
         "Content-Length: 0\r\n" + tail + "Content-Type: application/x-www-form-urlencoded\r\n"},
        {"PUT", "PUT", QByteArray("{}"), {{"Authorization", "Bearer x"}}, {},
         "Authorization: Bearer x\r\nContent-Length: 2\r\n" + tail},
        {"DELETE", "DELETE", std::nullopt, {}, {}, tail},
        {"read", "GET", std::nullopt, {{"Accept", "*/*"}}, {}, "Accept: */*\r\n" + tail},
        {"write-marked GET", "GET", std::nullopt, {{"Accept", "*/*"}}, true, "Accept: */*\r\n" + tail},
        {"POST that only asks", "POST", QByteArray("{}"), {{"Content-Type", "application/json"}}, false,
         "Content-Type: application/json\r\nContent-Length: 2\r\n" + tail},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case keeps seen()[0] the request of that case. The port changes
        // with it, so the expected Host line is built from the server's address.
        RawHttpServer server;
        http::Request r;
        r.method = c.method;
        r.url = QUrl(server.baseUrl() + "/a/b%2Fc?x=1");
        r.headers = c.headers;
        r.body = c.body;
        r.write = c.write;
        await(http::send(r));
        ASSERT_EQ(server.seen().size(), 1);
        const QByteArray host = "Host: " + QUrl(server.baseUrl()).authority().toUtf8() + "\r\n";
        EXPECT_EQ(server.seen()[0].raw.toStdString(),
                  QByteArray(c.method + " /a/b%2Fc?x=1 HTTP/1.1\r\n" + host + c.head + "\r\n"
                             + c.body.value_or(QByteArray()))
                      .toStdString());
    }

    // Past a megabyte a client may ask to continue first: not this one.
    RawHttpServer server;
    // 3 << 20 is 3,145,728 bytes, well past the megabyte.
    const QByteArray photo(3 << 20, 'x');
    await(http::post(QUrl(server.baseUrl() + "/upload"), photo,
                     {{"Content-Type", "multipart/form-data; boundary=b"}}));
    ASSERT_EQ(server.seen().size(), 1);
    EXPECT_FALSE(server.seen()[0].raw.contains("Expect:"));
    EXPECT_EQ(server.seen()[0].body, photo);
}

// A backend that stored the request and then dropped the connection without
// an answer: the write is not sent again, and the user is told it may have
// arrived.
TEST_F(HttpTest, AWriteWhoseAnswerIsLostGoesOutOnce)
{
    for (const WriteCase &c : writeCases()) {
        SCOPED_TRACE(c.what);
        RawHttpServer server;
        // The first request is read and dropped without a byte of answer; a second would get 200.
        // A hidden resend would therefore succeed, and the test would fail at FAIL() instead of
        // passing unnoticed.
        server.script({RawHttpServer::Answer::closeAfter(), {200, "OK"}});
        http::Request r = requestOf(c, server.baseUrl(), true);
        // The GET keeps its explicit mark, since by its method alone it would count as a read.
        if (c.method != "GET")
            r.write.reset(); // a write by its method
        try {
            await(http::send(r));
            FAIL() << "expected NetworkError";
        } catch (const vx::NetworkError &e) {
            EXPECT_TRUE(e.mayHaveArrived());
            EXPECT_EQ(vx::describeError(std::current_exception()),
                      QStringLiteral("Máy chủ đã đóng kết nối (mã 2). Yêu cầu có thể đã đến máy "
                                     "chủ; hãy kiểm tra trước khi gửi lại."));
        }
        EXPECT_EQ(server.seen().size(), 1);
        // A request that ended in an error must also leave the count of running requests, or the
        // count would never return to zero.
        EXPECT_EQ(http::requestsInFlight(), 0);
    }

    // Never sent: nothing to check on the backend.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1/x").arg(probe.serverPort());
    probe.close();
    try {
        await(http::post(QUrl(closed), QByteArray("{}")));
        FAIL() << "expected NetworkError";
    } catch (const vx::NetworkError &e) {
        // The connection was refused before any byte went out, so the error carries no advice to
        // check the server first.
        EXPECT_FALSE(e.mayHaveArrived());
        EXPECT_EQ(e.message(), QStringLiteral("Máy chủ từ chối kết nối (mã 1)"));
    }
}

// A read changes nothing on the backend: its lost answer is a plain network
// failure, and asking again is harmless.
TEST_F(HttpTest, AReadWhoseAnswerIsLostIsAPlainNetworkFailure)
{
    RawHttpServer server;
    server.script({RawHttpServer::Answer::closeAfter()});
    try {
        await(http::get(QUrl(server.baseUrl() + "/ds")));
        FAIL() << "expected NetworkError";
    } catch (const vx::NetworkError &e) {
        EXPECT_FALSE(e.mayHaveArrived());
        EXPECT_EQ(e.message(), QStringLiteral("Máy chủ đã đóng kết nối (mã 2)"));
    }
    // One repeat is tolerated for a read, whereas the writes above must be seen exactly once.
    EXPECT_LE(server.seen().size(), 2);
}

TEST_F(HttpTest, ABodyCutBeforeItsEndIsANetworkError)
{
    // The first answer promises 100 bytes and delivers 11. The second holds one complete chunk
    // (hex b is 11) but lacks the zero-length chunk that ends the body. The third stops before the
    // blank line. The first two already carry status 200, so only the framing reveals the loss.
    const struct {
        const char *what;
        QByteArray answer;
    } cuts[] = {
        {"shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[{\"UID\":1},"},
        {"chunks cut", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n[{\"UID\":1},\r\n"},
        {"headers cut", "HTTP/1.1 200 OK\r\nContent-Len"},
    };
    for (const auto &cut : cuts)
        for (const bool write : {false, true}) {
            SCOPED_TRACE(std::string(cut.what) + (write ? " (write)" : " (read)"));
            RawHttpServer server;
            server.script({RawHttpServer::Answer::closeAfter(cut.answer)});
            http::Request r;
            r.method = write ? "POST" : "GET";
            r.url = QUrl(server.baseUrl() + "/ds");
            // Returning normally would hand the caller half a JSON list as if it were whole.
            EXPECT_THROW(await(http::send(r)), vx::NetworkError);
        }
}

namespace {

// Takes one upload and reads its body `chunk` bytes at a time every 20 ms,
// then answers 200; a chunk of 0 reads the head and then nothing more. Its
// socket buffers are small, so the sender feels the pace.
class SlowReader final : public QObject {
public:
    explicit SlowReader(qint64 chunk) : m_chunk(chunk)
    {
        m_server.listen(QHostAddress::LocalHost);
        // Set on the listening socket before a client connects, because accepted connections take
        // over its receive buffer size.
        const int small = 8192;
        ::setsockopt(int(m_server.socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_socket = m_server.nextPendingConnection();
            // By default Qt reads everything that arrives into its own unlimited buffer. That
            // would drain the system's buffer whatever the pace of step(), and the sender would
            // never have to wait.
            m_socket->setReadBufferSize(8192);
            m_tick.start(20);
        });
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    qint64 bodyRead() const { return m_body; }

private:
    // Works in two phases, one step per tick: it gathers the head until the blank line shows up,
    // then counts body bytes until the announced length is reached. m_head stops growing once it
    // is complete, so later ticks go straight to the body.
    void step()
    {
        if (!m_socket)
            return;
        const qint64 end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            m_head += m_socket->read(4096);
            const qint64 at = m_head.indexOf("\r\n\r\n");
            if (at >= 0) {
                const QByteArray head = m_head.left(at).toLower();
                // 15 is the length of "content-length:"; the head was lowered first because header
                // names may come in any case.
                const qint64 from = head.indexOf("content-length:") + 15;
                m_length = head.mid(from, head.indexOf("\r\n", from) - from).trimmed().toLongLong();
                // The read that completes the head may already hold body bytes. With 4096 bytes
                // read and the blank line at 200, 4096 - 200 - 4 = 3892 of them belong to the
                // body.
                m_body = m_head.size() - at - 4;
            }
            return;
        }
        // The connection stays open but nothing more is read, so the buffers fill up and the
        // sender comes to a halt without an error.
        if (m_chunk == 0)
            return;
        // A tick takes m_chunk bytes at most, fewer if fewer have come, so the chunk size caps the
        // speed but does not guarantee it.
        m_body += m_socket->read(m_chunk).size();
        if (m_body >= m_length) {
            m_socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK");
            // Without this the next tick would find the length still reached and send the answer
            // again.
            m_tick.stop();
        }
    }

    qint64 m_chunk;
    QTcpServer m_server;
    QTcpSocket *m_socket = nullptr;
    QTimer m_tick;
    QByteArray m_head;
    // Stays -1 until the head has been read.
    qint64 m_length = -1;
    qint64 m_body = 0;
};

} // namespace

// The silence bound counts the bytes sent as well as those received: a photo
// on a slow link keeps going however long it takes; one that stops moving
// ends at the bound.
TEST_F(HttpTest, AnUploadEndsOnlyWhenItStopsMoving)
{
    // A bound far above the reader's 20 ms pace, so that a stall of the
    // event loop on a loaded machine does not read as a stopped upload.
    const std::chrono::milliseconds bound(scaledLimit(1500));
    // Applies to requests in general rather than to one of them, so it stays in force until it is
    // cleared at the end of the test.
    http::setInactivityLimit(bound);
    {
        // 16 KB every 20 ms: at least two bounds for the whole body.
        const qint64 size = 2 * (bound.count() / 20 + 1) * 16384;
        // With a bound of 1500 ms the size is 2 * (75 + 1) = 152 chunks, or 2,490,368 bytes. At
        // one chunk per 20 ms that takes about 3040 ms, just over two bounds.
        SlowReader steady(16384);
        http::Request r;
        r.method = "POST";
        r.url = QUrl(steady.baseUrl() + "/baocaocongviec");
        r.body = QByteArray(size, 'p');
        // With the request's own time-out off, only the inactivity limit can end it.
        r.timeout = http::NoTimeout;
        QElapsedTimer timer;
        timer.start();
        const http::Response answer = await(http::send(r));
        EXPECT_EQ(answer.text(), "OK");
        EXPECT_EQ(steady.bodyRead(), size);
        // Success alone proves little: a fast upload would pass even if the limit were counted
        // from the start of the request.
        EXPECT_GE(timer.elapsed(), 2 * bound.count()) << "the upload was not slow enough to show";
    }
    {
        SlowReader stopped(0);
        http::Request r;
        r.method = "POST";
        r.url = QUrl(stopped.baseUrl() + "/baocaocongviec");
        // 64 MB is far more than the socket buffers take in, so the sender is stuck in the middle
        // of the body rather than waiting for an answer.
        r.body = QByteArray(64 << 20, 'p');
        r.timeout = http::NoTimeout;
        QElapsedTimer timer;
        timer.start();
        try {
            await(http::send(r));
            FAIL() << "expected NetworkError";
        } catch (const vx::NetworkError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hết thời gian chờ máy chủ trả lời")))
                << e.message().toStdString();
            // Part of the request has already gone out, so the client cannot rule out that the
            // server acted on it.
            EXPECT_TRUE(e.mayHaveArrived());
        }
        // The request must not be given up before the full bound has passed.
        EXPECT_GE(timer.elapsed(), bound.count());
    }
    // Clears the limit so that later tests do not run under it.
    http::setInactivityLimit({});
}
