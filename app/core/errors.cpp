#include "core/errors.h"

namespace vx {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

HttpError::HttpError(int status, QByteArray body, const QString &message)
    : Error(message), m_status(status), m_body(std::move(body))
{
}

} // namespace vx
