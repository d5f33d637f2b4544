/*
 * Turns end signals into an ordinary event-loop call to endProgram. The handler writes one byte
 * into a non-blocking socket pair, and a notifier on the other end reads it where normal code may
 * run. The pair and the notifier exist before the handlers are installed, so the handler has a
 * descriptor to write to.
 */
#include "core/end_signals.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/running_writes.h"

Q_LOGGING_CATEGORY(lcEndSignals, "vx.end.signals")

namespace vx {
namespace {

constexpr std::array EndSignals { SIGTERM, SIGINT, SIGHUP };

// [0] written by the handler, [1] read by the event loop.
int g_pipe[2] = { -1, -1 };

extern "C" void onEndSignal(int number)
{
    // The write may change errno, which the interrupted code might be about to read.
    const int saved = errno;
    const char byte = char(number);
    // Non-blocking: a full pipe already holds an end to read.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

void endOnSignals()
{
    if (g_pipe[0] >= 0 || !QCoreApplication::instance())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        qCWarning(lcEndSignals) << "No pipe for the end signals:" << strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    auto *notifier
        = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        ssize_t got = 0;
        int last = 0;
        // Reads until the socket is empty, so signals that arrived together cause one endProgram
        // call; the log names the last of them.
        while ((got = ::read(g_pipe[1], bytes, sizeof bytes)) > 0)
            last = bytes[got - 1];
        qCInfo(lcEndSignals) << "Signal" << last << "ends the program once its writes have ended";
        endProgram();
    });
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : EndSignals)
        ::sigaction(number, &action, nullptr);
}

} // namespace vx
