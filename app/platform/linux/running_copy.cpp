/*
 * Lets one copy run per profile folder and passes later starts on to it. An exclusive lock on a
 * file in the folder decides who runs, and its holder listens on a local socket. A later start
 * sends one request line there; the holder raises its window and answers. Both sides derive the
 * socket's name from the folder, so they must be given the same one.
 */
#include "platform/linux/running_copy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcRunning, "vx.platform.running")

namespace vx::platform {
namespace {

constexpr auto Request = "bring-forward\n";
constexpr auto Answer = "ok\n";

} // namespace

RunningCopy::RunningCopy(const QString &folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("running.lock")));
    // Close-on-exec matters here: a child process inheriting the descriptor would keep the lock
    // held after this copy has gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // No lock to be had (a folder that cannot be written): this copy runs,
        // as it would have without the check.
        qCWarning(lcRunning) << "cannot open the lock of the running copy:" << strerror(errno);
        // A valid descriptor stands in for the lock, though nothing is locked and no server
        // listens.
        m_lock = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        return;
    }
    // The kernel drops the lock when its holder dies, so a leftover file alone blocks nobody.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_lock = fd;
    qCInfo(lcRunning) << "this is the running copy of the profile";
    // The lock holder alone may take the socket's name: one left by a copy
    // that crashed goes first.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    // The option counts only if set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath()))
        qCWarning(lcRunning) << "later starts cannot reach this copy:" << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may cover several waiting connections.
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, peer, [this, peer] {
                // A partial line stays buffered until more data arrives.
                if (!peer->canReadLine())
                    return;
                // The one request there is; anything else is not answered.
                if (peer->readLine(64) != Request) {
                    peer->disconnectFromServer();
                    return;
                }
                ++m_requests;
                qCInfo(lcRunning) << "a later start asked for the window";
                if (m_window) {
                    // Only the minimized bit is cleared, so a maximized window comes back
                    // maximized.
                    m_window->setWindowState(
                        (m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
                    m_window->show();
                    m_window->raise();
                    m_window->activateWindow();
                }
                peer->write(Answer);
                peer->flush();
            });
        }
    });
}

RunningCopy::~RunningCopy()
{
    // The server closes while the lock is still held; otherwise closing could remove the socket
    // name a new holder had just taken.
    if (m_server)
        m_server->close();
    if (m_lock >= 0)
        ::close(m_lock);
}

QString RunningCopy::runningText()
{
    return QStringLiteral("VX GROUP đang chạy");
}

QString RunningCopy::socketPath() const
{
    // In the runtime folder (the configuration folder's path can pass a
    // socket name's length), named after the profile.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = m_folder;
    // Hashing the absolute path gives a relative spelling of the folder the same name; 16 hex
    // digits keep it short.
    const QByteArray profile = QCryptographicHash::hash(
        QDir(m_folder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtime).filePath(QStringLiteral("vxgroup-") + QString::fromLatin1(profile));
}

void RunningCopy::bringForwardOnRequest(QWidget *window)
{
    m_window = window;
}

// Blocks without an event loop. Each wait gets the full waitMs, so the whole call can last longer
// than that.
bool RunningCopy::handOver(int waitMs)
{
    qCWarning(lcRunning).noquote() << runningText();
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(Request);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(waitMs))
            return false;
    return socket.readLine(64) == Answer;
}

} // namespace vx::platform
