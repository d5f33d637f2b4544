/*
 * Drives the map report screen from end to end with a real window, a fake backend and a real
 * database. The fixture fills one map with three floors, two zones and four positions, fixes the
 * clock at 9:00 on 14 March 2024, and replaces delays and random numbers. A test adds its reports,
 * may call syncedNow to keep the opening from downloading, and then calls open, which returns once
 * loading has ended. Results are read from the screen, its dialogs, the database, the stored
 * preferences and the requests the backend received.
 */
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include "core/clock.h"
#include "core/detach.h"
#include "maps/map_report.h"
#include "maps/map_report_dialogs.h"
#include "maps/map_report_stats.h"
#include "maps/pan_zoom_view.h"
#include "maps_fixture.h"
#include "platform/linux/json_preferences.h"
#include "projects/card_list.h"
#include "ui/page_header.h"

using namespace vx::test;
using vx::maps::PositionDot;

namespace {

// Timers of the dots stand still (tests tick them by hand); the panel's
// width changes at once.
class ParkedDelay final : public vx::Delay {
public:
    // Code that waits here goes on at once; only the durations that pass through scaled are
    // stretched.
    QCoro::Task<> wait(std::chrono::milliseconds) override { co_return; }
    std::chrono::milliseconds scaled(std::chrono::milliseconds d) const override
    {
        // The 300 milliseconds become zero, so the panel reaches its final width without waiting.
        // Any other interval becomes an hour, longer than a test lasts.
        return d == std::chrono::milliseconds(300) ? std::chrono::milliseconds(0)
                                                   : std::chrono::hours(1);
    }
};

class HalfRandom final : public vx::maps::DotRandom {
public:
    // One half in both directions is the centre of the bounding box, (5, 2) for the zone below, so
    // dots start at a known place and do not wander.
    double next() override { return 0.5; }
};

const char *const SquareZone = R"([{"x":0,"y":0},{"x":10,"y":0},{"x":10,"y":4},{"x":0,"y":4}])";

class ReportScreenTest : public MapsTest {
protected:
    void SetUp() override
    {
        MapsTest::SetUp();
        // "Today" in these tests is the date of this clock, and 9:00 lies in the first half of the
        // day, which the download rule depends on.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 14), QTime(9, 0)));
        vx::Clock::setCurrent(clock);
        vx::Delay::setCurrent(std::make_shared<ParkedDelay>());
        // The factory has to be in place before a screen is created, since the dots take their
        // first places from it.
        MapReportScreen::setDotRandomFactory([] { return std::make_unique<HalfRandom>(); });
        exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES "
             "('m1', 'Tòa A', 100.0, 50.0)");
        exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet, offsetX, "
             "offsetY) "
             "VALUES ('f1', 'm1', 'Tầng 1', 100.0, 50.0, 0, 0), ('f10', 'm1', 'Tầng 10', 100.0, "
             "50.0, 0, 0), "
             "('f2', 'm1', 'Tầng 2', 100.0, 50.0, 0, 0)");
        // z1 is on "Tầng 10" and z2 on "Tầng 1", so with one floor shown the other zone serves as
        // the one that must not move.
        exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc, mauSac) VALUES "
             "('z1', 'f10', 'Sảnh', ?, '#4CAF5080'), ('z2', 'f1', 'Kho', ?, NULL)",
            { SquareZone, SquareZone });
        // Positions refer to their map, floor and zone by name, not by UID. A test that renames
        // the map has to rename it here too.
        exec("INSERT INTO Map_Position (uid, mapList, mapFloor, mapZone, viTri) VALUES "
             "('p1', 'Tòa A', 'Tầng 10', 'Sảnh', 'Sảnh A'), ('p2', 'Tòa A', 'Tầng 10', 'Sảnh', "
             "'Máy chà sàn 1'), "
             "('p3', 'Tòa A', 'Tầng 10', 'Sảnh', 'Robot 2'), ('p4', 'Tòa A', 'Tầng 1', 'Kho', 'Kho "
             "1')");
        exec("INSERT INTO Map_Staff (uid, mapProject, nguoiDung, hoTen, vaiTro) VALUES "
             "('s1', 'Tòa A', 'nv1', 'Nguyễn Văn An', 'Giám sát')");
        // By default both downloads answer with an empty list; tests replace these answers through
        // serve.
        serve("/mapreport", "[]");
        serve("/maplich/.*", "[]");
    }
    void TearDown() override
    {
        // The factory and the delay are shared by the whole process, so they are reset here;
        // otherwise the next test would inherit them.
        MapReportScreen::setDotRandomFactory({});
        vx::Delay::setCurrent(nullptr);
        MapsTest::TearDown();
    }
    void serve(const QString &path, const QByteArray &json, int status = 200)
    {
        backend.on("GET", path, Reply::json(json, status));
    }
    void report(const QString &uid, const QString &viTri, const QString &ngay,
        const QString &gio = "08:00:00", const QString &user = "nv1", const QString &boPhan = "VS",
        const QString &photo = "")
    {
        // The row goes straight into the table, so the date is stored as given, without the
        // one-day shift that downloaded reports get.
        exec("INSERT INTO taskhistory (UID, NguoiDung, KetQua, Ngay, Gio, ViTri, BoPhan, PhanLoai, "
             "HinhAnh) "
             "VALUES (?, ?, 'Sạch', ?, ?, ?, ?, 'map_report', ?)",
            { uid, user, ngay, gio, viTri, boPhan, photo });
    }
    // Marks a download of this half-day as done, so opening downloads nothing.
    void syncedNow()
    {
        // This has to run before open, as the screen decides on its download while opening. The
        // text has the form the screen itself stores, such as 2024-03-14T09:00:00.000.
        prefs().setString(
            "last_map_report_sync_time", clock->now().toString("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    }
    MapReportScreen *open(const QString &name = "Tòa A")
    {
        auto *screen = new MapReportScreen("m1", name);
        // The first screen becomes the navigator's home page. A test that wants to pop the screen
        // therefore calls showHome with an empty widget first.
        if (!nav)
            showHome(screen);
        else
            nav->push(screen);
        // All parts must have loaded before a test looks at the screen, the hover statistics too,
        // because they load separately. On a timeout the test is marked as failed, but the screen
        // is still returned.
        EXPECT_TRUE(waitUntil([&] {
            return screen->isSetUp() && !screen->isSyncing() && !screen->isLoading()
                && screen->hoverStatsLoaded();
        }));
        QCoreApplication::processEvents();
        return screen;
    }
    QStringList cardValues(MapReportScreen *screen)
    {
        QStringList out;
        for (auto *card : screen->statsPanel()->cards())
            out << card->value();
        return out;
    }
    void grab(QWidget *w, const QString &name)
    {
        QCoreApplication::processEvents();
        // The picture goes to the build directory for a person to look at; no test compares it.
        w->grab().save(QDir(VX_BINARY_DIR).filePath(name));
    }
    // Popped pages are deleted later; deferred deletes do not run in nested loops.
    static bool deleted(const QPointer<QWidget> &w)
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return w.isNull();
        });
    }
    template <class D> D *topDialog()
    {
        // The dialog of that kind on top: another may already lie below it.
        waitUntil([&] { return qobject_cast<D *>(nav->widgetOf(nav->topRoute())) != nullptr; });
        // The result is null if no such dialog came up in time, so callers check it before use.
        return qobject_cast<D *>(nav->widgetOf(nav->topRoute()));
    }

    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST_F(ReportScreenTest, FloorsAreOrderedAndAFloorChangeRestartsTheTimersOnce)
{
    syncedNow();
    auto *screen = open();
    QStringList names;
    for (const auto &f : screen->floors())
        names << *f.tenTang;
    // The order is by floor number from the highest, and the first floor of the list is the one
    // selected.
    EXPECT_EQ(names, (QStringList { "Tầng 10", "Tầng 2", "Tầng 1" }));
    EXPECT_EQ(screen->selectedFloor(), "f10");
    EXPECT_EQ(screen->findChildren<QPushButton *>("floorChip").size(), 3);
    EXPECT_TRUE(screen->isMoving());

    const int starts = screen->movementStarts();
    // Choosing the floor that is already shown must not start the timers again, or each click
    // would add a restart.
    screen->handleFloorChange("f10");
    EXPECT_EQ(screen->movementStarts(), starts);
    screen->handleFloorChange("f1");
    EXPECT_EQ(screen->movementStarts(), starts + 1);
    EXPECT_EQ(screen->selectedFloor(), "f1");
    EXPECT_FALSE(screen->scene()->cachedFloor().has_value());

    // Only the shown floor's dots move.
    auto &dots = screen->dots();
    ASSERT_TRUE(dots.contains("z1") && dots.contains("z2"));
    // Both dots get the same distance to go, so the floor on show is the only reason for one to
    // move and the other to stay.
    dots["z1"][0].setTarget(dots["z1"][0].current() + QPointF(20, 0));
    dots["z2"][0].setTarget(dots["z2"][0].current() + QPointF(20, 0));
    const QPointF z1Before = dots["z1"][0].current();
    const QPointF z2Before = dots["z2"][0].current();
    EXPECT_TRUE(screen->stepDots());
    EXPECT_EQ(dots["z1"][0].current(), z1Before);
    // A twentieth of the 20 metres set above.
    EXPECT_DOUBLE_EQ(dots["z2"][0].current().x() - z2Before.x(), 1.0);
}

TEST_F(ReportScreenTest, DotsAreGreenOnlyWithAReportOfToday)
{
    syncedNow();
    report("r1", "Sảnh A", "2024-03-14");
    // This position has reports from the day before and the day after but none of today, so its
    // dot must stay red.
    report("r2", "Robot 2", "2024-03-13");
    report("r3", "Robot 2", "2024-03-15");
    // A stored date with a time part still counts as today, so the comparison takes the date
    // alone.
    report("r4", "Máy chà sàn 1", "2024-03-14T00:00:00");
    auto *screen = open();
    const auto &dots = screen->dots().value("z1");
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots[0].name(), "Sảnh A");
    EXPECT_TRUE(dots[0].reportedToday());
    EXPECT_FALSE(dots[0].isMachine());
    EXPECT_EQ(dots[0].icon(), vx::maps::DotIcon::Person);
    EXPECT_TRUE(dots[1].reportedToday());
    EXPECT_TRUE(dots[1].isMachine());
    EXPECT_FALSE(dots[2].reportedToday());
    EXPECT_EQ(dots[2].icon(), vx::maps::DotIcon::Sparkles);
    // Start and first target: the middle of the zone (the stub answers 0.5).
    EXPECT_EQ(dots[0].current(), QPointF(5, 2));
    EXPECT_EQ(vx::ui::pageHeaderOf(screen)->background(), QColor(0x2E, 0x7D, 0x32));
    grab(screen, "map_report_screen.png");
}

TEST_F(ReportScreenTest, AMachineMapMakesEveryDotAMachine)
{
    syncedNow();
    // The name changes in both tables, as positions find their map by name; otherwise the zone
    // would have no dots.
    exec("UPDATE Map_List SET tenBanDo = 'VMáy Tòa A'");
    exec("UPDATE Map_Position SET mapList = 'VMáy Tòa A'");
    auto *screen = open("VMáy Tòa A");
    const auto dots = screen->dots().value("z1");
    ASSERT_EQ(dots.size(), 3);
    // "Sảnh A" is a person on the plain map; here the map's name alone turns it into a machine.
    EXPECT_TRUE(dots[0].isMachine());
    EXPECT_EQ(dots[0].icon(), vx::maps::DotIcon::IceSkate);
}

TEST_F(ReportScreenTest, StepsRedrawOnlyPastHalfAMetre)
{
    syncedNow();
    auto *screen = open();
    auto &dots = screen->dots()["z1"];
    // The other dots rest where they are, so only the first can cause a redraw.
    for (PositionDot &d : dots)
        d.setTarget(d.current());
    // 20 metres give a step of 1 metre, which is past the half metre.
    dots[0].setTarget(dots[0].current() + QPointF(20, 0));
    const int before = screen->redrawCount();
    EXPECT_TRUE(screen->stepDots());
    EXPECT_GT(screen->redrawCount(), before);
    // This step is 0.5 metres along each axis, exactly the limit and not past it, so the dot moves
    // without a redraw.
    dots[0].setTarget(dots[0].current() + QPointF(10, -10));
    const int quiet = screen->redrawCount();
    EXPECT_FALSE(screen->stepDots());
    EXPECT_EQ(screen->redrawCount(), quiet);
}

TEST_F(ReportScreenTest, NoTickAfterTheScreenCloses)
{
    syncedNow();
    // Real intervals shrunk: the dots' timers fire within milliseconds.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100.0));
    // An empty page lies underneath, so the report screen can be popped and deleted.
    showHome(new QWidget);
    auto *screen = open();
    ASSERT_TRUE(screen->isMoving());
    // The zones may still be read when the screen opens, and reading them
    // places the dots anew: aim the dot until it is seen moving.
    ASSERT_TRUE(waitUntil([&] {
        // The list is fetched anew on each pass, since a reload may have replaced it, and it may
        // be empty for a moment.
        auto &dots = screen->dots()["z1"];
        if (dots.size() == 0)
            return false;
        // (5, 2) is the start given by the fixed random numbers; any other place means that a
        // timer has moved the dot.
        if (dots[0].current() != QPointF(5, 2))
            return true;
        dots[0].setTarget(QPointF(25, 2));
        return false;
    }));
    // The guarded pointer becomes null when the screen is destroyed, which is how the test knows
    // that the wait below comes after the deletion.
    QPointer<QWidget> guard(screen);
    nav->pop();
    ASSERT_TRUE(deleted(guard));
    QTest::qWait(100); // a tick after this would touch a deleted screen (observing only)
}

TEST_F(ReportScreenTest, StatisticsCountTodaysReportsAndEveryHour)
{
    syncedNow();
    showHome(new QWidget);
    // With no reports the first card shows 0 of the map's four positions.
    EXPECT_EQ(cardValues(open()), (QStringList { "0/4", "0", "0", "0" }));
    nav->pop();
    report("a", "Sảnh A", "2024-03-14", "08:05:00", "nv1");
    report("b", "Kho 1", "2024-03-14", "08:55:00", "nv1", "Máy móc");
    // This place is not on the map, but it still counts in the first card, which reads 3/4. Its
    // time falls in an hour of its own.
    report("c", "Ngoài bản đồ", "2024-03-14", "14:00:00", "nv2", "Máy móc ");
    // Written without a leading zero, "8:05" is not the same hour as "08", because hours are
    // compared as text.
    report("d", "Sảnh A", "2024-03-13", "8:05", "nv3");
    auto *screen = open();
    // 08, 14 and "8:" are three hours; yesterday's report counts only there.
    EXPECT_EQ(cardValues(screen), (QStringList { "3/4", "2", "1", "3" }));

    // Once complete, a refresh changes nothing until the next download.
    exec("DELETE FROM taskhistory");
    // The table is empty by now, so a figure that stays at 3/4 shows that the click did not count
    // again.
    QTest::mouseClick(screen->statsPanel()->refreshButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(cardValues(screen)[0], "3/4");

    QTest::mouseClick(screen->statsPanel()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(screen->statsShown());
    // The width can be checked right after the click because the test delay shortens the animation
    // to nothing.
    EXPECT_EQ(screen->statsPanel()->width(), 0);
    EXPECT_EQ(screen->statsButton()->toolTip(), "Hiện thống kê");
    QTest::mouseClick(screen->statsButton(), Qt::LeftButton);
    EXPECT_TRUE(screen->statsShown());
    EXPECT_EQ(screen->statsPanel()->maximumWidth(), 200);
}

TEST_F(ReportScreenTest, DownloadWritesBatchesAndTheScheduleWithBearerRequests)
{
    syncedNow();
    // This row has the kind the download replaces, so it must be gone afterwards, while the row of
    // another kind below must stay.
    report("old", "Sảnh A", "2024-03-01");
    exec("INSERT INTO taskhistory (UID, PhanLoai) VALUES ('other', 'baocao')");
    QByteArray body = "[";
    // All 120 reports are for one position, and their date, 17:00 UTC on the 13th, becomes the
    // 14th. The card therefore rises to only 1/4: it counts positions, not reports.
    for (int i = 0; i < 120; ++i)
        body += (i ? "," : "") + QByteArray(R"({"UID":"u)") + QByteArray::number(i)
            + R"(","ViTri":"Sảnh A","Ngay":"2024-03-13T17:00:00.000Z","Gio":"10:00:00"})";
    body += "]";
    serve("/mapreport", body);
    serve("/maplich/.*",
        R"([{"TASKID":"t1","DUAN":"Tòa A","VITRI":"Sảnh A","WEEKDAY":"2","START":"08:00","END":"09:00","TASK":"Lau sàn"},
        {"DUAN":"Tòa A","VITRI":"Sảnh A","WEEKDAY":"3","START":"08:00","TASK":"Hút bụi"}])");
    // This task belongs to another project, yet it is gone after the run: the download replaces
    // the whole checklist, not just the rows of this map.
    exec("INSERT INTO checklist (TASKID, DUAN, VITRI, WEEKDAY, START) VALUES ('x', 'Khác', 'X', "
         "'1', '7')");
    auto *screen = open();
    EXPECT_EQ(cardValues(screen)[0], "0/4");
    QStringList statuses;
    // Connecting after open has returned means that only the messages of the run started below are
    // collected.
    QObject::connect(
        screen, &MapReportScreen::statusChanged, screen, [&](const QString &s) { statuses << s; });
    backend.clearRequests();
    QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
    // The second click arrives while the first run is still going and must be ignored; the count
    // of two requests below, one for reports and one for the schedule, shows that it was.
    QTest::mouseClick(screen->syncButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].target, "/mapreport");
    // The map's name goes into the path as percent-encoded UTF-8, with the space as %20.
    EXPECT_EQ(requests[1].target, "/maplich/T%C3%B2a%20A");
    for (const auto &r : requests)
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer "));
    // Reports are written fifty at a time, so the last message covers a batch of twenty.
    EXPECT_TRUE(statuses.contains("Đã lưu 50/120 báo cáo..."));
    EXPECT_TRUE(statuses.contains("Đã lưu 100/120 báo cáo..."));
    EXPECT_TRUE(statuses.contains("Đã lưu 120/120 báo cáo..."));
    EXPECT_TRUE(statuses.contains("Đã lưu 2/2 lịch công việc..."));
    EXPECT_EQ(screen->statusText(), "Đồng bộ hoàn tất: 120 báo cáo");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu báo cáo bản đồ thành công: 120 báo cáo");
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM taskhistory WHERE PhanLoai = 'map_report'")[0]
                  .value("n")
                  .toInt(),
        120);
    EXPECT_EQ(rows("SELECT COUNT(*) AS n FROM taskhistory WHERE UID IN ('old', 'other')")[0]
                  .value("n")
                  .toInt(),
        1);
    EXPECT_EQ(rows("SELECT Ngay FROM taskhistory WHERE UID = 'u0'")[0].value("Ngay").toString(),
        "2024-03-14");
    const auto checklist = rows("SELECT TASKID, TASK FROM checklist ORDER BY TASK DESC");
    ASSERT_EQ(checklist.size(), 2);
    EXPECT_EQ(checklist[0].value("TASKID").toString(), "t1");
    // The second task came without a TASKID and gets a generated one, 36 characters long like a
    // UUID with its dashes.
    EXPECT_EQ(checklist[1].value("TASKID").toString().size(), 36);
    EXPECT_EQ(prefs().getString("last_map_report_sync_date"), "2024-03-14");
    // The time is stored only after both downloads have succeeded; the next test shows that it
    // stays as it was otherwise.
    EXPECT_EQ(prefs().getString("last_map_report_sync_time"), "2024-03-14T09:00:00.000");
    // The refresh recomputed the statistics and rebuilt the dots: Sảnh A is green.
    EXPECT_EQ(cardValues(screen)[0], "1/4");
    EXPECT_TRUE(screen->dots().value("z1").value(0).reportedToday());
    EXPECT_TRUE(screen->isMoving());
}

TEST_F(ReportScreenTest, AFailedDownloadKeepsTheOldRows)
{
    syncedNow();
    report("old", "Sảnh A", "2024-03-14");
    exec("INSERT INTO checklist (TASKID, DUAN, VITRI, WEEKDAY, START) VALUES ('x', 'Tòa A', 'Sảnh "
         "A', '1', '7')");
    const auto checklistBefore = rows("SELECT * FROM checklist");
    auto *screen = open();
    // Kept to compare after each failed run: if the stored time moved, the screen would count the
    // half-day as done and not try again.
    const auto oldTime = prefs().getString("last_map_report_sync_time");

    serve("/mapreport", R"({"error":1})", 500);
    // The call runs until its first wait before it returns, so isSyncing is already true when the
    // wait below begins.
    vx::detach(screen->syncMapReports());
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
    EXPECT_EQ(
        screen->statusText(), "Lỗi đồng bộ báo cáo: Exception: Failed to load map reports: 500");
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi đồng bộ dữ liệu báo cáo: Exception: Failed to load map reports: 500");
    EXPECT_EQ(rows("SELECT UID FROM taskhistory").size(), 1);

    // Not JSON, an object, a bare value, a list of which nothing reads: the
    // old reports stay and no success is told.
    for (const char *body : { "không phải JSON", R"({"message":"Không có dữ liệu"})", "42",
             R"([42, null, {"Ngay":"2024-03-13"}, {"UID":""}])" }) {
        SCOPED_TRACE(body);
        serve("/mapreport", body);
        vx::detach(screen->syncMapReports());
        ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
        EXPECT_TRUE(screen->statusText().startsWith("Lỗi đồng bộ báo cáo: "));
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ dữ liệu báo cáo: "));
        EXPECT_EQ(rows("SELECT UID FROM taskhistory").size(), 1);
        EXPECT_EQ(prefs().getString("last_map_report_sync_time"), oldTime);
    }

    // A refused schedule keeps the old checklist; the new reports stay.
    serve("/mapreport", R"([{"UID":"new","Ngay":"2024-03-13"}])");
    serve("/maplich/.*", "[]", 500);
    vx::detach(screen->syncMapReports());
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
    EXPECT_EQ(
        screen->statusText(), "Lỗi đồng bộ báo cáo: Exception: Failed to load checklist: 500");
    EXPECT_EQ(rows("SELECT UID FROM taskhistory")[0].value("UID").toString(), "new");
    EXPECT_EQ(rows("SELECT * FROM checklist"), checklistBefore);
    EXPECT_EQ(prefs().getString("last_map_report_sync_time"), oldTime);

    // So does a schedule that is no list or a list without one row.
    for (const char *body :
        { "{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])" }) {
        SCOPED_TRACE(body);
        serve("/maplich/.*", body);
        vx::detach(screen->syncMapReports());
        ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
        EXPECT_TRUE(screen->statusText().startsWith("Lỗi đồng bộ báo cáo: "))
            << screen->statusText().toStdString();
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ dữ liệu báo cáo: "));
        EXPECT_EQ(rows("SELECT * FROM checklist"), checklistBefore);
        EXPECT_EQ(prefs().getString("last_map_report_sync_time"), oldTime);
    }
    // An empty schedule is one of no rows: the checklist empties, the run succeeds.
    serve("/maplich/.*", "[]");
    vx::detach(screen->syncMapReports());
    ASSERT_TRUE(waitUntil([&] { return !screen->isSyncing(); }));
    EXPECT_TRUE(rows("SELECT * FROM checklist").isEmpty());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Đồng bộ dữ liệu báo cáo bản đồ thành công"));
}

TEST_F(ReportScreenTest, OpeningDownloadsOncePerHalfDay)
{
    showHome(new QWidget);
    // Nothing has been stored yet, so this first opening downloads. The backend's count is never
    // cleared in this test and grows from here.
    open();
    EXPECT_EQ(backend.requestsTo("/mapreport").size(), 1);
    nav->pop();

    // 11:30 is in the same half-day as the download at 9:00.
    clock->set(QDateTime(QDate(2024, 3, 14), QTime(11, 30)));
    open();
    EXPECT_EQ(backend.requestsTo("/mapreport").size(), 1);
    nav->pop();

    clock->set(QDateTime(QDate(2024, 3, 14), QTime(12, 0)));
    // From noon a download is due again, and this time it fails.
    serve("/mapreport", "[]", 500);
    auto *screen = open();
    EXPECT_EQ(backend.requestsTo("/mapreport").size(), 2);
    // Still the time of the morning's success, as a failure does not store a new one.
    EXPECT_EQ(prefs().getString("last_map_report_sync_time"), "2024-03-14T09:00:00.000");
    // The failed attempt counts for this screen; the window coming back does not retry.
    QEvent activate(QEvent::WindowActivate);
    // The event is sent by hand, as if the user had come back to the window.
    QCoreApplication::sendEvent(screen, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestsTo("/mapreport").size(), 2);
    nav->pop();
    // A new screen tries again.
    open();
    // The failed attempt was remembered by the closed screen only, and the stored time is still
    // from the morning, so a new screen finds the download due.
    EXPECT_EQ(backend.requestsTo("/mapreport").size(), 3);
}

TEST_F(ReportScreenTest, ZoneDialogFiguresSpanMapsWhileItsListIsThisMaps)
{
    syncedNow();
    // Another map with a zone of the same name: its position's reports count in the figures only.
    exec("INSERT INTO Map_Position (uid, mapList, mapFloor, mapZone, viTri) VALUES "
         "('q1', 'Kho B', 'Tầng 1', 'Sảnh', 'Sảnh B')");
    // Nothing answers at this address, so loading the photo fails and its error text can be
    // checked below.
    report("a", "Sảnh A", "2024-03-14", "08:30:00", "nv1", "VS", "http://127.0.0.1:1/none.png");
    report("b", "Sảnh B", "2024-03-13", "09:10:00", "nv9");
    report("c", "Sảnh B", "2024-03-12", "09:10:00", "nv9");
    auto *screen = open();
    // The dialog gets a zone built by hand, with just the fields set that it needs here.
    vx::data::MapZoneModel zone;
    zone.zoneUID = "z1";
    zone.floorUID = "f10";
    zone.tenKhuVuc = "Sảnh";
    zone.cacDiemMoc = SquareZone;
    vx::detach(screen->showZoneInfo(zone));
    auto *dialog = topDialog<vx::maps::ZoneInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->reportsLoaded(); }));
    // Three positions on this map; "Sảnh B" belongs to the other one and is left out.
    EXPECT_EQ(dialog->badgeText(), "3 vị trí");
    // One report of "Sảnh A" and two of "Sảnh B" from the other map.
    EXPECT_EQ(dialog->reportCountText(), "3");
    EXPECT_EQ(dialog->averageText(), "1.0");
    // The zone is 10 × 4 metres.
    EXPECT_EQ(dialog->areaText(), "40.00 m²");
    // "Sảnh A" comes first because it has a report of today; the others follow by name.
    EXPECT_EQ(dialog->positionNames(), (QStringList { "Sảnh A", "Máy chà sàn 1", "Robot 2" }));
    EXPECT_TRUE(dialog->contentText().contains("Vị trí nhân viên (3):"));
    EXPECT_TRUE(dialog->contentText().contains("Zone UID: z1"));
    grab(dialog, "map_report_zone_dialog.png");

    // A report line opens its details over the zone dialog.
    auto *list = dialog->positionList();
    ASSERT_NE(list, nullptr);
    // The rows are not widgets of their own, so the click goes to the list's viewport, at the
    // centre of the area the list names. The row must be expanded before its report lines have a
    // place in the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->areaRect(dialog->listRow(0), "expand").center());
    ASSERT_GE(dialog->listRow(0, 0), 0);
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->rowRect(dialog->listRow(0, 0)).center());
    auto *details = topDialog<vx::maps::ReportDetailsDialog>();
    ASSERT_NE(details, nullptr);
    // The name is not in the report, which holds only the user "nv1"; it comes from Map_Staff and
    // may arrive after the dialog has opened.
    ASSERT_TRUE(waitUntil([&] { return details->contentText().contains("Nguyễn Văn An"); }));
    const QString text = details->contentText();
    EXPECT_TRUE(text.contains("Vai trò: Giám sát"));
    EXPECT_TRUE(text.contains("Thời gian: 14/03 - 08:30"));
    EXPECT_TRUE(text.contains("Kết quả: Sạch"));
    // The photo that cannot be loaded says why.
    ASSERT_TRUE(waitUntil([&] {
        return details->contentText().contains("Không thể tải hình ảnh: Không tải được ảnh");
    }));
    // The zone dialog stays open under the details, so closing the details leads back to it.
    EXPECT_EQ(nav->dialogCount(), 2);
    details->close();
    QCoreApplication::processEvents();

    // "Xem lịch" closes the zone dialog before the checklist opens.
    QPointer<vx::maps::ZoneInfoDialog> zoneGuard(dialog);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->areaRect(dialog->listRow(0), "schedule").center());
    auto *checklist = topDialog<vx::maps::PositionChecklistDialog>();
    ASSERT_NE(checklist, nullptr);
    // Only the checklist is left: had the zone dialog stayed open, the count would be two.
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_TRUE(checklist->contentText().contains("Vị trí: Sảnh A"));
    EXPECT_TRUE(checklist->contentText().contains("Hình ảnh báo cáo (1):"));
    EXPECT_TRUE(checklist->contentText().contains("Danh sách công việc: Không có"));
    EXPECT_TRUE(checklist->contentText().contains("Không có công việc nào cho vị trí này"));
}

TEST_F(ReportScreenTest, ChecklistDialogListsTheTasksOfThePosition)
{
    syncedNow();
    // Tasks are chosen by position name alone, so t2 of another project is listed too, while t3 at
    // another position is not.
    exec("INSERT INTO checklist (TASKID, DUAN, VITRI, WEEKDAY, START, END, TASK) VALUES "
         "('t1', 'Tòa A', 'Sảnh A', 'Thứ 2', '08:00', '09:00', 'Lau sàn'), "
         "('t2', 'Tòa B', 'Sảnh A', NULL, '10:00', NULL, NULL), "
         "('t3', 'Tòa A', 'Khác', 'Thứ 3', '08:00', '09:00', 'Không')");
    auto *screen = open();
    vx::detach(screen->showPositionChecklist("Sảnh A"));
    auto *dialog = topDialog<vx::maps::PositionChecklistDialog>();
    ASSERT_NE(dialog, nullptr);
    const QString text = dialog->contentText();
    EXPECT_TRUE(text.contains("Danh sách công việc (2):"));
    EXPECT_TRUE(text.contains("Lau sàn\n08:00 - 09:00\nThứ 2"));
    // This is t2, which has no task text and gets a placeholder.
    EXPECT_TRUE(text.contains("Không có tên"));
    // Without an end time the whole time line is left out, even though the start is known.
    EXPECT_FALSE(text.contains("10:00"));
    EXPECT_FALSE(text.contains("Hình ảnh báo cáo"));
}

TEST_F(ReportScreenTest, PhotosLoadOverHttpOnly)
{
    syncedNow();
    auto *screen = open();
    // The page opens for this address too, but it shows the error text and no picture.
    screen->openImage("file:///etc/passwd");
    auto *page = qobject_cast<vx::maps::ReportImagePage *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return page->messageText().startsWith("Không thể tải hình ảnh: "); }));
    EXPECT_FALSE(page->isLoaded());

    // A page closed while its photo is on its way is left alone.
    Reply slow = Reply::text("x");
    // The delay leaves time to pop the page and delete it before the answer is sent.
    slow.delayMs = 300;
    backend.on("GET", "/bucket/slow.png", slow);
    screen->openImage(backend.baseUrl() + "/bucket/slow.png");
    QPointer<QWidget> second(nav->widgetOf(nav->topRoute()));
    nav->pop();
    ASSERT_TRUE(deleted(second));
    // The photo arrives for the closed page: nothing may come of it.
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/bucket/slow.png").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    // The backend has answered, but the client may not have handled it yet. The extra wait lets a
    // late callback run while the test can still notice it.
    QTest::qWait(200);
}

TEST_F(ReportScreenTest, WithoutFloorsOrMapTheViewSaysSo)
{
    syncedNow();
    // The map itself stays, so this is the case of a map without floors; the missing map follows
    // below.
    exec("DELETE FROM Map_Floor");
    auto *screen = open();
    EXPECT_EQ(screen->mapViewText(), "Không có tầng nào để hiển thị");
    EXPECT_TRUE(screen->dots().isEmpty());
    EXPECT_FALSE(screen->isMoving());
    // Created directly, because the open helper always uses the map "m1".
    auto *other = new MapReportScreen("missing", "Không có");
    nav->push(other);
    ASSERT_TRUE(waitUntil([&] { return other->isSetUp() && !other->isLoading(); }));
    EXPECT_EQ(other->mapViewText(), "Không có dữ liệu bản đồ");
}

TEST_F(ReportScreenTest, AScreenClosedMidDownloadIsLeftAlone)
{
    syncedNow();
    report("old", "Sảnh A", "2024-03-14");
    Reply slow = Reply::json(R"([{"UID":"new"}])");
    slow.delayMs = 300;
    backend.on("GET", "/mapreport", slow);
    showHome(new QWidget);
    // syncedNow keeps the opening from downloading, so the slow request is the one the test starts
    // itself.
    QPointer<MapReportScreen> screen(open());
    const qsizetype downloads = backend.requestsTo("/mapreport").size();
    vx::detach(screen->syncMapReports());
    // The flag must be set before the first wait inside the call; otherwise the screen would be
    // closed before the download had begun.
    ASSERT_TRUE(screen->isSyncing());
    nav->pop();
    ASSERT_TRUE(deleted(QPointer<QWidget>(screen.data())));
    // The answer arrives for the closed screen: nothing may come of it.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/mapreport").size() > downloads; }));
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(200);
    // The old report is still there, so the late answer neither deleted nor wrote anything.
    EXPECT_EQ(rows("SELECT UID FROM taskhistory")[0].value("UID").toString(), "old");
    // The schedule would be requested after the reports; no such request means that the run ended
    // with the screen.
    EXPECT_TRUE(backend.requestsTo("/maplich/.*").isEmpty());
}

TEST_F(ReportScreenTest, TheZoneLayerShowsARingWhileItsZonesAreRead)
{
    syncedNow();
    auto *screen = open();
    auto *scene = screen->scene();
    EXPECT_FALSE(scene->showsRing());
    // The state is set by hand, since a real read could be over before a picture is taken.
    scene->setZonesLoading();
    EXPECT_TRUE(scene->showsRing());
    QImage image(scene->areaSize().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read, which makes sure that the
        // drawing is finished.
        QPainter painter(&image);
        scene->paint(painter);
    }
    const QPointF centre = scene->currentFloorBox().center();
    int blue = 0;
    // A square of 41 × 41 pixels around the middle of the floor, where the ring is expected.
    for (int y = int(centre.y()) - 20; y <= int(centre.y()) + 20; ++y)
        for (int x = int(centre.x()) - 20; x <= int(centre.x()) + 20; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The bounds are loose because smoothed edges mix the ring's blue with what lies
            // below. White fails on its red value, and the green of zone z1 on its blue one.
            if (c.blue() > 180 && c.red() < 120 && qAbs(c.green() - 0x88) < 50)
                ++blue;
        }
    // A low bound is enough, as the ring may show only a part of its circle at any moment.
    EXPECT_GT(blue, 10);
    grab(screen, "map_report_zone_ring.png");
    // A failed read must end the ring as well, or it would stay on the floor for ever.
    scene->setZonesFailed();
    EXPECT_FALSE(scene->showsRing());
}
