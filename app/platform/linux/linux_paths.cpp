/*
 * Works out where documents, databases, temporary files and configuration live, and creates those
 * folders on request. The constructors only record each place as a desktop-owned base plus a part
 * of the program's own; every getter then passes its pair to ensured(), so a folder deleted during
 * the run is made again at the next call.
 */
#include "platform/linux/linux_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace vx::platform {
namespace {
constexpr auto AppFolder = "vxgroup";

// The folder `base`/`own`, each folder of `own` readable by this user alone
// whatever the umask (a folder of an earlier run is narrowed to that as
// well); `base` and above are the desktop's and keep their mode.
QString ensured(const QString &base, const QString &own)
{
    QDir().mkpath(base);
    QString path = base;
    // Goes level by level so that each gets its own mode: "vxgroup/documents" first makes vxgroup,
    // then documents inside it, both 0700.
    for (const QString &part : own.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QByteArray local = QFile::encodeName(path);
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
            break;
        struct stat info { };
        // lstat() does not follow a symbolic link, so a linked folder is no directory here and its
        // target keeps its mode.
        if (::lstat(local.constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && (info.st_mode & 07777) != 0700)
            ::chmod(local.constData(), 0700);
    }
    return path;
}
} // namespace

LinuxPaths::LinuxPaths()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    const QString app = QLatin1String(AppFolder);
    m_documents = { data, app + QStringLiteral("/documents") };
    m_database = { data, app + QStringLiteral("/databases") };
    m_temporary = { cache, app + QStringLiteral("/tmp") };
    m_config = { config, app };
}

// Puts all four folders directly under one given root, without the vxgroup level.
LinuxPaths::LinuxPaths(const QString &root)
    : m_documents { root, QStringLiteral("documents") },
      m_temporary { root, QStringLiteral("tmp") },
      m_database { root, QStringLiteral("databases") },
      m_config { root, QStringLiteral("config") }
{
}

QString LinuxPaths::documentsDir() const { return ensured(m_documents.base, m_documents.own); }
QString LinuxPaths::temporaryDir() const { return ensured(m_temporary.base, m_temporary.own); }
QString LinuxPaths::databaseDir() const { return ensured(m_database.base, m_database.own); }
QString LinuxPaths::configDir() const { return ensured(m_config.base, m_config.own); }

} // namespace vx::platform
