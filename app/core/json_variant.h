#pragma once

#include <QByteArray>
#include <QVariant>

namespace vx::json {

// Decodes a reply body into plain values: null becomes a null QVariant,
// whole numbers qint64 (or quint64 beyond it), decimals double (so 26.0 keeps
// its decimal kind, which Qt's own reader would drop), texts QString, arrays
// QVariantList and objects QVariantMap. A body that is not JSON throws
// vx::FormatError: a Vietnamese message, the decoder's own text as its
// detail.
QVariant decode(const QByteArray &body);

} // namespace vx::json
