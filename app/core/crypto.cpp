/*
 * Signs and encrypts byte arrays with libcrypto and returns raw bytes, not text. The two functions
 * share no state, and a libcrypto failure in either becomes an Error. The encrypted result does
 * not contain the IV, so the caller has to keep it for decryption.
 */
#include "core/crypto.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "core/errors.h"

namespace vx::crypto {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()),
              reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size()), digest,
              &length))
        throw Error(QStringLiteral("Không tính được chữ ký HMAC"));
    // The digest may hold zero bytes, so its length, 32 for SHA-256, is passed explicitly.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

QByteArray aesCbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    const EVP_CIPHER *cipher = key.size() == 32   ? EVP_aes_256_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                               : key.size() == 16 ? EVP_aes_128_cbc()
                                                  : nullptr;
    if (!cipher || iv.size() != 16)
        throw Error(QStringLiteral("Khóa hoặc vectơ khởi tạo AES có độ dài sai"));
    std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX *)> ctx(EVP_CIPHER_CTX_new(),
                                                                    EVP_CIPHER_CTX_free);
    // Room for the padding, which adds 1 to 16 bytes: 20 bytes of input become 32, 16 also become
    // 32, and empty input becomes 16.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0, tail = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    // Each step runs only if the one before succeeded; the final block goes right behind the bytes
    // the update wrote.
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), cipher, nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData()))
               != 1
        || EVP_EncryptUpdate(ctx.get(), o, &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size()))
               != 1
        || EVP_EncryptFinal_ex(ctx.get(), o + written, &tail) != 1)
        throw Error(QStringLiteral("Mã hoá AES thất bại"));
    out.resize(written + tail);
    return out;
}

} // namespace vx::crypto
