/*
 * Drives the supervision update menu and the pages behind it as a user would, against a scripted
 * backend and a local database. A test in the shared fixture stores rows, scripts replies, pushes
 * a page on the navigator and waits until it has loaded; it then acts on the page and compares the
 * request bodies, local row counts, snack bar texts and painted rows. Clock and random source are
 * fixed first, so whole request bodies can be compared byte for byte. Four tests outside the
 * fixture check plain functions: column counts, the latest staffing record, photo conversion and
 * photo grouping.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <atomic>
#include <functional>
#include <thread>

#include "core/clock.h"
#include "core/running_writes.h"
#include "data/column_map.h"
#include "projects/orders/projectorder.h"
#include "projects/orders/uniformorderscreen.h"
#include "projects/planning/projectmachineorder.h"
#include "projects/planning/projectplan2.h"
#include "projects/supervision/projectimage.h"
#include "projects/supervision/projectupdatescreen.h"
#include "projects/supervision/staff_list_tab.h"
#include "projects/supervision/staff_status_tab.h"
#include "projects/supervision/supervision_photo.h"
#include "projects/supervision/support_check_list.h"
#include "projects/supervision/task_history_tab.h"
#include "projects/timesheets/projectworker.h"
#include "session/user_credentials.h"
#include "supervision_fixture.h"
#include "support/double_click.h"
#include "support/window_input.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {


// Waits for the insert to finish, so a page opened on the next line already finds the row. Keys
// left out of the map are left to the table.
void put(const QString &table, const ColumnMap &row)
{
    await(DBHelper::instance().insert(table, row));
}

// Base of the tests that need pages. It adds to the supervision fixture a frozen clock, a counting
// random source and a visible window whose central widget is the navigator. Tests must store their
// rows before they push a page, since a page reads them while it loads.
class UpdateMenuTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        // 09:07:01.005 on 10 May 2024 comes back in the status test as "Ngay"
        // 2024-05-10T09:07:01.005 and "Gio" 09:07. The photo test also relies on the time standing
        // still.
        vx::Clock::setCurrent(
            std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 7, 1, 5))));
        // Random bytes count up from zero, so generated keys are predictable: the first sixteen
        // bytes give 00010203-0405-4607-…, the next sixteen 10111213-1415-4617-…. The 4 in the
        // third group is the UUID version bits laid over the counted byte. One more or one fewer
        // draw in the program shifts each later key that a test expects.
        vx::RandomSource::setCurrent(std::make_shared<CountingRandom>());
        await(UserCredentials::instance());
        // The navigator starts on an empty widget, so the page a test pushes is never the root and
        // can be popped again. The window takes ownership of the navigator when it becomes the
        // central widget.
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
    }

    template <class W> W *top() const { return qobject_cast<W *>(nav->widgetOf(nav->topRoute())); }

    // Callers name W themselves, because the compiler cannot deduce it from a lambda passed as a
    // std::function. A page that is not ready in time marks the test as failed but is still
    // returned: the ASSERT macros need a void function, so the caller goes on with the page as it
    // is.
    template <class W> W *pushAndWait(W *page, const std::function<bool(W *)> &ready)
    {
        nav->push(page);
        EXPECT_TRUE(waitUntil([&] { return ready(page); }));
        return page;
    }
};

} // namespace

TEST(UpdateMenuColumns, StrictThresholds)
{
    // Both limits belong to the smaller layout: 1200 still gives 4 columns and 800 still gives 2,
    // while one pixel more gives 6 and 4.
    const std::pair<int, int> cases[]
        = { { 1201, 6 }, { 1200, 4 }, { 801, 4 }, { 800, 2 }, { 300, 2 } };
    for (auto [width, columns] : cases)
        EXPECT_EQ(ProjectUpdateScreen::columnsFor(width), columns) << width;
}

// What a tile opened, as "<class>:<argument>", or the class it really was.
template <class W> std::function<QString(QWidget *)> openedAs(std::function<QString(W *)> argument)
{
    // The accessor is captured by value, because the parameter is gone once this function returns
    // while the result lives on in the list of cases. The cast comes before the accessor is
    // called, so a wrong page yields a readable text such as "unexpected ProjectOrder" in the
    // failed comparison instead of a null pointer being used.
    return [argument](QWidget *w) -> QString {
        W *page = qobject_cast<W *>(w);
        if (!page)
            return QStringLiteral("unexpected ") + (w ? w->metaObject()->className() : "nothing");
        return argument(page);
    };
}

// Taps the ten tiles in turn and compares the title, the class of page that opens and the project
// or user handed to it. The menu stays below on the navigator throughout, so each round must end
// with the menu on top again.
TEST_F(UpdateMenuTest, TilesOpenTheirPagesWithTheirArguments)
{
    auto *menu = new ProjectUpdateScreen(Tower);
    nav->push(menu);
    QCoreApplication::processEvents();
    EXPECT_EQ(vx::ui::pageHeaderOf(menu)->title(), "Cập nhật " + Tower);
    // The count follows the width of the scroll area's viewport, which can be less than the
    // window's, so the expectation is computed from the viewport. At a window width of 700 it
    // cannot pass 800, hence the fixed 2 further down.
    EXPECT_EQ(menu->columnCount(),
        ProjectUpdateScreen::columnsFor(menu->findChild<QScrollArea *>()->viewport()->width()));
    window().resize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(menu->columnCount(), 2);

    const auto tiles = menu->tiles();
    ASSERT_EQ(tiles.size(), 10);
    struct Case {
        int tile;
        QString title;
        std::function<QString(QWidget *)> argument;
        QString expected;
    };
    // Two pages do not get the menu's project: the work plan opens for "VX-DV" and the machine
    // order for "Tất cả". The status page is checked for project and user together, joined by a
    // bar, and the photo page for the user alone.
    const QList<Case> cases {
        { 0, "Chấm công\nCN", openedAs<ProjectWorker>([](auto *w) { return w->boPhan(); }), Tower },
        { 1, "Kế hoạch\nLàm việc", openedAs<ProjectPlan2>([](auto *w) { return w->boPhan(); }),
            "VX-DV" },
        { 2, "Danh sách\ncông nhân", openedAs<StaffListTab>([](auto *w) { return w->boPhan(); }),
            Tower },
        { 3, "Danh sách\nvị trí", openedAs<PositionListTab>([](auto *w) { return w->boPhan(); }),
            Tower },
        { 4, "Lịch sử\nbáo cáo", openedAs<TaskHistoryTab>([](auto *w) { return w->boPhan(); }),
            Tower },
        { 5, "Cập nhật TT\nNhân sự", openedAs<StaffStatusTab>([](auto *w) -> QString {
             return w->boPhan() + "|" + w->user();
         }),
            Tower + "|giamsat1" },
        { 6, "Đặt\nđồng phục", openedAs<UniformOrderScreen>([](auto *w) { return w->boPhan(); }),
            Tower },
        { 7, "Đặt\nvật tư", openedAs<ProjectOrder>([](auto *w) { return w->boPhan(); }), Tower },
        { 8, "Kiểm tra\nảnh", openedAs<ProjectImageScreen>([](auto *w) { return w->user(); }),
            "giamsat1" },
        { 9, "Đặt máy\nmóc", openedAs<ProjectMachineOrder>([](auto *w) { return w->boPhan(); }),
            "Tất cả" },
    };
    // The photo page behind tile 8 asks the backend for its list when it opens; an empty list lets
    // that succeed without adding photos.
    backend.on("GET", "/hinhanhzalo/.*", Reply::json("[]"));
    for (const Case &c : cases) {
        EXPECT_EQ(tiles.at(c.tile)->card().title, c.title);
        // A page may open with its own progress dialog (the time sheet's
        // download): wait until it has gone before looking at the page.
        const auto noDialogOnTop = [&] {
            return !qobject_cast<vx::ui::BarrierDialog *>(nav->widgetOf(nav->topRoute()));
        };
        // A dialog over the menu would take the tap.
        ASSERT_TRUE(waitUntil([&] { return nav->widgetOf(nav->topRoute()) == menu; })) << c.tile;
        click(tiles.at(c.tile));
        // A page that reads its rows first is pushed a moment after the tap.
        waitUntil([&] { return nav->widgetOf(nav->topRoute()) != menu && noDialogOnTop(); });
        // Read again after the wait, since the wait's result is not checked: if the tap opened
        // nothing, the top is still the menu and the next line stops the test with the tile's
        // number.
        QWidget *page = nav->widgetOf(nav->topRoute());
        ASSERT_NE(page, menu) << c.tile;
        EXPECT_EQ(c.argument(page), c.expected) << c.tile;
        // The condition is never true, so this wait uses up its whole limit while events are
        // processed.
        waitUntil([] { return false; }, 50); // lets the page settle
        // A progress dialog may have appeared during the pause. Popping now would take that dialog
        // instead of the page, so it has to be gone first.
        waitUntil(noDialogOnTop);
        nav->pop();
        // The running program deletes a closed page on its next turn of the
        // event loop; this test has none, so do it here: a popped page left
        // alive still runs its timers (the time sheet's delayed download put
        // its progress dialog over the menu, and the next tap went nowhere).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Walks add and delete through failure and success for both rosters. The local table must follow
// the backend: a refused write leaves rows and typed text as they were. The requests differ in
// form, and that form is part of what is tested.
TEST_F(UpdateMenuTest, StaffAndPositionWritesGoBackendFirstInTheirWireForms)
{
    // The name is given in mixed case, yet the bodies below carry "giamsat1": the user goes out in
    // lower case.
    await(UserCredentials::current()->setCredentials("GiamSat1", "x"));
    put("stafflist",
        { { "UID", "S1" }, { "MaNV", "CN001" }, { "VT", QVariant() }, { "BoPhan", Tower } });
    backend.on("POST", "/newstaff", Reply::text("lỗi", 500));
    auto *staff = pushAndWait<StaffListTab>(
        new StaffListTab(Tower), [](auto *t) { return !t->isLoading(); });
    ASSERT_EQ(staff->list()->shownRows().size(), 1);
    EXPECT_EQ(staff->list()->shownRows()[0].title, "CN001");
    EXPECT_EQ(staff->list()->shownRows()[0].lines, QStringList { "Chưa có vị trí" });
    // Real key presses are needed here, because the capitals are made while typing. The cursor
    // must end behind the fifth character, so rewriting the text must not throw it back.
    QTest::keyClicks(staff->codeInput(), "cn0ab");
    EXPECT_EQ(staff->codeInput()->text(), "CN0AB");
    EXPECT_EQ(staff->codeInput()->cursorPosition(), 5);
    await(staff->addNewStaff());
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể thêm nhân viên: Exception: Server returned 500");
    // Still the one stored row: the 500 kept the new worker out of the local list, and the code
    // stays in the field for another try.
    EXPECT_EQ(rows("stafflist"), 1);
    EXPECT_EQ(staff->codeInput()->text(), "CN0AB");

    backend.on("POST", "/newstaff", Reply::text("OK"));
    await(staff->addNewStaff());
    EXPECT_EQ(nav->lastSnackBarText(), "Thêm nhân viên thành công");
    const QByteArray added = backend.requestsTo("/newstaff").last().body;
    // A plain JSON object without an Authorization header, unlike the delete below. The key starts
    // with byte 10 hexadecimal, that is sixteen, so it is the second block from the counting
    // source: sixteen bytes were drawn before this request was built.
    EXPECT_EQ(added,
        R"({"UID":"10111213-1415-4617-9819-1a1b1c1d1e1f","MaNV":"CN0AB","NguoiDung":"giamsat1","VT":"","BoPhan":"Tòa nhà VX Tower"})");
    EXPECT_FALSE(backend.requestsTo("/newstaff").last().hasHeader("Authorization"));
    ASSERT_EQ(staff->rows().size(), 2);
    EXPECT_TRUE(staff->codeInput()->text().isEmpty());

    backend.on("POST", "/deletestaff", Reply::text("OK"));
    await(staff->deleteStaff("S1", "CN001"));
    const auto del = backend.requestsTo("/deletestaff").last();
    // The body is a JSON string whose content is itself JSON, hence the outer quotes and the
    // escaped inner ones. This request also carries a bearer token. Sending the object unwrapped
    // would change the wire form.
    EXPECT_EQ(del.body, R"("{\"UID\":\"S1\"}")");
    EXPECT_TRUE(del.header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(rows("stafflist"), 1);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã xóa nhân viên CN001");

    backend.on("POST", "/newposition", Reply::text("OK"));
    backend.on("POST", "/deleteposition", Reply::text("no", 500));
    auto *positions = pushAndWait<PositionListTab>(
        new PositionListTab(Tower), [](auto *t) { return !t->isLoading(); });
    positions->positionInput()->setText("sảnh b");
    positions->areaInput()->setText("Tầng trệt");
    await(positions->addNewPosition());
    // Doubly encoded like the staff delete. The position typed as "sảnh b" goes out in capitals
    // while the area keeps its case, and unset shift times are sent as empty strings. The key is
    // the third block of counted bytes, starting at 20 hexadecimal.
    EXPECT_EQ(backend.requestsTo("/newposition").last().body,
        QString(
            R"("{\"UID\":\"20212223-2425-4627-a829-2a2b2c2d2e2f\",\"BoPhan\":\"Tòa nhà VX Tower\",\"NguoiDung\":\"giamsat1\",\"VT\":\"SẢNH B\",\"KhuVuc\":\"Tầng trệt\",\"Ca_batdau\":\"\",\"Ca_ketthuc\":\"\"}")")
            .toUtf8());
    ASSERT_EQ(positions->rows().size(), 1);
    ASSERT_EQ(positions->list()->shownRows().size(), 1);
    EXPECT_EQ(positions->list()->shownRows()[0].title, "SẢNH B");
    // With both shift times empty the line keeps its frame, so two spaces stand between the colon
    // and the dash.
    EXPECT_EQ(positions->list()->shownRows()[0].lines, QStringList({ "Tầng trệt", "Ca:  - " }));
    // The backend answers this delete with 500, so the position must still be in the local table
    // afterwards.
    await(positions->deletePosition(positions->rows().first().value("UID").toString(), "SẢNH B"));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể xóa vị trí: Exception: Server returned 500");
    EXPECT_EQ(rows("positionlist"), 1);
}

// The window manager's close while a new worker is on its way to the backend
// waits until the backend has him and so has the local list, then closes.
TEST_F(UpdateMenuTest, AWindowCloseDuringAStaffAddWaitsForItsLocalRow)
{
    await(UserCredentials::current()->setCredentials("GiamSat1", "x"));
    // Has to be set up before the click, so that the later close request is held back while the
    // add is running.
    vx::closeAfterRunningWrites(&window());
    auto gate = std::make_shared<vx::test::ReplyGate>();
    // The reply is held until the gate opens, which keeps the write in flight for as long as the
    // test needs to ask for the close.
    backend.on("POST", "/newstaff", Reply::text("OK").heldBy(gate));
    auto *staff = pushAndWait<StaffListTab>(
        new StaffListTab(Tower), [](auto *t) { return !t->isLoading(); });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    staff->codeInput()->setText("CN777");
    auto *add = staff->findChild<QPushButton *>("addButton");
    ASSERT_TRUE(add);
    vx::test::windowClick(add);
    // The close must come after the request has reached the backend; earlier, there might be no
    // running write to wait for.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/newstaff").size() == 1; }));
    // Closing the QWindow rather than the widget takes the route of a close from the window
    // system. The window must then stay visible while the program already counts as ending.
    window().windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(vx::isEnding());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return !window().isVisible(); }));
    // Counted only after the window has gone: the row being there shows that the local insert came
    // before the close, not just the backend's reply.
    EXPECT_EQ(rows("stafflist"), 1);
    EXPECT_EQ(backend.requestsTo("/newstaff").size(), 1);
}

// A double click on an add button, on a row's delete button and on the
// question's "Xóa" sends one write each; while one write runs, the other
// buttons of the list show that they are held.
TEST_F(UpdateMenuTest, DoubleClicksOnTheRostersWriteOnce)
{
    await(UserCredentials::current()->setCredentials("GiamSat1", "x"));
    put("stafflist", { { "UID", "S1" }, { "MaNV", "CN001" }, { "VT", QVariant() }, { "BoPhan", Tower } });
    put("positionlist", { { "UID", "P1" }, { "VT", "SẢNH" }, { "BoPhan", Tower } });
    for (const char *path : { "/newstaff", "/deletestaff", "/newposition", "/deleteposition" })
        backend.on("POST", path, Reply::text("OK"));
    // What differs between the two rosters: the paths, how to make the page, which field to fill
    // and when it has loaded. The loop body then runs unchanged for both. The casts in fill and
    // ready rest on open having made that same class.
    struct Case {
        const char *page;
        const char *addPath;
        const char *deletePath;
        std::function<QWidget *()> open;
        std::function<void(QWidget *)> fill;
        std::function<bool(QWidget *)> ready;
    };
    const Case cases[] = {
        { "staff", "/newstaff", "/deletestaff",
            [] { return new StaffListTab(Tower); },
            [](QWidget *w) { static_cast<StaffListTab *>(w)->codeInput()->setText("CN777"); },
            [](QWidget *w) { return !static_cast<StaffListTab *>(w)->isLoading(); } },
        { "positions", "/newposition", "/deleteposition",
            [] { return new PositionListTab(Tower); },
            [](QWidget *w) { static_cast<PositionListTab *>(w)->positionInput()->setText("KHO"); },
            [](QWidget *w) { return !static_cast<PositionListTab *>(w)->isLoading(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        QWidget *page = c.open();
        nav->push(page);
        ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
        c.fill(page);
        auto *add = page->findChild<QPushButton *>("addButton");
        ASSERT_TRUE(add);
        vx::test::doubleClick(add);
        // Checked straight after the double click, before events are processed again: the button
        // must be held at once, or the second click could start another write.
        EXPECT_FALSE(add->isEnabled());
        // Waits for the button and for the load, so the new row is in the list before rows are
        // counted: one stored plus one added makes two.
        ASSERT_TRUE(waitUntil([&] { return add->isEnabled() && c.ready(page); }));
        EXPECT_EQ(backend.requestsTo(c.addPath).size(), 1);

        auto *list = page->findChild<vx::supervision::RosterView *>();
        ASSERT_TRUE(list);
        ASSERT_EQ(list->rowCount(), 2);
        // The delete icon is painted, not a widget, so the click goes to the viewport at the
        // centre of the icon's rectangle in row 0.
        vx::test::doubleClick(list->viewport(), list->deleteRect(0).center());
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
        // Gives a second question, opened by the second click, the chance to appear before the
        // dialogs are counted again.
        QCoreApplication::processEvents();
        EXPECT_EQ(nav->dialogCount(), 1);
        // Under the question the list's buttons are held.
        EXPECT_FALSE(add->isEnabled());
        EXPECT_FALSE(list->isEnabled());
        auto *yes = nav->widgetOf(nav->topRoute())->findChild<QPushButton *>("deleteConfirmButton");
        ASSERT_TRUE(yes);
        vx::test::doubleClick(yes);
        // Three things must be over before the requests are counted and the page popped: the
        // question closed, the buttons released and the list loaded. Popping earlier could take
        // the dialog instead of the page.
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && add->isEnabled() && c.ready(page); }));
        EXPECT_EQ(backend.requestsTo(c.deletePath).size(), 1);
        nav->pop();
    }
}

// The report history paints its cards and fetches a photo when its card is
// drawn: as many widgets with five reports as with five hundred, and a photo
// that does not answer leaves a grey box in its own card only.
TEST_F(UpdateMenuTest, TaskHistoryHoldsNoWidgetPerRowAndLoadsPhotosWhenDrawn)
{
    // The server answers, but with bytes that are no image, so the photo ends as Failed without
    // any waiting for a network timeout.
    backend.on("GET", "/photo.png", Reply::text("not a picture"));
    QList<qsizetype> widgets;
    int made = 0;
    for (const int count : { 5, 500 }) {
        // The counter is kept across both rounds: the first stores rows 0 to 4, the second 5 to
        // 499, so the table holds exactly 5 and then 500. Only row 0 has a photo address, which
        // makes entry 1 the neighbour that must stay without one.
        for (; made < count; ++made)
            put("taskhistory",
                { { "UID", QString("R%1").arg(made) }, { "NguoiDung", "giamsat1" }, { "TaskID", "T" },
                    { "KetQua", "⚠️" }, { "Ngay", "2024-03-05T14:30:00.000" }, { "Gio", "14:30" },
                    { "ChiTiet", "Lau kính" }, { "ViTri", "Sảnh" }, { "BoPhan", Tower },
                    { "PhanLoai", "Kiểm tra chất lượng" },
                    { "HinhAnh", made == 0 ? QVariant(backend.baseUrl() + "/photo.png") : QVariant() } });
        auto *tab = pushAndWait<TaskHistoryTab>(new TaskHistoryTab(Tower), [](auto *t) { return !t->isLoading(); });
        ASSERT_EQ(tab->list()->entries().size(), count);
        EXPECT_EQ(tab->list()->entries()[1].category, "Phân loại: Kiểm tra chất lượng");
        widgets << tab->findChildren<QWidget *>().size();
        // Drawing is what starts the fetch, so a repaint is forced before the photo's state is
        // awaited.
        tab->list()->viewport()->repaint();
        EXPECT_TRUE(waitUntil([&] {
            return tab->list()->photoState(0) == vx::supervision::TaskHistoryView::Photo::Failed;
        }));
        EXPECT_EQ(tab->list()->photoState(1), vx::supervision::TaskHistoryView::Photo::None);
        nav->pop();
    }
    EXPECT_EQ(widgets[0], widgets[1]);
    // Fetched once per opening at most, not once per paint.
    EXPECT_GE(backend.requestsTo("/photo.png").size(), 1);
    // The page is opened twice, so two requests are the ceiling. One is accepted as well, in case
    // the second opening needs no new fetch.
    EXPECT_LE(backend.requestsTo("/photo.png").size(), 2);
}

// The rosters paint their rows: as many widgets with five rows as with five hundred.
TEST_F(UpdateMenuTest, TheRostersHoldNoWidgetPerRow)
{
    QList<qsizetype> widgets;
    int made = 0;
    for (const int count : { 5, 500 }) {
        for (; made < count; ++made) {
            put("stafflist", { { "UID", QString("S%1").arg(made) }, { "MaNV", QString("CN%1").arg(made) },
                                 { "VT", "KHO" }, { "BoPhan", Tower } });
            put("positionlist", { { "UID", QString("P%1").arg(made) }, { "VT", QString("VT%1").arg(made) },
                                    { "KhuVuc", "Tầng 1" }, { "Ca_batdau", "08:00" }, { "BoPhan", Tower } });
        }
        auto *staff = pushAndWait<StaffListTab>(new StaffListTab(Tower), [](auto *t) { return !t->isLoading(); });
        EXPECT_EQ(staff->list()->rowCount(), count);
        widgets << staff->findChildren<QWidget *>().size();
        if (count == 5) {
            staff->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_staff_list.png"));
            // Enter on the current row asks about its delete, as its icon does.
            staff->list()->setCurrentIndex(staff->list()->model()->index(1, 0));
            QTest::keyClick(staff->list(), Qt::Key_Return);
            ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
            EXPECT_EQ(nav->widgetOf(nav->topRoute())->findChild<QLabel *>("confirmText")->text(),
                "Bạn có chắc muốn xóa nhân viên CN1?");
            click(nav->widgetOf(nav->topRoute())->findChild<QPushButton *>("cancelButton"));
            // The list is disabled while its question is open. Waiting for it to be enabled again
            // makes sure that the pop below removes the page and not the dialog.
            ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0 && staff->list()->isEnabled(); }));
        }
        nav->pop();
        auto *positions
            = pushAndWait<PositionListTab>(new PositionListTab(Tower), [](auto *t) { return !t->isLoading(); });
        EXPECT_EQ(positions->list()->rowCount(), count);
        // A start without an end still shows the dash: "Ca: 08:00 - ".
        EXPECT_EQ(positions->list()->shownRows()[0].lines, QStringList({ "Tầng 1", "Ca: 08:00 - " }));
        widgets << positions->findChildren<QWidget *>().size();
        if (count == 5)
            positions->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_position_list.png"));
        nav->pop();
    }
    // Counts were added in the order staff 5, positions 5, staff 500, positions 500, so each
    // roster is compared with itself two places on.
    EXPECT_EQ(widgets[0], widgets[2]);
    EXPECT_EQ(widgets[1], widgets[3]);
}

// Texts from the tables are shown as written: markup in a stored code,
// position or area is neither drawn nor followed.
TEST_F(UpdateMenuTest, StoredMarkupIsShownAsWritten)
{
    const QString bold = "<b>x</b>", image = "<img src=x>";
    put("stafflist", { { "UID", "S1" }, { "MaNV", bold }, { "VT", image }, { "BoPhan", Tower } });
    put("positionlist", { { "UID", "P1" }, { "VT", bold }, { "KhuVuc", image }, { "BoPhan", Tower } });
    struct Case {
        const char *page;
        std::function<QWidget *()> open;
        std::function<bool(QWidget *)> ready;
    };
    const Case cases[] = {
        { "staff", [] { return new StaffListTab(Tower); },
            [](QWidget *w) { return !static_cast<StaffListTab *>(w)->isLoading(); } },
        { "positions", [] { return new PositionListTab(Tower); },
            [](QWidget *w) { return !static_cast<PositionListTab *>(w)->isLoading(); } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        QWidget *page = c.open();
        nav->push(page);
        ASSERT_TRUE(waitUntil([&] { return c.ready(page); }));
        // Collects the painted rows and those labels that hold one of the two markup texts.
        // Finding the texts here proves that the page really shows them; otherwise the format
        // check below could pass by never running.
        QStringList shown;
        // The roster's painted texts: a painter draws them as they are.
        for (const auto &row : page->findChild<vx::supervision::RosterView *>()->shownRows())
            shown << row.title << row.lines;
        for (QLabel *l : page->findChildren<QLabel *>()) {
            if (!l->text().contains(bold) && !l->text().contains(image))
                continue;
            shown << l->text();
            // A QLabel left at its default guesses the format and would render "<b>x</b>" in bold,
            // so the plain format must be set explicitly.
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
        }
        EXPECT_TRUE(shown.contains(bold)) << shown.join('|').toStdString();
        // The code or position must be a text of its own, but the area may be part of a longer
        // line, so this one is looked for inside the joined texts.
        EXPECT_TRUE(shown.join('|').contains(image)) << shown.join('|').toStdString();
        nav->pop();
    }
}

// The day decides first, then the time, and on a full tie the row that comes later in the list. In
// the third case 11 May at 07:00 beats 10 May at 23:00, so the time alone must not decide.
TEST(StaffingFold, EqualMomentsAndTimesKeepTheLaterRow)
{
    auto rec = [](const char *uid, const char *ngay, const char *gio) {
        return QVariantMap { { "UID", uid }, { "Ngay", ngay }, { "Gio", gio } };
    };
    const struct {
        QList<QVariantMap> rows;
        QString expected;
    } cases[] = {
        { { rec("a", "2024-05-10T00:00:00.000", "08:00"),
              rec("b", "2024-05-10T00:00:00.000", "08:00") },
            "b" },
        { { rec("a", "2024-05-10T00:00:00.000", "09:00"),
              rec("b", "2024-05-10T00:00:00.000", "08:00") },
            "a" },
        { { rec("a", "2024-05-11T00:00:00.000", "07:00"),
              rec("b", "2024-05-10T00:00:00.000", "23:00") },
            "a" },
        { { rec("a", "2024-05-10T00:00:00.000", "07:00"), rec("b", "2024-05-10T00:00:00", "07:00"),
              rec("c", "2024-05-09T00:00:00.000", "23:00") },
            "b" },
    };
    // The last case writes the same moment with and without ".000". Compared as texts, the longer
    // one would be greater and "a" would win; compared as moments they tie and the later row "b"
    // is kept. No case is empty, so the result can be dereferenced.
    for (const auto &c : cases)
        EXPECT_EQ(
            vx::supervision::latestStaffingRecord(c.rows)->value("UID").toString(), c.expected);
}

// The staffing table paints its cells: a tap on a status or note cell opens
// the one shared editor, a tap on a support cell the support dialog, and
// the table holds as many widgets with five workers as with five hundred.
TEST_F(UpdateMenuTest, StatusTableEditsThroughOneSharedEditorAndHoldsNoWidgetPerRow)
{
    put("stafflist", { { "UID", "S1" }, { "MaNV", "CN001" }, { "VT", "Sảnh chính" }, { "BoPhan", Tower } });
    put("stafflist", { { "UID", "S2" }, { "MaNV", "CN002" }, { "VT", "Kho" }, { "BoPhan", Tower } });
    put("stafflist", { { "UID", "S3" }, { "MaNV", QVariant() }, { "VT", "Kho" }, { "BoPhan", Tower } });
    auto *tab = pushAndWait<StaffStatusTab>(new StaffStatusTab(Tower, "giamsat1"), [](auto *t) { return !t->isLoading(); });
    QTableView *table = tab->table();
    EXPECT_EQ(tab->cellText(0, 2), "Chọn trạng thái");
    EXPECT_EQ(tab->cellText(0, 3), "Chọn vị trí hỗ trợ...");
    EXPECT_EQ(tab->cellText(2, 2), ""); // no code: nothing to keep a status under
    // The cells are painted, so the tap goes to the viewport at the place the table gives for the
    // cell. An empty rectangle means that the cell is not shown. The assertion leaves just this
    // lambda; the test itself runs on.
    const auto tapCell = [&](int row, int column) {
        const QRect at = table->visualRect(table->model()->index(row, column));
        ASSERT_FALSE(at.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at.center());
        QCoreApplication::processEvents();
    };

    tapCell(1, 2);
    auto *choice = table->findChild<QComboBox *>("statusChoice");
    ASSERT_NE(choice, nullptr);
    // With the popup closed, the Down key moves the box's own selection, and two presses reach
    // "Nghỉ". Each step is written to the tab at once, without leaving the editor.
    choice->hidePopup();
    QTest::keyClick(choice, Qt::Key_Down);
    QTest::keyClick(choice, Qt::Key_Down); // "Nghỉ"
    EXPECT_EQ(tab->statusOf("CN002"), "Nghỉ");
    EXPECT_EQ(tab->cellText(1, 2), "Nghỉ");
    // The worker is listed once, however many values the key presses passed through.
    EXPECT_EQ(tab->changed(), QStringList { "CN002" });

    tapCell(0, 4);
    // The status editor is removed by a deferred delete, which needs delivering here. Without it
    // the old box could still be found, and the count of editors below would be 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table->findChildren<QComboBox *>("statusChoice").size() + table->findChildren<QLineEdit *>("noteField").size(), 1);
    auto *note = table->findChild<QLineEdit *>("noteField");
    ASSERT_NE(note, nullptr);
    QTest::keyClicks(note, "Thay ca");
    EXPECT_EQ(tab->noteOf("CN001"), "Thay ca");
    // Ordered by first change, not by table row: CN002 in row 1 was edited before CN001 in row 0.
    EXPECT_EQ(tab->changed(), QStringList({ "CN002", "CN001" }));

    tapCell(0, 3);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
    auto *options = nav->widgetOf(nav->topRoute())->findChild<vx::supervision::SupportCheckList *>();
    ASSERT_NE(options, nullptr);
    // Built from the positions in the staff list in order of first appearance; "Kho" occurs in two
    // rows but is offered once.
    EXPECT_EQ(options->positions(), QStringList({ "Sảnh chính", "Kho" }));
    QTest::mouseClick(options->viewport(), Qt::LeftButton, {}, options->rowRect("Kho").center());
    EXPECT_EQ(tab->supportOf("CN001"), QStringList { "Kho" });
    EXPECT_TRUE(options->isTicked("Kho"));
    EXPECT_EQ(tab->cellText(0, 3), "Kho");
    tab->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_status_table.png"));
    click(nav->widgetOf(nav->topRoute())->findChild<QPushButton *>("closeButton"));
    nav->pop();

    QList<qsizetype> widgets;
    int made = 0;
    for (const int count : { 5, 500 }) {
        for (; made < count; ++made)
            put("stafflist", { { "UID", QString("X%1").arg(made) }, { "MaNV", QString("CX%1").arg(made) },
                                 { "VT", "Kho" }, { "BoPhan", Tower } });
        auto *page = pushAndWait<StaffStatusTab>(new StaffStatusTab(Tower, "giamsat1"), [](auto *t) { return !t->isLoading(); });
        // The three workers stored at the start of the test are still there, hence 8 and 503 rows.
        EXPECT_EQ(page->rows().size(), count + 3);
        widgets << page->findChildren<QWidget *>().size();
        nav->pop();
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

// Covers a whole save: what the tab starts from, the order of sending, a failure in the middle and
// the second try. Workers already accepted must not be sent again, and those not yet sent must
// stay marked as changed.
TEST_F(UpdateMenuTest, StatusTabSendsChangesInFirstChangeOrderAndResumesAfterAFailure)
{
    for (int i = 1; i <= 3; ++i)
        put("stafflist",
            { { "UID", QString("S%1").arg(i) }, { "MaNV", QString("CN00%1").arg(i) },
                { "VT", i == 1 ? QVariant("Sảnh chính") : QVariant() }, { "BoPhan", Tower } });
    // A second row for CN001, in another position. The table therefore has four rows for three
    // workers, and the position sent for CN001 must still be that of the first row, "Sảnh chính".
    put("stafflist", { { "UID", "S9" }, { "MaNV", "CN001" }, { "VT", "Kho" }, { "BoPhan", Tower } });
    put("staffbio", { { "UID", "H1" }, { "MaNV", "CN001" }, { "Ho_ten", "Phạm Thị Hoa" } });
    // Yesterday's entry by another user gives CN002 its starting state. Its support text " Kho,
    // ,Sảnh chính" is split at the commas, trimmed and freed of the blank part, which leaves two
    // positions.
    put("vthistory",
        { { "UID", "V1" }, { "Ngay", "2024-05-09T00:00:00.000" }, { "Gio", "08:00" },
            { "NguoiDung", "giamsat2" }, { "BoPhan", Tower }, { "NhanVien", "CN002" },
            { "TrangThai", "Nghỉ" }, { "HoTro", " Kho, ,Sảnh chính" }, { "PhuongAn", "ốm" } });
    auto *tab = pushAndWait<StaffStatusTab>(
        new StaffStatusTab(Tower, "GiamSat1"), [](auto *t) { return !t->isLoading(); });
    ASSERT_EQ(tab->rows().size(), 4);
    EXPECT_EQ(tab->rows().at(0).value("Ho_ten"), "Phạm Thị Hoa");
    EXPECT_EQ(tab->rows().at(1).value("Ho_ten"), "Unknown");
    EXPECT_EQ(tab->statusOf("CN002"), "Nghỉ");
    EXPECT_EQ(tab->supportOf("CN002"), QStringList({ "Kho", "Sảnh chính" }));
    EXPECT_EQ(tab->positions(), QStringList({ "Sảnh chính", "Kho" }));

    tab->setStatus("CN003", "Thiếu");
    tab->setNote("CN001", "Thay ca");
    // The second change to CN003 replaces the status but keeps its place at the front. Four calls
    // thus leave three changed workers, which is also the number on the button.
    tab->setStatus("CN003", "Đang làm việc");
    tab->setSupport("CN002", "Sảnh chính", false);
    EXPECT_EQ(tab->changed(), QStringList({ "CN003", "CN001", "CN002" }));
    EXPECT_EQ(tab->saveButton()->text(), "Lưu (3 thay đổi)");

    int calls = 0;
    // The second request fails and the others succeed. Sending goes CN003, CN001, CN002, so CN001
    // is refused and CN002 must not be tried in the same save.
    backend.on("POST", "/vthistory", [&calls](const RecordedRequest &) {
        return ++calls == 2 ? Reply::text("lỗi", 500) : Reply::text("OK");
    });
    bool ok = true, done = false;
    QObject::connect(tab, &StaffStatusTab::saveFinished, [&](bool r) {
        ok = r;
        done = true;
    });
    tab->save();
    tab->save(); // ignored while the first runs
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(ok);
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi lưu thay đổi: Exception: Server returned 500");
    auto sent = backend.requestsTo("/vthistory");
    ASSERT_EQ(sent.size(), 2);
    // One record per worker with the last status set: "Thiếu" was overwritten before the save and
    // does not appear. A stored position of NULL goes out as an empty string, and the user name
    // given to the tab as "GiamSat1" in lower case.
    EXPECT_EQ(sent.at(0).body,
        QString(
            R"("{\"UID\":\"00010203-0405-4607-8809-0a0b0c0d0e0f\",\"Ngay\":\"2024-05-10T09:07:01.005\",\"Gio\":\"09:07\",\"NguoiDung\":\"giamsat1\",\"BoPhan\":\"Tòa nhà VX Tower\",\"ViTri\":\"\",\"NhanVien\":\"CN003\",\"TrangThai\":\"Đang làm việc\",\"HoTro\":\"\",\"PhuongAn\":\"\"}")")
            .toUtf8());
    // The stored entry of yesterday plus the accepted CN003. The refused CN001 has no local row.
    EXPECT_EQ(rows("vthistory"), 2);
    EXPECT_EQ(tab->changed(), QStringList({ "CN001", "CN002" }));
    EXPECT_EQ(tab->saveButton()->text(), "Lưu (2 thay đổi)");

    done = false;
    tab->save();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_TRUE(ok);
    sent = backend.requestsTo("/vthistory");
    // Two from the first save and two from the second: CN001 again, then CN002. CN003 is not
    // repeated, or there would be five.
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent.at(2).body.contains(R"(\"NhanVien\":\"CN001\")"));
    EXPECT_TRUE(sent.at(2).body.contains(R"(\"ViTri\":\"Sảnh chính\")"));
    // Both support positions came from yesterday's entry and one was taken away, so "Kho" remains.
    // An unchanged part of the earlier state is sent along with the change.
    EXPECT_TRUE(sent.at(3).body.contains(R"(\"HoTro\":\"Kho\")"));
    EXPECT_EQ(rows("vthistory"), 4);
    EXPECT_TRUE(tab->changed().isEmpty());
    EXPECT_FALSE(tab->saveButton()->isVisible());
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu thành công");
}

TEST_F(UpdateMenuTest, TaskHistoryListsOnlyThisUsersRowsOfTheProject)
{
    auto report = [](const char *uid, const char *user, const QString &project,
                      const QVariant &chiTiet2, const QVariant &picture) {
        return ColumnMap { { "UID", uid }, { "NguoiDung", user }, { "TaskID", "T" },
            { "KetQua", "✔️" }, { "Ngay", "2024-03-05T14:30:00.000" }, { "Gio", "14:30" },
            { "ChiTiet", "Lau sàn" }, { "ChiTiet2", chiTiet2 }, { "ViTri", "Sảnh" },
            { "BoPhan", project }, { "PhanLoai", "" }, { "HinhAnh", picture } };
    };
    // The text "null" stands in both the second detail and the photo column of R1 and must count
    // as no value.
    put("taskhistory", report("R1", "giamsat1", Tower, "null", "null"));
    put("taskhistory", report("R2", "GiamSat1", Tower, "x", QVariant()));
    put("taskhistory", report("R3", "giamsat2", Tower, "x", QVariant()));
    put("taskhistory", report("R4", "giamsat1", "Khác", "x", QVariant()));
    put("taskhistory", report("R5", "giamsat1", Tower, "Mã QR 42", "file:///etc/passwd"));
    auto *tab = pushAndWait<TaskHistoryTab>(
        new TaskHistoryTab(Tower), [](auto *t) { return !t->isLoading(); });
    QStringList uids;
    for (const auto &r : tab->records())
        uids << r.value("UID").toString();
    // R2 differs from the current user only in the case of the name and is left out, so the stored
    // name is matched exactly. R3 has another user and R4 another project.
    EXPECT_EQ(uids, QStringList({ "R1", "R5" }));
    using vx::supervision::TaskHistoryView;
    TaskHistoryView *list = tab->list();
    ASSERT_EQ(list->entries().size(), 2);
    QStringList second, photos;
    for (const TaskHistoryView::Entry &e : list->entries()) {
        if (!e.detail2.isEmpty())
            second << e.detail2;
        if (!e.picture.isEmpty())
            photos << e.picture;
        EXPECT_EQ(e.detail, "Lau sàn");
        EXPECT_EQ(e.result, "✔️");
        EXPECT_EQ(e.place, "Vị trí: Sảnh");
        EXPECT_EQ(e.when, "05/03/2024 14:30");
        // An empty category gives an empty text, not a bare "Phân loại: " label.
        EXPECT_TRUE(e.category.isEmpty());
    }
    EXPECT_EQ(second, QStringList { "Mã QR 42" });
    EXPECT_EQ(photos, QStringList { "file:///etc/passwd" }); // R1's "null" shows none
    // The photo's state is settled when its card is drawn, so it has to be painted before it is
    // asked for. The refused address stays in the entry, and its card keeps the full photo height.
    list->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->photoState(0), TaskHistoryView::Photo::None);
    EXPECT_EQ(list->photoState(1), TaskHistoryView::Photo::Failed); // not http(s): never read
    EXPECT_EQ(list->photoRect(1).height(), TaskHistoryView::PhotoHeight);
    tab->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_task_history.png"));
}

TEST(PhotoConversion, DownloadedObjects)
{
    using vx::supervision::photoFromServer;
    const struct {
        QVariantMap object;
        QString day; // "" no date
    } cases[] = {
        { { { "UID", "a" }, { "Ngay", "2024-03-05T14:30:00.000" } }, "2024-03-05" },
        { { { "UID", "b" }, { "Ngay", "2024-3-5" } }, "2024-03-05" },
        { { { "UID", "c" }, { "Ngay", "05/03/2024" } }, "" },
        { { { "UID", "d" }, { "Ngay", "2024-x-5" } }, "" },
        { { { "UID", "e" }, { "Ngay", QVariant() } }, "" },
    };
    // A date that cannot be read does not lose the photo: the record is still made, just without a
    // day. Unpadded "2024-3-5" is accepted and becomes 2024-03-05, while day-first order is not.
    // Missing area and importance become "" and "0".
    for (const auto &c : cases) {
        const auto r = photoFromServer(c.object);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ngay ? r->ngay->toDay() : QString(), c.day) << r->uid.toStdString();
        EXPECT_EQ(r->khuVuc, QString(""));
        EXPECT_EQ(r->quanTrong, QString("0"));
    }
    // Without UID: keyed by the time in milliseconds, each one after the last.
    const auto first = photoFromServer({ { "Ngay", "2024-03-05" } });
    const auto second = photoFromServer({ { "Ngay", "2024-03-05" } });
    ASSERT_TRUE(first && second);
    bool whole = false;
    const qint64 firstKey = first->uid.toLongLong(&whole);
    EXPECT_TRUE(whole) << first->uid.toStdString();
    // Both objects may be converted within the same millisecond, so the second key must be pushed
    // past the first; equal keys would make two photos share one row.
    EXPECT_GT(second->uid.toLongLong(), firstKey);
    const auto numeric = photoFromServer(
        { { "UID", "f" }, { "Gio", 830 }, { "QuanTrong", 1 }, { "KhuVuc", "Sảnh" } });
    // Numbers in text columns are stored as their digits. A missing project stays unset, unlike
    // the area and importance, which get defaults.
    EXPECT_EQ(numeric->gio, QString("830"));
    EXPECT_EQ(numeric->quanTrong, QString("1"));
    EXPECT_EQ(numeric->khuVuc, QString("Sảnh"));
    EXPECT_EQ(numeric->boPhan, std::nullopt);
}

TEST(PhotoGroups, ProjectsAscendingDaysDescendingNewestFirst)
{
    auto photo = [](const char *uid, std::optional<QString> project, const char *ngay) {
        vx::data::HinhAnhZaloModel m;
        m.uid = uid;
        m.boPhan = project;
        // An empty text means no date, so the field stays unset instead of being parsed.
        if (*ngay)
            m.ngay = vx::data::value::parseIso(QString(ngay));
        return m;
    };
    const auto groups = vx::supervision::groupPhotos({ photo("1", "B", "2024-03-05T08:00:00"),
        photo("2", std::nullopt, ""), photo("3", "Unknown", "2024-03-04T08:00:00"),
        photo("4", "B", "2024-03-06T07:00:00"), photo("5", "B", "2024-03-05T09:00:00"),
        photo("6", "B", ""), photo("7", "A", "2024-03-01T00:00:00") });
    QStringList seen;
    for (const auto &p : groups)
        for (const auto &d : p.days) {
            QStringList uids;
            for (const auto &r : d.photos)
                uids << r.uid;
            seen << p.name + "/" + d.day + ":" + uids.join(",");
        }
    // Photo 2 has no project and joins photo 3, whose project is literally "Unknown". "Unknown
    // Date" stands before the dated days within its project. On 5 March photo 5 from 09:00 comes
    // before photo 1 from 08:00, although it was passed in later.
    EXPECT_EQ(seen,
        QStringList({ "A/2024-03-01:7", "B/Unknown Date:6", "B/2024-03-06:4", "B/2024-03-05:5,1",
            "Unknown/Unknown Date:2", "Unknown/2024-03-04:3" }));
}

// Follows one photo screen through its first sync, a label change, replies it must refuse, an
// empty list and an empty key. The steps build on each other: the three photos of the first sync
// are the count that the later steps must leave untouched.
TEST_F(UpdateMenuTest, PhotoReviewSyncsOnceAndSavesLabelsLocallyFirst)
{
    // Fifteen characters over the limit of 60 that applies when a label is sent.
    const QString area75(75, QChar(u'a'));
    backend.on("GET", "/hinhanhzalo/giamsat1",
        Reply::json(QString(R"([
        {"UID":"HA 1/x","Ngay":"2024-03-05T08:00:00.000","Gio":"08:00","BoPhan":"B","KhuVuc":"%1","QuanTrong":null},
        {"Ngay":"2024-03-05","HinhAnh":"http://127.0.0.1:1/x.png"},
        {"Ngay":"2024-03-06","Gio":"10:00"}])")
                        .arg(area75)
                        .toUtf8()));
    backend.on("POST", "/hinhanhzaloupdate/.*", Reply::text("OK"));
    auto *screen = new ProjectImageScreen("giamsat1");
    bool synced = false;
    // Connected before the push, because the screen starts its first sync by itself when it opens.
    QObject::connect(screen, &ProjectImageScreen::synced, [&] { synced = true; });
    nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return synced && !screen->isLoading(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công 3 ảnh");
    EXPECT_EQ(prefs().getBool("hinhanh_synced"), true);
    // The two without UID are keyed by the time in milliseconds, apart.
    const auto all = screen->records();
    ASSERT_EQ(all.size(), 3);
    QStringList keyless;
    for (const auto &r : all)
        if (r.uid != "HA 1/x")
            keyless << r.uid;
    ASSERT_EQ(keyless.size(), 2);
    const qint64 nowMs = vx::Clock::current().now().toMSecsSinceEpoch();
    // The clock stands still, so both photos are given the same millisecond. They still need
    // different keys, at or after that time.
    for (const QString &key : keyless)
        EXPECT_GE(key.toLongLong(), nowMs) << key.toStdString();
    EXPECT_NE(keyless[0], keyless[1]);
    auto record = *std::find_if(
        all.cbegin(), all.cend(), [](const auto &r) { return r.uid == "HA 1/x"; });
    // Downloading keeps all 75 characters; the cut to 60 happens only when the label is saved.
    EXPECT_EQ(record.khuVuc, area75);
    EXPECT_EQ(record.quanTrong, QString("0")); // null downloaded counts as missing

    // The card's untouched null importance goes out as null; the area is cut to 60.
    record.quanTrong.reset();
    bool ok = false;
    QObject::connect(screen, &ProjectImageScreen::updated, [&](bool r) { ok = r; });
    await(screen->updateImageRecord(record));
    EXPECT_TRUE(ok);
    const auto post = backend.requestsTo("/hinhanhzaloupdate/.*").last();
    // The key "HA 1/x" is encoded as one path segment. An unescaped slash would split it and
    // address something else.
    EXPECT_EQ(post.target, "/hinhanhzaloupdate/HA%201%2Fx");
    EXPECT_EQ(
        post.body, QString(R"({"KhuVuc":"%1","QuanTrong":null})").arg(area75.left(60)).toUtf8());
    const auto row = await(DBHelper::instance().rawQuery(
        "SELECT KhuVuc, QuanTrong FROM hinhanhzalo WHERE UID = 'HA 1/x'"));
    // The local row must hold what was sent: the shortened area and a real NULL, not the "0" that
    // a download would put there.
    EXPECT_EQ(row.first().value("KhuVuc").toString(), area75.left(60));
    EXPECT_TRUE(row.first().value("QuanTrong").isNull());

    // A reply that is no list, or a list without one photo, fails: nothing
    // stored, no stamp, the failure shown, the button usable again.
    for (const QByteArray &reply : { QByteArray(R"({"UID":"z"})"), QByteArray("{}"),
             QByteArray(R"({"message": "x"})"), QByteArray(R"("text")"), QByteArray("42"),
             QByteArray("[{}]"), QByteArray(R"([{"message": "x"}])") }) {
        SCOPED_TRACE(reply.toStdString());
        // Reset in each round, since the first sync set it to true and a stamp wrongly written now
        // would otherwise not show.
        prefs().setBool("hinhanh_synced", false);
        backend.on("GET", "/hinhanhzalo/giamsat1", Reply::json(reply));
        // Replaces the previous message, so the check below cannot pass on the error text of the
        // round before.
        nav->showSnackBar("-");
        await(screen->syncImagesFromServer());
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ với server: "))
            << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(rows("hinhanhzalo"), 3);
        EXPECT_EQ(prefs().getBool("hinhanh_synced"), false);
        EXPECT_TRUE(screen->syncButton()->isEnabled());
    }
    // An empty list adds nothing and keeps every stored photo.
    backend.on("GET", "/hinhanhzalo/giamsat1", Reply::json("[]"));
    await(screen->syncImagesFromServer());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công 0 ảnh");
    EXPECT_EQ(rows("hinhanhzalo"), 3);
    EXPECT_EQ(prefs().getBool("hinhanh_synced"), true);

    // An empty key is refused before anything is sent.
    const int before = backend.requestsTo("/hinhanhzaloupdate/.*").size();
    record.uid.clear();
    await(screen->updateImageRecord(record));
    EXPECT_EQ(backend.requestsTo("/hinhanhzaloupdate/.*").size(), before);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi: "));
}

TEST_F(UpdateMenuTest, PhotoReviewShowsItsProgressOnEveryLoad)
{
    put("hinhanhzalo",
        { { "UID", "P1" }, { "Ngay", "2024-05-10T08:00:00.000" }, { "Gio", "08:00" },
            { "BoPhan", Tower }, { "QuanTrong", "1" } });
    // Marks the photos as already synced, so the stored row is enough for the screen to open; no
    // reply for the photo list is scripted here.
    prefs().setBool("hinhanh_synced", true);
    auto *screen = new ProjectImageScreen("giamsat1");
    nav->push(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && screen->records().size() == 1; }));
    QWidget *busy = screen->findChild<QWidget *>("photoBusy");
    ASSERT_NE(busy, nullptr);
    EXPECT_FALSE(busy->isVisible());
    // The progress page shows at the start of a reload, with rows already shown.
    int shown = 0;
    // Counts how often the progress page is shown. It sees the event before the widget does and
    // passes it on through the base class, so the display itself is unaffected.
    struct ShowCounter : QObject {
        int *count;
        QWidget *page;
        ShowCounter(int *c, QWidget *p)
            : count(c)
            , page(p)
        {
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && ++*count == 1) {
                // Delivers pending layout requests first, so that the picture shows the progress
                // page in its final place. Only the first show is photographed.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                page->grab().save(QStringLiteral(VX_BINARY_DIR "/supervision_photos_reload.png"));
            }
            return QObject::eventFilter(o, e);
        }
    } counter(&shown, screen);
    // Installed after the first load has finished, so only the reload is counted. It is removed
    // again after the reload, and one show is expected: none would mean no progress, two a
    // flicker.
    busy->installEventFilter(&counter);
    await(screen->loadData());
    busy->removeEventFilter(&counter);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_FALSE(screen->isLoading());
}

// A save must not depend on its page: the tab is destroyed while the first request is unanswered,
// and the second worker still has to be sent and stored. The running save therefore needs its own
// hold on what it sends.
TEST_F(UpdateMenuTest, LeavingTheStatusTabDuringASaveStillSendsEveryWorker)
{
    for (int i = 1; i <= 2; ++i)
        put("stafflist",
            { { "UID", QString("S%1").arg(i) }, { "MaNV", QString("CN00%1").arg(i) },
                { "VT", "Sảnh chính" }, { "BoPhan", Tower } });
    auto *tab = pushAndWait<StaffStatusTab>(
        new StaffStatusTab(Tower, "giamsat1"), [](auto *t) { return !t->isLoading(); });
    tab->setStatus("CN001", "Nghỉ");
    tab->setNote("CN002", "Đổi ca");
    // Read by the reply handler while the test thread carries on and later sets it, hence atomic.
    // The handler blocks for at most 3000 steps of 10 ms, about 30 seconds, and then answers
    // anyway, so a failed test does not hang.
    std::atomic<bool> release { false };
    backend.on("POST", "/vthistory", [&release](const RecordedRequest &) {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::text("OK");
    });
    // Becomes null when the tab is destroyed, which is how the test knows that the page is really
    // gone and not just off the navigator.
    QPointer<StaffStatusTab> watched(tab);
    tab->save();
    // The first request must be under way before the page is left, and the second cannot have
    // started because the first is still held.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/vthistory").size() == 1; }));
    nav->pop();
    ASSERT_TRUE(waitUntil([&] {
        // Delivered inside the wait, since the deletion may be posted only after the pop has
        // returned.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
    // Released only once the tab is gone, so the rest of the save, with the local rows and the
    // second request, runs without it.
    release = true;
    ASSERT_TRUE(waitUntil([&] { return rows("vthistory") == 2; }));
    const auto sent = backend.requestsTo("/vthistory");
    ASSERT_EQ(sent.size(), 2);
    // The bodies keep the order of change and the values set before the page was left: the status
    // for CN001 and the note for CN002.
    EXPECT_TRUE(sent[0].body.contains(R"(\"NhanVien\":\"CN001\",\"TrangThai\":\"Nghỉ\")"));
    EXPECT_TRUE(sent[1].body.contains(R"(\"NhanVien\":\"CN002\")"));
    EXPECT_TRUE(sent[1].body.contains(R"(\"PhuongAn\":\"Đổi ca\")"));
}
