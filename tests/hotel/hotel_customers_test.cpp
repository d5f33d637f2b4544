// The customer list: whose list it is, its two downloads and the daily check
// shared with the hub, what a filter, a search and a sort show, the rights
// to add and edit, and the detail dialog with its call and map actions.
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

#include "hotel/hub/hs_card_view.h"
#include "hotel/hub/hs_contact_cards.h"
#include "hotel/hub/hs_customers.h"
#include "hotel/hub/hs_khachhang.h"
#include "hotel/hub/hs_page.h"
#include "hotel_fixture.h"
#include "support/held_pool.h"
#include "support/replies_without_a_record.h"
#include "ui/barrier_dialog.h"

using namespace vx::test;
namespace hs = vx::hotel;
using vx::data::DateTime;
using vx::data::KhachHangModel;

namespace {

// Each argument left null stays unset in the model, so a test names only the fields it is about.
// An empty string is different: it sets the field to an empty value.
KhachHangModel listCustomer(const char *uid, const char *name, const char *owner = nullptr, const char *region = nullptr,
    const char *category = nullptr, const char *mark = nullptr)
{
    KhachHangModel c;
    const auto opt = [](const char *s) { return s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
    c.uid = opt(uid);
    c.tenDuAn = opt(name);
    c.nguoiDung = opt(owner);
    c.vungMien = opt(region);
    c.phanLoai = opt(category);
    c.danhDau = opt(mark);
    return c;
}

// A customer without a name shows up as "-", so its place in an expected order can still be
// checked.
QStringList listNames(const QList<KhachHangModel> &list)
{
    QStringList out;
    for (const KhachHangModel &c : list)
        out << c.tenDuAn.value_or("-");
    return out;
}

// Sets up one signed-in user, "nv.an", whose daily download is already marked as done. Opening the
// list therefore downloads nothing as long as the customer table has a row; tests that want the
// download set the mark back a day or leave the table empty.
class CustomerList : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        useSettings(QJsonObject {{"backend_url", backend.baseUrl()}, {"map_search_host", "maps.example.vn"}});
        prefs().setString("username", "nv.an");
        // Tests that set this to the 9th wait for the 10th to come back, so this date is the
        // fixture's today.
        prefs().setString("last_sync_date", "2024-05-10");
        showHome(new QWidget);
    }
    // Returns once the screen has finished loading. A daily download can still be under way then,
    // so tests that depend on one wait for its effect themselves.
    HSKhachHangScreen *open()
    {
        auto *screen = new HSKhachHangScreen;
        nav->push(screen);
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return !screen->loading(); }));
        return screen;
    }
    // Writes straight to the database, past the screen, so it has to run before open() for the
    // rows to be read on opening. Rows go in one after the other, in the order given.
    void seed(const QList<KhachHangModel> &customers)
    {
        for (const KhachHangModel &c : customers)
            run(db().insertKhachHang(c));
    }
    // One customer, K9, with the owner left open, so a test can vary the spelling of the owner's
    // name against that of the user.
    QString customersJson(const char *owner) const
    {
        return QStringLiteral(R"([{"uid":"K9","tenDuAn":"Khách sạn Mới","nguoiDung":"%1","vungMien":"Bắc"}])")
            .arg(QString::fromUtf8(owner));
    }
};

} // namespace

// A stored JSON object decides alone: without a usable "username" the answer is empty, and the
// session's name is not tried. Text that is no object is itself taken as the name. Only an empty
// or absent entry falls back to the session. The result is upper-cased in each case.
TEST_F(CustomerList, TheUserNameComesFromTheStoredCurrentUserElseTheSession)
{
    const struct {
        std::optional<QString> stored;
        QString user;
    } cases[] = {
        {R"({"username":"nv.an","name":"An"})", "NV.AN"},
        {R"({"name":"An"})", ""},
        {R"({"username":null})", ""},
        {"kho1", "KHO1"},
        {"[\"x\"]", "[\"X\"]"},
        {"", "NV.AN"},
        {std::nullopt, "NV.AN"},
    };
    // An entry without a stored value removes the key, which is a different state from the empty
    // string tested just before it.
    for (const auto &c : cases) {
        if (c.stored)
            prefs().setString("current_user", *c.stored);
        else
            prefs().remove("current_user");
        EXPECT_EQ(hs::customerListUser(), c.user) << c.stored.value_or("(none)").toStdString();
    }
}

// The user's name has a space to show that it is escaped in the path. The path also keeps the
// name's lower case, unlike customerListUser(), which upper-cases it.
TEST_F(CustomerList, ARefreshDownloadsBothTablesAsThePlainClientAndAnEmptyListKeepsATable)
{
    prefs().setString("username", "a b");
    // With a customer present and the day marked, opening sends nothing, so the requests counted
    // below come from refreshData() alone.
    seed({listCustomer("K1", "Cũ", "a b")});
    backend.on("GET", "/hotelkhachhang/.*", Reply::json("[]"));
    backend.on("GET", "/hotelkhachhangcontact/.*",
        Reply::json(R"([{"uid":"C1","boPhan":"K1","hoTen":"Lan","ngayTao":"2024-01-15T10:20:00"}])"));
    HSKhachHangScreen *s = open();
    run(s->refreshData());
    EXPECT_EQ(nav->lastSnackBarText(), "Dữ liệu đã được cập nhật");
    // The reply was an empty list, yet the seeded row is still there: an empty download does not
    // clear the table.
    EXPECT_EQ(column("SELECT tenDuAn FROM KhachHang"), QStringList({"Cũ"}));
    // The time of day in the reply is dropped on storing: 2024-01-15T10:20:00 becomes 2024-01-15.
    EXPECT_EQ(column("SELECT hoTen || ' ' || ngayTao FROM KhachHangContact"), QStringList({"Lan 2024-01-15"}));
    QStringList lines;
    for (const RecordedRequest &r : backend.requests()) {
        lines << r.requestLine;
        EXPECT_FALSE(r.hasHeader("Authorization"));
        EXPECT_EQ(r.header("Content-Type"), "application/json");
    }
    // Sorted because the order in which the two requests arrive is not part of the check. The
    // customers come first, as "/" sorts before "c".
    lines.sort();
    EXPECT_EQ(lines, QStringList({"GET /hotelkhachhang/a%20b HTTP/1.1", "GET /hotelkhachhangcontact/a%20b HTTP/1.1"}));
}

// The cases share one database and one screen and build on each other. The first stores the new
// customers before the contacts fail, so "Khách sạn Mới" is what the later two, whose customer
// replies are unusable, must leave in place.
TEST_F(CustomerList, AFailedDownloadReportsItselfAndKeepsWhatItCouldNotReplace)
{
    seed({listCustomer("K1", "Cũ", "nv.an")});
    run(db().insertKhachHangContact(vx::data::KhachHangContactModel::fromMap({{"uid", "C0"}, {"hoTen", "Cũ"}})));
    // The last two messages give only the common prefix, since the rest depends on how reading the
    // reply failed; the check below is startsWith for that reason.
    const struct {
        const char *name;
        Reply customers, contacts;
        QStringList table, contactsTable, shown;
        QString message;
    } cases[] = {
        {"contacts refused", Reply::json(customersJson("nv.an").toUtf8()), Reply::json("[]", 500), {"Khách sạn Mới"},
            {"Cũ"}, {"Cũ"}, "Lỗi khi cập nhật dữ liệu: Failed to sync KhachHangContact data: 500"},
        {"a list cut short", Reply::json(R"([{"uid":"K2","tenDuAn":"Hai"},)"), Reply::json("[]"), {"Khách sạn Mới"},
            {"Cũ"}, {"Cũ"}, "Lỗi khi cập nhật dữ liệu: "},
        {"no list", Reply::json(R"({"uid":"K3"})"), Reply::json("[]"), {"Khách sạn Mới"}, {"Cũ"}, {"Cũ"},
            "Lỗi khi cập nhật dữ liệu: "},
    };
    // Opened once, before the loop, so the list holds the seeded "Cũ" throughout, even after the
    // table has moved on to "Khách sạn Mới".
    HSKhachHangScreen *s = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/hotelkhachhang/.*", c.customers);
        backend.on("GET", "/hotelkhachhangcontact/.*", c.contacts);
        run(s->refreshData());
        EXPECT_TRUE(nav->lastSnackBarText().startsWith(c.message)) << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(column("SELECT tenDuAn FROM KhachHang"), c.table);
        EXPECT_EQ(column("SELECT hoTen FROM KhachHangContact"), c.contactsTable);
        // The list on screen is not reloaded after a failure.
        EXPECT_EQ(listNames(s->shown()), c.shown);
        // A failure must end the loading state as well, or the screen would stay busy.
        EXPECT_FALSE(s->loading());
    }
}

// Each unusable reply is tried on one table while the other gets an empty list, so a failure can
// be put down to the table under test. Both tables must keep their rows either way.
TEST_F(CustomerList, AReplyWithoutACustomerOrContactKeepsBothTablesAndFails)
{
    seed({listCustomer("K1", "Cũ", "nv.an")});
    run(db().insertKhachHangContact(vx::data::KhachHangContactModel::fromMap({{"uid", "C0"}, {"hoTen", "Cũ"}})));
    // An empty list is no failure, and keeps its table too.
    const QList<ReplyWithoutARecord> replies
        = repliesWithoutARecord() + QList<ReplyWithoutARecord> {{"an empty list", "[]"}};
    HSKhachHangScreen *s = open();
    for (const bool contacts : {false, true}) {
        for (const auto &r : replies) {
            SCOPED_TRACE(std::string(contacts ? "contacts: " : "customers: ") + r.name);
            backend.on("GET", "/hotelkhachhang/.*", contacts ? Reply::json("[]") : Reply::json(r.body));
            backend.on("GET", "/hotelkhachhangcontact/.*", contacts ? Reply::json(r.body) : Reply::json("[]"));
            // Overwrites the message of the previous case; otherwise a refresh that reported
            // nothing could pass on an old text.
            nav->showSnackBar(QStringLiteral("-"), 0);
            run(s->refreshData());
            if (r.body != "[]")
                EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi cập nhật dữ liệu: "))
                    << nav->lastSnackBarText().toStdString();
            else
                EXPECT_EQ(nav->lastSnackBarText(), "Dữ liệu đã được cập nhật");
            // The uid is compared along with the name, so a row replaced by another of the same
            // name would be noticed.
            EXPECT_EQ(column("SELECT uid || ' ' || tenDuAn FROM KhachHang"), QStringList({"K1 Cũ"}));
            EXPECT_EQ(column("SELECT uid || ' ' || hoTen FROM KhachHangContact"), QStringList({"C0 Cũ"}));
            EXPECT_FALSE(s->loading());
        }
    }
}

// Both lists are read on the program's own workers, never on the toolkit's
// shared pool, for which the painter waits; what they held is stored.
TEST_F(CustomerList, BothListsAreReadOnTheProgramsOwnWorkers)
{
    backend.on("GET", "/hotelkhachhang/.*", Reply::json(customersJson("nv.an").toUtf8()));
    backend.on("GET", "/hotelkhachhangcontact/.*", Reply::json(R"([{"uid":"C1","boPhan":"K9","hoTen":"Lan"}])"));
    for (const bool contacts : {false, true}) {
        SCOPED_TRACE(contacts ? "contacts" : "customers");
        // The flag lives in the lambda object and not in the coroutine's frame; it is read once,
        // before the first co_await.
        const PoolUse use = poolUse([contacts]() -> QCoro::Task<> {
            if (contacts)
                co_await hs::syncKhachHangContact(QStringLiteral("nv.an"));
            else
                co_await hs::syncKhachHang(QStringLiteral("nv.an"));
        });
        // The two checks need each other. Finishing while the shared pool is held shows the work
        // does not depend on it, and waiting for the program's own pool shows the work really goes
        // there instead of running on the calling thread.
        EXPECT_TRUE(use.endsWithSharedPoolHeld);
        EXPECT_TRUE(use.waitsForOwnPool);
        EXPECT_FALSE(use.failure);
    }
    // Checked after both rounds: the customers' download and the contacts' download each left its
    // own row.
    EXPECT_EQ(column("SELECT uid || ' ' || tenDuAn FROM KhachHang"), QStringList({"K9 Khách sạn Mới"}));
    EXPECT_EQ(column("SELECT uid || ' ' || hoTen FROM KhachHangContact"), QStringList({"C1 Lan"}));
}

TEST_F(CustomerList, TheDailyDownloadSharesItsDayWithTheHub)
{
    backend.on("GET", "/hotelkhachhang/.*", Reply::json(customersJson("nv.an").toUtf8()));
    // The contacts fail, so the second half of the test can show that the day is marked all the
    // same.
    backend.on("GET", "/hotelkhachhangcontact/.*", Reply::json("[]", 404));
    // Today already marked (by the hub or an earlier opening) and customers
    // at hand: no download.
    seed({ listCustomer("K1", "Khách sạn Cũ") });
    open();
    QCoreApplication::processEvents();
    // Events were processed first, so a download started late would have been counted.
    EXPECT_EQ(backend.count(), 0);
    nav->pop();

    // Yesterday: both downloads, and today stored even though one failed.
    prefs().setString("last_sync_date", "2024-05-09");
    HSKhachHangScreen *s = open();
    // The mark is written by the daily download, which may go on after open() has returned, hence
    // the wait before anything is counted.
    ASSERT_TRUE(waitUntil([&] { return pref("last_sync_date") == "2024-05-10"; }));
    EXPECT_EQ(backend.count(), 2);
    EXPECT_TRUE(nav->lastSnackBarText().contains("KhachHangContact"));
    // One row, not two: K9 from the reply replaced the seeded K1 and was not added beside it.
    EXPECT_EQ(count("KhachHang"), 1);
    // The failed refresh reads nothing again: the list shows what it opened with.
    EXPECT_EQ(listNames(s->shown()), QStringList { "Khách sạn Cũ" });
}

// The hub's daily download marks the day but brings no customers: the
// customer list opened after it the same day, on an empty customer table,
// downloads them anyway and shows them; the day mark stays as the hub left it.
TEST_F(CustomerList, AfterTheHubsDailyDownloadAnEmptyListStillDownloadsItsCustomers)
{
    useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
        { "client_signing_key", "khoa_thu_nghiem" } });
    // This broad pattern also matches both customer paths. The narrower routes registered next
    // have to win for those, or the list would receive "[]" and never show its customer.
    backend.on("GET", "/hotel.*", Reply::json("[]"));
    backend.on("GET", "/hotelkhachhang/.*", Reply::json(customersJson("nv.an").toUtf8()));
    backend.on("GET", "/hotelkhachhangcontact/.*", Reply::json("[]"));
    prefs().setString("last_sync_date", "2024-05-09");
    nav->push(new HSPage(QJsonObject { { "username", "nv.an" } }));
    // Waiting for the mark alone is not enough: a request still unanswered could bring customers
    // after the counts below were taken.
    ASSERT_TRUE(waitUntil([&] { return pref("last_sync_date") == "2024-05-10" && backend.allAnswered(); }));
    // Counts the customers' path only, since the hub's own requests go to the same backend.
    const auto customerDownloads = [&] { return backend.requestsTo("/hotelkhachhang/nv.an").size(); };
    // Shows that the hub really did download, without which the zero customer downloads below
    // would prove nothing.
    EXPECT_FALSE(backend.requestsTo("/hoteldonhang/nv.an").isEmpty());
    EXPECT_NE(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F)) << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(customerDownloads(), 0);
    EXPECT_EQ(count("KhachHang"), 0);
    nav->pop();

    HSKhachHangScreen *s = open();
    // Here the mark already says today, so it is the empty customer table alone that starts the
    // download.
    ASSERT_TRUE(waitUntil([&] { return listNames(s->shown()) == QStringList { "Khách sạn Mới" }; }));
    EXPECT_EQ(customerDownloads(), 1);
    EXPECT_EQ(count("KhachHang"), 1);
    EXPECT_EQ(pref("last_sync_date"), "2024-05-10");
    screenshot("customer_list_after_hub_download");
    nav->pop();

    // With the customers at hand, the day's mark holds again.
    open();
    QCoreApplication::processEvents();
    // Still one: the table now has a row and the day is marked, so the second opening sends
    // nothing.
    EXPECT_EQ(customerDownloads(), 1);
}

// The right to add depends on finding a customer whose owner is the user, and is worked out again
// after a refresh. The seeded customer belongs to "khac", so the button starts hidden.
TEST_F(CustomerList, TheAddRightNeedsOneOwnCustomerAndFollowsARefresh)
{
    seed({listCustomer("K1", "Một", "khac")});
    // The owner is spelled "NV.An" and the user is "NV.AN", so the right appears only if letter
    // case is ignored.
    backend.on("GET", "/hotelkhachhang/.*", Reply::json(customersJson("NV.An").toUtf8()));
    backend.on("GET", "/hotelkhachhangcontact/.*", Reply::json("[]"));
    HSKhachHangScreen *s = open();
    EXPECT_EQ(s->username(), "NV.AN");
    EXPECT_FALSE(s->canAdd());
    EXPECT_FALSE(s->findChild<QToolButton *>("addCustomerButton")->isVisible());
    run(s->refreshData());
    EXPECT_TRUE(s->canAdd());
    EXPECT_TRUE(s->findChild<QToolButton *>("addCustomerButton")->isVisible());
    EXPECT_EQ(listNames(s->shown()), QStringList({"Khách sạn Mới"}));
    // An empty user name gives no right, even where a customer's owner is empty too and the two
    // would compare equal.
    EXPECT_FALSE(hs::canAddCustomers("", {listCustomer("K", "x", "")}));
}

// These rules are plain functions over a list, so the test needs neither a screen nor a database.
TEST(HotelCustomerRules, FilterSearchSortAndMarkedFirst)
{
    KhachHangModel a = listCustomer("1", "Bình An", "u", "Bắc", "Khách sạn");
    a.ngayCapNhatCuoi = DateTime::localMidnight(QDate(2024, 3, 1));
    // "Nam" is both the category and the region here, the case behind the doubled chip below. It
    // has no update date, and its mark is "0", which still counts as marked.
    KhachHangModel b = listCustomer("2", "an Phú", "u", "Nam", "Nam", "0");
    KhachHangModel c = listCustomer("3", "Cát Tiên", "u", "Trung", "Resort");
    c.soDienThoai = "0901234567";
    c.ngayCapNhatCuoi = DateTime::localMidnight(QDate(2024, 1, 1));
    KhachHangModel d = listCustomer("4", "Đồi Thông", "u", "Nam", "Khách sạn", "x");
    d.ngayCapNhatCuoi = DateTime::localMidnight(QDate(2023, 6, 1));
    // The customer with almost nothing set: no name, region, category or date. Only loaiHinh
    // carries "Nam", so the filter finds it through the third field alone.
    KhachHangModel e = listCustomer("5", nullptr, "u", nullptr, nullptr);
    e.loaiHinh = "Nam";
    const QList<KhachHangModel> all = {a, b, c, d, e};
    using Q = hs::CustomerQuery;
    // Descending turns the order round inside each group, but the marked customers stay in front.
    // By region, the two marked ones tie on "Nam" and keep their input order, while the customer
    // without a region comes before "Bắc". The search "1234" matches inside 0901234567.
    const struct {
        const char *name;
        Q query;
        QStringList shown;
    } cases[] = {
        // Marked first ("0" counts), each group by code units: "B" < "C" < "a" < "Đ".
        {"default", Q {}, {"an Phú", "Đồi Thông", "-", "Bình An", "Cát Tiên"}},
        {"descending", Q {.ascending = false}, {"Đồi Thông", "an Phú", "Cát Tiên", "Bình An", "-"}},
        // A value in any of the three fields.
        {"filter Nam", Q {.filter = "Nam"}, {"an Phú", "Đồi Thông", "-"}},
        {"digits of a phone", Q {.search = "1234"}, {"Cát Tiên"}},
        {"no accent folding", Q {.search = "bac"}, {}},
        {"lower-cased search", Q {.search = "BÌNH"}, {"Bình An"}},
        // Missing stamps count as 1900: first within each group.
        {"by date", Q {.sortKey = hs::customers::KeyUpdated}, {"an Phú", "Đồi Thông", "-", "Cát Tiên", "Bình An"}},
        {"by date descending", Q {.sortKey = hs::customers::KeyUpdated, .ascending = false},
            {"Đồi Thông", "an Phú", "Bình An", "Cát Tiên", "-"}},
        {"by region", Q {.sortKey = hs::customers::KeyRegion}, {"an Phú", "Đồi Thông", "-", "Bình An", "Cát Tiên"}},
    };
    for (const auto &cs : cases)
        EXPECT_EQ(listNames(hs::shownCustomers(all, cs.query)), cs.shown) << cs.name;

    // A value in both fields gives two chips.
    EXPECT_EQ(hs::filterChips(all), QStringList({"Tất cả", "Khách sạn", "Nam", "Resort", "Bắc", "Nam", "Trung"}));
    // Each value is listed once and in order; the customer without a region adds no empty entry.
    EXPECT_EQ(hs::uniqueValues(all, "vungMien"), QStringList({"Bắc", "Nam", "Trung"}));
    // This value adds no third "Nam" to the chips above: the chip row covers category and region
    // only, while the filter dialog offers this field too.
    EXPECT_EQ(hs::uniqueValues(all, "loaiHinh"), QStringList({"Nam"}));

    // Both sides of each step are tried: columns are added at 600, 900, 1200 and 1500 pixels, and
    // there are never more than five, as 2400 shows.
    const struct {
        int width, columns;
    } widths[] = {{599, 1}, {600, 2}, {899, 2}, {900, 3}, {1199, 3}, {1200, 4}, {1499, 4}, {1500, 5}, {2400, 5}};
    for (const auto &w : widths)
        EXPECT_EQ(hs::customerColumns(w.width), w.columns) << w.width;

    // The region is matched without regard to case, so "BẮC" and "trung" both find their colour.
    // An empty region and a missing one look the same: "?" on grey.
    const struct {
        std::optional<QString> region;
        QString letter;
        QColor colour;
    } avatars[] = {{QString("BẮC"), "B", QColor(0x21, 0x96, 0xF3)}, {QString("trung"), "T", QColor(0xF4, 0x43, 0x36)},
        {QString("nam"), "N", QColor(0x4C, 0xAF, 0x50)}, {QString(""), "?", QColor(0x9E, 0x9E, 0x9E)},
        {std::nullopt, "?", QColor(0x9E, 0x9E, 0x9E)}};
    for (const auto &av : avatars) {
        EXPECT_EQ(hs::customerAvatar(av.region).letter, av.letter);
        EXPECT_EQ(hs::customerAvatar(av.region).colour, av.colour);
    }
    KhachHangModel sub = listCustomer("9", "x", "nv.an", nullptr, "Khách sạn");
    sub.loaiCongTrinh = "Tòa nhà";
    // Joined in the order owner, category, loaiCongTrinh; the customer's name is not part of it.
    EXPECT_EQ(hs::customerSubtitle(sub), "nv.an • Khách sạn • Tòa nhà");
}

TEST_F(CustomerList, TheSortDialogFlipsTheCurrentKeyAndTheChipsFilter)
{
    // "Nam" is the region of one customer and the category of the other, so filtering by it must
    // keep both.
    seed({listCustomer("1", "B", "u", "Nam", "Khách sạn"), listCustomer("2", "A", "u", "Bắc", "Nam")});
    HSKhachHangScreen *s = open();
    window().resize(1280, 800);
    // The column count follows the resize only once its events are handled. 1280 pixels falls
    // between 1200 and 1500, which gives four.
    QCoreApplication::processEvents();
    EXPECT_EQ(s->columns(), 4);
    // The name is the key in use from the start, so choosing it again flips the direction to
    // descending. Choosing another key, as the click below does, starts over in ascending order.
    s->updateSort(hs::customers::KeyName);
    EXPECT_FALSE(s->query().ascending);
    vx::ui::BarrierDialog *sort = s->showSortDialog();
    QPushButton *byDate = nullptr;
    // The option is found by its key property, so the test does not depend on the button's
    // wording.
    for (auto *b : sort->findChildren<QPushButton *>("sortOption"))
        if (b->property("key") == hs::customers::KeyUpdated)
            byDate = b;
    ASSERT_NE(byDate, nullptr);
    QTest::mouseClick(byDate, Qt::LeftButton);
    EXPECT_EQ(s->query().sortKey, hs::customers::KeyUpdated);
    EXPECT_TRUE(s->query().ascending);
    s->updateSort(hs::customers::KeyUpdated);
    EXPECT_FALSE(s->query().ascending);

    QPushButton *nam = nullptr;
    // Two chips read "Nam" here, one for the category and one for the region; the first found will
    // do, since either filters by the same value.
    for (auto *chip : s->findChildren<QPushButton *>("filterChip"))
        if (chip->text() == "Nam" && !nam)
            nam = chip;
    ASSERT_NE(nam, nullptr);
    QTest::mouseClick(nam, Qt::LeftButton);
    EXPECT_EQ(s->query().filter, "Nam");
    // One customer by its region, the other by its category.
    EXPECT_EQ(s->shown().size(), 2);
    // The search works on top of the filter, and together they leave nothing to show. The clear
    // button then has to reset both.
    s->updateSearchQuery("zzz");
    EXPECT_TRUE(s->findChild<QLabel *>("noCustomers")->isVisible());
    QTest::mouseClick(s->findChild<QPushButton *>("clearCustomerFilters"), Qt::LeftButton);
    EXPECT_EQ(s->query().filter, hs::customers::All);
    EXPECT_TRUE(s->query().search.isEmpty());
    EXPECT_EQ(s->shown().size(), 2);
    // Collects every checked chip, to show that "Nam" was released and not merely joined by "Tất
    // cả".
    QStringList checked;
    for (auto *chip : s->findChildren<QPushButton *>("filterChip"))
        if (chip->isChecked())
            checked << chip->text();
    EXPECT_EQ(checked, QStringList({"Tất cả"}));
    QCoreApplication::processEvents();
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    window().grab().save(VX_BINARY_DIR "/screenshots/hotel_customers.png");
}

// Follows one customer the user owns, with all buttons, and then a bare one owned by someone else.
TEST_F(CustomerList, TheDetailDialogShowsFilledRowsContactsAndTheOwnersEdit)
{
    // The owner is "NV.an" while the user signed in as "nv.an": the edit button must appear
    // despite the difference in case.
    KhachHangModel mine = listCustomer("K1", "Khách sạn Hoa Sen", "NV.an", "Nam", "Khách sạn", "1");
    mine.diaChi = "12 Lê Lợi, Quận 1";
    mine.soDienThoai = "0901234567";
    mine.ngayKhoiTao = DateTime::local(QDate(2024, 1, 2), QTime(15, 30));
    KhachHangModel other = listCustomer("K2", "Resort", "khac");
    seed({mine, other});
    // A contact belongs to the customer whose uid stands in its boPhan.
    run(db().insertKhachHangContact(vx::data::KhachHangContactModel::fromMap(
        {{"uid", "C1"}, {"boPhan", "K1"}, {"hoTen", "lan"}, {"chucDanh", "Kế toán"}, {"soDienThoai", "0911"}})));
    run(db().insertKhachHangContact(vx::data::KhachHangContactModel::fromMap(
        {{"uid", "C2"}, {"boPhan", "K1"}, {"hoTen", "Minh"}, {"ngayTao", "2024-01-15T00:00:00"}})));
    HSKhachHangScreen *s = open();

    // The run ends when the dialog is up, not when it is closed, so the dialog can be picked from
    // the top route straight away.
    const auto detail = [&](const KhachHangModel &c) {
        run(s->showCustomerDetails(c));
        return qobject_cast<vx::ui::BarrierDialog *>(nav->widgetOf(nav->topRoute()));
    };
    vx::ui::BarrierDialog *d = detail(s->customers().at(0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel *>("customerDetailTitle")->text(), "Khách sạn Hoa Sen");
    EXPECT_NE(d->findChild<QToolButton *>("editCustomer"), nullptr);
    EXPECT_NE(d->findChild<QToolButton *>("callCustomer"), nullptr);
    auto *tabs = d->findChild<QTabWidget *>("customerTabs");
    EXPECT_EQ(tabs->tabText(1), "Người liên hệ (2)");
    EXPECT_EQ(d->findChildren<QLabel *>("customerSection").size(), 6);
    QStringList rows;
    for (QWidget *r : d->findChildren<QWidget *>("customerRow"))
        rows << r->property("label").toString() + r->property("value").toString();
    // Only fields with a value get a row. The start date was given as 15:30 but reads 00:00,
    // because only the day survives storing.
    EXPECT_EQ(rows,
        QStringList({"UID:K1", "Tên dự án:Khách sạn Hoa Sen", "Người dùng:NV.an", "Phân loại:Khách sạn", "Vùng miền:Nam",
            "Địa chỉ:12 Lê Lợi, Quận 1", "Điện thoại:0901234567", "Đánh dấu:1", "Ngày khởi tạo:02/01/2024 00:00"}));
    // Lan's job title is set too, yet only the phone makes a row.
    QStringList contactRows;
    const QAbstractItemModel *cards = d->findChild<QListView *>("contactCards")->model();
    ASSERT_EQ(cards->rowCount(), 2);
    for (int r = 0; r < cards->rowCount(); ++r)
        contactRows << cards->index(r, 0).data(hs::ContactRowsRole).toStringList();
    // The second contact has only a date: no rows at all.
    EXPECT_EQ(contactRows, QStringList({"Điện thoại:0911"}));
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    d->grab().save(VX_BINARY_DIR "/screenshots/hotel_customer_detail.png");

    QTest::mouseClick(d->findChild<QPushButton *>("phoneLink"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QToolButton *>("openMaps"), Qt::LeftButton);
    // Both launches happen some time after their clicks, so the test waits until two addresses
    // have been recorded.
    ASSERT_TRUE(waitUntil([&] { return urls().launched.size() == 2; }));
    EXPECT_EQ(urls().launched.at(0).toString(QUrl::FullyEncoded), "tel:0901234567");
    // Spaces must become %20 and the comma %2C. FullyEncoded is needed for the comparison, since
    // QUrl's default text form decodes part of this again.
    EXPECT_EQ(urls().launched.at(1).toString(QUrl::FullyEncoded),
        "https://maps.example.vn/maps/search/?api=1&query=12%20L%C3%AA%20L%E1%BB%A3i%2C%20Qu%E1%BA%ADn%201");
    EXPECT_EQ(urls().modes.at(1), vx::platform::UrlLauncher::Mode::ExternalApplication);

    // From here on launching fails. The texts for an empty address and an empty number differ from
    // the failure texts, which shows that empty input is recognised on its own.
    urls().succeed = false;
    run(s->callCustomer("0901234567"));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể gọi số 0901234567");
    run(s->openMaps("12 Lê Lợi"));
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể mở bản đồ cho địa chỉ này");
    run(s->openMaps(""));
    EXPECT_EQ(nav->lastSnackBarText(), "Không có địa chỉ để mở bản đồ");
    run(s->callCustomer(""));
    EXPECT_EQ(nav->lastSnackBarText(), "Số điện thoại không có sẵn");

    // "Sửa" closes the dialog and opens the editor with this customer.
    QTest::mouseClick(d->findChild<QToolButton *>("editCustomer"), Qt::LeftButton);
    // Reaching the editor means the dialog has gone and the new screen is on top, which takes more
    // than one turn of the event loop.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AddKhachHangScreen *>(nav->widgetOf(nav->topRoute())); }));
    EXPECT_EQ(qobject_cast<AddKhachHangScreen *>(nav->widgetOf(nav->topRoute()))->customer()->uid, "K1");
    nav->pop();
    QCoreApplication::processEvents();

    // This customer has another owner, no phone and no address. The edit and call buttons are left
    // out, but the map button stays; an empty address is answered with a message when it is used.
    vx::ui::BarrierDialog *o = detail(s->customers().at(1));
    EXPECT_EQ(o->findChild<QToolButton *>("editCustomer"), nullptr);
    EXPECT_EQ(o->findChild<QToolButton *>("callCustomer"), nullptr);
    EXPECT_NE(o->findChild<QToolButton *>("openMaps"), nullptr);
    EXPECT_EQ(o->findChild<QTabWidget *>("customerTabs")->tabText(1), "Người liên hệ (0)");
    EXPECT_NE(o->findChild<QLabel *>("noContacts"), nullptr);
}

TEST_F(CustomerList, ContactCardsArePaintedAndATapOnOnesPhoneCallsThatPhone)
{
    seed({listCustomer("K5", "Năm người"), listCustomer("K500", "Năm trăm người")});
    // Contacts with an odd number get a phone, those with an even number an empty one. The number
    // is padded to six digits after "0900", so contact 421 has 0900000421.
    const auto contacts = [](const char *customer, int n) {
        QList<vx::data::ColumnMap> rows;
        for (int i = 0; i < n; ++i)
            rows.append({{"uid", QStringLiteral("%1-%2").arg(customer).arg(i)}, {"boPhan", customer},
                {"hoTen", QStringLiteral("Người %1").arg(i)},
                {"soDienThoai", i % 2 ? QStringLiteral("0900%1").arg(i, 6, 10, QChar('0')) : QString()},
                {"email", QStringLiteral("n%1@ks.vn").arg(i)}});
        return rows;
    };
    // Both customers' contacts go in with one call, because a second call would replace those of
    // the first.
    run(db().replaceTable("KhachHangContact", contacts("K5", 5) + contacts("K500", 500)));
    HSKhachHangScreen *s = open();
    // The contacts tab has to be the current one for its cards to be laid out and clicked.
    const auto detail = [&](int at) {
        run(s->showCustomerDetails(s->customers().at(at)));
        auto *d = qobject_cast<vx::ui::BarrierDialog *>(nav->widgetOf(nav->topRoute()));
        d->findChild<QTabWidget *>("customerTabs")->setCurrentIndex(1);
        QCoreApplication::processEvents();
        return d;
    };
    vx::ui::BarrierDialog *few = detail(0);
    ASSERT_EQ(few->findChild<QListView *>("contactCards")->model()->rowCount(), 5);
    // The reference for the check below: five hundred contacts must need no more widgets than
    // five, which holds only if the cards are painted and not built from widgets.
    const qsizetype fewWidgets = few->findChildren<QWidget *>().size();
    few->done(QDialog::Rejected);
    QCoreApplication::processEvents();
    vx::ui::BarrierDialog *many = detail(1);
    auto *cards = many->findChild<hs::CardView *>("contactCards");
    ASSERT_EQ(cards->model()->rowCount(), 500);
    EXPECT_EQ(many->findChildren<QWidget *>().size(), fewWidgets);

    // The cards are measured in batches after they are set: scroll until the
    // phone is in view.
    ASSERT_TRUE(waitUntil([&] {
        // Scrolls again on each try, because the card's position moves while cards above it are
        // still being measured.
        cards->scrollTo(cards->model()->index(421, 0));
        return cards->viewport()->rect().contains(cards->areaRect(421, hs::StoredContactDelegate::PhoneArea));
    }));
    // Taken only after scrolling has settled, as the rectangle is in viewport coordinates. The
    // clicks go to the viewport too, since that is where an item view gets its mouse events.
    const QRect phone = cards->areaRect(421, hs::StoredContactDelegate::PhoneArea);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, phone.center());
    ASSERT_TRUE(waitUntil([&] { return urls().launched.size() == 1; }));
    EXPECT_EQ(urls().launched.at(0).toString(QUrl::FullyEncoded), "tel:0900000421");
    // Elsewhere on the card, or on a card without a phone, a tap calls nothing.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, phone.topRight() + QPoint(60, 0));
    // Contact 420 is even and so has no phone: its phone area is empty, and the click on the
    // middle of its card must do nothing.
    EXPECT_TRUE(cards->areaRect(420, hs::StoredContactDelegate::PhoneArea).isEmpty());
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(cards->model()->index(420, 0)).center());
    // Gives an unwanted launch the chance to happen before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(urls().launched.size(), 1);
    // The keyboard: Enter on the current card calls its phone.
    cards->setFocus();
    // Contact 3 is odd, so it has a phone, and its padded number is 0900000003.
    cards->setCurrentIndex(cards->model()->index(3, 0));
    QTest::keyClick(cards, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return urls().launched.size() == 2; }));
    EXPECT_EQ(urls().launched.at(1).toString(QUrl::FullyEncoded), "tel:0900000003");
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    many->grab().save(VX_BINARY_DIR "/screenshots/hotel_customer_contact_cards.png");
}

TEST_F(CustomerList, TheFilterDialogOffersEachFieldsValuesAndAPullAtTheTopRefreshes)
{
    KhachHangModel a = listCustomer("1", "A", "u", "Nam", "Khách sạn");
    a.loaiHinh = "Dịch vụ";
    seed({a, listCustomer("2", "B", "u", "Bắc", "Resort")});
    // Empty replies keep the refresh successful and leave the seeded customers in place.
    backend.on("GET", "/hotelkhachhang/.*", Reply::json("[]"));
    backend.on("GET", "/hotelkhachhangcontact/.*", Reply::json("[]"));
    HSKhachHangScreen *s = open();
    vx::ui::BarrierDialog *d = s->showFilterDialog();
    ASSERT_NE(d, nullptr);
    QStringList options;
    for (auto *b : d->findChildren<QPushButton *>("filterOption"))
        options << b->property("value").toString();
    // The fields follow one another, category, region, then loaiHinh, with the values sorted
    // inside each. The second customer has no loaiHinh, and no blank option is offered for it.
    EXPECT_EQ(options, QStringList({"Tất cả", "Khách sạn", "Resort", "Bắc", "Nam", "Dịch vụ"}));
    for (auto *b : d->findChildren<QPushButton *>("filterOption"))
        if (b->property("value") == "Dịch vụ")
            QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->query().filter, "Dịch vụ");
    EXPECT_EQ(listNames(s->shown()), QStringList({"A"}));
    // Choosing an option closes the dialog as well as setting the filter.
    EXPECT_NE(nav->widgetOf(nav->topRoute()), d);

    // The wheel pulling past the top of the list runs the refresh.
    auto *list = s->findChild<QListView *>("customerList");
    const QPoint at = list->viewport()->rect().center();
    // Each event is one wheel notch upwards, 120 in Qt's units, sent while the list is already at
    // its top.
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase,
            false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
    }
    // Opening sent nothing, since the day was marked and customers were there, so the two requests
    // are the two downloads of one refresh.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2 && !s->loading(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Dữ liệu đã được cập nhật");
}

// Pushed over the whole window (the launcher's "Khách hàng"), the cards take
// the list's width in columns and a height that shows their names.
TEST_F(CustomerList, TheCardsFillTheListsWidthWhenPushedOverTheWindow)
{
    seed({ listCustomer("K1", "Khách sạn Hoa Sen", "nv.an"), listCustomer("K2", "Resort", "khac"),
        listCustomer("K3", "Nhà hàng Sen", "khac") });
    HSKhachHangScreen *s = open();
    auto *list = s->findChild<QListView *>();
    ASSERT_NE(list, nullptr);
    // Before the window is exposed the list may not have its final size, and the card rectangles
    // below would be measured too early.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QCoreApplication::processEvents();
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // Four columns in a 1280-pixel window.
    EXPECT_GT(first.width(), list->viewport()->width() / 5) << first.width();
    EXPECT_GE(first.height(), 56) << first.height();
    QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/screenshots/customer_list_pushed.png"));
}
