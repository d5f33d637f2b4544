/*
 * Drives the warehouse map against a stubbed backend and a local database, and checks what it
 * shows, posts and stores. Warehouses and locations are seeded before the screen opens, while
 * batches may be added later because a details page reads them when it opens. From the map a test
 * picks a floor or room, opens a cell's details or the overview, and reads the outcome from
 * accessors and named child widgets. Loads and saves run asynchronously, so waitUntil stands
 * between an action and the checks that rely on it. Floor list, grid and details page share the
 * same location records, which is how a saved fill level reaches the figures.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include "hotel/warehouse/hs_kho2_detail.h"
#include "support/qt_printers.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"
#include "warehouse_fixture.h"
#include "support/cancelled_release.h"

using namespace vx::warehouse;
using vx::test::MapSpot;
using vx::test::run;
using vx::test::waitUntil;

namespace {

// Batch cards are painted from a model and leave no labels to search for, so one helper reads the
// model and the other reads real QLabel widgets.
class WarehouseMap : public vx::test::MapTest {
protected:
    // HN: two floors; T1 has rooms P1 and P2, T2 none.
    void seedHanoi()
    {
        addWarehouse("HN", { "HN-T1", "HN-T2" });
        // The fields are id, floor, room, shelf, shelf level, position and fill. A floor size may
        // follow, and it is 10-6 when left out.
        addSpot({ "HN-T1-A1", "HN-T1", "P2", "A", "1", "1-1", 40 });
        // This record shares position 1-1 with HN-T1-A1, so one cell holds two locations. Its fill
        // is absent, which the averages count as 0.
        addSpot({ "HN-T1-A2", "HN-T1", "P2", "A", {}, "1-1", {} });
        addSpot({ "HN-T1-B1", "HN-T1", "P2", "B", "Chung", "1-2", 100 });
        addSpot({ "HN-T1-C1", "HN-T1", "P1", "C", {}, "2-2", 80 });
        // The empty room keeps this record out of the room list and the room view, but it still
        // counts in the floor's average.
        addSpot({ "HN-T1-X", "HN-T1", "", "C", {}, "3-3", 0 });
        addSpot({ "HN-T2-A1", "HN-T2", "", "A", {}, "1-1", 30 });
    }
    // The painted batch cards of every shelf tab of a details page.
    static QList<BatchCardTexts> batchCards(QWidget *page)
    {
        QList<BatchCardTexts> out;
        // While batches are still loading the result is short or empty, so callers poll until the
        // number of cards fits.
        for (QListView *view : page->findChildren<QListView *>("batchList"))
            if (auto *model = qobject_cast<BatchCardsModel *>(view->model()))
                for (int i = 0; i < model->rowCount(); ++i)
                    out << batchCardTexts(model->batch(i));
        return out;
    }
    QStringList labelTexts(QWidget *root, const QString &name = {})
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>(name))
            out << l->text();
        return out;
    }
};

} // namespace

TEST_F(WarehouseMap, OpensOnTheFirstWarehouseFloorAndRoom)
{
    seedHanoi();
    auto *screen = openMap();
    EXPECT_EQ(screen->username(), "kho1");
    EXPECT_EQ(screen->selectedWarehouse(), "HN");
    EXPECT_EQ(screen->selectedFloor(), "HN-T1");
    // The rooms come out in text order: the seed adds locations of P2 before the one in P1.
    EXPECT_EQ(screen->rooms(), (QStringList { "P1", "P2" }));
    EXPECT_EQ(screen->selectedRoom(), "P1");
    // Only HN-T1-C1 lies in P1. HN-T1-X has no room and is not shown under any.
    EXPECT_EQ(screen->filteredDetails().size(), 1);
    EXPECT_EQ(screen->totalFloors(), 2);
    EXPECT_EQ(screen->totalRooms(), 2);
    EXPECT_EQ(screen->totalAisles(), 3); // P2-A, P2-B, P1-C; the room-less C has no pair
    EXPECT_EQ(screen->floorSize(), std::make_pair(10, 6));
    // (40 + 0 + 100 + 80 + 0) / 5
    EXPECT_DOUBLE_EQ(screen->warehouseCapacity(), 44.0);
    // Both figures rest on the five records of HN-T1. Adding the 30 of HN-T2 would give 250 / 6,
    // about 41.67.
    EXPECT_DOUBLE_EQ(screen->floorCapacity(), 44.0);
    EXPECT_DOUBLE_EQ(screen->roomCapacity(), 80.0);
    EXPECT_EQ(screen->findChild<FillRing *>("roomRing")->text(), "80%");

    screen->chooseRoom("P2");
    EXPECT_EQ(screen->filteredDetails().size(), 3);
    // (40 + 0 + 100) / 3: the missing fill of HN-T1-A2 counts as 0. Leaving that record out would
    // give 70.
    EXPECT_NEAR(screen->roomCapacity(), 46.667, 1e-3);
    const GridLayout &grid = screen->gridView()->layoutData();
    EXPECT_EQ(grid.columns, 12);
    EXPECT_EQ(grid.rows, 2);
    ASSERT_NE(grid.at(1, 0), nullptr);
    EXPECT_EQ(grid.at(1, 0)->position, "1-1");
    EXPECT_EQ(grid.at(1, 0)->locations.size(), 2);
    screen->highlightPosition("1-1");
    QCoreApplication::processEvents();
    screenshot("warehouse_map");

    // A floor without rooms draws every location.
    screen->chooseFloor("HN-T2");
    // Choosing a floor starts a load. Checking the floor as well as the loading flag keeps the
    // wait from passing on the state before the switch.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->selectedFloor() == "HN-T2"; }));
    EXPECT_FALSE(screen->selectedRoom().has_value());
    EXPECT_EQ(screen->filteredDetails().size(), 1);
    // With no room selected the room figure covers the floor's single location, which is filled to
    // 30.
    EXPECT_DOUBLE_EQ(screen->roomCapacity(), 30.0);
}

TEST_F(WarehouseMap, AFloorWithoutAReadableSizeOrAWarehouseWithoutFloorsShowsNoGrid)
{
    addWarehouse("HN", { "HN-T1" });
    addWarehouse("SG", {});
    // A size of 10-0 has a zero side, so no grid is laid out, yet the location itself is loaded
    // and listed.
    addSpot({ "HN-T1-A1", "HN-T1", "P1", "A", {}, "1-1", 50, "10-0" });
    auto *screen = openMap({ 500, 900 });
    auto *empty = screen->findChild<QLabel *>("gridEmpty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(screen->filteredDetails().size(), 1);

    screen->chooseWarehouse("SG");
    // HN has one floor, so an empty floor list shows that the switch to SG has taken place.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->floors().isEmpty(); }));
    EXPECT_EQ(screen->totalFloors(), 0);
    EXPECT_EQ(screen->totalRooms(), 0);
    // With no locations to average the figure is 0, not the result of a division by zero.
    EXPECT_DOUBLE_EQ(screen->warehouseCapacity(), 0.0);
    EXPECT_TRUE(screen->findChild<vx::ui::SearchableDropdown *>("floorBox")->items().isEmpty());
    EXPECT_TRUE(empty->isVisible());
}

TEST_F(WarehouseMap, TheDetailsOfferSlidersOnlyToEditorsAndSnapToFives)
{
    seedHanoi();
    auto *screen = openMap();
    screen->chooseRoom("P2");
    ASSERT_NE(screen->gridView()->layoutData().at(1, 0), nullptr);
    const Locations spots = screen->gridView()->layoutData().at(1, 0)->locations;
    // 37 is not a multiple of five. The slider has to open on the stored value as it is and snap
    // only once it is moved.
    spots[0]->dungTich = 37;

    auto *details = qobject_cast<CellDetailsPage *>(screen->showCellDetailsDialog("1-1", spots));
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(vx::ui::pageHeaderOf(details)->title(), "Chi tiết vị trí: 1-1");
    auto *tabs = details->findChild<QTabWidget *>("shelfTabs");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Kệ A");
    auto sliders = details->findChildren<QSlider *>("fillSlider");
    ASSERT_EQ(sliders.size(), 2);
    EXPECT_EQ(sliders[0]->value(), 37);
    // The second chip belongs to HN-T1-A2, whose missing fill is shown as 0%.
    EXPECT_EQ(labelTexts(details, "fillChip"), (QStringList { "37%", "0%" }));
    // isVisibleTo tells whether the button would show along with its page, so the answer does not
    // depend on the page being on screen.
    EXPECT_FALSE(details->saveButton()->isVisibleTo(details));
    EXPECT_NE(details->findChild<QPushButton *>("moveHere"), nullptr);

    sliders[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step up from 37 ends on 40, the next multiple of five, and not on 37 plus a step.
    EXPECT_EQ(sliders[0]->value(), 40);
    sliders[0]->setValue(57);
    // 57 is pulled to 55, which is 2 away, and not to 60, which is 3 away.
    EXPECT_EQ(sliders[0]->value(), 55);
    // Both moves of the first slider end in a single entry with the last value, and the untouched
    // slider adds none.
    EXPECT_EQ(details->pendingEdits(), (FillEdits { { "HN-T1-A1", 55 } }));
    EXPECT_EQ(labelTexts(details, "fillChip").value(0), "55%");
    EXPECT_TRUE(details->saveButton()->isVisibleTo(details));
    QCoreApplication::processEvents();
    screenshot("warehouse_cell_details");

    // Closing drops the edits; the record stays as it was.
    nav->pop();
    EXPECT_EQ(*spots[0]->dungTich, 37);

    // The right to edit follows the stored username. The name is changed before the second screen
    // is made, so that screen opens for a user who may only read.
    prefs().setString(QStringLiteral("username"), QStringLiteral("khach"));
    auto *other = new HSKho2Screen;
    ASSERT_TRUE(waitUntil([&] { return !other->isLoading(); }));
    nav->push(other);
    auto *readOnly = qobject_cast<CellDetailsPage *>(other->showCellDetailsDialog("1-1", spots));
    ASSERT_NE(readOnly, nullptr);
    EXPECT_FALSE(readOnly->isEditor());
    EXPECT_TRUE(readOnly->findChildren<QSlider *>().isEmpty());
    EXPECT_EQ(readOnly->findChild<QPushButton *>("moveHere"), nullptr);
    EXPECT_FALSE(readOnly->saveButton()->isVisibleTo(readOnly));
}

// A tab takes "&" as the mark of a shortcut, so the page has to double it: "R&&D" is drawn as
// "R&D", while a plain "R&D" would be drawn as "RD" and claim a shortcut on D.
TEST_F(WarehouseMap, AShelfTabShowsItsNameAsWrittenWithoutAShortcut)
{
    seedHanoi();
    auto *screen = openMap();
    // What a tab draws of its text: "&&" as "&", a lone "&" not at all.
    const auto drawn = [](const QString &t) {
        QString out;
        // The inner ++i moves on to the character behind an ampersand and copies it whatever it
        // is. An ampersand at the very end has nothing behind it and vanishes.
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t.at(i) != u'&')
                out += t.at(i);
            else if (i + 1 < t.size())
                out += t.at(++i);
        return out;
    };
    // Rich text, QString::arg and shortcut handling would each alter one of these names.
    const QStringList shelves { "<b>B</b>", "Kệ %2", "R&D" };
    Locations spots;
    for (const QString &shelf : shelves)
        spots << vx::test::mapSpot({ "HN-T1-" + shelf, "HN-T1", "P2", shelf, {}, "1-1", 40 });
    // The page takes its shelves from the list passed in, so these three need no rows in the
    // database.
    auto *details = qobject_cast<CellDetailsPage *>(screen->showCellDetailsDialog("1-1", spots));
    ASSERT_NE(details, nullptr);
    auto *tabs = details->findChild<QTabWidget *>("shelfTabs");
    QStringList shown;
    for (int i = 0; i < tabs->count(); ++i) {
        shown << drawn(tabs->tabText(i));
        EXPECT_TRUE(QKeySequence::mnemonic(tabs->tabText(i)).isEmpty()) << tabs->tabText(i).toStdString();
    }
    // Both lists are sorted before they are compared, so the order of the tabs is not part of this
    // check.
    shown.sort();
    QStringList expected;
    for (const QString &shelf : shelves)
        expected << "Kệ " + shelf;
    expected.sort();
    EXPECT_EQ(shown, expected);
}

TEST_F(WarehouseMap, ThePositionsBatchesListNewestFirstWithTheirTexts)
{
    seedHanoi();
    addBatch("LO1", "HS001", "HN", "HN-T1-A1", 12, "2024-03-05", "Còn hàng");
    // LO2 has no date, which puts it behind the dated batches.
    addBatch("LO2", "HS002", "HN", "HN-T1-A2", 2.5, "", "Bình thường");
    addBatch("LO3", "HS003", "HN", "HN-T1-A2", 7, "2024-05-01");
    auto *screen = openMap();
    screen->chooseRoom("P2");
    const GridGroup *cell = screen->gridView()->layoutData().at(1, 0);
    auto *details = screen->showCellDetailsDialog(cell->position, cell->locations);
    // Locations A1 and A2 belong to the same shelf, so their three batches appear together once
    // the load has finished.
    ASSERT_TRUE(waitUntil([&] { return batchCards(details).size() == 3; }));
    QStringList titles;
    QStringList values;
    for (const BatchCardTexts &card : batchCards(details)) {
        titles << card.title;
        for (const auto &row : card.rows)
            values << row.second;
    }
    EXPECT_EQ(titles, (QStringList { "HS003", "HS001", "HS002" }));
    // The quantity 12 gets one decimal, and the stored year-month-day dates are turned into
    // day/month/year.
    EXPECT_TRUE(values.contains("12.0"));
    EXPECT_TRUE(values.contains("01/05/2024"));
    EXPECT_TRUE(values.contains("05/03/2024"));
    const BatchCardTexts last = batchCards(details).at(2);
    EXPECT_EQ(last.status, "Bình thường");
    EXPECT_EQ(last.statusColour, statusColor(QStringLiteral("Bình thường")));
    QStringList labels;
    for (const auto &row : last.rows)
        labels << row.first;
    EXPECT_EQ(labels, (QStringList { "Mã lô hàng:", "Số lượng hiện tại:", "Số lượng ban đầu:", "Ngày nhập:", "Ngày cập nhật:" }));
}

TEST_F(WarehouseMap, AShelfsBatchesHoldNoWidgetPerCard)
{
    seedHanoi();
    for (int i = 0; i < 5; ++i)
        addBatch(QStringLiteral("LO%1").arg(i), "HS001", "HN", "HN-T1-B1", 1, "2024-03-05");
    auto *screen = openMap();
    screen->chooseRoom("P2");
    // Opens the details of position 1-2, waits for the given number of cards, counts the page's
    // widgets and closes it again. The lambda returns a value, so it can't use the ASSERT macros,
    // and both returns need the same type, hence the cast of -1.
    const auto widgetsOnceLoaded = [&](int cards) {
        for (const GridGroup &g : screen->gridView()->layoutData().groups)
            if (g.position == QStringLiteral("1-2")) {
                QWidget *details = screen->showCellDetailsDialog(g.position, g.locations);
                EXPECT_TRUE(waitUntil([&] { return batchCards(details).size() == cards; }));
                // grab() paints the page before the count, so widgets created during painting
                // would be counted too.
                details->grab().save(root() + QStringLiteral("/shelf-%1.png").arg(cards));
                const qsizetype n = details->findChildren<QWidget *>().size();
                nav->pop();
                return n;
            }
        ADD_FAILURE() << "no position 1-2";
        return qsizetype(-1);
    };
    const qsizetype few = widgetsOnceLoaded(5);
    // Ids LO0 to LO4 are already taken, so the loop starts at 5 and brings the shelf to 500
    // batches.
    for (int i = 5; i < 500; ++i)
        addBatch(QStringLiteral("LO%1").arg(i), "HS001", "HN", "HN-T1-B1", 1, "2024-03-05");
    // The second page reads the batches afresh. A hundred times as many cards must leave the
    // number of widgets unchanged.
    EXPECT_EQ(widgetsOnceLoaded(500), few);
}

namespace {
// Gives the position of the first request with this path, or -1 when there is none.
int firstIndexOf(const QList<vx::test::RecordedRequest> &requests, const QString &path)
{
    for (int i = 0; i < requests.size(); ++i)
        if (requests[i].path == path)
            return i;
    return -1;
}
} // namespace

TEST_F(WarehouseMap, SavingPostsEachEditInOrderAndAppliesOnlyTheAnsweredOnes)
{
    seedHanoi();
    addSpot({ "a/b", "HN-T1", "P2", "A", "3", "1-1", 10 });
    backend.on("POST", "/hotelaisle/HN-T1-A1", vx::test::Reply::json("{}"));
    // The failure sits in the middle of the three edits to show that the one after it is still
    // sent.
    backend.on("POST", "/hotelaisle/HN-T1-A2", vx::test::Reply::text("lỗi", 500));
    // The stub is matched against the decoded path, while the request line checked below keeps the
    // slash of the id as %2F.
    backend.on("POST", "/hotelaisle/a/b", vx::test::Reply::json("{}"));
    auto *screen = openMap();
    screen->chooseRoom("P2");
    const Locations spots = screen->gridView()->layoutData().at(1, 0)->locations;
    ASSERT_EQ(spots.size(), 3);
    auto *details = qobject_cast<CellDetailsPage *>(screen->showCellDetailsDialog("1-1", spots));
    details->setPendingEdit("HN-T1-A1", 90);
    details->setPendingEdit("HN-T1-A2", 60);
    details->setPendingEdit("a/b", 25);
    details->setPendingEdit("HN-T1-A1", 95); // replaced in place
    details->saveButton()->click();
    // The details page closes on saving, which leaves the map as the sole page while the posts
    // run.
    EXPECT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 3 && !screen->isLoading(); }));

    const auto requests = backend.requests();
    EXPECT_EQ(requests[0].requestLine, "POST /hotelaisle/HN-T1-A1 HTTP/1.1");
    EXPECT_EQ(requests[1].requestLine, "POST /hotelaisle/HN-T1-A2 HTTP/1.1");
    EXPECT_EQ(requests[2].requestLine, "POST /hotelaisle/a%2Fb HTTP/1.1");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    // The body is the whole location record with the new fill in it, and absent fields are sent as
    // null. 95 shows that the later edit of the same id won.
    EXPECT_EQ(requests[0].body,
        QByteArray(R"({"chiTietID":"HN-T1-A1","khuVucKhoID":"HN-T1","tang":null,"tangSize":"10-6","phong":"P2",)"
                   R"("ke":"A","tangKe":"1","gio":null,"noiDung":null,"viTri":"1-1","dungTich":95})"));
    EXPECT_EQ(*spots[0]->dungTich, 95);
    EXPECT_FALSE(spots[1]->dungTich.has_value());
    EXPECT_EQ(*spots[2]->dungTich, 25);
    EXPECT_EQ(nav->lastSnackBarText(), "Một số thay đổi không thể lưu. Vui lòng thử lại.");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The grid's records are the floor's: the new level shows in the figures.
    EXPECT_NEAR(screen->roomCapacity(), (95 + 0 + 100 + 25) / 4.0, 1e-9);
    // Nothing was written locally.
    EXPECT_EQ(select("SELECT dungTich FROM khuvuckhochitiet WHERE chiTietID = 'HN-T1-A1'").value(0).value("dungTich"),
        40);
    EXPECT_LT(firstIndexOf(requests, "/hotelaisle/HN-T1-A1"), firstIndexOf(requests, "/hotelaisle/HN-T1-A2"));
}

TEST_F(WarehouseMap, ASaveOfAnEditWhoseLocationIsGoneStopsWithItsText)
{
    seedHanoi();
    backend.on("POST", "/hotelaisle/.*", vx::test::Reply::json("{}"));
    auto *screen = openMap();
    // The map opens on room P1, so this group holds HN-T1-C1 and nothing else.
    const Locations group = screen->filteredDetails();
    vx::test::run(screen->saveEditedValues(FillEdits { { "HN-T1-C1", 20 }, { "ghost", 5 } }, group));
    // The first edit is posted and applied before the unknown id is looked up. That lookup ends
    // the save without a second request.
    EXPECT_EQ(backend.count(), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi: Exception: Item not found");
    EXPECT_FALSE(screen->isLoading());
    // Index 3 is HN-T1-C1, the fourth location seeded on this floor.
    EXPECT_EQ(*screen->floorDetails()[3]->dungTich, 20);
}

TEST_F(WarehouseMap, ASaveAnsweredAfterTheScreenClosedStillPostsEveryEdit)
{
    seedHanoi();
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/hotelaisle/.*", vx::test::Reply::json("{}").heldBy(gate));
    // This screen is not pushed onto the navigator, so the test can delete it while a save is
    // running.
    auto *screen = new HSKho2Screen;
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    const Locations spots = screen->floorDetails();
    vx::detach(screen->saveEditedValues(FillEdits { { "HN-T1-A1", 20 }, { "HN-T1-A2", 30 } }, spots));
    // One request with two edits waiting shows that the next post is sent only after the previous
    // answer.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    delete screen;
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2 && backend.allAnswered(); }));
    QCoreApplication::processEvents();
    // A screen that is gone changes no record.
    EXPECT_EQ(*spots[0]->dungTich, 40);
}

TEST_F(WarehouseMap, TheOverviewListsFloorsAndRoomsInDescendingTextAndATapOpensTheSearch)
{
    seedHanoi();
    addWarehouse("HN", { "HN-T10" });
    addSpot({ "HN-T10-A1", "HN-T10", "P1", "A", {}, "1-1", 90 });
    addSpot({ "HN-T2-B1", "HN-T2", "P9", "B", {}, "2-1", 60 });
    auto *screen = openMap({ 1000, 700 });
    // HN is listed twice in kho now: the second floor list is the one read.
    ASSERT_TRUE(waitUntil([&] { return screen->floors().size() == 3; }));
    QWidget *overview = screen->showOverviewDialog();
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(vx::ui::pageHeaderOf(overview)->title(), "Tổng thể kho HN");
    ASSERT_TRUE(waitUntil([&] { return !overview->findChildren<QLabel *>("overviewFloor").isEmpty(); }));
    // The order is by text, not by number: "2" sorts above "1", and "HN-T10" above its own prefix
    // "HN-T1".
    EXPECT_EQ(labelTexts(overview, "overviewFloor"), (QStringList { "Tầng HN-T2", "Tầng HN-T10", "Tầng HN-T1" }));
    // HN-T2's room-less location is left out; its P9 stays.
    QList<QWidget *> cards = overview->findChildren<QWidget *>("roomCard");
    ASSERT_EQ(cards.size(), 4); // HN-T2: P9; HN-T10: P1; HN-T1: P2, P1
    QCoreApplication::processEvents();
    screenshot("warehouse_overview");
    // A press that a dialog's arrival cancels, or one released off the
    // card, opens nothing.
    // (A tap closes the overview at once, then opens the search.)
    const auto searchOpen = [&] { return top<QWidget>() && top<QWidget>()->objectName() == "ProductSearchScreen"; };
    // The route handle is taken while the overview is open, so the checks below can ask about it
    // without touching the widget.
    const vx::RouteHandle route = nav->routeOf(overview);
    ASSERT_TRUE(nav->isOpen(route));
    QWidget *card = cards.first();
    ASSERT_FALSE(card->visibleRegion().isEmpty());
    vx::test::pressUnderADialog(card);
    EXPECT_TRUE(nav->isOpen(route)) << "a cancelled press";
    vx::test::pressAndReleaseOff(card);
    EXPECT_TRUE(nav->isOpen(route)) << "a release off the card";
    QTest::mouseClick(cards.last(), Qt::LeftButton, {}, cards.last()->rect().center());
    ASSERT_TRUE(waitUntil(searchOpen));
    // The map and the search make two pages. The overview has left the stack.
    EXPECT_EQ(nav->depth(), 2);
}
