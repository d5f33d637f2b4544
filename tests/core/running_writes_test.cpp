// The program's end and its running writes: a write begun after the end has
// taken the program is refused, one begun while the end waits is waited for,
// and the end signals go through the window's own close.
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QWindow>
#include <csignal>
#include <optional>

#include "core/end_signals.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/running_writes.h"
#include "support/child_run.h"
#include "support/fake_backend.h"
#include "support/program_end.h"
#include "support/test_env.h"

using namespace vx::test;

namespace {

// Lets every turn queued so far (and the waiters they wake) run: a marker
// queued now runs after them.
void runQueuedTurns()
{
    for (int i = 0; i < 2; ++i) {
        bool reached = false;
        QMetaObject::invokeMethod(
            qApp, [&] { reached = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(waitUntil([&] { return reached; }));
    }
}

class RunningWritesTest : public AppTest {
protected:
    void TearDown() override
    {
        vx::stopEnding();
        vx::http::resetConnections();
        AppTest::TearDown();
    }
    FakeBackend backend;
};

// A write that begins after the last one has ended but before the waiter's
// turn (a timer's work, a queued send) is waited for as well.
TEST_F(RunningWritesTest, AWriteBegunBeforeTheWaitersTurnIsWaitedFor)
{
    std::optional<vx::RunningWrite> first(std::in_place);
    int woken = 0;
    int runningWhenWoken = -1;
    vx::afterRunningWrites(qApp, [&] {
        ++woken;
        runningWhenWoken = vx::runningWrites();
    });
    first.reset();
    std::optional<vx::RunningWrite> second(std::in_place);
    runQueuedTurns();
    EXPECT_EQ(woken, 0) << "woken while a write was under way";
    second.reset();
    ASSERT_TRUE(waitUntil([&] { return woken > 0; }));
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(runningWhenWoken, 0);
}

// Once the program is ending: a write still under way finishes (its later
// requests go out), and so does one begun meanwhile; once none runs, no
// write begins: neither a token nor a request that writes, and nothing
// reaches the backend. The end called off, writes begin again.
TEST_F(RunningWritesTest, OnceTheEndHasComeNoWriteBegins)
{
    backend.on("POST", "/ghi", Reply::json("{}"));
    const QUrl url(backend.baseUrl() + "/ghi");
    std::optional<vx::RunningWrite> running(std::in_place);
    vx::showEnding();
    EXPECT_TRUE(vx::isEnding());
    // The running write's next request, and a write that joins it.
    EXPECT_EQ(await(vx::http::post(url, QByteArray("1"))).status, 200);
    std::optional<vx::RunningWrite> joined(std::in_place);
    EXPECT_EQ(vx::runningWrites(), 2);
    joined.reset();
    running.reset();

    EXPECT_THROW(vx::RunningWrite(), vx::WritesClosed);
    EXPECT_THROW(await(vx::http::post(url, QByteArray("2"))), vx::WritesClosed);
    vx::http::Request put;
    put.method = "PUT";
    put.url = url;
    put.body = QByteArray("3");
    EXPECT_THROW(await(vx::http::send(put)), vx::WritesClosed);
    // Reads go on: the end waits for writes only.
    backend.on("GET", "/doc", Reply::json("{}"));
    EXPECT_EQ(await(vx::http::get(QUrl(backend.baseUrl() + "/doc"))).status, 200);
    EXPECT_EQ(vx::runningWrites(), 0);
    ASSERT_EQ(backend.requestsTo("/ghi").size(), 1);
    EXPECT_EQ(backend.requestsTo("/ghi")[0].body, "1");

    vx::stopEnding();
    EXPECT_FALSE(vx::isEnding());
    EXPECT_EQ(await(vx::http::post(url, QByteArray("4"))).status, 200);
    EXPECT_EQ(backend.requestsTo("/ghi").size(), 2);
}

// The window's close while a write runs and the write ends: the close is
// held until no write is left, then the window goes, the program's other
// windows with it, and the end lets no new write begin in between.
TEST_F(RunningWritesTest, TheCloseLetsNoWriteBeginAfterTheLastOneEnded)
{
    window().resize(600, 400);
    window().show();
    vx::closeAfterRunningWrites(&window());
    std::optional<vx::RunningWrite> running(std::in_place);
    requestWindowClose(&window());
    ASSERT_TRUE(window().isVisible());
    ASSERT_NE(endingNotice(&window()), nullptr);
    running.reset();
    // What a location update or a timer would start in the same turn.
    EXPECT_THROW(vx::RunningWrite(), vx::WritesClosed);
    EXPECT_TRUE(waitUntil([&] { return !window().isVisible(); }));
    EXPECT_EQ(vx::runningWrites(), 0);
    // Shown again (as the tests do), the window works as before.
    EXPECT_FALSE(vx::isEnding());
    EXPECT_NO_THROW(vx::RunningWrite());
}

// A dialog that opens once the end has begun (a write's answer) stays off
// screen; the end called off (a sign-out that failed), it comes on screen
// after all, and the window works again.
TEST_F(RunningWritesTest, ADialogOpenedDuringTheEndComesOnScreenOnlyIfTheEndIsCalledOff)
{
    window().resize(600, 400);
    window().show();
    vx::closeAfterRunningWrites(&window());
    std::optional<vx::RunningWrite> running(std::in_place);
    vx::showEnding();
    ASSERT_NE(endingNotice(&window()), nullptr);
    auto *dialog = new QDialog(&window());
    dialog->resize(200, 100);
    dialog->open();
    runQueuedTurns();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->windowHandle() && dialog->windowHandle()->isExposed());
    running.reset();
    vx::stopEnding();
    EXPECT_EQ(endingNotice(&window()), nullptr);
    EXPECT_TRUE(
        waitUntil([&] { return dialog->windowHandle() && dialog->windowHandle()->isExposed(); }));
    EXPECT_TRUE(dialog->isVisible());
    delete dialog;
}

// The end signals, each sent by the parent process to a child that runs a
// window with a write under way: the child does not die of it; its window
// shows that it is saving and stays until the write has ended, then it
// closes by itself and the program's event loop ends.
class EndSignalsChild : public AppTest {
protected:
    void SetUp() override
    {
        if (!inChildRun())
            GTEST_SKIP() << "runs in a child process the parent signals";
        AppTest::SetUp();
    }
};

TEST_F(EndSignalsChild, ASignalEndsTheProgramOnceTheWriteHasEnded)
{
    QApplication::setQuitOnLastWindowClosed(true);
    window().resize(600, 400);
    window().show();
    vx::closeAfterRunningWrites(&window());
    vx::endOnSignals();
    auto running = std::make_shared<std::optional<vx::RunningWrite>>(std::in_place);
    tellParentReady("ready for the signal");
    ASSERT_TRUE(waitUntil([&] { return endingNotice(&window()) != nullptr; }, 30000))
        << "the signal did not begin the end";
    EXPECT_TRUE(window().isVisible()) << "the window went while the write was under way";
    QTimer::singleShot(0, qApp, [running] { running->reset(); });
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(7); });
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0) << "the program did not end after the write";
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(vx::runningWrites(), 0);
}

class EndSignals : public ::testing::TestWithParam<int> { };

TEST_P(EndSignals, EndAsTheCloseButtonDoes)
{
    const ChildResult r = runTestInChildSignalled(
        QStringLiteral("EndSignalsChild.ASignalEndsTheProgramOnceTheWriteHasEnded"), GetParam(),
        "ready for the signal");
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, EndSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const ::testing::TestParamInfo<int> &info) {
        return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
    });

} // namespace
