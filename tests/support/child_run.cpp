/*
 * Starts other processes for tests: a private X server, and this same test executable again with a
 * filter for one test case. Both child runners copy the system environment, add the caller's
 * variables and set VX_CHILD_RUN, which inChildRun() looks for on the other side. They reduce the
 * run to an exit code and the merged output, and take gtest's OK line as proof that a test ran and
 * passed. The signalled variant first waits for the line that the child prints through
 * tellParentReady().
 */
#include "support/child_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace vx::test {

XvfbServer::XvfbServer()
{
    m_process.setProgram(QStringLiteral("Xvfb"));
    // The display number is written to descriptor 1 once the server listens.
    m_process.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"),
        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x900x24"),
        QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_process.errorString();
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(30000);
    // The number may arrive in pieces, so output is gathered until the newline: "1" alone could be
    // the first half of "12". The short waits let the loop notice a server that has exited or the
    // 30 s limit.
    while (
        !out.contains('\n') && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    // Empty output fails the conversion too, so a server that exited or stayed silent leaves
    // m_display empty and its stderr in m_error.
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display: ")
            + QString::fromLocal8Bit(m_process.readAllStandardError());
        return;
    }
    m_display = QStringLiteral(":%1").arg(number);
}

XvfbServer::~XvfbServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

ChildResult runTestInChild(const QString &testName, const QProcessEnvironment &extra,
    const QString &display, int timeoutMs, const QStringList &wrapper)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Later inserts win: `extra` overrides inherited variables, while VX_CHILD_RUN and the display
    // settings below override `extra`.
    env.insert(extra);
    env.insert(QStringLiteral("VX_CHILD_RUN"), QStringLiteral("1"));
    if (!display.isEmpty()) {
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args { QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName };
    QString program = args.takeFirst();
    if (!wrapper.isEmpty()) {
        // With the wrapper { "strace", "-f" }, strace becomes the program and its arguments are
        // "-f", this executable, then the filter.
        args = wrapper.mid(1) + QStringList { program } + args;
        program = wrapper.first();
    }
    child.start(program, args);
    ChildResult result;
    if (!child.waitForStarted(10000)) {
        result.output = child.errorString();
        return result;
    }
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished(5000);
        // exitCode keeps its default of -1 here, and whatever the child printed before the kill is
        // kept for the failure message.
        result.output = QString::fromLocal8Bit(child.readAll())
            + QStringLiteral("\n(killed: no end in time)");
        return result;
    }
    result.output = QString::fromLocal8Bit(child.readAll());
    // A child that dies of a signal gives -1. Below, 0 without an OK line becomes -2, which also
    // covers a skipped test; a failing test keeps its own code.
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    // A filter that matched nothing also ends with 0.
    if (!result.output.contains(QStringLiteral("[       OK ] ")))
        result.exitCode = result.exitCode == 0 ? -2 : result.exitCode;
    return result;
}

ChildResult runTestInChildSignalled(const QString &testName, int signalNumber,
    const QByteArray &readyLine, const QProcessEnvironment &extra, int timeoutMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    env.insert(QStringLiteral("VX_CHILD_RUN"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=") + testName });
    ChildResult result;
    if (!child.waitForStarted(10000)) {
        result.output = child.errorString();
        return result;
    }
    QByteArray out;
    // One deadline covers both the wait for the ready line and the wait for the end: ready after
    // 30 s of 100 s leaves 70 s to finish.
    QDeadlineTimer deadline(timeoutMs);
    while (!out.contains(readyLine) && !deadline.hasExpired() && child.state() == QProcess::Running) {
        child.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
        out += child.readAll();
    }
    if (out.contains(readyLine))
        ::kill(pid_t(child.processId()), signalNumber);
    if (!child.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
        child.kill();
        child.waitForFinished(5000);
        result.output = QString::fromLocal8Bit(out + child.readAll())
            + QStringLiteral("\n(killed: no end in time)");
        return result;
    }
    result.output = QString::fromLocal8Bit(out + child.readAll());
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    if (!result.output.contains(QStringLiteral("[       OK ] ")))
        result.exitCode = result.exitCode == 0 ? -2 : result.exitCode;
    return result;
}

void tellParentReady(const QByteArray &readyLine)
{
    const QByteArray line = readyLine + '\n';
    std::fputs(line.constData(), stdout);
    // Standard output is fully buffered on a pipe, so without the flush the parent would not see
    // the line while the child waits for its signal.
    std::fflush(stdout);
}

bool inChildRun()
{
    return qEnvironmentVariableIsSet("VX_CHILD_RUN");
}

QString childValue(const char *name)
{
    return qEnvironmentVariable(name);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_TEST_UNDER_ASAN 1
#endif
#endif

void limitAddressSpace(qint64 bytes)
{
#ifdef VX_TEST_UNDER_ASAN
    (void)bytes;
#else
    // The hard limit is lowered along with the soft one, and an unprivileged process cannot raise
    // it again, so the cap lasts for the rest of the process.
    const rlimit limit { rlim_t(bytes), rlim_t(bytes) };
    setrlimit(RLIMIT_AS, &limit);
#endif
}

bool isMapped(const char *name)
{
    // The search is a plain substring match over the whole map, directories in the paths included.
    // If the map cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

} // namespace vx::test
