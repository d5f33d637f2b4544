/*
 * Checks the sign-in token down to its exact bytes by making time and randomness predictable. The
 * fixture installs a fixed clock and a counting random source; the tests then generate tokens,
 * decrypt them and compare payload, signature and stored values. Random bytes are drawn in a fixed
 * order, so an expected value depends on how many bytes were drawn before it. Further tests cover
 * the size of encrypted text, unusable keys and the settings required at start.
 */
#include "session/app_authentication.h"
#include "core/errors.h"
#include "platform/linux/json_preferences.h"
#include "session/session_fixture.h"
#include "session/user_credentials.h"

using namespace vx::test;

namespace {

// 2024-05-01 08:30:00.123 in Hồ Chí Minh City.
QDateTime fixedNow() { return QDateTime::fromMSecsSinceEpoch(1714527000123, Qt::UTC); }

} // namespace

class TokenTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // The fixture keeps its own pointer to the installed clock, so a test can move time on
        // between two tokens.
        vx::Clock::setCurrent(clock);
        vx::RandomSource::setCurrent(random);
    }
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(fixedNow());
    std::shared_ptr<CountingRandom> random = std::make_shared<CountingRandom>();
};

TEST_F(TokenTest, TokenDecryptsToTheSignedCompactPlainText)
{
    const auto result = await(AppAuthentication::generateToken());

    // Instance id = bytes 0–31, nonce = 32–47, IV = 48–63 of the counting source.
    const QByteArray expectedPlain =
        R"({"payload":{"instance_id":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",)"
        R"("timestamp":"1714527000123","nonce":"ICEiIyQlJicoKSorLC0uLw=="},)"
        R"("signature":"1AAnw1KBNnR4BSdNdX2SWXJYRXoEj0E39L/DHoDfHsg="})";
    QByteArray iv;
    EXPECT_EQ(decryptToken(result.token, &iv), expectedPlain);
    EXPECT_EQ(iv, counting(48, 16));
    EXPECT_EQ(result.timestamp, "1714527000123");
    // The plain text is 196 bytes, padded to 208. With the 16-byte IV that makes 224 bytes, or 300
    // Base64 characters, and since 224 leaves 2 when divided by 3, exactly one "=" closes the
    // text.
    EXPECT_EQ(result.token.size(), 300);
    EXPECT_TRUE(result.token.endsWith('=') && !result.token.endsWith("=="));

    // The signature verifies against the payload member exactly as it reads.
    const QByteArray payload = expectedPlain.mid(11, expectedPlain.indexOf("},\"signature\"") - 10);
    // The payload starts at index 11, right after its member name, and its closing brace is at
    // index 135. The length is therefore 135 - 10 = 125, both braces included.
    EXPECT_TRUE(payload.startsWith("{\"instance_id\"") && payload.endsWith("\"}"));
    EXPECT_EQ(hmacBase64(TestSigninKey, payload), "1AAnw1KBNnR4BSdNdX2SWXJYRXoEj0E39L/DHoDfHsg=");

    EXPECT_EQ(prefs().getString("instance_id"), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=");
    EXPECT_EQ(secure().values.value("auth_token"), result.token);
    EXPECT_EQ(secure().values.value("token_timestamp"), "1714527000123");
    EXPECT_FALSE(prefs().contains("auth_token")); // never in the plain store
}

TEST_F(TokenTest, InstanceIdPersistsAcrossTokensAndIsNewAfterTheStoreIsCleared)
{
    const auto first = await(AppAuthentication::generateToken());
    clock->advance(1000);
    const auto second = await(AppAuthentication::generateToken());

    const auto payloadOf = [](const QString &token) {
        return QJsonDocument::fromJson(decryptToken(token)).object().value("payload").toObject();
    };
    const QJsonObject p1 = payloadOf(first.token), p2 = payloadOf(second.token);
    EXPECT_EQ(p1.value("instance_id"), p2.value("instance_id"));
    EXPECT_NE(p1.value("nonce"), p2.value("nonce"));
    // The first token used bytes 0–63. The second reuses the instance id, so its nonce starts at
    // byte 64 and its IV at 80.
    EXPECT_EQ(p2.value("nonce").toString().toLatin1(), counting(64, 16).toBase64());
    EXPECT_EQ(p2.value("timestamp"), "1714527001123");
    QByteArray iv1, iv2;
    decryptToken(first.token, &iv1);
    decryptToken(second.token, &iv2);
    EXPECT_NE(iv1, iv2);

    // An entry unrelated to tokens shows that clearing empties the whole secure store.
    secure().values.insert("password", "matkhau");
    await(vx::clearPreferencesAndSecureEntries());
    EXPECT_TRUE(prefs().keys().isEmpty());
    EXPECT_TRUE(secure().values.isEmpty());

    const auto third = await(AppAuthentication::generateToken());
    const QJsonObject p3 = payloadOf(third.token);
    EXPECT_NE(p3.value("instance_id"), p1.value("instance_id"));
    // Two tokens have used 64 + 32 = 96 bytes, so the new instance id begins at byte 96.
    EXPECT_EQ(p3.value("instance_id").toString().toLatin1(), counting(96, 32).toBase64());
}

TEST_F(TokenTest, EncryptingGivesIvAndPaddedCipherUnderTheSigninKey)
{
    // The length is that of the IV plus the padded cipher in Base64: empty text gives 16 + 16 = 32
    // bytes, so 44 characters, while 16 or 17 bytes of text give 16 + 32 = 48 bytes, so 64
    // characters.
    const struct {
        QString plain;
        int length;
    } cases[] = {
        {QString(), 44},                          // one block of padding
        {QStringLiteral("0123456789abcdef"), 64}, // a full extra block
        {QStringLiteral("nv01@mật khẩu"), 64},    // UTF-8 bytes, 17 of them
    };
    for (const auto &c : cases) {
        const QString encrypted = AppAuthentication::encryptAES(c.plain);
        EXPECT_EQ(encrypted.size(), c.length) << c.plain.toStdString();
        EXPECT_EQ(QString::fromUtf8(decryptToken(encrypted)), c.plain);
    }
    // Each call draws a new IV, so equal texts must encrypt differently.
    EXPECT_NE(AppAuthentication::encryptAES("a"), AppAuthentication::encryptAES("a"));
}

TEST_F(TokenTest, AMissingOrMisshapenKeyIsAConfigurationErrorThatNamesNoKey)
{
    for (const QJsonValue &key : {QJsonValue(), QJsonValue("short")}) {
        QJsonObject settings{{"backend_url", backend.baseUrl()}};
        if (!key.isUndefined())
            settings.insert("signin_key", key);
        useSettings(settings);
        EXPECT_THROW(AppAuthentication::encryptAES("x"), vx::ConfigError);
        EXPECT_THROW(await(AppAuthentication::generateToken()), vx::ConfigError);
    }
    // A call that fails on its key must not leave a token in the secure store.
    EXPECT_FALSE(secure().values.contains("auth_token"));
}

TEST(SigninSettings, TheKeysAreRequiredAtStart)
{
    const QStringList required = vx::Settings::requiredAtStart();
    EXPECT_TRUE(required.contains("signin_key"));
    EXPECT_TRUE(required.contains("client_signing_key"));
}
