#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "core/clock.h"
#include "core/detach.h"
#include "manager_test_support.h"
#include "platform/linux/json_preferences.h"
#include "projects/manager/manager_history.h"

using namespace vx::test;
using namespace std::chrono_literals;

namespace {

// Local time: made after the test entry has fixed the time zone.
QDateTime now()
{
    return QDateTime(QDate(2024, 6, 3), QTime(9, 15, 0));
}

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
    HistoryConsoleLines()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (s_lines && QByteArray(context.category) == "vx.manager.history")
                    *s_lines << text;
                if (s_previous)
                    s_previous(type, context, text);
            });
        s_previous = m_previous;
    }
    ~HistoryConsoleLines()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
        s_previous = nullptr;
    }
    const QStringList &lines() const { return m_lines; }

private:
    static inline QStringList *s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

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
    QStringList uids(const char *table, const char *key = "UID")
    {
        return column(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(key, table));
    }
    // Every download of user abc answered well.
    void serveAll()
    {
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
        ProjectManagement2 *screen = open(false);
        await(screen->loadHistory());
        return screen;
    }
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
    QObject::connect(
        screen, &ProjectManagement2::statusLineChanged, [&](const QString &l) { lines << l; });
    await(screen->loadHistory());

    EXPECT_EQ(lines,
        (QStringList { "Đang đồng bộ lịch sử...", "Đang lấy lịch sử báo cáo...",
            "Đang lấy lịch sử vị trí...", "Đang lấy dữ liệu đồng phục...",
            "Đang lấy danh sách đồng phục...", "Đang lấy lịch sử tương tác...",
            "Đang lấy lịch sử chấm công...", "Đang lấy lịch sử đơn hàng...",
            "Đang lấy chi tiết đơn hàng...", "" }));
    // Plain days and a missing day are kept; other forms are left out.
    EXPECT_EQ(uids("taskhistory"), (QStringList { "K1", "K2" }));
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
    EXPECT_EQ(backend.requests().size(), 1);
    for (const char *table :
        { "taskhistory", "vthistory", "dongphuc", "chitietdp", "interaction", "chamcongcn" })
        EXPECT_EQ(uids(table), QStringList { "OLD" }) << table;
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
    backend.on("GET", "/dongphucql/abc", Reply::text("không có", 404));
    backend.on("GET", "/orderdon/abc", Reply::json(R"([{"OrderID":"O1"},{"OrderID":5}])"));
    run();
    for (const char *table : { "vthistory", "dongphuc", "chitietdp" })
        EXPECT_EQ(uids(table), QStringList { "OLD" }) << table;
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "OLD" });
    EXPECT_TRUE(backend.requestsTo("/dongphuclist").isEmpty());
    EXPECT_EQ(uids("interaction"), QStringList { "I1" });
    EXPECT_EQ(uids("orderchitiet"), QStringList { "OL1" });
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());
}

TEST_F(HistoryTest, AnUnusableTimeSheetAnswerEndsOnlyItsStep)
{
    const struct {
        const char *what;
        Reply reply;
    } cases[] = {
        { "empty array", Reply::json("[]") },
        { "blank body", Reply::json("  \n ") },
        { "not an array", Reply::json(R"({"UID":"C1"})") },
        { "refused", Reply::text("lỗi", 502) },
        { "all bad", Reply::json(timesheetBody(2, { 0, 1 })) },
    };
    seedOldRows();
    serveAll();
    for (const auto &c : cases) {
        backend.on("GET", "/chamcongqldv/abc", c.reply);
        backend.clearRequests();
        prefs().remove(ProjectManagement2::LastHistorySyncKey);
        run();
        EXPECT_EQ(uids("chamcongcn"), QStringList { "OLD" }) << c.what;
        EXPECT_EQ(backend.requestsTo("/orderdon/abc").size(), 1) << c.what;
        EXPECT_EQ(backend.requestsTo("/orderchitiet/abc").size(), 1) << c.what;
        EXPECT_EQ(stamp(), now().toMSecsSinceEpoch()) << c.what;
        EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công") << c.what;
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
    EXPECT_FALSE(answer->isOpen()) << "waited " << timer.elapsed() << " ms for the answer";
    EXPECT_EQ(uids("chamcongcn"), QStringList { "OLD" });
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ lịch sử thành công");
}

TEST_F(HistoryTest, TimeSheetConversionStopsAtTheEleventhFailure)
{
    // Twelve bad rows among 1,000: every tenth from 10 to 120.
    QSet<int> bad;
    for (int i = 1; i <= 12; ++i)
        bad.insert(i * 10);
    seedOldRows();
    serveAll();
    backend.on("GET", "/chamcongqldv/abc", Reply::json(timesheetBody(1000, bad)));
    run();
    // The eleventh failure is row 110: rows 0..109 less ten bad ones are written.
    const QStringList written = uids("chamcongcn");
    EXPECT_EQ(written.size(), 100);
    EXPECT_EQ(written.last(), "C109");
    EXPECT_FALSE(written.contains("C10"));
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });

    // The conversion on its own.
    const auto elements = vx::manager::decodeHistoryArray(timesheetBody(1000, bad), "chamcongcn");
    const auto rows = vx::manager::timesheetRows(elements);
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
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(20.0));
    prefs().setString(ProjectManagement2::UserTypeKey, "VX-DV");
    serveAll();
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV"));
    Reply slow = Reply::json(reportsBody());
    slow.delayMs = 300;
    backend.on("GET", "/historybaocao2/abc", slow);
    ProjectManagement2 *screen = open(true);
    ASSERT_TRUE(waitUntil([&] { return screen->isHistoryBusy(); }));
    // A press while it runs does nothing: the button is disabled, a call returns at once.
    EXPECT_FALSE(screen->barButton("Nhận LS")->isEnabled());
    await(screen->loadHistory());
    ASSERT_TRUE(waitUntil([&] { return !screen->isHistoryBusy(); }));
    EXPECT_EQ(backend.requestsTo("/historybaocao2/abc").size(), 1);
    EXPECT_EQ(stamp(), now().toMSecsSinceEpoch());

    // Opened again within the hour: no automatic run.
    delete nav.data();
    backend.clearRequests();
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
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(HistoryTest, AClosedDashboardsRunStillStampsAndARefusedTimeSheetNamesItsReason)
{
    HistoryConsoleLines log;
    serveAll();
    Reply slow = Reply::json(reportsBody());
    slow.delayMs = 300;
    backend.on("GET", "/historybaocao2/abc", slow);
    backend.on("GET", "/chamcongqldv/abc", Reply::text("lỗi", 502));
    ProjectManagement2 *screen = open(false);
    vx::detach(screen->loadHistory());
    ASSERT_TRUE(screen->isHistoryBusy());
    delete nav.data(); // the dashboard goes with its navigator
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/orderchitiet/abc").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return stamp() == now().toMSecsSinceEpoch(); }));
    EXPECT_EQ(uids("orders", "OrderID"), QStringList { "O1" });
    const QStringList &lines = log.lines();
    const qsizetype code = lines.indexOf("Status code: 502");
    ASSERT_GE(code, 0);
    EXPECT_EQ(lines.value(code + 1), "Status text: Bad Gateway");
    EXPECT_EQ(lines.value(code + 2), "Response body: lỗi");
}
