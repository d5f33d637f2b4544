/*
 * Drives the map download through the real screen against a fake HTTP backend and a database, then
 * checks the requests sent, the rows left in the tables, the stored date and the texts shown. The
 * fixture pins today to a fixed day and gives the six download paths a good answer; a test then
 * changes one answer, the stored date or the rows before it builds the screen. The stored date
 * must be set before the screen is shown, because it decides whether a download starts. The work
 * runs on the event loop, so tests wait for the screen to report that it is idle before they read
 * results.
 */
#include <QCoroTimer>
#include <QLabel>

#include "core/clock.h"
#include "data/checklist.h"
#include "maps/map_project.h"
#include "maps/map_sync.h"
#include "maps_fixture.h"
#include "platform/linux/json_preferences.h"
#include "support/db_test_support.h"

using namespace vx::test;

namespace {

class MapSyncTest : public MapsTest {
protected:
    void SetUp() override
    {
        MapsTest::SetUp();
        // Makes 2024-05-20 today for each test here; the dates the tests store or expect are
        // chosen against it.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        vx::Clock::setCurrent(clock);
        serve("/projectlist/quanly2", R"([{"BoPhan":"Tòa A","MaBP":"TA"}])");
        serve("/maplist",
            R"([{"mapUID":"m1","tenBanDo":"Tòa A","chieuDaiMet":"12.5","chieuCaoMet":60},
                              {"mapUID":"m2","tenBanDo":"Kho","chieuDaiMet":"abc"}])");
        // The blanks around 20 and the missing offsetY are deliberate: the first must still read
        // as a number, the second must end up as null.
        serve("/mapfloor",
            R"([{"floorUID":"f1","mapUID":"m1","tenTang":"Tầng 1","offsetX":" 20 "}])");
        serve("/mapzone",
            R"([{"zoneUID":"z1","floorUID":"f1","tenKhuVuc":"Sảnh","mauSac":"#3388FF"}])");
        serve("/mapstaff",
            R"([{"UID":"s1","MapProject":"Tòa A","NguoiDung":"nv1","HoTen":"An","VaiTro":"NV"}])");
        serve("/mapposition",
            R"([{"UID":"p1","MapList":"Tòa A","MapFloor":"Tầng 1","MapZone":"Sảnh","ViTri":"VT1"}])");
    }
    // May be called again for a path that already has an answer; the tests count on the newer
    // answer winning over the one from SetUp.
    void serve(const QString &path, const char *json, int status = 200)
    {
        backend.on("GET", path, Reply::json(QByteArray(json), status));
    }
    // Rows standing before the download, so "kept" can be told from "replaced".
    void seedOldRows()
    {
        // None of these keys occurs in the answers from SetUp, so finding one later proves that
        // its table was not replaced.
        exec("INSERT INTO projectlist (BoPhan, MaBP) VALUES ('cũ', 'OLD')");
        exec("INSERT INTO Map_List (mapUID, tenBanDo) VALUES ('old', 'cũ')");
        exec("INSERT INTO Map_Floor (floorUID, tenTang) VALUES ('oldf', 'cũ')");
        exec("INSERT INTO Map_Zone (zoneUID, tenKhuVuc) VALUES ('oldz', 'cũ')");
        exec("INSERT INTO Map_Staff (uid) VALUES ('olds')");
        exec("INSERT INTO Map_Position (uid) VALUES ('oldp')");
    }
    // For queries with one column and at least one row: the first value is taken without a check
    // for an empty result.
    QString firstOf(const QString &sql) { return rows(sql).value(0).first().toString(); }
    std::optional<QString> lastDate() { return prefs().getString(vx::maps::LastMapSyncDateKey); }

    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST_F(MapSyncTest, SixBearerRequestsInOrderFillTheTablesAndStoreTheDate)
{
    auto *screen = new MapProjectScreen("quanly2");
    showHome(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
    EXPECT_EQ(screen->statusText(), "Đồng bộ hoàn tất");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu bản đồ thành công");
    EXPECT_EQ(lastDate(), "2024-05-20");

    QStringList paths;
    for (const auto &r : backend.requests()) {
        paths << r.target;
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer ")) << r.target.toStdString();
        EXPECT_FALSE(r.header("X-Timestamp").isEmpty());
    }
    // Comparing the whole list catches a missing, an extra and a swapped request alike.
    EXPECT_EQ(paths,
        (QStringList { "/projectlist/quanly2", "/maplist", "/mapfloor", "/mapzone", "/mapstaff",
            "/mapposition" }));

    // "12.5" reads as 12.5, "abc" as null; a missing text as the empty text.
    const auto maps
        = rows("SELECT mapUID, chieuDaiMet, chieuCaoMet, nguoiDung FROM Map_List ORDER BY mapUID");
    // Must stop the test on failure, since both rows are indexed below; the ORDER BY puts m1 at
    // index 0 and m2 at index 1.
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0].value("chieuDaiMet").toDouble(), 12.5);
    EXPECT_EQ(maps[0].value("chieuCaoMet").toDouble(), 60.0);
    EXPECT_EQ(maps[0].value("nguoiDung").toString(), "");
    EXPECT_TRUE(maps[1].value("chieuDaiMet").isNull());
    EXPECT_EQ(rows("SELECT offsetX FROM Map_Floor").value(0).value("offsetX").toDouble(), 20.0);
    EXPECT_TRUE(rows("SELECT offsetY FROM Map_Floor").value(0).value("offsetY").isNull());
    EXPECT_EQ(firstOf("SELECT hoTen FROM Map_Staff"), "An");
    EXPECT_EQ(firstOf("SELECT viTri FROM Map_Position"), "VT1");
    EXPECT_EQ(firstOf("SELECT MaBP FROM projectlist"), "TA");

    // The card of the map without a length shows 0.0.
    ASSERT_TRUE(waitUntil([&] { return screen->findChildren<QLabel *>("sizeLine").size() == 2; }));
    EXPECT_EQ(screen->findChildren<QLabel *>("sizeLine")[1]->text().contains("0.0m × 0.0m"), true);
}

// The stored date is matched for equality with today's text, not for being older: a day in the
// future and today written as 20/05/2024 both lead to six requests.
TEST_F(MapSyncTest, TodaysDateMeansNoRequestAnyOtherDateDownloads)
{
    for (const QString &stored :
        { QString("2024-05-20"), QString("2024-05-21"), QString("20/05/2024") }) {
        SCOPED_TRACE(stored.toStdString());
        backend.clearRequests();
        // Set anew on each pass, because a finished download stores today's date and would turn
        // the next case into a skip.
        prefs().setString(vx::maps::LastMapSyncDateKey, stored);
        auto *screen = new MapProjectScreen("quanly2");
        showHome(screen);
        waitUntil([&] { return !screen->isSyncing(); });
        // When no download is due the wait above can end at once; this turn of the event loop
        // gives a wrongly queued request the chance to be counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(backend.count(), stored == "2024-05-20" ? 0 : 6);
        // The global root is cleared before the navigator is deleted, so it is not left pointing
        // at a dead object when the next pass shows a new screen.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

// Each step replaces its own table, and a failure ends the run. If /mapfloor fails, the project
// and map tables hold new data while floors, zones, staff and positions keep their old rows.
TEST_F(MapSyncTest, AFailedStepKeepsItsOldRowsAndTheLaterTablesAndTheDate)
{
    struct Case {
        std::string name;
        QString path;
        const char *body;
        int status;
        const char *message; // the status text's error, empty when only its start matters
    };
    // The written-out cases fail for different reasons: HTTP status, value type, repeated key,
    // JSON shape, missing UID. For the duplicate map, neither the first m1 may stay nor the old
    // row be lost. The loops below add six bodies for each of the six steps, 41 cases in total. A
    // plain [] is not among them because it counts as success.
    std::vector<Case> cases {
        { "refused floors", "/mapfloor", "[]", 500, "Exception: Failed to load map floors: 500" },
        { "number in a zone name", "/mapzone", R"([{"zoneUID":"z9","tenKhuVuc":7}])", 200, "" },
        { "duplicate map", "/maplist", R"([{"mapUID":"m1"},{"mapUID":"m1"}])", 200, "" },
        { "not a list", "/mapstaff", R"({"UID":"s"})", 200, "" },
        // A map, floor or zone without its UID is no record of its table.
        { "maps without UID", "/maplist", R"([{"tenBanDo":"x"}])", 200, "" },
    };
    // No list, or a list without one record, fails every step.
    for (const vx::maps::MapSyncStep &step : vx::maps::mapSyncSteps())
        for (const char *body :
            { "{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])" })
            cases.push_back({ step.table.toStdString() + " answers " + body,
                step.path == "/projectlist/" ? QStringLiteral("/projectlist/quanly2") : step.path,
                body, 200, "" });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass left a mix of new and old rows, so the tables are emptied before the
        // old rows go in again.
        exec("DELETE FROM projectlist");
        for (const char *t : { "Map_List", "Map_Floor", "Map_Zone", "Map_Staff", "Map_Position" })
            exec(QString("DELETE FROM %1").arg(t));
        seedOldRows();
        // Not today, so a download starts; finding it unchanged afterwards shows that a failed run
        // stores no date.
        prefs().setString(vx::maps::LastMapSyncDateKey, "2024-05-01");
        backend.on("GET", c.path, Reply::json(c.body, c.status));

        auto *screen = new MapProjectScreen("quanly2");
        showHome(screen);
        ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
        EXPECT_TRUE(screen->statusText().startsWith("Lỗi đồng bộ: "))
            << screen->statusText().toStdString();
        if (*c.message)
            EXPECT_EQ(screen->statusText(), QString("Lỗi đồng bộ: ") + c.message);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ dữ liệu: "));
        EXPECT_EQ(lastDate(), "2024-05-01");

        // Steps before the failing one are new, it and the later ones old.
        const int failing = [&] {
            for (int i = 0; i < vx::maps::mapSyncSteps().size(); ++i)
                if (vx::maps::mapSyncSteps()[i].path == c.path)
                    return i;
            // Reached by the project list cases: their path carries the user name while the step's
            // path is just /projectlist/. The result still holds, since -1 and the real index 0
            // both send each table to the branch that expects old rows.
            return -1;
        }();
        // Both lists run parallel to mapSyncSteps() and must follow its order: at i = 2, floorUID
        // read from Map_Floor must give oldf.
        const QStringList keys { "MaBP", "mapUID", "floorUID", "zoneUID", "uid", "uid" };
        const QStringList olds { "OLD", "old", "oldf", "oldz", "olds", "oldp" };
        for (int i = 0; i < 6; ++i) {
            const auto &step = vx::maps::mapSyncSteps()[i];
            const QStringList values = [&] {
                QStringList out;
                for (const auto &r : rows(QString("SELECT %1 FROM %2").arg(keys[i], step.table)))
                    out << r.first().toString();
                return out;
            }();
            // Before the failing step it is enough that the old key is gone, as the new table may
            // be empty. From that step on the old row must be the sole one, which also rules out
            // half-written data.
            if (i < failing)
                EXPECT_FALSE(values.contains(olds[i])) << step.table.toStdString();
            else
                EXPECT_EQ(values, QStringList { olds[i] }) << step.table.toStdString();
        }
        // Later passes get an empty list from this path, not the rows from SetUp, but the step
        // succeeds again.
        backend.on("GET", c.path, Reply::json("[]"));
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

// An empty list is a valid answer, unlike a list holding an empty record: it clears the table, and
// the run still moves the date from 2024-05-01 to today.
TEST_F(MapSyncTest, EmptyListsEmptyEveryTableAndStoreTheDate)
{
    seedOldRows();
    prefs().setString(vx::maps::LastMapSyncDateKey, "2024-05-01");
    for (const vx::maps::MapSyncStep &step : vx::maps::mapSyncSteps())
        serve(step.path == "/projectlist/" ? QStringLiteral("/projectlist/quanly2") : step.path,
            "[]");
    auto *screen = new MapProjectScreen("quanly2");
    showHome(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
    for (const vx::maps::MapSyncStep &step : vx::maps::mapSyncSteps())
        EXPECT_TRUE(rows("SELECT * FROM " + step.table).isEmpty()) << step.table.toStdString();
    EXPECT_EQ(lastDate(), "2024-05-20");
    EXPECT_FALSE(screen->statusText().startsWith("Lỗi đồng bộ: "));
}

TEST_F(MapSyncTest, TheUserNameIsOneEncodedSegmentAndAnEmptyOneIsRefused)
{
    // The pattern answers whatever form the name takes, so the check falls on the exact target:
    // the slash must become %2F, or the name would split into two segments.
    backend.on("GET", "/projectlist/.*", Reply::json("[]"));
    await(vx::maps::runMapStep(0, "a/b c"));
    ASSERT_EQ(backend.count(), 1);
    EXPECT_EQ(backend.requests()[0].target, "/projectlist/a%2Fb%20c");

    backend.clearRequests();
    try {
        await(vx::maps::runMapStep(0, ""));
        ADD_FAILURE() << "an empty user name went out";
    } catch (const vx::Error &e) {
        EXPECT_TRUE(e.message().startsWith("Exception: "));
    }
    // The refusal has to come before the network, not from the server's answer.
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(MapSyncTest, ExpandingOneCardCollapsesTheOther)
{
    // Today's date keeps the download from replacing the rows inserted below.
    prefs().setString(vx::maps::LastMapSyncDateKey, "2024-05-20");
    exec("INSERT INTO Map_List (mapUID, tenBanDo) VALUES ('a', 'A'), ('b', 'B')");
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang) VALUES ('fa', 'a', 'Tầng 1')");
    exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, mauSac) VALUES ('za', 'fa', 'Sảnh', "
         "'#3388FF')");
    auto *screen = new MapProjectScreen("quanly2");
    showHome(screen);
    screen->toggleMap("a");
    EXPECT_EQ(screen->expandedMap(), "a");
    screen->toggleMap("b");
    EXPECT_EQ(screen->expandedMap(), "b");
    screen->toggleMap("b");
    EXPECT_FALSE(screen->expandedMap().has_value());

    // The last toggle closed everything, so map a is opened again before its floor fa; the zone's
    // dot appears once that floor is expanded.
    screen->toggleMap("a");
    screen->toggleFloor("fa");
    ASSERT_TRUE(waitUntil([&] { return !screen->findChildren<QWidget *>("zoneDot").isEmpty(); }));
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/map_project.png"));
}

TEST_F(MapSyncTest, TheMapListShowsItsIndicatorWhileItIsRead)
{
    prefs().setString(vx::maps::LastMapSyncDateKey, "2024-05-20");
    // The first opening of the database seeds the checklist; the list's read
    // waits for it.
    auto seeded = std::make_shared<bool>(false);
    // Polls the flag every 10 ms, which lets the test hold the list's read open for as long as it
    // needs to look at the indicator.
    ChecklistInitializer::setWorkbookSource([seeded]() -> QCoro::Task<QByteArray> {
        while (!*seeded)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        co_return makeWorkbook({ { QVariantList { "VITRI", "TASK" } } });
    });
    // Resets the source in a destructor because a failed ASSERT returns early, and later tests
    // must not inherit this one.
    struct RestoreSource {
        ~RestoreSource() { ChecklistInitializer::setWorkbookSource({}); }
    } restore;
    auto *screen = new MapProjectScreen("quanly2");
    showHome(screen);
    QCoreApplication::processEvents();
    EXPECT_TRUE(screen->isReadingList());
    // A QPointer turns null when the widget is deleted, so the wait below can accept an indicator
    // that was either removed or hidden.
    QPointer<QWidget> indicator = screen->findChild<QWidget *>("listBusyIndicator");
    ASSERT_FALSE(indicator.isNull());
    EXPECT_TRUE(indicator->isVisible());
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/map_project_reading.png"));
    *seeded = true;
    ASSERT_TRUE(waitUntil([&] { return !screen->isReadingList(); }));
    ASSERT_TRUE(waitUntil([&] { return indicator.isNull() || !indicator->isVisible(); }));
    QStringList texts;
    for (QLabel *l : screen->findChildren<QLabel *>())
        texts << l->text();
    // No maps were inserted and no download ran, so the finished read finds an empty table and the
    // screen must say so.
    EXPECT_TRUE(texts.contains("Không có dữ liệu bản đồ")) << texts.join(" | ").toStdString();
}
