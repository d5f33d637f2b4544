/*
 * Drives the manager dashboard ProjectManagement2 against a fake HTTP backend and a real SQLite
 * database, and checks what it downloads, stores, shows and opens. The fixture points the settings
 * at the backend, sets user abc and offers helpers that seed rows and read tables back. A usual
 * test seeds old rows, registers replies, calls open(), which shows the screen and so starts its
 * first download, then calls waitForSync() and compares tables, title, status line and snack bar.
 * Replies must be registered before open(), because the download starts by itself. The tests share
 * the order of the download: role, projects, staff profiles, workers, where a failed step stops
 * the ones after it.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "projects/manager/projectdailyview.h"
#include "projects/manager/projectmanagement2.h"
#include "projects/manager/projectmanager.h"
#include "projects/manager/projecttimeline2.h"
#include "projects/manager/projecttimeline3.h"
#include "projects/manager/projectviewscreen.h"
#include "projects/planning/projecttimeline.h"
#include "projects/planning/projectworkreport.h"
#include "session/user_credentials.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"

using namespace vx::test;
using std::optional;
using vx::Navigator;

namespace {

// The reply names KA before BV, while projects() sorts by code, so a full download reads back as
// "Bệnh viện B|BV", "Kho A|KA".
const QByteArray Projects
    = R"([{"BoPhan":"Kho A","MaBP":"KA"},{"BoPhan":"Bệnh viện B","MaBP":"BV"}])";
// S1 here and W1 below differ from the seeded S0 and W0, so a single UID tells whether a table
// holds downloaded or old rows.
const QByteArray Profiles = R"([{"UID":"S1","MaNV":"NV1","Ho_ten":"Phạm Thị Lan"}])";
const QByteArray Workers
    = R"([{"UID":"W1","MaNV":"NV1","NguoiDung":"abc","VT":"Sảnh","BoPhan":"Kho A"}])";

// Owns the backend and the two counters that pair waits with finished downloads. A test may open
// several screens one after another, provided it closes each one the way TearDown() does before
// opening the next.
class DashboardTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The base URL is that of the fake backend, so the requests of the screen end up in
        // backend.requests(), where the tests count them.
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        // The name reappears in the request paths as /myrole/abc and in upper case in the titles,
        // such as "User ABC".
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
        // The program opens its database at start, before any screen: its
        // creation reads the checklist workbook off the window's thread.
        db();
    }
    void TearDown() override
    {
        // The root is cleared before the navigator is deleted, so that it does not point at a dead
        // widget while pending events run.
        Navigator::setRoot(nullptr);
        // nav is a QPointer and turns null when its navigator dies. Tests that closed their screen
        // themselves therefore arrive here with null, and deleting null does nothing.
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        AppTest::TearDown();
    }

    // The backend answers every download of user abc.
    void serveAll(const QByteArray &role = "VX-DV")
    {
        // Tests call serveAll() first and then register another reply for one of these paths.
        // Their expected results depend on the later registration replacing the earlier one.
        backend.on("GET", "/myrole/abc", Reply::text(role));
        backend.on("GET", "/projectlist/abc", Reply::json(Projects));
        backend.on("GET", "/staffbio", Reply::json(Profiles));
        backend.on("GET", "/dscn/abc", Reply::json(Workers));
    }

    // Goes through the shared DBHelper instance, so rows written here are the ones the screen
    // reads.
    vx::sqlite::Database &db() { return *await(vx::data::DBHelper::instance().database()); }
    // Takes the first value of each row. A QVariantMap is ordered by column name and not by
    // position in the SELECT, so the query should return a single column.
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const QVariantMap &row : db().query(sql))
            out << row.first().toString();
        return out;
    }
    // Rows that a download must replace, or keep when it fails.
    void seedOldRows()
    {
        // The codes OLD, S0 and W0 occur in none of the replies, so finding one of them after a
        // sync means that its table was not replaced.
        db().exec(
            QStringLiteral("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('Dự án cũ', 'OLD');"
                           "INSERT INTO staffbio (UID, Ho_ten) VALUES ('S0', 'Hồ sơ cũ');"
                           "INSERT INTO stafflist (UID, BoPhan) VALUES ('W0', 'Dự án cũ');"));
    }
    QStringList projects()
    {
        // In SQL, joining a NULL with || gives NULL for the whole expression. A row that reads
        // "name|" therefore has an empty text as its code, while a NULL code would lose the name
        // as well.
        return column("SELECT BoPhan || '|' || MaBP FROM projectlist ORDER BY MaBP");
    }
    QStringList profiles() { return column("SELECT UID FROM staffbio ORDER BY UID"); }
    QStringList workers() { return column("SELECT UID FROM stafflist ORDER BY UID"); }

    // The dashboard as the home page of the window's navigator; its opening
    // sequence starts when it is shown.
    ProjectManagement2 *open()
    {
        // The signal is connected and the counters are reset before the window is shown, because
        // showing it starts the sequence that emits the status lines.
        auto *screen = new ProjectManagement2;
        // Counted from the signal, so a download that starts and ends between
        // two looks of a wait is not missed.
        syncsEnded = 0;
        // Both counters restart together. Tests that open one screen per round would otherwise
        // carry the count of the previous screen into the next wait.
        syncsWaited = 0;
        // The screen is also the context object of the connection, so the counting ends when the
        // screen is deleted.
        QObject::connect(
            screen, &ProjectManagement2::statusLineChanged, screen, [this](const QString &line) {
                // A download ends with an empty status line, after a failure as well as after
                // success, so this counts ended downloads and not successful ones.
                if (line.isEmpty())
                    ++syncsEnded;
            });
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1100, 800);
        window().show();
        Navigator::setRoot(nav);
        return screen;
    }
    // Waits until the next project download of the opened screen has ended.
    bool waitForSync(ProjectManagement2 *screen)
    {
        // The first call waits for one ended download, the second for two. A download that ended
        // before the call satisfies it at once. One that a test awaits through loadProjects()
        // raises syncsEnded but not syncsWaited, so a later call here would already be met by it.
        const int expected = ++syncsWaited;
        // The busy flag is read once, after the wait, so the result also requires that the screen
        // has cleared it by then.
        return waitUntil([&] { return syncsEnded >= expected; }) && !screen->isProjectBusy();
    }

    FakeBackend backend;
    // Deleted by hand in TearDown() and in the tests that close their screen early; as a QPointer
    // it then reads as null.
    QPointer<Navigator> nav;
    int syncsEnded = 0;
    int syncsWaited = 0;
};

} // namespace

TEST_F(DashboardTest, ProjectDownloadWalksItsStatusLinesAndReplacesTheTables)
{
    // With old rows in place the test can see both stages: first the list made from the stored
    // project, then the one made from the download.
    seedOldRows();
    serveAll();
    ProjectManagement2 *screen = open();
    QStringList lines;
    // Connected after open(), yet the first line is not missed, because the download begins later,
    // once events are processed in the waits below.
    QObject::connect(screen, &ProjectManagement2::statusLineChanged,
        [&](const QString &line) { lines << line; });
    // The database is read first; the download starts 100 ms later.
    ASSERT_TRUE(waitUntil([&] { return !screen->departmentList().isEmpty(); }));
    // The list comes from the stored projects, with the entry for all departments put in front.
    EXPECT_EQ(screen->departmentList(), (QStringList { "Tất cả", "Dự án cũ" }));
    // No role is stored yet, so the title falls back to "User" followed by the name in upper case.
    EXPECT_EQ(screen->title(), "User ABC");
    ASSERT_TRUE(waitForSync(screen));

    EXPECT_EQ(lines,
        (QStringList { "Đang đồng bộ...", "Đang lấy thông tin người dùng...",
            "Đang lấy danh sách dự án...", "Đang lấy thông tin công nhân...",
            "Đang lấy danh sách công nhân...", "" }));
    EXPECT_FALSE(screen->statusLabel()->isVisible());
    // The old project is gone and not merely joined by the new ones: a successful step replaces
    // the content of its table.
    EXPECT_EQ(projects(), (QStringList { "Bệnh viện B|BV", "Kho A|KA" }));
    EXPECT_EQ(profiles(), QStringList { "S1" });
    EXPECT_EQ(workers(), QStringList { "W1" });
    EXPECT_EQ(prefs().getString("userType"), "VX-DV");
    EXPECT_EQ(screen->title(), "Quản lý dịch vụ ABC");
    // The list is read from the database again after success, so the old name has disappeared from
    // it too.
    EXPECT_EQ(screen->departmentList(), (QStringList { "Tất cả", "Bệnh viện B", "Kho A" }));
    EXPECT_EQ(screen->departmentDropdown()->items(), screen->departmentList());
    EXPECT_EQ(screen->chosenDepartment(), "Tất cả");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x4C, 0xAF, 0x50));

    // Every request is authenticated, in this order, and carries no body.
    QStringList requestLines;
    for (const RecordedRequest &r : backend.requests()) {
        requestLines << r.requestLine;
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer ")) << r.target.toStdString();
        EXPECT_FALSE(r.header("X-Timestamp").isEmpty());
        EXPECT_TRUE(r.body.isEmpty());
    }
    // Comparing the whole list pins the order and also the number of requests; a repeated or
    // additional one would fail here.
    EXPECT_EQ(requestLines,
        (QStringList { "GET /myrole/abc HTTP/1.1", "GET /projectlist/abc HTTP/1.1",
            "GET /staffbio HTTP/1.1", "GET /dscn/abc HTTP/1.1" }));

    // The picture is written for a person to look at; no check compares it.
    const QString shot = QDir(VX_BINARY_DIR).filePath("manager_dashboard.png");
    screen->grab().save(shot);
}

// The slash, question mark and at sign in the name would split the path or begin a query if sent
// raw. They must arrive as %2F, %3F and %40, while the title keeps the name as typed, in upper
// case.
TEST_F(DashboardTest, TheUserNameIsOneEncodedPathSegment)
{
    await(UserCredentials::current()->setCredentials(
        QStringLiteral("an/b?c@d"), QStringLiteral("x")));
    // One pattern answers every path with an empty list. The list steps accept that as success, so
    // the sequence runs through to its fourth request, and the role text "[]" matches no known
    // code, which leaves the title at "User".
    backend.on("GET", ".*", Reply::json("[]"));
    ProjectManagement2 *screen = open();
    ASSERT_TRUE(waitForSync(screen));
    QStringList targets;
    for (const RecordedRequest &r : backend.requests())
        targets << r.target;
    EXPECT_EQ(targets,
        (QStringList { "/myrole/an%2Fb%3Fc%40d", "/projectlist/an%2Fb%3Fc%40d", "/staffbio",
            "/dscn/an%2Fb%3Fc%40d" }));
    EXPECT_EQ(screen->title(), "User AN/B?C@D");
}

TEST_F(DashboardTest, TheRoleAnswerIsTrimmedStoredAndNamesTheTitle)
{
    // The line break at the end of the reply must be removed before the role is stored, since the
    // title lookup compares the exact code.
    serveAll("VX-QA\n");
    ProjectManagement2 *screen = open();
    ASSERT_TRUE(waitForSync(screen));
    EXPECT_EQ(screen->userType(), "VX-QA");
    EXPECT_EQ(prefs().getString("userType"), "VX-QA");
    EXPECT_EQ(screen->title(), "Nhân viên QA ABC");

    // A new user name is shown at once.
    await(UserCredentials::current()->setCredentials(QStringLiteral("xyz"), QStringLiteral("x")));
    // Only the name part changes: the role from the last download stays in use and no further sync
    // is awaited.
    EXPECT_EQ(screen->title(), "Nhân viên QA XYZ");
}

TEST_F(DashboardTest, TitleWordsFollowTheExactCode)
{
    // titleFor() is static and takes the code as an optional, so the table needs no screen. Codes
    // are compared with their case: "VX-DV" has a title, while "vx-dv" falls back to "User", as do
    // an unset code and the unlisted "VX-KS".
    struct Case {
        optional<QString> code;
        QString title;
    } cases[] = {
        { "VX-DV", "Quản lý dịch vụ ABC" },
        { "VX-KT", "Kế toán ABC" },
        { "VX-CSKH", "Kinh doanh ABC" },
        { "VX-RD", "Nhân viên R&D ABC" },
        { "VX-DVV", "NV DVV ABC" },
        { "VX-HS", "Hotel Supply ABC" },
        { "vx-dv", "User ABC" },
        { std::nullopt, "User ABC" },
        { "VX-KS", "User ABC" },
        { "", "User ABC" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProjectManagement2::titleFor(c.code, "ABC"), c.title)
            << c.code.value_or("unset").toStdString();
}

TEST_F(DashboardTest, ARefusedRoleChangesNothingAndClearsTheBusyFlag)
{
    seedOldRows();
    // Set before open(), because the screen reads the stored role while opening and shows its
    // title before any reply has come.
    prefs().setString("userType", "VX-KT");
    serveAll();
    // The role is the first step of the download, so refusing it must leave the three tables and
    // the stored role as they were.
    backend.on("GET", "/myrole/abc", Reply::text("Forbidden", 403));
    ProjectManagement2 *screen = open();
    EXPECT_EQ(screen->title(), "Kế toán ABC"); // read from the preference at opening
    ASSERT_TRUE(waitForSync(screen));

    EXPECT_EQ(
        nav->lastSnackBarText(), "Không thể đồng bộ: Exception: Failed to load user role: 403");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(projects(), QStringList { "Dự án cũ|OLD" });
    EXPECT_EQ(profiles(), QStringList { "S0" });
    EXPECT_EQ(workers(), QStringList { "W0" });
    EXPECT_EQ(screen->userType(), "VX-KT");
    EXPECT_EQ(prefs().getString("userType"), "VX-KT");
    EXPECT_EQ(screen->statusLine(), "");
    EXPECT_TRUE(screen->barButton("Đồng bộ")->isEnabled());
    // No project request may follow the refusal: the sequence ends at the failed step and does not
    // skip over it.
    EXPECT_EQ(backend.requestsTo("/projectlist/.*").size(), 0);
}

TEST_F(DashboardTest, ProjectsSharingACodeEndAsOneRowTheLaterOne)
{
    serveAll();
    // The list holds two projects with code K1, one without a code and one whose name is null, so
    // both duplicates and gaps are covered in one reply.
    backend.on("GET", "/projectlist/abc",
        Reply::json(R"([{"BoPhan":"Kho A","MaBP":"K1"},{"BoPhan":"Kho B","MaBP":"K1"},
                               {"BoPhan":"Không mã"},{"BoPhan":null,"MaBP":"N"}])"));
    ProjectManagement2 *screen = open();
    ASSERT_TRUE(waitForSync(screen));
    // Of the two K1 projects the later, "Kho B", remains. The missing code and the null name are
    // stored as empty texts, as the separator in both results shows, and the project without a
    // code sorts first.
    EXPECT_EQ(projects(), (QStringList { "Không mã|", "Kho B|K1", "|N" }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
}

TEST_F(DashboardTest, AFailedStepKeepsItsTableAndTheOnesAfterIt)
{
    // projects, profiles and workers are the contents expected after the failed sync, and
    // messageEnd is the expected end of the snack bar text.
    struct Case {
        const char *name;
        QString path;
        Reply reply;
        QStringList projects, profiles, workers;
        QString messageEnd;
    };
    const QStringList oldProjects { "Dự án cũ|OLD" }, newProjects { "Bệnh viện B|BV", "Kho A|KA" };
    // The expected contents show how far a download got. If the profiles are refused, the projects
    // are already new while S0 and W0 remain; if the workers fail, S1 is stored as well. A step
    // stores nothing when one project is malformed: the number 12 as a name also keeps the valid
    // "Kho A" beside it out of the table.
    const Case cases[] = {
        { "projects refused", "/projectlist/abc", Reply::text("err", 500), oldProjects, { "S0" },
            { "W0" }, "Failed to load projects: 500" },
        { "project not a text", "/projectlist/abc",
            Reply::json(R"([{"BoPhan":"Kho A","MaBP":"KA"},{"BoPhan":12,"MaBP":"X"}])"),
            oldProjects, { "S0" }, { "W0" }, "" },
        { "projects not an array", "/projectlist/abc", Reply::json(R"({"BoPhan":"Kho A"})"),
            oldProjects, { "S0" }, { "W0" }, "" },
        { "staff bio refused", "/staffbio", Reply::text("err", 500), newProjects, { "S0" },
            { "W0" }, "Failed to load staff bio: 500" },
        // Elements that are no profile (one beside a profile is left out).
        { "staff bio not an object", "/staffbio", Reply::json(R"(["S2"])"),
            newProjects, { "S0" }, { "W0" }, "" },
        // The supervisor's download also takes an object holding "data"; this one takes the array
        // only.
        { "staff bio in an object", "/staffbio", Reply::json(R"({"data":[{"UID":"S1"}]})"),
            newProjects, { "S0" }, { "W0" }, "" },
        { "worker without UID", "/dscn/abc", Reply::json(R"([{"MaNV":"NV2"}])"),
            newProjects, { "S1" }, { "W0" }, "" },
        { "workers refused", "/dscn/abc", Reply::text("", 404), newProjects, { "S1" }, { "W0" },
            "Failed to load staff list: 404" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The database outlives the screen, so each round removes what the previous one stored
        // before it seeds again.
        db().exec("DELETE FROM projectlist; DELETE FROM staffbio; DELETE FROM stafflist;");
        seedOldRows();
        serveAll();
        // Registered after serveAll(), so that just this path fails and the others still answer
        // normally.
        backend.on("GET", c.path, c.reply);
        ProjectManagement2 *screen = open();
        ASSERT_TRUE(waitForSync(screen));
        EXPECT_EQ(projects(), c.projects);
        EXPECT_EQ(profiles(), c.profiles);
        EXPECT_EQ(workers(), c.workers);
        const QString message = nav->lastSnackBarText();
        EXPECT_TRUE(message.startsWith("Không thể đồng bộ: ")) << message.toStdString();
        EXPECT_TRUE(message.endsWith(c.messageEnd)) << message.toStdString();
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
        // The department list is not read again after a failure.
        EXPECT_EQ(screen->departmentList(), (QStringList { "Tất cả", "Dự án cũ" }));
        // Each round closes its own screen, in the order TearDown() uses, so the next open()
        // starts with a new navigator and no download of the old screen still counts.
        Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

// A staff step whose reply is no list, or a list without one record, fails:
// its table keeps its rows, the step after it does not run, no success.
// An empty list is a list of none and empties the table.
TEST_F(DashboardTest, AStaffReplyWithoutRecordsKeepsItsTable)
{
    const QStringList newProjects { "Bệnh viện B|BV", "Kho A|KA" };
    struct Step {
        const char *path;
        QStringList profilesKept, workersKept;
    };
    // The kept rows depend on the position of the step: at /staffbio both old tables remain,
    // whereas at /dscn/abc the profiles have already been replaced by S1.
    const Step steps[]
        = { { "/staffbio", { "S0" }, { "W0" } }, { "/dscn/abc", { "S1" }, { "W0" } } };
    // Four replies are no list at all, and two are lists whose single object has no UID. With two
    // steps this makes twelve rounds.
    const QByteArray replies[]
        = { "{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])" };
    for (const Step &step : steps) {
        for (const QByteArray &reply : replies) {
            SCOPED_TRACE(QStringLiteral("%1 answers %2")
                             .arg(QLatin1String(step.path), QString::fromUtf8(reply))
                             .toStdString());
            db().exec("DELETE FROM projectlist; DELETE FROM staffbio; DELETE FROM stafflist;");
            seedOldRows();
            serveAll();
            backend.on("GET", step.path, Reply::json(reply));
            ProjectManagement2 *screen = open();
            ASSERT_TRUE(waitForSync(screen));
            EXPECT_EQ(projects(), newProjects);
            EXPECT_EQ(profiles(), step.profilesKept);
            EXPECT_EQ(workers(), step.workersKept);
            const QString message = nav->lastSnackBarText();
            EXPECT_TRUE(message.startsWith("Không thể đồng bộ: ")) << message.toStdString();
            EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
            EXPECT_EQ(screen->departmentList(), (QStringList { "Tất cả", "Dự án cũ" }));
            Navigator::setRoot(nullptr);
            delete nav.data();
            QCoreApplication::processEvents();
        }
    }
    for (const Step &step : steps) {
        SCOPED_TRACE(step.path);
        db().exec("DELETE FROM projectlist; DELETE FROM staffbio; DELETE FROM stafflist;");
        seedOldRows();
        serveAll();
        // In contrast to the replies above, an empty list is a valid answer: the table is emptied,
        // the sequence goes on and success is reported.
        backend.on("GET", step.path, Reply::json("[]"));
        ProjectManagement2 *screen = open();
        ASSERT_TRUE(waitForSync(screen));
        // With empty profiles the workers still arrive as W1. With empty workers the profiles from
        // the step before are S1.
        const bool profilesEmptied = QByteArray(step.path) == "/staffbio";
        EXPECT_EQ(profiles(), profilesEmptied ? QStringList {} : QStringList { "S1" });
        EXPECT_EQ(workers(), profilesEmptied ? QStringList { "W1" } : QStringList {});
        EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
        Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

TEST_F(DashboardTest, ASecondSyncWhileOneRunsSendsNothing)
{
    serveAll();
    // The first answer is held until the second press has been tried.
    auto answer = std::make_shared<ReplyGate>();
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV").heldBy(answer));
    ProjectManagement2 *screen = open();
    // The role reply is held back, so the busy state cannot end before the checks below have run.
    ASSERT_TRUE(waitUntil([&] { return screen->isProjectBusy(); }));
    auto *sync = screen->barButton("Đồng bộ");
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(sync->findChild<QWidget *>("busyRing")->isVisible());
    // The button is disabled, so the click has no effect. The direct call below tests the guard
    // inside loadProjects(), which does not depend on the button.
    QTest::mouseClick(sync, Qt::LeftButton);
    // If the second call waited for the running download instead of returning, this would never
    // finish, since the gate is opened further down.
    await(screen->loadProjects()); // returns at once
    EXPECT_TRUE(screen->isProjectBusy());
    answer->open();
    ASSERT_TRUE(waitUntil([&] { return !screen->isProjectBusy(); }));
    // One role request and one worker request show that a single sequence ran from its first to
    // its last step.
    EXPECT_EQ(backend.requestsTo("/myrole/.*").size(), 1);
    EXPECT_EQ(backend.requestsTo("/dscn/.*").size(), 1);
    EXPECT_TRUE(sync->isEnabled());
    EXPECT_FALSE(sync->findChild<QWidget *>("busyRing")->isVisible());
}

TEST_F(DashboardTest, ClosingMidDownloadLeavesTheScreenAlone)
{
    serveAll();
    // The projects' answer is held until the screen has closed.
    auto answer = std::make_shared<ReplyGate>();
    backend.on("GET", "/projectlist/abc", Reply::json(Projects).heldBy(answer));
    ProjectManagement2 *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->isProjectBusy(); }));
    // Waiting until the backend has recorded the request makes sure that the screen is closed
    // while an answer is really outstanding, and not before the step began.
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/projectlist/abc").isEmpty(); }));
    Navigator::setRoot(nullptr);
    delete nav.data();
    answer->open();
    // The answer arrives for a closed screen: nothing further is asked or shown.
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(300); // observing only: a further request would have come by now
    // Profiles are the step that follows the projects, so a request for them would show that the
    // sequence went on for the closed screen.
    EXPECT_EQ(backend.requestsTo("/staffbio").size(), 0);
}

TEST_F(DashboardTest, AnEmptyDatabaseOffersAllAloneAndAStaleChoiceStays)
{
    ProjectManagement2 *screen = open(); // the backend knows no route: the download fails
    ASSERT_TRUE(waitUntil([&] { return !screen->departmentList().isEmpty(); }));
    EXPECT_EQ(screen->departmentList(), QStringList { "Tất cả" });
    EXPECT_EQ(screen->chosenDepartment(), "Tất cả");
    EXPECT_EQ(screen->departmentDropdown()->value(), "Tất cả");
    EXPECT_TRUE(screen->dateList().isEmpty());
    EXPECT_FALSE(screen->startDate());
    ASSERT_TRUE(waitForSync(screen));

    // "Kho Z" is in neither the stored nor the downloaded projects, so it stands for a choice that
    // the new list no longer offers.
    screen->pickDepartment("Kho Z");
    serveAll();
    await(screen->loadProjects());
    EXPECT_EQ(screen->departmentList(), (QStringList { "Tất cả", "Bệnh viện B", "Kho A" }));
    // Reloading the list replaces the offered entries but not the choice, and the dropdown keeps
    // showing a value that is not among them.
    EXPECT_EQ(screen->chosenDepartment(), "Kho Z");
    EXPECT_EQ(screen->departmentDropdown()->value(), "Kho Z");
}

TEST_F(DashboardTest, ReportDaysFillBothDateBoxesWithTheNewestChosen)
{
    // Three reports on two days: the list must name each day once, without its time, and put the
    // newest first.
    db().exec(QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES"
                             " ('1', 'T', '2024-05-01T08:00:00.000', '08:00'),"
                             " ('2', 'T', '2024-05-03T09:00:00.000', '09:00'),"
                             " ('3', 'T', '2024-05-01T10:00:00.000', '10:00');"));
    ProjectManagement2 *screen = open();
    ASSERT_TRUE(waitUntil([&] { return !screen->dateList().isEmpty(); }));
    EXPECT_EQ(screen->dateList(), (QStringList { "2024-05-03", "2024-05-01" }));
    EXPECT_EQ(screen->startDate(), "2024-05-03");
    EXPECT_EQ(screen->endDate(), "2024-05-03");
    EXPECT_EQ(screen->startDateBox()->currentText(), "2024-05-03");
    EXPECT_EQ(screen->endDateBox()->count(), 2);

    // Picking a start day leaves the end day alone; the two boxes share their entries but not
    // their choice.
    screen->pickStartDate("2024-05-01");
    EXPECT_EQ(screen->startDateBox()->currentText(), "2024-05-01");
    EXPECT_EQ(screen->endDate(), "2024-05-03");

    // A day SQLite cannot read fails the list and keeps the choices.
    db().exec("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES ('4', 'T', 'hôm qua', '')");
    await(screen->loadDateList());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Error loading dates: "));
    // The failed read must not empty the list: the two earlier days and the start day picked above
    // remain.
    EXPECT_EQ(screen->dateList().size(), 2);
    EXPECT_EQ(screen->startDate(), "2024-05-01");
}

TEST_F(DashboardTest, BarButtonsOpenTheirPagesWithTheValuesOfThePress)
{
    ProjectManagement2 *screen = open();
    EXPECT_EQ(screen->barLabels(0),
        (QStringList { "Đồng bộ", "Nhận LS", "Chi tiết", "Timeline", "TV2", "TV1" }));
    EXPECT_EQ(screen->barLabels(1), (QStringList { "Báo cáo", "Tổng hợp", "Xuất", "Quản lý" }));
    for (const QString &label : screen->barLabels(0) + screen->barLabels(1))
        EXPECT_EQ(screen->barButton(label)->height(), 36) << label.toStdString();

    // Clicks a bar button, lets the page open and returns the widget of the top route. It also
    // checks that the page has a header with a visible back button. The callers cast the result to
    // the page type they expect, and a null or wrong page fails there.
    const auto press = [&](const QString &label) -> QWidget * {
        QTest::mouseClick(screen->barButton(label), Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget *page = nav->widgetOf(nav->topRoute());
        auto *header = page ? page->findChild<vx::ui::PageHeader *>() : nullptr;
        EXPECT_TRUE(header && header->backButton()->isVisible()) << label.toStdString();
        return page;
    };
    // Pops the page so that the next press acts on the dashboard again; the depth check at the end
    // relies on each press being paired with this.
    const auto back = [&] {
        nav->pop();
        QCoreApplication::processEvents();
    };

    // Nothing known yet: no dates, no department code.
    auto *daily = qobject_cast<ProjectDailyView *>(press("Tổng hợp"));
    ASSERT_TRUE(daily);
    // The database has no reports and no day was picked, so the page must receive unset days and
    // not empty texts.
    EXPECT_FALSE(daily->startDate().has_value());
    EXPECT_FALSE(daily->endDate().has_value());
    EXPECT_EQ(daily->boPhan(), "Tất cả");
    back();
    auto *report = qobject_cast<ProjectWorkReport *>(press("Báo cáo"));
    ASSERT_TRUE(report);
    EXPECT_EQ(report->boPhan(), "Tất cả");
    EXPECT_FALSE(report->departmentCode().has_value());
    back();

    // Only the end day is picked. The detail page shows that day, and the daily page below
    // receives it as its start day.
    screen->pickEndDate("2024-05-02");
    screen->pickDepartment("Kho A");
    auto *detail = qobject_cast<ProjectViewScreen *>(press("Chi tiết"));
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->date(), "2024-05-02");
    EXPECT_EQ(detail->boPhan(), "Kho A");
    EXPECT_EQ(detail->findChild<vx::ui::PageHeader *>()->title(), "Chi tiết Kho A");
    back();
    daily = qobject_cast<ProjectDailyView *>(press("Tổng hợp"));
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->startDate(), "2024-05-02");
    back();
    auto *timeline = qobject_cast<ProjectTimeline *>(press("Timeline"));
    ASSERT_TRUE(timeline);
    EXPECT_EQ(timeline->username(), "abc");
    // The page receives the name as it is stored, while its header shows it in upper case.
    EXPECT_EQ(timeline->findChild<vx::ui::PageHeader *>()->title(), "Dòng thời gian - ABC");
    back();
    auto *slides = qobject_cast<ImageSlideshow *>(press("TV1"));
    ASSERT_TRUE(slides);
    EXPECT_EQ(slides->username(), "abc");
    back();
    EXPECT_TRUE(qobject_cast<ProjectProgressDashboard *>(press("TV2")));
    back();
    EXPECT_TRUE(qobject_cast<ProjectManager *>(press("Quản lý")));
    back();
    // One page left means that the six opened pages and the repeated ones were popped and the
    // dashboard alone remains.
    EXPECT_EQ(nav->depth(), 1);
}
