#pragma once

#include <QByteArray>
#include <QVariant>

namespace vx::json {

// Arrays and objects nested deeper than this (the outermost counted) fail to
// decode, in this decoder and the list reader alike: no reply comes near it,
// and reading one takes a level of the stack per level of nesting.
inline constexpr int kMaxNesting = 100;

// Decodes a reply body into plain values: null becomes a null QVariant,
// whole numbers qint64 (or quint64 beyond it), decimals double (so 26.0 keeps
// its decimal kind, which Qt's own reader would drop), texts QString, arrays
// QVariantList and objects QVariantMap. A text keeps a leading U+FEFF; a key
// drops every leading U+FEFF, and of two keys of an object that are then
// equal the later one in the text counts ("\uFEFFuid" and "uid" are one key),
// as in the streaming list reader. A body that is not JSON (a zero byte
// anywhere included), or nested past kMaxNesting, throws vx::FormatError: a
// Vietnamese message, the decoder's own text as its detail.
QVariant decode(const QByteArray &body);

} // namespace vx::json
