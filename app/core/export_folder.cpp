#include "core/export_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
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

// A new file at a fresh hidden name beside `target`, open for writing.
int openBeside(const QString &target, QString *staged)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate64(), 16, 16,
                                     QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        const QByteArray local = QFile::encodeName(path);
        const int fd
            = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *staged = path;
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    throw Error(QStringLiteral("Không tạo được tệp ") + info.fileName() + QStringLiteral(": ")
        + exportFolderSystemError());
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

QString reserveNew(const QString &name)
{
    exportFolderCheckName(name);
    return QDir(folder()).filePath(name);
}

QString createBeside(const QString &target)
{
    QString staged;
    ::close(openBeside(target, &staged));
    return staged;
}

void replaceWith(const QString &staged, const QString &target)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = exportFolderSystemError();
        ::unlink(from.constData());
        throw Error(QStringLiteral("Không ghi được tệp ") + QFileInfo(target).fileName()
            + QStringLiteral(": ") + reason);
    }
}

StagedFile::StagedFile(const QString &name)
{
    m_target = reserveNew(name);
    const int fd = openBeside(m_target, &m_staged);
    // A file opened by its descriptor forgets its name: the paths are kept beside it.
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(QFile::encodeName(m_staged).constData());
        throw Error(QStringLiteral("Không mở được tệp ") + name);
    }
}

StagedFile::~StagedFile()
{
    if (m_staged.isEmpty())
        return;
    m_file->close();
    ::unlink(QFile::encodeName(m_staged).constData());
}

QString StagedFile::commit()
{
    if (m_staged.isEmpty())
        return m_target;
    const bool flushed = m_file->flush() && ::fsync(m_file->handle()) == 0;
    const QString error = m_file->errorString();
    m_file->close();
    const QString staged = std::exchange(m_staged, QString());
    if (!flushed) {
        ::unlink(QFile::encodeName(staged).constData());
        throw Error(QStringLiteral("Không ghi được tệp ") + QFileInfo(m_target).fileName()
            + QStringLiteral(": ") + error);
    }
    replaceWith(staged, m_target);
    return m_target;
}

QString writeNew(const QString &name, const QByteArray &bytes)
{
    StagedFile staged(name);
    if (staged.file()->write(bytes) != bytes.size())
        throw Error(QStringLiteral("Không ghi được tệp ") + name + QStringLiteral(": ")
            + staged.file()->errorString());
    return staged.commit();
}

} // namespace vx::exports
