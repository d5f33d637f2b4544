/*
 * Tests the planning timeline at three depths: the geometry its painters compute, the static rules
 * for names, times and results, and the screen itself against a fake backend and a fixed clock. In
 * the screen tests a canned JSON reply goes through syncData into the taskhistory table, from
 * there into the dates and day records, and ends as marks on the canvas. The table rows and the
 * LastSyncKey stamp outlive a download, so the failure tests check that both stay as they were.
 * The reply has to be set before the sync that should receive it.
 */
#include <QComboBox>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QStackedWidget>
#include <gtest/gtest.h>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "platform/preferences.h"
#include "projects/planning/projecttimeline.h"
#include "projects/planning/timeline_canvas.h"
#include "projects/planning/timeline_painters.h"
#include "support/fake_backend.h"
#include "support/test_env.h"

using namespace vx::test;
using vx::planning::GridPainter;
using vx::planning::StarPainter;
using vx::planning::TimeScalePainter;

TEST(TimelinePainters, ScaleGridAndStarGeometry)
{
    // Up to and including zoom 2.0 there are 13 labels, which fits one every two hours from 0 to
    // 24 with both ends; above it there are 25, which fits one per hour.
    EXPECT_EQ(TimeScalePainter(1.5).hours().size(), 13);
    EXPECT_EQ(TimeScalePainter(2.0).hours().size(), 13);
    EXPECT_EQ(TimeScalePainter(2.1).hours().size(), 25);
    // The three sizes fit 10 times the zoom with a ceiling of 14: 0.5 gives 5, 1.4 just reaches
    // 14, and 3.0 stays at 14 instead of 30.
    EXPECT_DOUBLE_EQ(TimeScalePainter(0.5).fontPixelSize(), 5);
    EXPECT_DOUBLE_EQ(TimeScalePainter(1.4).fontPixelSize(), 14);
    EXPECT_DOUBLE_EQ(TimeScalePainter(3.0).fontPixelSize(), 14);
    EXPECT_EQ(TimeScalePainter::label(0), "00:00");
    EXPECT_EQ(TimeScalePainter::label(24), "24:00");
    // The last label is centred on the right edge, its top 30 above the bottom.
    const QPointF last = TimeScalePainter::labelTopLeft(24, QSizeF(960, 60), 40);
    // Half of the 40 wide label is 20, so its left side is at 940 and it reaches 20 past the edge
    // of the 960 wide scale.
    EXPECT_DOUBLE_EQ(last.x() + 20, 960);
    EXPECT_DOUBLE_EQ(last.y(), 30);

    EXPECT_EQ(GridPainter::hourLines(480).size(), 25);
    EXPECT_DOUBLE_EQ(GridPainter::hourLines(480).last(), 480);
    EXPECT_TRUE(GridPainter(1.5).halfHourLines(480).isEmpty());
    EXPECT_EQ(GridPainter(1.7).halfHourLines(480).size(), 24);
    EXPECT_DOUBLE_EQ(GridPainter(1.7).halfHourLines(480).first(), 10);

    const QList<QPointF> star = StarPainter::points(QSizeF(20, 20));
    ASSERT_EQ(star.size(), 10);
    // The centre is (10, 10) and the first tip is straight above it at y = 2, so the outer radius
    // is 8. The next point is an inner corner, 3.2 from the centre or 0.4 of that radius.
    EXPECT_NEAR(star[0].x(), 10, 1e-9);
    EXPECT_NEAR(star[0].y(), 2, 1e-9);
    EXPECT_NEAR(QLineF(QPointF(10, 10), star[1]).length(), 3.2, 1e-9);

    // The star paints its colour in the middle and leaves the corners clear.
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without this fill the check for a clear corner
    // would read garbage.
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter, which ends the painting before the pixels are
        // read.
        QPainter p(&image);
        StarPainter(QColor(0x4C, 0xAF, 0x50)).paint(p, QSizeF(20, 20));
    }
    // The colour has green 175 against red 76. An untouched transparent pixel has 0 for both and
    // would fail this strict comparison.
    EXPECT_GT(qGreen(image.pixel(10, 10)), qRed(image.pixel(10, 10)));
    EXPECT_EQ(qAlpha(image.pixel(0, 19)), 0);
}

TEST(TimelineRules, SyncAgeProjectNamesTimesAndMarks)
{
    // Without a stamp a sync is due. With one, the age must exceed 3'600'000 ms: exactly an hour
    // is still fresh, one millisecond more is not.
    EXPECT_TRUE(ProjectTimeline::shouldSync(1'700'000'000'000, std::nullopt));
    EXPECT_FALSE(ProjectTimeline::shouldSync(3'600'000 + 500, 500));
    EXPECT_TRUE(ProjectTimeline::shouldSync(3'600'001 + 500, 500));

    // Length alone does not decide: "VX-Abcdefg" and "TOA NHA A1" both have 10 characters, yet
    // just the second is a project. Blanks and a missing name are refused without an error.
    const std::vector<std::pair<std::optional<QString>, bool>> names = {
        { QStringLiteral("Tòa A"), false },
        { QStringLiteral("      "), false },
        { std::nullopt, false },
        { QStringLiteral("ABCDEFG1"), false },
        { QStringLiteral("TOA NHA A1"), true },
        { QStringLiteral("VX-Abcdefg"), false },
        { QStringLiteral("http://x.vn"), false },
        { QStringLiteral("Toà nhà A"), true },
    };
    for (const auto &[name, valid] : names)
        EXPECT_EQ(ProjectTimeline::isValidProject(name), valid)
            << name.value_or("<none>").toStdString();

    // Minutes become a fraction of an hour and seconds are dropped, so "08:30:15" is 8.5. Text
    // without a colon or without numbers falls back to 0. There is no range check: "25:90" is 25 +
    // 1.5 = 26.5.
    const std::vector<std::pair<QString, double>> times = {
        { "8:5", 8 + 5 / 60.0 },
        { "08:30:15", 8.5 },
        { "0830", 0 },
        { "", 0 },
        { "8", 0 },
        { "ab:cd", 0 },
        { "25:90", 26.5 },
    };
    for (const auto &[gio, hours] : times)
        EXPECT_DOUBLE_EQ(ProjectTimeline::timeToPosition(gio), hours) << gio.toStdString();

    // A mark is 16 wide and centred on its time, then kept inside the width. 23:59 on 1000 has its
    // centre near 999.3, so the left side would be 991.3 and is pulled back to 984; midnight would
    // give -8 and becomes 0.
    EXPECT_DOUBLE_EQ(ProjectTimeline::markLeft(23 + 59 / 60.0, 1000), 1000 - 16);
    EXPECT_DOUBLE_EQ(ProjectTimeline::markLeft(0, 1000), 0);
    EXPECT_DOUBLE_EQ(ProjectTimeline::markLeft(12, 1000), 500 - 8);

    // This is the check mark without the variation selector U+FE0F. The match is on the exact
    // text, so the bare form is not recognised: it comes back unchanged and takes the same colour
    // as a missing result.
    const QString bareCheck = QString::fromUtf16(u"\u2714");
    EXPECT_EQ(ProjectTimeline::resultText(QString::fromUtf16(u"\u2714\uFE0F")), "Đạt");
    EXPECT_EQ(ProjectTimeline::resultText(QString::fromUtf16(u"\u274C")), "Không làm");
    EXPECT_EQ(ProjectTimeline::resultText(QString::fromUtf16(u"\u26A0\uFE0F")), "Chưa tốt");
    EXPECT_EQ(ProjectTimeline::resultText(bareCheck), bareCheck);
    EXPECT_EQ(ProjectTimeline::resultText(std::nullopt), "");
    EXPECT_EQ(ProjectTimeline::resultColor(bareCheck), ProjectTimeline::resultColor(std::nullopt));
    EXPECT_NE(ProjectTimeline::resultColor(QString::fromUtf16(u"\u2714\uFE0F")),
        ProjectTimeline::resultColor(bareCheck));
}

namespace {

// Builds one element of the backend's reply. The compact form matters, because a test below cuts a
// key out by its exact text, which would not match with blanks after the colons. `hinhAnh` decides
// whether the report becomes a star.
QByteArray timelineReport(const QString &uid, const QString &ngay, const QString &gio,
    const QString &boPhan, const QString &hinhAnh, const QString &ketQua = QStringLiteral("x"))
{
    QJsonObject o { { "UID", uid }, { "TaskID", "T1" }, { "Ngay", ngay }, { "Gio", gio },
        { "NguoiDung", "gs" }, { "KetQua", ketQua }, { "ChiTiet", "c" },
        { "ChiTiet2", QJsonValue() }, { "ViTri", "Sảnh" }, { "BoPhan", boPhan },
        { "PhanLoai", "Vệ sinh" }, { "HinhAnh", hinhAnh }, { "GiaiPhap", QJsonValue() } };
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

class TimelineScreenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() } });
        // Time stands still unless a test advances it, so the stamp written by a sync can be
        // compared exactly.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
        vx::Clock::setCurrent(clock);
    }
    void TearDown() override
    {
        // The root is cleared before the navigator goes, so it cannot be left pointing at a
        // deleted widget. Events still queued then run while the backend and the fixed clock
        // exist; the clock is put back after that.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    // Puts a new screen inside a navigator in the test window, but does not show the window; tests
    // that need it on screen do that themselves. The default user has accents and a blank, so the
    // request path must be percent-encoded.
    ProjectTimeline *open(const QString &user = QStringLiteral("quản lý"))
    {
        auto *screen = new ProjectTimeline(user);
        nav = new vx::Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1100, 800);
        return screen;
    }
    // Counts rows straight from the database, so the result does not depend on what the screen has
    // loaded.
    int rows()
    {
        return await(vx::data::DBHelper::instance().database())
            ->query("SELECT * FROM taskhistory")
            .size();
    }
    // Joins ready-made JSON elements into one array; an empty list gives "[]". Calling it again
    // changes the reply for the following syncs.
    void answer(QList<QByteArray> elements)
    {
        backend.on("GET", "/historybaocao/.*", Reply::json("[" + elements.join(',') + "]"));
    }

    FakeBackend backend;
    std::shared_ptr<FixedClock> clock;
    // Becomes null when the navigator is deleted, so TearDown's delete does nothing if a test has
    // already removed it.
    QPointer<vx::Navigator> nav;
};

} // namespace

TEST_F(TimelineScreenTest, DownloadFillsTheTableAndTheDayShowsLanesByPhoto)
{
    answer({ timelineReport("A", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "   "),
        timelineReport("B", "2024-05-01", "09:30", "Tòa nhà Sông Hồng", "http://127.0.0.1:1/p.png"),
        timelineReport("C", "2024-05-02", "10:00", "Khách sạn Hoa Sen", ""),
        timelineReport("D", "2024-05-02", "07:00", "Tòa A", "") });
    ProjectTimeline *screen = open();
    await(screen->syncData());

    const auto sent = backend.requestsTo("/historybaocao/.*");
    ASSERT_EQ(sent.size(), 1);
    // The user name goes into the path as UTF-8: "ả" is E1 BA A3, the blank 20 and "ý" C3 BD.
    EXPECT_EQ(sent[0].target, "/historybaocao/qu%E1%BA%A3n%20l%C3%BD");
    EXPECT_FALSE(sent[0].hasHeader("Authorization")); // a plain request
    // D is stored too, although its name is not accepted as a project; the name rule filters the
    // display, not the table.
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(prefs().getInt(ProjectTimeline::LastSyncKey), clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    // Two reports per day give each date once, newest first, and the newest is selected without a
    // click.
    EXPECT_EQ(screen->availableDates(), QStringList({ "2024-05-02", "2024-05-01" }));
    EXPECT_EQ(screen->selectedDate(), "2024-05-02");
    // "Tòa A" is too short to be a project.
    EXPECT_EQ(screen->projectList(), QStringList({ "Tất cả", "Khách sạn Hoa Sen" }));

    // Awaiting a day load makes sure that the records of 1 May are in before the lanes and marks
    // are read.
    screen->selectDate("2024-05-01");
    QCoreApplication::processEvents();
    await(screen->loadTimelineData());
    EXPECT_EQ(screen->projectsForDisplay(), QStringList { "Tòa nhà Sông Hồng" });
    // Blanks-only HinhAnh is a text report.
    EXPECT_EQ(screen->projectRecords("Tòa nhà Sông Hồng", false).size(), 1);
    EXPECT_EQ(screen->projectRecords("Tòa nhà Sông Hồng", true).first().uid, "B");
    const auto &marks = screen->canvas()->marks();
    ASSERT_EQ(marks.size(), 2);
    EXPECT_FALSE(marks[0].star);
    EXPECT_TRUE(marks[1].star);
    // Hit-testing the middle of the star must lead back to B, the report it was drawn for.
    EXPECT_EQ(screen->canvas()->recordAt(marks[1].rect.center())->uid, "B");

    // A later download keeps the chosen date and its records.
    await(screen->syncData());
    EXPECT_EQ(screen->selectedDate(), "2024-05-01");
    EXPECT_EQ(screen->dayRecords().size(), 2);

    window().show();
    QCoreApplication::processEvents();
    // Saving a picture does not create its folder. The picture is for looking at; nothing checks
    // it.
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    window().grab().save(VX_BINARY_DIR "/screenshots/timeline.png");
}

TEST_F(TimelineScreenTest, FirstDayLoadStaysAtMidnightAndDetailsAreAModalRoute)
{
    answer({ timelineReport("A", "2024-05-02", "08:00", "Tòa nhà Sông Hồng", ""),
        timelineReport("B", "2024-05-02", "20:00", "Tòa nhà Sông Hồng", "") });
    await(open()->syncData()); // the table, and a stamp too fresh to download again
    // The first screen goes, while the table and the stamp stay for the second one.
    delete nav.data();
    QCoreApplication::processEvents();

    ProjectTimeline *screen = open();
    window().show();
    ASSERT_TRUE(waitUntil([&] { return screen->dayRecords().size() == 2; }));
    // Gives a queued scroll the chance to start; without these rounds the two checks below could
    // pass merely because nothing had run yet.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QScrollBar *bar = screen->findChild<QScrollArea *>("timelineScroll")->horizontalScrollBar();
    EXPECT_TRUE(bar->findChildren<QPropertyAnimation *>().isEmpty());
    EXPECT_EQ(bar->value(), 0);
    // Still the one request of the first screen: with the clock standing still the stamp has age
    // 0.
    EXPECT_EQ(backend.requestsTo("/historybaocao/.*").size(), 1);

    // Once the timeline is on screen, a day load goes to 09:00.
    await(screen->loadTimelineData());
    // Waits for the bar to leave 0 rather than for an exact position, which depends on the layout
    // and on how far the scroll has come.
    ASSERT_TRUE(waitUntil([&] { return bar->value() > 0; }));

    const auto &marks = screen->canvas()->marks();
    ASSERT_EQ(marks.size(), 2);
    const int depth = nav->depth();
    QTest::mouseClick(screen->canvas(), Qt::LeftButton, {}, marks[0].rect.center().toPoint());
    QDialog *detail = nullptr;
    // The assignment inside the condition keeps the dialog that was found for the checks below.
    ASSERT_TRUE(waitUntil([&] { return (detail = window().findChild<QDialog *>("timelineDetail")); }));
    EXPECT_TRUE(detail->isModal());
    EXPECT_EQ(nav->depth(), depth + 1);
    EXPECT_EQ(nav->widgetOf(nav->topRoute()), detail);
    QCoreApplication::processEvents();
    detail->grab().save(VX_BINARY_DIR "/timeline_detail.png");
    // The raw pointer cannot tell when the dialog is gone. The QPointer turns null on deletion, so
    // the wait below proves that it was destroyed and not just hidden.
    QPointer<QDialog> watched(detail);
    detail->findChild<QPushButton *>("timelineDetailDone")->click();
    ASSERT_TRUE(waitUntil([&] { return !watched; }));
    EXPECT_EQ(nav->depth(), depth);
}

TEST_F(TimelineScreenTest, ABadElementOrRefusalLeavesTableAndStampAlone)
{
    answer({ timelineReport("A", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "") });
    ProjectTimeline *screen = open("gs");
    await(screen->syncData());
    ASSERT_EQ(rows(), 1);
    const auto stamp = prefs().getInt(ProjectTimeline::LastSyncKey);

    QByteArray noGio = timelineReport("B", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "");
    // The quotes, colon and trailing comma must match the compact text exactly, or the element
    // would stay complete and the test would prove nothing.
    noGio.replace("\"Gio\":\"08:00\",", "");
    answer({ timelineReport("C", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", ""), noGio });
    // Moves the time on, so that a wrongly written stamp would differ from the saved one.
    clock->advance(5'000'000);
    await(screen->syncData());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(prefs().getInt(ProjectTimeline::LastSyncKey), stamp);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ: "));
    EXPECT_FALSE(screen->isSyncing());
    EXPECT_TRUE(screen->statusMessage().isEmpty());

    // A refusal is reported by its status code; the body "no" does not reach the message.
    backend.on("GET", "/historybaocao/.*", Reply::text("no", 500));
    await(screen->syncData());
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể đồng bộ: Exception: Failed to sync data: 500");
    EXPECT_EQ(rows(), 1);
}

TEST_F(TimelineScreenTest, ARowTheTableRefusesIsSkippedAndTheRestStored)
{
    answer({ timelineReport("A", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "") });
    ProjectTimeline *screen = open("gs");
    await(screen->syncData());
    ASSERT_EQ(rows(), 1);
    // The database refuses one row, as a full disk or a constraint would.
    await(vx::data::DBHelper::instance().database())
        ->exec("CREATE TRIGGER timeline_refuses_bad BEFORE INSERT ON taskhistory"
               " WHEN NEW.UID = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // BAD stands in the middle: C shows that storing goes on after a refusal.
    answer({ timelineReport("B", "2024-05-02", "08:00", "Tòa nhà Sông Hồng", ""),
        timelineReport("BAD", "2024-05-02", "09:00", "Tòa nhà Sông Hồng", ""),
        timelineReport("C", "2024-05-02", "10:00", "Tòa nhà Sông Hồng", "") });
    clock->advance(5'000'000);
    await(screen->syncData());
    const auto stored = await(vx::data::DBHelper::instance().database())
                            ->query("SELECT UID FROM taskhistory ORDER BY UID");
    // A is gone, since a download that stores at least one row replaces the old contents.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].value("UID").toString(), "B");
    EXPECT_EQ(stored[1].value("UID").toString(), "C");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
    EXPECT_EQ(prefs().getInt(ProjectTimeline::LastSyncKey), clock->now().toMSecsSinceEpoch());
}

// A table that takes none of the rows keeps the ones it had: the download fails.
TEST_F(TimelineScreenTest, RowsAllRefusedKeepTheTableAndTheStamp)
{
    answer({ timelineReport("A", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "") });
    ProjectTimeline *screen = open("gs");
    await(screen->syncData());
    ASSERT_EQ(rows(), 1);
    const auto stamp = prefs().getInt(ProjectTimeline::LastSyncKey);
    // Without a WHEN clause the trigger refuses every insert, so no new row can take the place of
    // A.
    await(vx::data::DBHelper::instance().database())
        ->exec("CREATE TRIGGER timeline_refuses_all BEFORE INSERT ON taskhistory"
               " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answer({ timelineReport("B", "2024-05-02", "08:00", "Tòa nhà Sông Hồng", ""),
        timelineReport("C", "2024-05-02", "10:00", "Tòa nhà Sông Hồng", "") });
    clock->advance(5'000'000);
    await(screen->syncData());
    const auto stored = await(vx::data::DBHelper::instance().database())->query("SELECT UID FROM taskhistory");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("UID").toString(), "A");
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ: ")) << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(prefs().getInt(ProjectTimeline::LastSyncKey), stamp);
}

// A reply that is no list, or a list without one report, keeps the table
// and the stamp and shows the failure.
TEST_F(TimelineScreenTest, AReplyThatIsNoListOrHoldsNoReportKeepsTableAndStamp)
{
    answer({ timelineReport("A", "2024-05-01", "08:00", "Tòa nhà Sông Hồng", "") });
    ProjectTimeline *screen = open("gs");
    await(screen->syncData());
    ASSERT_EQ(rows(), 1);
    const auto stamp = prefs().getInt(ProjectTimeline::LastSyncKey);
    // The first four are valid JSON but no array; the last two are arrays whose one element has
    // none of the report's fields.
    const QByteArray replies[] = { "{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])" };
    for (const QByteArray &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        backend.on("GET", "/historybaocao/.*", Reply::json(reply));
        clock->advance(5'000'000);
        // Overwrites the message of the previous round, which would otherwise satisfy the check
        // below by itself.
        nav->showSnackBar("(before the run)");
        await(screen->syncData());
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(prefs().getInt(ProjectTimeline::LastSyncKey), stamp);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ: "))
            << nav->lastSnackBarText().toStdString();
        EXPECT_FALSE(screen->isSyncing());
    }
    // An empty list empties the table, as the screen always did.
    backend.on("GET", "/historybaocao/.*", Reply::json("[]"));
    await(screen->syncData());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công");
}

TEST_F(TimelineScreenTest, OpeningDownloadsOnlyWhenTheStampIsOlderThanAnHour)
{
    answer({});
    // The stamp is exactly 3'600'000 ms old, the last age that counts as fresh; advancing by 1
    // crosses the limit.
    prefs().setInt(ProjectTimeline::LastSyncKey, clock->now().toMSecsSinceEpoch() - 3'600'000);
    ProjectTimeline *screen = open("gs");
    await(screen->checkAndSync());
    EXPECT_EQ(backend.requestsTo("/historybaocao/.*").size(), 0);
    clock->advance(1);
    await(screen->checkAndSync());
    EXPECT_EQ(backend.requestsTo("/historybaocao/.*").size(), 1);
}

TEST_F(TimelineScreenTest, ZoomStepsInWholeTenthsAndTheEmptyBodyTexts)
{
    ProjectTimeline *screen = open("gs");
    QStringList labels;
    for (int i = 0; i < 9; ++i) {
        screen->zoomIn();
        labels << ProjectTimeline::zoomLabel(screen->zoomTenths());
    }
    // The zoom starts at 15 tenths and moves by 2: seven steps reach 29, the eighth would be 31
    // and stops at 30. Downwards 6 is followed by 5, the lower end, and five steps from there give
    // 7, 9, 11, 13, 15.
    EXPECT_EQ(labels,
        QStringList({ "170%", "190%", "210%", "230%", "250%", "270%", "290%", "300%", "300%" }));
    for (int i = 0; i < 20; ++i)
        screen->zoomOut();
    EXPECT_EQ(screen->zoomTenths(), 5);
    // Back at 1.5 through the steps, the half-hour lines stay off.
    for (int i = 0; i < 5; ++i)
        screen->zoomIn();
    EXPECT_EQ(screen->zoomTenths(), 15);
    // Half-hour lines begin just above 1.5. Counting in whole tenths lands on that limit, where
    // adding 0.2 repeatedly could drift.
    EXPECT_TRUE(GridPainter(screen->zoom()).halfHourLines(100).isEmpty());

    // Nothing was downloaded, so the table has no dates: the list stays empty and the body shows
    // its prompt.
    await(screen->loadAvailableDates());
    auto *empty = screen->findChild<QLabel *>("timelineEmpty");
    EXPECT_EQ(empty->text(), "Chọn ngày để xem timeline");
    EXPECT_EQ(screen->findChild<QComboBox *>("timelineDates")->count(), 0);
}
