/*
 * Points the program's settings at a fake backend with fixed keys, and offers helpers that rework
 * cryptographic values apart from the code under test. SetUp writes the settings after the base
 * class is ready, and TearDown drops the HTTP connections before the base class finishes.
 * decryptToken reads the same key that SetUp stores as signin_key, so it opens tokens made under
 * those settings.
 */
#pragma once

#include <QJsonObject>
#include <ctime>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/http.h"
#include "core/settings.h"
#include "platform/linux/json_preferences.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

namespace vx::test {

// Must stay 32 characters: decryptToken hands these bytes straight to AES-256, which reads exactly
// 32.
inline constexpr auto TestSigninKey = "12345678901234567890123456789012";
inline constexpr auto TestClientKey = "khoa_thu_nghiem";

class SessionTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Local-time goldens are written for the machines' stated zone; the
        // CTest environment list does not always reach the process.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        // Makes the C library reread TZ, which localtime_r is not required to do by itself.
        tzset();
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()},
                                {"storage_url", QString(backend.baseUrl() + "/bucket/")},
                                {"signin_key", QString::fromLatin1(TestSigninKey)},
                                {"client_signing_key", QString::fromLatin1(TestClientKey)}});
    }
    void TearDown() override
    {
        // The backend member still exists here; it is destroyed only with the fixture, after
        // TearDown.
        vx::http::resetConnections();
        AppTest::TearDown();
    }

    FakeBackend backend;
};

// AES-256-CBC/PKCS#7 decryption of base64(IV ‖ cipher), done here with
// libcrypto directly rather than through the code under test.
inline QByteArray decryptToken(const QString &token, QByteArray *ivOut = nullptr)
{
    const QByteArray raw = QByteArray::fromBase64(token.toLatin1());
    const QByteArray iv = raw.left(16), cipher = raw.mid(16);
    if (ivOut)
        *ivOut = iv;
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // Decryption may write up to one 16-byte block more than the cipher text.
    QByteArray out(cipher.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char *>(TestSigninKey),
                       reinterpret_cast<const unsigned char *>(iv.constData()));
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()));
    // This step checks and strips the padding; on failure callers get a marker text, not partial
    // output.
    const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return "<bad padding>";
    out.resize(n + tail);
    return out;
}

inline QByteArray hmacBase64(const QByteArray &key, const QByteArray &data)
{
    unsigned char digest[32];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), digest, &len);
    return QByteArray(reinterpret_cast<const char *>(digest), int(len)).toBase64();
}

// Values wrap at 256: counting(254, 3) gives the bytes FE, FF, 00.
inline QByteArray counting(int from, int count)
{
    QByteArray b;
    for (int i = 0; i < count; ++i)
        b.append(char((from + i) & 0xFF));
    return b;
}

} // namespace vx::test
