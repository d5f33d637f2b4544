// The hub screen: whose name it uses, what its pane shows for each choice,
// and its runs as the user sees them (dialogs, statuses, messages, stamps).
#include <QLabel>
#include <QPushButton>

#include "core/detach.h"
#include "core/http.h"
#include "hotel/hub/hs_dshang.h"
#include "hotel/hub/hs_page.h"
#include "hotel/hub/hs_pane_screens.h"
#include "data/table_lock.h"
#include "hotel_fixture.h"
#include "support/fake_facilities.h"
#include "support/program_end.h"
#include "support/stalling_server.h"
#include "ui/barrier_dialog.h"

using namespace vx::test;
namespace hs = vx::hotel;

namespace {

// Opens the hub over a plain home page and drives it by object names, as a user would with clicks.
// The navigator's depth is therefore 1 with the home page alone and 2 with the hub on top.
class HotelHub : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        home = new QWidget;
        showHome(home);
    }
    // Opens the hub as the launcher does; `sameDay` marks today's daily check done.
    HSPage *open(std::optional<QJsonObject> map = QJsonObject {{"username", "kho1"}}, bool sameDay = true)
    {
        // The stored day equals the date of the fixed clock. With sameDay false nothing is
        // written, so a day the test or an earlier run stored stays in force.
        if (sameDay)
            prefs().setString("last_sync_date", "2024-05-10");
        auto *page = new HSPage(std::move(map));
        nav->push(page);
        // Gives the page's opening work a turn of the event loop before the test continues. The
        // downloads may still be running on return, so tests wait for the status text.
        QCoreApplication::processEvents();
        return page;
    }
    void replyToAll(const QByteArray &body = "[]")
    {
        // The pattern covers every hotel path, and the default body is an empty list. A later
        // registration wins for its path, so tests call this first and then set the special
        // replies; calling it again puts the plain replies back.
        backend.on("GET", "/hotel.*", Reply::json(body));
        backend.on("GET", "/web/api/document/versionhotel2.txt", Reply::text("1.0.0+1"));
    }
    QPushButton *button(HSPage *page, const QString &name) { return page->findChild<QPushButton *>(name); }
    void click(QPushButton *b)
    {
        // A failed assertion returns from this helper only. The missing button is reported, but
        // the calling test goes on.
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    bool highlighted(HSPage *page, const QString &key)
    {
        // The selected entry is told by its background colour alone, so a new highlight colour in
        // the hub's style must be repeated here.
        return button(page, "menu_" + key)->styleSheet().contains("#E3F2FD");
    }
    QWidget *dialogNamed(const QString &name)
    {
        for (int i = 0; nav && i < 8; ++i)
            if (QWidget *w = nav->widgetOf(nav->topRoute()); w && w->objectName() == name)
                return w;
        return nullptr;
    }
    // Paths in the order the requests arrived, without their query part, so the changing last_sync
    // value does not disturb a comparison.
    QStringList paths()
    {
        QStringList out;
        for (const RecordedRequest &r : backend.requests())
            out << r.path;
        return out;
    }

    QWidget *home = nullptr;
};

} // namespace

TEST_F(HotelHub, TheUserNameComesFromTheMapElseFromTheSignedInUser)
{
    replyToAll();
    prefs().setString("username", "nv.hoa");
    // The key's presence decides, not its content. A map without "username" falls back to the
    // signed-in user, but an empty name in the map is taken as it is and leads to the error status
    // instead of "nv.hoa".
    const struct {
        const char *name;
        std::optional<QJsonObject> map;
        QString user, status;
    } cases[] = {
        {"map with a name", QJsonObject {{"username", "kho 1"}}, "kho 1", ""},
        {"map without one", QJsonObject {{"name", "X"}}, "nv.hoa", ""},
        {"no map", std::nullopt, "nv.hoa", ""},
        {"map with an empty name", QJsonObject {{"username", ""}}, "", "Lỗi: Không tìm thấy thông tin người dùng"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // This page is never pushed on the navigator, so name and status must already be right
        // after construction.
        HSPage page(c.map);
        EXPECT_EQ(page.username(), c.user);
        EXPECT_EQ(page.statusText(), c.status);
        EXPECT_EQ(page.findChild<QLabel *>("hubUserName")->text(), c.user);
    }
    // The downloads use the map's name whatever the signed-in user is.
    HSPage *page = open(QJsonObject {{"username", "kho 1"}});
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    // The space in the name is percent-encoded in the path. No stamp is stored yet, so the
    // download asks for everything since the fixed starting date.
    EXPECT_EQ(backend.requests().first().requestLine,
        "GET /hoteldonhang/kho%201?last_sync=2023-01-01%2000:00:00 HTTP/1.1");
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật dữ liệu đơn hàng");
    // The opening vibration, once.
    ASSERT_EQ(vibration->played.size(), 5);
    // The count is five because the four pages built in the loop each played it on construction,
    // followed by the opened one.
    EXPECT_EQ(vibration->played.last().durations,
        (QList<int> {0, 100, 50, 100, 50, 100, 50, 150, 50, 100, 50, 200, 50, 250}));
    EXPECT_EQ(vibration->played.last().intensities.last(), 255);
}

TEST_F(HotelHub, ThePaneKeepsTheScreenOfTheKindItShows)
{
    replyToAll();
    HSPage *page = open();
    // Before any choice the pane holds a blank panel, never a null widget.
    EXPECT_EQ(page->pane()->current()->objectName(), "blankPanel");

    click(button(page, "menu_xuatnhap"));
    auto *warehouse = qobject_cast<HSKhoScreen *>(page->pane()->current());
    ASSERT_NE(warehouse, nullptr);
    EXPECT_EQ(warehouse->username(), "kho1");
    // A mark on the widget itself. It is still there after the next click only if the pane kept
    // this very screen, with its scroll position and other state, and did not build a new one.
    warehouse->setProperty("scrolledTo", 7);
    // A second button that leads to the same kind of screen as the menu entry, so nothing may be
    // replaced.
    click(button(page, "warehouseButton"));
    EXPECT_EQ(page->pane()->current(), warehouse);
    EXPECT_EQ(warehouse->property("scrolledTo").toInt(), 7);
    EXPECT_TRUE(highlighted(page, "xuatnhap"));

    click(button(page, "menu_tonghop"));
    // The guarded pointer turns null when the screen is destroyed, which lets the test see the
    // deletion without touching freed memory.
    QPointer<QWidget> daily = page->pane()->current();
    EXPECT_EQ(qobject_cast<HSDonHangDailyScreen *>(daily.data())->username(), "kho1");
    click(button(page, "menu_xnk"));
    // Deferred deletions stay pending through a plain processEvents, so they are delivered by hand
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(daily.isNull());
    EXPECT_EQ(qobject_cast<HSDonHangXNKDailyScreen *>(page->pane()->current())->username(), "kho1");
    EXPECT_TRUE(highlighted(page, "xnk"));
    EXPECT_FALSE(highlighted(page, "tonghop"));

    click(button(page, "scanButton"));
    // Scanning has a route but no menu entry. The old highlight has to go even though no other
    // entry takes its place.
    EXPECT_EQ(page->routeKey(), "scan");
    EXPECT_NE(qobject_cast<HSScanScreen *>(page->pane()->current()), nullptr);
    for (const auto &entry : hs::hubMenu())
        EXPECT_FALSE(highlighted(page, entry.routeKey)) << entry.routeKey.toStdString();
    click(button(page, "menu_tonkho"));
    EXPECT_NE(qobject_cast<HSDSHangScreen *>(page->pane()->current()), nullptr);

    // A known route without a screen of its own shows a notice that carries the entry's title.
    page->navigateToScreen("dutru");
    EXPECT_EQ(page->pane()->current()->findChild<QLabel *>("comingSoonText")->text(),
        "Tính năng \"Dự trù mặt hàng\" đang được phát triển và sẽ sớm được ra mắt.");
    // Route keys are case sensitive. "DonHang" is not "donhang", so the pane goes blank and no
    // entry lights up.
    page->navigateToScreen("DonHang");
    EXPECT_EQ(page->pane()->current()->objectName(), "blankPanel");
    for (const auto &entry : hs::hubMenu())
        EXPECT_FALSE(highlighted(page, entry.routeKey));

    click(button(page, "menu_donhang"));
    // Only writes a picture for people to look at; nothing is compared with it.
    screenshot("hotel_hub");
}

TEST_F(HotelHub, TheDailyCheckRunsBothGroupsOnceADayAndStoresTheDayEvenAfterAFailure)
{
    // One record carries the key fields of all the tables, so the same body serves each download
    // and puts one row in its table.
    replyToAll(R"([{"uid":"U1","soPhieu":"DH1","khoHangID":"K1","giaoDichID":"G1","tonKhoID":"T1","loHangID":"L1"}])");
    // The failure sits in the middle of the warehouse group, which shows both what was done before
    // it and what is skipped after it.
    backend.on("GET", "/hotelkho/", Reply::json("[]", 404));
    // The day before the fixed clock's date, which makes the daily check due.
    prefs().setString("last_sync_date", "2024-05-09");
    prefs().setString("last_kho_sync", "2024-05-01 07:00:00");
    HSPage *page = open(QJsonObject {{"username", "kho1"}}, false);

    // The day is stored even though the second group fails. Otherwise each opening on that day
    // would repeat the failing check.
    ASSERT_TRUE(waitUntil([&] { return pref(hs::stamp::SyncDate) == "2024-05-10"; }));
    // The orders group has its own stamps, and a failure in the warehouse group does not take them
    // back.
    EXPECT_EQ(pref(hs::stamp::DonHang), "2024-05-10 09:41:07");
    EXPECT_EQ(pref(hs::stamp::ChiTietDon), "2024-05-10 09:41:07");
    // Goods, transactions and deliveries applied; batches and stock not asked for.
    EXPECT_EQ(count("dshang"), 1);
    // Rows applied before the failure stay in their tables, but their stamps are not written,
    // because a group stamps all its tables together at the end. The next run thus asks for the
    // same span again and loses nothing.
    EXPECT_EQ(count("giaodikhkho"), 1);
    EXPECT_EQ(count("giaohang"), 1);
    EXPECT_FALSE(paths().contains("/hotellohang/"));
    EXPECT_FALSE(paths().contains("/hoteltonkho/"));
    EXPECT_EQ(pref(hs::stamp::Kho), "2024-05-01 07:00:00");
    for (const char *key : {hs::stamp::DSHang, hs::stamp::GiaoDichKho, hs::stamp::GiaoHang, hs::stamp::KhuVucKho,
             hs::stamp::LoHang, hs::stamp::TonKho})
        EXPECT_EQ(pref(key), "") << key;
    const QString failure = "Lỗi đồng bộ: Exception: Failed to sync Kho data. Status code: 404";
    EXPECT_EQ(page->statusText(), failure);
    EXPECT_EQ(nav->lastSnackBarText(), failure);
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
    // The failure is told by status and message alone; no dialog is left and the hub stays open on
    // top of the home page.
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(nav->depth(), 2);

    // Opened again the same day: only the on-entry download runs.
    nav->pop();
    backend.clearRequests();
    // The day is not set by the test here, so what holds the check back is the day the first run
    // stored despite its failure.
    HSPage *again = open(QJsonObject {{"username", "kho1"}}, false);
    ASSERT_TRUE(waitUntil([&] { return again->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    EXPECT_EQ(paths(), (QStringList {"/hoteldonhang/kho1", "/hotelchitietdon/kho1"}));
}

TEST_F(HotelHub, TheUpdateCheckAsksOnceBehindAndHoldsTwoBehind)
{
    replyToAll();
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(10));
    // The number after the plus sign is compared with the installed build. 45 against 44 is one
    // behind and may be put off; 45 against 43 is two behind and may not. A file without a build
    // number asks for nothing. The late reply would be 44 builds behind, yet it must not bring up
    // a dialog either.
    const struct {
        const char *name;
        QByteArray file;
        const char *build;
        bool dialog, optional;
        bool late = false;
    } cases[] = {
        {"one behind", "2.0.1+45\n", "44", true, true},
        {"two behind", "2.0.1+45", "43", true, false},
        {"same build", "2.0.1+45", "45", false, false},
        {"no build in the file", "2.0.1", "1", false, false},
        {"a late reply", "2.0.1+45", "1", false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vx::platform::Registry::instance().add(
            vx::platform::channel::PackageInfo, std::make_shared<FixedPackageInfo>("2.0.1", c.build));
        Reply reply = Reply::text(c.file);
        if (c.late)
            reply = reply.heldBy(ReplyGate::late());
        backend.on("GET", "/web/api/document/versionhotel2.txt", reply);
        backend.clearRequests();
        // The check runs detached because it does not finish while its dialog is open. The
        // coroutine reads its captures through the lambda object, so each branch waits for the
        // flag before that object goes out of scope.
        bool done = false;
        auto check = [&]() -> QCoro::Task<> {
            co_await page->checkForUpdates();
            done = true;
        };
        vx::detach(check());
        if (!c.dialog) {
            ASSERT_TRUE(waitUntil([&] { return done; }));
            EXPECT_EQ(nav->dialogCount(), 0);
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return dialogNamed("updateDialog") != nullptr; }));
        const auto requests = backend.requestsTo("/web/api/document/versionhotel2.txt");
        // Exactly one request, with caching turned off so that an old file cannot hide a new
        // build. It goes to the web host and carries no credentials.
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
        EXPECT_FALSE(requests[0].hasHeader("Authorization"));
        auto *dialog = qobject_cast<vx::ui::BarrierDialog *>(dialogNamed("updateDialog"));
        // The two signs of a compulsory update go together: the barrier cannot be dismissed and
        // there is no button for later.
        EXPECT_EQ(dialog->isDismissible(), c.optional);
        EXPECT_EQ(dialog->findChild<QPushButton *>("laterButton") != nullptr, c.optional);
        const QString text = dialog->findChild<QLabel *>("updateText")->text();
        EXPECT_TRUE(text.startsWith(QString("Phiên bản mới (2.0.1+45) đã có sẵn.\nPhiên bản hiện tại: 2.0.1+") + c.build
            + "\n\n"));
        // Updating opens the store address from the settings. An optional dialog closes with that,
        // while a compulsory one stays, so that coming back from the store does not let the user
        // carry on with the old build.
        click(dialog->findChild<QPushButton *>("updateNowButton"));
        ASSERT_FALSE(urls().launched.isEmpty());
        EXPECT_EQ(urls().launched.last(), QUrl("https://store.example.vn/vx-hotel"));
        if (c.optional) {
            ASSERT_TRUE(waitUntil([&] { return done; }));
            EXPECT_EQ(nav->dialogCount(), 0);
        } else {
            // Nothing closes it: the check stays behind it.
            QCoreApplication::processEvents();
            EXPECT_FALSE(done);
            EXPECT_NE(dialogNamed("updateDialog"), nullptr);
            dialog->done(0); // let the test go on
            ASSERT_TRUE(waitUntil([&] { return done; }));
        }
    }
}

TEST_F(HotelHub, TheProgressDialogClosesByItsHandleAndAClosedHubShowsNothing)
{
    replyToAll(R"([{"soPhieu":"DH1","uid":"U1"}])");
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));

    // A failing map download closes its dialog once; a dialog over it stays.
    backend.on("GET", "/hotelkhuvuckhochitiet", Reply::json("[]", 500));
    // The gate holds the answer back, which keeps the progress dialog on screen long enough to lay
    // a second dialog over it.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hotelkhuvuckhochitiet", Reply::json("[]", 500).heldBy(gate));
    click(button(page, "syncMapButton"));
    ASSERT_TRUE(waitUntil([&] { return page->progressDialog() != nullptr; }));
    EXPECT_EQ(page->progressDialog()->findChild<QLabel *>("syncProgressStatus")->text(),
        "Đang đồng bộ chi tiết khu vực kho...");
    // The page must close its dialog by its own handle. If it simply closed whatever is on top,
    // this dialog would vanish and the progress dialog would stay.
    auto *over = new vx::ui::BarrierDialog;
    over->setObjectName("otherDialog");
    nav->showDialog(over);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return page->progressDialog() == nullptr; }));
    // One dialog is left, and the next check proves it is the one that lay on top.
    EXPECT_EQ(nav->dialogCount(), 1);
    EXPECT_EQ(dialogNamed("otherDialog"), over);
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi đồng bộ chi tiết khu vực kho: Exception: Failed to sync KhuVucKhoChiTiet data. Status code: 500");
    over->done(0);
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // Closed while the orders group waits: the tables and stamps are still
    // written, and nothing is shown.
    auto held = std::make_shared<ReplyGate>();
    // The second download of the group is held, so the hub is closed in the middle of a run.
    backend.on("GET", "/hotelchitietdon/.*", Reply::json(R"([{"uid":"U9","soPhieu":"DH9"}])").heldBy(held));
    click(button(page, "syncOrdersButton"));
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/hotelchitietdon/.*").isEmpty() && page->progressDialog(); }));
    // Remembered because a run without its page must not add a message; after the run the last
    // text has to be this one still.
    const QString before = nav->lastSnackBarText();
    nav->close(nav->routeOf(page));
    // Makes sure the page is truly destroyed before the answer arrives, so the rest of the run has
    // to manage without it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav->dialogCount(), 0);
    held->open();
    ASSERT_TRUE(waitUntil([&] { return pref(hs::stamp::ChiTietDon) == "2024-05-10 09:41:07"; }));
    // This table is replaced as a whole, so the row U1 from the first download is gone and U9
    // stands alone.
    EXPECT_EQ(column("SELECT uid FROM chitietdon"), QStringList {"U9"});
    EXPECT_EQ(nav->lastSnackBarText(), before);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(HotelHub, OverlappingOrderDownloadsNeverCrashNorLeaveATableLocked)
{
    // The order lists answer a little late, so the on-entry download, the
    // daily check, the header button's run and the runs of hubs closed and
    // opened again wait on one another's tables, and releases of two tables
    // fall in one turn of the event loop.
    const QByteArray rows = R"([{"uid":"U1","soPhieu":"DH1"}])";
    replyToAll(rows);
    for (const char *path : {"/hoteldonhang/.*", "/hotelchitietdon/.*"}) {
        Reply late = Reply::json(rows);
        // Two milliseconds are enough for the page to close, or the next one to open, while a
        // request is still under way.
        late.delayMs = 2;
        backend.on("GET", path, late);
    }
    // The button is pressed in every third round and the number of extra event turns cycles from 0
    // to 3. The two patterns meet in 12 combinations, so 40 rounds go through each at least three
    // times, closing the hub at different points of its downloads.
    for (int round = 0; round < 40; ++round) {
        HSPage *page = open(QJsonObject {{"username", "kho1"}}, round % 2 == 0);
        if (round % 3 == 0)
            click(button(page, "syncOrdersButton"));
        for (int i = 0; i < round % 4; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 3);
        // Closing must not break runs that are waiting for a table: each still has to get its turn
        // and release its lock.
        nav->close(nav->routeOf(page));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Both conditions are needed. A table can be free for a moment between two runs, and all
    // requests can be answered while the last rows are still being written. The limit is long
    // because the runs of all rounds take turns on the same tables.
    ASSERT_TRUE(waitUntil(
        [&] {
            return backend.allAnswered() && !vx::data::tableLocks().isLocked("donhang")
                && !vx::data::tableLocks().isLocked("chitietdon");
        },
        120000));
    // Nobody may be left in the queue once the lock is free, since no later release would wake
    // them.
    EXPECT_EQ(vx::data::tableLocks().waiting("donhang"), 0);
    // However many runs wrote the same record, it must be in the table once.
    EXPECT_EQ(column("SELECT soPhieu FROM donhang"), QStringList {"DH1"});
    EXPECT_EQ(column("SELECT uid FROM chitietdon"), QStringList {"U1"});
}

// The hub's navigator goes (its window closed) while the orders download
// shows its progress dialog: the page's destructor asks the navigator to
// close that dialog, which must find the navigator still whole.
TEST_F(HotelHub, TheNavigatorGoesDuringADownloadCleanly)
{
    replyToAll(R"([{"soPhieu":"DH1","uid":"U1"}])");
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    auto held = std::make_shared<ReplyGate>();
    // Holds the second download so that the navigator is destroyed while the run is waiting and
    // its dialog is open.
    backend.on("GET", "/hotelchitietdon/.*", Reply::json(R"([{"uid":"U9","soPhieu":"DH9"}])").heldBy(held));
    click(button(page, "syncOrdersButton"));
    ASSERT_TRUE(waitUntil([&] { return !backend.requestsTo("/hotelchitietdon/.*").isEmpty() && page->progressDialog(); }));
    // Guarded pointers, because both objects are destroyed below and may only be tested for null
    // afterwards.
    const QPointer<QWidget> progress = page->progressDialog();
    const QPointer<HSPage> hub = page;

    // Deleted directly, not closed route by route, so page and dialog go down inside the
    // navigator's own destruction.
    delete nav.data();
    EXPECT_FALSE(hub);
    EXPECT_FALSE(progress);
    // The answer comes only after page, dialog and navigator are gone, so the remaining steps may
    // use none of them.
    held->open();
    // The download still finishes its own steps.
    ASSERT_TRUE(waitUntil([&] { return pref(hs::stamp::ChiTietDon) == "2024-05-10 09:41:07"; }));
    EXPECT_EQ(column("SELECT uid FROM chitietdon"), QStringList {"U9"});
}

// A backend that takes the goods download's request and never answers, or
// stops in the middle of its answer: the run ends after the silence limit
// with its failure message, its progress dialog closes and no table stays
// locked; the same button then downloads from a backend that answers. A close
// of the window during the stall ends the program at once.
TEST_F(HotelHub, AStalledGoodsDownloadEndsWithItsFailureAndTheButtonWorksAgain)
{
    replyToAll(R"([{"soPhieu":"DH1","uid":"U1"}])");
    // Makes the window put off closing until running writes are done. The last part of the test
    // shows that a download does not count as one.
    vx::closeAfterRunningWrites(&window());
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    const QJsonObject healthy {{"backend_url", backend.baseUrl()}, {"web_host_url", QString(backend.baseUrl() + "/web")},
        {"client_signing_key", "khoa_thu_nghiem"}};
    // One server never begins its answer, the other stops within the body. The limit on silence
    // has to catch both.
    for (const auto stall : {StallingServer::Stall::Silent, StallingServer::Stall::MidBody}) {
        SCOPED_TRACE(int(stall));
        // Each round has its own server, so its list of requests starts empty and one entry means
        // that this round's download has arrived.
        StallingServer dead(stall);
        QJsonObject settings = healthy;
        settings.insert("backend_url", dead.baseUrl());
        useSettings(settings);
        // A short limit keeps the test quick. It is scaled so that a slow machine does not reach
        // it by mere slowness.
        vx::http::setInactivityLimit(std::chrono::milliseconds(scaledLimit(1500)));
        click(button(page, "syncKhoButton"));
        ASSERT_TRUE(waitUntil([&] { return dead.requestLines().size() == 1; }));
        // The dialog must be seen open first; otherwise the wait for its absence could succeed
        // before the run had shown it.
        ASSERT_NE(page->progressDialog(), nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->progressDialog() == nullptr; }));
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi đồng bộ: Hết thời gian chờ máy chủ trả lời"))
            << nav->lastSnackBarText().toStdString();
        // A table left locked would make the next run wait for ever, so the second press of the
        // button depends on this.
        for (const char *table : {"dshang", "kho", "lohang", "tonkho", "giaodikhkho", "giaohang"})
            EXPECT_FALSE(vx::data::tableLocks().isLocked(table)) << table;

        // The short limit is meant for the stalled request only and is taken back before the
        // working backend is used.
        vx::http::setInactivityLimit({});
        useSettings(healthy);
        replyToAll();
        click(button(page, "syncKhoButton"));
        // The last message was the failure, so this text can only come from the second press.
        ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Đồng bộ dữ liệu kho thành công"; }));
    }

    // The window's close button while the download stalls, its progress
    // dialog over the window: a download is no write, the program ends now.
    StallingServer dead(StallingServer::Stall::Silent);
    // This time no short limit is set, so that the window's closing is not owed to the stalled
    // request running into it.
    QJsonObject settings = healthy;
    settings.insert("backend_url", dead.baseUrl());
    useSettings(settings);
    click(button(page, "syncKhoButton"));
    ASSERT_TRUE(waitUntil([&] { return dead.requestLines().size() == 1 && page->progressDialog(); }));
    // The request goes to the window although the progress dialog lies over it; the dialog must
    // not block the close.
    requestWindowClose(&window());
    ASSERT_TRUE(waitUntil([&] { return !window().isVisible(); }));
}

namespace {

// The ten downloads of the hub's three groups: the table, its request path,
// the button of its group, and the stamps that group writes.
struct HubDownload {
    // The path is the pattern given to the fake backend. The stamps are those of the whole group,
    // not of this table alone, because one failed download keeps the entire group from being
    // stamped.
    const char *table, *path, *button;
    QList<const char *> stamps;
};

// These three lists must stay above the table of downloads. Objects in one source file are
// initialised in the order they are defined, and the table copies the lists.
const QList<const char *> OrderStamps {hs::stamp::DonHang, hs::stamp::ChiTietDon};
const QList<const char *> WarehouseStamps {hs::stamp::DSHang, hs::stamp::GiaoDichKho, hs::stamp::GiaoHang,
    hs::stamp::Kho, hs::stamp::KhuVucKho, hs::stamp::LoHang, hs::stamp::TonKho};
const QList<const char *> MapStamps {hs::stamp::KhuVucKhoChiTiet};

const HubDownload HubDownloads[] = {
    {"donhang", "/hoteldonhang/.*", "syncOrdersButton", OrderStamps},
    {"chitietdon", "/hotelchitietdon/.*", "syncOrdersButton", OrderStamps},
    {"dshang", "/hoteldshang/", "syncKhoButton", WarehouseStamps},
    {"giaodikhkho", "/hotelgiaodichkho/", "syncKhoButton", WarehouseStamps},
    {"giaohang", "/hotelgiaohang/", "syncKhoButton", WarehouseStamps},
    {"kho", "/hotelkho/", "syncKhoButton", WarehouseStamps},
    {"khuvuckho", "/hotelkhuvuckho", "syncKhoButton", WarehouseStamps},
    {"lohang", "/hotellohang/", "syncKhoButton", WarehouseStamps},
    {"tonkho", "/hoteltonkho/", "syncKhoButton", WarehouseStamps},
    {"khuvuckhochitiet", "/hotelkhuvuckhochitiet", "syncMapButton", MapStamps},
};

// It differs from the time of the fixed clock, so a stamp that was rewritten can be told from one
// left alone.
const char *const OldStamp = "2024-05-01 07:00:00";

class HotelHubReplies : public HotelHub {
protected:
    // One row in each of the ten tables (keyed "OLD") and every stamp old.
    void seed()
    {
        // The tables are cleared first, so seeding works again after a run has changed them.
        for (const HubDownload &d : HubDownloads) {
            const QString table = QString::fromLatin1(d.table);
            run(db().rawQuery("DELETE FROM " + table));
            // Takes the first column the table reports as its key, which saves a list of key names
            // here. A table whose first column is not its key would need another way.
            const QString key = select("PRAGMA table_info(" + table + ")").first().value("name").toString();
            // Only the key is given, so the remaining columns must accept having no value.
            run(db().rawQuery("INSERT INTO " + table + " (" + key + ") VALUES ('OLD')"));
        }
        for (const char *key : OrderStamps + WarehouseStamps + MapStamps)
            prefs().setString(QString::fromLatin1(key), QString::fromLatin1(OldStamp));
    }
    // Whole rows are read, so a comparison also notices a changed column in a row whose key stayed
    // the same.
    QList<QVariantMap> rows(const char *table) { return select(QStringLiteral("SELECT * FROM ") + table); }
    // Presses the group's button and waits for the message that ends its run.
    void runGroup(HSPage *page, const char *name)
    {
        // Two runs in a row can end with the same text. Setting a known message first makes the
        // new one recognisable even then.
        nav->showSnackBar("(before the run)");
        click(button(page, QString::fromLatin1(name)));
        // Waits for the dialog to go as well, so that the next press does not meet a run that is
        // still finishing.
        ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() != "(before the run)" && !page->progressDialog(); }));
    }
};

} // namespace

// Every download of the three groups, from tables that hold rows and stamps,
// answered with something that is no list, or a list without one record:
// its table keeps its rows, no stamp of its group moves, and the group shows
// its red failure, never a success.
TEST_F(HotelHubReplies, AReplyThatIsNoListOrHoldsNoRecordFailsItsGroupAndKeepsTableAndStamps)
{
    replyToAll();
    // The download on entry has to be over before the tables are seeded, or it could change rows
    // and stamps during the checks.
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    // Four replies are valid JSON but no list. The last two are lists whose only element lacks the
    // key, which must not pass for an empty list. With ten downloads this makes 60 runs.
    const QByteArray replies[] = {"{}", R"({"message": "x"})", R"("text")", "42", "[{}]", R"([{"message": "x"}])"};
    for (const HubDownload &d : HubDownloads) {
        for (const QByteArray &reply : replies) {
            SCOPED_TRACE(std::string(d.table) + " " + reply.toStdString());
            seed();
            // Only the table under test is compared. Others in the group may have received their
            // empty list before the failure and been emptied rightly.
            const QList<QVariantMap> before = rows(d.table);
            replyToAll();
            // Set after the plain replies so that it wins for its path and is the single cause of
            // the failure.
            backend.on("GET", d.path, Reply::json(reply));
            runGroup(page, d.button);
            EXPECT_EQ(rows(d.table), before);
            // Includes the stamps of downloads in the group that went well, since the group moves
            // its stamps together or not at all.
            for (const char *key : d.stamps)
                EXPECT_EQ(pref(key), OldStamp) << key;
            // The map group has its own wording and is checked by its message alone; the other two
            // groups also leave the failure in the hub's status text.
            const bool map = QByteArray(d.button) == "syncMapButton";
            const QString failure = map ? "Lỗi đồng bộ chi tiết khu vực kho: Dữ liệu" : "Lỗi đồng bộ: Dữ liệu";
            EXPECT_TRUE(nav->lastSnackBarText().startsWith(failure)) << nav->lastSnackBarText().toStdString();
            EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
            if (!map)
                EXPECT_TRUE(page->statusText().startsWith("Lỗi đồng bộ: ")) << page->statusText().toStdString();
        }
    }
}

// An empty list is no failure: the replace-all tables are emptied, the
// upsert tables, the areas and the locations stay, and the groups succeed.
TEST_F(HotelHubReplies, AnEmptyListEmptiesTheReplaceAllTablesAndLeavesTheOthers)
{
    replyToAll();
    HSPage *page = open();
    ASSERT_TRUE(waitUntil([&] { return page->statusText() == "Đã cập nhật dữ liệu đơn hàng"; }));
    // Seeded once for all three groups. They touch different tables, so the rows can be counted
    // after the last run.
    seed();
    const QString now = "2024-05-10 09:41:07";
    const struct {
        const char *button, *message;
        QList<const char *> stamps;
        // An empty list moves the stamps of the orders and warehouse groups to the clock's time.
        // The map group takes it as no new data, says so, and keeps its old stamp.
        QString stamp;
    } groups[] = {
        {"syncOrdersButton", "Đồng bộ thành công", OrderStamps, now},
        {"syncKhoButton", "Đồng bộ dữ liệu kho thành công", WarehouseStamps, now},
        {"syncMapButton", "Không có dữ liệu chi tiết khu vực kho mới", MapStamps, OldStamp},
    };
    for (const auto &g : groups) {
        SCOPED_TRACE(g.button);
        runGroup(page, g.button);
        EXPECT_EQ(nav->lastSnackBarText(), g.message);
        for (const char *key : g.stamps)
            EXPECT_EQ(pref(key), g.stamp) << key;
    }
    for (const HubDownload &d : HubDownloads) {
        // For these four tables the reply is the complete content, so an empty list removes the
        // seeded row and the count is 0. The other six keep theirs and count 1.
        const bool replaced = QList<QByteArray> {"donhang", "chitietdon", "dshang", "lohang"}.contains(d.table);
        EXPECT_EQ(count(d.table), replaced ? 0 : 1) << d.table;
    }
}
