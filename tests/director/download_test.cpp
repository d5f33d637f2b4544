/*
 * Runs the two downloads of the director screens, history and projects, against a fake backend and
 * compares status texts, snack bars, stored rows and the requests sent. Tests that open the screen
 * unshown start a download themselves and await it; tests that open it shown let its opening
 * sequence and timers run, with delays divided by a scale factor. Tables are often filled with old
 * rows first, so it can be seen whether a reply replaced them or left them alone. Loops over
 * several cases delete the navigator at the end of each pass, because every open makes a new one.
 */
#include <QElapsedTimer>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "core/detach.h"
#include "director/director_test_support.h"
#include "news/floating_draggable_icon.h"
#include "projects/director/projectdirector.h"
#include "projects/director/projectdirector2.h"

using namespace vx::test;
using vx::Navigator;

namespace {

// Element i has UID R<i>, TaskID i and the day 1 + i % 28, so dates stay valid for any n: R27
// falls on 2024-05-28 and R28 on 2024-05-01 again. GiaiPhap is left out on purpose of the later
// check on missing fields. An index listed in nulls becomes a JSON null and still counts as an
// element.
QByteArray reports(int n, const QList<int> &nulls = {})
{
    QByteArray out = "[";
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        if (nulls.contains(i)) {
            out += "null";
            continue;
        }
        out += QStringLiteral(R"({"UID":"R%1","TaskID":%1,"Gio":"08:00","Ngay":"2024-05-%2",)"
                              R"("BoPhan":"Kho A","PhanLoai":"Vệ sinh","KetQua":"✔️"})")
                   .arg(i)
                   .arg(1 + i % 28, 2, 10, QChar('0'))
                   .toUtf8();
    }
    return out + "]";
}

class DirectorDownloadTest : public DirectorTest {
protected:
    QStringList record(DirectorScreen *screen)
    {
        QStringList lines;
        // The texts go into the member because the lambda runs long after this method has
        // returned. Call it before starting a download, or the first texts are missed.
        QObject::connect(
            screen, &DirectorScreen::syncStatusChanged, [this](const QString &t) { m_lines << t; });
        return lines;
    }
    void seedOld()
    {
        // One marked row for each table: OLD in the history, OLD in the projects, W0 in the staff.
        // A later query shows by these marks whether a table was kept.
        db().exec(
            QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES"
                           " ('OLD', 'T', '2023-01-01T00:00:00.000', '1');"
                           "INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Dự án cũ', 'OLD');"
                           "INSERT INTO stafflist (UID, BoPhan) VALUES ('W0', 'Dự án cũ');"));
    }
    QStringList m_lines;
};

} // namespace

TEST_F(DirectorDownloadTest, HistoryOf250WalksEveryStatusTextAndStoresAll)
{
    backend.on("GET", "/historybaocao2/abc", Reply::json(reports(250)));
    // Not shown, so the opening sequence does not run and the call below is the only download.
    auto *screen = open<ProjectDirectorScreen>(false);
    record(screen);
    await(screen->loadHistory());

    // 250 elements give conversion texts at 0, 50, 100, 150 and 200, then saving runs of 100, 100
    // and 50. The empty text at the end clears the status line.
    EXPECT_EQ(m_lines,
        (QStringList { "Đang đồng bộ lịch sử...", "Đang lấy lịch sử báo cáo...",
            "Processing 250 records...", "Processing record 0 of 250...",
            "Processing record 50 of 250...", "Processing record 100 of 250...",
            "Processing record 150 of 250...", "Processing record 200 of 250...",
            "Saving records 1-100 of 250...", "Saving records 101-200 of 250...",
            "Saving records 201-250 of 250...", "" }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công: 250/250 records processed");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x4C, 0xAF, 0x50));
    EXPECT_EQ(column("SELECT COUNT(*) FROM taskhistory"), QStringList { "250" });
    // In SQLite, joining with NULL gives NULL. "17|" therefore proves that the missing GiaiPhap
    // was stored as empty text, and that the numeric TaskID became "17".
    EXPECT_EQ(column("SELECT TaskID || '|' || GiaiPhap FROM taskhistory WHERE UID = 'R17'"),
        QStringList { "17|" });
    // The range and lists follow the new rows.
    EXPECT_EQ(screen->startDate(), "2024-05-01");
    EXPECT_EQ(screen->endDate(), "2024-05-28");
    EXPECT_EQ(screen->taskHistoryData().size(), 250);
    // The 250 rows share one category, so the list holds it once, after the entry for all.
    EXPECT_EQ(screen->phanLoaiList(), (QStringList { "Tất cả", "Vệ sinh" }));
    EXPECT_FALSE(screen->isLoadingHistory());
    EXPECT_TRUE(screen->historyButton()->isEnabled());
}

TEST_F(DirectorDownloadTest, TheScreenTakesEventsBetweenTheSavedRuns)
{
    backend.on("GET", "/historybaocao2/abc", Reply::json(reports(250)));
    auto *screen = open<ProjectDirectorScreen>(false);
    QObject::connect(screen, &DirectorScreen::syncStatusChanged, screen, [this](const QString &t) {
        m_lines << t;
        // A zero timer fires only when the event loop gets to run. If saving held the thread from
        // start to end, "event" would come after the last saving text and the order checks below
        // would fail.
        if (t.startsWith("Saving records 1-100 "))
            QTimer::singleShot(0, [this] { m_lines << "event"; });
    });
    await(screen->loadHistory());
    const qsizetype event = m_lines.indexOf("event");
    ASSERT_GE(event, 0);
    // Directly after the first run's text means before that of the second run as well.
    EXPECT_EQ(m_lines.at(event - 1), "Saving records 1-100 of 250...");
    EXPECT_LT(event, m_lines.indexOf("Saving records 201-250 of 250..."));
    EXPECT_EQ(column("SELECT COUNT(*) FROM taskhistory"), QStringList { "250" });
}

TEST_F(DirectorDownloadTest, NullsAndBadElementsAreNotCounted)
{
    QByteArray body = reports(100, { 10, 90 });
    // R5 is on day 1 + 5 = 06, which the search text must match exactly. Its date becomes
    // unreadable, while the rest of the element stays as it was.
    body.replace(R"("UID":"R5","TaskID":5,"Gio":"08:00","Ngay":"2024-05-06")",
        R"("UID":"R5","TaskID":5,"Gio":"08:00","Ngay":"x")");
    backend.on("GET", "/historybaocao2/abc", Reply::json(body));
    DirectorLog log;
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadHistory());
    // 100 elements less two nulls and one unreadable date leave 97.
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công: 97/100 records processed");
    EXPECT_EQ(column("SELECT COUNT(*) FROM taskhistory"), QStringList { "97" });
    // The number in the log line is the element's index counted from 0, the same as in the UID.
    EXPECT_EQ(log.matching("Error processing record #5: ").size(), 1);
}

TEST_F(DirectorDownloadTest, EmptyRefusedOrUnusableHistory)
{
    struct Case {
        Reply reply;
        QString message;
        QStringList rowsAfter;
    };
    const QList<Case> cases {
        { Reply::json("[]"), "Không có bản ghi hợp lệ để đồng bộ", {} },
        { Reply::json("[]", 403),
            "Không thể đồng bộ lịch sử: Exception: Failed to load task history: 403", { "OLD" } },
        { Reply::json("{\"a\":1}"),
            "Không thể đồng bộ lịch sử: Lịch sử báo cáo tải về không phải một mảng JSON",
            { "OLD" } },
        { Reply::json("42"),
            "Không thể đồng bộ lịch sử: Lịch sử báo cáo tải về không phải một mảng JSON",
            { "OLD" } },
        // No element is a usable record: the stored history stays.
        { Reply::json(R"([42, null, "x", {"UID":"R1","TaskID":"T","Ngay":5}])"),
            "Không có bản ghi hợp lệ để đồng bộ", { "OLD" } },
    };
    for (const Case &c : cases) {
        // Each pass starts from the same rows, whatever the one before has left.
        db().exec(QStringLiteral("DELETE FROM taskhistory; DELETE FROM projectlist;"
                                 " DELETE FROM stafflist;"));
        seedOld();
        backend.on("GET", "/historybaocao2/abc", c.reply);
        auto *screen = open<ProjectDirectorScreen>(false);
        await(screen->loadHistory());
        EXPECT_EQ(nav->lastSnackBarText(), c.message);
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
        EXPECT_EQ(column("SELECT UID FROM taskhistory"), c.rowsAfter) << c.message.toStdString();
        EXPECT_FALSE(screen->startDate()); // no range reload
        EXPECT_TRUE(screen->needsImageReload());
        // The root is cleared before the navigator goes, so it never points to a deleted one. The
        // next pass opens its screen in a new navigator.
        Navigator::setRoot(nullptr);
        delete nav.data();
    }
}

TEST_F(DirectorDownloadTest, ProjectDownloadReplacesTablesAndRebuildsTheList)
{
    seedOld();
    serveProjects();
    auto *screen = open<ProjectDirectorScreen>(false);
    record(screen);
    await(screen->loadProjects());
    // The texts show the fixed order of the requests: role, projects, staff. The failure cases in
    // the next tests rest on it.
    EXPECT_EQ(m_lines,
        (QStringList { "Đang đồng bộ dự án...", "Đang lấy thông tin người dùng...",
            "Đang lấy danh sách dự án...", "Đang lấy danh sách nhân viên...", "" }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dự án thành công");
    EXPECT_EQ(column("SELECT MaBP FROM projectlist ORDER BY MaBP"), (QStringList { "BV", "KA" }));
    EXPECT_EQ(column("SELECT UID FROM stafflist"), QStringList { "W1" });
    // The reply names Kho A first, so the list is sorted, with the entry for all in front. The old
    // department is gone along with its rows.
    EXPECT_EQ(screen->boPhanList(), (QStringList { "Tất cả", "Bệnh viện B", "Kho A" }));
    const auto sent = backend.requestsTo("/myrole/abc");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent.first().header("Authorization").startsWith("Bearer "));
}

TEST_F(DirectorDownloadTest, ProjectDownloadFailures)
{
    struct Case {
        QString path;
        Reply reply;
        QString message;
        QStringList projects, staff;
        // How many requests were sent tells where the sequence stopped: 1 at the role, 2 at the
        // projects, 3 when it reached the staff.
        int requests;
    };
    const QList<Case> cases {
        { "/myrole/abc", Reply::text("", 403),
            "Không thể đồng bộ dự án: Exception: Failed to load user role: 403", { "OLD" },
            { "W0" }, 1 },
        { "/projectlist/abc", Reply::json("", 500),
            "Không thể đồng bộ dự án: Exception: Failed to load projects: 500", { "OLD" }, { "W0" },
            2 },
        // One bad element leaves the whole table as it was.
        { "/projectlist/abc", Reply::json(R"([{"BoPhan":"X","MaBP":"X"},{"BoPhan":5}])"), "",
            { "OLD" }, { "W0" }, 2 },
        // A refused staff list is not reported: the projects are stored.
        { "/dscn/abc", Reply::json("", 500), "Đồng bộ dự án thành công", { "BV", "KA" }, { "W0" },
            3 },
        // A staff element without its UID is left out; the staff beside it is stored.
        { "/dscn/abc", Reply::json(R"([{"UID":"W9"},{"MaNV":"no uid"}])"), "Đồng bộ dự án thành công",
            { "BV", "KA" }, { "W9" }, 3 },
    };
    for (const Case &c : cases) {
        db().exec(QStringLiteral("DELETE FROM projectlist; DELETE FROM stafflist;"
                                 " DELETE FROM taskhistory;"));
        seedOld();
        backend.clearRequests();
        serveProjects();
        // Registered after serveProjects so that it takes the place of the normal answer on this
        // one path.
        backend.on("GET", c.path, c.reply);
        DirectorLog log;
        auto *screen = open<ProjectDirectorScreen>(false);
        await(screen->loadProjects());
        const QString shown = nav->lastSnackBarText();
        // An empty message in the case means that only the start of the text is fixed, not the
        // reason after it.
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.startsWith("Không thể đồng bộ dự án: ")) << shown.toStdString();
        else
            EXPECT_EQ(shown, c.message);
        EXPECT_EQ(column("SELECT MaBP FROM projectlist ORDER BY MaBP"), c.projects)
            << c.path.toStdString();
        EXPECT_EQ(column("SELECT UID FROM stafflist"), c.staff) << c.path.toStdString();
        EXPECT_EQ(backend.count(), c.requests) << c.path.toStdString();
        const bool succeeded = c.message == "Đồng bộ dự án thành công";
        // A staff list that is refused or partly unusable does not count as a failed sync: no such
        // line is logged and the message reports success.
        EXPECT_EQ(log.matching("Error syncing projects: ").size(), succeeded ? 0 : 1);
        if (succeeded)
            EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x4C, 0xAF, 0x50));
        if (c.reply.status == 500
            && c.path == "/dscn/abc") // the department list is rebuilt all the same
            EXPECT_EQ(screen->boPhanList(), (QStringList { "Tất cả", "Bệnh viện B", "Kho A" }));
        Navigator::setRoot(nullptr);
        delete nav.data();
    }
}

// A reply that is no list, or a list without one record, fails its step and
// keeps its table; an empty list is a list of none.
TEST_F(DirectorDownloadTest, RepliesWithoutRecordsKeepTheirTables)
{
    // The first three lists are what the tables hold after an unusable reply on this path; the
    // ones named AfterEmpty are what they hold after "[]".
    struct Step {
        const char *path;
        QStringList projects, staff, history;
        QString emptyMessage;
        QStringList projectsAfterEmpty, staffAfterEmpty, historyAfterEmpty;
    };
    const QStringList newProjects { "BV", "KA" };
    // The projects are stored before the staff is asked for. A bad staff reply therefore finds the
    // new projects already in place, while a bad project reply stops the sequence and leaves both
    // tables old. An empty project list does not stop it: the table is emptied and staff W1 still
    // arrives.
    const Step steps[] = {
        { "/projectlist/abc", { "OLD" }, { "W0" }, { "OLD" }, "Đồng bộ dự án thành công", {},
            { "W1" }, { "OLD" } },
        { "/dscn/abc", newProjects, { "W0" }, { "OLD" }, "Đồng bộ dự án thành công", newProjects,
            {}, { "OLD" } },
        { "/historybaocao2/abc", { "OLD" }, { "W0" }, { "OLD" },
            "Không có bản ghi hợp lệ để đồng bộ", { "OLD" }, { "W0" }, {} },
    };
    // The first four are no list at all, the next two are lists whose only element is no record,
    // and the last is the list of none.
    const QByteArray replies[]
        = { "{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])", "[]" };
    for (const Step &step : steps) {
        const bool history = QByteArray(step.path).startsWith("/history");
        for (const QByteArray &reply : replies) {
            SCOPED_TRACE(QStringLiteral("%1 answers %2")
                             .arg(QLatin1String(step.path), QString::fromUtf8(reply))
                             .toStdString());
            db().exec(QStringLiteral("DELETE FROM projectlist; DELETE FROM stafflist;"
                                     " DELETE FROM taskhistory;"));
            seedOld();
            serveProjects();
            backend.on("GET", step.path, Reply::json(reply));
            auto *screen = open<ProjectDirectorScreen>(false);
            if (history)
                await(screen->loadHistory());
            else
                await(screen->loadProjects());
            const bool empty = reply == "[]";
            EXPECT_EQ(column("SELECT MaBP FROM projectlist ORDER BY MaBP"),
                empty ? step.projectsAfterEmpty : step.projects);
            EXPECT_EQ(
                column("SELECT UID FROM stafflist"), empty ? step.staffAfterEmpty : step.staff);
            EXPECT_EQ(column("SELECT UID FROM taskhistory"),
                empty ? step.historyAfterEmpty : step.history);
            const QString shown = nav->lastSnackBarText();
            // For the history both wordings are accepted, because a body that is no list and a
            // list without a usable record are reported differently.
            if (empty)
                EXPECT_EQ(shown, step.emptyMessage);
            else if (history)
                EXPECT_TRUE(shown == "Không có bản ghi hợp lệ để đồng bộ"
                    || shown.startsWith("Không thể đồng bộ lịch sử: "))
                    << shown.toStdString();
            else
                EXPECT_TRUE(shown.startsWith("Không thể đồng bộ dự án: ")) << shown.toStdString();
            // Only an empty project or staff list ends in success. An empty history is still shown
            // in red, as there was nothing to sync.
            if (!empty || history)
                EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
            Navigator::setRoot(nullptr);
            delete nav.data();
        }
    }
}

TEST_F(DirectorDownloadTest, UserNameIsOnePathSegment)
{
    UserCredentials *credentials = await(UserCredentials::instance());
    // The slash would split the path in two and the space does not belong in a request line. Both
    // must be sent encoded, as %2F and %20.
    await(credentials->setCredentials(QStringLiteral("a/b c"), QStringLiteral("matkhau")));
    // The pattern answers whatever path is sent, so a wrong encoding shows up in the target check
    // below and not as a missing answer.
    backend.on("GET", "/historybaocao3/.*", Reply::json("[]"));
    auto *screen = open<ProjectDirector2Screen>(false);
    await(screen->loadHistory());
    ASSERT_EQ(backend.count(), 1);
    EXPECT_EQ(backend.requests().first().target, "/historybaocao3/a%2Fb%20c");
    // The title uses the name as typed, in capitals, and not the encoded form.
    EXPECT_EQ(screen->title(), "QUẢN TRỊ HỆ THỐNG - A/B C");
}

TEST_F(DirectorDownloadTest, TimersStartTheDownloadsInTurn)
{
    // 3 s -> 2 s: long enough for the second trigger to come within it
    // even on a loaded machine.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(1.5));
    serveProjects();
    backend.on("GET", "/historybaocao2/abc", Reply::json(reports(3)));
    QElapsedTimer clock;
    clock.start();
    auto *screen = open<ProjectDirectorScreen>(true);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/myrole/abc").size() == 1; }));
    EXPECT_TRUE(screen->historyStartPending());
    // A second trigger within the 3 s leaves one pending start.
    screen->triggerSyncSequence();
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/historybaocao2/abc").isEmpty(); }));
    // Counted from before the opening, so a slow start cannot shorten it; a
    // coarse timer may fire 5 % early.
    EXPECT_GE(clock.elapsed(), 1870);
    // Both downloads must be over before the quiet wait, or a history request held back by a
    // running one could be missed.
    ASSERT_TRUE(
        waitUntil([&] { return !screen->isLoadingHistory() && !screen->isLoadingProjects(); }));
    QTest::qWait(300); // observing only: no second history download may come
    EXPECT_EQ(backend.requestsTo("/historybaocao2/abc").size(), 1);
    EXPECT_EQ(backend.requestsTo("/myrole/abc").size(), 1); // the second ran into the first
    EXPECT_EQ(column("SELECT COUNT(*) FROM taskhistory"), QStringList { "3" });
}

TEST_F(DirectorDownloadTest, TickWhileBothRunStartsNothing)
{
    // The 3 s wait shrinks to 30 ms, so it is the gate and not the clock that decides how long the
    // downloads last.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100.0));
    serveProjects();
    // Both answers are held until the 3 s start has fired.
    auto answers = std::make_shared<ReplyGate>();
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV").heldBy(answers));
    backend.on("GET", "/historybaocao2/abc", Reply::json(reports(2)).heldBy(answers));
    auto *screen = open<ProjectDirectorScreen>(false);
    // detach starts the coroutine without waiting for it. It runs up to its first wait at once, so
    // the loading flags are already set in the check below.
    vx::detach(screen->loadProjects());
    vx::detach(screen->loadHistory());
    ASSERT_TRUE(screen->isLoadingProjects() && screen->isLoadingHistory());
    EXPECT_FALSE(screen->projectButton()->isEnabled());
    EXPECT_FALSE(screen->historyButton()->isEnabled());
    // Asks for both downloads while both are running: the projects at once, the history after the
    // delay.
    screen->triggerSyncSequence();
    // The 3 s start fires while the history still runs.
    ASSERT_TRUE(waitUntil([&] { return !screen->historyStartPending(); }));
    // Still loading shows that the timer fired into running downloads. Without this the request
    // counts below would prove nothing.
    EXPECT_TRUE(screen->isLoadingProjects() && screen->isLoadingHistory());
    answers->open();
    ASSERT_TRUE(
        waitUntil([&] { return !screen->isLoadingHistory() && !screen->isLoadingProjects(); }));
    // One request each, from the two direct calls; neither the trigger nor its timer added
    // another.
    EXPECT_EQ(backend.requestsTo("/myrole/abc").size(), 1);
    EXPECT_EQ(backend.requestsTo("/historybaocao2/abc").size(), 1);
}

TEST_F(DirectorDownloadTest, ClosingMidDownloadShowsNothingAndStopsTheTimers)
{
    // At this scale the 3 s start comes after 150 ms, while the role answer takes 300 ms. The
    // screen is closed before that answer, so the rest of the sequence and the timer both have a
    // chance to run too late.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20.0));
    serveProjects();
    Reply slow = Reply::text("VX-DV");
    slow.delayMs = 300;
    backend.on("GET", "/myrole/abc", slow);
    backend.on("GET", "/historybaocao2/abc", Reply::json(reports(3)));
    // Held in a QPointer because pop may already delete the screen; the delete below then gets
    // null.
    QPointer<ProjectDirectorScreen> screen = open<ProjectDirectorScreen>(true);
    ASSERT_TRUE(waitUntil([&] { return screen && screen->isLoadingProjects(); }));
    nav->pop();
    delete screen.data();
    // Past the answer and the 3 s start (150 ms); observing only.
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(300);
    // The navigator outlives the screen, so a late step could still have shown a message on it.
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_TRUE(backend.requestsTo("/historybaocao2/abc").isEmpty());
    // The role was answered, yet the next request in the order was not sent: the sequence ends
    // with the screen.
    EXPECT_TRUE(backend.requestsTo("/projectlist/abc").isEmpty());
}

TEST_F(DirectorDownloadTest, HeaderVideoPlaysOrKeepsItsPlaceholder)
{
    DirectorLog log;
    auto *screen = open<ProjectDirectorScreen>(true);
    // Opening the shown screen has created this player; the test drives it by hand from here on.
    FakeMediaPlayer *player = video.assets->last();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->sources, QList<QUrl> { QUrl("qrc:/assets/appbarvideo.mp4") });
    // Creating the player is not enough: the screen counts as ready only once the source has
    // finished opening.
    EXPECT_FALSE(screen->isVideoReady());
    player->finishOpening();
    // Exactly one volume call, to 0, so the header plays without sound.
    EXPECT_EQ(player->volumes, QList<double> { 0.0 });
    EXPECT_TRUE(player->isLooping());
    ASSERT_TRUE(waitUntil([&] { return screen->isVideoReady(); }));
    EXPECT_TRUE(screen->findChild<QWidget *>("appBarVideo")->isVisible());
}

TEST_F(DirectorDownloadTest, HeaderVideoThatFailsKeepsItsPlaceholder)
{
    DirectorLog log;
    auto *failing = open<ProjectDirector2Screen>(true);
    video.assets->last()->fail("no decoder");
    // A player may report the same trouble twice. The single log line expected below shows that
    // the second report is dropped.
    video.assets->last()->fail("no decoder");
    EXPECT_FALSE(failing->isVideoReady());
    EXPECT_TRUE(failing->findChild<QWidget *>("appBarPlaceholder")->isVisible());
    EXPECT_EQ(log.matching("Error initializing app bar video: ").size(), 1);
}

TEST_F(DirectorDownloadTest, BothScreensShareTheFrame)
{
    auto *first = open<ProjectDirectorScreen>(true);
    // Kept as a copy, since the title is read again after the user changes and must then differ.
    const QString firstTitle = first->title();
    QStringList tabs;
    for (int i = 0; i < first->tabBar()->count(); ++i)
        tabs << first->tabBar()->tabText(i);
    EXPECT_EQ(tabs, (QStringList { "Hình ảnh gần đây", "Phân tích chi tiết" }));
    EXPECT_EQ(first->projectButton()->toolTip(), "Đồng bộ dự án");
    EXPECT_EQ(first->historyButton()->toolTip(), "Đồng bộ lịch sử");
    EXPECT_EQ(FloatingDraggableIcon::global(), first->assistantIcon());
    EXPECT_EQ(first->chartKeys().size(), 5);
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/director_screen.png"));

    UserCredentials *credentials = await(UserCredentials::instance());
    await(credentials->setCredentials(QStringLiteral("xyz"), QStringLiteral("matkhau")));
    // The open screen follows the new user name without being opened again.
    EXPECT_EQ(first->title(), "QUẢN TRỊ HỆ THỐNG - XYZ");
    EXPECT_EQ(firstTitle, "QUẢN TRỊ HỆ THỐNG - ABC");
    Navigator::setRoot(nullptr);
    delete nav.data();
    // The global icon goes with its screen. It has to be gone before the second screen opens, so
    // that the last check can only find the new one.
    EXPECT_EQ(FloatingDraggableIcon::global(), nullptr);
    auto *second = open<ProjectDirector2Screen>(true);
    EXPECT_EQ(second->title(), "QUẢN TRỊ HỆ THỐNG - XYZ");
    // Apart from the frame, the second screen asks another path for its history.
    EXPECT_EQ(second->historyPath(), "/historybaocao3/");
    EXPECT_EQ(FloatingDraggableIcon::global(), second->assistantIcon());
}
