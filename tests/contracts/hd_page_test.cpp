// The contracts page: who it downloads for, the nine steps on the panel, what
// a failure shows, the skip and the hand-over to the dashboard.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "contracts/hd_dashboard.h"
#include "contracts/hd_page.h"
#include "contracts_fixture.h"
#include "data/models/contract_costs_models.h"
#include "support/black_edges.h"
#include "support/held_delay.h"
#include "ui/page_header.h"
#include "ui/sync_steps_panel.h"

namespace vx::test {
namespace {

// The path words of steps two to nine, in the order the run asks for them; step one asks /hdrole
// and is listed separately. The order matters because one test builds its expected request list
// from this array.
const char *const PageStepWords[] = { "hdhopdong", "hdvattu", "hddinhky", "hdletettc", "hdphucap",
    "hdngoaigiao", "hdmaymoc", "hdluong" };

// Prepares a run in which all nine steps succeed for quanly2. A test changes the outcome by
// registering another reply for the same path before it opens the page; the later registration
// wins.
class HDPageTest : public ContractScreensTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use the preferences and the backend it
        // provides.
        ContractScreensTest::SetUp();
        prefs().setString(QStringLiteral("current_user"),
            QStringLiteral(R"({"username":"quanly2","name":"Quản lý 2"})"));
        backend.on("GET", "/hdrole/quanly2",
            Reply::json(
                R"({"role":"Manager","currentPeriod":"2024-05-01","nextPeriod":"2024-06-01"})"));
        // Two rows per step let a test tell a fresh download (2 records) from a table it seeded
        // itself with one row.
        for (const char *word : PageStepWords)
            backend.on("GET", QStringLiteral("/%1/quanly2").arg(QLatin1String(word)),
                Reply::json(R"([{"uid":"a"},{"uid":"b"}])"));
    }

    // Pushing the page is enough to start the download; no test has to press the start button. A
    // run that finished inside push() would go uncounted, since the signal is connected
    // afterwards.
    HDPage *openPage()
    {
        showHome();
        // A new recorder for each page, in place before the push, so messages from the start of
        // the run are caught and older ones are not.
        snacks = std::make_unique<SnackRecorder>(nav);
        page = new HDPage;
        nav->push(page);
        QObject::connect(page, &HDPage::runFinished, [this] { ++finishedRuns; });
        return page;
    }
    // Waits for a total since the counter was last zero, not for further runs. It also returns
    // true when the page has been deleted, so the caller must know the page is still there before
    // using it.
    bool waitForRuns(int runs)
    {
        return waitUntil([&] { return finishedRuns >= runs || !page; });
    }
    // The requested paths in the backend's order, so comparing whole lists checks the sequence and
    // rules out extra requests as well.
    QStringList paths() const
    {
        QStringList out;
        for (const RecordedRequest &r : backend.requests())
            out << r.path;
        return out;
    }
    // Null while anything else is on top, which lets tests poll it to learn that the hand-over has
    // happened.
    HDDashboard *dashboard() const { return qobject_cast<HDDashboard *>(top()); }

    // Becomes null by itself when the page is deleted; several tests use that to prove the page is
    // gone.
    QPointer<HDPage> page;
    std::unique_ptr<SnackRecorder> snacks;
    // openPage() does not reset it, so a test that opens several pages has to set it to zero
    // itself.
    int finishedRuns = 0;
};

TEST(HDPageUserName, TheStoredSessionNamesTheUser)
{
    using vx::contracts::usernameOfStoredSession;
    // Pairs of stored text and expected name. An object lacking the username key gives an empty
    // name, while a username that is not a string, or text that is not an object, comes back
    // whole. Empty and absent text both give no value at all.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        { QStringLiteral(R"({"username":"quanly2","name":"X"})"), QStringLiteral("quanly2") },
        { QStringLiteral("quanly2"), QStringLiteral("quanly2") }, // a plain name
        { QStringLiteral(R"({"name":"X"})"), QStringLiteral("") },
        { QStringLiteral(R"({"username":5})"), QStringLiteral(R"({"username":5})") },
        { QStringLiteral(R"({"username":null})"), QStringLiteral(R"({"username":null})") },
        { QStringLiteral("[1,2]"), QStringLiteral("[1,2]") },
        { QStringLiteral(""), std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto &[stored, name] : cases)
        EXPECT_EQ(usernameOfStoredSession(stored), name)
            << stored.value_or("<absent>").toStdString();
}

// First calls the lookup directly with four kinds of reply, then lets a whole run use it.
TEST_F(HDPageTest, WithoutASessionTheBackendNamesTheUserOrNobody)
{
    // With the stored session from SetUp in place the page would have a name already and this
    // lookup would not be tested.
    prefs().remove(QStringLiteral("current_user"));
    const struct {
        const char *name;
        Reply reply;
        QString username;
    } cases[] = {
        { "a name", Reply::json(R"({"username":"quanly2"})"), "quanly2" },
        { "no name", Reply::json(R"({"name":"x"})"), "" },
        { "a status", Reply::json(R"({"username":"quanly2"})", 500), "" },
        { "not JSON", Reply::text("<html>"), "" },
    };
    showHome();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/current-user", c.reply);
        auto *p = new HDPage;
        // Deleting through the guard stays harmless if the page has already gone, because deleting
        // null does nothing.
        QPointer<HDPage> guard(p);
        run(p->_loadUsername());
        EXPECT_EQ(p->username(), c.username);
        delete guard.data();
    }
    // Copied out before the run below adds requests of its own.
    const RecordedRequest sent = backend.requests().first();
    EXPECT_EQ(sent.requestLine, "GET /current-user HTTP/1.1");
    EXPECT_FALSE(sent.hasHeader("Authorization"));

    // The run downloads for the name the backend gave.
    backend.on("GET", "/current-user", Reply::json(R"({"username":"tu5"})"));
    // A role reply with no periods, together with empty lists for the other steps, still counts as
    // a complete run and reaches the dashboard.
    backend.on("GET", "/hdrole/tu5", Reply::json(R"({"role":"Admin"})"));
    for (const char *word : PageStepWords)
        backend.on("GET", QStringLiteral("/%1/tu5").arg(QLatin1String(word)), Reply::json("[]"));
    openPage();
    ASSERT_TRUE(waitUntil([&] { return dashboard() != nullptr; }));
    EXPECT_EQ(dashboard()->username(), "tu5");
    EXPECT_EQ(dashboard()->role(), "Admin");
    EXPECT_EQ(pref("current_user"), "<none>"); // nothing recorded for the session
}

TEST_F(HDPageTest, ACompleteRunHandsThisRunsRoleAndPeriodsToTheDashboard)
{
    // An older stored period that must lose to this run's: the dashboard has to show 2024-05-01
    // from the role reply, not 2023-01-01.
    prefs().setString(QStringLiteral("hd_current_period"), QStringLiteral("2023-01-01"));
    openPage();
    EXPECT_EQ(
        video.assets->last()->sources, QList<QUrl>({ QUrl("qrc:/assets/appvideohopdong.mp4") }));
    ASSERT_TRUE(waitUntil([&] { return dashboard() != nullptr; }));
    // The role request followed by the eight words gives nine paths, one per step.
    QStringList expected { "/hdrole/quanly2" };
    for (const char *word : PageStepWords)
        expected << QStringLiteral("/%1/quanly2").arg(QLatin1String(word));
    EXPECT_EQ(paths(), expected);

    HDDashboard *d = dashboard();
    EXPECT_EQ(d->currentPeriod(), "2024-05-01");
    EXPECT_EQ(d->nextPeriod(), "2024-06-01");
    EXPECT_EQ(d->username(), "quanly2");
    EXPECT_EQ(d->role(), "Manager");
    EXPECT_EQ(nav->depth(), 2); // the page's place, not one more
    EXPECT_EQ(pref("last_sync_time"), "2024-05-15T10:00:00.000");
    EXPECT_EQ(pref("current_user"), R"({"username":"quanly2","name":"Quản lý 2"})");
    EXPECT_TRUE(snacks->texts.isEmpty());
    // Qt deletes an object passed to deleteLater() only when its deferred delete event is handled.
    // Sending those events here makes the null check independent of timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
}

// Step one supplies the role, so its 404 ends the run after a single request and leaves nothing to
// count.
TEST_F(HDPageTest, AnUnknownUserStopsAtStepOneWithTheWarningAndNoCounts)
{
    backend.on("GET", "/hdrole/quanly2", Reply::text("not found", 404));
    // A role left from earlier must neither carry the run past the failed step nor be wiped by it;
    // it is checked again below.
    prefs().setString(QStringLiteral("user_hd_role"), QStringLiteral("KinhDoanh"));
    openPage();
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(paths(), QStringList({ "/hdrole/quanly2" }));
    // The run's orange line waits: the red step error stays its full time.
    EXPECT_EQ(nav->shownSnackBarText(), "Lỗi trong quá trình đồng bộ bước 1");
    // The last message is the newest one queued, the shown one is what is on screen; here they
    // differ because the orange line is still waiting.
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại.");
    QTest::qWait(1500);
    EXPECT_EQ(nav->shownSnackBarText(), "Lỗi trong quá trình đồng bộ bước 1");
    // The recorder reaches two texts only once the orange line has had its turn on screen.
    ASSERT_TRUE(waitUntil([&] { return snacks->texts.size() == 2; }));
    EXPECT_EQ(snacks->texts,
        QStringList({ "Lỗi trong quá trình đồng bộ bước 1",
            "Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại." }));
    EXPECT_EQ(
        snacks->colours, QList<QColor>({ QColor(0xD3, 0x2F, 0x2F), QColor(0xF5, 0x7C, 0x00) }));
    EXPECT_TRUE(page->warningLine()->isVisible());
    EXPECT_EQ(page->doneLabel()->text(), "0/9 bước hoàn thành");
    EXPECT_EQ(page->progressBar()->value(), 0);
    EXPECT_TRUE(page->progressBar()->property("failed").toBool());
    EXPECT_TRUE(page->countLines().isEmpty());
    EXPECT_TRUE(page->retryButton()->isVisible());
    EXPECT_FALSE(page->continueButton()->isVisible());
    EXPECT_FALSE(page->startButton()->isVisible());
    EXPECT_FALSE(page->statusLabel()->isVisible());
    EXPECT_EQ(pref("user_hd_role"), "KinhDoanh");
    EXPECT_EQ(top(), page.data());

    // Found by object name, so renaming the button in the page makes this lookup return null.
    page->findChild<QPushButton *>(QStringLiteral("hdRegister"))->click();
    // The orange line waited behind the red one: it keeps its short turn first.
    EXPECT_TRUE(waitUntil([&] { return snacks->texts.last() == "Tính năng đang phát triển"; }));
    savePicture(nav, QStringLiteral("contracts_page_unknown_user"));
}

// Step five is the fourth path word, because the role request is step one. Its failure leaves four
// steps done and the tables from step five onwards as they were.
TEST_F(HDPageTest, AFailureAtStepFiveKeepsTheLaterTablesAndStillStampsTheRun)
{
    const char *later[]
        = { "LinkLeTetTC", "LinkPhuCap", "LinkNgoaiGiao", "LinkMayMoc", "LinkLuong" };
    // One old row per table: a count of 1 at the end means untouched, since a successful download
    // would have left 2.
    for (const char *table : later)
        run(db().replaceTable(QString::fromLatin1(table),
            { vx::data::ColumnMap { { QStringLiteral("uid"), QStringLiteral("old") } } }));
    backend.on("GET", "/hdletettc/quanly2", Reply::text("down", 500));
    openPage();
    ASSERT_TRUE(waitForRuns(1));
    EXPECT_EQ(page->doneCount(), 4);
    EXPECT_EQ(page->doneLabel()->text(), "4/9 bước hoàn thành");
    EXPECT_TRUE(page->progressBar()->property("failed").toBool());
    // Four steps are done but there are three lines, as the role step has no records to count.
    EXPECT_EQ(page->countLines(),
        QStringList({ "HopDong|2 bản ghi", "VatTu|2 bản ghi", "DinhKy|2 bản ghi" }));
    EXPECT_EQ(snacks->texts.first(), "Lỗi trong quá trình đồng bộ bước 5");
    EXPECT_FALSE(page->warningLine()->isVisible());
    EXPECT_TRUE(page->retryButton()->isVisible());
    for (const char *table : later) {
        SCOPED_TRACE(table);
        EXPECT_EQ(count(QString::fromLatin1(table)), 1);
    }
    EXPECT_EQ(count(QStringLiteral("LinkDinhKy")), 2);
    EXPECT_EQ(pref("last_sync_time"), "2024-05-15T10:00:00.000");
    EXPECT_FALSE(paths().contains("/hdphucap/quanly2"));
    savePicture(nav, QStringLiteral("contracts_page_step5_failed"));
}

// Gates hold chosen replies back so the buttons can be checked in the middle of a step. The
// backend counts a request on arrival, before its reply is let go, so the count tells which step
// is under way.
TEST_F(HDPageTest, TheSkipShowsOnlyOnceStepTwoIsDoneInThisRunAndHandsOver)
{
    auto roleGate = std::make_shared<ReplyGate>();
    auto stepTwoGate = std::make_shared<ReplyGate>();
    auto stepThreeGate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hdrole/quanly2",
        Reply::json(
            R"({"role":"KinhDoanh","currentPeriod":"2024-05-01","nextPeriod":"2024-06-01"})")
            .heldBy(roleGate));
    backend.on("GET", "/hdhopdong/quanly2", Reply::json("[]").heldBy(stepTwoGate));
    // Step three fails in the first run, which leaves a finished step two behind for the second
    // run to ignore.
    backend.on("GET", "/hdvattu/quanly2", Reply::text("down", 500));
    openPage();
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    EXPECT_FALSE(page->skipButton()->isVisible());
    EXPECT_EQ(page->statusLabel()->text(), "Đang đồng bộ: Xác thực");
    roleGate->open();
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    EXPECT_EQ(page->statusLabel()->text(), "Đang đồng bộ: Hợp đồng");
    EXPECT_FALSE(page->skipButton()->isVisible());
    stepTwoGate->open();
    ASSERT_TRUE(waitForRuns(1)); // step 3 fails
    EXPECT_FALSE(page->skipButton()->isVisible());

    // A second run: step 2 done in the first one does not count.
    auto againGate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hdhopdong/quanly2", Reply::json("[]").heldBy(againGate));
    // A single row, so the table count of 1 awaited at the end can come only from this reply.
    backend.on("GET", "/hdvattu/quanly2", Reply::json(R"([{"uid":"vt-1"}])").heldBy(stepThreeGate));
    // Counting starts again from zero: role 1, step two 2, step three 3. The role gate is already
    // open, so that step passes at once.
    backend.clearRequests();
    click(page->retryButton());
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    EXPECT_TRUE(page->isRunning());
    EXPECT_FALSE(page->skipButton()->isVisible());
    againGate->open();
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 3; }));
    ASSERT_TRUE(page->skipButton()->isVisible());
    savePicture(nav, QStringLiteral("contracts_page_running"));

    // The skip hands over now; the step under way still stores its rows.
    prefs().remove(QStringLiteral("last_sync_time"));
    click(page->skipButton());
    // Checked without waiting: the dashboard must be on top as soon as the click returns.
    ASSERT_NE(dashboard(), nullptr);
    EXPECT_EQ(dashboard()->role(), "KinhDoanh");
    EXPECT_EQ(dashboard()->currentPeriod(), "2024-05-01");
    EXPECT_EQ(pref("last_sync_time"), "2024-05-15T10:00:00.000");
    stepThreeGate->open();
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("LinkVatTu")) == 1; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(backend.count(), 3); // no step after the one under way
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(HDPageTest, ContinueInTheFinalPauseOpensOneDashboard)
{
    // Holds the run in its final pause until release(), so the buttons can be pressed at a known
    // moment.
    auto delay = std::make_shared<HeldDelay>(std::chrono::milliseconds(1000), 100);
    Delay::setCurrent(delay);
    openPage();
    ASSERT_TRUE(waitUntil([&] { return delay->parked() == 1; }));
    ASSERT_TRUE(page->continueButton()->isVisible());
    EXPECT_TRUE(page->retryButton()->isVisible());
    click(page->continueButton());
    ASSERT_NE(dashboard(), nullptr);
    // Until the page is gone its buttons can still be pressed: a second
    // hand-over and "Đồng bộ lại" do nothing.
    if (page) {
        page->continueButton()->click();
        page->startSync();
    }
    // Cleared after the hand-over, so a stamp found later must come from the run that is still
    // finishing.
    prefs().remove(QStringLiteral("last_sync_time"));
    delay->release();
    // The finishing run still stamps its complete download.
    ASSERT_TRUE(waitUntil([&] { return pref("last_sync_time") != "<none>"; }));
    // Lets late work and pending deletions happen first; otherwise a second dashboard could appear
    // after the counts were taken.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav->depth(), 2);
    // Searches all of the navigator's children, so a dashboard hidden beneath the top one would be
    // counted too.
    EXPECT_EQ(nav->findChildren<HDDashboard *>().size(), 1);
    // One role request and eight downloads: the extra startSync() sent nothing.
    EXPECT_EQ(backend.count(), 9);
    EXPECT_TRUE(snacks->texts.isEmpty()) << snacks->texts.join(' ').toStdString();
}

TEST_F(HDPageTest, APageClosedDuringAStepLetsItFinishAndStartsNoOther)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hddinhky/quanly2", Reply::json(R"([{"uid":"dk-1"}])").heldBy(gate));
    openPage();
    // Four requests mean step four is waiting at the gate when the page is closed.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 4; }));
    click(vx::ui::pageHeaderOf(page)->backButton());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(page.isNull());
    QPointer<platform::MediaPlayer> player(video.assets->last());
    EXPECT_TRUE(player.isNull()); // released with the page
    gate->open();
    // The reply arrives after the page has been deleted, yet its row is stored, so storing must
    // not depend on the page object.
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("LinkDinhKy")) == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(), 4);
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_TRUE(snacks->texts.isEmpty());
}

TEST_F(HDPageTest, WithoutAPlayingVideoTheStillPictureCoversThePage)
{
    openPage();
    FakeMediaPlayer *player = video.assets->last();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(page->isVideoSetUp());
    // Taken before the video has opened, to compare with the picture taken after a red frame
    // arrives.
    const QImage still = page->grab().toImage();
    player->finishOpening(QSize(320, 180));
    EXPECT_TRUE(player->isLooping());
    EXPECT_EQ(player->volume(), 1.0);
    EXPECT_TRUE(player->isPlaying());
    player->deliverFrame(QColor(Qt::red));
    const QImage playing = page->grab().toImage();
    EXPECT_NE(still.pixelColor(5, page->height() - 5), QColor(Qt::red));
    EXPECT_EQ(playing.pixelColor(page->width() / 2, page->height() / 2), QColor(Qt::red));
    player->pause();
    // A pause does not last: the player must be playing again right away, with no wait in between.
    EXPECT_TRUE(player->isPlaying());
}

// However the window is shaped (maximised by a window manager, resized by
// hand), the playing video covers the downloading page to all four edges:
// no black band beside or above and below the picture.
TEST_F(HDPageTest, ThePlayingVideoCoversThePageToItsEdgesWhileDownloading)
{
    // Keeps the run at step four, so the page is still downloading at all three window sizes.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hddinhky/quanly2", Reply::json(R"([{"uid":"dk-1"}])").heldBy(gate));
    openPage();
    FakeMediaPlayer *player = video.assets->last();
    ASSERT_NE(player, nullptr);
    player->finishOpening(QSize(320, 180));
    // A frame that is not black, so black pixels along an edge cannot come from the video itself.
    player->deliverFrame(QColor(0xC6, 0x28, 0x28));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 4; }));
    // The video is 16:9, about 1.78. The windows are wider (1.875), narrower (1.25) and exactly
    // the same shape, so bands at the sides and bands above and below would both show up.
    const QSize windows[] = { { 1500, 800 }, { 1000, 800 }, { 1280, 720 } };
    for (const QSize &size : windows) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        window().resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(page->isRunning());
        ASSERT_TRUE(page->panel()->isVisible());
        const QImage shot = window().grab().toImage();
        // The picture is of the whole window, so the page's rectangle is translated into window
        // coordinates before its edges are examined.
        const QRect area(page->mapTo(&window(), QPoint(0, 0)), page->size());
        ASSERT_EQ(area.size(), size);
        const BlackEdges black = blackOnEdges(shot, area);
        EXPECT_TRUE(black.none()) << black.count << " black pixels:" << black.where.toStdString();
    }
    // Lets the held step answer so the run ends before the test does.
    gate->open();
    ASSERT_TRUE(waitForRuns(1));
}

} // namespace
} // namespace vx::test

namespace vx::test {
namespace {

// A session that another part of the program changes during the final
// pause is put back; one that was absent is removed again, never left empty.
TEST_F(HDPageTest, TheRunPutsBackTheSessionItBeganWith)
{
    const std::optional<QString> starts[]
        = { QStringLiteral(R"({"username":"quanly2"})"), std::nullopt };
    // Both starts end with quanly2 as the user: the first from the stored session, the second from
    // the backend's answer.
    for (const auto &start : starts) {
        SCOPED_TRACE(start.value_or("<absent>").toStdString());
        // The navigator may not exist on the first pass; on the second it still shows the
        // dashboard of the first.
        if (nav)
            nav->popToHome();
        // A new delay each time, because the previous one has already been released and its count
        // of parked waits belongs to the earlier run.
        auto delay = std::make_shared<HeldDelay>(std::chrono::milliseconds(1000), 100);
        Delay::setCurrent(delay);
        if (start) {
            prefs().setString(QStringLiteral("current_user"), *start);
        } else {
            prefs().remove(QStringLiteral("current_user"));
            backend.on("GET", "/current-user", Reply::json(R"({"username":"quanly2"})"));
        }
        finishedRuns = 0;
        openPage();
        ASSERT_TRUE(waitUntil([&] { return delay->parked() == 1; }));
        // Written while the run is parked in its pause, so the finishing run finds a different
        // session from the one it began with.
        prefs().setString(QStringLiteral("current_user"), QStringLiteral(R"({"username":"khac"})"));
        delay->release();
        ASSERT_TRUE(waitUntil([&] { return dashboard() != nullptr; }));
        EXPECT_EQ(pref("current_user"), start.value_or(QStringLiteral("<none>")));
    }
}

} // namespace
} // namespace vx::test
