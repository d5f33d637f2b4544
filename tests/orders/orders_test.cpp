/*
 * Drives the order screens of the ordering and the approving side against a fake HTTP backend and
 * a local SQLite store, and checks what was posted, what was stored and what the user sees. Two
 * plain tests cover amounts, number texts, JSON output and month grouping; the rest share one
 * fixture. A fixture test usually inserts rows straight into the local tables, opens a screen in a
 * new navigator, presses its buttons and waits on a condition, since requests and database work
 * finish later. Replies can be held back behind a shared flag, which lets a test close a screen
 * while its request is still running.
 */
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "support/double_click.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "platform/linux/json_preferences.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "projects/card_list.h"
#include "projects/orders/order_item_picker.h"
#include "projects/orders/order_lines.h"
#include "projects/orders/order_ui.h"
#include "projects/orders/projectorder.h"
#include "projects/orders/projectorder2.h"
#include "projects/orders/projectorderdetail.h"
#include "projects/orders/projectorderdetails2.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "session/user_credentials.h"

using namespace vx::test;
using vx::data::ColumnMap;
using vx::data::DBHelper;

namespace {

// Builds a row for the orders table. The day is ISO text, so a test can choose fractions of a
// second itself. Columns not listed here, such as GhiChu and PhanLoai, stay unset unless a test
// appends them, and some tests wait for exactly such a column to be filled.
ColumnMap orderRow(const QString &id, const QString &day, const QString &status, const QString &dept = "Tòa A",
                   const QVariant &total = 0)
{
    ColumnMap m;
    m.append("OrderID", id);
    m.append("Ngay", day);
    m.append("TenDon", QString("Đơn " + id));
    m.append("BoPhan", dept);
    m.append("NguoiDung", QString("giamsat1"));
    m.append("TrangThai", status);
    m.append("DinhMuc", 1000000);
    m.append("TongTien", total);
    return m;
}

// Builds a row for the order's line table. The amount is handed in and not worked out from
// quantity and price, so a test has to pass the rounded figure itself, for example 8 for 2.5 x 3.
ColumnMap lineRow(const QString &uid, const QString &order, const QString &item, double qty, qint64 price,
                  qint64 amount)
{
    ColumnMap m;
    m.append("UID", uid);
    m.append("OrderID", order);
    m.append("ItemID", item);
    m.append("Ten", QString("VT " + item));
    m.append("DonVi", QString("Cái"));
    m.append("SoLuong", qty);
    m.append("DonGia", QVariant::fromValue(price));
    m.append("KhachTra", 0);
    m.append("ThanhTien", QVariant::fromValue(amount));
    return m;
}

// The fixture owns the backend, the navigator and the flag that holds replies. Its expected values
// rest on one user, giamsat1, and one fixed time.
class OrdersTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()}, {"client_signing_key", "khoa_thu_nghiem"}});
        // The name is stored before the credentials are first awaited. A new draft is expected to
        // carry it as NguoiDung.
        prefs().setString("username", "giamsat1");
        await(UserCredentials::instance());
        // Time stands still at 5 March 2024, 09:30:00.250. Expected texts such as "03/2024",
        // "Tháng 3/2024" and "2024-03-05T09:30:00.250" follow from this value, so changing it
        // breaks them.
        vx::Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0, 250))));
        // By default each of these posts succeeds with an empty object. A test that needs a
        // refusal or a held reply registers the same path again, and the later registration
        // counts.
        for (const char *p : {"/ordervtmoi", "/ordervtgui", "/ordervtsua", "/ordervtthemct", "/ordervtxoa",
                              "/ordervtxoact"})
            backend.on("POST", p, Reply::json("{}"));
        backend.on("GET", "/dinhmuc/.*", Reply::json(R"({"DinhMuc":2800000,"NguoiDuyet":"quanly2"})"));
    }
    void TearDown() override
    {
        // Comes first so that a handler still waiting for the flag can return now instead of
        // sitting out its limit of 30 seconds.
        releaseReplies();
        // A test may have deleted the navigator already; the pointer is then null and the root is
        // left alone. Otherwise the root is cleared before the deletion, so that it never points
        // at a dead navigator.
        if (nav)
            vx::Navigator::setRoot(nullptr);
        delete nav.data();
        // Lets events queued by the deletion run while the fixed clock is still in place.
        QCoreApplication::processEvents();
        vx::Clock::setCurrent(nullptr);
        vx::http::resetConnections();
        AppTest::TearDown();
    }
    // Writes to the local table without any request and returns once the row is in, so a screen
    // opened afterwards finds it.
    void insert(const QString &table, const ColumnMap &row) { await(DBHelper::instance().insert(table, row)); }

    // Puts the screen into a fresh navigator as the window's central widget and makes that
    // navigator the root. Called a second time in a test, it replaces the earlier central widget,
    // which QMainWindow then deletes; a test that wants the old screens gone at once deletes nav
    // itself beforehand.
    template<class S>
    S *open(S *screen)
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1100, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        nav->push(screen);
        return screen;
    }
    // The order's row must be inserted before this call, because the wait ends only when the
    // screen has loaded and holds an order. The check is an EXPECT since ASSERT macros cannot be
    // used in a function that returns a value.
    template<class S>
    S *openDetail(const QString &id)
    {
        auto *s = open(new S(id));
        EXPECT_TRUE(waitUntil([s] { return !s->isLoading() && s->order(); }));
        return s;
    }
    // Dialogs are routes as well, so after a button opens one this returns the dialog, which tests
    // recognise by its object name or type.
    QWidget *top() const { return nav->widgetOf(nav->topRoute()); }
    // Looks the button up by object name among the descendants of w. QPushButton::click does
    // nothing on a disabled button, so a press during a running action passes silently. The ASSERT
    // leaves this helper only, not the calling test.
    void click(QWidget *w, const QString &name)
    {
        auto *b = w->findChild<QPushButton *>(name);
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
    }
    // Parsing drops the order of keys and the way numbers were written. Tests that care about
    // either compare the raw bytes instead.
    static QJsonValue body(const RecordedRequest &r) { return QJsonDocument::fromJson(r.body).object(); }
    // Scrolls first because rowRect is used as a position in the viewport: a far row, such as 499
    // of 500, has to be in view before its centre can be clicked.
    static void tapBox(vx::orders::RemovalChooser *chooser, int row)
    {
        chooser->scrollTo(chooser->model()->index(row, 0));
        QTest::mouseClick(chooser->viewport(), Qt::LeftButton, {}, chooser->rowRect(row).center());
    }

    // POSTs to `path` get their 200 only after releaseReplies(): a reply
    // still on its way while the test closes the screen.
    void holdReplies(const QString &path)
    {
        // The handler captures its own reference to the flag, not the fixture, so the flag stays
        // alive for as long as a handler may still read it.
        const std::shared_ptr<std::atomic<bool>> open = heldOpen;
        backend.on("POST", path, [open](const RecordedRequest &) {
            // The wait is capped at 6000 rounds of 5 ms, about 30 seconds, so a test that fails
            // before releasing cannot leave the handler waiting forever.
            for (int i = 0; i < 6000 && !*open; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return Reply::json("{}");
        });
    }
    // The flag stays open once set. A test that wants to hold a second reply has to set it back to
    // false first.
    void releaseReplies() { *heldOpen = true; }
    // Closes the screen's page and waits until it is gone.
    void closeScreen(QWidget *screen)
    {
        // QPointer turns null when the widget is destroyed, so the wait below can ask whether it
        // is gone without touching a dangling pointer.
        QPointer<QWidget> guard(screen);
        nav->close(nav->routeOf(screen));
        // Closed pages are deleted later; deferred deletes do not run in nested loops.
        ASSERT_TRUE(waitUntil([guard] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return guard.isNull();
        }));
    }
    // Reads the local table and not a screen, so it also works after the screen has closed. The
    // result is empty once the order has been deleted; tests that dereference it directly rely on
    // the row being there.
    std::optional<OrderModel> storedOrder(const QString &id)
    {
        return await(DBHelper::instance().getOrderByOrderId(id));
    }
    // Makes the local database refuse new lines while the backend still accepts them. The trigger
    // acts on INSERT alone, and its message travels up in the SQLite error, where a test looks for
    // it in the snack bar.
    void refuseLineInserts()
    {
        vx::sqlite::Database *db = await(DBHelper::instance().database());
        db->execute("CREATE TRIGGER refuse_lines BEFORE INSERT ON orderchitiet "
                    "BEGIN SELECT RAISE(ABORT, 'dòng bị từ chối'); END");
    }

    FakeBackend backend;
    // A QPointer because several tests delete the navigator themselves between rounds; it then
    // reads null, and TearDown can tell.
    QPointer<vx::Navigator> nav;
    // Declared after the backend and therefore destroyed before it, which is one more reason for
    // handlers to hold their own copy of the pointer.
    std::shared_ptr<std::atomic<bool>> heldOpen = std::make_shared<std::atomic<bool>>(false);
};

TEST(OrderLines, AmountsQuantitiesAndMoney)
{
    using vx::orders::lineAmount;
    struct Case {
        double qty;
        std::optional<qint64> price;
        bool pays;
        qint64 amount;
    };
    // Halves round away from zero: 2.5 x 3 = 7.5 gives 8 and -7.5 gives -8. The case 0.575 x 100
    // must give 58 although the product in binary floating point falls just below 57.5, so
    // rounding the plain product would give 57. A line the customer pays, or one without a price,
    // amounts to 0.
    for (const Case &c : {Case{2.5, 3, false, 8}, Case{1.5, 7, false, 11}, Case{1.2, 3, false, 4},
                          Case{0.575, 100, false, 58}, Case{0.5, 5, false, 3}, Case{3, 185000, true, 0},
                          Case{3, std::nullopt, false, 0}, Case{-2.5, 3, false, -8}})
        EXPECT_EQ(lineAmount(c.qty, c.price, c.pays), c.amount) << c.qty << " x " << c.price.value_or(-1);
    // The product, about 1e303, does not fit into 64 bits; it has to be reported and must not wrap
    // or be cut off.
    EXPECT_THROW(lineAmount(1e300, 1000, false), vx::FormatError);

    // A decimal comma, the words for non-finite values, an overflowing exponent, empty text and
    // hexadecimal are refused, so no infinite or half-read quantity can reach an amount.
    for (const char *bad : {"1,5", "inf", "nan", "1e400", "", "abc", "0x10"})
        EXPECT_FALSE(vx::orders::parseQuantity(bad)) << bad;
    EXPECT_EQ(vx::orders::parseQuantity("1.5"), 1.5);
    EXPECT_EQ(vx::orders::parseQuantity("-2"), -2.0);

    // The gap before the currency sign is a no-break space, which does not compare equal to an
    // ordinary one.
    EXPECT_EQ(vx::moneyText(1500000), QString("1.500.000") + QChar(0xA0) + "đ");
    EXPECT_EQ(vx::moneyText(-2000), QString("-2.000") + QChar(0xA0) + "đ");
    EXPECT_EQ(vx::moneyText(0), QString("0") + QChar(0xA0) + "đ");
    // A whole quantity keeps one decimal place. The same form appears in the row texts and in the
    // posted SoLuong.
    EXPECT_EQ(vx::decimalText(5), "5.0");
    EXPECT_EQ(vx::decimalText(2.5), "2.5");

    // A line made without a price goes out with DonGia null and 5 as 5.0.
    OrderChiTietModel line;
    line.uid = "U1";
    line.orderID = "O1";
    line.soLuong = 5.0;
    line.ghiChu = "";
    // The comparison is made on text, so it fixes the order of the keys and the difference between
    // a field never set, which is null, and a note set to "", which stays an empty string. The
    // second argument comes out as IsUpdate.
    EXPECT_EQ(vx::orders::lineObject(line, true).dump(),
              R"({"UID":"U1","OrderID":"O1","ItemID":null,"Ten":null,"PhanLoai":null,"GhiChu":"","DonVi":null,)"
              R"("SoLuong":5.0,"DonGia":null,"KhachTra":0,"ThanhTien":0,"IsUpdate":true})");
}

TEST(OrderLines, MonthGroupingAndApproverOrder)
{
    const auto order = [](const char *id, QDate day, const char *status, const char *dept) {
        OrderModel o;
        o.orderID = id;
        o.ngay = vx::data::DateTime::local(day, QTime(8, 0));
        o.trangThai = status;
        o.boPhan = dept;
        return o;
    };
    const QList<OrderModel> orders{order("B", {2024, 1, 9}, "Từ chối", "B"), order("D", {2023, 12, 30}, "Gửi", "A"),
                                   order("Z", {2024, 1, 5}, "Gửi", "Z"), order("A", {2024, 1, 2}, "Gửi", "A"),
                                   order("C", {2024, 1, 20}, "Đồng ý", "A")};
    // Months run from the newest to the oldest. Within January the two "Gửi" orders A and Z come
    // first, then the refused B, then the approved C. Department alone would have put C, of
    // department A, ahead of B, of department B.
    const auto groups = vx::orders::groupByMonth(orders, true);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].key, "01/2024");
    EXPECT_EQ(groups[1].key, "12/2023");
    QStringList ids;
    for (const auto &o : groups[0].orders)
        ids << o.orderID;
    EXPECT_EQ(ids, QStringList({"A", "Z", "B", "C"}));
    // The ordering side keeps the newest first.
    ids.clear();
    // The same four January orders by day: C on the 20th, B on the 9th, Z on the 5th, A on the
    // 2nd. Status and department play no part here.
    const auto newestFirst = vx::orders::groupByMonth(orders, false);
    for (const auto &o : newestFirst[0].orders)
        ids << o.orderID;
    EXPECT_EQ(ids, QStringList({"C", "B", "Z", "A"}));
}

// The approving side downloads the item list when it has none: a reply that
// is no list, or a list without one item, stores nothing and is reported.
TEST_F(OrdersTest, AnItemListWithoutItemsStoresNothing)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Gửi"));
    // All but the last of these must be rejected: objects, bare JSON values, and lists whose
    // entries hold no item. The empty list is well formed and counts as a success with zero items.
    const QByteArray replies[] = {"{}", R"({"message": "x"})", R"("text")", "42", "[{}]",
                                  R"([{"message": "x"}])", "[]"};
    for (const QByteArray &reply : replies) {
        SCOPED_TRACE(reply.toStdString());
        backend.on("GET", "/ordermathang", Reply::json(reply));
        openDetail<ProjectOrderDetail2>("O1");
        // Accepts either outcome, so that an unexpected success or failure ends the wait and is
        // reported by the checks below, not as a timeout.
        const auto ended = [this] {
            const QString text = nav->lastSnackBarText();
            return text.startsWith("Lỗi khi đồng bộ danh sách vật tư: ") || text.startsWith("Đã đồng bộ");
        };
        ASSERT_TRUE(waitUntil(ended));
        if (reply == "[]")
            EXPECT_EQ(nav->lastSnackBarText(), "Đã đồng bộ 0 vật tư thành công");
        else
            EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi đồng bộ danh sách vật tư: "))
                << nav->lastSnackBarText().toStdString();
        // Must hold after each round, also because the next round depends on it: a stored item
        // would keep the next screen from downloading the list again.
        EXPECT_TRUE(await(vx::data::DBHelper::instance().getAllOrderMatHang()).isEmpty());
        delete nav.data();
    }
}

// Checks which buttons each side offers for a given status, in their order on the screen. A draft
// on the ordering side shows "Xoá" twice, once for the whole order and once for removing lines;
// the approving side has just the one for lines.
TEST_F(OrdersTest, ButtonMatrixBySideAndStatus)
{
    struct Case {
        const char *status;
        bool approving;
        QStringList buttons;
    };
    const QList<Case> cases{
        {"Nháp", false, {"Sửa", "Gửi", "Xoá", "Thêm", "Như tháng trước", "Xoá"}},
        {"Gửi", false, {}},
        {"Nháp", true, {"Sửa", "Gửi", "Thêm", "Xoá"}},
        {"Chưa xem", true, {"Đồng ý", "Từ chối", "Thêm", "Xoá"}},
        {"Gửi", true, {"Đồng ý", "Từ chối", "Thêm", "Xoá"}},
        {"Đồng ý", true, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QString("O%1").arg(++n);
        insert("orders", orderRow(id, "2024-03-01T08:00:00.000", c.status));
        // The two screens are different subclasses, so one branch is cast to the common base to
        // give the conditional expression a single type.
        vx::orders::OrderDetailScreen *s = c.approving
                                               ? static_cast<vx::orders::OrderDetailScreen *>(openDetail<ProjectOrderDetail2>(id))
                                               : openDetail<ProjectOrderDetail>(id);
        EXPECT_EQ(s->visibleButtons(), c.buttons) << c.status << c.approving;
        // The fourth case, "Chưa xem" on the approving side, also goes through with its approval.
        // Its buttons must vanish afterwards, as in the last case, where the order starts out as
        // "Đồng ý".
        if (n == 4) {
            s->grab().save(QString(VX_BINARY_DIR) + "/order_detail2.png");
            s->button("approveButton")->click();
            ASSERT_TRUE(waitUntil([s] { return s->visibleButtons().isEmpty(); }));
            EXPECT_EQ(body(backend.requestsTo("/ordervtsua").last()),
                      QJsonObject({{"OrderID", id}, {"TrangThai", "Đồng ý"}}));
        }
        // Removes the navigator with its screen, so the next case starts from an empty one.
        delete nav.data();
    }
}

TEST_F(OrdersTest, NewDraftAsksTheNormAndPostsItsKeysInOrder)
{
    // The month matches the fixed clock. The row holds no figure, so the 2800000 expected in the
    // draft can come only from the backend's answer to /dinhmuc.
    insert("orderdinhmuc", {{"BoPhan", "Tòa A"}, {"ThangDat", "03/2024"}});
    auto *list = open(new ProjectOrder("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    click(list, "createOrderButton");
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "createOrderDialog"; }));
    const auto norm = backend.requestsTo("/dinhmuc/.*");
    ASSERT_EQ(norm.size(), 1);
    // The department travels percent-encoded as UTF-8: ò becomes %C3%B2 and the space becomes %20,
    // not a plus sign.
    EXPECT_EQ(norm[0].requestLine, "GET /dinhmuc/T%C3%B2a%20A HTTP/1.1");
    EXPECT_TRUE(norm[0].header("Authorization").startsWith("Bearer "));
    click(top(), "saveButton");
    click(top(), "saveButton"); // a second press while the first runs sends nothing
    ASSERT_TRUE(waitUntil([list] { return list->orders().size() == 1; }));
    const auto posts = backend.requestsTo("/ordervtmoi");
    ASSERT_EQ(posts.size(), 1);
    // The id is not known beforehand, so it is read from the list and put into the expected body.
    const QString id = list->orders()[0].orderID;
    // Compared as bytes to fix the order of the keys. The title writes the month without a leading
    // zero, "Tháng 3/2024", unlike the list's heading "03/2024". Ngay and NgayCapNhat show the
    // same fixed time, and the note left alone goes out as null.
    EXPECT_EQ(posts[0].body, QString(R"({"OrderID":")" + id + R"(","TenDon":"Tháng 3/2024 Định kỳ Tòa A",)"
                                     R"("BoPhan":"Tòa A","NguoiDung":"giamsat1","TrangThai":"Nháp",)"
                                     R"("Ngay":"2024-03-05T09:30:00.250","TongTien":0,"DinhMuc":2800000,)"
                                     R"("NguoiDuyet":"quanly2","PhanLoai":"1. Đơn định kỳ","VanDe":"Không có",)"
                                     R"("GhiChu":null,"NgayCapNhat":"2024-03-05T09:30:00.250"})")
                                 .toUtf8());
    // Unlike the request for the norm above, the post of a draft goes out without a bearer token.
    EXPECT_FALSE(posts[0].hasHeader("Authorization"));
    EXPECT_EQ(list->listView()->headings(), QStringList({"03/2024"}));
    list->grab().save(QString(VX_BINARY_DIR) + "/order_list.png");

    // A refused norm: the draft carries nulls.
    backend.on("GET", "/dinhmuc/.*", Reply::json("{}", 500));
    click(list, "createOrderButton");
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "createOrderDialog"; }));
    click(top(), "saveButton");
    ASSERT_TRUE(waitUntil([list] { return list->orders().size() == 2; }));
    // Takes the last request because the first draft's post is still recorded.
    const QByteArray second = backend.requestsTo("/ordervtmoi").last().body;
    EXPECT_TRUE(second.contains(R"("DinhMuc":null,"NguoiDuyet":null)")) << second.constData();
}

TEST_F(OrdersTest, TableSaveSendsLinesThenTotalAndARefusedTotalKeepsTheLines)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp"));
    insert("orderchitiet", lineRow("L1", "O1", "VT1", 2.0, 1000, 2000));
    // This line is not sent again on saving, yet its 500 still belongs in the order's total.
    insert("orderchitiet", lineRow("L9", "O1", "GONE", 1.0, 500, 500)); // not in the catalogue
    insert("ordermathang", {{"ItemId", "VT1"}, {"Ten", "Nước lau"}, {"DonVi", "Can"}, {"DonGia", 1000}});
    insert("ordermathang", {{"ItemId", "VT2"}, {"Ten", "Túi rác"}, {"DonVi", "Kg"}, {"DonGia", 100}});
    auto *s = openDetail<ProjectOrderDetail>("O1");
    ASSERT_TRUE(waitUntil([s] { return s->catalogue().size() == 2; }));
    backend.on("POST", "/ordervtsua", Reply::json("{}", 500));
    s->button("addItemsButton")->click();
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<vx::orders::OrderItemPicker *>(top()); }));
    auto *picker = qobject_cast<vx::orders::OrderItemPicker *>(top());
    auto *model = picker->model();
    // The entry starts with the quantity of the stored line L1. Entries are addressed by their
    // place in the catalogue, while catalogueIndexAt translates a place in the sorted table, where
    // larger quantities stand higher.
    EXPECT_EQ(model->entry(0).quantityText, "2.0");
    model->setQuantityText(1, "0.575");
    // An empty note set on purpose, to show that it goes out as "" and not as null.
    model->setNote(1, "");
    EXPECT_EQ(model->catalogueIndexAt(0), 0); // 2.0 before 0.575
    // Text that is no number leaves the entry unchosen, and an unchosen entry would not be sent.
    model->setQuantityText(1, "1,5");
    EXPECT_FALSE(model->entry(1).chosen());
    model->setQuantityText(1, "5");
    EXPECT_EQ(model->catalogueIndexAt(0), 1); // moved up
    picker->grab().save(QString(VX_BINARY_DIR) + "/order_picker.png");
    picker->saveButton()->click();
    // The total is posted after the lines, so once this request is in, the lines' request can be
    // read as well.
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtsua").size() == 1; }));
    // The refused total leaves the picker open without a message; the screen
    // takes back the stored lines.
    ASSERT_TRUE(waitUntil([s] { return s->lines().size() == 3; }));
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_EQ(top(), picker);
    const auto first = QJsonDocument::fromJson(backend.requestsTo("/ordervtthemct")[0].body).array();
    // VT1 and VT2 only; L9 has no entry in the catalogue. L1 comes first in the request although
    // VT2 now stands first in the table.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].toObject()["UID"], "L1");
    EXPECT_EQ(first[0].toObject()["IsUpdate"], true);
    EXPECT_EQ(first[1].toObject()["IsUpdate"], false);
    EXPECT_EQ(first[1].toObject()["GhiChu"], "");
    // Checked on the raw bytes because parsed JSON no longer tells 5.0 from 5.
    EXPECT_TRUE(backend.requestsTo("/ordervtthemct")[0].body.contains(R"("SoLuong":5.0,"DonGia":100)"));
    // 2000 for L1, 500 for L9 and 5 x 100 = 500 for the new line make 3000.
    EXPECT_EQ(body(backend.requestsTo("/ordervtsua")[0]), QJsonObject({{"OrderID", "O1"}, {"TongTien", 3000}}));

    // The second "LƯU" updates the new line instead of adding it again.
    backend.on("POST", "/ordervtsua", Reply::json("{}"));
    picker->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtsua").size() == 2; }));
    const auto second = QJsonDocument::fromJson(backend.requestsTo("/ordervtthemct")[1].body).array();
    EXPECT_EQ(second[1].toObject()["IsUpdate"], true);
    // The uid given on the first save is kept. A new one would store the same item a second time
    // and raise the count of three lines.
    EXPECT_EQ(second[1].toObject()["UID"], first[1].toObject()["UID"]);
    ASSERT_TRUE(waitUntil([s] { return s->order()->tongTien == 3000; }));
    EXPECT_EQ(s->lines().size(), 3);
}

TEST_F(OrdersTest, CopyFromAnEarlierMonth)
{
    // January: December is searched first; its newest order has no lines, so
    // November's order (made at the last moment of the month) is the source.
    insert("orders", orderRow("JAN", "2024-01-10T08:00:00.000", "Nháp"));
    insert("orderchitiet", lineRow("J1", "JAN", "VT1", 1.0, 1000, 1000));
    insert("orders", orderRow("DEC-NEW", "2023-12-20T08:00:00.000", "Gửi"));
    insert("orders", orderRow("DEC-OLD", "2023-12-02T08:00:00.000", "Gửi"));
    // This line must not be copied: in December only the newest order is looked at, and the search
    // then moves on to November.
    insert("orderchitiet", lineRow("D1", "DEC-OLD", "VT7", 1.0, 1, 1));
    // Half a millisecond before December begins. A month limit cut at .999 would miss this order.
    // The search also has to cross the turn of the year to get here from January.
    insert("orders", orderRow("NOV", "2023-11-30T23:59:59.999500", "Đồng ý"));
    // Belongs to another department, so it must not be taken as the source.
    insert("orders", orderRow("NOV-OTHER", "2023-11-29T08:00:00.000", "Đồng ý", "Tòa B"));
    insert("orderchitiet", lineRow("N1", "NOV", "VT1", 3.0, 1000, 3000));
    insert("orderchitiet", lineRow("N2", "NOV", "VT2", 2.5, 3, 8));
    insert("orderchitiet", lineRow("N3", "NOV", "VT2", 1.5, 7, 11));
    auto *s = openDetail<ProjectOrderDetail>("JAN");
    s->button("copyPreviousButton")->click();
    ASSERT_TRUE(waitUntil([s] { return s->lines().size() == 3; }));
    const auto sent = QJsonDocument::fromJson(backend.requestsTo("/ordervtthemct")[0].body).array();
    // N1 is left out because JAN already has VT1. N2 and N3 share an item but are both copied, so
    // duplicates within the source are not merged.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["ThanhTien"], 8);
    EXPECT_EQ(sent[1].toObject()["ThanhTien"], 11);
    // 1000 already in the order plus the copied 8 and 11 give 1019.
    EXPECT_EQ(body(backend.requestsTo("/ordervtsua")[0]), QJsonObject({{"OrderID", "JAN"}, {"TongTien", 1019}}));
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText().startsWith("Đã thêm"); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã thêm 2 vật tư từ đơn hàng 30/11/2023");

    // Nothing new: no request.
    backend.clearRequests();
    // JAN now holds both VT1 and VT2, so nothing in November's order is new to it.
    s->button("copyPreviousButton")->click();
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText().startsWith("Không có vật tư mới"); }));
    EXPECT_TRUE(backend.requestsTo("/ordervtthemct").isEmpty());
}

TEST_F(OrdersTest, RemovalPostsTheTickedLinesAndTheTotalLeft)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Gửi", "Tòa A", 3500));
    insert("orderchitiet", lineRow("L1", "O1", "VT1", 1.0, 1000, 1000));
    insert("orderchitiet", lineRow("L2", "O1", "VT2", 1.0, 2000, 2000));
    insert("orderchitiet", lineRow("L3", "O1", "VT3", 1.0, 500, 500));
    // With one item stored the approving screen has no reason to download the list, which would
    // show a message of its own in the snack bar.
    insert("ordermathang", {{"ItemId", "VT1"}, {"Ten", "A"}, {"DonVi", "Cái"}});
    auto *s = openDetail<ProjectOrderDetail2>("O1");
    s->button("removeItemsButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "removeItemsDialog"; }));
    QWidget *dialog = top();
    // Pressed with nothing ticked: the user is asked to choose, and the dialog stays for the taps
    // below.
    click(dialog, "confirmRemoveButton");
    EXPECT_EQ(nav->lastSnackBarText(), "Vui lòng chọn ít nhất một vật tư để xoá");
    auto *chooser = dialog->findChild<vx::orders::RemovalChooser *>();
    ASSERT_TRUE(chooser);
    ASSERT_EQ(chooser->model()->rowCount(), 3);
    // Row 1 is tapped twice and ends unticked, leaving rows 2 and 0. The request still names L1
    // before L3, so it follows the rows and not the order of the taps.
    for (int row : {2, 0, 1, 1})
        tapBox(chooser, row);
    click(dialog, "confirmRemoveButton");
    ASSERT_TRUE(waitUntil([s] { return s->lines().size() == 1; }));
    ASSERT_EQ(backend.requestsTo("/ordervtxoact").size(), 1);
    EXPECT_EQ(backend.requestsTo("/ordervtxoact")[0].body, R"({"ItemUIDs":["L1","L3"]})");
    // 3500 less 1000 for L1 and 500 for L3 leaves 2000, the amount of L2.
    EXPECT_EQ(body(backend.requestsTo("/ordervtsua")[0]), QJsonObject({{"OrderID", "O1"}, {"TongTien", 2000}}));
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText() == "Đã xoá 2 vật tư"; }));
}

TEST_F(OrdersTest, DeleteEmptiesBothTablesForThatOrderOnly)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp"));
    insert("orders", orderRow("O2", "2024-03-02T08:00:00.000", "Nháp"));
    insert("orderchitiet", lineRow("L1", "O1", "VT1", 1.0, 1, 1));
    // O2 and its line are there to show that the deletion is limited to the chosen order; both are
    // looked for again at the end.
    insert("orderchitiet", lineRow("L2", "O2", "VT1", 1.0, 1, 1));
    auto *s = openDetail<ProjectOrderDetail>("O1");
    s->button("deleteButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
    click(top(), "yesButton");
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText() == "Đã xoá đơn hàng thành công"; }));
    EXPECT_EQ(backend.requestsTo("/ordervtxoa")[0].body, R"({"OrderID":"O1"})");
    const auto orders = await(DBHelper::instance().getAllOrders());
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].orderID, "O2");
    EXPECT_TRUE(await(DBHelper::instance().getOrderChiTietByOrderId("O1")).isEmpty());
    EXPECT_EQ(await(DBHelper::instance().getOrderChiTietByOrderId("O2")).size(), 1);
}

TEST_F(OrdersTest, RefusedSendShowsTheStatus)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp"));
    insert("ordermathang", {{"ItemId", "VT1"}, {"Ten", "A"}, {"DonVi", "Cái"}});
    backend.on("POST", "/ordervtgui", Reply::json("{}", 503));
    auto *s = openDetail<ProjectOrderDetail2>("O1");
    s->button("sendButton")->click();
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText().startsWith("Lỗi"); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Lỗi khi gửi đơn hàng: máy chủ trả về mã 503");
    // The local status changes only after the backend has accepted the order, so a refusal leaves
    // the draft as it was.
    EXPECT_EQ(s->order()->trangThai, "Nháp");
}

TEST_F(OrdersTest, AKindOutsideTheThreeSurvivesAnEditOfTheNoteAndIsStoredAfterAClose)
{
    ColumnMap row = orderRow("O1", "2024-03-01T08:00:00.000", "Nháp");
    row.append("PhanLoai", QString("4. Đơn bổ sung"));
    row.append("VanDe", QString("Không có"));
    insert("orders", row);
    auto *s = openDetail<ProjectOrderDetail>("O1");
    s->button("editButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "editOrderDialog"; }));
    QWidget *dialog = top();
    // The stored text matches none of the box's entries. Saving therefore has to fall back on the
    // stored value, since the box itself has nothing to give.
    EXPECT_EQ(dialog->findChild<QComboBox *>("kindBox")->currentIndex(), -1); // blank, but kept
    dialog->findChild<QLineEdit *>("noteField")->setText("Giao trước thứ Hai");
    // Has to be set up before the press, so that the screen can be closed while the reply is still
    // open.
    holdReplies("/ordervtsua");
    click(dialog, "saveButton");
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtsua").size() == 1; }));
    EXPECT_FALSE(s->button("sendButton")->isEnabled());
    closeScreen(s);
    releaseReplies();
    // orderRow leaves GhiChu unset, so the note's appearance shows that the row was written
    // although the screen had gone.
    ASSERT_TRUE(waitUntil([this] { return storedOrder("O1")->ghiChu.has_value(); }));
    ASSERT_TRUE(waitUntil([this] { return nav->dialogCount() == 0; })); // the dialog went with its 200
    // An edit sends the id, the fields of the dialog and the time of change. Title, department and
    // status are not part of it.
    EXPECT_EQ(backend.requestsTo("/ordervtsua")[0].body,
              QByteArray(R"({"OrderID":"O1","PhanLoai":"4. Đơn bổ sung","VanDe":"Không có",)"
                         R"("GhiChu":"Giao trước thứ Hai","NgayCapNhat":"2024-03-05T09:30:00.250"})"));
    const OrderModel stored = *storedOrder("O1");
    EXPECT_EQ(stored.phanLoai, "4. Đơn bổ sung");
    EXPECT_EQ(stored.ghiChu, "Giao trước thứ Hai");
    EXPECT_EQ(stored.ngayCapNhat->toIso(), "2024-03-05T09:30:00.250");

    // Choosing one of the three replaces it.
    auto *again = openDetail<ProjectOrderDetail>("O1");
    again->button("editButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "editOrderDialog"; }));
    // The entries count from 0, so index 1 is the kind whose text begins with "2.".
    top()->findChild<QComboBox *>("kindBox")->setCurrentIndex(1);
    // The path is still answered by the holding handler, but its flag was left open, so this save
    // gets its reply at once.
    click(top(), "saveButton");
    ASSERT_TRUE(waitUntil([this] { return storedOrder("O1")->phanLoai == "2. Đơn phát sinh"; }));
}

TEST_F(OrdersTest, OneDecisionAtATimeAndItsRowIsWrittenAfterTheScreensClose)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Gửi"));
    insert("ordermathang", {{"ItemId", "VT1"}, {"Ten", "A"}, {"DonVi", "Cái"}});
    auto *s = openDetail<ProjectOrderDetail2>("O1");
    holdReplies("/ordervtsua");
    s->button("approveButton")->click();
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtsua").size() == 1; }));
    EXPECT_FALSE(s->button("approveButton")->isEnabled());
    EXPECT_FALSE(s->button("rejectButton")->isEnabled());
    // Calls the method directly, past the disabled button, so the method itself has to turn the
    // second decision away. It is detached because nobody waits for its result.
    vx::detach(s->updateOrderStatus("Từ chối")); // the other decision, while the first is on its way
    // A second screen of the same order waits too.
    auto *second = new ProjectOrderDetail2("O1");
    nav->push(second);
    ASSERT_TRUE(waitUntil([second] { return !second->isLoading() && second->order(); }));
    // The screen was built after the decision began and pressed nothing itself, so the running
    // action has to be known per order and not per screen.
    EXPECT_TRUE(second->isActionRunning());
    EXPECT_FALSE(second->button("rejectButton")->isEnabled());
    second->grab().save(QString(VX_BINARY_DIR) + "/order_detail2_deciding.png");
    // Both screens are gone before the reply is released, so neither can be the one that writes
    // the row.
    closeScreen(second);
    closeScreen(s);
    releaseReplies();
    ASSERT_TRUE(waitUntil([this] { return storedOrder("O1")->trangThai == "Đồng ý"; }));
    // Gives a second decision that had wrongly been queued a chance to show before the requests
    // are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(backend.requestsTo("/ordervtsua").size(), 1);
    EXPECT_EQ(backend.requestsTo("/ordervtsua")[0].body, QByteArray(R"({"OrderID":"O1","TrangThai":"Đồng ý"})"));

    // Reopened, the order offers nothing more to decide.
    auto *reopened = openDetail<ProjectOrderDetail2>("O1");
    EXPECT_TRUE(reopened->visibleButtons().isEmpty());
}

TEST_F(OrdersTest, SendAndDeleteFinishTheirLocalWriteAfterTheScreenCloses)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp"));
    insert("orders", orderRow("O2", "2024-03-02T08:00:00.000", "Nháp"));
    insert("orderchitiet", lineRow("L2", "O2", "VT1", 1.0, 1, 1));

    // "Gửi" from the ordering side: once confirmed, a second press sends nothing.
    auto *s = openDetail<ProjectOrderDetail>("O1");
    holdReplies("/ordervtgui");
    s->button("sendButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "sendConfirm"; }));
    click(top(), "yesButton");
    // Reached only after the confirmation; from here until the reply arrives the order's other
    // actions are locked as well.
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtgui").size() == 1; }));
    EXPECT_FALSE(s->button("sendButton")->isEnabled());
    EXPECT_FALSE(s->button("deleteButton")->isEnabled());
    // Again past the disabled button: sendOrder itself must ignore a call while the first is
    // running.
    vx::detach(s->sendOrder());
    closeScreen(s);
    releaseReplies();
    ASSERT_TRUE(waitUntil([this] { return storedOrder("O1")->trangThai == "Gửi"; }));
    EXPECT_EQ(backend.requestsTo("/ordervtgui").size(), 1);
    EXPECT_EQ(backend.requestsTo("/ordervtgui")[0].body, QByteArray(R"({"OrderID":"O1"})"));

    // "Xoá": the order and its lines leave the local tables too.
    *heldOpen = false;
    auto *d = openDetail<ProjectOrderDetail>("O2");
    // Holds only because the flag was put back to false above; left open from the first half, it
    // would let this reply through at once.
    holdReplies("/ordervtxoa");
    d->button("deleteButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "deleteConfirm"; }));
    click(top(), "yesButton");
    ASSERT_TRUE(waitUntil([this] { return backend.requestsTo("/ordervtxoa").size() == 1; }));
    closeScreen(d);
    releaseReplies();
    // The result is empty once the row is gone, which here happens after the screen has closed.
    ASSERT_TRUE(waitUntil([this] { return !storedOrder("O2"); }));
    EXPECT_EQ(backend.requestsTo("/ordervtxoa")[0].body, QByteArray(R"({"OrderID":"O2"})"));
    EXPECT_TRUE(await(DBHelper::instance().getOrderChiTietByOrderId("O2")).isEmpty());
}

TEST_F(OrdersTest, RefusedRemovalsStaySilentAndKeepTheDialogOpen)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp", "Tòa A", 3000));
    insert("orderchitiet", lineRow("L1", "O1", "VT1", 1.0, 1000, 1000));
    insert("orderchitiet", lineRow("L2", "O1", "VT2", 1.0, 2000, 2000));
    auto *s = openDetail<ProjectOrderDetail>("O1");
    int ended = 0;
    // A refused removal shows no message, so the signal is the sign that an attempt has ended. The
    // count tells the first attempt from the second.
    QObject::connect(s, &vx::orders::OrderDetailScreen::operationFinished, s, [&ended] { ++ended; });
    s->button("removeItemsButton")->click();
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "removeItemsDialog"; }));
    QWidget *dialog = top();
    // Ticks L1 once for both attempts; the tick has to survive the refused one.
    tapBox(dialog->findChild<vx::orders::RemovalChooser *>(), 0);

    // The removal refused: nothing changes, nothing is said.
    backend.on("POST", "/ordervtxoact", Reply::json("{}", 500));
    click(dialog, "confirmRemoveButton");
    ASSERT_TRUE(waitUntil([&ended] { return ended == 1; }));
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_EQ(top(), dialog);
    // Local lines are deleted only after the backend has accepted the removal.
    EXPECT_EQ(await(DBHelper::instance().getOrderChiTietByOrderId("O1")).size(), 2);

    // The total refused: the line is gone on both sides, the old total and
    // the old list stay until the next reload, still without a message.
    backend.on("POST", "/ordervtxoact", Reply::json("{}"));
    backend.on("POST", "/ordervtsua", Reply::json("{}", 500));
    click(dialog, "confirmRemoveButton");
    ASSERT_TRUE(waitUntil([&ended] { return ended == 2; }));
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_EQ(top(), dialog);
    EXPECT_EQ(await(DBHelper::instance().getOrderChiTietByOrderId("O1")).size(), 1);
    // The request asked for 3000 - 1000 = 2000, but since it was refused, neither the stored total
    // nor the screen's list of two lines has moved.
    EXPECT_EQ(storedOrder("O1")->tongTien, 3000);
    EXPECT_EQ(s->lines().size(), 2);
    EXPECT_EQ(body(backend.requestsTo("/ordervtsua").last()), QJsonObject({{"OrderID", "O1"}, {"TongTien", 2000}}));
}

TEST_F(OrdersTest, CardPickerClosesOnAnErrorAfterItsLinesWereAnswered)
{
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Gửi"));
    insert("ordermathang", {{"ItemId", "VT1"}, {"Ten", "Nước lau"}, {"DonVi", "Can"}, {"DonGia", 1000}});
    auto *s = openDetail<ProjectOrderDetail2>("O1");
    ASSERT_TRUE(waitUntil([s] { return s->catalogue().size() == 1; }));
    s->button("addItemsButton")->click();
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<vx::orders::OrderItemPicker *>(top()); }));
    // The picker closes during the test and may be destroyed, so it is watched through a pointer
    // that turns null.
    QPointer<vx::orders::OrderItemPicker> picker = qobject_cast<vx::orders::OrderItemPicker *>(top());
    picker->model()->setQuantityText(0, "2");
    refuseLineInserts(); // the backend takes the line, the local insert fails
    picker->saveButton()->click();
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText().startsWith("Lỗi"); }));
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Lỗi khi lưu vật tư: ")) << nav->lastSnackBarText().toStdString();
    EXPECT_TRUE(nav->lastSnackBarText().contains("dòng bị từ chối")) << nav->lastSnackBarText().toStdString();
    // Either state counts as closed, because a closed dialog may be hidden for a while before it
    // is deleted.
    ASSERT_TRUE(waitUntil([picker] { return picker.isNull() || !picker->isVisible(); }));
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(backend.requestsTo("/ordervtthemct").size(), 1);
    // The failed local insert ends the save before the total is sent. In the table picker a
    // refused total, by contrast, leaves the picker open and silent.
    EXPECT_TRUE(backend.requestsTo("/ordervtsua").isEmpty());
}

TEST_F(OrdersTest, TheNoteOfTheCreationDialogGoesIntoTheDraft)
{
    insert("orderdinhmuc", {{"BoPhan", "Tòa A"}, {"ThangDat", "03/2024"}});
    auto *list = open(new ProjectOrder("Tòa A"));
    ASSERT_TRUE(waitUntil([list] { return !list->isLoading(); }));
    click(list, "createOrderButton");
    ASSERT_TRUE(waitUntil([this] { return top()->objectName() == "createOrderDialog"; }));
    // Index 2 is the third kind, stored and sent as "3. VT ban đầu".
    top()->findChild<QComboBox *>("kindBox")->setCurrentIndex(2);
    top()->findChild<QLineEdit *>("issueField")->setText("Thiếu găng tay");
    top()->findChild<QLineEdit *>("noteField")->setText("Giao trước ngày 10");
    click(top(), "saveButton");
    ASSERT_TRUE(waitUntil([list] { return list->orders().size() == 1; }));
    const QByteArray sent = backend.requestsTo("/ordervtmoi")[0].body;
    // One unbroken piece of the body, so it also fixes that kind, issue, note and time of change
    // follow each other in this order.
    EXPECT_TRUE(sent.contains(R"("PhanLoai":"3. VT ban đầu","VanDe":"Thiếu găng tay",)"
                              R"("GhiChu":"Giao trước ngày 10","NgayCapNhat":)"))
        << sent.constData();
    const OrderModel stored = *storedOrder(list->orders()[0].orderID);
    EXPECT_EQ(stored.ghiChu, "Giao trước ngày 10");
    EXPECT_EQ(stored.phanLoai, "3. VT ban đầu");
    EXPECT_EQ(stored.vanDe, "Thiếu găng tay");
}

} // namespace

TEST_F(OrdersTest, ApproverListPaintsItsCardsAndADoubleClickOpensOneOrder)
{
    insert("orders", orderRow("O1", "2024-03-02T08:00:00.000", "Gửi"));
    ColumnMap marked = orderRow("O2", "2024-03-01T08:00:00.000", "Gửi");
    // orderRow has already filled TenDon, so the value is put in its place with insert and not
    // added with append. The tags are there to show that a title is drawn as plain text and not
    // read as markup.
    marked.insert("TenDon", QString("<b>x</b> <img src=x>"));
    insert("orders", marked);
    auto *list = open(new ProjectOrder2("QLDV"));
    ASSERT_TRUE(waitUntil([list] { return list->allOrders().size() == 2; }));
    QCoreApplication::processEvents();
    vx::orders::OrderListView *view = list->listView();
    EXPECT_EQ(view->shownIds(), QStringList({"O1", "O2"}));
    // Rows are painted: no widget per order.
    EXPECT_TRUE(view->viewport()->findChildren<QWidget *>().isEmpty());
    const auto &rows = view->rows();
    // One month heading and two cards. The heading takes row 0, so row 1 is the card of O1 and row
    // 2 that of O2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].lines[0].text, "<b>x</b> <img src=x>");
    view->grab().save(QString(VX_BINARY_DIR) + "/approver_order_list.png");

    const int depth = nav->depth();
    // The card's rectangle is of use only after the list has been laid out; a click computed
    // earlier could land nowhere.
    ASSERT_TRUE(waitUntil([view] { return view->isVisible() && view->cardRect(1).height() > 0; }));
    const QPoint at = view->cardRect(1).center();
    ASSERT_EQ(view->indexAt(at).row(), 1) << at.x() << "," << at.y();
    vx::test::doubleClick(view->viewport(), at);
    QCoreApplication::processEvents();
    // Both presses together may open one page only, so the depth grows by exactly one.
    EXPECT_EQ(nav->depth(), depth + 1);
    EXPECT_TRUE(qobject_cast<ProjectOrderDetail2 *>(top()));
}


TEST_F(OrdersTest, TheRemovalChooserPaintsItsBoxesTicksByClickOrSpaceAndRemovesOnce)
{
    // Replaces the lines of O1 by n new ones, opens the removal dialog on them and returns how
    // many widgets it contains. The old navigator goes first, so that the screen loads the new
    // lines. It leaves the last dialog open for the rest of the test.
    const auto widgetsWith = [this](int n) {
        await(DBHelper::instance().clearTable(QStringLiteral("orderchitiet")));
        QList<ColumnMap> rows;
        for (int i = 0; i < n; ++i)
            rows << lineRow(QString("L%1").arg(i), "O1", QString("VT%1").arg(i), 1.0, 1000, 1000);
        await(DBHelper::instance().transactionalBatchInsert(QStringLiteral("orderchitiet"), rows));
        delete nav.data();
        auto *s = openDetail<ProjectOrderDetail>("O1");
        EXPECT_EQ(s->lines().size(), n);
        s->showDeleteItemsDialog();
        EXPECT_EQ(top()->objectName(), "removeItemsDialog");
        // Forces a drawing pass, so that widgets made only while painting would be counted too.
        top()->repaint();
        return top()->findChildren<QWidget *>().size();
    };
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp", "Tòa A", 3000));
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5);
    const auto many = widgetsWith(500);
    EXPECT_EQ(few, many);

    // From here on the test works in the dialog of 500 lines.
    QWidget *dialog = top();
    auto *chooser = dialog->findChild<vx::orders::RemovalChooser *>();
    ASSERT_TRUE(chooser);
    // The row's text shows the quantity with its decimal place, followed by the amount.
    EXPECT_EQ(chooser->model()->index(3, 0).data().toString(), "VT VT3\nSL: 1.0 Cái - " + vx::moneyText(1000));
    // A click ticks, a second unticks; a double click is two clicks, as the
    // box's was; Space ticks the current line, arrows move it.
    tapBox(chooser, 3);
    EXPECT_EQ(chooser->tickedUids(), QStringList{"L3"});
    tapBox(chooser, 3);
    EXPECT_TRUE(chooser->tickedUids().isEmpty());
    vx::test::doubleClick(chooser->viewport(), chooser->rowRect(1).center());
    EXPECT_TRUE(chooser->tickedUids().isEmpty());
    chooser->setFocus();
    chooser->setCurrentIndex(chooser->model()->index(0, 0));
    // Two steps down from row 0 reach row 2, so Space ticks L2.
    QTest::keyClick(chooser, Qt::Key_Down);
    QTest::keyClick(chooser, Qt::Key_Down);
    QTest::keyClick(chooser, Qt::Key_Space);
    tapBox(chooser, 499);
    EXPECT_EQ(chooser->tickedUids(), QStringList({"L2", "L499"}));
    dialog->grab().save(QString(VX_BINARY_DIR) + "/orders_removal.png");

    // Both presses of a double click on "Xoá" make one removal; the boxes
    // are held with the buttons until it ends.
    holdReplies("/ordervtxoact");
    auto *remove = dialog->findChild<QPushButton *>("confirmRemoveButton");
    // The reply is held, so the second press falls into the time when the first removal is still
    // running.
    vx::test::doubleClick(remove);
    EXPECT_FALSE(chooser->isEnabled());
    // Has no effect on the disabled list; the ticks stay as they were when the removal began.
    tapBox(chooser, 0);
    EXPECT_EQ(chooser->tickedUids(), QStringList({"L2", "L499"}));
    releaseReplies();
    ASSERT_TRUE(waitUntil([this] { return nav->lastSnackBarText() == "Đã xoá 2 vật tư"; }));
    ASSERT_EQ(backend.requestsTo("/ordervtxoact").size(), 1);
    EXPECT_EQ(backend.requestsTo("/ordervtxoact")[0].body, R"({"ItemUIDs":["L2","L499"]})");
}

// An order's own lines are painted cards of one list sized to its rows: as
// many widgets for five lines as for five hundred, pictures fetched only once
// their card is drawn, a line's card still inert to taps, and the page still
// scrolled by keys after a click on a card.
TEST_F(OrdersTest, TheDetailLinesArePaintedWithoutAWidgetPerLine)
{
    // A small picture made in memory, so the test needs no image file. The inner block ends the
    // buffer before the bytes are handed to the backend.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    backend.on("GET", "/vt0.png", Reply::text(png));
    backend.on("GET", "/far.png", Reply::text(png));
    // The picture addresses point at the fake backend, so each download is recorded and can be
    // counted.
    insert("ordermathang", {{"ItemId", "VT0"}, {"Ten", "Nước lau"}, {"HinhAnh", QString(backend.baseUrl() + "/vt0.png")}});
    insert("ordermathang", {{"ItemId", "FAR"}, {"Ten", "Xa"}, {"HinhAnh", QString(backend.baseUrl() + "/far.png")}});
    insert("orders", orderRow("O1", "2024-03-01T08:00:00.000", "Nháp", "Tòa A", 3000));
    // Stores n lines for O1 and opens the order afresh, waiting for the catalogue too because the
    // pictures' addresses come from it.
    const auto open = [this](int n) {
        await(DBHelper::instance().clearTable(QStringLiteral("orderchitiet")));
        QList<ColumnMap> rows;
        for (int i = 0; i < n; ++i) {
            // Row 0 has the near picture. The far one belongs to row 499 and so exists only when
            // 500 lines are opened.
            const QString item = i == 0 ? QString("VT0") : i == 499 ? QString("FAR") : QString("VT%1").arg(i);
            ColumnMap row = lineRow(QString("L%1").arg(i), "O1", item, 2.0, 1000, 2000);
            // One row carries a kind and a note with tags, to check the extra text lines and that
            // the tags stay literal.
            if (i == 1) {
                row.append("PhanLoai", QString("Hóa chất"));
                row.append("GhiChu", QString("<b>gấp</b>"));
            }
            rows << row;
        }
        await(DBHelper::instance().transactionalBatchInsert(QStringLiteral("orderchitiet"), rows));
        delete nav.data();
        auto *s = openDetail<ProjectOrderDetail>("O1");
        EXPECT_TRUE(waitUntil([s] { return !s->catalogue().isEmpty(); }));
        EXPECT_EQ(s->lines().size(), n);
        s->repaint();
        return s;
    };
    auto *s = open(5);
    const qsizetype fewWidgets = s->findChildren<QWidget *>().size();
    // The first card is drawn at once, so its picture is asked for without any scrolling.
    EXPECT_TRUE(waitUntil([this] { return backend.requestsTo("/vt0.png").size() == 1; }));
    QTest::qWait(100);
    s->grab().save("/tmp/order_detail_lines.png");
    auto *lines = s->findChild<vx::projects::PaintedRowsView *>("orderLines");
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->rowCount(), 5);
    EXPECT_EQ(lines->model()->index(1, 0).data().toString(),
              "VT VT1\nSố lượng: 2.0 Cái\nĐơn giá: " + vx::moneyText(1000)
                  + "\nPhân loại: Hóa chất\nGhi chú: <b>gấp</b>\n" + vx::moneyText(2000));

    s = open(500);
    EXPECT_EQ(s->findChildren<QWidget *>().size(), fewWidgets);
    lines = s->findChild<vx::projects::PaintedRowsView *>("orderLines");
    ASSERT_TRUE(lines);
    // The last line's picture waits until its card is scrolled into view.
    QTest::qWait(100);
    EXPECT_TRUE(backend.requestsTo("/far.png").isEmpty());

    // A card has no action: a double click on one opens, posts nothing.
    auto *scroll = s->findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    const int depth = nav->depth();
    // Counted after the screen has settled, so any later request would come from the click.
    const qsizetype posted = backend.requests().size();
    scroll->setFocus();
    vx::test::doubleClick(lines->viewport(), lines->rowRect(0).center());
    // There is no event to wait for when nothing should happen, so a wrong page or request is
    // given a short time to appear.
    QTest::qWait(50);
    EXPECT_EQ(nav->depth(), depth);
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_EQ(backend.requests().size(), posted);
    // The keys still scroll the page, all the way to the last card.
    ASSERT_TRUE(QApplication::focusWidget());
    // Sent to whichever widget holds the focus after the click, since that is where a user's key
    // would go.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
    // The limit ends the loop should the page stop scrolling; the comparison below then fails
    // instead of the test hanging.
    for (int i = 0; i < 2000 && scroll->verticalScrollBar()->value() < scroll->verticalScrollBar()->maximum(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scroll->verticalScrollBar()->maximum());
    // The last card has now come into view, and with it the request that was absent before.
    EXPECT_TRUE(waitUntil([this] { return backend.requestsTo("/far.png").size() == 1; }));
}
