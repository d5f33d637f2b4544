#pragma once

// The assistant's picture and export files: the before/after pair combined
// side by side, the picture path a clipboard text may name, and the
// conversation written as a PDF.

#include <QList>
#include <QString>
#include <optional>

#include "news/chat_entry.h"

namespace vx::assistant {

inline constexpr int CombinedHeight = 300;

// The two photos scaled to 300 high (widths rounded, halves away from zero,
// nearest-pixel sampling) on a white canvas, the first at the left, two
// black columns, the second at the right; written as JPEG (quality 85) to
// "combined_<ms>.jpg" in `folder`. Gives the file's path. Throws vx::Error
// "Failed to decode images" when either photo does not decode, or when the
// file cannot be written.
QString combineImages(const QString &first, const QString &second, const QString &folder);

// The picture a clipboard text names: exactly a path ending ".jpg", ".jpeg"
// or ".png" (lower case) of a file that exists; none otherwise.
std::optional<QString> clipboardPicture(const QString &text);

// The whole conversation as "vx_ai_chat_<ms>.pdf" in `folder`: A4, 2 cm
// margins, the heading "VX AI Chat History" (also the outline's entry), then
// "You:" / "VX AI:" and each entry's shown text, in the packaged Roboto
// Condensed; a conversation longer than a page goes on over further pages.
// Gives the file's path; throws vx::Error when it cannot be written.
QString writeChatPdf(const QList<ChatEntry> &entries, const QString &folder);

} // namespace vx::assistant
