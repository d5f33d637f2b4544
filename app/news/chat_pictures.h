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
// The same in two steps, so the work can leave the interface thread: the
// name of the next combined picture in `folder`, then the combining into
// that file (safe on any thread).
QString combinedPicturePath(const QString &folder);
void writeCombinedImage(const QString &first, const QString &second, const QString &path);

// The picture a clipboard text names: exactly a path ending ".jpg", ".jpeg"
// or ".png" (lower case) of a file that exists; none otherwise.
std::optional<QString> clipboardPicture(const QString &text);

// The whole conversation as "vx_ai_chat_<ms>.pdf" in the export folder
// (staged beside it and renamed into place when whole): A4, 2 cm
// margins, the heading "VX AI Chat History" (also the outline's entry), then
// "You:" / "VX AI:" and each entry's shown text, in the packaged Roboto
// Condensed; a conversation longer than a page goes on over further pages.
// Gives the file's path; throws vx::Error when it cannot be written.
QString writeChatPdf(const QList<ChatEntry> &entries);

// Removes the files the assistant and the photo hand-over wrote into the
// temporary folder `folder` and its export folder (combined pictures, chat
// exports, handed-over photos) that no entry of `held` shows any more.
// Gives how many went.
int removeUnheldFiles(const QList<ChatEntry> &held, const QString &folder);

} // namespace vx::assistant
