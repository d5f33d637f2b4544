// Moving orders on: the next-status rule, the app-builder approval, the
// backend's GET actions and the in-flight bookkeeping around them.
#include <gtest/gtest.h>

#include "hotel/hub/hs_sync.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::hotel::OrderActionOutcome;
using vx::hotel::OrderListController;
using vx::hotel::OrderListKind;

namespace {

// Serves as the route to stub and as the text compared with the request line, so a change here
// moves both together.
const QString AppBuilderPath = QStringLiteral("/ab/api/v2/apps/app-123/tables/DonHang/Action");

// Builds the exact bytes the approval must send. The comparison is made on the whole body, so key
// order, spacing and the UTF-8 form of the Vietnamese keys all count. The two-argument arg() fills
// both places in one pass, so a percent sign inside the number would not be taken for a
// placeholder.
QByteArray expectedAppBuilderBody(const QString &number, const QString &rowValue)
{
    return QStringLiteral("{\"Action\":\"Edit\",\"Properties\":{\"Locale\":\"en-US\","
                          "\"Location\":\"47.623098, -122.330184\",\"Timezone\":\"SE Asia Standard Time\","
                          "\"UserSettings\":{\"Người dùng\":\"nv.duyet\",\"Mật khẩu\":\"246810\"}},"
                          "\"Rows\":[{\"Số phiếu\":\"%1\",\"Phương thức giao hàng\":\"%2\"}]}")
        .arg(number, rowValue)
        .toUtf8();
}

// Sends nothing anywhere: a port that nobody listens on.
const QString ClosedBase = QStringLiteral("http://127.0.0.1:9");

} // namespace

// The status is trimmed before it is looked up, but its letter case counts: " Gửi" is approved to
// "Duyệt", while "gửi" comes back unchanged. The display names tested below ignore case, so the
// two lookups must not be merged.
TEST_F(OrdersHsTest, NextStatusIsExactOnTheTrimmedStatus)
{
    struct Case {
        const char *current;
        const char *action;
        const char *next;
    };
    // Both approval labels lead to an approved status, and sending has its own pairs. A status
    // that does not fit the action comes back as it was, as does "Gửi" with the unknown action
    // "Xoá"; callers get a usable status, not an empty one.
    const Case cases[] {
        {"Chưa xong", "Gửi", "Gửi"},
        {"Xuất Nội bộ", "Gửi", "Gửi Xuất Nội bộ"},
        {"Gửi", "Duyệt đơn", "Duyệt"},
        {" Gửi", "Duyệt đơn", "Duyệt"},
        {"gửi", "Duyệt đơn", "gửi"},
        {"Chưa xong", "Duyệt đơn", "Chưa xong"},
        {"Gửi Xuất Nội bộ", "Duyệt nhanh", "Xuất Nội bộ xong"},
        {"Dự trù", "Duyệt nhanh", "Dự trù đã duyệt"},
        {"XNK Đặt hàng ", "Duyệt đơn", "XNK Đặt hàng đã duyệt"},
        {"Gửi", "Gửi", "Gửi"},
        {"Gửi", "Xoá", "Gửi"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OrderListController::nextStatus(QString::fromUtf8(c.current), QString::fromUtf8(c.action)),
                  QString::fromUtf8(c.next))
            << c.current << " / " << c.action;
}

// The same stored status reads differently in each list: "Dự trù" is an orange "Chờ duyệt (Dự
// trù)" in Mine, plain grey in Daily and purple in Xnk. Letter case is ignored, so "cần xuất" is
// shown as "Cần xuất".
TEST_F(OrdersHsTest, DisplayNamesAndColoursPerList)
{
    OrderListController mine(OrderListKind::Mine), daily(OrderListKind::Daily, "kho_hn"),
        xnk(OrderListKind::Xnk, "xnk1");
    struct Case {
        OrderListController *list;
        std::optional<QString> status;
        QString name;
        QRgb colour;
    };
    // Colours are 0xAARRGGBB, fully opaque. Grey 0xFF9E9E9E is what a status without a colour of
    // its own gets in each list, and an order with no status has an empty name and the same grey.
    const QList<Case> cases {
        {&mine, "GỬI", "Chờ duyệt", 0xFFFF9800},
        {&mine, "Dự trù", "Chờ duyệt (Dự trù)", 0xFFFF9800},
        {&mine, "Đã giao", "Đã giao hàng", 0xFF2196F3},
        {&mine, "Duyệt", "Duyệt", 0xFF9E9E9E},
        {&mine, std::nullopt, "", 0xFF9E9E9E},
        {&daily, "Dự trù", "Dự trù", 0xFF9E9E9E},
        {&daily, "cần xuất", "Cần xuất", 0xFF9E9E9E},
        {&daily, "Đã huỷ", "Đã huỷ", 0xFFF44336},
        {&xnk, "dự trù", "Dự trù", 0xFF9C27B0},
        {&xnk, "Dự trù đã duyệt", "Dự trù đã duyệt", 0xFF2196F3},
        {&xnk, "xnk đặt hàng", "XNK Đặt hàng", 0xFFFF9800},
        {&xnk, "Gửi", "Gửi", 0xFF9E9E9E},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status.value_or("none").toStdString());
        EXPECT_EQ(c.list->statusDisplayName(c.status), c.name);
        EXPECT_EQ(c.list->statusColor(c.status), c.colour);
    }
}

// Follows one approval from the request through the stored row, the list in memory and the
// in-flight marks, then repeats it for an order that does not move, for an unknown number and for
// a summary list.
TEST_F(OrdersHsTest, AppBuilderApprovalSendsTheEditActionAndMovesTheOrderLocally)
{
    backend.on("POST", AppBuilderPath, Reply::json(R"({"Rows":[]})"));
    // The values of a row are number, creator, status, branch, date and time of last update;
    // trailing ones may be left out.
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-09", "2024-05-09 08:00"},
               {"DH-2", "an", "Chưa xong", "HN"},
               {"K-7", "x", "Cần xuất", "HN"}});
    auto mine = loaded(OrderListKind::Mine, "duyet1");
    EXPECT_EQ(mine->approvalButtonText("DH-1", false), QStringLiteral("Duyệt đơn"));
    EXPECT_TRUE(run(mine->approveOrder("DH-1")));

    // Asserted rather than expected, because first() on an empty list is undefined.
    ASSERT_EQ(backend.requestsTo(AppBuilderPath).size(), 1);
    const RecordedRequest sent = backend.requestsTo(AppBuilderPath).first();
    EXPECT_EQ(sent.requestLine, QStringLiteral("POST ") + AppBuilderPath + QStringLiteral(" HTTP/1.1"));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("applicationAccessKey"), "V2-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z0123-45678-9ABCD");
    // With no status key passed, the row value is the order number itself, hence the number twice.
    EXPECT_EQ(sent.body, expectedAppBuilderBody("DH-1", "DH-1"));

    // The new status is written to the database and to the loaded list without a reload. The time
    // of last update keeps its old value, as the check on the moved order shows.
    EXPECT_EQ(storedStatus("DH-1"), QStringLiteral("Duyệt"));
    const auto &all = mine->allOrders();
    const auto moved = *std::find_if(all.begin(), all.end(), [](const auto &o) { return o.soPhieu == "DH-1"; });
    EXPECT_EQ(moved.trangThai, QStringLiteral("Duyệt"));
    EXPECT_EQ(moved.thoiGianCapNhatMoiNhat, QStringLiteral("2024-05-09 08:00"));
    // Two records are kept per order: the status map says how the action ended, and the processing
    // set keeps the order busy. After a success both hold DH-1, so the button still reads as in
    // progress.
    EXPECT_EQ(mine->orderStatus("DH-1"), QStringLiteral("success"));
    EXPECT_TRUE(mine->processingOrders().contains("DH-1")); // until the next load
    EXPECT_EQ(mine->approvalButtonText("DH-1", false), QStringLiteral("Đang xử lý..."));

    // An order that approval does not move stays as it is.
    EXPECT_TRUE(run(mine->approveOrder("DH-2")));
    // The request for DH-2 did go out and succeeded; it is the next-status rule that maps "Chưa
    // xong" to itself on approval.
    EXPECT_EQ(storedStatus("DH-2"), QStringLiteral("Chưa xong"));
    run(mine->loadOrders());
    EXPECT_TRUE(mine->processingOrders().isEmpty());

    // An order the list no longer holds sends nothing.
    EXPECT_FALSE(run(mine->approveOrder("DH-404")));
    // Two requests are those of DH-1 and DH-2; the refused DH-404 added none.
    EXPECT_EQ(backend.requestsTo(AppBuilderPath).size(), 2);

    // The summaries append the status key to the row value and change nothing locally.
    auto daily = loaded(OrderListKind::Daily, "kho_hn");
    EXPECT_TRUE(run(daily->approveOrder("K-7", "cần xuất")));
    // The key is appended without a separator and in the letter case the caller passed, although
    // the stored status is written "Cần xuất".
    EXPECT_EQ(backend.requestsTo(AppBuilderPath).last().body, expectedAppBuilderBody("K-7", "K-7cần xuất"));
    EXPECT_EQ(storedStatus("K-7"), QStringLiteral("Cần xuất"));
}

// Just a 200 counts as success. On a failure the order leaves the processing set, so it can be
// tried again, but its "error" mark stays in the map, and isOrderBeingProcessed is true in all
// four rows because a map entry is enough for it.
TEST_F(OrdersHsTest, ApprovalOutcomesMarkTheOrder)
{
    addOrders({{"DH-1", "an", "Gửi", "HN"}});
    struct Case {
        const char *what;
        std::optional<int> status; // none: nothing answers
        bool ok;
        QString mark;
        bool inSet;
        QString stored;
    };
    const QList<Case> cases {
        {"200", 200, true, "success", true, "Duyệt"},
        {"500", 500, false, "error", false, "Gửi"},
        {"201 is not success", 201, false, "error", false, "Gửi"},
        {"no connection", std::nullopt, false, "error", false, "Gửi"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The 200 row leaves "Duyệt" in the database, so the status is put back before the new
        // list reads it.
        run(db().updateDonHangStatus("DH-1", "Gửi"));
        // Switching to the closed port is not undone inside the loop, so the row without a status
        // has to stay the last one.
        if (c.status)
            backend.on("POST", AppBuilderPath, Reply::text("trả lời", *c.status));
        else
            useSettings(settingsWith(ClosedBase));
        auto mine = loaded(OrderListKind::Mine, "duyet1");
        EXPECT_EQ(run(mine->approveOrder("DH-1")), c.ok);
        EXPECT_EQ(mine->orderStatus("DH-1"), c.mark);
        EXPECT_EQ(mine->processingOrders().contains("DH-1"), c.inSet);
        EXPECT_TRUE(mine->isOrderBeingProcessed("DH-1"));
        EXPECT_EQ(storedStatus("DH-1"), c.stored);
        EXPECT_EQ(mine->allOrders().first().trangThai, c.stored);
    }
}

// Success marks are cleared by a periodic tick, not by the reply. Two approvals in flight at once
// must share a single timer, which stops itself when the map is empty.
TEST_F(OrdersHsTest, TwoApprovalsShareOneTimerThatATickEmpties)
{
    Delay::setCurrent(std::make_shared<ScaledDelay>(200.0)); // 10 s tick → 50 ms
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", AppBuilderPath, Reply::text("{}").heldBy(gate));
    addOrders({{"DH-1", "an", "Gửi", "HN"}, {"DH-2", "an", "Dự trù", "HN"}});
    auto mine = loaded(OrderListKind::Mine, "duyet1");
    QList<bool> results;
    // connect() starts the approval and returns at once, which lets the second one begin while the
    // first still waits at the gate.
    QCoro::connect(mine->approveOrder("DH-1"), mine.get(), [&](bool ok) { results << ok; });
    QCoro::connect(mine->approveOrder("DH-2"), mine.get(), [&](bool ok) { results << ok; });
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    EXPECT_TRUE(mine->isStatusTimerRunning());
    // One timer among the list's children shows that the second approval reused the first one's.
    EXPECT_EQ(mine->findChildren<QTimer *>().size(), 1);
    // Entries still processing survive the ticks.
    EXPECT_EQ(mine->orderStatusMap().size(), 2);

    gate->open();
    ASSERT_TRUE(waitUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (QList<bool> {true, true}));
    // Once the replies are in, the next ticks drop the finished entries, and the timer stops with
    // the last of them.
    ASSERT_TRUE(waitUntil([&] { return !mine->isStatusTimerRunning(); }));
    EXPECT_TRUE(mine->orderStatusMap().isEmpty());
    EXPECT_FALSE(mine->isOrderBeingProcessed("DH-9"));
}

// Takes the three GET actions of the Mine list through success, and a quick approval through a
// refusal, checking the texts for the user together with what was stored and marked.
TEST_F(OrdersHsTest, BackendActionsReportTheirOutcome)
{
    // The ninth value, "vxgroup", is what makes VX-1 a group order; the empty variants only fill
    // the columns before it.
    addOrders({{"VX-1", "an", "Gửi", "HN", "2024-05-09", QVariant(), QVariant(), QVariant(), "vxgroup"},
               {"VX-2", "an", "Xuất Nội bộ", "HN"},
               {"A/B", "an", "Gửi", "HN"}});
    backend.on("GET", "/hoteldonhangduyet/.*", Reply::text("ok"));
    backend.on("GET", "/hoteldonhanggui/.*", Reply::text("ok"));
    backend.on("GET", "/hoteldonhangxoa/.*", Reply::text("đã xoá"));
    // This order fits the general route above as well, and the refusal further down depends on
    // this one answering. Routes are written with the slash decoded, while the recorded target
    // keeps it as %2F.
    backend.on("GET", "/hoteldonhangduyet/A/B", Reply::text("máy chủ lỗi", 500));
    auto mine = loaded(OrderListKind::Mine, "an");
    EXPECT_TRUE(OrderListController::isGroupOrder(mine->allOrders().first()));

    OrderActionOutcome quick = run(mine->quickApproveGroupOrder("VX-1"));
    EXPECT_TRUE(quick.ok);
    EXPECT_EQ(quick.title, QStringLiteral("Thành công"));
    EXPECT_EQ(quick.message, QStringLiteral("Đơn hàng đã được duyệt nhanh thành công và trạng thái đã được cập "
                                            "nhật thành \"Duyệt\"."));
    EXPECT_EQ(storedStatus("VX-1"), QStringLiteral("Duyệt"));
    EXPECT_EQ(mine->orderStatus("VX-1"), QStringLiteral("success"));

    // VX-2 carries no group marker and is sent all the same: the method does not check the marker,
    // so offering the button to the right orders is left to the card.
    OrderActionOutcome sent = run(mine->sendGroupOrder("VX-2"));
    EXPECT_EQ(sent.message, QStringLiteral("Đơn hàng đã được gửi thành công và trạng thái đã được cập nhật thành "
                                           "\"Gửi Xuất Nội bộ\"."));
    EXPECT_EQ(storedStatus("VX-2"), QStringLiteral("Gửi Xuất Nội bộ"));

    // A number with a slash is one path segment.
    OrderActionOutcome deleted = run(mine->deleteOrder("A/B"));
    // An unescaped slash would split the number into two segments and address something else.
    EXPECT_EQ(backend.requests().last().target, QStringLiteral("/hoteldonhangxoa/A%2FB"));
    EXPECT_EQ(deleted.message,
              QStringLiteral("Đơn hàng A/B đã được xoá thành công.\n\nVui lòng nhấn đồng bộ ở trên để cập nhật danh sách."));
    EXPECT_FALSE(mine->processingOrders().contains("A/B")); // a delete marks only the map
    run(mine->loadOrders());
    EXPECT_TRUE(numbers(mine->allOrders()).contains("A/B")); // gone only after the hub's next download

    OrderActionOutcome refused = run(mine->quickApproveGroupOrder("A/B"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.title, QStringLiteral("Lỗi"));
    EXPECT_EQ(refused.message, QStringLiteral("Không thể duyệt nhanh đơn hàng. Vui lòng thử lại sau."));
    // A refusal reports the URL as sent, the status code and the reply's text, one line each.
    EXPECT_EQ(refused.details, (QStringList {"URL: " + backend.baseUrl() + "/hoteldonhangduyet/A%2FB",
                                             "Mã lỗi: 500", "Phản hồi: máy chủ lỗi"}));
    EXPECT_EQ(mine->orderStatus("A/B"), QStringLiteral("error"));
    EXPECT_FALSE(mine->processingOrders().contains("A/B"));
    EXPECT_TRUE(mine->isOrderBeingProcessed("A/B"));
    EXPECT_EQ(storedStatus("A/B"), QStringLiteral("Gửi"));

    // For a number not in the list, ran is false, which tells "not started" apart from a failed
    // request.
    EXPECT_FALSE(run(mine->sendGroupOrder("DH-404")).ran);
}

// Daily moves go to /hoteldonhangchuyen and Xnk moves to /hoteldonhangduyet, through the same
// method. Unlike the actions of Mine, a successful move leaves the local status alone, so its
// message asks the user to refresh.
TEST_F(OrdersHsTest, SummaryMovesUseTheirOwnPath)
{
    backend.on("GET", "/hoteldonhangchuyen/.*", Reply::text("ok"));
    backend.on("GET", "/hoteldonhangduyet/.*", Reply::text("no", 404));
    addOrders({{"K-1", "x", "Cần xuất", "HN"}});
    auto daily = loaded(OrderListKind::Daily, "kho_hn");
    OrderActionOutcome moved = run(daily->quickApproveOrder("K-1"));
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.message, QStringLiteral("Đơn hàng đã được chuyển trạng thái thành công. Vui lòng làm mới hoặc "
                                            "đồng bộ lại để xem kết quả."));
    EXPECT_EQ(storedStatus("K-1"), QStringLiteral("Cần xuất"));

    auto xnk = loaded(OrderListKind::Xnk, "xnk1");
    OrderActionOutcome failed = run(xnk->quickApproveOrder("K-1"));
    EXPECT_EQ(backend.requests().last().target, QStringLiteral("/hoteldonhangduyet/K-1"));
    // Summary failures put the status code into the message itself, where the Mine actions fill
    // the details list.
    EXPECT_EQ(failed.message,
              QStringLiteral("Không thể chuyển trạng thái đơn hàng. Vui lòng thử lại sau. [Mã lỗi: 404]"));
    EXPECT_EQ(xnk->orderStatus("K-1"), QStringLiteral("error"));
}

TEST_F(OrdersHsTest, SilentOrUnreachableServerLeadsIntoTheErrorPath)
{
    // Set before the first request, so that the scaled limit applies to each call below.
    Delay::setCurrent(std::make_shared<ScaledDelay>(200.0)); // 60 s of silence → 300 ms
    backend.on("GET", "/hoteldonhanggui/.*", Reply::text("late").heldBy(ReplyGate::late()));
    backend.on("POST", AppBuilderPath, Reply::text("late").heldBy(ReplyGate::late()));
    addOrders({{"VX-1", "an", "Chưa xong", "HN"}});
    auto mine = loaded(OrderListKind::Mine, "an");

    OrderActionOutcome sent = run(mine->sendGroupOrder("VX-1"));
    EXPECT_FALSE(sent.ok);
    EXPECT_EQ(sent.title, QStringLiteral("Lỗi"));
    EXPECT_EQ(sent.message, QStringLiteral("Không thể gửi đơn hàng."));
    ASSERT_EQ(sent.details.size(), 1);
    // Just the prefix is compared, since the rest is the error text of the failed request.
    EXPECT_TRUE(sent.details.first().startsWith(QStringLiteral("Chi tiết lỗi: ")));
    EXPECT_EQ(mine->orderStatus("VX-1"), QStringLiteral("error"));
    EXPECT_FALSE(run(mine->approveOrder("VX-1")));
    // A send that went through would have stored "Gửi", so the old status shows that a silent
    // server moves nothing.
    EXPECT_EQ(storedStatus("VX-1"), QStringLiteral("Chưa xong"));

    useSettings(settingsWith(ClosedBase));
    auto daily = loaded(OrderListKind::Daily, "kho_hn");
    // K-1 was not added in this test, yet the move is attempted: a summary works from the number
    // alone, where the Mine actions turn down a number they do not hold.
    OrderActionOutcome moved = run(daily->quickApproveOrder("K-1"));
    EXPECT_TRUE(moved.message.startsWith(QStringLiteral("Không thể chuyển trạng thái đơn hàng. Lỗi: ")));
    EXPECT_FALSE(daily->processingOrders().contains("K-1"));
}

// The local write belongs to the action, not to the list that started it. The backend has already
// moved the order, so dropping the write on closing would leave the database behind.
TEST_F(OrdersHsTest, AnApprovalStillStoresItsStatusWhenTheListClosesMeanwhile)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", AppBuilderPath, Reply::text("{}").heldBy(gate));
    backend.on("GET", "/hoteldonhanggui/.*", Reply::text("ok").heldBy(gate));
    addOrders({{"DH-1", "an", "Gửi", "HN"}, {"VX-2", "an", "Xuất Nội bộ", "HN"}});
    auto mine = loaded(OrderListKind::Mine, "duyet1");
    std::optional<bool> approved;
    std::optional<OrderActionOutcome> sent;
    // The application is the context here because the callback must still run after the list is
    // destroyed; with the list as context it would be dropped.
    QCoro::connect(mine->approveOrder("DH-1"), qApp, [&](bool ok) { approved = ok; });
    QCoro::connect(mine->sendGroupOrder("VX-2"), qApp, [&](OrderActionOutcome o) { sent = std::move(o); });
    // Both requests must have arrived before the list goes, so that it is destroyed while the
    // actions wait for their replies.
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 2; }));
    mine.reset();
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return approved.has_value() && sent.has_value(); }));
    EXPECT_TRUE(*approved);
    EXPECT_TRUE(sent->ok);
    EXPECT_EQ(storedStatus("DH-1"), QStringLiteral("Duyệt"));
    EXPECT_EQ(storedStatus("VX-2"), QStringLiteral("Gửi Xuất Nội bộ"));
}

// An approval while the hub's download of the orders is on its way: the
// download's commit puts the table back as the backend sent it, so the
// approval's local status is written after that commit, and stays.
TEST_F(OrdersHsTest, AnApprovalDuringTheOrdersDownloadOutlivesItsCommit)
{
    backend.on("POST", AppBuilderPath, Reply::json(R"({"Rows":[]})"));
    auto gate = std::make_shared<ReplyGate>();
    // The download still carries DH-1 as "Gửi", so committing it after the approval's write would
    // undo the approval. That makes the order of the two writes visible in the stored status.
    backend.on("GET", "/hoteldonhang/.*",
        Reply::json(R"([{"soPhieu":"DH-1","nguoiTao":"an","trangThai":"Gửi","thoiGianDatHang":"HN"}])").heldBy(gate));
    QJsonObject settings = settingsWith(backend.baseUrl());
    settings.insert("client_signing_key", "khoa_thu_nghiem");
    useSettings(settings);
    addOrders({{"DH-1", "an", "Gửi", "HN", "2024-05-09", "2024-05-09 08:00"}});
    auto mine = loaded(OrderListKind::Mine, "duyet1");

    bool downloaded = false;
    QCoro::connect(vx::hotel::syncDonHang(QStringLiteral("duyet1")), mine.get(), [&] { downloaded = true; });
    // The approval starts only after the download's request has reached the backend, which fixes
    // the overlap under test.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/hoteldonhang/.*").size() == 1; }));
    std::optional<bool> approved;
    QCoro::connect(mine->approveOrder("DH-1"), mine.get(), [&](bool ok) { approved = ok; });
    // The approval's own reply is not held, so from here on nothing but the download can keep it
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(AppBuilderPath).size() == 1; }));
    QTest::qWait(50); // observing only: the local write waits for the download
    EXPECT_FALSE(approved.has_value());
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return downloaded && approved.has_value(); }));
    EXPECT_TRUE(*approved);
    EXPECT_EQ(storedStatus("DH-1"), QStringLiteral("Duyệt"));
}
