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
// Every export is written through a StagedFile: a new hidden file beside its
// target, synced to the disk, renamed over the target only once it is
// complete, and the folder synced after the rename. A failure (a cell over
// its limit, a full disk) leaves the last good file as it was, and a power
// cut leaves either the old file or the new one, never an empty one. The
// rename replaces a link in the target's place, never writes through it.

// The folder, created (or its mode corrected) on first use.
QString folder();

// The longest file name, in bytes, an export may have: its hidden staged
// name beside it must still fit the file system's 255 bytes.
inline constexpr int MaxNameBytes = 232;

// `name` when it fits MaxNameBytes; else shortened: its extension kept, the
// middle of the rest replaced by "…", cut only between whole characters, so
// that both the kind (the start) and the date (the end) stay readable.
QString fittedName(const QString &name);

// The path an export of that name (fitted) will have in the folder. Nothing
// is created or removed: a writer that stages its own file (vx::XlsxWriter)
// writes it.
QString reserveNew(const QString &name);

// Writes the bytes into a staged file and commits it; returns its path.
QString writeNew(const QString &name, const QByteArray &bytes);

// An export in the making:
//
//   vx::exports::StagedFile pdf(name);
//   writer(pdf.file());                  // or a library writing to pdf.stagedPath()
//   const QString path = pdf.commit();   // the target's path
//
// Without commit() the staged file is removed and the target stays as it was.
// Hidden staged files that a crash left in the folder (no live export holds
// them) are removed when the next one is made there.
class StagedFile final {
public:
    // An export of that name in the export folder.
    explicit StagedFile(const QString &name);
    // An export at `target`, a path in any folder (its name fitted).
    struct At {
        QString target;
    };
    explicit StagedFile(const At &at);
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QFile *file() const { return m_file.get(); }
    // The staged file's own path, for a writer that opens files by name; it
    // must write that file in place (libxlsxwriter truncates and writes it).
    QString stagedPath() const { return m_staged; }
    // Where the file goes once committed.
    QString path() const { return m_target; }
    // Syncs the staged file, renames it over the target and syncs the folder;
    // on any failure the staged file is removed, the target is left as it
    // was, and vx::Error is thrown.
    QString commit();

private:
    void open();

    QString m_target;
    QString m_staged;
    std::unique_ptr<QFile> m_file;
};

} // namespace vx::exports
