#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx::test {

// A private X server for the checks that need a real window system: it picks
// a free display itself (-displayfd), so parallel runs never collide.
class XvfbServer final {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // ":N", or empty when the server did not come up (see error()).
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_process;
    QString m_display;
    QString m_error;
};

struct ChildResult {
    int exitCode = -1;
    QString output; // stdout and stderr
};

// Runs one test case of this executable again, alone in a process of its own
// (fresh singletons, its own platform), with `extra` added to the
// environment. `display` given: on that X server through the xcb platform.
// `wrapper` given (a program and its arguments, strace say): the child runs
// under it.
ChildResult runTestInChild(const QString &testName, const QProcessEnvironment &extra = {},
    const QString &display = {}, int timeoutMs = 100000, // under the test case's 120 s
    const QStringList &wrapper = {});

// As runTestInChild, and once the child has written `readyLine` to its
// output, sends it `signalNumber` (kill(2)): a real signal from another
// process, so that a child without a handler dies of it (exitCode -1).
ChildResult runTestInChildSignalled(const QString &testName, int signalNumber,
    const QByteArray &readyLine, const QProcessEnvironment &extra = {}, int timeoutMs = 100000);

// True when a file whose name holds `name` ("libQt6Charts") is mapped into
// this process: a library the process has loaded.
bool isMapped(const char *name);

// In the child: tells the parent of runTestInChildSignalled that it may send
// its signal now.
void tellParentReady(const QByteArray &readyLine);

// Inside runTestInChild's process; the child cases skip everywhere else.
bool inChildRun();
// A value the parent handed to the child.
QString childValue(const char *name);

// Caps this process's address space, so that a reader that would take the
// machine's memory fails with std::bad_alloc instead: for the child cases of
// the bounded-memory checks. Does nothing under AddressSanitizer, which
// reserves far more address space than it uses.
void limitAddressSpace(qint64 bytes);

} // namespace vx::test
