/*
 * Drives the map editor from its dialogs and presses to the requests it sends and the rows it
 * keeps. A test seeds the local tables and the backend's answers first, because the screen reads
 * its floors and zones when it opens; after an action it compares the recorded requests, the
 * tables and the snack bar. The clock stands still, as new floors and zones take their ids from
 * it. Creating is tested from both sides: the local row appears when the backend accepts and stays
 * away when it refuses.
 */
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "core/clock.h"
#include "maps/floor_dialog.h"
#include "maps/map_floor.h"
#include "maps/map_geometry.h"
#include "maps_fixture.h"
#include "support/db_log.h"
#include "support/cancelled_release.h"

using namespace vx::test;
using vx::maps::FloorLimits;

namespace {

// Adds a fixed clock to the maps fixture, together with helpers that open the editor, press at an
// exact point and fetch the dialog on top.
class EditorTest : public MapsTest {
protected:
    void SetUp() override
    {
        MapsTest::SetUp();
        // This time returns as the floor id "1716170400123" and the zone id "zone_1716170400123",
        // so bodies and targets can be compared as whole strings.
        clock = std::make_shared<FixedClock>(QDateTime::fromMSecsSinceEpoch(1716170400123));
        vx::Clock::setCurrent(clock);
    }
    MapFloorScreen *open(const QString &mapUID = "m1")
    {
        auto *screen = new MapFloorScreen(mapUID, "Tòa A");
        showHome(screen);
        // The tests read floors and geometry right after this returns, so the first load has to be
        // over.
        waitUntil([&] { return !screen->isBusy(); });
        QCoreApplication::processEvents();
        return screen;
    }
    // QTest reads the point (0, 0) as "the middle", so presses go out as raw events.
    static void pressAt(QWidget *w, QPointF at)
    {
        // Only a press is sent, with no release after it: the drawing area sets a corner on the
        // press.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
    }
    // Returns null if no dialog of type D reaches the top in time, so callers check the result
    // before they use it.
    template <class D> D *topDialog()
    {
        // The dialog of that kind on top: another may already lie below it.
        waitUntil([&] { return qobject_cast<D *>(nav->widgetOf(nav->topRoute())) != nullptr; });
        return qobject_cast<D *>(nav->widgetOf(nav->topRoute()));
    }
    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST(FloorLimits, BoundsAndFieldChecks)
{
    vx::data::MapListModel small;
    small.chieuDaiMet = 30;
    small.chieuCaoMet = 20;
    vx::data::MapListModel large;
    large.chieuDaiMet = 2000;
    large.chieuCaoMet = 1800;
    // One line gives a map, a cap and the limits that should follow. In each case the offset bound
    // is the smallest of length, height and cap: 20 for the 30 x 20 map, but 50 or 1550 for the
    // 2000 x 1800 one, where the cap decides. Without a map, 100 x 100 is assumed.
    struct Case {
        std::optional<vx::data::MapListModel> map;
        double cap, length, height, bound;
    } cases[] = {
        { small, FloorLimits::AddCap, 30, 20, 20 },
        { small, FloorLimits::EditCap, 30, 20, 20 },
        { large, FloorLimits::AddCap, 2000, 1800, 50 },
        { large, FloorLimits::EditCap, 2000, 1800, 1550 },
        { std::nullopt, FloorLimits::AddCap, 100, 100, 50 },
        { std::nullopt, FloorLimits::EditCap, 100, 100, 100 },
    };
    for (const auto &c : cases) {
        const FloorLimits l = FloorLimits::of(c.map, c.cap);
        EXPECT_EQ(l.maxLength, c.length);
        EXPECT_EQ(l.maxHeight, c.height);
        EXPECT_EQ(l.offsetBound, c.bound);
    }

    // Each text goes through both checks, as the same number can pass one and fail the other: 20.5
    // fits a maximum of 30 but not a bound of 20. The limits themselves are allowed, so 30, 20 and
    // -20 pass, while a size must be above 0. NaN compares false with any limit and could slip
    // through range checks alone; 1e400 is too large for a double.
    const struct {
        const char *text;
        QString size; // against a maximum of 30
        QString offset; // against a bound of 20
    } checks[] = {
        { "", "Yêu cầu", "Yêu cầu" },
        { "abc", "Số không hợp lệ", "Số không hợp lệ" },
        { "NaN", "Số không hợp lệ", "Số không hợp lệ" },
        { "inf", "Số không hợp lệ", "Số không hợp lệ" },
        { "Infinity", "Số không hợp lệ", "Số không hợp lệ" },
        { "1e400", "Số không hợp lệ", "Số không hợp lệ" },
        { "0", "Phải > 0", "" },
        { "-20", "Phải > 0", "" },
        { "20", "", "" },
        { "20.5", "", "Từ -20.0 đến 20.0" },
        { "30", "", "Từ -20.0 đến 20.0" },
        { "30.01", "Tối đa 30.0m", "Từ -20.0 đến 20.0" },
    };
    for (const auto &c : checks) {
        // Names the text in a failure message, since both checks below run for every entry.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vx::maps::checkFloorSize(c.text, 30), c.size);
        EXPECT_EQ(vx::maps::checkFloorOffset(c.text, 20), c.offset);
    }
    // A map of length 0 refuses every positive length.
    EXPECT_EQ(vx::maps::checkFloorSize("1", 0), "Tối đa 0.0m");
}

// The floor dialog's picture box asks for a plan on a tap; a press that a
// dialog's arrival cancels, or one released off the box, asks nothing.
TEST_F(EditorTest, ThePlanBoxAsksForAPictureOnATapOnly)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "30, 20)");
    auto *screen = open();
    click(screen->addButton());
    auto *dialog = topDialog<vx::maps::FloorDialog>();
    ASSERT_NE(dialog, nullptr);
    auto *box = dialog->findChild<QWidget *>("imageBox");
    ASSERT_NE(box, nullptr);
    pressUnderADialog(box);
    pressAndReleaseOff(box);
    // Gives a request that was wrongly set off the chance to arrive before the list is found
    // empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker->imageRequests.isEmpty());
    // The real tap comes last, so the single request counted below can only be its own.
    windowClick(box);
    EXPECT_TRUE(waitUntil([&] { return picker->imageRequests.size() == 1; }));
}

TEST_F(EditorTest, CreatingAFloorUploadsItsPlanThenPostsItThenStoresIt)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "30, 20)");
    // The address in this answer has to turn up again in the floor's post and in the stored floor,
    // which shows that the upload came first.
    backend.on("POST", "/upload", Reply::json(R"({"url":"http://127.0.0.1:9/bucket/maps/p.png"})"));
    backend.on("POST", "/mapfloor/.*", Reply::json("{}"));
    auto *screen = open();
    click(screen->addButton());
    auto *dialog = topDialog<vx::maps::FloorDialog>();
    ASSERT_NE(dialog, nullptr);
    // The first two limits are the map's length and height; the offset bound is the smaller of
    // them, 20.
    EXPECT_EQ(dialog->hintText(), "Tối đa: 30.0m|Tối đa: 20.0m|Vị trí offset (từ -20.0 đến 20.0):");
    dialog->nameField()->setText("Tầng 1");
    dialog->lengthField()->setText("20");
    dialog->heightField()->setText("12.5");
    // Exactly on the bound, which is allowed. The Y offset is left alone and goes out as 0.0.
    dialog->offsetXField()->setText("-20");
    await(dialog->pickImage());
    EXPECT_TRUE(dialog->tryConfirm());
    // Waits for the screen to be idle as well, because the local row is written only after the
    // post was answered.
    ASSERT_TRUE(waitUntil(
        [&] { return backend.requestsTo("/mapfloor/.*").size() == 1 && !screen->isBusy(); }));

    // value(0) yields an empty request if none came, so the size check below fails instead of an
    // index running out of range.
    const auto upload = backend.requestsTo("/upload").value(0);
    ASSERT_EQ(upload.parts.size(), 2);
    QFile fixture(FakeFilePicker::fixturePng());
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(upload.parts[0].name, "file");
    EXPECT_EQ(upload.parts[0].filename, "floor_plan.png");
    EXPECT_EQ(upload.parts[0].contentType, "image/png");
    // The file is sent byte for byte, with no scaling or new encoding on the way.
    EXPECT_EQ(upload.parts[0].content, fixture.readAll());
    EXPECT_EQ(upload.parts[1].name, "floorUID");
    // The new floor's id is fixed before the upload, and the post below uses the same one.
    EXPECT_EQ(upload.parts[1].content, "1716170400123");

    const auto post = backend.requestsTo("/mapfloor/.*").value(0);
    EXPECT_EQ(post.target, "/mapfloor/1716170400123");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    EXPECT_FALSE(post.hasHeader("Authorization"));
    // Compared as text, so the order of the keys and the form of the numbers count too: the typed
    // 20 is sent as 20.0.
    EXPECT_EQ(post.body,
        R"({"floorUID":"1716170400123","mapUID":"m1","tenTang":"Tầng 1",)"
        R"("hinhAnhTang":"http://127.0.0.1:9/bucket/maps/p.png","chieuDaiMet":20.0,)"
        R"("chieuCaoMet":12.5,"offsetX":-20.0,"offsetY":0.0})");
    ASSERT_EQ(screen->floors().size(), 1);
    EXPECT_EQ(screen->floors()[0].hinhAnhTang, "http://127.0.0.1:9/bucket/maps/p.png");
    EXPECT_EQ(nav->lastSnackBarText(), "Tầng mới đã được tạo thành công");
}

TEST_F(EditorTest, ARefusedFloorIsNotWrittenLocally)
{
    // HTTP counts 201 as a success, but the editor takes it as a refusal.
    backend.on("POST", "/mapfloor/.*", Reply::json("{}", 201));
    auto *screen = open();
    vx::maps::FloorInput input;
    input.name = "Tầng 2";
    input.length = 10;
    input.height = 10;
    // Called directly, without the dialog, so the field checks play no part in the result.
    await(screen->createFloor(input));
    EXPECT_EQ(screen->statusText(), "Lỗi: Exception: Failed to save floor: 201");
    EXPECT_EQ(
        nav->lastSnackBarText(), "Lỗi khi tạo tầng mới: Exception: Failed to save floor: 201");
    // The post comes before the local write, so a refusal leaves nothing to undo.
    EXPECT_TRUE(rows("SELECT * FROM Map_Floor").isEmpty());
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(EditorTest, EditingKeepsOrDropsTheImageAndDeletingLeavesTheZones)
{
    // The slash in the id is there for the request path checked below, and the offsets are left
    // NULL for the dialog's default.
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, hinhAnhTang, chieuDaiMet, chieuCaoMet) "
         "VALUES ('f/1', 'm1', 'Tầng 1', 'http://127.0.0.1:9/x.png', 10, 10)");
    exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc) VALUES ('z1', 'f/1', 'Sảnh')");
    backend.on("POST", "/mapfloor/.*", Reply::json("{}"));
    backend.on("DELETE", "/mapfloor/.*", Reply::json("{}"));
    auto *screen = open();
    screen->showEditFloorDialog(screen->floors()[0]);
    auto *dialog = topDialog<vx::maps::FloorDialog>();
    ASSERT_NE(dialog, nullptr);
    // No offsets stored: both fields read "0".
    EXPECT_EQ(dialog->offsetXField()->text(), "0");
    EXPECT_EQ(dialog->lengthField()->text(), "10.0");
    click(dialog->removeImageButton());
    EXPECT_TRUE(dialog->tryConfirm());
    ASSERT_TRUE(waitUntil(
        [&] { return backend.requestsTo("/mapfloor/.*").size() == 1 && !screen->isBusy(); }));
    const auto post = backend.requestsTo("/mapfloor/.*")[0];
    // The slash is escaped as %2F, so the id remains a single segment of the path.
    EXPECT_EQ(post.target, "/mapfloor/f%2F1");
    // The removed image is sent as an explicit null and not left out of the body; the local row
    // gets the same.
    EXPECT_TRUE(post.body.contains(R"("hinhAnhTang":null)"));
    EXPECT_TRUE(rows("SELECT hinhAnhTang FROM Map_Floor")[0].value("hinhAnhTang").isNull());

    // The floor is selected first so that its deletion has a selection to clear.
    screen->selectFloorCard("f/1");
    await(screen->deleteFloor(screen->floors()[0]));
    // last(), because the edit's POST matches the same pattern and comes before it.
    const auto del = backend.requestsTo("/mapfloor/.*").last();
    EXPECT_EQ(del.method, "DELETE");
    EXPECT_TRUE(rows("SELECT * FROM Map_Floor").isEmpty());
    // Deleting a floor removes its own row only; the zone that points to it stays in the local
    // table.
    EXPECT_EQ(rows("SELECT * FROM Map_Zone").size(), 1);
    EXPECT_FALSE(screen->selectedFloor().has_value());
    EXPECT_EQ(nav->lastSnackBarText(), "Tầng đã được xóa thành công");
}

TEST_F(EditorTest, ChipsHideAllThenShowOne)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo) VALUES ('m1', 'Tòa A')");
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang) VALUES ('f1', 'm1', 'Tầng 1'), ('f2', "
         "'m1', 'Tầng 2')");
    auto *screen = open();
    screen->setCurrentTab(MapFloorScreen::ZonesTab);
    // On the zones tab this button adds a zone, which needs a floor to belong to. None is selected
    // yet, so a message appears.
    click(screen->addButton());
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn tầng trước khi thêm khu vực mới");
    EXPECT_EQ(screen->shownFloors(), (QSet<QString> { "f1", "f2" }));
    // While all floors are shown, a tap on a chip hides them all and selects nothing.
    screen->tapFloorChip("f1");
    EXPECT_TRUE(screen->shownFloors().isEmpty());
    EXPECT_FALSE(screen->selectedFloor().has_value());
    // With nothing shown, a tap shows that one floor and selects it.
    screen->tapFloorChip("f2");
    EXPECT_EQ(screen->shownFloors(), QSet<QString> { "f2" });
    EXPECT_EQ(screen->selectedFloor(), "f2");
}

TEST_F(EditorTest, ThreeCornerPressesMakeTheZoneInMetres)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "120, 60)");
    // The floor is smaller than the map and shifted by 10 along x, so a corner in pixels has to be
    // both scaled and shifted. offsetY is NULL and counts as 0.
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet, offsetX) "
         "VALUES ('f1', 'm1', 'Tầng 1', 40, 20, 10)");
    backend.on("POST", "/mapzone/.*", Reply::json("{}"));
    auto *screen = open();
    screen->selectFloorCard("f1");
    click(screen->addButton());
    auto *dialog = topDialog<vx::maps::AddZoneDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText("Sảnh");
    click(dialog->drawButton());
    auto *area = dialog->drawingArea();
    // The presses are placed by the area's real size, so the expected metres hold whatever size
    // the dialog gets.
    const int w = area->width(), h = area->height();
    for (QPoint p : { QPoint(0, 0), QPoint(w, 0) })
        pressAt(area, p);
    // Two points: refused with the dialog kept.
    EXPECT_FALSE(dialog->tryCreate());
    EXPECT_EQ(nav->lastSnackBarText(), "Cần ít nhất 3 điểm để tạo khu vực");
    // The third corner goes into the same dialog, so the two points set before the refusal must
    // still be there.
    pressAt(area, QPoint(0, h));
    screen->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/add_zone_dialog.png"));
    EXPECT_TRUE(dialog->tryCreate());
    ASSERT_TRUE(waitUntil(
        [&] { return backend.requestsTo("/mapzone/.*").size() == 1 && !screen->isBusy(); }));

    const auto post = backend.requestsTo("/mapzone/.*")[0];
    EXPECT_EQ(post.target, "/mapzone/zone_1716170400123");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    // The corners travel as JSON text inside a JSON string, hence the escaped quotes. Pixel x runs
    // from 0 to w over the 40 m of the floor and starts at 10: the left edge becomes 10.0 and the
    // right edge 50.0. The bottom edge is at 20.0.
    EXPECT_EQ(post.body.toStdString(),
        R"({"zoneUID":"zone_1716170400123","floorUID":"f1","tenKhuVuc":"Sảnh",)"
        R"("cacDiemMoc":"[{\"x\":10.0,\"y\":0.0},{\"x\":50.0,\"y\":0.0},{\"x\":10.0,\"y\":20.0}]",)"
        R"("mauSac":"#2196f3"})");
    EXPECT_EQ(rows("SELECT mauSac FROM Map_Zone")[0].value("mauSac").toString(), "#2196f3");
    // The stored colour has no alpha of its own; reading it back gives 77 of 255, about 30 %, so
    // the plan shows through the zone.
    EXPECT_EQ(vx::maps::parseZoneColor(QString("#2196f3")).alpha(), 77);
    EXPECT_EQ(nav->lastSnackBarText(), "Khu vực mới đã được tạo thành công");
}

TEST_F(EditorTest, ARefusedZoneLeavesNoRow)
{
    backend.on("POST", "/mapzone/.*", Reply::json("{}", 500));
    auto *screen = open();
    vx::data::MapFloorModel floor;
    floor.floorUID = "f1";
    floor.chieuDaiMet = 10;
    floor.chieuCaoMet = 10;
    // The corners are fractions of the floor, so 1 stands for its full length or height.
    await(screen->createZone(floor, { "A", QColor(Qt::red), { { 0, 0 }, { 1, 0 }, { 0, 1 } } }));
    EXPECT_EQ(screen->statusText(), "Lỗi: Exception: Failed to save zone: 500");
    EXPECT_EQ(
        nav->lastSnackBarText(), "Lỗi khi tạo khu vực mới: Exception: Failed to save zone: 500");
    EXPECT_TRUE(rows("SELECT * FROM Map_Zone").isEmpty());

    // A floor without its own size fails before anything is sent.
    backend.clearRequests();
    // The fractions cannot be turned into metres without a height. The earlier request was cleared
    // above, so a count of 0 speaks for this call alone.
    floor.chieuCaoMet.reset();
    await(screen->createZone(floor, { "A", QColor(Qt::red), { { 0, 0 }, { 1, 0 }, { 0, 1 } } }));
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(screen->statusText().startsWith("Lỗi: "));
}

TEST_F(EditorTest, AClickInAZoneAtScaleTwoOpensItsDetailsAndDeleteSendsABareRequest)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "100, 50)");
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang) VALUES ('f1', 'm1', 'Tầng 1')");
    // A square from 10 to 30 metres on both axes, so (20, 20) is its middle and (5, 5) lies
    // outside.
    exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc) VALUES ('z1', 'f1', "
         "'Sảnh', ?)",
        { R"([{"x":10,"y":10},{"x":30,"y":10},{"x":30,"y":30},{"x":10,"y":30}])" });
    backend.on("DELETE", "/mapzone/.*", Reply::json("{}"));
    auto *screen = open();
    screen->setCurrentTab(MapFloorScreen::ZonesTab);
    // Works out the pixel anew on each call, from the area's present width over the map's 100 m:
    // at 800 pixels wide, 20 m is pixel 160.
    const auto inZone
        = [&] { return QPointF(20, 20) * (screen->scene()->areaSize().width() / 100.0); };
    // The zones are read apart from the opening of the screen, so the test waits until one can be
    // hit.
    ASSERT_TRUE(waitUntil([&] { return screen->scene()->zoneAt(inZone()).has_value(); }));
    auto *view = screen->preview();
    const double perMetre = screen->scene()->areaSize().width() / 100.0;
    // The scale is what makes the clicks telling. If the view did not undo it, a click meant for
    // (20, 20) would be taken as (40, 40), which is outside the square.
    view->setScale(2, { 0, 0 });
    // A miss first: outside the zone nothing opens.
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toView(QPointF(5, 5) * perMetre).toPoint());
    EXPECT_EQ(nav->dialogCount(), 0);
    QTest::mouseClick(view, Qt::LeftButton, {}, view->toView(QPointF(20, 20) * perMetre).toPoint());
    auto *details = topDialog<vx::maps::ZoneDetailsDialog>();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(screen->selectedZone(), "z1");
    EXPECT_TRUE(details->contentText().contains("Số điểm: 4"));
    screen->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/zone_details.png"));
    details->reject();
    // Lets the closing of the dialog reach the screen, which then drops its selection.
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->selectedZone().has_value());

    await(screen->deleteZone(screen->scene()->zoneAt(inZone()).value()));
    const auto del = backend.requestsTo("/mapzone/.*").value(0);
    EXPECT_EQ(del.method, "DELETE");
    EXPECT_EQ(del.target, "/mapzone/z1");
    // The delete carries no body, so it names no content type either.
    EXPECT_FALSE(del.hasHeader("Content-Type"));
    EXPECT_FALSE(del.hasHeader("Authorization"));
    EXPECT_TRUE(rows("SELECT * FROM Map_Zone").isEmpty());
    EXPECT_EQ(nav->lastSnackBarText(), "Khu vực đã được xóa thành công");
}

namespace {
// Pixels of the progress ring's blue within `radius` of `centre`.
int editorRingPixels(const QImage &image, QPointF centre, int radius = 16)
{
    int n = 0;
    // Scans a square and not a circle: the default radius covers 33 x 33 pixels.
    for (int y = int(centre.y()) - radius; y <= int(centre.y()) + radius; ++y)
        for (int x = int(centre.x()) - radius; x <= int(centre.x()) + radius; ++x) {
            // The square may reach over the edge of the image, where there is no pixel to read.
            if (!image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            // Ranges instead of one exact colour, so that softened edge pixels count as well.
            // White is ruled out by its red of 255.
            if (c.blue() > 180 && c.red() < 120 && qAbs(c.green() - 0x88) < 50)
                ++n;
        }
    return n;
}
} // namespace

TEST_F(EditorTest, ZonesAreReadOncePerChangeAndABoxWaitsWithItsRing)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "100, 50)");
    // Tầng 1 covers x from 0 to 40 and Tầng 2 from 50 to 90, so a point tells which floor a zone
    // was drawn on.
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet, offsetX, "
         "offsetY) VALUES ('f1', 'm1', 'Tầng 1', 40, 40, 0, 0), ('f2', 'm1', 'Tầng 2', 40, 40, 50, 0)");
    exec("INSERT INTO Map_Zone (zoneUID, floorUID, tenKhuVuc, cacDiemMoc) VALUES ('z1', 'f1', "
         "'Sảnh', ?)",
        { R"([{"x":5,"y":5},{"x":15,"y":5},{"x":15,"y":15},{"x":5,"y":15}])" });
    backend.on("POST", "/mapzone/.*", Reply::json("{}", 500));
    // Set up before the screen opens, or the first reads would be missing from the count.
    DbLog log;
    auto *screen = open();
    // Counts from the start of the log, so the expected numbers grow: 2 after opening, still 2
    // after the redraws, 3 after the new zone.
    const auto zoneReads
        = [&] { return log.matching("Executing query on table: Map_Zone").size(); };
    EXPECT_EQ(zoneReads(), 2); // one per floor
    EXPECT_TRUE(screen->scene()->ringFloors().isEmpty());

    // Tabs, chips, busy and status changes redraw from what was read.
    screen->setCurrentTab(MapFloorScreen::ZonesTab);
    // The first tap hides every floor and the second shows only f2.
    screen->tapFloorChip("f1");
    screen->tapFloorChip("f2");
    // The corners are fractions of a 40 x 40 floor. floors()[0] is f2 here, whose offset is 50, so
    // they become (50, 0), (70, 0) and (50, 20) in metres.
    const vx::maps::ZoneInput kho { "Kho", QColor(Qt::red), { { 0, 0 }, { 0.5, 0 }, { 0, 0.5 } } };
    await(screen->createZone(screen->floors()[0], kho)); // refused: busy, status, no change
    EXPECT_TRUE(screen->statusText().startsWith("Lỗi: "));
    EXPECT_EQ(zoneReads(), 2);
    const double perMetre = screen->scene()->areaSize().width() / 100.0;
    EXPECT_FALSE(screen->scene()->zoneAt(QPointF(60, 10) * perMetre).has_value());

    // A new zone is read back for its own floor only.
    backend.on("POST", "/mapzone/.*", Reply::json("{}"));
    // The newer answer for this route replaces the 500 set at the top, so the same zone is
    // accepted now.
    await(screen->createZone(screen->floors()[0], kho));
    EXPECT_EQ(zoneReads(), 3);
    // (55, 5) is inside the new triangle and far from the old zone on f1.
    ASSERT_TRUE(screen->scene()->zoneAt(QPointF(55, 5) * perMetre).has_value());
    EXPECT_EQ(screen->scene()->zoneAt(QPointF(55, 5) * perMetre)->tenKhuVuc, "Kho");

    // While a floor's zones are on their way its box shows the ring instead.
    vx::maps::EditorMapScene scene;
    scene.setMap(screen->mapRecord());
    scene.setViewSize({ 800, 400 });
    // The last argument names the floors whose zones are still awaited, here f1 alone; f2 counts
    // as read and has none.
    scene.setFloors(screen->floors(), {}, { "f1" });
    EXPECT_EQ(scene.ringFloors(), QSet<QString> { "f1" });
    QImage image(scene.areaSize().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The braces end the painter before the image is read.
        QPainter painter(&image);
        scene.paint(painter);
    }
    // More than ten ring pixels around the middle of f1, and none around f2, which shows that the
    // ring is tied to the waiting floor.
    EXPECT_GT(editorRingPixels(image, scene.floorBoxOf("f1").center()), 10);
    EXPECT_EQ(editorRingPixels(image, scene.floorBoxOf("f2").center()), 0);
    screen->tapFloorChip("f1"); // every floor again
    screen->tapFloorChip("f1");
    // Puts the screen's own scene into the waiting state by hand, for the picture saved below.
    screen->scene()->setFloors(screen->floors(), {}, { "f1", "f2" });
    QCoreApplication::processEvents();
    screen->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/editor_zone_rings.png"));
    scene.setFloors(screen->floors(), {}, {});
    EXPECT_TRUE(scene.ringFloors().isEmpty());
}

TEST_F(EditorTest, TappingAFloorCardSlidesTheZonesTabIn)
{
    exec("INSERT INTO Map_List (mapUID, tenBanDo, chieuDaiMet, chieuCaoMet) VALUES ('m1', 'Tòa A', "
         "100, 50)");
    exec("INSERT INTO Map_Floor (floorUID, mapUID, tenTang, chieuDaiMet, chieuCaoMet) VALUES "
         "('f1', 'm1', 'Tầng 1', 40, 40)");
    auto *screen = open();
    ASSERT_EQ(screen->currentTab(), MapFloorScreen::FloorsTab);
    screen->selectFloorCard("f1");
    // The current tab changes at once, while the pages are still sliding.
    EXPECT_EQ(screen->currentTab(), MapFloorScreen::ZonesTab);
    ASSERT_TRUE(screen->isTabAnimating());
    // A QPointer turns null when the strip is deleted, which is how the end of the slide is
    // noticed below.
    QPointer<QWidget> strip = screen->tabSlide();
    ASSERT_FALSE(strip.isNull());
    // The strip holds both pages side by side, so half of it is the width of one page.
    const int width = strip->width() / 2;
    EXPECT_LE(strip->x(), 0);
    // Both pages side by side move left until the zones page stands alone.
    ASSERT_TRUE(waitUntil([&] { return strip.isNull() || strip->x() < -width / 3; }));
    screen->window()->grab().save(QStringLiteral(VX_BINARY_DIR "/editor_tab_slide.png"));
    ASSERT_TRUE(waitUntil([&] { return !screen->isTabAnimating(); }));
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletes are not handled by merely processing events at this level, so they are
        // sent by hand for the strip to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return strip.isNull();
    }));
    EXPECT_EQ(screen->selectedFloor(), "f1");
    // Already on the zones tab: nothing slides.
    screen->selectFloorCard("f1");
    EXPECT_FALSE(screen->isTabAnimating());
}
