#pragma once

#include <QByteArray>

// Thin wrappers over libcrypto for the shell's tokens.
namespace vx::crypto {

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data);
// AES in CBC mode with PKCS #7 padding; the key length picks AES-128/192/256.
// Throws Error on a key or IV of the wrong length.
QByteArray aesCbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);

} // namespace vx::crypto
