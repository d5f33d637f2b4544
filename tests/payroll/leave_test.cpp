// The automatic monthly leave: the date window, who is eligible, the
// day-28 records sent to the fake backend and written locally.
#include <gtest/gtest.h>

#include "core/running_writes.h"
#include "payroll_b_fixture.h"
#include "projects/payroll/payroll_leave.h"
#include "projects/payroll/projectworkerphep.h"
#include "support/window_input.h"
#include "ui/page_header.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using payroll_b::PayrollBTest;
using vx::payroll::AutoLeaveRun;
using vx::test::RecordedRequest;
using vx::test::Reply;
using vx::test::run;

namespace {

// One progress line as AutoLeaveRun's callback hands it over. The kind is stored beside the text
// because a run that fails still ends normally here, and its last line is then told apart by the
// kind "error".
struct LeaveLine {
    QString message;
    QString kind;
};

// Base for the tests that need stored sheets and a fake backend. Profiles, sheet rows, queries and
// the backend come from PayrollBTest; this class adds the two leave routes and a way to run the
// job and read what it left on day 28.
class PayrollLeaveTest : public PayrollBTest {
protected:
    void SetUp() override
    {
        PayrollBTest::SetUp();
        vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
        // leaveRequestLimit() hands out a reference to a value shared by the whole process, and
        // one test below cuts it to 300 ms. Setting it here keeps that short limit from leaking
        // into whichever test runs next.
        vx::payroll::leaveRequestLimit() = std::chrono::seconds(30);
        // Both routes succeed by default, so a test registers a route again just for the answer it
        // wants to differ. The PUT path is a pattern because the record's UID is its last segment.
        backend.on("PUT", "/chamcongsua/.*", Reply::json(R"({"status":"updated"})"));
        backend.on("POST", "/chamconggui", Reply::json(R"({"status":"created"})"));
    }
    // Builds a fresh job for each call, so anything the job object itself remembers is gone by the
    // next call. A test about a second run of the same job has to create the AutoLeaveRun itself.
    QList<LeaveLine> runLeave(const QString &month = "2026-03")
    {
        QList<LeaveLine> lines;
        AutoLeaveRun job("giamsat1", month,
            [&](const QString &m, const QString &k) { lines.append({ m, k }); });
        // The callback writes into the local list by reference, so the run has to be finished
        // before the list is returned.
        run(job.run());
        return lines;
    }
    static QStringList messages(const QList<LeaveLine> &lines)
    {
        QStringList out;
        for (const auto &l : lines)
            out << l.message;
        return out;
    }
    // Returns the worker's day-28 row in one project, or an empty map if there is none, which
    // tests use as proof that nothing was stored. date() drops the time part, so a day saved as
    // "2026-03-28" and one saved with a time both match. The month is fixed, so this fits runs for
    // 2026-03 alone.
    QVariantMap day28(const QString &maNV, const QString &boPhan)
    {
        return select("SELECT * FROM chamcongcn WHERE MaNV = ? AND BoPhan = ? AND date(Ngay) = "
                      "'2026-03-28'",
            { maNV, boPhan })
            .value(0);
    }
    // A body that is not a JSON object gives an empty object, so a UID read from it is an empty
    // string. That is why tests check the UID's length before they compare it with anything.
    static QJsonObject bodyOf(const RecordedRequest &r)
    {
        return QJsonDocument::fromJson(r.body).object();
    }
};

} // namespace

// The check gets today's date as an argument, so no clock or fixture is needed. From day 28 to the
// month's end the current month is open; on days 1 and 2 the cases accept both the current and the
// previous month. 2 January 2026 with "2025-12" covers the step over the year.
TEST(PayrollLeaveWindow, DaysAndMonths)
{
    struct Case {
        QDate today;
        const char *month;
        bool allowed;
        // The opening words show which rule refused: one text is for a wrong day, the other for a
        // wrong month on an open day. 28 March with "2026-02" therefore fails on the month, as
        // does an empty month on 1 March.
        const char *starts;
    } cases[] = {
        { QDate(2026, 3, 27), "2026-03", false, "Quá trình tạo phép tự động chỉ có thể" },
        { QDate(2026, 3, 3), "2026-03", false, "Quá trình tạo phép tự động chỉ có thể" },
        { QDate(2026, 3, 28), "2026-03", true, "Kiểm tra hoàn tất." },
        { QDate(2026, 3, 31), "2026-03", true, "Kiểm tra hoàn tất." },
        { QDate(2026, 3, 2), "2026-03", true, "Kiểm tra hoàn tất." },
        { QDate(2026, 3, 1), "2026-02", true, "Kiểm tra hoàn tất." },
        { QDate(2026, 1, 2), "2025-12", true, "Kiểm tra hoàn tất." },
        { QDate(2026, 3, 1), "2026-01", false, "Bạn chỉ có thể tạo phép tự động" },
        { QDate(2026, 3, 28), "2026-02", false, "Bạn chỉ có thể tạo phép tự động" },
        { QDate(2026, 3, 1), "", false, "Bạn chỉ có thể tạo phép tự động" },
    };
    for (const auto &c : cases) {
        const auto w = vx::payroll::checkLeaveWindow(c.today, QString::fromUtf8(c.month));
        EXPECT_EQ(w.canProcess, c.allowed) << c.today.toString().toStdString() << " " << c.month;
        EXPECT_TRUE(w.message.startsWith(QString::fromUtf8(c.starts))) << w.message.toStdString();
    }
    EXPECT_EQ(vx::payroll::checkLeaveWindow(QDate(2026, 3, 27), "2026-03").message,
        "Quá trình tạo phép tự động chỉ có thể thực hiện từ ngày 28 đến ngày 2 tháng tiếp theo. "
        "Vui lòng liên hệ Admin.");
}

// Each worker stands for one rule, and the totals further down depend on all of them together.
// Adding or changing a worker here means recounting the 11 candidates, the 7 eligible and the
// split of 2 updates and 5 new records.
TEST_F(PayrollLeaveTest, Eligibility)
{
    // W = worker, in project A unless told.
    bio("VX01", 13, "Nguyễn Văn An"); // no leave: +P on a new day-28 record
    sheet("a1", "VX01", "A", "2026-03-10", "X", "1", 0, "A-1");
    // With VX01 at 13 months this fixes the limit: more than 12 months are needed, and exactly 12
    // are refused.
    bio("VX02", 12); // 12 months: not yet
    sheet("b1", "VX02", "A", "2026-03-10", "X");
    bio("VX03", "abc"); // unreadable months count as 0
    sheet("c1", "VX03", "A", "2026-03-10", "X");
    sheet("d1", "VX04", "A", "2026-03-10", "X"); // no profile: not a candidate
    bio("CN05", 40); // not a VX code
    sheet("e1", "CN05", "A", "2026-03-10", "X");
    bio("VX06", 20); // support hours in another project
    sheet("f1", "VX06", "A", "2026-03-10", "X");
    sheet("f2", "VX06", "B", "2026-03-11", "X", "1", 4);
    bio("VX07", 20); // one P
    sheet("g1", "VX07", "A", "2026-03-10", "P");
    bio("VX08", 20); // P/2: half a day left
    sheet("h1", "VX08", "A", "2026-03-10", "P/2", "0.5");
    // The leave used is read from the code, not from the 1.5 in PhanLoai. X+P/2 holds half a day
    // of leave, so 1 - 0.5 leaves half a day and the run adds +P/2.
    bio("VX09", 20); // X+P/2 counts as half a day
    sheet("i1", "VX09", "A", "2026-03-10", "X+P/2", "1.5");
    bio("VX10", 20); // two P/2
    sheet("j1", "VX10", "A", "2026-03-10", "P/2", "0.5");
    sheet("j2", "VX10", "A", "2026-03-11", "P/2", "0.5");
    bio("VX11", 20); // a day-28 row coded X
    sheet("k1", "VX11", "A", "2026-03-28", "X", "1");
    bio("VX12", 20); // a day-28 row without a code
    sheet("l1", "VX12", "A", "2026-03-28", QString(), QVariant());
    // Leave is counted per worker and project, so this worker adds two to the candidates, two to
    // the eligible and two to the new records.
    bio("VX13", 20); // two projects, leave in each
    sheet("m1", "VX13", "A", "2026-03-05", "X");
    sheet("m2", "VX13", "C", "2026-03-06", "X");
    bio("VX14", 20); // other month only
    sheet("n1", "VX14", "A", "2026-02-10", "X");
    // A support row without a worker code must not hide everyone (NOT IN over NULL).
    sheet("z1", QString(), "A", "2026-03-12", "X", "1", 8);

    // The 11 candidates are VX01, VX02, VX03, VX07 to VX12, and VX13 twice. VX02 and VX03 fall out
    // on months, VX07 and VX10 on a full day already used (1.0, and 0.5 + 0.5), which leaves 7. Of
    // these VX11 and VX12 already have a day-28 row and are updated; the other 5 get new records.
    const QList<LeaveLine> lines = runLeave();
    const QStringList m = messages(lines);
    EXPECT_TRUE(m.contains("Tìm thấy 11 nhân viên có mã VX để kiểm tra...")) << m.join("\n").toStdString();
    for (const char *expected : {
             "✕ VX02: Chưa đủ 12 tháng làm việc (12 tháng)",
             "✕ VX03: Chưa đủ 12 tháng làm việc (0 tháng)",
             "✕ VX07: Đã sử dụng hết phép tháng này (1.0 ngày)",
             "✕ VX10: Đã sử dụng hết phép tháng này (1.0 ngày)",
             "Tìm thấy 7 nhân viên hợp lệ để tạo phép tự động",
             "✓ VX01 - Nguyễn Văn An: Tạo mới bản ghi ngày 28 với +P",
             "✓ VX08: Tạo mới bản ghi ngày 28 với +P/2",
             "✓ VX09: Tạo mới bản ghi ngày 28 với +P/2",
             "✓ VX11: Cập nhật bản ghi ngày 28 thành X+P",
             "✓ VX12: Cập nhật bản ghi ngày 28 thành +P",
             "Đang lưu 2 bản ghi đã sửa và 5 bản ghi mới...",
             "===== KẾT QUẢ XỬ LÝ =====",
             "Tổng số nhân viên hợp lệ: 7",
             "Tổng số phép tự động đã tạo: 7",
             "Hoàn thành quá trình tạo phép tự động!",
         })
        EXPECT_TRUE(m.contains(QString::fromUtf8(expected))) << expected;
    // These four are dropped before the candidates are counted, so they get no refusal line at
    // all, unlike VX02, whose line gives a reason. For VX06 the support hours in B also remove the
    // row in A.
    EXPECT_FALSE(m.join("\n").contains("VX04"));
    EXPECT_FALSE(m.join("\n").contains("CN05"));
    EXPECT_FALSE(m.join("\n").contains("VX06"));
    EXPECT_FALSE(m.join("\n").contains("VX14"));

    // Day 28 of X with PhanLoai 1 becomes X+P with "2.0"; a missing code +P with "1.0".
    const QVariantMap k = day28("VX11", "A");
    EXPECT_EQ(k.value("CongThuongChu").toString(), "X+P");
    EXPECT_EQ(k.value("PhanLoai").toString(), "2.0");
    EXPECT_EQ(k.value("NguoiDung").toString(), "giamsat1");
    EXPECT_EQ(day28("VX12", "A").value("PhanLoai").toString(), "1.0");
    // New records carry what was posted.
    const QVariantMap a = day28("VX01", "A");
    EXPECT_EQ(a.value("CongThuongChu").toString(), "+P");
    EXPECT_EQ(a.value("PhanLoai").toString(), "1.0");
    EXPECT_EQ(a.value("MaBP").toString(), "A-1");
    EXPECT_EQ(a.value("Gio").toString(), "17:45:10");
    // VX08 had used 0.5 of the day, so the new record carries the remaining 0.5 and not a full
    // 1.0.
    EXPECT_EQ(day28("VX08", "A").value("PhanLoai").toString(), "0.5");
    EXPECT_EQ(day28("VX08", "A").value("MaBP").toString(), "A"); // MaBP missing: the project
    EXPECT_EQ(day28("VX13", "A").value("CongThuongChu").toString(), "+P");
    EXPECT_EQ(day28("VX13", "C").value("CongThuongChu").toString(), "+P");
    // Two new records for the same worker and day must still be separate records, so the UID may
    // not depend on worker and date alone.
    EXPECT_NE(day28("VX13", "A").value("UID"), day28("VX13", "C").value("UID"));
}

// Checks the exact text on the wire for one update and one new record. The two differ in form: the
// update sends the day with a time and PhanLoai as the string "2.0", the new record sends a plain
// date and PhanLoai as the number 1.0.
TEST_F(PayrollLeaveTest, BodiesAsReceived)
{
    bio("VX01", 13);
    sheet("a1", "VX01", "A", "2026-03-10", "X", "1", 0, "A-1");
    bio("VX02", 13);
    sheet("b28", "VX02", "A", "2026-03-28", "X", "1");
    runLeave();
    const auto puts = backend.requestsTo("/chamcongsua/.*");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].requestLine, "PUT /chamcongsua/b28 HTTP/1.1");
    // The update names its record in the path, so the UID must not appear in the body again.
    EXPECT_FALSE(puts[0].body.contains("\"UID\""));
    EXPECT_TRUE(puts[0].body.startsWith("{\"Ngay\":\"2026-03-28T00:00:00.000\"")) << puts[0].body.toStdString();
    EXPECT_TRUE(puts[0].body.contains("\"CongThuongChu\":\"X+P\"")) << puts[0].body.toStdString();
    EXPECT_TRUE(puts[0].body.contains("\"PhanLoai\":\"2.0\""));
    const auto posts = backend.requestsTo("/chamconggui");
    ASSERT_EQ(posts.size(), 1);
    const QByteArray body = posts[0].body;
    const QString uid = bodyOf(posts[0]).value("UID").toString();
    // 36 characters is a UUID written with its hyphens and without braces.
    EXPECT_EQ(uid.size(), 36);
    // Compared as bytes because parsing would hide what matters here: QJsonObject does not keep
    // the order of the keys, and 1.0 and 1 read back as the same number. The UID is taken from the
    // body itself since it is not known beforehand.
    EXPECT_EQ(body,
        QByteArray("{\"UID\":\"") + uid.toUtf8()
            + "\",\"Ngay\":\"2026-03-28\",\"Gio\":\"17:45:10\",\"NguoiDung\":\"giamsat1\","
              "\"BoPhan\":\"A\",\"MaBP\":\"A-1\",\"MaNV\":\"VX01\",\"CongThuongChu\":\"+P\","
              "\"PhanLoai\":1.0,\"NgoaiGioThuong\":\"0\",\"NgoaiGioKhac\":\"0\","
              "\"NgoaiGiox15\":\"0\",\"NgoaiGiox2\":\"0\",\"HoTro\":\"0\",\"PartTime\":\"0\","
              "\"PartTimeSang\":\"0\",\"PartTimeChieu\":\"0\",\"CongLe\":\"0\"}");
    for (const auto &r : { puts[0], posts[0] }) {
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Accept"), "*/*");
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer "));
        EXPECT_FALSE(r.header("X-Timestamp").isEmpty());
    }
}

// A day-28 value past what the field holds is refused like a text that is
// not a number: that day is neither sent nor changed, the others go on.
TEST_F(PayrollLeaveTest, ADayValuePastItsRangeLeavesThatDayAlone)
{
    bio("VX01", 13);
    // Twenty digits are more than a 64-bit integer can hold. The two values after it, 1e300 and
    // -1e300, are valid doubles but far outside that range at either end, so a check that merely
    // asks whether the text is a number would let them through.
    sheet("a28", "VX01", "A", "2026-03-28", "X", "99999999999999999999");
    bio("VX02", 13);
    sheet("b28", "VX02", "A", "2026-03-28", "X", "1e300");
    bio("VX03", 13);
    sheet("c28", "VX03", "A", "2026-03-28", "X", "-1e300");
    bio("VX04", 13);
    // The ordinary worker comes last, so the run has to get past three refused days to reach this
    // one, where 1 becomes 2.0.
    sheet("d28", "VX04", "A", "2026-03-28", "X", "1");
    const QStringList m = messages(runLeave());
    const QString all = m.join("\n");
    for (const char *who : { "VX01", "VX02", "VX03" })
        EXPECT_TRUE(all.contains(QStringLiteral("✕ %1: Số công ngày 28 không đọc được (")
                                     .arg(QString::fromLatin1(who))))
            << who << "\n" << all.toStdString();
    EXPECT_TRUE(m.contains("✓ VX04: Cập nhật bản ghi ngày 28 thành X+P")) << all.toStdString();
    const auto puts = backend.requestsTo("/chamcongsua/.*");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].requestLine, "PUT /chamcongsua/d28 HTTP/1.1");
    // This is 2^63, what a value clamped to the 64-bit limit and turned back into a double would
    // print. It must not show up in the message in place of the stored text.
    EXPECT_FALSE(all.contains("9223372036854775808"));
    // Code and value must both be as they were, down to the original spelling of the number, since
    // a rewritten "1e300" would already be a change.
    const std::pair<const char *, const char *> kept[]
        = { { "VX01", "99999999999999999999" }, { "VX02", "1e300" }, { "VX03", "-1e300" } };
    for (auto [who, value] : kept) {
        const QVariantMap day = day28(QString::fromLatin1(who), "A");
        EXPECT_EQ(day.value("CongThuongChu").toString(), "X") << who;
        EXPECT_EQ(day.value("PhanLoai").toString(), QString::fromLatin1(value)) << who;
    }
    EXPECT_EQ(day28("VX04", "A").value("PhanLoai").toString(), "2.0");
}

TEST_F(PayrollLeaveTest, RefusedSaveStopsAndNothingIsSentTwice)
{
    bio("VX01", 13);
    sheet("a28", "VX01", "A", "2026-03-28", "X", "1");
    bio("VX02", 13);
    sheet("b1", "VX02", "A", "2026-03-10", "X");
    bio("VX03", 13);
    sheet("c1", "VX03", "A", "2026-03-10", "X");
    // The counter lives on over both runs. VX02's record is post 1, VX03's is post 2 and gets the
    // 500, and the repeat in the second run is post 3, which succeeds without a new route.
    int posts = 0;
    backend.on("POST", "/chamconggui", [&](const RecordedRequest &) {
        // The second new record fails.
        return ++posts == 2 ? Reply::text("hỏng", 500) : Reply::json("{}");
    });
    QList<LeaveLine> lines;
    // Built by hand because the second run must use the same object, with whatever it still holds
    // from the failed save.
    AutoLeaveRun job("giamsat1", "2026-03",
        [&](const QString &m, const QString &k) { lines.append({ m, k }); });
    run(job.run());
    QStringList m = messages(lines);
    // The same failure is reported twice, once by the save step and once by the run around it, and
    // the result block is left out.
    EXPECT_TRUE(m.contains("Lỗi khi lưu thay đổi: Lỗi khi thêm bản ghi mới: hỏng")) << m.join("\n").toStdString();
    EXPECT_TRUE(m.contains("Lỗi xử lý: Lỗi khi thêm bản ghi mới: hỏng"));
    EXPECT_FALSE(m.contains("===== KẾT QUẢ XỬ LÝ ====="));
    EXPECT_EQ(lines.last().kind, "error");
    EXPECT_EQ(day28("VX01", "A").value("CongThuongChu").toString(), "X+P");
    EXPECT_EQ(day28("VX02", "A").value("CongThuongChu").toString(), "+P");
    EXPECT_TRUE(day28("VX03", "A").isEmpty()); // refused: nothing local
    // VX01's update and VX02's new record went through before the refusal. Each was written
    // locally after its own answer, so the failure on VX03 does not undo them.
    EXPECT_EQ(job.savedCount(), 2);

    // The second run sends only VX03's record.
    backend.clearRequests();
    lines.clear();
    run(job.run());
    m = messages(lines);
    EXPECT_EQ(backend.requestsTo("/chamcongsua/.*").size(), 0);
    const auto sent = backend.requestsTo("/chamconggui");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(bodyOf(sent[0]).value("MaNV").toString(), "VX03");
    // VX01's day is now stored as X+P, which counts as a full day used. The rows written by the
    // first run are thus what keeps the second from giving leave again.
    EXPECT_TRUE(m.contains("✕ VX01: Đã sử dụng hết phép tháng này (1.0 ngày)")) << m.join("\n").toStdString();
    EXPECT_TRUE(m.contains("Tổng số phép tự động đã tạo: 1"));
    // Three rows from the setup plus the new day-28 rows of VX02 and VX03; VX01's update changed a
    // row and added none.
    EXPECT_EQ(count("chamcongcn"), 5);
    EXPECT_TRUE(job.pendingNewRecords().isEmpty());
    EXPECT_TRUE(job.pendingUpdates().isEmpty());
}

TEST_F(PayrollLeaveTest, ARunAfterALostAnswerSendsTheSameRecordAgain)
{
    bio("VX02", 13);
    sheet("b1", "VX02", "A", "2026-03-10", "X");
    // The backend stores the record but answers only after the client gave up.
    vx::payroll::leaveRequestLimit() = std::chrono::milliseconds(300);
    backend.on("POST", "/chamconggui", Reply::json("{}").heldBy(vx::test::ReplyGate::late()));
    QStringList m = messages(runLeave());
    EXPECT_TRUE(m.last().startsWith("Lỗi xử lý: Hết thời gian chờ máy chủ trả lời"))
        << m.join("\n").toStdString();
    // Without an answer the run cannot know whether the record was stored, so it must not write it
    // locally.
    EXPECT_TRUE(day28("VX02", "A").isEmpty());

    vx::payroll::leaveRequestLimit() = std::chrono::seconds(30);
    backend.on("POST", "/chamconggui", Reply::json(R"({"status":"created"})"));
    m = messages(runLeave());
    EXPECT_EQ(m.last(), "Hoàn thành quá trình tạo phép tự động!") << m.join("\n").toStdString();
    const auto sent = backend.requestsTo("/chamconggui");
    // The requests were not cleared in between, so this is one post per run: the timed-out post
    // was not repeated within the first run.
    ASSERT_EQ(sent.size(), 2);
    const QString uid = bodyOf(sent[0]).value("UID").toString();
    EXPECT_EQ(uid.size(), 36);
    // runLeave builds a new job each time, so the UID has to outlast the job object. A fresh UID
    // in the second run would leave the backend with two leave records for one day.
    EXPECT_EQ(bodyOf(sent[1]).value("UID").toString(), uid);
    EXPECT_EQ(day28("VX02", "A").value("UID").toString(), uid);
    EXPECT_EQ(count("chamcongcn"), 2);
}

TEST_F(PayrollLeaveTest, AWindowCloseDuringTheSaveWaitsForItThenCloses)
{
    // Day 28 opens the window for the current month, so the start button works without the
    // override code.
    clock->set(QDateTime(QDate(2026, 3, 28), QTime(9, 0)));
    openNavigator();
    vx::closeAfterRunningWrites(&window());
    bio("VX01", 13);
    sheet("a28", "VX01", "A", "2026-03-28", "X", "1");
    bio("VX02", 13);
    sheet("b1", "VX02", "A", "2026-03-10", "X");
    // Holds back just the answer to the new record. VX01's update is answered at once by the route
    // from SetUp, so the save is caught half done.
    auto gate = std::make_shared<vx::test::ReplyGate>();
    backend.on("POST", "/chamconggui", Reply::json(R"({"status":"created"})").heldBy(gate));
    QCoro::connect(ProjectWorkerPhep::open(nav, "giamsat1", "2026-03"), nav.data(), [](bool) {});
    // The screen is looked up straight after open() is started, so it has to be on the top route
    // before that coroutine first waits.
    auto *screen = qobject_cast<ProjectWorkerPhep *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->canProcess());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    vx::test::windowClick(screen->startButton());
    // Waiting until the post has arrived makes sure the close below falls inside the save and not
    // before it.
    ASSERT_TRUE(
        vx::test::waitUntil([&] { return backend.requestsTo("/chamconggui").size() == 1; }));

    // The window manager's close while the new record's answer is held: the
    // window says it is saving and stays until the record is stored.
    window().windowHandle()->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(vx::isEnding());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/leave-closing.png"));
    // What the local table holds at the moment the window goes.
    qint64 storedAtClose = -1;
    QObject::connect(window().windowHandle(), &QWindow::visibleChanged, &window(), [&](bool shown) {
        if (!shown)
            storedAtClose = raw()
                                .query("SELECT COUNT(*) AS n FROM chamcongcn WHERE MaNV = 'VX02'")
                                .first()
                                .value("n")
                                .toLongLong();
    });
    gate->open();
    ASSERT_TRUE(vx::test::waitUntil([&] { return !window().isVisible(); }));
    // VX02's row from 10 March plus the new day-28 row.
    EXPECT_EQ(storedAtClose, 2);
    EXPECT_EQ(backend.requestsTo("/chamcongsua/.*").size(), 1);
    const auto sent = backend.requestsTo("/chamconggui");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(day28("VX01", "A").value("CongThuongChu").toString(), "X+P");
    const QVariantMap created = day28("VX02", "A");
    EXPECT_EQ(created.value("CongThuongChu").toString(), "+P");
    EXPECT_EQ(created.value("UID").toString(), bodyOf(sent[0]).value("UID").toString());
}

// The run does not refuse an empty month itself, though checkLeaveWindow does. With no candidates
// it still prints the full result block, leaves out the line about saving and sends nothing. The
// whole list is compared, so the order of the lines is fixed here too.
TEST_F(PayrollLeaveTest, NoCandidateStillReports)
{
    const QList<LeaveLine> lines = runLeave("");
    EXPECT_EQ(messages(lines),
        (QStringList { "Bắt đầu quá trình tạo phép tự động cho tháng ",
            "Đang lấy danh sách nhân viên hợp lệ...", "Tìm thấy 0 nhân viên có mã VX để kiểm tra...",
            "Tìm thấy 0 nhân viên hợp lệ để tạo phép tự động", "===== KẾT QUẢ XỬ LÝ =====",
            "Tổng số nhân viên hợp lệ: 0", "Tổng số phép tự động đã tạo: 0",
            "Hoàn thành quá trình tạo phép tự động!" }));
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(PayrollLeaveTest, ScreenWindowCodeAndRun)
{
    // The day before the window opens, so the screen starts locked and offers the code field in
    // place of the start button.
    clock->set(QDateTime(QDate(2026, 3, 27), QTime(9, 0)));
    openNavigator();
    bio("VX01", 13);
    sheet("a1", "VX01", "A", "2026-03-10", "X");
    // Set from the result of open(), which arrives when the screen is left. The separate closed
    // flag tells a result of false from no result yet.
    bool saved = false;
    bool closed = false;
    QCoro::connect(ProjectWorkerPhep::open(nav, "giamsat1", "2026-03"), nav.data(), [&](bool r) {
        saved = r;
        closed = true;
    });
    auto *screen = qobject_cast<ProjectWorkerPhep *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(screen->canProcess());
    EXPECT_TRUE(screen->codeInput()->isVisible());
    EXPECT_EQ(screen->codeInput()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(screen->startButton()->isVisible());
    screen->grab().save(root() + "/leave-closed.png");
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/leave-closed.png"));

    // Case and blanks count; an unset code never matches.
    for (const char *wrong : { "KELP7318", "kelp7318 ", "" }) {
        screen->codeInput()->setText(QString::fromUtf8(wrong));
        screen->confirmButton()->click();
        EXPECT_EQ(nav->lastSnackBarText(), "Mã bí mật không hợp lệ.");
        EXPECT_FALSE(screen->canProcess());
    }
    // With the setting removed, an empty entry would equal an empty stored value, so this case has
    // to be refused explicitly. The settings are put back before the right code is tried.
    QJsonObject noCode = settings;
    noCode.remove("admin_override_code");
    useSettings(noCode);
    EXPECT_FALSE(vx::payroll::leaveOverrideCodeMatches(""));
    useSettings(settings);
    screen->codeInput()->setText("kelp7318");
    screen->confirmButton()->click();
    // The date is still the 27th: the code alone unlocks the run.
    EXPECT_TRUE(screen->canProcess());
    EXPECT_EQ(screen->statusMessage(), "Mã bí mật hợp lệ. Bạn có thể bắt đầu xử lý tạo phép tự động.");
    EXPECT_FALSE(screen->codeInput()->isVisible());
    EXPECT_TRUE(screen->startButton()->isVisible());

    screen->startButton()->click();
    // This works because the click has already marked the screen as processing when it returns;
    // otherwise the wait would end before the run began.
    ASSERT_TRUE(vx::test::waitUntil([&] { return !screen->isProcessing(); }));
    EXPECT_EQ(screen->processLogs().last().message, "Hoàn thành quá trình tạo phép tự động!");
    EXPECT_EQ(screen->processLogs().last().type, "success");
    EXPECT_TRUE(screen->startButton()->isVisible());
    // Lets the pending layout and paint events run, so the picture shows the finished state.
    QCoreApplication::processEvents();
    screen->grab().save(QStringLiteral(VX_BINARY_DIR "/leave-done.png"));
    screen->header()->goBack();
    ASSERT_TRUE(vx::test::waitUntil([&] { return closed; }));
    // Leaving through the header after a run that stored a record makes open() return true, which
    // tells the caller that something changed.
    EXPECT_TRUE(saved);
}
