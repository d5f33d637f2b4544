/*
 * Runs the dashboard's history download against a fake backend and checks what reaches the
 * database, the stored sync time, the status line and the snack bar. Tests seed old rows, register
 * answers, run loadHistory() and compare: a table still holding OLD was kept, other ids mean it
 * was replaced. The clock is fixed, so the sync time can be compared exactly. The last part feeds
 * awkward JSON through two conversions, one by way of records and one straight to table rows, and
 * requires equal cells and log lines from both.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/detach.h"
#include "data/json_list.h"
#include "manager_test_support.h"
#include "platform/linux/json_preferences.h"
#include "projects/manager/manager_history.h"
#include "stored_cells.h"

using namespace vx::test;
using namespace std::chrono_literals;

namespace {

// Local time: made after the test entry has fixed the time zone.
QDateTime now()
{
    return QDateTime(QDate(2024, 6, 3), QTime(9, 15, 0));
}

// Only K1 and K2 should be stored. S1 to S3 carry a day that is not in the plain yyyy-MM-dd form,
// and S4 has a number where Gio must be text. K2 has no Ngay at all, which is allowed.
QByteArray reportsBody()
{
    return R"([
        {"UID":"K1","TaskID":"T1","Ngay":"2024-05-01","Gio":"08:00","KetQua":"❌","BoPhan":"Kho A"},
        {"UID":"S1","TaskID":"T1","Ngay":"01/05/2024","Gio":"08:00"},
        {"UID":"S2","TaskID":"T1","Ngay":"","Gio":"08:00"},
        {"UID":"S3","TaskID":"T1","Ngay":"2024-05-01T08:00:00","Gio":"08:00"},
        {"UID":"S4","TaskID":"T1","Ngay":"2024-05-01","Gio":7},
        {"UID":"K2","TaskID":"T2","Gio":"09:00","HinhAnh":"http://x/1.png"}
    ])";
}

// Builds rows C0, C1 and so on; an index listed in `bad` gives an element without a UID, which the
// conversion counts as a failure. For example, timesheetBody(2, { 0, 1 }) has no usable element,
// and a count of 0 gives "[]".
QByteArray timesheetBody(int count, const QSet<int> &bad = {})
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        out += bad.contains(i)
            ? QByteArray(R"({"Ngay":"2024-05-01"})")
            : QStringLiteral(R"({"UID":"C%1","Ngay":"2024-05-01","NgoaiGioThuong":1.5})")
                  .arg(i)
                  .toUtf8();
    }
    return out + "]";
}

// The history download's console lines ("vx.manager.history") while alive.
class HistoryConsoleLines {
public:
    // Qt takes a plain function pointer as handler, so the lambda cannot capture and reaches the
    // object through statics. Keep one instance alive at a time: a second would take over s_lines,
    // and its destructor would clear it for both.
    HistoryConsoleLines()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                // Wrapped in QByteArray to compare the text; == on two char pointers would compare
                // addresses.
                if (s_lines && QByteArray(context.category) == "vx.manager.history")
                    *s_lines << text;
                // Lines are passed on as well, so the console output is not swallowed while they
                // are collected.
                if (s_previous)
                    s_previous(type, context, text);
            });
        s_previous = m_previous;
    }
    ~HistoryConsoleLines()
    {
        // The old handler returns before the statics are cleared, and both happen before m_lines
        // is destroyed, so no later message can write to a dead list.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        s_previous = nullptr;
    }
    // A reference to the live list: it grows with later messages and is valid only as long as this
    // object.
    const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Adds a fixed clock, so a stamp equals now() however long a run takes, and helpers to seed
// tables, serve answers and read ids back.
class HistoryTest : public ManagerScreenTest {
protected:
    void SetUp() override
    {
        ManagerScreenTest::SetUp();
        clock = std::make_shared<FixedClock>(now());
        vx::Clock::setCurrent(clock);
    }
    // Every table holds one old row that a step may replace or must keep.
    void seedOldRows()
    {
        db().exec(
            "INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES ('OLD', 'T', "
            "'2024-04-01T00:00:00.000', '07:00');"
            "INSERT INTO vthistory (UID, Ngay, Gio) VALUES ('OLD', '2024-04-01', '07:00');"
            "INSERT INTO dongphuc (UID, NguoiDung, BoPhan, PhanLoai) VALUES ('OLD', 'a', 'b', 'c');"
            "INSERT INTO chitietdp (UID, OrderUID) VALUES ('OLD', 'OLD');"
            "INSERT INTO interaction (UID, Ngay, Gio) VALUES ('OLD', '2024-04-01', '07:00');"
            "INSERT INTO chamcongcn (UID) VALUES ('OLD');"
            "INSERT INTO orders (OrderID) VALUES ('OLD');"
            "INSERT INTO orderchitiet (UID) VALUES ('OLD');");
    }
    // Ordering by rowid gives a fixed order to compare against. The key is a parameter because
    // orders is keyed by OrderID.
    QStringList uids(const char *table, const char *key = "UID")
    {
        return column(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(key, table));
    }
    // Every download of user abc answered well.
    void serveAll()
    {
        // Call this before registering a special answer: tests put their failing reply on the same
        // path afterwards, and the later one must win.
        backend.on("GET", "/historybaocao2/abc", Reply::json(reportsBody()));
        backend.on("GET", "/historyvitri/abc",
            Reply::json(
                R"([{"UID":"V1","Ngay":"2024-05-01","Gio":"07:00","TrangThai":"Đang làm việc"}])"));
        backend.on("GET", "/dongphucql/abc",
            Reply::json(
                R"([{"UID":"D1","NguoiDung":"abc","BoPhan":"Kho A","PhanLoai":"Cấp mới"}])"));
        backend.on("GET", "/dongphuclist", Reply::json(R"([{"UID":"L1","OrderUID":"D1"}])"));
        backend.on("GET", "/historytuongtac/abc",
            Reply::json(R"([{"UID":"I1","Ngay":"2024-05-01","Gio":"10:00"}])"));
        backend.on("GET", "/chamcongqldv/abc", Reply::json(timesheetBody(3)));
        backend.on(
            "GET", "/orderdon/abc", Reply::json(R"([{"OrderID":"O1","Ngay":"2024-05-01"}])"));
        backend.on("GET", "/orderchitiet/abc",
            Reply::json(R"([{"UID":"OL1","OrderID":"O1","SoLuong":2}])"));
    }
    ProjectManagement2 *run()
    {
        // The tests of the automatic start use open(true); here the awaited call is the run under
        // test.
        ProjectManagement2 *screen = open(false);
        await(screen->loadHistory());
        return screen;
    }
    // Empty when no run has stored a time yet, which differs from a stored 0.
    std::optional<qint64> stamp() { return prefs().getInt(ProjectManagement2::LastHistorySyncKey); }

    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST_F(HistoryTest, ARunWalksItsStepsReplacesEveryTableAndStampsTheEnd)
{
    seedOldRows();
    serveAll();
    ProjectManagement2 *screen = open(false);
    QStringList lines;
    // Connected before the run starts, since the first line is expected as part of the sequence.
    QObject::connect(
        screen, &ProjectManagement2::statusLineChanged, [&](const QString &l) { lines << l; });
    await(screen->loadHistory());

    // One line for the start, one for each of the eight steps in order, then an empty line that
    // clears the display.
    EXPECT_EQ(lines,
        (QStringList { "Đang đồng bộ lịch sử...", "Đang lấy lịch sử báo cáo...",
            "Đang lấy lịch sử vị trí...", "Đang lấy dữ liệu đồng phục...",
            "Đang lấy danh sách đồng phục...", "Đang lấy lịch sử tương tác...",
            "Đang lấy lịch sử chấm công...", "Đang lấy lịch sử đơn hàng...",
            "Đang lấy chi tiết đơn hàng...", "" }));
    // Plain days and a missing day are kept; other forms are left out.
    EXPECT_EQ(uids("taskhistory"), (QStringList { "K1", "K2" }));
    // K1's plain day becomes midnight, while K2 without a day takes the clock's time, 09:15. A
    // missing BoPhan is stored as empty text but a missing GiaiPhap as NULL; coalesce is needed
    // because || with NULL would make the whole line NULL.
    EXPECT_EQ(
        column(
            "SELECT Ngay || '|' || BoPhan || '|' || coalesce(GiaiPhap, 'null') FROM taskhistory"),
        (QStringList { "2024-05-01T00:00:00.000|Kho A|null", "2024-06-03T09:15:00.000||null" }));
    EXPECT_EQ(uids("vthistory"), QStringList { "V1" });
    EXPECT_EQ(uids("dongphuc"), QStringList { "D1" });
    EXPECT_EQ(uids("chitietdp"), QStringList { "L1" });
    EXPECT_EQ(uids("interaction"), QStringList { "I1" });
    EXPECT_EQ(uids("chamcongcn"), (QStringList { "C0", "C1", "C2" }));
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    EXPECT_EQ(uids("orderchitiet"), QStringList { "OL1" });
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
    EXPECT_FALSE(screen->isHistoryBusy());
    // The date list follows the new reports.
    EXPECT_EQ(screen->dateList(), (QStringList { "2024-06-03", "2024-05-01" }));
    EXPECT_EQ(screen->startDate(), "2024-06-03");

    // Only the time sheets go without the bearer token.
    for (const RecordedRequest &r : backend.requests())
        EXPECT_EQ(r.hasHeader("Authorization"), r.path != "/chamcongqldv/abc")
            << r.path.toStdString();
}

TEST_F(HistoryTest, ARefusedFirstStepFailsTheRunAndChangesNothing)
{
    seedOldRows();
    serveAll();
    backend.on("GET", "/historybaocao2/abc", Reply::text("lỗi", 500));
    ProjectManagement2 *screen = run();
    EXPECT_EQ(nav->lastSnackBarText(),
        "Không thể đồng bộ lịch sử: Exception: Failed to load task history: 500");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    // The reports come first and a refusal there is fatal, so none of the other seven requests may
    // go out.
    EXPECT_EQ(backend.requests().size(), 1);
    for (const char *table :
        { "taskhistory", "vthistory", "dongphuc", "chitietdp", "interaction", "chamcongcn" })
        EXPECT_EQ(uids(table), QStringList { "OLD" }) << table;
    // Without a stamp the failed run does not count as a download, so the automatic run is not put
    // off by an hour.
    EXPECT_FALSE(stamp());
    EXPECT_FALSE(screen->isHistoryBusy());
    EXPECT_EQ(screen->statusLine(), "");
}

TEST_F(HistoryTest, ABadStepKeepsItsTableAndTheRunGoesOn)
{
    seedOldRows();
    serveAll();
    // Staffing without Gio; uniform orders refused; an order that does not read.
    backend.on("GET", "/historyvitri/abc",
        Reply::json(
            R"([{"UID":"V1","Ngay":"2024-05-01","Gio":"07:00"},{"UID":"V2","Ngay":"2024-05-01"}])"));
    // The uniform list is requested only after the uniform orders arrive, so this refusal holds
    // back both tables; see the empty /dongphuclist check below.
    backend.on("GET", "/dongphucql/abc", Reply::text("không có", 404));
    // One unreadable order keeps the whole table: O1 is fine but is not written either. The order
    // details are a separate step and still come in. The staffing answer above follows the same
    // rule, with V1 readable and V2 not.
    backend.on("GET", "/orderdon/abc", Reply::json(R"([{"OrderID":"O1"},{"OrderID":5}])"));
    // Task reports of which none reads (a bare value, a day in another form,
    // a number for a text): the stored reports stay.
    backend.on("GET", "/historybaocao2/abc",
        Reply::json(R"([42, {"UID":"S1","Ngay":"01/05/2024"}, {"UID":"S4","Gio":7}])"));
    // Unlike a refused report request, reports that arrive but do not read leave the run going.
    // Where at least some read, as in reportsBody(), those replace the table.
    run();
    EXPECT_EQ(uids("taskhistory"), QStringList { "OLD" });
    for (const char *table : { "vthistory", "dongphuc", "chitietdp" })
        EXPECT_EQ(uids(table), QStringList { "OLD" }) << table;
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "OLD" });
    EXPECT_TRUE(backend.requestsTo("/dongphuclist").isEmpty());
    EXPECT_EQ(uids("interaction"), QStringList { "I1" });
    EXPECT_EQ(uids("orderchitiet"), QStringList { "OL1" });
    // Skipped steps do not show in the result: the run still reports success and stores its time.
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());
}

TEST_F(HistoryTest, ATimeSheetAnswerWithoutTimeSheetsEndsTheRun)
{
    // goesOn tells whether the order steps follow. An answer that arrives without a usable time
    // sheet ends the run; a refused request costs only this step.
    const struct {
        const char *what;
        Reply reply;
        bool goesOn;
    } cases[] = {
        { "empty array", Reply::json("[]"), false },
        { "blank body", Reply::json("  \n "), false },
        { "not JSON", Reply::text("<html>Bảo trì</html>"), false },
        { "an object", Reply::json(R"({"UID":"C1"})"), false },
        { "a bare value", Reply::json(R"("Không có dữ liệu")"), false },
        { "no usable element", Reply::json(timesheetBody(2, { 0, 1 })), false },
        // A refused request ends only its step.
        { "refused", Reply::text("lỗi", 502), true },
    };
    seedOldRows();
    serveAll();
    // Old rows are seeded once for all cases. The refused case replaces OLD in orders with O1, so
    // it has to stay last, or the cases that expect OLD there would fail.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        backend.on("GET", "/chamcongqldv/abc", c.reply);
        backend.clearRequests();
        // Requests and stamp are reset so that each case is judged by its own run.
        prefs().remove(ProjectManagement2::LastHistorySyncKey);
        ProjectManagement2 *screen = run();
        EXPECT_EQ(uids("chamcongcn"), QStringList { "OLD" });
        EXPECT_EQ(backend.requestsTo("/orderdon/abc").size(), c.goesOn ? 1 : 0);
        EXPECT_EQ(backend.requestsTo("/orderchitiet/abc").size(), c.goesOn ? 1 : 0);
        if (c.goesOn)
            EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());
        else
            EXPECT_FALSE(stamp());
        // A run ended by the time sheets is silent: no success, no error message and no stamp.
        EXPECT_EQ(nav->lastSnackBarText(), c.goesOn ? "Đồng bộ lịch sử thành công" : "");
        EXPECT_EQ(uids("orders", "OrderID"), QStringList { c.goesOn ? "O1" : "OLD" });
        EXPECT_FALSE(screen->isHistoryBusy());
        // Each case opens its own dashboard, so the old navigator goes first, together with its
        // last snack bar text.
        delete nav.data();
    }
}

TEST_F(HistoryTest, ASlowTimeSheetAnswerTimesOutAndOrdersFollow)
{
    seedOldRows();
    serveAll();
    // Held far beyond the 200 ms time-out.
    auto answer = ReplyGate::late();
    backend.on("GET", "/chamcongqldv/abc", Reply::json(timesheetBody(3)).heldBy(answer));
    ProjectManagement2 *screen = open(false);
    screen->setTimesheetTimeout(200ms);
    QElapsedTimer timer;
    timer.start();
    await(screen->loadHistory());
    // The gate still being shut proves that the time-out ended the wait and not the answer itself.
    EXPECT_FALSE(answer->isOpen()) << "waited " << timer.elapsed() << " ms for the answer";
    EXPECT_EQ(uids("chamcongcn"), QStringList { "OLD" });
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
}

// A link lost in the middle of the time sheets is a connection error: the
// table keeps its rows and the order steps still run, where a cut body read
// as unreadable JSON would have ended the run.
TEST_F(HistoryTest, ATimeSheetAnswerCutMidBodyIsAConnectionErrorAndOrdersFollow)
{
    seedOldRows();
    serveAll();
    const QByteArray sheets = timesheetBody(200);
    // Half of a 200-row body is enough to start a JSON array but not to close it, so the break has
    // to be noticed as a lost link before any parsing.
    backend.on("GET", "/chamcongqldv/abc", Reply::json(sheets).cutAfter(sheets.size() / 2));
    HistoryConsoleLines console;
    run();
    EXPECT_EQ(uids("chamcongcn"), QStringList { "OLD" });
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    EXPECT_EQ(uids("orderchitiet"), QStringList { "OL1" });
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());
    EXPECT_TRUE(console.lines().contains("=== ATTENDANCE SYNC ERROR ==="));
    EXPECT_TRUE(console.lines().contains("Error type: NetworkError")) << console.lines().join('\n').toStdString();
}

TEST_F(HistoryTest, TimeSheetConversionStopsAtTheEleventhFailure)
{
    // Twelve bad rows among 1,000: every tenth from 10 to 120.
    QSet<int> bad;
    // Rows 10, 20 and so on up to 120.
    for (int i = 1; i <= 12; ++i)
        bad.insert(i * 10);
    seedOldRows();
    serveAll();
    backend.on("GET", "/chamcongqldv/abc", Reply::json(timesheetBody(1000, bad)));
    run();
    // The eleventh failure is row 110: rows 0..109 less ten bad ones are written.
    const QStringList written = uids("chamcongcn");
    // Rows 0 to 109 are 110 rows, less the bad ones at 10 to 100, which leaves 100. Unlike an
    // answer with no usable row, a stopped conversion still stores what it has.
    EXPECT_EQ(written.size(), 100);
    EXPECT_EQ(written.last(), "C109");
    EXPECT_FALSE(written.contains("C10"));
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });

    // The conversion on its own.
    const auto elements = vx::manager::decodeHistoryArray(timesheetBody(1000, bad), "chamcongcn");
    const auto rows = vx::manager::timesheetRows(elements);
    // 11 and not 12: the conversion stops at row 110, so the bad row 120 is never reached.
    EXPECT_EQ(rows.failed, 11);
    EXPECT_TRUE(rows.stopped);
}

TEST_F(HistoryTest, TheAutomaticRunNeedsAUserTypeAndMoreThanAnHour)
{
    ProjectManagement2 *screen = open(false);
    EXPECT_FALSE(screen->shouldLoadHistory()); // no user type yet
    prefs().setString(ProjectManagement2::UserTypeKey, "VX-DV");
    screen->loadUserType();
    EXPECT_TRUE(screen->shouldLoadHistory()); // never downloaded
    // The limit is strict: exactly 3,600,000 ms is not yet due, one more is. A negative age stands
    // for a stamp in the future, as after the clock was set back, and does not start a run.
    const struct {
        qint64 age;
        bool due;
    } cases[] = { { 0, false }, { 3600000, false }, { 3600001, true }, { -5000, false } };
    for (const auto &c : cases) {
        prefs().setInt(ProjectManagement2::LastHistorySyncKey, now().toMSecsSinceEpoch() - c.age);
        EXPECT_EQ(screen->shouldLoadHistory(), c.due) << c.age;
    }
}

TEST_F(HistoryTest, OpeningStartsOneRunWhenDueAndTwoPressesMakeOne)
{
    // Only delays are scaled. The clock stays fixed, so the stamp can still be compared with
    // now().
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20.0));
    prefs().setString(ProjectManagement2::UserTypeKey, "VX-DV");
    serveAll();
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV"));
    Reply slow = Reply::json(reportsBody());
    // The slow first answer keeps the run busy long enough for the checks and the second call to
    // fall inside it.
    slow.delayMs = 300;
    backend.on("GET", "/historybaocao2/abc", slow);
    ProjectManagement2 *screen = open(true);
    ASSERT_TRUE(waitUntil([&] { return screen->isHistoryBusy(); }));
    // A press while it runs does nothing: the button is disabled, a call returns at once.
    EXPECT_FALSE(screen->barButton("Nhận LS")->isEnabled());
    await(screen->loadHistory());
    ASSERT_TRUE(waitUntil([&] { return !screen->isHistoryBusy(); }));
    // One request in all shows that the second loadHistory() returned without starting a run of
    // its own.
    EXPECT_EQ(backend.requestsTo("/historybaocao2/abc").size(), 1);
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());

    // Opened again within the hour: no automatic run.
    delete nav.data();
    backend.clearRequests();
    // The fixed clock has not moved, so the stamp's age is 0 and the run is not due.
    screen = open(true);
    QTest::qWait(300); // past the 100 ms start; observing only
    EXPECT_TRUE(backend.requestsTo("/historybaocao2/.*").isEmpty());
}

TEST_F(HistoryTest, ACoveredDashboardStillStartsItsAutomaticRun)
{
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20.0)); // 3 s -> 150 ms
    prefs().setString(ProjectManagement2::UserTypeKey, "VX-DV");
    serveAll();
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV"));
    ProjectManagement2 *screen = open(true);
    nav->push(new QWidget); // a page of the button bar, opened at once
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/historybaocao2/abc").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return stamp() == now().toMSecsSinceEpoch(); }));
    // Checked after the stamp has arrived, to show that the dashboard was still covered when its
    // run finished.
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(HistoryTest, AClosedDashboardsRunStillStampsAndARefusedTimeSheetNamesItsReason)
{
    HistoryConsoleLines log;
    serveAll();
    Reply slow = Reply::json(reportsBody());
    // Holds the first answer back so that the dashboard is deleted while the run is waiting for
    // it.
    slow.delayMs = 300;
    backend.on("GET", "/historybaocao2/abc", slow);
    backend.on("GET", "/chamcongqldv/abc", Reply::text("lỗi", 502));
    ProjectManagement2 *screen = open(false);
    vx::detach(screen->loadHistory());
    ASSERT_TRUE(screen->isHistoryBusy());
    delete nav.data(); // the dashboard goes with its navigator
    // With the dashboard gone there is nothing left to await, so the test watches the backend for
    // the last request and then the stored stamp.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/orderchitiet/abc").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return stamp() == now().toMSecsSinceEpoch(); }));
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    const QStringList &lines = log.lines();
    const qsizetype code = lines.indexOf("Status code: 502");
    // Fatal, because a missing line gives -1 and the checks below would then read from the start
    // of the list. value() returns an empty string past the end.
    ASSERT_GE(code, 0);
    EXPECT_EQ(lines.value(code + 1), "Status text: Bad Gateway");
    EXPECT_EQ(lines.value(code + 2), "Response body: lỗi");
}

// ------------------------------------------------ rows straight from the reply

namespace {

// Reports that read, are left out without a word, or are logged and skipped:
// days missing, null, empty, in other forms and numbers; numbers, bools and
// nested values where texts belong; escapes, combining marks, Vietnamese
// text; a repeated key, elements that are no
// object, and codes that replace an earlier row.
const char *const AwkwardReports = R"([
  {"UID":"R1","TaskID":"T1","Ngay":"2024-05-01","Gio":"08:00","NguoiDung":"gs1","KetQua":"✔️",
   "ChiTiet":"Sàn sảnh còn vết bẩn","ChiTiet2":"","ViTri":"Sảnh","BoPhan":"Tòa nhà Sông Hồng",
   "PhanLoai":"Vệ sinh","HinhAnh":null,"GiaiPhap":""},
  {"UID":"R2","TaskID":"T2","Gio":"09:00","ChiTiet":"tab\tquote\" back\\ \u00e9 \ud83d\ude00",
   "ChiTiet2":"l\u1ebb \u0065\u0302","HinhAnh":"http://x/1.png"},
  {"UID":"R3","Ngay":"2024-05-01","ViTri":"ẞ","GiaiPhap":null},
  {"UID":"R4","Ngay":"2024-05-01T08:00:00","Gio":"08:00"},
  {"UID":"R5","Ngay":"01/05/2024"},
  {"UID":"R6","Ngay":""},
  {"UID":"R7","Ngay":null},
  {"UID":"R8","Ngay":20240501},
  {"UID":"R9","Ngay":"2024-13-40"},
  {"UID":"R10","Ngay":"2024-05-02","Gio":7},
  {"UID":"R11","Ngay":"2024-05-02","KetQua":true},
  {"UID":"R12","Ngay":"2024-05-02","HinhAnh":{"a":1}},
  {"UID":26.0,"Ngay":"2024-05-02"},
  null,
  "text",
  {"UID":"R13","Ngay":"2024-05-02","KetQua":"a","KetQua":"b","uid":"lower"},
  {"UID":"R1","Ngay":"2024-05-03","ChiTiet":"thay hàng cũ"},
  {"Ngay":"2024-05-04","KetQua":"không mã"}
])";

// Time sheets that read or fail, with failures after several columns of
// their row: whole numbers as decimals and texts, "1,5", bools, numbers
// beyond 64 bits, texts the rules refuse, nested values, elements that are
// no object.
const char *const AwkwardSheets = R"([
  {"UID":"C1","Ngay":"2024-05-03T00:00:00.000Z","Gio":"17:00:00","NguoiDung":"quanly2",
   "BoPhan":"Tòa nhà Sông Hồng","MaBP":"SH01","PhanLoai":"Công nhân","MaNV":"NV1",
   "CongThuongChu":"X","NgoaiGioThuong":1.5,"NgoaiGioKhac":0,"NgoaiGiox15":"2","NgoaiGiox2":null,
   "HoTro":26.0,"PartTime":26,"PartTimeSang":"26","PartTimeChieu":"1,5","CongLe":26.0},
  {"UID":"C2","Ngay":"2024-05-03","Gio":"0730","BoPhan":"l\u1ebb \u0065\u0302",
   "NgoaiGioThuong":-0.0,"NgoaiGioKhac":1e21,"NgoaiGiox15":123456789012345678901234,
   "HoTro":true,"PartTime":"0730","PartTimeChieu":18446744073709551615,"CongLe":"1e-7"},
  {"UID":"C3","Ngay":"2024-05-03","Gio":"07:00","MaNV":"NV3","NgoaiGiox15":"1,5"},
  {"UID":"C4","Ngay":"2024-05-03","BoPhan":"Kho","CongLe":"x"},
  {"UID":"C5","Gio":730},
  {"UID":"C6","Ngay":"2024-13-40"},
  {"UID":"C7","NguoiDung":{"ten":"x"}},
  {"uid":"C8"},
  7,
  {"UID":"C9","Ngay":null,"CongThuongChu":"Nguyễn Văn Ánh","HoTro":"abc","PartTime":12.5},
  {"UID":"C1","Ngay":"2024-05-04T07:30:00","MaNV":"thay hàng cũ"}
])";

} // namespace

// Compares the two conversions by what ends up in the database. The clock is not fixed in this
// fixture, so the report tests pass now() themselves.
class HistoryRows : public ManagerScreenTest {
protected:
    StoredCells cells(const QString &table, const QStringList &columns)
    {
        return storedCells(db(), table, columns);
    }
    void store(vx::data::TableRows rows)
    {
        // Filled by push_back because a braced list would copy the rows instead of moving them.
        // replaceTables() swaps out the old contents, so the two conversions can be stored one
        // after the other without mixing.
        std::vector<vx::data::TableRows> tables;
        tables.push_back(std::move(rows));
        await(vx::data::replaceTables(std::move(tables)));
    }
    static QStringList matching(const QStringList &lines, const char *start)
    {
        QStringList out;
        for (const QString &line : lines)
            if (line.startsWith(QLatin1String(start)))
                out << line;
        return out;
    }
};

TEST_F(HistoryRows, ReportsStoreTheSameCellsAsTheRecordsDid)
{
    const QStringList columns = vx::data::columnNames<vx::data::TaskHistoryModel>();
    const char *skip = "Error processing task history item: ";
    QStringList beforeLines, nowLines;
    {
        // The way before: the records of the elements, then the records written.
        HistoryConsoleLines log;
        // First way: parse to values, turn them into records, then add each record to the table
        // rows. Each way has its own block so that its log lines are collected apart.
        vx::data::TableRows rows(QStringLiteral("taskhistory"), columns);
        for (const auto &record :
            vx::manager::taskHistoryRows(vx::data::json::readValues(AwkwardReports), now()))
            rows.addRecord(record);
        store(std::move(rows));
        beforeLines = matching(log.lines(), skip);
    }
    // Must be read here, since the second store() overwrites this table.
    const StoredCells before = cells(QStringLiteral("taskhistory"), columns);
    {
        HistoryConsoleLines log;
        store(vx::manager::taskHistoryTableRows(AwkwardReports, now()));
        nowLines = matching(log.lines(), skip);
    }
    const StoredCells rows = cells(QStringLiteral("taskhistory"), columns);
    expectSameCells(rows, before);
    EXPECT_EQ(nowLines, beforeLines);

    // Not two equal mistakes: what the step is known to store and skip.
    EXPECT_EQ(nowLines.size(), 10) << nowLines.join('\n').toStdString();
    const auto cell = [&](const char *uid, const char *column) {
        return cellOf(rows, columns, QString::fromUtf8(uid), column);
    };
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(cell("'R1'", "ChiTiet"), "'thay hàng cũ'"); // the later R1 replaced the first
    EXPECT_EQ(cell("'R1'", "HinhAnh"), "NULL");
    // The first R1 had Gio 08:00 and the later one has none: the row is replaced as a whole, not
    // merged.
    EXPECT_EQ(cell("'R1'", "Gio"), "''");
    EXPECT_EQ(cell("'R2'", "Ngay"), "'2024-06-03T09:15:00.000'"); // missing: now
    EXPECT_EQ(cell("'R2'", "ChiTiet"), QString::fromUtf8("'tab\tquote\" back\\ é 😀'"));
    EXPECT_EQ(cell("'R4'", "UID"), "(no row)"); // not a plain day: left out
    // With a repeated key the last value counts, and the lower-case "uid" does not override UID.
    EXPECT_EQ(cell("'R13'", "KetQua"), "'b'");
    // A report without a UID is kept under an empty one.
    EXPECT_EQ(cell("''", "KetQua"), "'không mã'");
}

TEST_F(HistoryRows, TimeSheetsStoreTheSameCellsAsTheRecordsDid)
{
    const QStringList columns = vx::data::columnNames<vx::data::ChamCongCNModel>();
    const char *failed = "❌ Error converting attendance record ";
    // A list within the failure limit, and one past it.
    QByteArray pastLimit = "[";
    // Even rows get CongLe "y", which fails, and odd rows "1", which reads. Failures fall on 0, 2,
    // 4 and so on, so the eleventh is row 20.
    for (int i = 0; i < 30; ++i)
        pastLimit += QByteArray(i ? "," : "") + R"({"UID":"B)" + QByteArray::number(i)
            + R"(","MaNV":"x","CongLe":")" + (i % 2 ? "1" : "y") + R"("})";
    pastLimit += "]";
    // The order matters: the check after the loop reads the table as the last body, pastLimit,
    // left it.
    for (const QByteArray &body : { QByteArray(AwkwardSheets), pastLimit }) {
        SCOPED_TRACE(body.constData());
        QStringList beforeLines, nowLines;
        vx::manager::TimesheetRows records;
        {
            HistoryConsoleLines log;
            records = vx::manager::timesheetRows(vx::data::json::readValues(body));
            vx::data::TableRows rows(QStringLiteral("chamcongcn"), columns);
            for (const auto &record : records.rows)
                rows.addRecord(record);
            store(std::move(rows));
            beforeLines = matching(log.lines(), failed);
        }
        const StoredCells before = cells(QStringLiteral("chamcongcn"), columns);
        vx::manager::TimesheetTable table;
        {
            HistoryConsoleLines log;
            table = vx::manager::timesheetTableRows(body);
            // Only the rows are moved out; failed and stopped are still read below.
            store(std::move(table.rows));
            nowLines = matching(log.lines(), failed);
        }
        expectSameCells(cells(QStringLiteral("chamcongcn"), columns), before);
        EXPECT_EQ(nowLines, beforeLines);
        EXPECT_EQ(table.failed, records.failed);
        EXPECT_EQ(table.stopped, records.stopped);
    }

    // Not two equal mistakes.
    const StoredCells rows = cells(QStringLiteral("chamcongcn"), columns);
    EXPECT_EQ(rows.size(), 10); // B1, B3, ... B19: B20 is the eleventh failure
    // Stores the awkward sheets again, replacing the pastLimit rows, and reads them back in one go
    // so that the result can be const.
    const StoredCells sheets = [&] {
        store(vx::manager::timesheetTableRows(AwkwardSheets).rows);
        return cells(QStringLiteral("chamcongcn"), columns);
    }();
    const auto cell = [&](const char *uid, const char *column) {
        return cellOf(sheets, columns, QString::fromUtf8(uid), column);
    };
    // Of eleven elements seven fail, which stays under the limit, so the later ones are still
    // reached. The other four make three rows: C1 twice, C2 and C9.
    EXPECT_EQ(sheets.size(), 3);
    EXPECT_EQ(cell("'C1'", "MaNV"), "'thay hàng cũ'");
    // SQLite gives a column declared TIME numeric affinity, so the text "0730" is stored as the
    // number 730 and loses its leading zero.
    EXPECT_EQ(cell("'C2'", "Gio"), "730"); // digit-only text in a TIME column
    EXPECT_EQ(cell("'C2'", "PartTime"), "730");
    EXPECT_EQ(cell("'C3'", "UID"), "(no row)"); // failed after its texts: nothing of it stays
    // C9 is kept although its HoTro is "abc", whereas C3 was lost to "1,5" in NgoaiGiox15: the
    // columns differ in how strictly they read text.
    EXPECT_EQ(cell("'C9'", "CongThuongChu"), "'Nguyễn Văn Ánh'");
}
