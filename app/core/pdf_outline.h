#pragma once

#include <QString>

namespace vx::pdf {

// Gives a finished PDF (as QPdfWriter writes it: classic cross-reference
// tables, no object streams) a document outline with one entry that opens the
// first page. Qt's writer has no call for outlines, so the entry is appended as
// an incremental update: the original bytes stay as they are, followed by the
// outline objects, a catalog that points at them and a new cross-reference
// section. Returns false, leaving the file untouched, when the file does not
// have the expected structure or cannot be written.
bool addOutlineEntry(const QString &path, const QString &title);

} // namespace vx::pdf
