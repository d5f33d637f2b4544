// The business figures: the periods from a fixed clock, which orders count,
// the three figures from the local tables, the whole-history download against
// the fake backend, and the tiles that open the trend screens.
#include <QComboBox>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "core/detach.h"
#include "core/errors.h"
#include "hotel/hub/hs_stat.h"
#include "hotel_fixture.h"
#include "support/demo_backend_process.h"

using namespace vx::test;
namespace hs = vx::hotel;
using vx::data::DonHangModel;

namespace {

// Hour, minute and second default to zero, so a date alone means midnight, which is how the
// expected period starts are written below.
QDateTime statAt(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// A null argument leaves the field untouched, while "" stores an empty text. The cases below need
// both, because an absent time and an empty one must each keep an order from counting.
DonHangModel statOrder(const char *status, const char *time)
{
    DonHangModel o;
    o.soPhieu = QStringLiteral("P1");
    if (status)
        o.trangThai = QString::fromUtf8(status);
    if (time)
        o.thoiGianCapNhatTrangThai = QString::fromUtf8(time);
    return o;
}

// Fixture for the screen tests. The clock stands at Wednesday 15 May 2024, 10:00, so "this week"
// runs from 13 to 19 May. Tests seed the tables first and then call open(), because the first
// calculation reads whatever rows are there at that moment.
class StatTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The clock has to be fixed before a screen exists, since the period, the date label and
        // the sync stamps are all expected to follow it.
        clock->set(statAt(2024, 5, 15, 10, 0));
        // The space in the name is deliberate: it must arrive as %20 in the request paths.
        prefs().setString("username", "a b");
        run(db().database());
        // The home page gives depth 1, so the figures screen makes it 2 and a dialog or trend page
        // on top makes it 3. The depth checks below rely on this.
        showHome(new QWidget);
    }
    // Returns once the first calculation is done, so the figures can be read straight away. The
    // period at that point is the screen's own starting choice, the week.
    HSStatScreen *open()
    {
        auto *screen = new HSStatScreen;
        nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->calculations() >= 1; }));
        return screen;
    }
    // Takes ready-made SQL tuples in the order of the four named columns, so one call can seed
    // several orders, including rows with NULL or unreadable times.
    void seedOrders(const QString &values)
    {
        run(db().rawQuery("INSERT INTO donhang (soPhieu, trangThai, thoiGianCapNhatTrangThai, tongCong) VALUES "
            + values));
    }
    void seedLines(const QString &values)
    {
        run(db().rawQuery("INSERT INTO chitietdon (uid, soPhieu, idHang) VALUES " + values));
    }
    // The name must be the object name of a label inside the screen, as the result of the search
    // is used directly.
    QString labelText(HSStatScreen *s, const char *name)
    {
        return s->findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // Keeps the order in which the backend recorded the requests, so a comparison with a list
    // checks their sequence as well as their text.
    QStringList requestLines()
    {
        QStringList lines;
        for (const RecordedRequest &r : backend.requests())
            lines << r.requestLine;
        return lines;
    }
};

// Both orders are completed, but only H1 falls in the fixed week. After a download two orders are
// stored and one counts, with revenue 700000; H2's total of 5 would show up if old orders slipped
// in.
const char *const StatOrdersJson
    = R"([{"soPhieu":"H1","trangThai":"Hoàn thành","thoiGianCapNhatTrangThai":"2024-05-14 09:00:00","tongCong":700000},)"
      R"({"soPhieu":"H2","trangThai":"Hoàn thành","thoiGianCapNhatTrangThai":"2023-03-01 09:00:00","tongCong":5}])";
// Both lines belong to H1 and name different products, so the goods figure after a download is 2.
const char *const StatLinesJson
    = R"([{"uid":"L1","soPhieu":"H1","idHang":"G1"},{"uid":"L2","soPhieu":"H1","idHang":"G2"}])";

} // namespace

// The time is passed in as an argument, so no fixture or clock is needed. A period starts at
// midnight of its first day and ends at 23:59:59 of its last.
TEST(HotelStatPeriods, EachPeriodFromTheClock)
{
    // The rows sit on the edges: 31 March is the last day of its quarter and must not slip into
    // the next, and February 2024 has 29 days because it is a leap year.
    const struct {
        QString period;
        QDateTime now, start, end;
    } cases[] = {
        {hs::period::Week, statAt(2024, 5, 15, 10), statAt(2024, 5, 13), statAt(2024, 5, 19, 23, 59, 59)},
        // A Sunday still belongs to the week that began on the Monday before.
        {hs::period::Week, statAt(2024, 5, 19, 23, 30), statAt(2024, 5, 13), statAt(2024, 5, 19, 23, 59, 59)},
        {hs::period::Quarter, statAt(2024, 11, 2, 8), statAt(2024, 10, 1), statAt(2024, 12, 31, 23, 59, 59)},
        {hs::period::Quarter, statAt(2024, 3, 31, 8), statAt(2024, 1, 1), statAt(2024, 3, 31, 23, 59, 59)},
        {hs::period::Month, statAt(2024, 2, 10, 8), statAt(2024, 2, 1), statAt(2024, 2, 29, 23, 59, 59)},
        {hs::period::Today, statAt(2024, 5, 15, 10), statAt(2024, 5, 15), statAt(2024, 5, 15, 23, 59, 59)},
    };
    for (const auto &c : cases) {
        const hs::StatPeriod p = hs::statPeriod(c.period, c.now);
        EXPECT_EQ(p.start, c.start) << c.period.toStdString() << " " << c.now.toString().toStdString();
        EXPECT_EQ(p.end, c.end) << c.period.toStdString() << " " << c.now.toString().toStdString();
    }
    // The order matters as well as the wording: a later test picks "Hôm nay" in the period box by
    // index 0.
    EXPECT_EQ(hs::statPeriods(), QStringList({"Hôm nay", "Tuần này", "Tháng này", "Quý này"}));
}

// The week is 13 May 00:00:00 to 19 May 23:59:59, and a day on each side widens it to 12 May
// 00:00:00 to 20 May 23:59:59. The lower edge itself is outside: midnight on the 12th does not
// count, one millisecond later does.
TEST(HotelStatPeriods, AnOrderCountsWhenCompletedInsideThePeriodWidenedByADay)
{
    const hs::StatPeriod week = hs::statPeriod(hs::period::Week, statAt(2024, 5, 15, 10));
    // Letter case in the status is ignored, accented letters included, but a trailing space makes
    // it a different status. The time may use a space or a T before the hour. A missing, empty or
    // day-first time simply does not count.
    const struct {
        const char *status;
        const char *time;
        bool counts;
    } cases[] = {
        {"Hoàn thành", "2024-05-12 08:00:00", true},
        {"Hoàn thành", "2024-05-20 23:00:00", true},
        {"Hoàn thành", "2024-05-21 00:00:00", false},
        {"Hoàn thành", "2024-05-12 00:00:00", false},
        {"Hoàn thành", "2024-05-12T00:00:00.001", true},
        {"HOÀN THÀNH", "2024-05-15 10:00:00", true},
        {"hoàn THÀNH", "2024-05-15T10:00:00", true},
        {"Hoàn thành ", "2024-05-15 10:00:00", false},
        {"Duyệt", "2024-05-15 10:00:00", false},
        {nullptr, "2024-05-15 10:00:00", false},
        {"Hoàn thành", nullptr, false},
        {"Hoàn thành", "", false},
        {"Hoàn thành", "15/05/2024", false},
    };
    // The two fallbacks keep a null pointer from being streamed as text when a case fails.
    for (const auto &c : cases)
        EXPECT_EQ(hs::countsForPeriod(statOrder(c.status, c.time), week), c.counts)
            << (c.status ? c.status : "(none)") << " " << (c.time ? c.time : "(none)");
}

// A, B and C count for the week. B is there only through the widened edge on the 12th, and its
// NULL total adds nothing: 1000000 + 0 + 234567 = 1234567.
TEST_F(StatTest, TheFiguresCountOrdersSumTheirTotalsAndCountEachProductOnce)
{
    seedOrders("('A', 'Hoàn thành', '2024-05-14 09:00:00', 1000000),"
               "('B', 'HOÀN THÀNH', '2024-05-12 08:00:00', NULL),"
               "('C', 'Hoàn thành', '2024-05-16 12:00:00', 234567),"
               "('D', 'Duyệt', '2024-05-14 09:00:00', 999),"
               "('E', 'Hoàn thành', '2024-04-01 09:00:00', 999),"
               "('F', 'Hoàn thành', 'hôm qua', 999),"
               // Digit-only text in a DATETIME column is stored as a number:
               // that order alone is left out.
               "('G', 'Hoàn thành', '20240514', 999)");
    // The counted orders hold G1, G2, G1 again, a NULL and G3, which makes three distinct
    // products. G9 and G8 hang on orders that do not count this week.
    seedLines("('L1', 'A', 'G1'), ('L2', 'A', 'G2'), ('L3', 'B', 'G1'), ('L4', 'B', NULL), ('L5', 'C', 'G3'),"
              "('L6', 'D', 'G9'), ('L7', 'E', 'G8')");
    HSStatScreen *s = open();
    EXPECT_EQ(s->username(), "a b");
    EXPECT_EQ(s->selectedPeriod(), "Tuần này");
    EXPECT_EQ(s->figures().orders, 3);
    EXPECT_DOUBLE_EQ(s->figures().revenue, 1234567.0);
    EXPECT_EQ(s->figures().goods, 3);
    EXPECT_EQ(labelText(s, "statOrders"), "3");
    // The thousands are grouped by dots, and a no-break space stands before the currency sign, so
    // an ordinary space here would not compare equal.
    EXPECT_EQ(labelText(s, "statRevenue"), QString("1.234.567") + QChar(0xA0) + "đ");
    EXPECT_EQ(labelText(s, "statGoods"), "3");
    EXPECT_EQ(labelText(s, "statToday"), "Ngày hiện tại: 15/05/2024");
    screenshot("hotel_stat_week");

    // "Hôm nay" keeps the one-day margins: the 14th and the 16th still count.
    auto *box = s->findChild<QComboBox *>("periodBox");
    // The recalculation runs asynchronously. Remembering the counter lets the wait below tell new
    // figures from the ones already shown.
    const int before = s->calculations();
    box->setCurrentIndex(0);
    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the signal is sent by hand.
    Q_EMIT box->activated(0);
    ASSERT_TRUE(waitUntil([&] { return s->calculations() > before; }));
    EXPECT_EQ(s->selectedPeriod(), "Hôm nay");
    // B on the 12th drops out. A still brings G1 and G2, and C brings G3, so the goods stay at 3.
    EXPECT_EQ(s->figures().orders, 2);
    EXPECT_EQ(s->figures().goods, 3);

    // The quarter begins on 1 April, so E joins A, B and C and makes four.
    run(s->setAndCalculateDateRange(hs::period::Quarter));
    EXPECT_EQ(s->figures().orders, 4);
    EXPECT_EQ(labelText(s, "statOrders"), "4");

    // A refresh must keep the chosen period and not fall back to the week the screen opens with.
    run(s->refreshData());
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật dữ liệu thành công");
    EXPECT_EQ(s->selectedPeriod(), "Quý này");
}

TEST_F(StatTest, TheHistoryDownloadReplacesBothTablesStoresTheStampsAndRecomputes)
{
    // This row must be gone afterwards, which shows that the download replaces the table and does
    // not merge into it.
    seedOrders("('OLD', 'Hoàn thành', '2024-05-14 09:00:00', 1)");
    backend.on("GET", "/hoteldonhangall/.*", Reply::json(StatOrdersJson));
    backend.on("GET", "/hotelchitietdonall/.*", Reply::json(StatLinesJson));
    HSStatScreen *s = open();
    EXPECT_EQ(s->figures().orders, 1);
    run(s->syncAllHistoryData());
    // Orders are requested before lines, and both ask from the same fixed early date. The spaces
    // in the user name and in the timestamp are both sent as %20.
    EXPECT_EQ(requestLines(),
        QStringList({"GET /hoteldonhangall/a%20b?last_sync=2020-01-01%2000:00:00 HTTP/1.1",
            "GET /hotelchitietdonall/a%20b?last_sync=2020-01-01%2000:00:00 HTTP/1.1"}));
    for (const RecordedRequest &r : backend.requests())
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(column("SELECT soPhieu FROM donhang ORDER BY soPhieu"), QStringList({"H1", "H2"}));
    EXPECT_EQ(column("SELECT idHang FROM chitietdon ORDER BY uid"), QStringList({"G1", "G2"}));
    // The stamps come from the fixed clock, which is why they can be compared to the second.
    EXPECT_EQ(pref("last_donhang_sync"), "2024-05-15 10:00:00");
    EXPECT_EQ(pref("last_chitietdon_sync"), "2024-05-15 10:00:00");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công lúc 10:00");
    // The count is 1 both before and after, so it proves little alone. The revenue does: OLD was
    // worth 1, H1 is worth 700000.
    EXPECT_EQ(s->figures().orders, 1);
    EXPECT_DOUBLE_EQ(s->figures().revenue, 700000.0);
    EXPECT_EQ(s->figures().goods, 2);
    EXPECT_FALSE(s->syncing());
    EXPECT_EQ(nav->depth(), 2); // the progress dialog has closed
}

// Orders are stored before the lines are dealt with. When only the lines fail, the new orders H1
// and H2 therefore stay beside the old line L0; when the orders fail, both tables stay as they
// were.
TEST_F(StatTest, AHistoryReplyThatIsNoListOrIsRefusedKeepsWhatItDidNotReplace)
{
    // The message is compared as a prefix, so the "a bad element" row can fix only the opening
    // words and leave the rest of the error text open.
    const struct {
        const char *name;
        Reply orders, lines;
        QStringList ordersAfter, linesAfter;
        QString stamp, message;
        bool success;
    } cases[] = {
        // A reply that is no list is a failed download: no stamp, no success.
        {"objects", Reply::json("{}"), Reply::json("{}"), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: Dữ liệu DonHang tải về không phải danh sách.", false},
        {"a notice", Reply::json(R"({"message":"Không có đơn mới"})"), Reply::json(StatLinesJson), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: Dữ liệu DonHang tải về không phải danh sách.", false},
        {"bare values", Reply::json("42"), Reply::json(R"("x")"), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: Dữ liệu DonHang tải về không phải danh sách.", false},
        {"lines refused", Reply::json(StatOrdersJson), Reply::json("[]", 500), {"H1", "H2"}, {"L0"}, "",
            "Lỗi đồng bộ: Exception: Failed to sync ChiTietDon history. Status code: 500", false},
        {"orders refused", Reply::json("[]", 403), Reply::json(StatLinesJson), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: Exception: Failed to sync DonHang history. Status code: 403", false},
        // A list of elements none of which is an order (one beside an order is left out).
        {"a bad element", Reply::json(R"([7])"), Reply::json(StatLinesJson), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: ", false},
        {"no order", Reply::json("[{}]"), Reply::json(StatLinesJson), {"OLD"}, {"L0"}, "",
            "Lỗi đồng bộ: Dữ liệu tải về không có bản ghi hợp lệ.", false},
        {"no line", Reply::json(StatOrdersJson), Reply::json(R"([{"message": "x"}])"), {"H1", "H2"}, {"L0"}, "",
            "Lỗi đồng bộ: Dữ liệu tải về không có bản ghi hợp lệ.", false},
    };
    // One screen serves all the cases, so each failure must also leave it able to sync again, or
    // the next case would send nothing.
    HSStatScreen *s = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have left H1 and H2 behind, so each one starts again from one old
        // order, one old line and no stamps.
        run(db().rawQuery("DELETE FROM donhang"));
        run(db().rawQuery("DELETE FROM chitietdon"));
        seedOrders("('OLD', 'Hoàn thành', '2024-05-14 09:00:00', 1)");
        seedLines("('L0', 'OLD', 'G0')");
        prefs().remove("last_donhang_sync");
        prefs().remove("last_chitietdon_sync");
        backend.on("GET", "/hoteldonhangall/.*", c.orders);
        backend.on("GET", "/hotelchitietdonall/.*", c.lines);
        run(s->syncAllHistoryData());
        EXPECT_EQ(column("SELECT soPhieu FROM donhang ORDER BY soPhieu"), c.ordersAfter);
        EXPECT_EQ(column("SELECT uid FROM chitietdon ORDER BY uid"), c.linesAfter);
        EXPECT_EQ(pref("last_donhang_sync"), c.stamp);
        // Neither stamp may be written after a failure, even where the orders were already
        // replaced.
        EXPECT_EQ(pref("last_chitietdon_sync"), c.stamp);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith(c.message)) << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(nav->lastSnackBarColor(), c.success ? QColor(0x38, 0x8E, 0x3C) : QColor(0xD3, 0x2F, 0x2F));
        EXPECT_FALSE(s->syncing());
        EXPECT_EQ(nav->depth(), 2);
    }
}

// The gate holds back the orders reply, which keeps the sync in progress for as long as the test
// needs to press again and then close the screen.
TEST_F(StatTest, ASecondPressWhileSyncingSendsNothingAndAClosedScreenStillFinishesItsWrites)
{
    // Shared ownership lets the handler keep its own hold on the gate, since the backend belongs
    // to the fixture and outlives this function's locals.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/hoteldonhangall/.*",
        [gate](const RecordedRequest &) { return Reply::json(StatOrdersJson).heldBy(gate); });
    backend.on("GET", "/hotelchitietdonall/.*", Reply::json(StatLinesJson));
    // The guarded pointer turns null when the screen is deleted, which is checked further down.
    QPointer<HSStatScreen> s = open();
    // Started without waiting: run() would block here, because the reply stays held until the gate
    // opens.
    vx::detach(s->syncAllHistoryData());
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    EXPECT_TRUE(s->syncing());
    EXPECT_FALSE(s->findChild<QPushButton *>("historySyncButton")->isEnabled());
    EXPECT_FALSE(s->findChild<QToolButton *>("statRefreshButton")->isEnabled());
    EXPECT_EQ(nav->depth(), 3);
    screenshot("hotel_stat_syncing");
    // This call has to return while the gate is still closed, so it can only be the early refusal.
    // The request count staying at 1 confirms it.
    run(s->syncAllHistoryData());
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(), 1);

    // The screen goes while the orders are on their way.
    const QString snackBefore = nav->lastSnackBarText();
    // The progress dialog is on top at this point, so the screen is closed by its own route and
    // not by popping.
    ASSERT_TRUE(nav->close(nav->routeOf(s)));
    // Deferred deletions are flushed explicitly, so the screen is really gone before the reply is
    // let through.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(s.isNull());
    gate->open();
    // The lines stamp belongs to the second half of the sync, so its arrival shows that the work
    // went on after the screen had gone.
    ASSERT_TRUE(waitUntil([&] { return !pref("last_chitietdon_sync").isEmpty(); }));
    EXPECT_EQ(column("SELECT soPhieu FROM donhang ORDER BY soPhieu"), QStringList({"H1", "H2"}));
    EXPECT_EQ(column("SELECT idHang FROM chitietdon ORDER BY uid"), QStringList({"G1", "G2"}));
    EXPECT_EQ(backend.count(), 2);
    // The progress dialog must close as well, which leaves only the home page. No notice appears,
    // as the next check shows.
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));
    EXPECT_EQ(nav->lastSnackBarText(), snackBefore);
}

// A tile must push exactly one page over the figures screen, taking the depth from 2 to 3, and
// popping it must bring the depth back for the next tile.
TEST_F(StatTest, EachTileOpensItsScreenAsAPage)
{
    HSStatScreen *s = open();
    const struct {
        const char *tile;
        const char *screen;
        const char *title;
    } cases[] = {
        {"trendTile", "HSXuHuongScreen", "Dự đoán xu hướng hàng"},
        {"importTile", "HSXuHuongXNKScreen", "Xu hướng XNK"},
        {"salesTile", "HSXuHuongKDScreen", "Xu hướng kinh doanh & bán hàng"},
        {"warehouseTile", "HSXuHuongKHOScreen", "Xu hướng Kho"},
        {"kpiTile", "HSXuHuongKPIScreen", "Theo dõi KPI"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tile);
        auto *tile = s->findChild<QPushButton *>(c.tile);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        ASSERT_EQ(nav->depth(), 3);
        QWidget *page = nav->widgetOf(nav->topRoute());
        EXPECT_EQ(page->objectName(), c.screen);
        const QList<QLabel *> labels = page->findChildren<QLabel *>();
        // The title may sit in any label of the page; one exact match is enough.
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel *l) { return l->text() == c.title; }));
        nav->pop();
        QCoreApplication::processEvents();
        ASSERT_EQ(nav->depth(), 2);
    }
}

// Built on HubTest directly, so the clock of May 2024 and the user name set by StatTest do not
// apply here.
TEST_F(HubTest, TheDemoServesAWholeHistoryLongerThanTheOrderDownload)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, {"--client-key", "khoa_thu_nghiem"});
    ASSERT_FALSE(base.isEmpty());
    // The settings must carry the same key the demo process was started with.
    useSettings(QJsonObject {{"backend_url", base}, {"client_signing_key", "khoa_thu_nghiem"}});
    run(db().database());

    run(hs::syncDonHang("quanly2"));
    // The ordinary download is counted first; the whole history must then leave strictly more
    // orders in the same table.
    const int recent = column("SELECT soPhieu FROM donhang").size();
    run(hs::syncOrderHistory("quanly2"));
    EXPECT_GT(column("SELECT soPhieu FROM donhang").size(), recent);
    EXPECT_FALSE(column("SELECT uid FROM chitietdon").isEmpty());
    // No line may point to an order that is absent from the table.
    EXPECT_TRUE(column("SELECT uid FROM chitietdon WHERE soPhieu NOT IN (SELECT soPhieu FROM donhang)").isEmpty());
    // Dated back from the real today: this quarter has completed orders and goods.
    hs::StatFigures figures;
    // The figures are written into the argument, so it has to stay alive until run() returns.
    run(hs::calculateStats(hs::statPeriod(hs::period::Quarter, QDateTime::currentDateTime()), figures));
    EXPECT_GT(figures.orders, 0);
    EXPECT_GT(figures.revenue, 0.0);
    EXPECT_GT(figures.goods, 0);

    // Connections are reset before the process they lead to is killed. Waiting afterwards lets the
    // process end before the QProcess object is destroyed.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
