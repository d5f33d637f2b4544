#pragma once

#include <QCoroTask>
#include <QString>

// The sign-in token: a signed, encrypted text that the backend checks at
// /tokenweb before user name and password are sent, and the encryption of
// texts for the backend under the same key (the signin_key setting).
class AppAuthentication final {
public:
    struct TokenResult {
        QString token;
        QString timestamp; // milliseconds since the epoch, decimal
    };

    // Makes a token; may create and store the instance id; stores the token
    // and its timestamp in the secure credential store. Store failures throw.
    static QCoro::Task<TokenResult> generateToken();

    // base64(IV ‖ AES-256-CBC/PKCS#7(UTF-8 of text)) with a fresh IV.
    // Throws ConfigError when the sign-in key setting is missing or not 32 bytes.
    static QString encryptAES(const QString &text);

    AppAuthentication() = delete;
};
