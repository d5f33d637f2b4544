#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;

namespace vx::exports {

// Exported files (reports, workbooks) go into one folder of the user's own,
// mode 0700, under the program's cache folder, so that no other account can
// read them or plant a link under an expected name. Names are plain file
// names; anything with a folder part is refused. Every failure throws
// vx::Error with a Vietnamese text.
//
// An export is written into a new temporary file beside its target and
// renamed over the target only once it is complete: a failure (a cell over
// its limit, a full disk) leaves the last good file as it was. The rename
// replaces a link in the target's place, never writes through it.

// The folder, created (or its mode corrected) on first use.
QString folder();

// The path an export of that name will have in the folder. Nothing is created
// or removed: a writer that stages its own file (vx::XlsxWriter) writes it.
QString reserveNew(const QString &name);

// Writes the bytes into a temporary file and renames it over the file of that
// name; returns its path.
QString writeNew(const QString &name, const QByteArray &bytes);

// A temporary file beside `target` (same folder, a hidden name, mode 0600),
// created new; returns its path.
QString createBeside(const QString &target);
// Renames `staged` over `target`. On failure the staged file is removed and
// the target left as it was.
void replaceWith(const QString &staged, const QString &target);

// An export written through an open device:
//
//   vx::exports::StagedFile pdf(name);
//   writer(pdf.file());
//   const QString path = pdf.commit();   // the target's path
//
// Without commit() the staged file is removed and the target stays as it was.
class StagedFile final {
public:
    explicit StagedFile(const QString &name);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QFile *file() const { return m_file.get(); }
    // Where the file goes once committed.
    QString path() const { return m_target; }
    QString commit();

private:
    QString m_target;
    QString m_staged;
    std::unique_ptr<QFile> m_file;
};

} // namespace vx::exports
