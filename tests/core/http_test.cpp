#include <QTcpServer>

#include "core/errors.h"
#include "core/http.h"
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
        http::resetConnections();
        AppTest::TearDown();
    }
    FakeBackend backend;
};

TEST_F(HttpTest, AnswersCarryStatusBodyAndHeaders)
{
    Reply reply = Reply::text("xin chào", 201);
    reply.headers.append(qMakePair(QByteArray("Last-Modified"), QByteArray("Wed, 21 Oct 2015 07:28:00 GMT")));
    backend.on("POST", "/echo", reply);

    const http::Response r =
        await(http::post(QUrl(backend.baseUrl() + "/echo"), QByteArray("{\"a\":1}"),
                         {{"Content-Type", "application/json"}}));
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.text(), QStringLiteral("xin chào"));
    EXPECT_EQ(r.header("last-modified"), "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_TRUE(r.isSuccess());
    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
}

TEST_F(HttpTest, RequestHeadersGoOutInTheCallersOrder)
{
    RawHttpServer server;
    await(http::get(QUrl(server.baseUrl() + "/x"),
                    {{"X-Timestamp", "1"}, {"Content-Type", "application/json"}, {"Accept", "*/*"}}));
    ASSERT_EQ(server.seen().size(), 1);
    QList<QByteArray> ours;
    for (const QByteArray &name : server.seen()[0].headerNames())
        if (name == "Content-Type" || name == "Accept" || name == "X-Timestamp")
            ours << name;
    EXPECT_EQ(ours, (QList<QByteArray>{"X-Timestamp", "Content-Type", "Accept"}));
}

TEST_F(HttpTest, NonSuccessIsAnAnswerUnlessTheCallerAsksForSuccess)
{
    backend.on("GET", "/missing", Reply::text("không có", 404));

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
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    FakeBackend plain; // speaks no TLS: an https request fails in the handshake
    const struct {
        const char *what;
        QString url;
    } cases[] = {
        {"refused", QStringLiteral("http://127.0.0.1:%1/loginweb/SECRET%2Bx").arg(closedPort)},
        {"tls", QStringLiteral("https://127.0.0.1:%1/loginweb/SECRET%2Bx").arg(plain.port())},
        {"bad scheme", QStringLiteral("nothing://SECRET/loginweb")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            await(http::get(QUrl(c.url)));
            FAIL() << "expected NetworkError";
        } catch (const vx::NetworkError &e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("SECRET"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("127.0.0.1"))) << e.message().toStdString();
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

TEST_F(HttpTest, AServerThatDoesNotAnswerInTimeIsANetworkError)
{
    // Answered only long after the 200 ms time-out, however slow the machine.
    backend.on("GET", "/slow", Reply::text("late").heldBy(ReplyGate::late()));
    try {
        await(http::get(QUrl(backend.baseUrl() + "/slow"), {}, std::chrono::milliseconds(200)));
        FAIL() << "expected NetworkError";
    } catch (const vx::NetworkError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Hết thời gian chờ"))) << e.message().toStdString();
    }
}

TEST(HttpEncoding, EncodesOneComponentAsTheUriComponentSet)
{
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

    await(http::get(http::join(backend.baseUrl() + "/", "/loginweb/" + http::encodeComponent(value))));
    await(http::get(http::join(backend.baseUrl(), "loginweb?q=" + http::encodeComponent(value))));

    const auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].requestLine, "GET /loginweb/ab%2Bcd%2Fef%3D%3D HTTP/1.1");
    EXPECT_EQ(seen[1].requestLine, "GET /loginweb?q=ab%2Bcd%2Fef%3D%3D HTTP/1.1");
    EXPECT_EQ(seen[1].query.value("q"), value);
}
