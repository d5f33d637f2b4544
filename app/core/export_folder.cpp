#include "core/export_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

QString exportFolderFailure(const QString &target, const QString &reason)
{
    return QStringLiteral("Không ghi được tệp ") + QFileInfo(target).fileName()
        + QStringLiteral(": ") + reason;
}

int exportFolderBytes(QStringView text)
{
    return int(QFile::encodeName(text.toString()).size());
}

bool exportFolderSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The staged name of an export: ".<name>.<16 hex digits>.part".
bool exportFolderIsStagedName(const QString &name)
{
    static const QRegularExpression staged(QStringLiteral("^\\..+\\.[0-9a-f]{16}\\.part$"));
    return staged.match(name).hasMatch();
}

// Staged files that no live export holds (each holds a lock on its own) are
// what a crash or a power cut left behind.
void exportFolderRemoveLeftovers(const QString &folderPath)
{
    const QDir dir(folderPath);
    const QStringList names = dir.entryList({ QStringLiteral(".*.part") },
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!exportFolderIsStagedName(name))
            continue;
        const QByteArray local = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(local.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened { };
        struct stat there { };
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(local.constData(), &there) == 0
            && exportFolderSameFile(opened, there))
            ::unlink(local.constData());
        ::close(fd);
    }
}

// A new file at a fresh hidden name beside `target`, open for writing and
// locked for as long as the descriptor stays open.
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
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Another export cleaning the folder may have taken the new file for
        // a leftover before it was locked: then it is gone, and another name is tried.
        struct stat mine { };
        struct stat there { };
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0
            && ::lstat(local.constData(), &there) == 0 && exportFolderSameFile(mine, there)) {
            *staged = path;
            return fd;
        }
        ::close(fd);
    }
    throw Error(QStringLiteral("Không tạo được tệp ") + info.fileName() + QStringLiteral(": ")
        + exportFolderSystemError());
}

// The data of `path` on the disk, whoever wrote it.
bool exportFolderSync(const QString &path, int flags)
{
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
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

QString fittedName(const QString &name)
{
    if (exportFolderBytes(name) <= MaxNameBytes)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot > 0 ? name.mid(dot) : QString();
    if (exportFolderBytes(extension) > 16)
        extension.clear();
    const QString stem = extension.isEmpty() ? name : name.left(dot);
    const QString mark = QStringLiteral("…");
    const int budget = MaxNameBytes - exportFolderBytes(extension) - exportFolderBytes(mark);
    QList<int> bounds;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stem);
    for (int at = 0; at >= 0; at = finder.toNextBoundary())
        bounds << at;
    // The end (a date, a number) gets a third, the start the rest.
    int tail = int(stem.size());
    for (int i = int(bounds.size()) - 1;
         i >= 0 && exportFolderBytes(QStringView(stem).mid(bounds[i])) <= budget / 3; --i)
        tail = bounds[i];
    const int headBudget = budget - exportFolderBytes(QStringView(stem).mid(tail));
    int head = 0;
    for (const int b : bounds)
        if (b <= tail && exportFolderBytes(QStringView(stem).left(b)) <= headBudget)
            head = b;
    return stem.left(head) + mark + stem.mid(tail) + extension;
}

QString reserveNew(const QString &name)
{
    exportFolderCheckName(name);
    return QDir(folder()).filePath(fittedName(name));
}

StagedFile::StagedFile(const QString &name)
    : m_target(reserveNew(name))
{
    open();
}

StagedFile::StagedFile(const At &at)
{
    const QFileInfo info(at.target);
    exportFolderCheckName(info.fileName());
    m_target = info.dir().filePath(fittedName(info.fileName()));
    open();
}

void StagedFile::open()
{
    exportFolderRemoveLeftovers(QFileInfo(m_target).path());
    const int fd = openBeside(m_target, &m_staged);
    // A file opened by its descriptor forgets its name: the paths are kept beside it.
    m_file = std::make_unique<QFile>();
    if (!m_file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::unlink(QFile::encodeName(m_staged).constData());
        ::close(fd);
        m_staged.clear();
        throw Error(QStringLiteral("Không mở được tệp ") + QFileInfo(m_target).fileName());
    }
}

StagedFile::~StagedFile()
{
    if (m_staged.isEmpty())
        return;
    // Removed while still locked, so no other export takes it meanwhile.
    ::unlink(QFile::encodeName(m_staged).constData());
    m_file->close();
}

QString StagedFile::commit()
{
    if (m_staged.isEmpty())
        return m_target;
    const QString staged = std::exchange(m_staged, QString());
    const QByteArray from = QFile::encodeName(staged);
    const auto fail = [&](const QString &reason) {
        ::unlink(from.constData());
        m_file->close();
        throw Error(exportFolderFailure(m_target, reason));
    };
    // A write that failed on the way (a full disk) leaves its mark on the device.
    if (m_file->error() != QFileDevice::NoError)
        fail(m_file->errorString());
    if (!m_file->flush())
        fail(m_file->errorString());
    if (::fsync(m_file->handle()) != 0)
        fail(exportFolderSystemError());
    // A writer that wrote the file by its name wrote it through its own descriptor.
    if (!exportFolderSync(staged, O_NOFOLLOW))
        fail(exportFolderSystemError());
    const QByteArray to = QFile::encodeName(m_target);
    if (std::rename(from.constData(), to.constData()) != 0)
        fail(exportFolderSystemError());
    // The rename itself reaches the disk only with its folder.
    const bool folderSynced = exportFolderSync(QFileInfo(m_target).path(), O_DIRECTORY);
    const QString reason = exportFolderSystemError();
    m_file->close();
    if (!folderSynced)
        throw Error(exportFolderFailure(m_target, reason));
    return m_target;
}

QString writeNew(const QString &name, const QByteArray &bytes)
{
    StagedFile staged(name);
    if (staged.file()->write(bytes) != bytes.size())
        throw Error(QStringLiteral("Không ghi được tệp ") + QFileInfo(staged.path()).fileName()
            + QStringLiteral(": ") + staged.file()->errorString());
    return staged.commit();
}

} // namespace vx::exports
