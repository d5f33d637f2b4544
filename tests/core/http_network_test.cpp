// The transport on networks as users have them: a name server that answers
// late, the desktop's proxy, kept connections a server closes, answers
// larger than any list, redirects, and what the request itself may carry.
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <zlib.h>

#include "core/errors.h"
#include "core/http.h"
#include "core/http_transport.h"
#include "support/child_run.h"
#include "support/raw_http_server.h"
#include "support/test_env.h"

using namespace vx::test;
namespace http = vx::http;

namespace {

class HttpNetwork : public AppTest {
protected:
    void TearDown() override
    {
        http::resetConnections();
        AppTest::TearDown();
    }
};

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
public:
    explicit ScopedEnv(std::initializer_list<std::pair<const char *, QByteArray>> values)
    {
        for (const char *name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                 "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY" }) {
            m_old.append({ name, qEnvironmentVariableIsSet(name), qgetenv(name) });
            qunsetenv(name);
        }
        for (const auto &[name, value] : values)
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        for (const Old &o : m_old)
            if (o.set)
                qputenv(o.name, o.value);
            else
                qunsetenv(o.name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    struct Old {
        const char *name;
        bool set;
        QByteArray value;
    };
    QList<Old> m_old;
};

QString authorityOf(const RawHttpServer &server)
{
    return QUrl(server.baseUrl()).authority();
}

// The peak resident memory of this process so far, in bytes.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// `size` zero bytes as a gzip stream, compressed in small pieces so that the
// whole never sits in memory.
QByteArray gzipOfZeros(qint64 size)
{
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 16, '\0');
    QByteArray out;
    char buffer[1 << 14];
    for (qint64 left = size; left >= 0;) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef *>(zeros.data());
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    return out;
}

} // namespace

// A request given up while its name is still being looked up ends on time,
// and the window's thread goes on meanwhile: the lookup is left to finish on
// its own. Runs in a child whose name server takes 6 s for "slow.test".
TEST(HttpLookupChild, AGivenUpLookupHoldsNothingUp)
{
    if (!inChildRun())
        GTEST_SKIP() << "runs inside ALookupThatDoesNotAnswerFreezesNothing";
    const ScopedEnv direct({});
    RawHttpServer server;
    const QString port = QString::number(QUrl(server.baseUrl()).port());

    // A 10 ms timer on the window's thread: its longest gap shows a freeze.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    sinceTick.start();
    tick.start(10);

    const struct {
        const char *what;
        std::chrono::milliseconds timeout, deadline;
        bool write;
    } cases[] = {
        { "silence bound of a read", std::chrono::milliseconds(1000), {}, false },
        { "deadline of a read", std::chrono::milliseconds(30000), std::chrono::milliseconds(1000), false },
        { "silence bound of a write", std::chrono::milliseconds(1000), {}, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        http::Request r;
        r.method = c.write ? "POST" : "GET";
        r.url = QUrl(QStringLiteral("http://slow.test:%1/x").arg(port));
        r.timeout = c.timeout;
        r.deadline = c.deadline;
        QElapsedTimer timer;
        timer.start();
        try {
            await(http::send(r));
            ADD_FAILURE() << "expected NetworkError";
        } catch (const vx::NetworkError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hết thời gian chờ"))) << e.message().toStdString();
            EXPECT_FALSE(e.mayHaveArrived());
        }
        EXPECT_LT(timer.elapsed(), 1000 + scaledLimit(1500));
    }
    // A connection reset while the lookups still run waits for none of them.
    sinceTick.restart();
    http::resetConnections();
    QCoreApplication::processEvents();
    EXPECT_LT(longestGap, scaledLimit(300));
    EXPECT_TRUE(server.seen().isEmpty());
}

TEST(HttpLookup, ALookupThatDoesNotAnswerFreezesNothing)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VX_SLOW_LOOKUP));
    env.insert(QStringLiteral("VX_LOOKUP_DELAY_MS"), QStringLiteral("6000"));
    const ChildResult r = runTestInChild(QStringLiteral("HttpLookupChild.AGivenUpLookupHoldsNothingUp"), env);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

// The proxy of the desktop's environment, chosen as Qt's access chose it.
TEST(HttpProxyChoice, TheEnvironmentNamesTheProxy)
{
    const struct {
        const char *what;
        std::initializer_list<std::pair<const char *, QByteArray>> env;
        const char *url;
        QByteArray proxy;
    } cases[] = {
        { "none set", {}, "https://api.vx.vn/x", "" },
        { "http", { { "http_proxy", "http://proxy.vx:3128" } }, "http://api.vx.vn/x", "http://proxy.vx:3128" },
        { "upper case", { { "HTTPS_PROXY", "http://proxy.vx:3128" } }, "https://api.vx.vn/x", "http://proxy.vx:3128" },
        { "https takes https_proxy first",
            { { "http_proxy", "http://a.vx:1" }, { "https_proxy", "http://b.vx:2" } }, "https://api.vx.vn/", "http://b.vx:2" },
        { "https falls back to http_proxy", { { "http_proxy", "http://a.vx:1" } }, "https://api.vx.vn/", "http://a.vx:1" },
        { "all_proxy last", { { "all_proxy", "socks5h://s.vx" } }, "https://api.vx.vn/", "socks5h://s.vx:1080" },
        { "no scheme, no port", { { "http_proxy", "proxy.vx" } }, "http://api.vx.vn/", "http://proxy.vx:8080" },
        { "credentials kept", { { "http_proxy", "http://u:p@proxy.vx:3128/" } }, "http://api.vx.vn/", "http://u:p@proxy.vx:3128" },
        { "loopback never", { { "http_proxy", "http://proxy.vx:3128" } }, "http://127.0.0.1:8080/", "" },
        { "localhost never", { { "http_proxy", "http://proxy.vx:3128" } }, "http://localhost:8080/", "" },
        { "no_proxy suffix",
            { { "http_proxy", "http://proxy.vx:3128" }, { "no_proxy", "other.vn, vx.vn" } }, "http://api.vx.vn/", "" },
        { "no_proxy leading dot",
            { { "http_proxy", "http://proxy.vx:3128" }, { "NO_PROXY", ".vx.vn" } }, "http://api.vx.vn/", "" },
        { "no_proxy is not a substring",
            { { "http_proxy", "http://proxy.vx:3128" }, { "no_proxy", "x.vn" } }, "http://api.vx.vn/", "http://proxy.vx:3128" },
        { "no_proxy star", { { "http_proxy", "http://proxy.vx:3128" }, { "no_proxy", "*" } }, "http://api.vx.vn/", "" },
        { "no_proxy address with port",
            { { "http_proxy", "http://proxy.vx:3128" }, { "no_proxy", "10.0.0.5:8080" } }, "http://10.0.0.5:8080/", "" },
        { "not an address", { { "http_proxy", "ftp://proxy.vx" } }, "http://api.vx.vn/", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv env(c.env);
        EXPECT_EQ(vx::http::detail::proxyFor(QUrl(QString::fromLatin1(c.url))), c.proxy);
    }
}

// In a child whose name server knows "*.test": a read of a remote host goes
// to the proxy stand-in as a proxy request and is answered there; a host that
// no_proxy names is reached directly.
TEST(HttpProxyChild, RequestsGoThroughTheDesktopsProxy)
{
    if (!inChildRun())
        GTEST_SKIP() << "runs inside TheDesktopsProxyCarriesTheRequests";
    RawHttpServer proxy, direct;
    proxy.script({ { 200, "qua proxy", std::nullopt } });
    direct.script({ { 200, "trực tiếp", std::nullopt } });
    const ScopedEnv env({ { "http_proxy", proxy.baseUrl().toLatin1() }, { "no_proxy", "direct.test" } });

    const http::Response viaProxy = await(http::get(QUrl(QStringLiteral("http://remote.test/ds?x=1"))));
    EXPECT_EQ(viaProxy.text(), QStringLiteral("qua proxy"));
    ASSERT_EQ(proxy.seen().size(), 1);
    EXPECT_EQ(proxy.seen()[0].requestLine, "GET http://remote.test/ds?x=1 HTTP/1.1");
    EXPECT_EQ(proxy.seen()[0].header("Host"), "remote.test");

    // Two writes through the proxy: each on a connection of its own.
    for (int i = 0; i < 2; ++i)
        await(http::post(QUrl(QStringLiteral("http://remote.test/don")), QByteArray("{}")));
    ASSERT_EQ(proxy.seen().size(), 3);
    EXPECT_EQ(proxy.seen()[2].requestLine, "POST http://remote.test/don HTTP/1.1");
    EXPECT_EQ(proxy.connections(), 3);

    const QString port = QString::number(QUrl(direct.baseUrl()).port());
    const http::Response straight
        = await(http::get(QUrl(QStringLiteral("http://direct.test:%1/ds").arg(port))));
    EXPECT_EQ(straight.text(), QStringLiteral("trực tiếp"));
    ASSERT_EQ(direct.seen().size(), 1);
    EXPECT_EQ(direct.seen()[0].requestLine, "GET /ds HTTP/1.1");
    EXPECT_EQ(proxy.seen().size(), 3);
}

TEST(HttpProxy, TheDesktopsProxyCarriesTheRequests)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VX_SLOW_LOOKUP));
    const ChildResult r = runTestInChild(QStringLiteral("HttpProxyChild.RequestsGoThroughTheDesktopsProxy"), env);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QLatin1String("[  PASSED  ] 1 test"))) << r.output.toStdString();
}

// A server that closes a kept connection as it takes the next request
// (gateways do so after a while): a request that only asks is answered on a
// fresh connection; a write never goes out a second time.
TEST_F(HttpNetwork, AKeptConnectionClosedUnderARequestThatOnlyAsks)
{
    {
        RawHttpServer server;
        server.script({ { 200, "một", std::nullopt }, RawHttpServer::Answer::closeAfter(), { 200, "hai", std::nullopt } });
        http::Request ask;
        ask.method = "POST";
        ask.url = QUrl(server.baseUrl() + "/tokenweb");
        ask.body = QByteArray("{\"token\":\"t\"}");
        ask.write = false;
        EXPECT_EQ(await(http::send(ask)).text(), QStringLiteral("một"));
        EXPECT_EQ(await(http::send(ask)).text(), QStringLiteral("hai"));
        ASSERT_EQ(server.seen().size(), 3);
        EXPECT_EQ(server.seen()[2].body, ask.body);
        EXPECT_EQ(server.connections(), 2);
    }
    {
        RawHttpServer server;
        server.script({ { 200, "một", std::nullopt }, RawHttpServer::Answer::closeAfter(), { 200, "hai", std::nullopt } });
        await(http::get(QUrl(server.baseUrl() + "/ds")));
        try {
            await(http::post(QUrl(server.baseUrl() + "/don"), QByteArray("{\"a\":1}")));
            FAIL() << "expected NetworkError";
        } catch (const vx::NetworkError &e) {
            EXPECT_TRUE(e.mayHaveArrived());
            const QString text = vx::describeError(std::current_exception());
            EXPECT_TRUE(text.endsWith(QString::fromUtf8(vx::MayHaveArrivedText))) << text.toStdString();
        }
        ASSERT_EQ(server.seen().size(), 2);
        EXPECT_EQ(server.seen()[1].requestLine, "POST /don HTTP/1.1");
    }
}

// A header value with a line break or NUL would end its line early and start
// another: the request is refused before anything goes out.
TEST_F(HttpNetwork, AHeaderWithALineBreakIsRefusedUnsent)
{
    const struct {
        const char *what;
        QByteArray name, value;
    } cases[] = {
        { "CR LF", "X-Timestamp", "17\r\nX-Injected: yes" },
        { "LF", "X-Timestamp", "17\nX-Injected: yes" },
        { "NUL", "Authorization", QByteArray("Bearer a\0b", 10) },
        { "a name with a colon", "X-A: b", "c" },
    };
    RawHttpServer server;
    for (const auto &c : cases)
        for (const QByteArray method : { "GET", "POST" }) {
            SCOPED_TRACE(std::string(c.what) + " " + method.toStdString());
            http::Request r;
            r.method = method;
            r.url = QUrl(server.baseUrl() + "/x");
            r.headers = { { c.name, c.value } };
            try {
                await(http::send(r));
                ADD_FAILURE() << "expected NetworkError";
            } catch (const vx::NetworkError &e) {
                EXPECT_FALSE(e.mayHaveArrived());
                EXPECT_EQ(e.message(), QStringLiteral("Yêu cầu không hợp lệ: tiêu đề có ký tự không được phép"));
            }
        }
    EXPECT_TRUE(server.seen().isEmpty());
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(http::requestsInFlight(), 0);
}

// An answer past its limit fails with its message, and no more of it than
// the limit is ever held: a small compressed answer that inflates to 256 MB.
TEST_F(HttpNetwork, AnAnswerPastItsLimitFailsWithoutFillingTheMemory)
{
    const qint64 limit = qint64(4) << 20;
    const QByteArray bomb = gzipOfZeros(qint64(256) << 20);
    ASSERT_LT(bomb.size(), 1 << 20);
    const struct {
        const char *what;
        QByteArray answer;
    } cases[] = {
        { "gzip that inflates past it",
            "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
                + QByteArray::number(bomb.size()) + "\r\n\r\n" + bomb },
        { "a length that says so", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n[" },
        { "plain bytes past it, no length",
            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(limit + 1, '[') },
    };
    const qint64 before = peakResident();
    for (const auto &c : cases)
        for (const bool write : { false, true }) {
            SCOPED_TRACE(std::string(c.what) + (write ? " (write)" : " (read)"));
            RawHttpServer server;
            server.script({ RawHttpServer::Answer::closeAfter(c.answer) });
            http::Request r;
            r.method = write ? "POST" : "GET";
            r.url = QUrl(server.baseUrl() + "/ds");
            r.replyLimit = limit;
            try {
                await(http::send(r));
                ADD_FAILURE() << "expected NetworkError";
            } catch (const vx::NetworkError &e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Dữ liệu máy chủ trả về quá lớn (hơn 4 MB)")))
                    << e.message().toStdString();
                EXPECT_EQ(e.mayHaveArrived(), write);
            }
        }
    // The inflated answer alone would have taken 256 MB.
    EXPECT_LT(peakResident() - before, qint64(64) << 20);

    // An answer within the limit arrives whole.
    RawHttpServer server;
    const QByteArray small = gzipOfZeros(limit - 100);
    server.script({ RawHttpServer::Answer::closeAfter("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: "
        + QByteArray::number(small.size()) + "\r\n\r\n" + small) });
    http::Request r;
    r.url = QUrl(server.baseUrl() + "/ds");
    r.replyLimit = limit;
    EXPECT_EQ(await(http::send(r)).body.size(), limit - 100);
}

// "." and ".." segments, from outside text or not, reach the server encoded:
// none resolves to another resource on the way.
TEST_F(HttpNetwork, DotSegmentsGoOutEncoded)
{
    const struct {
        QByteArray path;
        QByteArray line;
    } cases[] = {
        { "/matkhauquen/" + http::encodeComponent(QStringLiteral("..")), "POST /matkhauquen/%2E%2E HTTP/1.1" },
        { "/matkhauquen/" + http::encodeComponent(QStringLiteral(".")), "POST /matkhauquen/%2E HTTP/1.1" },
        { "/chamconglsphep/../../admin", "POST /chamconglsphep/%2E%2E/%2E%2E/admin HTTP/1.1" },
        { "/a/./b/", "POST /a/%2E/b/ HTTP/1.1" },
        { "/a..b/.c/..d?x=..&y=.", "POST /a..b/.c/..d?x=..&y=. HTTP/1.1" },
    };
    RawHttpServer server;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        await(http::post(http::join(server.baseUrl(), c.path), std::nullopt));
        EXPECT_EQ(server.seen().last().requestLine, c.line);
    }
}

// A redirect to another port of the same host: the request that follows it
// carries the Host of its new address.
TEST_F(HttpNetwork, ARedirectCarriesTheHostOfItsNewAddress)
{
    RawHttpServer first, second;
    second.script({ { 200, "đích", std::nullopt } });
    first.script({ RawHttpServer::Answer::closeAfter(
        "HTTP/1.1 302 Found\r\nLocation: " + second.baseUrl().toLatin1()
        + "/next\r\nContent-Length: 0\r\n\r\n") });
    const http::Response r = await(http::get(QUrl(first.baseUrl() + "/start")));
    EXPECT_EQ(r.text(), QStringLiteral("đích"));
    ASSERT_EQ(first.seen().size(), 1);
    EXPECT_EQ(first.seen()[0].header("Host"), authorityOf(first).toLatin1());
    ASSERT_EQ(second.seen().size(), 1);
    EXPECT_EQ(second.seen()[0].header("Host"), authorityOf(second).toLatin1());
    EXPECT_EQ(second.seen()[0].headerNames().value(0), "Host");
}
