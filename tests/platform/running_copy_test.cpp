// One program at a time per user: the real program started twice on one
// profile, at once and one after the other, and after a copy was killed.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/linux/running_copy.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

// The program on a profile of its own: its configuration, data and cache
// folders under one temporary folder, on the offscreen platform.
class Program {
public:
    explicit Program(const QString &profile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), profile);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile + QStringLiteral("/run"));
        QDir().mkpath(profile + QStringLiteral("/run"));
        QFile::setPermissions(profile + QStringLiteral("/run"), QFileDevice::ReadOwner
                | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vx.platform.running=true"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void start() { m_process.start(QStringLiteral(VX_BINARY_DIR "/host/Runner"), {}); }
    QProcess &process() { return m_process; }
    // Whether it says it took the profile's lock, within 30 s.
    bool becameTheRunningCopy()
    {
        return waitUntil([&] { return output().contains(QStringLiteral("running copy of the profile")); }, 30000);
    }
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }

private:
    QProcess m_process;
    QString m_output;
};

// Whether some process holds the profile's lock. The look takes the lock
// for a moment when it is free: only while no copy is starting.
bool lockHeld(const QString &profile)
{
    const QByteArray path = QFile::encodeName(profile + QStringLiteral("/config/vxgroup/running.lock"));
    const int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool ended(QProcess &p, int ms)
{
    return waitUntil([&] { return p.state() == QProcess::NotRunning; }, ms);
}

} // namespace

TEST(RunningCopy, TwoStartsAtOnceLeaveOneCopyRunning)
{
    QTemporaryDir profile;
    Program one(profile.path()), two(profile.path());
    one.start();
    two.start();
    ASSERT_TRUE(one.process().waitForStarted() && two.process().waitForStarted());
    // One of them ends at once; the other stays.
    ASSERT_TRUE(waitUntil([&] {
        return one.process().state() == QProcess::NotRunning || two.process().state() == QProcess::NotRunning;
    }, 30000));
    Program &later = one.process().state() == QProcess::NotRunning ? one : two;
    Program &first = &later == &one ? two : one;
    EXPECT_EQ(later.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later.process().exitCode(), 0);
    EXPECT_TRUE(later.output().contains(QStringLiteral("VX GROUP đang chạy"))) << later.output().toStdString();
    EXPECT_FALSE(later.output().contains(QStringLiteral("database"), Qt::CaseInsensitive)) << later.output().toStdString();
    EXPECT_FALSE(ended(first.process(), 1000)) << first.output().toStdString();
    EXPECT_TRUE(lockHeld(profile.path()));
}

TEST(RunningCopy, ALaterStartBringsTheFirstForwardAndEnds)
{
    QTemporaryDir profile;
    Program first(profile.path());
    first.start();
    ASSERT_TRUE(first.becameTheRunningCopy())
        << first.output().toStdString();
    Program later(profile.path());
    later.start();
    ASSERT_TRUE(ended(later.process(), 30000));
    EXPECT_EQ(later.process().exitCode(), 0);
    EXPECT_TRUE(later.output().contains(QStringLiteral("VX GROUP đang chạy"))) << later.output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return first.output().contains(QStringLiteral("a later start asked for the window")); }, 10000))
        << first.output().toStdString();
    EXPECT_EQ(first.process().state(), QProcess::Running);
    // It ended before it opened anything of the profile's.
    EXPECT_FALSE(later.output().contains(QStringLiteral("atabase"))) << later.output().toStdString();
}

// A copy killed outright leaves no lock behind: the next start runs.
TEST(RunningCopy, AKilledCopyLeavesTheLockToTheNextStart)
{
    QTemporaryDir profile;
    {
        Program killed(profile.path());
        killed.start();
        ASSERT_TRUE(killed.becameTheRunningCopy())
            << killed.output().toStdString();
        ::kill(pid_t(killed.process().processId()), SIGKILL);
        ASSERT_TRUE(ended(killed.process(), 10000));
    }
    EXPECT_FALSE(lockHeld(profile.path()));
    Program next(profile.path());
    next.start();
    ASSERT_TRUE(next.becameTheRunningCopy())
        << next.output().toStdString();
    EXPECT_TRUE(lockHeld(profile.path()));
    EXPECT_FALSE(ended(next.process(), 1000)) << next.output().toStdString();
    EXPECT_FALSE(next.output().contains(QStringLiteral("VX GROUP đang chạy")));
}

// In one process: the lock is one per folder, and a later copy's request
// reaches the first.
TEST(RunningCopy, TheLockIsOnePerProfile)
{
    QTemporaryDir a, b;
    vx::platform::RunningCopy first(a.path());
    ASSERT_TRUE(first.isFirst());
    EXPECT_TRUE(vx::platform::RunningCopy(b.path()).isFirst());
    // flock locks belong to the open file: a second open in this process is
    // refused as another process's would be.
    vx::platform::RunningCopy second(a.path());
    EXPECT_FALSE(second.isFirst());
}
