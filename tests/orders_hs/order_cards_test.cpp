// What a card and a table row offer: the button matrix of each list (status,
// own, group, approver or mover, in flight), the sizes, the money text and the
// table's date order.
#include <gtest/gtest.h>

#include "hotel/orders/order_card.h"
#include <QApplication>
#include <QPainter>
#include "hotel/orders/order_table_view.h"
#include "orders_hs/orders_hs_fixture.h"

using namespace vx;
using namespace vx::test;
using vx::data::DonHangModel;
using vx::hotel::OrderListController;
using vx::hotel::OrderListKind;

namespace {

// "Xoá|Sửa|!Đang xử lý..." – labels in bar order, "!" before a disabled one;
// "-" when the bar is not shown at all.
QString barText(const vx::hotel::CardBar &bar)
{
    if (!bar.shown)
        return QStringLiteral("-");
    QStringList out;
    for (const auto &b : bar.buttons)
        out << (b.enabled ? QString() : QStringLiteral("!")) + b.label;
    return out.join(QLatin1Char('|'));
}

// Table actions are told apart by their tool tips, and "@" marks a spinner: a disabled action in
// flight reads "!Đang xử lý...@".
QString rowText(const QList<vx::hotel::TableAction> &actions)
{
    QStringList out;
    for (const auto &a : actions)
        out << (a.enabled ? QString() : QStringLiteral("!")) + a.toolTip + (a.spinner ? QStringLiteral("@") : QString());
    return out.join(QLatin1Char('|'));
}

// Arguments left out stay null, which is a case of its own in the tables below. The marker lands
// in phuongThucGiaoHang and decides whether the order is a group order; the branch lands in
// thoiGianDatHang.
DonHangModel cardOrder(std::optional<QString> number, std::optional<QString> creator, std::optional<QString> status,
                       std::optional<QString> marker = std::nullopt, std::optional<QString> branch = std::nullopt)
{
    DonHangModel o;
    o.soPhieu = std::move(number);
    o.nguoiTao = std::move(creator);
    o.trangThai = std::move(status);
    o.phuongThucGiaoHang = std::move(marker);
    o.thoiGianDatHang = std::move(branch);
    return o;
}

// Picks the list by user: "an" selects the plain user's list, any other name the approver's.
struct CardCase {
    const char *user;
    DonHangModel order;
    const char *bar;
};

} // namespace

// The in-flight orders: P-1 stays in flight (its send is held), E-1 failed
// (its quick approval answered 500), S-1 succeeded.
class OrderCardsTest : public OrdersHsTest {
protected:
    // Loads the list and brings it into the three states through real actions, so the marks are
    // those the controller sets itself. It suits Mine and Daily lists: an Xnk move would go to
    // /hoteldonhangduyet, where no held route for P-1 exists.
    void putInFlight(OrderListController &list)
    {
        held = true;
        run(list.loadUserAndOrders());
        if (list.kind() == OrderListKind::Mine) {
            // The reply arrives in TearDown, after the test's own list is gone, so the callback
            // hangs on the application and captures nothing.
            QCoro::connect(list.sendGroupOrder("P-1"), qApp, [](auto) {});
            // The processing set is filled while the request is under way; waiting for it keeps
            // P-1 marked before the other two actions run.
            ASSERT_TRUE(waitUntil([&] { return list.processingOrders().contains("P-1"); }));
            EXPECT_FALSE(run(list.quickApproveGroupOrder("E-1")).ok);
            EXPECT_TRUE(run(list.quickApproveGroupOrder("S-1")).ok);
        } else {
            QCoro::connect(list.quickApproveOrder("P-1"), qApp, [](auto) {});
            ASSERT_TRUE(waitUntil([&] { return list.processingOrders().contains("P-1"); }));
            EXPECT_FALSE(run(list.quickApproveOrder("E-1")).ok);
            EXPECT_TRUE(run(list.quickApproveOrder("S-1")).ok);
        }
    }
    // The base class goes first, as the routes and orders below use its backend and database.
    void SetUp() override
    {
        OrdersHsTest::SetUp();
        gate = std::make_shared<ReplyGate>();
        // P-1 is held on the send path for Mine and on the move path for Daily. E-1 and S-1 have a
        // route for quick approvals and one for moves, so each kind of list finds the same three
        // outcomes.
        backend.on("GET", "/hoteldonhanggui/P-1", Reply::text("ok").heldBy(gate));
        backend.on("GET", "/hoteldonhangduyet/E-1", Reply::text("lỗi", 500));
        backend.on("GET", "/hoteldonhangduyet/S-1", Reply::text("ok"));
        backend.on("GET", "/hoteldonhangchuyen/E-1", Reply::text("lỗi", 500));
        backend.on("GET", "/hoteldonhangchuyen/S-1", Reply::text("ok"));
        backend.on("GET", "/hoteldonhangchuyen/P-1", Reply::text("ok").heldBy(gate));
        addOrders({{"P-1", "duyet1", "Chưa xong", "HN"}, {"E-1", "duyet1", "Đã huỷ", "HN"},
                   {"S-1", "duyet1", "Đã huỷ", "HN"}});
    }
    void TearDown() override
    {
        // The gate opens before the wait, because P-1 cannot change its status until its reply
        // comes through; a send turns "Chưa xong" into "Gửi".
        gate->open();
        // The held action finishes its local write after its reply: let it
        // do so in this test's database, not in the next test's.
        if (held)
            waitUntil([&] { return storedStatus("P-1") != QStringLiteral("Chưa xong"); }, 3000);
        OrdersHsTest::TearDown();
    }
    // Set by putInFlight, so a test that starts no held action skips the wait in TearDown.
    bool held = false;
    std::shared_ptr<ReplyGate> gate;
};

// Checks which buttons a card of the Mine list offers, in bar order, for a plain user and for an
// approver with actions in flight.
TEST_F(OrderCardsTest, OrderListCardButtons)
{
    // Each list is loaded while its own user is signed in and keeps answering for that user after
    // the next sign-in, so the order of these steps matters.
    signIn("an");
    OrderListController an(OrderListKind::Mine, "an");
    run(an.loadUserAndOrders());
    signIn("duyet1");
    OrderListController approver(OrderListKind::Mine);
    run(approver.loadUserAndOrders());
    putInFlight(approver);
    // The marker is spelled with different letter case in the three button tests, since the group
    // check ignores case.
    const QString vx = QStringLiteral("VxGroup");
    // The creator is compared without case, so "AN" owns an order as "an". Approval accepts "gửi"
    // but not "Gửi " with its trailing blank. Without a number the three document buttons go, but
    // editing stays. A failed order such as E-1 keeps its delete button disabled, because that
    // looks at the status map, while its approve button is back, because that looks at the
    // processing set; S-1 is in both, so both are off.
    const QList<CardCase> cases {
        // own orders of a plain user
        {"an", cardOrder("A", "an", "Chưa xong"), "Xoá|Sửa|PXK|PYC|QR"},
        {"an", cardOrder("A", "AN", "Chưa xong", vx), "Xoá|Sửa|Gửi|PXK|PYC|QR"},
        {"an", cardOrder("A", "an", "Xuất Nội bộ", vx), "Xoá|Sửa|Gửi|PXK|PYC|QR"},
        {"an", cardOrder("A", "an", "nháp", vx), "Sửa"},
        {"an", cardOrder("A", "an", "Gửi", vx), "Xoá|PXK|PYC|QR"},
        {"an", cardOrder("A", "an", "gửi"), "Xoá|PXK|PYC|QR"},
        {"an", cardOrder("A", "an", "Đã giao"), "PXK|PYC|QR"},
        {"an", cardOrder("A", "binh", "Chưa xong", vx), "PXK|PYC|QR"},
        {"an", cardOrder(std::nullopt, "an", "Chưa xong"), "Xoá|Sửa"},
        {"an", cardOrder("A", "an", std::nullopt), "PXK|PYC|QR"},
        // the approver
        {"duyet1", cardOrder("A", "an", "Gửi", vx), "PXK|PYC|QR|Duyệt nhanh"},
        {"duyet1", cardOrder("A", "an", "gửi"), "PXK|PYC|QR|Duyệt đơn"},
        {"duyet1", cardOrder("A", "an", "Dự trù"), "PXK|PYC|QR|Duyệt đơn"},
        {"duyet1", cardOrder("A", "an", "Gửi "), "PXK|PYC|QR"},
        {"duyet1", cardOrder("A", "an", "Duyệt"), "PXK|PYC|QR"},
        {"duyet1", cardOrder("A", "duyet1", "Gửi Xuất Nội bộ"), "Xoá|PXK|PYC|QR|Duyệt đơn"},
        // in flight: P-1 held, E-1 failed (map only), S-1 done (map and set)
        {"duyet1", cardOrder("P-1", "duyet1", "Gửi", vx), "!Xoá|PXK|PYC|QR|!Đang xử lý..."},
        {"duyet1", cardOrder("E-1", "duyet1", "Gửi"), "!Xoá|PXK|PYC|QR|Duyệt đơn"},
        {"duyet1", cardOrder("S-1", "duyet1", "Gửi", vx), "!Xoá|PXK|PYC|QR|!Đang xử lý..."},
        {"duyet1", cardOrder("E-1", "duyet1", "Chưa xong", vx), "!Xoá|Sửa|Gửi|PXK|PYC|QR"},
    };
    for (const CardCase &c : cases) {
        const OrderListController &list = QString::fromLatin1(c.user) == "an" ? an : approver;
        EXPECT_EQ(barText(orderCardBar(list, c.order)), QString::fromUtf8(c.bar))
            << c.user << " " << c.order.soPhieu.value_or("-").toStdString() << " "
            << c.order.trangThai.value_or("-").toStdString();
    }
    // The faces' colours: quick orange, plain green, in flight grey.
    EXPECT_EQ(orderCardBar(approver, cardOrder("A", "an", "Gửi", vx)).find(hotel::CardButtonKind::Approve)->colour,
              0xFFFF9800u);
    EXPECT_EQ(orderCardBar(approver, cardOrder("A", "an", "Gửi")).find(hotel::CardButtonKind::Approve)->colour,
              0xFF4CAF50u);
    EXPECT_EQ(orderCardBar(approver, cardOrder("P-1", "an", "Gửi")).find(hotel::CardButtonKind::Approve)->colour,
              0xFF9E9E9Eu);
}

// A summary card offers a move by status and branch, and hides its bar altogether for a status it
// does not handle or an order without a number.
TEST_F(OrderCardsTest, SummaryCardButtons)
{
    OrderListController daily(OrderListKind::Daily, "kho_hn");
    OrderListController xnk(OrderListKind::Xnk, "xnk1");
    // The Xnk list is loaded here itself; putInFlight does so for the Daily one.
    run(xnk.loadUserAndOrders());
    putInFlight(daily);
    const QString vx = QStringLiteral("vxgroup");
    struct Case {
        OrderListController *list;
        DonHangModel order;
        const char *bar;
    };
    // For the kho_hn list, "Cần xuất" can be moved in branch HN, also when written " HN ", but not
    // in SG, while "Xuất Nội bộ xong" needs no branch. The group marker just changes the label to
    // the quick one. A failed E-1 can be moved again at once; P-1, still in the processing set,
    // cannot.
    const QList<Case> cases {
        {&daily, cardOrder("A", "x", "Cần xuất", std::nullopt, "HN"), "PXK|PYC|QR|Chuyển TT"},
        {&daily, cardOrder("A", "x", "cần xuất", vx, " HN "), "PXK|PYC|QR|Chuyển TT nhanh"},
        {&daily, cardOrder("A", "x", "Cần xuất", std::nullopt, "SG"), "PXK|PYC|QR"},
        {&daily, cardOrder("A", "x", "Duyệt", std::nullopt, std::nullopt), "PXK|PYC|QR"},
        {&daily, cardOrder("A", "x", "Xuất Nội bộ xong", std::nullopt, std::nullopt), "PXK|PYC|QR|Chuyển TT"},
        {&daily, cardOrder("A", "x", "nháp", std::nullopt, "HN"), "-"},
        // No order number: nothing on the card acts on one.
        {&daily, cardOrder(std::nullopt, "x", "Cần xuất", std::nullopt, "HN"), "-"},
        {&xnk, cardOrder(std::nullopt, "x", "XNK Đặt hàng", std::nullopt, "HN"), "-"},
        {&daily, cardOrder("P-1", "x", "Cần xuất", vx, "HN"), "PXK|PYC|QR|!Đang xử lý..."},
        {&daily, cardOrder("E-1", "x", "Cần xuất", vx, "HN"), "PXK|PYC|QR|Chuyển TT nhanh"},
        {&xnk, cardOrder("A", "x", "XNK Đặt hàng", std::nullopt, "HN"), "PXK|PYC|QR|Chuyển TT"},
        {&xnk, cardOrder("A", "x", "XNK Đặt hàng", vx, "DN"), "PXK|PYC|QR"},
        {&xnk, cardOrder("A", "x", "Dự trù", std::nullopt, "HN"), "PXK|PYC|QR"},
        {&xnk, cardOrder("A", "x", "nháp", std::nullopt, "HN"), "-"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(barText(orderCardBar(*c.list, c.order)), QString::fromUtf8(c.bar))
            << c.order.soPhieu.value_or("-").toStdString() << " " << c.order.trangThai.value_or("-").toStdString();
    EXPECT_EQ(orderCardBar(daily, cardOrder("A", "x", "Cần xuất", std::nullopt, "HN"))
                  .find(hotel::CardButtonKind::Move)
                  ->colour,
              0xFF2196F3u);
}

// Table rows are stricter than cards after a failure: the approval of E-1 is off and spinning
// here, while the card offers it again. The details action closes each row and stays enabled.
TEST_F(OrderCardsTest, TableRowButtons)
{
    signIn("duyet1");
    OrderListController approver(OrderListKind::Mine);
    run(approver.loadUserAndOrders());
    putInFlight(approver);
    const QString vx = QStringLiteral("VXGROUP");
    struct Case {
        DonHangModel order;
        const char *row;
    };
    const QList<Case> cases {
        {cardOrder("A", "duyet1", "Chưa xong", vx),
         "Sửa đơn|Xoá đơn|Gửi đơn|Xuất PXK|Xuất PYC|Hiện mã QR|Xem chi tiết"},
        {cardOrder("A", "duyet1", "Nháp"), "Sửa đơn|Xem chi tiết"},
        {cardOrder("A", "an", "Gửi", vx), "Xuất PXK|Xuất PYC|Hiện mã QR|Duyệt nhanh|Xem chi tiết"},
        {cardOrder("A", "an", "Gửi"), "Xuất PXK|Xuất PYC|Hiện mã QR|Duyệt đơn|Xem chi tiết"},
        {cardOrder(std::nullopt, "an", "Gửi"), "Duyệt đơn|Xem chi tiết"},
        // a failed entry keeps every action of the order off until it is closed
        {cardOrder("E-1", "duyet1", "Chưa xong", vx),
         "!Sửa đơn|!Xoá đơn|!Gửi đơn|Xuất PXK|Xuất PYC|Hiện mã QR|Xem chi tiết"},
        {cardOrder("E-1", "an", "Gửi"), "Xuất PXK|Xuất PYC|Hiện mã QR|!Đang xử lý...@|Xem chi tiết"},
        {cardOrder("P-1", "an", "Dự trù", vx), "Xuất PXK|Xuất PYC|Hiện mã QR|!Đang xử lý...@|Xem chi tiết"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowText(hotel::tableRowActions(approver, c.order)), QString::fromUtf8(c.row))
            << c.order.soPhieu.value_or("-").toStdString() << " " << c.order.trangThai.value_or("-").toStdString();
}

// Builds cards at several grid and pixel widths and checks that labels give way to icons only
// where there is no room, without buttons overlapping or leaving the card.
TEST_F(OrdersHsTest, CardsKeepTheirLabelsAndChipTextWhereTheyFit)
{
    signIn("an");
    OrderListController mine(OrderListKind::Mine, "an");
    run(mine.loadUserAndOrders());
    OrderListController daily(OrderListKind::Daily, "kho_hn");
    run(daily.loadUserAndOrders());
    const DonHangModel own = cardOrder("DH-1", "an", "Chưa xong", QStringLiteral("VXGROUP"));
    const DonHangModel moving = cardOrder("DH-2", "x", "Hoàn thành", QStringLiteral("VXGROUP"), "HN");
    using Mode = hotel::OrderCard::LabelMode;
    // Only the 180 px card may fall back to icons; down to 250 px the labels have to fit, if need
    // be in smaller type.
    const struct {
        OrderListController *list;
        const DonHangModel *order;
        int columns, width;
        bool labels;
    } cases[] = {
        {&mine, &own, 1, 600, true}, {&mine, &own, 3, 323, true}, {&mine, &own, 2, 290, true},
        {&daily, &moving, 3, 323, true}, {&daily, &moving, 3, 250, true}, {&mine, &own, 1, 300, true}, {&mine, &own, 3, 180, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " columns, " + std::to_string(c.width) + " px");
        const hotel::OrderCard card(*c.list, *c.order, c.columns, c.width, QApplication::font());
        EXPECT_EQ(card.labelMode() != Mode::IconsOnly, c.labels);
        // From 323 px on, labels use the small text size of the grid. Narrower cards may shrink
        // them, but not below MinLabelPixels.
        if (c.width >= 323)
            EXPECT_EQ(card.labelPixels(), hotel::cardSizes(c.columns).small);
        EXPECT_GE(card.labelPixels(), hotel::OrderCard::MinLabelPixels);
        // Every button, icon-only or not, has its label as tool tip; none overlap.
        QRect previous;
        // The previous rectangle starts out null and intersects nothing, so the first button
        // passes; after that each button is compared with its neighbour in bar order.
        for (const hotel::CardButton &b : card.bar().buttons) {
            const QRect r = card.buttonRect(b.kind);
            // Stops here on an invalid rectangle, as the checks after it would say nothing about
            // one.
            ASSERT_TRUE(r.isValid());
            EXPECT_TRUE(card.rect().contains(r));
            EXPECT_FALSE(r.intersects(previous));
            // Asking at the button's centre ties the tool tip lookup to the painted layout: if the
            // two drifted apart, a neighbour's label would come back.
            EXPECT_EQ(card.buttonToolTip(r.center()), b.label);
            previous = r;
        }
        // The chip shows the whole status name on any card of the grid.
        EXPECT_EQ(card.chipText(), c.list->statusDisplayName(c.order->trangThai));
        // Saves a picture of the narrow card for viewing; nothing is asserted on it.
        if (c.width == 250) {
            QImage shot(card.rect().size(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels, so it is cleared before painting.
            shot.fill(Qt::transparent);
            QPainter p(&shot);
            card.paint(p, QPoint(0, 0));
            // The painter has to let go of the image before it is saved.
            p.end();
            QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
            shot.save(QStringLiteral(VX_BINARY_DIR "/screenshots/order_card_narrow_labels.png"));
        }
    }
    // Two-line labels split at the blank nearest the middle.
    EXPECT_EQ(hotel::OrderCard::wrappedLabel("Chuyển TT nhanh"), (QStringList {"Chuyển", "TT nhanh"}));
    // This text has 13 characters with blanks at index 4 and 7; the second is nearer the middle.
    // In "Chuyển TT nhanh" the blanks at 6 and 9 lie equally far from the middle of its 15
    // characters, and the first is taken.
    EXPECT_EQ(hotel::OrderCard::wrappedLabel("Đang xử lý..."), (QStringList {"Đang xử", "lý..."}));
    // Without a blank the label stays on one line.
    EXPECT_EQ(hotel::OrderCard::wrappedLabel("PXK"), QStringList {"PXK"});
}

TEST_F(OrdersHsTest, CardSizesMoneyAndDays)
{
    struct SizeCase {
        int columns, title, number, date, small, icon;
    };
    // Text and icons shrink as the grid gets more columns, one to two pixels a step.
    for (const SizeCase &c : {SizeCase {1, 16, 14, 13, 12, 16}, SizeCase {2, 14, 13, 12, 11, 14},
                              SizeCase {3, 13, 12, 11, 10, 12}}) {
        const hotel::CardSizes s = hotel::cardSizes(c.columns);
        EXPECT_EQ(std::tuple(s.title, s.number, s.date, s.small, s.icon),
                  std::tuple(c.title, c.number, c.date, c.small, c.icon))
            << c.columns;
    }
    // Thousands are parted by dots, and a non-breaking space keeps the currency sign on the same
    // line as the amount.
    EXPECT_EQ(hotel::orderMoneyText(1234567), QStringLiteral("1.234.567\u00A0đ"));
    EXPECT_EQ(hotel::orderMoneyText(0), QStringLiteral("0\u00A0đ"));
    EXPECT_EQ(hotel::orderMoneyText(-2500), QStringLiteral("-2.500\u00A0đ"));
    // A missing amount also reads as zero, but with an ordinary blank, so its text does not equal
    // that of a real 0.
    EXPECT_EQ(hotel::orderMoneyText(std::nullopt), QStringLiteral("0 đ"));
    EXPECT_EQ(hotel::orderDayText(QStringLiteral("2024-05-09")), QStringLiteral("09/05/2024"));
    // The time of day is cut off without moving the date, even late in the evening.
    EXPECT_EQ(hotel::orderDayText(QStringLiteral("2024-05-09T23:10:00.000")), QStringLiteral("09/05/2024"));
    // Just the ISO form is read. Other text gives no value, the same as a missing date, so the
    // caller has one case to handle.
    EXPECT_EQ(hotel::orderDayText(QStringLiteral("9/5/2024")), std::nullopt);
    EXPECT_EQ(hotel::orderDayText(std::nullopt), std::nullopt);
}

// The Part's "compares equal" for undated pairs is no order at all; with
// many undated orders among dated ones the sort must still be a strict one
// (the sanitizer build checks the comparator's use).
TEST_F(OrdersHsTest, TableDateOrderKeepsUndatedOrdersLastInListOrder)
{
    QList<DonHangModel> orders;
    // Five of the eight entries are dates. Index 1 and 5 are null and index 3 is unreadable text,
    // and these three must be treated alike.
    const char *days[] {"2024-05-01", nullptr, "2024-05-09T10:00:00", "không phải ngày", "2024-05-09",
                        nullptr,      "2024-04-30", "2024-05-09T10:00:00"};
    for (int round = 0; round < 40; ++round)
        for (int i = 0; i < 8; ++i) {
            DonHangModel o;
            // The number records round and index, so the original list position can be read back
            // from the sorted result.
            o.soPhieu = QStringLiteral("%1-%2").arg(round).arg(i);
            if (days[i])
                o.ngay = QString::fromUtf8(days[i]);
            orders.append(o);
        }
    // The result holds positions in the list, not orders, so each check goes through orders.at().
    const QList<int> at = hotel::tableOrder(orders);
    ASSERT_EQ(at.size(), orders.size());
    // First the dated ones, newest first (equal dates in list order) …
    EXPECT_EQ(orders.at(at.at(0)).soPhieu, QStringLiteral("0-2"));
    // 0-2 and 0-7 share one timestamp, and so does 1-2 of the next round: equal dates keep the
    // order of the list.
    EXPECT_EQ(orders.at(at.at(1)).soPhieu, QStringLiteral("0-7"));
    EXPECT_EQ(orders.at(at.at(2)).soPhieu, QStringLiteral("1-2"));
    const int dated = 5 * 40;
    for (int i = 1; i < dated; ++i) {
        // Values are compared as times, so the bare day 2024-05-09 counts as midnight and comes
        // after the same day at 10:00. value() throws if an order without a date has slipped in
        // among the first 200.
        const QString a = orders.at(at.at(i - 1)).ngay.value(), b = orders.at(at.at(i)).ngay.value();
        EXPECT_GE(QDateTime::fromString(a, Qt::ISODate), QDateTime::fromString(b, Qt::ISODate)) << i;
    }
    // … then every undated one, in list order.
    QStringList undated;
    for (int i = dated; i < at.size(); ++i)
        undated << *orders.at(at.at(i)).soPhieu;
    // Rebuilds the undated numbers round by round, 3 × 40 = 120 in all, with the unreadable date
    // in its place between the two nulls.
    QStringList expected;
    for (int round = 0; round < 40; ++round)
        for (int i : {1, 3, 5})
            expected << QStringLiteral("%1-%2").arg(round).arg(i);
    EXPECT_EQ(undated, expected);
}
