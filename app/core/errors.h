#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <stdexcept>

namespace vx {

// Base of every failure the application throws. The message is what the
// user may read (a screen's failure text, the start-up error page); the
// detail, when given, is the technical text that only a diagnostic line
// shows (a library's English, type names, codes). Neither carries a secret.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    Error(const QString &message, const QString &detail);
    QString message() const { return m_message; }
    QString detail() const { return m_detail.isEmpty() ? m_message : m_detail; }

private:
    QString m_message;
    QString m_detail;
};

// The server answered, but not with success.
class HttpError final : public Error {
public:
    HttpError(int status, QByteArray body, const QString &message);
    int status() const { return m_status; }
    const QByteArray &body() const { return m_body; }

private:
    int m_status;
    QByteArray m_body;
};

// No answer: connection refused, DNS, TLS, time-out, a connection that
// closed before the whole answer came.
class NetworkError final : public Error {
public:
    using Error::Error;
    // A write whose answer was lost after it went out: the backend may have
    // stored it. Its message tells the user to look before sending it again.
    static NetworkError afterSending(const QString &failure, const QString &detail);
    bool mayHaveArrived() const { return m_mayHaveArrived; }

private:
    bool m_mayHaveArrived = false;
};

// What the user reads after a failure that may have stored the request.
inline constexpr auto MayHaveArrivedText
    = "Yêu cầu có thể đã đến máy chủ; hãy kiểm tra trước khi gửi lại.";

// Data that does not have the expected shape (JSON, spreadsheet, record field).
class FormatError final : public Error {
public:
    using Error::Error;
};

// A failure of the local database.
class DbError final : public Error {
public:
    using Error::Error;
};

// A missing or malformed setting.
class ConfigError final : public Error {
public:
    using Error::Error;
};

// A platform facility that this machine does not offer.
class UnavailableError final : public Error {
public:
    using Error::Error;
};

// The text of a caught failure: our own message, the library's what(), or a
// general text for anything else.
QString describeError(const std::exception_ptr &error);
QString describeError(const std::exception &error);
// The text of a caught failure for a diagnostic line: the detail of our own
// failures, the library's what(), or a general text.
QString errorDetail(const std::exception_ptr &error);
QString errorDetail(const std::exception &error);

} // namespace vx
