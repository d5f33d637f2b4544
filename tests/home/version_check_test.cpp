/*
 * Runs checkAppVersion() against the fixture's backend and a package-information facility with a
 * chosen version, then checks the dialog it shows or that it ends without one. A test sets the
 * installed version with install() and the published text with publish(), then calls start(),
 * which keeps the running coroutine in task and hands back the dialog. That coroutine ends only
 * after its dialog has gone, so a test that starts another check first closes the dialog and waits
 * for the task. The time-out tests shorten the delays, and the last test calls the comparison
 * functions directly.
 */
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

#include "core/clock.h"
#include "home_fixture.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "shell/version_check.h"

using namespace vx::test;
using vx::platform::Registry;

namespace {

// Each test begins signed in to nothing in particular, with an empty home page, so the only dialog
// that can be on top is the one the check opens.
class VersionTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        showHome(new QWidget);
    }

    // Loops call this once per case and count on the newer registration taking the place of the
    // earlier one under the same channel.
    void install(const QString &version)
    {
        Registry::instance().add(vx::platform::channel::PackageInfo,
                                 std::make_shared<FixedPackageInfo>(version));
    }
    // The body is served exactly as given, so surrounding blanks, HTML or an error status reach
    // the code under test. With a gate the reply is held back; the default null gate is passed on
    // too.
    void publish(const QByteArray &body, int status = 200,
        std::shared_ptr<ReplyGate> heldBy = nullptr)
    {
        backend.on("GET", "/web/api/document/versiondesktop.txt", Reply::text(body, status).heldBy(heldBy));
    }

    // Starts the check; gives the dialog it shows, or nullptr once it ended without one.
    VersionDialog *start()
    {
        // Replaces the task of an earlier start(), which is why callers that loop wait for
        // isReady() before coming back here.
        task.emplace(checkAppVersion());
        // Waits for either outcome. Watching for a dialog alone would run into the wait's limit
        // whenever the check rightly shows none.
        waitUntil([&] { return nav->dialogCount() > 0 || task->isReady(); });
        // A top route that is some other kind of widget also gives nullptr, because of the cast.
        return nav->dialogCount() ? qobject_cast<VersionDialog *>(nav->widgetOf(nav->topRoute())) : nullptr;
    }

    static QString text(QWidget *dialog, const char *name)
    {
        // A label that is not there reads as an empty string, so the caller's comparison fails
        // with a message instead of a crash.
        auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    static QStringList buttons(QWidget *dialog)
    {
        QStringList out;
        // Callers compare the list as a whole, so the order of the buttons counts as well as their
        // captions.
        for (auto *b : dialog->findChildren<QPushButton *>())
            out << b->text();
        return out;
    }

    // Empty until the first start(); polled with isReady() to tell a check still waiting on its
    // dialog from one that has ended.
    std::optional<QCoro::Task<>> task;
};

// The button set tells the kinds of dialog apart: all three for an optional update, only the
// closing one when there is nothing to install or nothing known, and only the installers when the
// update is forced.
const QStringList Both{"Tải bản macOS", "Tải bản Windows", "Đóng"};
const QStringList CloseOnly{"Đóng"};
const QStringList Installers{"Tải bản macOS", "Tải bản Windows"};

} // namespace

TEST_F(VersionTest, ComparisonCases)
{
    // For a case without a dialog, status and buttons stay empty and are not read. The rows mark
    // the edge of a forced update: against 1.0.10, version 1.0.5 is five behind and may wait,
    // 1.0.4 is six behind and may not. The second number behaves alike with 1.3.9 and 1.2.9
    // against 1.8.0, while one step in the first number is enough.
    struct Case {
        QString installed, published;
        bool dialog;
        QString status;
        QStringList buttons;
    } cases[] = {
        {"1.0.5", "1.0.5", true, "Ứng dụng đã là phiên bản mới nhất.", CloseOnly},
        {"1.0.6", "1.0.5", false, {}, {}},
        {"1.10.0", "1.9.9", false, {}, {}},
        {"1.0.5", "1.0.10", true, "Cần cập nhật phiên bản mới!", Both},
        {"1.0.4", "1.0.10", true, "Phiên bản quá cũ! Cần cập nhật ngay!", Installers},
        {"1.2.9", "1.8.0", true, "Phiên bản quá cũ! Cần cập nhật ngay!", Installers},
        {"1.3.9", "1.8.0", true, "Cần cập nhật phiên bản mới!", Both},
        {"1.9.9", "2.0.0", true, "Phiên bản quá cũ! Cần cập nhật ngay!", Installers},
        {"1.0.5", "1.0.5.1", true, "Cần cập nhật phiên bản mới!", Both},
        // Numerically equal, textually not: the dialog still asks for the update.
        {"1.2.0", "1.2", true, "Cần cập nhật phiên bản mới!", Both},
        {"1.2.0", "  1.2.0\n", true, "Ứng dụng đã là phiên bản mới nhất.", CloseOnly},
        // An installed version that is no number: compared as neither newer nor forced.
        {"1.x.0", "1.0.5", true, "Cần cập nhật phiên bản mới!", Both},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString(c.installed + " vs " + c.published).toStdString());
        install(c.installed);
        publish(c.published.toUtf8());
        VersionDialog *dialog = start();
        EXPECT_EQ(dialog != nullptr, c.dialog);
        if (!dialog) {
            // start() also gives nullptr when its wait runs out, so this tells a check that ended
            // from one that hangs.
            EXPECT_TRUE(task->isReady());
            continue;
        }
        EXPECT_EQ(dialog->windowTitle(), "Thông tin phiên bản");
        EXPECT_EQ(text(dialog, "currentVersion"), "Phiên bản hiện tại: " + c.installed);
        // The published text is shown without its surrounding blanks: "  1.2.0\n" appears as
        // 1.2.0.
        EXPECT_EQ(text(dialog, "serverVersion"), "Phiên bản mới nhất: " + c.published.trimmed());
        EXPECT_EQ(text(dialog, "versionStatus"), c.status);
        // The status on one line, not broken over two.
        if (auto *status = dialog->findChild<QLabel *>("versionStatus")) {
            // Lets the layout settle first, so that width() below is the label's real width.
            QCoreApplication::processEvents();
            // A label that wraps is taller at its own width than at 4000 pixels; equal heights
            // mean the text fits on one line.
            EXPECT_EQ(status->heightForWidth(status->width()), status->heightForWidth(4000));
        }
        EXPECT_EQ(buttons(dialog), c.buttons);
        // A forced case is recognised by its missing closing button, which keeps the table free of
        // another column.
        const bool forced = !c.buttons.contains("Đóng");
        EXPECT_EQ(dialog->findChild<QLabel *>("forcedNotice") != nullptr, forced);
        if (forced) {
            EXPECT_EQ(text(dialog, "forcedNotice"),
                      "Phiên bản của bạn quá cũ. Vui lòng cập nhật để tiếp tục sử dụng ứng dụng.");
        }
        // Leave the dialog without going through its own refusal.
        dialog->done(0);
        // The next round replaces the task, so this one has to be finished first.
        EXPECT_TRUE(waitUntil([&] { return task->isReady(); }));
    }
}

TEST_F(VersionTest, WithoutAPublishedVersionTheDialogSaysSoAndOffersOnlyClose)
{
    // Each row is an answer that yields no version, either by its status or by a body that is not
    // purely numbers and dots. The 500 row carries a well-formed 1.0.9, so the status alone must
    // rule it out.
    struct Case {
        const char *what;
        QByteArray body;
        int status;
    } cases[] = {
        {"missing", "Not found", 404},
        {"server error", "1.0.9", 500},
        // An error page or anything else served with 200 is no version.
        {"html", "<html><body>Maintenance</body></html>", 200},
        {"empty", "", 200},
        {"build number", "1.0.9+12", 200},
        {"letters", "v1.0.9", 200},
    };
    install("1.0.5");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        publish(c.body, c.status);
        VersionDialog *dialog = start();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(text(dialog, "serverVersion"), "Phiên bản mới nhất: Unknown");
        EXPECT_EQ(text(dialog, "versionStatus"), "Không thể kiểm tra phiên bản mới nhất.");
        EXPECT_EQ(buttons(dialog), CloseOnly);
        // Uses the button itself rather than done(), so the ordinary way out is covered: the task
        // ends and no dialog remains.
        QTest::mouseClick(dialog->findChild<QPushButton *>("closeButton"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return task->isReady(); }));
        EXPECT_EQ(nav->dialogCount(), 0);
    }
}

TEST_F(VersionTest, AVersionFileArrivingAfterTheTimeOutCountsAsNotFetched)
{
    // Five seconds become 100 ms; the answer comes only long after that.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(50));
    install("1.0.5");
    publish("1.0.9", 200, ReplyGate::late());
    VersionDialog *dialog = start();
    ASSERT_NE(dialog, nullptr);
    // The held body is a valid, newer version. Showing Unknown proves the dialog did not wait for
    // it.
    EXPECT_EQ(text(dialog, "serverVersion"), "Phiên bản mới nhất: Unknown");
    EXPECT_EQ(text(dialog, "versionStatus"), "Không thể kiểm tra phiên bản mới nhất.");
    EXPECT_EQ(buttons(dialog), CloseOnly);
    dialog->done(0);
}

// Bytes that keep coming, slowly: no stall ever lasts the time-out, the whole
// answer takes longer than it.
TEST_F(VersionTest, TheTimeOutCountsTheWholeAnswerNotTheLongestPause)
{
    // A bare socket server stands in for the backend here because the answer has to leave one byte
    // at a time.
    QTcpServer trickle;
    ASSERT_TRUE(trickle.listen(QHostAddress::LocalHost));
    QObject::connect(&trickle, &QTcpServer::newConnection, &trickle, [&trickle] {
        QTcpSocket *socket = trickle.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 20\r\n\r\n");
            // Parented to the socket, so the timer cannot outlive the connection it writes to.
            auto *timer = new QTimer(socket);
            // Shared so that the count survives this handler's return and lasts as long as the
            // timer's callback.
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent] {
                // Sends the bytes at index 0 to 19, matching the announced length of 20. The
                // blanks after 1.0.9 only stretch the transfer; a complete answer would still be a
                // valid version once trimmed.
                socket->write(QByteArray(1, "1.0.9               "[(*sent)++]));
                // Pushes each byte out by itself; bytes gathered in the buffer would spoil the
                // even spacing.
                socket->flush();
                if (*sent == 20)
                    timer->stop();
            });
            timer->start(15);
        });
    });
    // Five seconds become 100 ms; the twenty bytes take 300 ms, 15 ms apart.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(50));
    // The port is known only after listen(), so the settings come this late. Only the web host
    // moves; storage stays on the fixture's backend.
    useSettings(
        QJsonObject { { "web_host_url", QString("http://127.0.0.1:%1").arg(trickle.serverPort()) },
            { "storage_url", QString(backend.baseUrl() + "/bucket/") } });
    install("1.0.5");
    VersionDialog *dialog = start();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "serverVersion"), "Phiên bản mới nhất: Unknown");
    EXPECT_EQ(text(dialog, "versionStatus"), "Không thể kiểm tra phiên bản mới nhất.");
    dialog->done(0);
}

TEST_F(VersionTest, AnUnreachableWebHostGivesTheUnknownForm)
{
    // Here no answer comes at all, and the check must end in the same dialog as for an error
    // status, without an exception reaching the test.
    useSettings(QJsonObject{{"web_host_url", "http://127.0.0.1:9"},
                            {"storage_url", QString(backend.baseUrl() + "/bucket/")}});
    install("1.0.5");
    VersionDialog *dialog = start();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "versionStatus"), "Không thể kiểm tra phiên bản mới nhất.");
    dialog->done(0);
}

TEST_F(VersionTest, AForcedDialogRefusesEscapeOutsideClicksAndClosing)
{
    install("1.0.4");
    publish("1.0.10");
    // Held by QPointer so that a dialog destroyed by one of the attempts below shows up as null
    // instead of a dangling pointer.
    QPointer<VersionDialog> dialog = start();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isDismissible());
    ASSERT_NE(dialog->barrier(), nullptr);

    QTest::keyClick(dialog, Qt::Key_Escape);
    // A point near the barrier's corner, away from the dialog itself.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    dialog->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(nav->dialogCount(), 1);

    // An installer button opens its address and the dialog stays.
    QTest::mouseClick(dialog->findChild<QPushButton *>("downloadWindows"), Qt::LeftButton);
    // Stops the test here if nothing was launched, since the next lines read element 0.
    ASSERT_EQ(urls().launched.size(), 1);
    EXPECT_EQ(urls().launched[0].toString(), backend.baseUrl() + "/bucket/DocumentApp/VXGROUPwin.zip");
    EXPECT_EQ(urls().modes[0], vx::platform::UrlLauncher::Mode::ExternalApplication);
    EXPECT_TRUE(dialog->isVisible());
    // Opening an installer does not answer a forced dialog, so the check is still waiting on it.
    EXPECT_FALSE(task->isReady());
    dialog->done(0);
}

TEST_F(VersionTest, AnOrdinaryDialogClosesOnEscapeOnAnOutsideClickAndAfterADownload)
{
    install("1.0.5");
    publish("1.0.9");
    // The rounds are Escape, a click outside and a download. Four steps behind, 1.0.5 against
    // 1.0.9, is still an optional update.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        QPointer<VersionDialog> dialog = start();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isDismissible());
        if (way == 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (way == 1)
            QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>("downloadMac"), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return task->isReady(); }));
        EXPECT_EQ(nav->dialogCount(), 0);
    }
    // One launch over three rounds: only the download opened an address.
    ASSERT_EQ(urls().launched.size(), 1);
    EXPECT_EQ(urls().launched[0].toString(), backend.baseUrl() + "/bucket/DocumentApp/VXGROUPmac.zip");

    // A launcher that cannot open the address: the dialog closes all the same.
    urls().succeed = false;
    QPointer<VersionDialog> dialog = start();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton *>("downloadMac"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return task->isReady(); }));
}

TEST_F(VersionTest, WithoutPackageInformationOrNavigatorThereIsNoDialog)
{
    // A version is on offer, so the zero requests below show that the check gave up before asking,
    // not that the answer was missing.
    publish("1.0.9");
    Registry::instance().add(vx::platform::channel::PackageInfo,
                             std::make_shared<vx::platform::UnavailableFacility>("none"));
    EXPECT_EQ(start(), nullptr);
    EXPECT_EQ(backend.requestsTo("/web/.*").size(), 0);

    install("1.0.5");
    // Only the global root is cleared. The fixture's nav still exists, so its dialog count can be
    // read afterwards.
    vx::Navigator::setRoot(nullptr);
    task.emplace(checkAppVersion());
    EXPECT_TRUE(waitUntil([&] { return task->isReady(); }));
    EXPECT_EQ(nav->dialogCount(), 0);
    // Put back so that whatever runs after this test finds the root navigator again.
    vx::Navigator::setRoot(nav);
}

TEST_F(VersionTest, CompareTable)
{
    using vx::version::compare;
    // No row has both flags. Both false covers equal versions, a small lag, and a difference only
    // in a fourth part; "1" equals "1.0.0" because missing parts count as zero.
    struct Case {
        const char *a, *b;
        bool newer, forced;
    } cases[] = {
        {"1.0.5", "1.0.5", false, false}, {"1.0.6", "1.0.5", true, false},
        {"1.10.0", "1.9.9", true, false}, {"1.0.5", "1.0.10", false, false},
        {"1.0.4", "1.0.10", false, true}, {"1.2.9", "1.8.0", false, true},
        {"1.3.9", "1.8.0", false, false}, {"1.9.9", "2.0.0", false, true},
        {"1.0.5", "1.0.5.1", false, false}, {"1", "1.0.0", false, false},
        {"2.0.0", "1.99.99", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto r = compare(c.a, c.b);
        EXPECT_EQ(r.newer, c.newer);
        EXPECT_EQ(r.forced, c.forced);
    }
    // The comparison throws on a part that is no number or is empty, so a caller has to handle the
    // error; the dialog case with 1.x.0 above expects an optional update.
    EXPECT_THROW(compare("1.a.0", "1.0.0"), vx::FormatError);
    EXPECT_THROW(compare("1.0.0", "1..0"), vx::FormatError);
    EXPECT_FALSE(vx::version::isDottedVersion("1.0.-1"));
    EXPECT_TRUE(vx::version::isDottedVersion("10.20.30.40"));
}
