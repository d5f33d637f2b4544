#pragma once

#include <QByteArray>
#include <QUrl>

namespace vx {

// The backend_url setting joined with an already encoded path (and query).
// Throws when the setting is missing.
QUrl backendUrl(const QByteArray &encodedPathAndQuery);

} // namespace vx
