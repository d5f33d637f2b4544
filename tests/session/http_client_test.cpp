/*
 * Runs the authenticated HTTP client against local servers and checks what really goes over the
 * wire. A test scripts the answers, sends a request through the client, then reads back the
 * request lines, headers and bodies the server saw. The clock moves at each microsecond reading,
 * so a retry can be told from the first attempt by its timestamp and signature. Table tests start
 * a new server for each case, which keeps the recorded requests of one case out of the next.
 */
#include <atomic>

#include "session/http_client.h"
#include "session/session_fixture.h"
#include "support/raw_http_server.h"

using namespace vx::test;

namespace {

// Moves on by 1.5 ms at every reading, so every token gets its own time.
class SteppingClock final : public vx::Clock {
public:
    explicit SteppingClock(qint64 startMicros) : m_micros(startMicros) {}
    // Looking at the time here does not move it; only microsecondsSinceEpoch() does. The division
    // drops the microseconds: 1714527000123456 reads as 1714527000123 ms.
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_micros / 1000, Qt::UTC); }
    qint64 microsecondsSinceEpoch() const override
    {
        // The old value is returned before stepping, so the first reading is exactly the start
        // value, which the fixed timestamps and tokens below depend on. From 1714527000123000 the
        // second reading is 1714527000124500.
        const qint64 t = m_micros;
        m_micros += 1500;
        return t;
    }

private:
    // Mutable because the readings that advance it are const in the Clock interface.
    mutable qint64 m_micros;
};

// Recomputes the signature from the X-Timestamp text as received, so it holds only if the token
// and the timestamp sent with it belong together.
bool signedByClientKey(const vx::test::RawHttpServer::Seen &seen)
{
    return seen.header("Authorization") == "Bearer " + hmacBase64(TestClientKey, seen.header("X-Timestamp"));
}

} // namespace

class ClientTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        vx::Clock::setCurrent(std::make_shared<SteppingClock>(1714527000123000));
    }
    RawHttpServer raw;
    QUrl at(const char *path) const { return QUrl(raw.baseUrl() + path); }
};

TEST_F(ClientTest, TimestampFormsAndTokens)
{
    // Whole milliseconds are written with three decimals, and any remaining microseconds with six.
    // The hour is local, 08:30 at UTC+7, for an instant that is 01:30 in UTC. The signature covers
    // this text, so a change of format changes the token too.
    const struct {
        qint64 micros;
        const char *timestamp;
        const char *token;
    } cases[] = {
        {1714527000123000, "2024-05-01T08:30:00.123", "cQEMTwUUZfpc3CU562Opvj4NR2d6HQdMmEBqex3+WL8="},
        {1714527000123456, "2024-05-01T08:30:00.123456", "clfNR6mAC6VPEy+Q/5ZkMKvTqopVRwsCEuLQ4lTLlC4="},
    };
    for (const auto &c : cases) {
        vx::Clock::setCurrent(std::make_shared<SteppingClock>(c.micros));
        const auto t = await(HttpClientAuthentication::generateToken());
        EXPECT_EQ(t.timestamp, QString::fromLatin1(c.timestamp));
        EXPECT_EQ(t.token, QString::fromLatin1(c.token));
        // A 32-byte digest takes 44 characters in Base64.
        EXPECT_EQ(t.token.size(), 44);
        EXPECT_EQ(secure().values.value("auth_token"), QString::fromLatin1(c.token));
        EXPECT_EQ(secure().values.value("auth_timestamp"), QString::fromLatin1(c.timestamp));
    }
    EXPECT_FALSE(prefs().contains("auth_token"));
}

TEST_F(ClientTest, A401IsRetriedOnceWithAFreshToken)
{
    // Each script holds one answer more than should be used, apart from the first case. A needless
    // retry would take it and change both the request count and the final status.
    const struct {
        const char *what;
        QList<RawHttpServer::Answer> answers;
        int requests;
        int finalStatus;
    } cases[] = {
        {"401 then 200", {{401, "no"}, {200, "OK"}}, 2, 200},
        {"401 twice", {{401, "no"}, {401, "still no"}, {200, "never asked"}}, 2, 401},
        {"403", {{403, "forbidden"}, {200, "never asked"}}, 1, 403},
        {"500", {{500, "broken"}, {200, "never asked"}}, 1, 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpServer server;
        server.script(c.answers);
        const auto r = await(AuthenticatedHttpClient::get(QUrl(server.baseUrl() + "/projectgs/nv01")));
        // A second 401 is handed to the caller as an ordinary response rather than thrown.
        EXPECT_EQ(r.status, c.finalStatus);
        // Fatal on purpose: the code below indexes the second request.
        ASSERT_EQ(server.seen().size(), c.requests);
        for (const auto &seen : server.seen())
            EXPECT_TRUE(signedByClientKey(seen));
        if (c.requests == 2) {
            EXPECT_NE(server.seen()[0].header("X-Timestamp"), server.seen()[1].header("X-Timestamp"));
            EXPECT_NE(server.seen()[0].header("Authorization"), server.seen()[1].header("Authorization"));
        }
    }
}

TEST_F(ClientTest, HeadersGoInOrderAndTheCallerOverridesDefaultsButNotTheRetryToken)
{
    // The 401 forces a second request, so one call shows both the caller's headers and what the
    // retry does to them.
    raw.script({{401, ""}, {200, "OK"}});
    const auto r = await(AuthenticatedHttpClient::get(at("/x"), {{"Accept", "text/plain"},
                                                                 {"Authorization", "Bearer caller"},
                                                                 {"X-Extra", "1"},
                                                                 {"Content-Type", "text/csv"}}));
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(raw.seen().size(), 2);
    const auto &first = raw.seen()[0];
    const auto &retry = raw.seen()[1];
    // Names outside this list, such as those the transport adds itself, are left out so that only
    // the relative order of these five is compared.
    QList<QByteArray> order;
    for (const QByteArray &n : first.headerNames())
        if (QList<QByteArray>{"Content-Type", "Accept", "Authorization", "X-Timestamp", "X-Extra"}.contains(n))
            order << n;
    // The caller gave Content-Type last, yet it goes out first: an override changes the value in
    // the default's place, and only a new name such as X-Extra is added at the end.
    EXPECT_EQ(order, (QList<QByteArray>{"Content-Type", "Accept", "Authorization", "X-Timestamp", "X-Extra"}));
    EXPECT_EQ(first.header("Content-Type"), "text/csv");
    EXPECT_EQ(first.header("Accept"), "text/plain");
    EXPECT_EQ(first.header("Authorization"), "Bearer caller");
    // The server has just refused the caller's token, so the retry puts a generated one in its
    // place while the other caller headers stay.
    EXPECT_TRUE(signedByClientKey(retry));
    EXPECT_EQ(retry.header("Content-Type"), "text/csv");
    EXPECT_EQ(retry.header("X-Extra"), "1");
}

TEST_F(ClientTest, DefaultsWithoutCallerHeaders)
{
    await(AuthenticatedHttpClient::get(at("/x")));
    const auto &seen = raw.seen().at(0);
    EXPECT_EQ(seen.requestLine, "GET /x HTTP/1.1");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Accept"), "*/*");
    EXPECT_TRUE(signedByClientKey(seen));
}

TEST_F(ClientTest, BodiesAreEncodedOnceAndSentAgainOnTheRetry)
{
    // The same text can be sent in two ways: stringLiteral() wraps it in quotes and escapes it,
    // while rawJson() sends it untouched. The ordered case keeps "updates" before "additions" and
    // 2.0 with its decimal.
    const struct {
        const char *what;
        std::optional<JsonBody> body;
        QByteArray sent;
    } cases[] = {
        { "no body", std::nullopt, "" },
        { "text as a JSON string", JsonBody::stringLiteral(QStringLiteral(R"({"UID":"a1"})")),
            R"("{\"UID\":\"a1\"}")" },
        { "raw JSON text", JsonBody::rawJson(R"({"UID":"a1"})"), R"({"UID":"a1"})" },
        { "ordered", JsonBody(nlohmann::ordered_json { { "updates", 1 }, { "additions", 2.0 } }),
            R"({"updates":1,"additions":2.0})" },
        { "backslash and accents", JsonBody::stringLiteral(QStringLiteral("Tên \"Đà\" \\ x")),
            "\"Tên \\\"Đà\\\" \\\\ x\"" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpServer server;
        // Answering 401 first makes the client send the body twice. Both copies must match, so a
        // body used up or encoded again by the first attempt would show.
        server.script({{401, ""}, {200, "OK"}});
        await(AuthenticatedHttpClient::post(QUrl(server.baseUrl() + "/chamconggui"), c.body));
        ASSERT_EQ(server.seen().size(), 2);
        for (const auto &seen : server.seen()) {
            EXPECT_EQ(seen.requestLine, "POST /chamconggui HTTP/1.1");
            EXPECT_EQ(seen.body, c.sent);
            // The content type is the same even when there is no body.
            EXPECT_EQ(seen.header("Content-Type"), "application/json");
        }
    }
}

TEST_F(ClientTest, PasswordChangeSegmentsReachTheBackendEncoded)
{
    backend.on("POST", "/matkhaudoi/.*", Reply::text("OK"));
    // Each segment is encoded on its own and the "/" between them is added afterwards. Encoding
    // the whole path would hide the separators, and encoding nothing would let "a/b=c+d" become
    // two segments.
    const QByteArray path = "/matkhaudoi/" + vx::http::encodeComponent("nv+01") + "/"
                            + vx::http::encodeComponent("a/b=c+d");
    const auto r = await(AuthenticatedHttpClient::post(vx::http::join(backend.baseUrl(), path)));
    EXPECT_EQ(r.status, 200);
    ASSERT_EQ(backend.requests().size(), 1);
    // The raw request line is compared because a decoded path could no longer tell "%2F" from a
    // real separator.
    EXPECT_EQ(backend.requests()[0].requestLine, "POST /matkhaudoi/nv%2B01/a%2Fb%3Dc%2Bd HTTP/1.1");
    EXPECT_TRUE(backend.requests()[0].body.isEmpty());
}

TEST_F(ClientTest, ARecordTravelsAsItsObjectOrAsAStringOfItsText)
{
    // Declared order (not sorted), decimals with their ".0", null, and
    // Vietnamese text as UTF-8, not \u escapes.
    const vx::data::ColumnMap record { { "TenDA", QStringLiteral("Sân bay \"T1\"") },
        { "ADate", 2.0 }, { "Luong", 26.0 }, { "SoNgay", 3 }, { "GhiChu", QVariant() } };
    // The doubles 2.0 and 26.0 keep their decimals, the integer 3 has none, and an empty QVariant
    // becomes null.
    const QByteArray object
        = R"({"TenDA":"Sân bay \"T1\"","ADate":2.0,"Luong":26.0,"SoNgay":3,"GhiChu":null})";
    // This is the object text encoded once more as a string: each quote gains a backslash, and the
    // quotes already escaped around T1 go from \" to \\\".
    const QByteArray literal
        = R"("{\"TenDA\":\"Sân bay \\\"T1\\\"\",\"ADate\":2.0,\"Luong\":26.0,\"SoNgay\":3,\"GhiChu\":null}")";
    const struct {
        const char *what;
        JsonBody body;
        QByteArray sent;
    } cases[] = {
        { "object", JsonBody(record), object },
        { "string literal", JsonBody::stringLiteral(record), literal },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawHttpServer server;
        server.script({ { 200, "OK" } });
        await(AuthenticatedHttpClient::post(QUrl(server.baseUrl() + "/duan"), c.body));
        ASSERT_EQ(server.seen().size(), 1);
        EXPECT_EQ(server.seen()[0].body, c.sent);
    }
}
