/*
 * Builds the application's exceptions and turns caught ones into text. describeError gives the
 * user's wording and errorDetail the technical one; both tell the application's own Error apart
 * from other exceptions.
 */
#include "core/errors.h"

namespace vx {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

Error::Error(const QString &message, const QString &detail)
    : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail)
{
}

HttpError::HttpError(int status, QByteArray body, const QString &message)
    : Error(message), m_status(status), m_body(std::move(body))
{
}

NetworkError NetworkError::afterSending(const QString &failure, const QString &detail)
{
    // The failure text comes first, then a full stop and the advice to check before sending again;
    // the detail stays separate.
    NetworkError error(
        failure + QStringLiteral(". ") + QString::fromUtf8(MayHaveArrivedText), detail);
    error.m_mayHaveArrived = true;
    return error;
}

QString describeError(const std::exception_ptr &error)
{
    try {
        // Rethrowing is the way to reach the type behind an exception_ptr. Error is caught before
        // std::exception, its base, or its QString message would be bypassed for what().
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Lỗi không xác định");
    }
}

QString describeError(const std::exception &error)
{
    if (auto *own = dynamic_cast<const Error *>(&error))
        return own->message();
    return QString::fromLocal8Bit(error.what());
}

QString errorDetail(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorDetail(e);
    } catch (...) {
        return QStringLiteral("Lỗi không xác định");
    }
}

QString errorDetail(const std::exception &error)
{
    if (auto *own = dynamic_cast<const Error *>(&error))
        return own->detail();
    return QString::fromLocal8Bit(error.what());
}

} // namespace vx
