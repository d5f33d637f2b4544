#pragma once

#include <QByteArray>
#include <QSizeF>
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

// The PDF writer gives a page box in whole points (595 × 842 for A4, 85 × 85
// for a 30 mm label): writes `size` (with up to `decimals` decimals) in its
// place in every page box of `pdf`, blank-padded to the same length so that
// no offset of the file moves. A box whose text is shorter than the exact one
// is left as it is.
QByteArray withExactPageBox(QByteArray pdf, QSizeF size, int decimals);

} // namespace vx::pdf
