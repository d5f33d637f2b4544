/*
 * Checks the progress wall, a grid with one card per visible project that has a report today, each
 * counting photos against a target of 15. The rules tests call the colour, column and name-hiding
 * logic directly, without the fixture. The others seed taskhistory through reports(), build the
 * wall with openWall() and compare its cards and labels after loadFinished. Rows must be seeded
 * before openWall() or be followed by a reload to show up. Which day counts as today comes from a
 * fixed clock that the tests move themselves.
 */
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include "core/detach.h"
#include "manager_test_support.h"
#include "projects/manager/project_name_filter.h"
#include "projects/manager/projecttimeline3.h"

namespace wall_test {

using vx::test::await;
using vx::test::waitUntil;

// Adds a fixed clock, seeded reports and an opened wall to the signed-in session. The clock starts
// on 2 May 2024 at 10:15, which is why most rows carry that day.
class ProgressWallTest : public vx::test::ManagerScreenTest {
protected:
    void SetUp() override
    {
        ManagerScreenTest::SetUp();
        clock = std::make_shared<vx::test::FixedClock>(QDateTime(QDate(2024, 5, 2), QTime(10, 15)));
        vx::Clock::setCurrent(clock);
        // Waits until the database can be reached, before a test seeds rows or opens the wall.
        db();
    }
    void TearDown() override
    {
        // The screens go first, while the fixed clock is still in place. Clock and delay are reset
        // here and not in the test bodies because a failed ASSERT leaves a body early, while
        // TearDown still runs.
        ManagerScreenTest::TearDown();
        vx::Clock::setCurrent(nullptr);
        vx::Delay::setCurrent(nullptr);
    }

    // `photos` of the reports carry a photo, the rest an empty or no address.
    void reports(const QString &boPhan, const QString &ngay, int count, int photos)
    {
        for (int i = 0; i < count; ++i) {
            // The first `photos` rows get an address; after them odd rows get an empty string and
            // even rows no value. With count 3 and photos 0, rows 0 and 2 have no value and row 1
            // is empty, so both forms must count as no photo.
            const QVariant photo = i < photos
                ? QVariant(QStringLiteral("https://anh.vn/%1.jpg").arg(i))
                : i % 2 ? QVariant(QString())
                        : QVariant();
            db().execute(
                QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, BoPhan, HinhAnh)"
                               " VALUES (?, 'T1', ?, '08:00', ?, ?)"),
                { QStringLiteral("U%1").arg(++m_uid), ngay, boPhan.isNull() ? QVariant() : boPhan,
                    photo });
        }
    }

    // Returns the wall after its first load. The dashboard is opened hidden and the window is
    // shown only once the wall is pushed and the width set, so the first layout already has the
    // wanted width.
    ProjectProgressDashboard *openWall(int width = 1100)
    {
        open(false);
        auto *wall = new ProjectProgressDashboard;
        // Attached before the push, so that a load ending early is counted too.
        QSignalSpy finished(wall, &ProjectProgressDashboard::loadFinished);
        nav->push(wall);
        window().resize(width, 800);
        window().show();
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(waitUntil([&] { return finished.count() >= 1; }));
        return wall;
    }

    // Gives an empty text for a missing label as well as for a hidden one. isVisibleTo() looks
    // only at the parents up to w, so a label on a stack page that isn't current counts as hidden.
    static QString labelText(QWidget *w, const char *name)
    {
        auto *label = w->findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisibleTo(w) ? label->text() : QString();
    }

    std::shared_ptr<vx::test::FixedClock> clock;
    // Numbers rows across all reports() calls of a test, so no two share a UID.
    int m_uid = 0;
};

// The counts sit on both sides of each colour change. With a target of 15, 4 photos are 26.7%,
// shown as 27% in red, and 5 are 33.3%, the first orange. Teal starts before completion: 14 photos
// are 93% and still not complete.
TEST(ProgressWallRules, ColourLabelAndCompletionByPhotoCount)
{
    const QColor red(0xE5, 0x39, 0x35), orange(0xFF, 0x70, 0x43), yellow(0xFF, 0xEE, 0x58),
        blue(0x21, 0x96, 0xF3), teal(0x64, 0xFF, 0xDA);
    const struct {
        int photos;
        QColor colour;
        const char *label;
        bool complete;
    } cases[] = {
        { 0, red, "0%", false },
        { 4, red, "27%", false },
        { 5, orange, "33%", false },
        { 7, orange, "47%", false },
        { 8, yellow, "53%", false },
        { 10, yellow, "67%", false },
        { 11, blue, "73%", false },
        { 13, blue, "87%", false },
        { 14, teal, "93%", false },
        { 15, teal, "100%", true },
        { 20, teal, "100%", true },
    };
    for (const auto &c : cases) {
        const ProjectProgress progress { QStringLiteral("Tòa nhà A"), c.photos, 15 };
        ProjectProgressCard card(progress);
        EXPECT_EQ(card.color(), c.colour) << c.photos;
        EXPECT_EQ(progress.percentLabel(), c.label) << c.photos;
        EXPECT_EQ(progress.isComplete(), c.complete) << c.photos;
        EXPECT_EQ(card.countText(), QStringLiteral("%1/15").arg(c.photos));
    }
    // More photos than the target stay at 100 percent, not 133.
    EXPECT_EQ(ProjectProgress({ QString(), 20, 15 }).percent(), 100.0);
}

TEST(ProgressWallRules, ColumnsByWindowWidth)
{
    // Each limit belongs to the wider layout: 1200 gives 4 columns, 1199 gives 3. Width 0 still
    // gives one column.
    const std::pair<int, int> cases[] = { { 1600, 6 }, { 1599, 5 }, { 1400, 5 }, { 1399, 4 },
        { 1200, 4 }, { 1199, 3 }, { 900, 3 }, { 899, 2 }, { 600, 2 }, { 599, 1 }, { 0, 1 } };
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(ProjectProgressDashboard::crossAxisCount(width), columns) << width;
}

TEST(ProgressWallRules, HiddenProjectNames)
{
    // Hidden are names under 10 units, vx followed by a digit, capitals without a space, and web
    // addresses; vx and http match in either case. Most hidden names have 10 units or more, so
    // their length alone doesn't explain the result.
    const std::pair<const char *, bool> wall[] = {
        { "ABCDEFGHI", true }, // 9 units
        { "Abcdefghij", false }, // 10
        { "VX1234 Site", true },
        { "vx7 tòa nhà mới", true },
        { "VXA Tòa nhà", false }, // vx without a digit
        { "TOWERBLOCK", true },
        { "KHU 12345678", false }, // capitals with a space
        { "TOA NHA ABC", false },
        { "https://anh.vn/duan", true },
        { "Http:tòa nhà abc", true },
        { "Tòa nhà Sông Hồng", false },
    };
    for (const auto &[name, hidden] : wall)
        EXPECT_EQ(vx::manager::hideProjectOnWall(QString::fromUtf8(name)), hidden) << name;

    // Unlike the wall's rule, this one also takes a missing name. The name of spaces is longer
    // than 9 units, so it is hidden for being blank, not for being short.
    const std::pair<std::optional<QString>, bool> slideshow[] = {
        { std::nullopt, true },
        { QStringLiteral("            "), true },
        { QString(), true },
        { QStringLiteral("Abcdefghij"), false },
        { QStringLiteral("ABCDEFGHI"), true },
        { QStringLiteral("VX99 Khu Nam"), true },
        { QStringLiteral("TOWERBLOCK"), true },
        { QStringLiteral("TOA NHA ABC"), false },
        { QStringLiteral("https://anh.vn/x.jpg"), true },
    };
    for (const auto &[name, hidden] : slideshow)
        EXPECT_EQ(vx::manager::hideProjectInSlideshow(name), hidden)
            << name.value_or("(none)").toStdString();

    // The slideshow measures the lower-cased name: "İ" becomes two units.
    const QString dotted = QStringLiteral("\u0130zmir abc");
    // Nine units as written, ten if lower-casing turns the first letter into an i and a combining
    // dot. The wall then sees 9 and hides the name, while the slideshow sees 10 and shows it. The
    // check is skipped where toLower() keeps the length.
    ASSERT_EQ(dotted.size(), 9);
    if (dotted.toLower().size() == 10) {
        EXPECT_TRUE(vx::manager::hideProjectOnWall(dotted));
        EXPECT_FALSE(vx::manager::hideProjectInSlideshow(dotted));
    }
}

TEST_F(ProgressWallTest, CountsTodaysPhotosPerVisibleProjectInByteOrder)
{
    // Sixteen reports but fifteen photos: the card counts photos, not rows.
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T08:00:00.000", 16, 15);
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-01T23:59:59.999", 5, 5); // yesterday
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-03T00:00:00.000", 5, 5); // tomorrow
    // The first and the last millisecond of the day, here and in the next row, both belong to
    // today.
    reports(QStringLiteral("khách sạn Hoa Sen"), "2024-05-02T00:00:00.000", 14, 14);
    reports(QStringLiteral("Bệnh viện Đa khoa"), "2024-05-02T23:59:59.999", 3, 0);
    reports(QStringLiteral("Kho A"), "2024-05-02T09:00:00.000", 20, 20);
    reports(QStringLiteral("VX1234 Site"), "2024-05-02T09:00:00.000", 20, 20);
    reports(QStringLiteral("TOWERBLOCK"), "2024-05-02T09:00:00.000", 20, 20);
    // Sorts before "Tòa nhà Sông Hồng": O is byte 0x4F, while ò starts with 0xC3 in UTF-8.
    reports(QStringLiteral("TOA NHA ABC"), "2024-05-02T09:00:00.000", 7, 7);
    reports(QStringLiteral("Trường học cũ"), "2024-04-30T09:00:00.000", 7, 7); // no report today
    reports(QString(), "2024-05-02T09:00:00.000", 4, 4);
    reports(QStringLiteral(""), "2024-05-02T09:00:00.000", 4, 4);

    ProjectProgressDashboard *wall = openWall();
    QStringList names;
    QList<int> counts;
    for (const ProjectProgress &p : wall->projects()) {
        names << p.project;
        counts << p.photoCount;
    }
    // Byte order: capitals (B, T) before small letters (k).
    EXPECT_EQ(names,
        (QStringList {
            "Bệnh viện Đa khoa", "TOA NHA ABC", "Tòa nhà Sông Hồng", "khách sạn Hoa Sen" }));
    // The 0 shows that a project with reports but no photo keeps its card. Only the 15 reaches the
    // target, hence one complete project in the summary.
    EXPECT_EQ(counts, (QList<int> { 0, 7, 15, 14 }));
    ASSERT_EQ(wall->cards().size(), 4);
    EXPECT_EQ(wall->cards().at(0)->countText(), "0/15");
    EXPECT_EQ(wall->cards().at(3)->progress().percentLabel(), "93%");
    EXPECT_EQ(labelText(wall, "wallSummary"), "4 dự án • 1 hoàn thành");
    EXPECT_EQ(labelText(wall, "wallDate"), "Ngày: 02/05/2024");
    EXPECT_EQ(labelText(wall, "wallLastLoad"), "10:15");
    EXPECT_TRUE(wall->reloadTimerActive());

    // Cells three times as wide as high, 3 columns at 1100.
    EXPECT_EQ(wall->columnCount(), 3);
    const QRect cell = wall->cards().at(0)->geometry();
    // The tolerance is 3 because one pixel of rounding in the height counts threefold in the
    // width.
    EXPECT_NEAR(cell.width(), 3 * cell.height(), 3);
    EXPECT_EQ(cell.topLeft(), QPoint(8, 8));
    wall->grab().save(QStringLiteral(VX_BINARY_DIR "/progress_wall.png"));
}

TEST_F(ProgressWallTest, WidthPicksTheColumnCount)
{
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T08:00:00.000", 3, 3);
    ProjectProgressDashboard *wall = openWall(1599);
    EXPECT_EQ(wall->columnCount(), 5);
    window().resize(1600, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(wall->columnCount(), 6);
    const QRect cell = wall->cards().at(0)->geometry();
    const int viewport = wall->findChild<QScrollArea *>()->viewport()->width();
    // Six columns have five gaps and two outer margins, seven strips of 8 pixels. A viewport 1600
    // wide would give (1600 - 56) / 6, about 257 per cell.
    EXPECT_NEAR(cell.width(), (viewport - 7 * 8) / 6.0, 1);
}

TEST_F(ProgressWallTest, EmptyDayOffersReloadAndTheReloadFindsNewReports)
{
    reports(QStringLiteral("Kho A"), "2024-05-02T08:00:00.000", 3, 3); // hidden only
    ProjectProgressDashboard *wall = openWall();
    auto *stack = wall->findChild<QStackedWidget *>();
    EXPECT_EQ(stack->currentWidget()->objectName(), "wallEmpty");
    EXPECT_EQ(labelText(wall, "wallEmptyText"), "Không có dự án hôm nay");
    EXPECT_TRUE(labelText(wall, "wallSummary").isEmpty());

    // Written straight to the database, so the open wall shows it only after the click below.
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T09:00:00.000", 2, 1);
    QSignalSpy finished(wall, &ProjectProgressDashboard::loadFinished);
    wall->findChild<QPushButton *>(QStringLiteral("wallRetry"))->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(stack->currentWidget()->objectName(), "");
    ASSERT_EQ(wall->projects().size(), 1);
    EXPECT_EQ(wall->projects().at(0).photoCount, 1);
    EXPECT_EQ(labelText(wall, "wallSummary"), "1 dự án • 0 hoàn thành");
}

TEST_F(ProgressWallTest, ReloadTimerRollsOverAtMidnight)
{
    // 900 s in 30 ms.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(30000.0));
    // Ten seconds before midnight. The clock stands still, so timer reloads before it is moved
    // keep finding the same day.
    clock->set(QDateTime(QDate(2024, 5, 2), QTime(23, 59, 50)));
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T23:00:00.000", 4, 4);
    reports(QStringLiteral("Khách sạn Hoa Sen"), "2024-05-03T00:00:00.000", 6, 6);
    ProjectProgressDashboard *wall = openWall();
    ASSERT_EQ(wall->projects().size(), 1);
    EXPECT_EQ(wall->projects().at(0).project, "Tòa nhà Sông Hồng");

    // No button is pressed from here on: the timer alone must start the load that reads the new
    // day.
    clock->set(QDateTime(QDate(2024, 5, 3), QTime(0, 0, 5)));
    QSignalSpy finished(wall, &ProjectProgressDashboard::loadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }));
    ASSERT_EQ(wall->projects().size(), 1);
    EXPECT_EQ(wall->projects().at(0).project, "Khách sạn Hoa Sen");
    EXPECT_EQ(wall->projects().at(0).photoCount, 6);
    EXPECT_EQ(labelText(wall, "wallDate"), "Ngày: 03/05/2024");
}

TEST_F(ProgressWallTest, ReloadDuringALoadIsDropped)
{
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T08:00:00.000", 3, 3);
    ProjectProgressDashboard *wall = openWall();
    QSignalSpy finished(wall, &ProjectProgressDashboard::loadFinished);
    int nested = 0;
    QObject::connect(wall, &ProjectProgressDashboard::loadingChanged, wall, [&](bool loading) {
        if (!loading)
            return;
        // Runs inside the signal that reports the start, so the loading flag must already be set
        // by then. If the click or the direct call got through, a second start would raise this
        // count above 1.
        ++nested;
        EXPECT_TRUE(wall->isLoading());
        // Both reload buttons while the load runs.
        wall->findChild<QToolButton *>(QStringLiteral("wallReload"))->click();
        vx::detach(wall->loadProjectsData());
    });
    wall->findChild<QToolButton *>(QStringLiteral("wallReload"))->click();
    ASSERT_TRUE(waitUntil([&] { return finished.count() >= 1; }));
    // Lets anything still queued run, so that a second load has a chance to show in the counts.
    QCoreApplication::processEvents();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(wall->isLoading());
}

TEST_F(ProgressWallTest, ReadFailureKeepsTheCardsAndSaysWhy)
{
    reports(QStringLiteral("Tòa nhà Sông Hồng"), "2024-05-02T08:00:00.000", 3, 3);
    ProjectProgressDashboard *wall = openWall();
    ASSERT_EQ(wall->projects().size(), 1);
    const QDateTime loadedAt = *wall->lastLoaded();
    // Makes the next read fail while the cards of the first load are still up.
    db().exec(QStringLiteral("DROP TABLE taskhistory"));
    // Moves the time on, so that a load time wrongly renewed by the failed read would differ from
    // loadedAt.
    clock->advance(60000);
    await(wall->loadProjectsData());
    EXPECT_EQ(wall->projects().size(), 1);
    EXPECT_EQ(*wall->lastLoaded(), loadedAt);
    // A flag left set after a failure would make the wall drop later reloads.
    EXPECT_FALSE(wall->isLoading());
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi tải dữ liệu dự án: "))
        << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
}

} // namespace wall_test
