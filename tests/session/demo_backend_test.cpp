// The demo backend checks the program's tokens the way the real one does;
// this runs the two against each other.
#include <QProcess>
#include <QTcpServer>

#include "session/app_authentication.h"
#include "core/errors.h"
#include "session/http_client.h"
#include "session/multifile.h"
#include "session/session_fixture.h"

using namespace vx::test;
namespace http = vx::http;

// Starts a separate demo backend process for each test and points the program's settings at it.
// Both sides get the same two keys, so a token made here can be checked there.
class DemoBackendTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // Listening without a port number lets the system pick a free one. The number is read
        // before close(), since a closed server reports 0, and the probe must be closed so that
        // the demo process can take the port.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        demo.start(QStringLiteral(VX_BINARY_DIR "/tools/demo_backend/demo_backend"),
                   {"--port", QString::number(port), "--signin-key", TestSigninKey, "--client-key",
                    TestClientKey, "--data", QDir::cleanPath(QStringLiteral(VX_FIXTURES_DIR "/../../tools/demo_backend/data"))});
        ASSERT_TRUE(demo.waitForStarted());
        // A started process is not yet a listening one. Until /health answers 200, a refused
        // connection surfaces as vx::Error and counts as "not ready", so polling goes on.
        ASSERT_TRUE(waitUntil([&] {
            try {
                return await(http::get(QUrl(base + "/health"))).status == 200;
            } catch (const vx::Error &) {
                return false;
            }
        }));
        // This replaces the settings for the rest of the test, so token and bucket calls go to the
        // demo process.
        useSettings(QJsonObject{{"backend_url", base},
                                {"storage_url", QString(base + "/bucket")},
                                {"signin_key", QString::fromLatin1(TestSigninKey)},
                                {"client_signing_key", QString::fromLatin1(TestClientKey)}});
    }
    void TearDown() override
    {
        // The client's connections are reset while the server still exists. Waiting after kill()
        // makes sure the process has ended before its QProcess is destroyed.
        http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        SessionTest::TearDown();
    }

    // Follows the two steps of a sign-in with one token: /tokenweb gets it in the JSON body, then
    // /loginweb gets it in the headers together with the encrypted credentials. The credentials
    // travel as a query value or as a path segment, as viaQuery says.
    http::Response signIn(const QString &credentials, bool viaQuery)
    {
        const auto token = await(AppAuthentication::generateToken());
        const http::Headers headers{{"Content-Type", "application/json"},
                                    {"Accept", "*/*"},
                                    {"Authorization", "Bearer " + token.token.toLatin1()},
                                    {"X-Timestamp", token.timestamp.toLatin1()}};
        const QByteArray check = QByteArray::fromStdString(
            nlohmann::ordered_json{{"token", token.token.toStdString()},
                                   {"timestamp", token.timestamp.toStdString()}}
                .dump());
        // Only Content-Type and Accept are sent here, so the token is judged from the body alone.
        EXPECT_EQ(await(http::post(http::join(base, "/tokenweb"), check, mid(headers, 2))).status, 200);
        // The encrypted text is Base64 and may hold "/", "+" or "="; unencoded, a "/" would split
        // the path segment.
        const QByteArray encoded = http::encodeComponent(AppAuthentication::encryptAES(credentials));
        return await(http::get(http::join(base, QByteArray(viaQuery ? "/loginweb?q=" : "/loginweb/") + encoded),
                               headers));
    }
    // Keeps the first n headers, so the order of the list passed in matters.
    static http::Headers mid(const http::Headers &h, int n) { return h.mid(0, n); }

    QProcess demo;
    QString base;
};

TEST_F(DemoBackendTest, SignsInDemoUsersWithTheProgramsTokens)
{
    const struct {
        const char *credentials;
        bool viaQuery;
        const char *reply;
    } cases[] = {
        {"giamsat1@matkhau1", false, "OK@Nguyễn Văn An@VX0101@"},
        {"quanly2@matkhau2", true, "OK@Trần Thị Bích Ngọc@VX0202@"},
        {"dichvu4@matkhau4", false, "OK@Lê Hoàng Minh@VX0404@"},
        {"giamsat1@sai", false, "WRONG"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.credentials);
        const auto r = signIn(QString::fromUtf8(c.credentials), c.viaQuery);
        // Wrong credentials also come back with status 200; only the reply text tells the two
        // outcomes apart.
        EXPECT_EQ(r.status, 200);
        EXPECT_TRUE(r.text().startsWith(QString::fromUtf8(c.reply))) << r.text().toStdString();
    }
}

TEST_F(DemoBackendTest, RejectsATokenMadeWithAnotherKey)
{
    // Only the program's key changes; the running backend keeps the one it was started with. The
    // token is still generated without error, so the refusal comes from the server.
    useSettings(QJsonObject{{"backend_url", base}, {"signin_key", "99999999999999999999999999999999"}});
    const auto token = await(AppAuthentication::generateToken());
    const QByteArray body = QByteArray::fromStdString(
        nlohmann::ordered_json{{"token", token.token.toStdString()}, {"timestamp", token.timestamp.toStdString()}}
            .dump());
    EXPECT_EQ(await(http::post(http::join(base, "/tokenweb"), body, {{"Content-Type", "application/json"}})).status,
              403);
}

TEST_F(DemoBackendTest, PasswordChangeNeedsTheClientsBearerToken)
{
    const QByteArray path = "/matkhaudoi/giamsat1/" + http::encodeComponent("moi/+=1");
    // The same request is sent first without a token and then with one, so the token alone makes
    // the difference between 401 and 200.
    EXPECT_EQ(await(http::post(http::join(base, path), std::nullopt)).status, 401);
    EXPECT_EQ(await(AuthenticatedHttpClient::post(http::join(base, path))).status, 200);
    // Signing in with the new password shows that "moi/+=1" arrived whole, although it travelled
    // as "moi%2F%2B%3D1".
    EXPECT_TRUE(signIn("giamsat1@moi/+=1", false).text().startsWith("OK@"));
}

TEST_F(DemoBackendTest, TheBucketServesTheDataFilesWithTheirTimes)
{
    // With no asset roots, no packaged copy can stand in for the download.
    MultiFileAccessUtility::setAssetRoots({});
    const QByteArray bytes = await(MultiFileAccessUtility::getFileContent("staff_data"));
    EXPECT_TRUE(bytes.startsWith("PK"));
    // The time is set only if the bucket's answer carried a Last-Modified header that could be
    // read.
    EXPECT_TRUE(MultiFileAccessUtility::entry("staff_data")->lastModified.has_value());
    const auto notes = await(http::get(QUrl(base + "/bucket/DocumentApp/log_data.txt?v=12")));
    EXPECT_EQ(notes.status, 200);
    EXPECT_TRUE(notes.text().contains(QStringLiteral("VX GROUP")));
}
