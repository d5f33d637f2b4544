#include "core/export_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "platform/paths.h"
#include "platform/registry.h"

namespace vx::exports {
namespace {

QString exportFolderSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

void exportFolderCheckName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        throw Error(QStringLiteral("Tên tệp xuất không hợp lệ: ") + name);
}

} // namespace

QString folder()
{
    const QString base = platform::Registry::get<platform::Paths>().temporaryDir();
    const QString path = QDir(base).filePath(QStringLiteral("exports"));
    const QByteArray local = QFile::encodeName(path);
    if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(
            QStringLiteral("Không tạo được thư mục xuất tệp: ") + exportFolderSystemError());
    struct stat info { };
    if (::lstat(local.constData(), &info) != 0)
        throw Error(QStringLiteral("Không mở được thư mục xuất tệp: ") + exportFolderSystemError());
    // A link or someone else's folder in our place is not ours to write into.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        throw Error(QStringLiteral("Thư mục xuất tệp không thuộc người dùng này: ") + path);
    if ((info.st_mode & 07777) != 0700 && ::chmod(local.constData(), 0700) != 0)
        throw Error(
            QStringLiteral("Không đặt được quyền thư mục xuất tệp: ") + exportFolderSystemError());
    return path;
}

NewFile createNew(const QString &name)
{
    exportFolderCheckName(name);
    const QString path = QDir(folder()).filePath(name);
    const QByteArray local = QFile::encodeName(path);
    // unlink removes a link itself, never its target.
    if (::unlink(local.constData()) != 0 && errno != ENOENT)
        throw Error(QStringLiteral("Không thay được tệp cũ ") + name + QStringLiteral(": ")
            + exportFolderSystemError());
    const int fd
        = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(QStringLiteral("Không tạo được tệp ") + name + QStringLiteral(": ")
            + exportFolderSystemError());
    // A file opened by its descriptor forgets its name: the path is kept beside it.
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(QStringLiteral("Không mở được tệp ") + name);
    }
    return { path, std::move(file) };
}

QString reserveNew(const QString &name)
{
    NewFile created = createNew(name);
    created.file->close();
    return created.path;
}

QString writeNew(const QString &name, const QByteArray &bytes)
{
    NewFile created = createNew(name);
    if (created.file->write(bytes) != bytes.size() || !created.file->flush())
        throw Error(QStringLiteral("Không ghi được tệp ") + name + QStringLiteral(": ")
            + created.file->errorString());
    created.file->close();
    return created.path;
}

} // namespace vx::exports
