#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace vx::exports {

// Exported files (reports, workbooks) go into one folder of the user's own,
// mode 0700, under the program's cache folder, so that no other account can
// read them or plant a link under an expected name. Every file in it is
// created new: an older file of the same name is removed first, never
// written through. Names are plain file names; anything with a folder part
// is refused. Every failure throws vx::Error with a Vietnamese text.

// The folder, created (or its mode corrected) on first use.
QString folder();

// A new, empty file of that name in the folder (mode 0600), open for writing.
struct NewFile {
    QString path;
    std::unique_ptr<QFile> file;
};
NewFile createNew(const QString &name);

// createNew, closed again at once: for writers that open the path themselves.
QString reserveNew(const QString &name);

// Writes the bytes into a new file of that name; returns its path.
QString writeNew(const QString &name, const QByteArray &bytes);

} // namespace vx::exports
