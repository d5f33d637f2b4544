// The hub's table downloads against the fake backend: the requests as sent,
// and what each rule leaves in its table for each kind of reply.
#include <atomic>

#include "core/detach.h"
#include "data/table_lock.h"
#include "core/errors.h"
#include "hotel_fixture.h"

using namespace vx::test;
namespace hs = vx::hotel;

namespace {

// The hub download's console lines (category "vx.hotel.sync") while alive.
QStringList *syncLines = nullptr;
// Kept at file level beside syncLines because a Qt message handler is a plain function pointer and
// cannot carry state of its own.
QtMessageHandler previousHandler = nullptr;
// Lines of the sync category go into the list and are not printed; everything else is passed on,
// so warnings from Qt or other code still show.
void collectSync(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category is a C string that may be null, hence the check before the QByteArray, which
    // compares the text and not the pointers.
    if (syncLines && context.category && QByteArray(context.category) == "vx.hotel.sync")
        syncLines->append(text);
    else if (previousHandler)
        previousHandler(type, context, text);
}
// Keep only one alive at a time: both file-level pointers are shared, and a nested one would save
// collectSync as its own predecessor, which would then call itself without end.
struct SyncConsole {
    SyncConsole()
    {
        // Set before the handler goes in, so the first sync line it receives already has a list to
        // land in.
        syncLines = &lines;
        previousHandler = qInstallMessageHandler(collectSync);
    }
    ~SyncConsole()
    {
        // The handler goes back first, then the pointer is cleared. The list itself outlives both
        // steps, since members are destroyed after the destructor body.
        qInstallMessageHandler(previousHandler);
        syncLines = nullptr;
    }
    QStringList lines;
};

class HotelDownload : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // Run to its end here, so that a failure to get the database shows up in the set-up and
        // not in the middle of a download.
        run(db().database());
    }
    // The error a task throws, as its text; empty when it succeeds.
    template <class T> QString failureOf(QCoro::Task<T> &&task)
    {
        try {
            // The result of the task is dropped, so a download that returns false without throwing
            // counts as a success here.
            run(std::move(task));
        } catch (...) {
            // Catching everything keeps the helper independent of the error class: the tests
            // compare text such as "Exception: Failed to sync Kho data. Status code: 404".
            return vx::describeError(std::current_exception());
        }
        return {};
    }
};

} // namespace

TEST_F(HotelDownload, RequestsCarryTheEncodedUserAndTheStampWithItsSpaceAsPercent20)
{
    // One catch-all route answers all six downloads. An empty list is a success for each of them,
    // so run() does not throw before the requests are compared.
    backend.on("GET", ".*", Reply::json("[]"));
    // Only the goods stamp is set. The other stamped requests must therefore fall back to
    // 2023-01-01 00:00:00, which shows that each table reads its own stamp.
    prefs().setString("last_dshang_sync", "2024-05-09 08:00:00");
    run(hs::syncDonHang("a b"));
    run(hs::syncChiTietDon("kho/1+x"));
    run(hs::syncDSHang());
    run(hs::syncKhuVucKho());
    run(hs::syncKhuVucKhoChiTiet());
    run(hs::syncTonKho());

    QStringList lines;
    for (const RecordedRequest &r : backend.requests())
        lines << r.requestLine;
    // The order is fixed because each run() ends before the next begins. In the path, "/" becomes
    // %2F and "+" becomes %2B, so a user name cannot add a path segment; the two area requests
    // carry no stamp.
    EXPECT_EQ(lines,
        (QStringList {"GET /hoteldonhang/a%20b?last_sync=2023-01-01%2000:00:00 HTTP/1.1",
            "GET /hotelchitietdon/kho%2F1%2Bx?last_sync=2023-01-01%2000:00:00 HTTP/1.1",
            "GET /hoteldshang/?last_sync=2024-05-09%2008:00:00 HTTP/1.1", "GET /hotelkhuvuckho HTTP/1.1",
            "GET /hotelkhuvuckhochitiet HTTP/1.1",
            "GET /hoteltonkho/?last_sync=2023-01-01%2000:00:00 HTTP/1.1"}));
    EXPECT_TRUE(backend.requests().first().header("Authorization").startsWith("Bearer "));
}

TEST_F(HotelDownload, EachRuleLeavesItsTableAsTheReplyDecides)
{
    // Called before each case, so no case sees rows left by the one before. The old rows make
    // "kept", "replaced" and "merged" distinguishable afterwards.
    const auto seed = [] {
        run(db().rawQuery("DELETE FROM donhang"));
        run(db().rawQuery("DELETE FROM kho"));
        run(db().rawQuery("DELETE FROM khuvuckho"));
        run(db().rawQuery("DELETE FROM dshang"));
        run(db().rawQuery("INSERT INTO donhang (soPhieu, trangThai) VALUES ('OLD1', 'Gửi'), ('OLD2', 'Duyệt')"));
        run(db().rawQuery("INSERT INTO kho (khoHangID, tenKho) VALUES ('K1', 'Kho cũ')"));
        run(db().rawQuery("INSERT INTO khuvuckho (khuVucKhoID, khoHangID) VALUES ('A0', 'K0')"));
        run(db().rawQuery("INSERT INTO dshang (tenSanPham) VALUES ('Cũ')"));
    };
    // Selects both the download to run and the query whose text is compared with the expected
    // rows.
    enum Table { Orders, Goods, Warehouses, Areas };
    const struct {
        const char *name;
        Table table;
        QByteArray reply;
        // The rows expected afterwards, in the text form that the query for that table builds in
        // the switch below: "K1 Kho cũ" is khoHangID and tenKho, "7 K1" is khuVucKhoID and
        // khoHangID.
        QStringList after;
        // Kept apart from the rows because a failure does not imply an untouched table: "warehouse
        // without key" throws and still leaves K2 written.
        bool fails;
    } cases[] = {
        {"orders []", Orders, "[]", {}, false},
        // A reply that is no list fails the download; the rows stay.
        {"orders {}", Orders, "{}", {"OLD1", "OLD2"}, true},
        {"orders notice", Orders, R"({"message":"Không có đơn mới"})", {"OLD1", "OLD2"}, true},
        {"orders bare value", Orders, "42", {"OLD1", "OLD2"}, true},
        {"orders replaced", Orders, R"([{"soPhieu":"N1","tongCong":"1200"},{"soPhieu":"N2"}])", {"N1", "N2"}, false},
        {"orders bad element", Orders, R"([{"soPhieu":"N1"},{"soPhieu":7}])", {"OLD1", "OLD2"}, true},
        // Beside orders, an element that is no order is left out.
        {"orders beside no orders", Orders, R"([{"soPhieu":"N1"},3,{"message":"m"},{"soPhieu":"N2"},null])",
            {"N1", "N2"}, false},
        {"orders none among the elements", Orders, R"([3,{"message":"m"},{"tongCong":"1200"}])", {"OLD1", "OLD2"},
            true},
        {"orders repeated soPhieu", Orders, R"([{"soPhieu":"N1"},{"soPhieu":"N1"}])", {"OLD1", "OLD2"}, true},
        // The goods carry no key: an element with none of their fields is none.
        {"goods beside no goods", Goods, R"([{"tenSanPham":"Khăn"},{"message":"m"},42,{"sku":"S2"},{}])",
            {"Khăn -", "- S2"}, false},
        {"goods none among the elements", Goods, R"([{"message":"m"},42,{"tenSanPham":null}])", {"Cũ -"}, true},
        {"warehouses []", Warehouses, "[]", {"K1 Kho cũ"}, false},
        // An upsert is read only past its stamp: a reply that is no list fails, or
        // the stamp would pass the rows it never brought.
        {"warehouses {}", Warehouses, "{}", {"K1 Kho cũ"}, true},
        {"warehouses without a key", Warehouses, R"([{"tenKho":"?"}])", {"K1 Kho cũ"}, true},
        {"warehouses upserted", Warehouses, R"([{"khoHangID":"K1","tenKho":"Kho mới"},{"khoHangID":"K2","tenKho":"Kho 2"}])",
            {"K1 Kho mới", "K2 Kho 2"}, false},
        // The element before the one without its key stays written.
        {"warehouse without key", Warehouses, R"([{"khoHangID":"K2","tenKho":"Kho 2"},{"tenKho":"?"},{"khoHangID":"K3"}])",
            {"K1 Kho cũ", "K2 Kho 2"}, true},
        {"warehouse bad element", Warehouses, R"([{"khoHangID":"K2","tenKho":"Kho 2"},{"khoHangID":"K3","tenKho":5}])",
            {"K1 Kho cũ", "K2 Kho 2"}, true},
        {"areas []", Areas, "[]", {"A0 K0"}, false},
        {"areas {}", Areas, "{}", {"A0 K0"}, true},
        // Every element skipped: no areas were read, the table keeps its rows.
        {"areas all skipped", Areas, R"([{"khuVucKhoID":"A1","khoHangID":""},{"message":"x"}])", {"A0 K0"}, true},
        {"areas with an empty id", Areas, R"([{"khuVucKhoID":"A1","khoHangID":""},{"khuVucKhoID":7,"khoHangID":"K1"},{"khuVucKhoID":"A3"}])",
            {"7 K1"}, false},
        {"areas not an object", Areas, R"([{"khuVucKhoID":"A1","khoHangID":"K1"},"x"])", {"A0 K0"}, true},
    };
    for (const auto &c : cases) {
        // All cases share the same two expectations, so the name is what tells which one failed.
        SCOPED_TRACE(c.name);
        seed();
        QString failure;
        QStringList after;
        switch (c.table) {
        case Orders:
            // Registering a path again has to take over from the reply of the earlier case; the
            // whole loop relies on it.
            backend.on("GET", "/hoteldonhang/.*", Reply::json(c.reply));
            failure = failureOf(hs::syncDonHang("u"));
            after = column("SELECT soPhieu FROM donhang ORDER BY soPhieu");
            break;
        case Goods:
            backend.on("GET", "/hoteldshang/", Reply::json(c.reply));
            failure = failureOf(hs::syncDSHang());
            // In SQL, joining text with NULL gives NULL, so a missing field is shown as "-": an
            // element with only a sku reads "- S2". Without a key to sort by, rowid gives the
            // order of insertion.
            after = column("SELECT coalesce(tenSanPham, '-') || ' ' || coalesce(sku, '-') FROM dshang ORDER BY rowid");
            break;
        case Warehouses:
            backend.on("GET", "/hotelkho/", Reply::json(c.reply));
            failure = failureOf(hs::syncKho());
            after = column("SELECT khoHangID || ' ' || coalesce(tenKho, '') FROM kho ORDER BY khoHangID");
            break;
        case Areas:
            backend.on("GET", "/hotelkhuvuckho", Reply::json(c.reply));
            failure = failureOf(hs::syncKhuVucKho());
            // An id sent as the number 7 is accepted and reads back as "7", while an empty or
            // absent khoHangID drops the element.
            after = column("SELECT khuVucKhoID || ' ' || khoHangID FROM khuvuckho ORDER BY khuVucKhoID");
            break;
        }
        EXPECT_EQ(after, c.after);
        // The error text is printed on a mismatch, which helps when a case fails that should have
        // succeeded.
        EXPECT_EQ(!failure.isEmpty(), c.fails) << failure.toStdString();
    }
}

// Feeds the same kinds of field in several JSON forms and checks the stored values: flags as
// booleans, as text or absent, numbers as text, and text as a number.
TEST_F(HotelDownload, ColumnsAndFlagsAreStoredAsTheRecordsReadThem)
{
    // The second item spells its key "UID", sends a flag as the text "1" and leaves the other flag
    // out. It must still end up as uid H2 with the flags 1 and 0.
    backend.on("GET", "/hoteldshang/",
        Reply::json(R"([{"uid":"H1","tenSanPham":"Khăn","hangTieuHao":true,"coThoiHan":false,"counter":"12"},)"
                    R"({"UID":"H2","hangTieuHao":"1"}])"));
    // tang arrives as a number and is read back as text; dungTich arrives as text, once as a
    // number and once as a word.
    backend.on("GET", "/hotelkhuvuckhochitiet",
        Reply::json(R"([{"chiTietID":"C1","khuVucKhoID":"A1","tang":2,"viTri":"Kệ 1","dungTich":"150"},)"
                    R"({"chiTietID":"C2","khuVucKhoID":"A1","dungTich":"nhiều"}])"));
    run(hs::syncDSHang());
    // The result tells whether locations were received: true here, false for the empty list
    // further down.
    EXPECT_TRUE(run(hs::syncKhuVucKhoChiTiet()));

    // The order also checks the "UID" spelling: SQLite sorts NULL first, so an unread uid would
    // put the second item at index 0 and fail the name check.
    const auto goods = select("SELECT uid, tenSanPham AS name, counter AS n, hangTieuHao AS used, coThoiHan AS expires "
                              "FROM dshang ORDER BY uid");
    ASSERT_EQ(goods.size(), 2);
    EXPECT_EQ(goods[0].value("name").toString(), "Khăn");
    EXPECT_EQ(goods[0].value("n").toLongLong(), 12);
    EXPECT_EQ(goods[0].value("used"), QVariant(qint64(1)));
    EXPECT_EQ(goods[0].value("expires"), QVariant(qint64(0)));
    EXPECT_EQ(goods[1].value("used"), QVariant(qint64(1)));
    EXPECT_EQ(goods[1].value("expires"), QVariant(qint64(0)));

    const auto places = select("SELECT chiTietID, tang AS tang, viTri, dungTich AS volume FROM khuvuckhochitiet "
                               "ORDER BY chiTietID");
    ASSERT_EQ(places.size(), 2);
    EXPECT_EQ(places[0].value("tang").toString(), "2");
    EXPECT_EQ(places[0].value("volume"), QVariant(qint64(150)));
    // Text that is not a number is stored as NULL, not as 0, so an unknown volume stays distinct
    // from an empty one.
    EXPECT_TRUE(places[1].value("volume").isNull());

    // An empty reply leaves the locations as they were and says so.
    backend.on("GET", "/hotelkhuvuckhochitiet", Reply::json("[]"));
    EXPECT_FALSE(run(hs::syncKhuVucKhoChiTiet()));
    EXPECT_EQ(count("khuvuckhochitiet"), 2);
}

TEST_F(HotelDownload, AFailedStatusNamesTheTableAndNotJsonFails)
{
    // The body is a valid empty list, so only the status can make the download fail.
    backend.on("GET", "/hotelkho/", Reply::json("[]", 404));
    EXPECT_EQ(failureOf(hs::syncKho()), "Exception: Failed to sync Kho data. Status code: 404");
    backend.on("GET", "/hotellohang/", Reply::json("[]", 500));
    EXPECT_EQ(failureOf(hs::syncLoHang()), "Exception: Failed to sync LoHang data. Status code: 500");
    // Only 200 is a success: any other 2xx fails and leaves the table.
    run(db().rawQuery("INSERT INTO donhang (soPhieu) VALUES ('OLD1')"));
    // Orders and areas get one row each while kho stays empty, which is why the loop expects
    // counts of 1 and 0.
    run(db().rawQuery("INSERT INTO khuvuckho (khuVucKhoID, khoHangID) VALUES ('A0', 'K0')"));
    for (int status : {201, 204, 206}) {
        SCOPED_TRACE(status);
        // One record carries the keys of all the tables asked for, so a download that ignored the
        // status would have something to write and the row checks would notice.
        const QByteArray list = R"([{"soPhieu":"N1","khoHangID":"K1","khuVucKhoID":"A1","chiTietID":"C1"}])";
        for (const char *path : {"/hoteldonhang/.*", "/hotelkho/", "/hotelkhuvuckho", "/hotelkhuvuckhochitiet",
                                 "/hoteldonhangall/.*"})
            backend.on("GET", path, Reply::json(list, status));
        const QString code = QString::number(status);
        EXPECT_EQ(failureOf(hs::syncDonHang("u")), "Exception: Failed to sync DonHang data. Status code: " + code);
        EXPECT_EQ(failureOf(hs::syncKho()), "Exception: Failed to sync Kho data. Status code: " + code);
        EXPECT_EQ(failureOf(hs::syncKhuVucKho()), "Exception: Failed to sync KhuVucKho data. Status code: " + code);
        EXPECT_EQ(failureOf(hs::syncKhuVucKhoChiTiet()),
                  "Exception: Failed to sync KhuVucKhoChiTiet data. Status code: " + code);
        // The history has its own path and its own wording, without the word "data" that the other
        // messages have.
        EXPECT_EQ(failureOf(hs::syncDonHangHistory("u")),
                  "Exception: Failed to sync DonHang history. Status code: " + code);
        EXPECT_EQ(column("SELECT soPhieu FROM donhang"), QStringList {"OLD1"});
        EXPECT_EQ(count("kho"), 0);
        EXPECT_EQ(count("khuvuckho"), 1);
    }
    run(db().rawQuery("INSERT INTO lohang (loHangID) VALUES ('L0')"));
    backend.on("GET", "/hotellohang/", Reply::json("<html>"));
    // Only the presence of an error is checked, as the wording for an unreadable body is not part
    // of what this test fixes.
    EXPECT_FALSE(failureOf(hs::syncLoHang()).isEmpty());
    EXPECT_EQ(count("lohang"), 1);
}

TEST_F(HotelDownload, TheConsoleNamesEachGoodsItemAndEachArea)
{
    backend.on("GET", "/hoteldshang/", Reply::json(R"([{"uid":"H1","tenSanPham":"Khăn"},{"uid":"H2"}])"));
    backend.on("GET", "/hotelkhuvuckho",
        Reply::json(R"([{"khuVucKhoID":"A1","khoHangID":"K1"},{"khuVucKhoID":"A2"},{"khuVucKhoID":3,"khoHangID":"K2"}])"));
    backend.on("GET", "/hotelkhuvuckhochitiet", Reply::json(R"([{"chiTietID":"C1","khuVucKhoID":"A1"}])"));
    {
        // Each download gets a console in its own block, so the list holds the lines of that
        // download alone and the old handler is back before the next one is installed.
        SyncConsole console;
        run(hs::syncDSHang());
        // The full list is compared, so the order counts too. An absent name is printed as "null".
        EXPECT_EQ(console.lines,
            (QStringList {"Local DSHang table cleared.", "Retrieved 2 DSHang items from server",
                "Processing DSHang item - UID: H1, tenSanPham: Khăn", "Processing DSHang item - UID: H2, tenSanPham: null",
                "Inserted 2 new DSHang records."}));
    }
    {
        SyncConsole console;
        run(hs::syncKhuVucKho());
        // An assertion that stops the test, since the lines below index up to 6. Seven is three
        // opening lines, one for each of the three elements, and one closing count.
        ASSERT_EQ(console.lines.size(), 7) << console.lines.join('\n').toStdString();
        EXPECT_TRUE(console.lines[0].startsWith("Syncing KhuVucKho data. Last sync: 2023-01-01 00:00:00"));
        EXPECT_EQ(console.lines[1], "Received 3 KhuVucKho records from API");
        EXPECT_TRUE(console.lines[2].startsWith("Sample data: ")) << console.lines[2].toStdString();
        EXPECT_TRUE(console.lines[2].contains("A1"));
        EXPECT_EQ(console.lines[3], "Processing KhuVucKho: A1 for warehouse K1");
        // A2 has no khoHangID: it is reported and left out, so 3 records received end as 2 in the
        // database.
        EXPECT_TRUE(console.lines[4].startsWith("Skipping invalid KhuVucKho record: "));
        EXPECT_EQ(console.lines[5], "Processing KhuVucKho: 3 for warehouse K2");
        EXPECT_EQ(console.lines[6], "After sync: 2 KhuVucKho records in database");
    }
    {
        SyncConsole console;
        EXPECT_TRUE(run(hs::syncKhuVucKhoChiTiet()));
        EXPECT_TRUE(console.lines.contains("Processing KhuVucKhoChiTiet: C1 for khu vuc A1"))
            << console.lines.join('\n').toStdString();
    }
    backend.on("GET", "/hotelkhuvuckho", Reply::json("[]"));
    {
        SyncConsole console;
        run(hs::syncKhuVucKho());
        // mid(1) leaves out the opening line with the stamp, whose start is already compared
        // above.
        EXPECT_EQ(console.lines.mid(1), (QStringList {"Received 0 KhuVucKho records from API", "Sample data: No data",
                                            "No KhuVucKho data received from server or empty list"}));
    }
}

TEST_F(HotelDownload, TwoDownloadsOfOneTableRunOneAfterTheOther)
{
    // Shared between the test, which opens it, and the route's handler, which runs on the server's
    // thread and hands it to the held reply.
    auto gate = std::make_shared<ReplyGate>();
    // Written on the server's thread: -1 until the request has been answered,
    // then whether the gate was open when it arrived.
    std::atomic<int> firstSawOpen {-1}, secondSawOpen {-1};
    // Atomic because the handler counts on the server's thread, not on the thread of the test.
    std::atomic<int> calls {0};
    backend.on("GET", "/hoteldonhang/.*", [&, gate](const RecordedRequest &) {
        const int n = ++calls;
        (n == 1 ? firstSawOpen : secondSawOpen) = gate->isOpen() ? 1 : 0;
        // Only the first reply is held. If the second download did not wait its turn, its request
        // would arrive while the gate is still shut.
        if (n == 1)
            return Reply::json(R"([{"soPhieu":"A1"},{"soPhieu":"A2"}])").heldBy(gate);
        // Shares A1 with the first list and swaps A2 for B2, so the final rows tell a clean
        // replacement from a mixture of both downloads.
        return Reply::json(R"([{"soPhieu":"A1"},{"soPhieu":"B2"}])");
    });
    bool firstDone = false, secondDone = false;
    QString firstError, secondError;
    // The closure must stay a named local: the coroutine reaches its captures through it after
    // suspending, so a temporary would leave them dangling. Errors are caught inside because
    // nobody awaits a detached task.
    auto first = [&]() -> QCoro::Task<> {
        try {
            co_await hs::syncDonHang("u");
        } catch (...) {
            firstError = vx::describeError(std::current_exception());
        }
        firstDone = true;
    };
    auto second = [&]() -> QCoro::Task<> {
        try {
            co_await hs::syncDonHang("u");
        } catch (...) {
            secondError = vx::describeError(std::current_exception());
        }
        secondDone = true;
    };
    vx::detach(first());
    // Makes sure the first download is under way before the second starts; otherwise which of them
    // comes first would be left to chance.
    ASSERT_TRUE(waitUntil([&] { return firstSawOpen != -1; }));
    vx::detach(second());
    // The second waits for the first: its request has not gone out yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(), 1);
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }));
    EXPECT_EQ(firstError, "");
    EXPECT_EQ(secondError, "");
    EXPECT_EQ(firstSawOpen, 0);
    // 0 for the first and 1 for the second together prove the order: the second request left only
    // after the gate had let the first reply go.
    EXPECT_EQ(secondSawOpen, 1);
    EXPECT_EQ(column("SELECT soPhieu FROM donhang ORDER BY soPhieu"), (QStringList {"A1", "B2"}));
}

TEST(HotelAppVersion, ReadsTheBuildAfterThePlus)
{
    // The text splits at the plus: "2.0.1" stays text and "45" becomes a number, and toString()
    // joins them back unchanged.
    const auto v = hs::AppVersion::fromString("2.0.1+45");
    EXPECT_EQ(v.version, "2.0.1");
    EXPECT_EQ(v.build, 45);
    EXPECT_EQ(v.toString(), "2.0.1+45");
    // No plus, nothing after it, a trailing letter and a fraction: the build must be a whole
    // number to its last character, and anything else throws instead of giving a default.
    for (const char *bad : {"2.0.1", "2.0.1+", "2.0.1+4x", "2.0.1+4.5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(hs::AppVersion::fromString(bad), vx::FormatError);
    }
}

TEST_F(HotelDownload, HundredsOfOverlappingDownloadsOfTwoTablesEachRunOnceAndLeaveNoLock)
{
    // Late replies, so that many downloads wait on the two tables at once and
    // the two tables are released in one turn of the event loop.
    for (const char *path : {"/hoteldonhang/.*", "/hotelchitietdon/.*"}) {
        // One record with both a uid and a soPhieu serves both tables.
        Reply late = Reply::json(R"([{"uid":"U1","soPhieu":"DH1"}])");
        late.delayMs = 1;
        backend.on("GET", path, late);
    }
    constexpr int Runs = 300;
    int ended = 0;
    QStringList failures;
    // The index is a parameter, so it is copied into the coroutine and survives the loop; the
    // other variables are captured by reference and must outlive every run.
    auto one = [&](int i) -> QCoro::Task<> {
        try {
            // Odd runs load orders and even ones order details, 150 each, started in turn so that
            // both tables have long queues at once.
            if (i % 2)
                co_await hs::syncDonHang("u");
            else
                co_await hs::syncChiTietDon("u");
        } catch (...) {
            failures << vx::describeError(std::current_exception());
        }
        // Counted outside the try, so a failed run also ends the wait and its text shows up in the
        // failures.
        ++ended;
    };
    for (int i = 0; i < Runs; ++i)
        vx::detach(one(i));
    ASSERT_TRUE(waitUntil([&] { return ended == Runs; }, 120000));
    EXPECT_EQ(failures, QStringList {});
    // Exactly one request for each run: waiting downloads are neither merged into one nor sent
    // twice.
    EXPECT_EQ(backend.count(), Runs);
    // Locks are looked up by table name. One still held here would mean a finished download had
    // not released it, and the next on that table would wait forever.
    EXPECT_FALSE(vx::data::tableLocks().isLocked("donhang"));
    EXPECT_FALSE(vx::data::tableLocks().isLocked("chitietdon"));
    // 150 downloads brought the same order; each replaces the table's rows, so a single DH1
    // remains.
    EXPECT_EQ(column("SELECT soPhieu FROM donhang"), QStringList {"DH1"});
}
