/*
 * Reads the base address from the current settings on every call and keeps no copy between calls.
 */
#include "core/backend_url.h"

#include "core/http.h"
#include "core/settings.h"

namespace vx {

QUrl backendUrl(const QByteArray &encodedPathAndQuery)
{
    const QString base = Settings::current().requireText(QString::fromLatin1(setting::BackendUrl));
    return http::join(base, encodedPathAndQuery);
}

} // namespace vx
