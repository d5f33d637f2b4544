// The three downloads of the work-request area against the fake backend,
// into a real database.
#include <QTimer>

#include "core/errors.h"
#include "projects/requests/brisko_sync.h"
#include "requests_fixture.h"

namespace vx::test {
namespace {

using namespace vx::requests;

// The console lines of the download while a test listens.
QStringList &syncConsoleLines()
{
    // A message handler is a plain function pointer and can carry no state, so the lines pass
    // through this one list. It lives as long as the process, so a test clears it before it
    // listens.
    static QStringList lines;
    return lines;
}

void syncConsoleHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    syncConsoleLines() << message;
}

// TK1 leaves HinhAnh out and TK2 sends it as null, so one column shows that absent and null are
// stored alike.
const QByteArray Accounts = R"([
  {"UID":"TK1","Username":"dichvu4","PhanLoai":"Admin","SDT":"0905","Email":"a@vx.vn","DiaDiem":"Sao Mai","Nhom":"Quản lý","Admin":"Active"},
  {"UID":"TK2","Username":"giamsat1","PhanLoai":"Nghiệm thu","DiaDiem":"Sao Mai","HinhAnh":null}
])";

// One old row in each of the three tables and an old role let a test tell a replaced table from an
// emptied one and from one left alone: "cu", "CU_1", "YCCU" and "Kỹ thuật" are the values to look
// for.
class SyncStepsTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Rows and a role from an earlier visit.
        BriskoTaiKhoanModel old;
        old.taiKhoan = QStringLiteral("cu");
        await(db().insertBriskoTaiKhoan(old));
        storeEarlierJobAndRequest();
        prefs().setString(QString::fromLatin1(UserRoleKey), QStringLiteral("Kỹ thuật"));
    }
    // Reads one column as text. SQL NULL comes back as the word NULL, so it stays distinct from
    // empty text. Both names are pasted into the statement, which suits constants from the tests
    // only.
    QStringList column(const QString &table, const QString &name)
    {
        QStringList out;
        for (const QVariantMap &row : sql(QStringLiteral("SELECT %1 FROM %2").arg(name, table)))
            out << (row.value(name).isNull() ? QStringLiteral("NULL") : row.value(name).toString());
        return out;
    }
    // Gives the message of a vx::Error, or a marker when the task ends normally, so a failure with
    // an empty message is not mistaken for success. An exception of another type passes through
    // and fails the test.
    QString failureOf(QCoro::Task<> task)
    {
        try {
            // A QCoro task can be moved but not copied.
            await(std::move(task));
        } catch (const vx::Error &e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }
};

TEST_F(SyncStepsTest, AccountsReplaceTheTableAndStoreTheRoleUnderTheAreasOwnKey)
{
    backend.on("GET", "/cleanrole/dichvu4", Reply::json(Accounts));
    QString role;
    // Step 0 loads accounts, 1 jobs and 2 requests. The role comes back through the optional
    // pointer.
    await(executeSyncStep(0, QStringLiteral("dichvu4"), &role));
    // The list also holds giamsat1 with "Nghiệm thu", so the role has to come from the element
    // that bears the requested name.
    EXPECT_EQ(role, "Admin");
    EXPECT_EQ(pref(UserRoleKey), "Admin");
    EXPECT_EQ(pref("user_role"), "<none>"); // attendance's own key is left alone
    // "cu" from the set-up is gone: the download replaces the rows and does not merge into them.
    EXPECT_EQ(column("Brisko_TaiKhoan", "TaiKhoan"), QStringList({ "dichvu4", "giamsat1" }));
    // Absent and null values are stored as empty text.
    EXPECT_EQ(column("Brisko_TaiKhoan", "HinhAnh"), QStringList({ "", "" }));
    EXPECT_EQ(column("Brisko_TaiKhoan", "Nhom"), QStringList({ "Quản lý", "" }));

    // A plain GET with no headers of the program's own, the name as one segment.
    const RecordedRequest sent = backend.requests().last();
    EXPECT_EQ(sent.requestLine, "GET /cleanrole/dichvu4 HTTP/1.1");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
}

TEST_F(SyncStepsTest, AFailedAccountStepLeavesTableAndRoleAsTheyWere)
{
    // An empty `failure` means that the step must fail but its wording is not pinned. In the phone
    // case the first account is good, yet it must not reach the table when the second one is
    // refused.
    const struct {
        const char *name;
        QByteArray body;
        QString failure;
    } cases[] = {
        { "name in another case", R"([{"Username":"DichVu4","PhanLoai":"Admin"}])",
            "User not found in the returned list" },
        { "null", "null", "Invalid user. No data returned from server." },
        { "numeric phone after a good account",
            R"([{"Username":"dichvu4","PhanLoai":"Admin"},{"Username":"x","SDT":905123456}])", "" },
        { "role that is not text", R"({"Username":"dichvu4","PhanLoai":4})", "" },
        { "not JSON", "<html>", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting the same path again takes the place of the reply of the previous case.
        backend.on("GET", "/cleanrole/dichvu4", Reply::json(c.body));
        const QString failure = failureOf(executeSyncStep(0, QStringLiteral("dichvu4")));
        EXPECT_NE(failure, "<no failure>");
        if (!c.failure.isEmpty())
            EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(column("Brisko_TaiKhoan", "TaiKhoan"), QStringList({ "cu" }));
        EXPECT_EQ(pref(UserRoleKey), "Kỹ thuật");
    }
    // With an HTTP error status the message carries both the code and the body.
    backend.on("GET", "/cleanrole/dichvu4", Reply::json("busy", 503));
    EXPECT_EQ(failureOf(executeSyncStep(0, QStringLiteral("dichvu4"))),
        "Failed to load user data: 503, Body: busy");
}

TEST_F(SyncStepsTest, ASingleAccountObjectWithoutRoleGivesUnknown)
{
    // One bare object is read like a list of one. A missing PhanLoai becomes "Unknown", whereas
    // the number 4 in that field fails the step in the test above.
    backend.on("GET", "/cleanrole/dichvu4", Reply::json(R"({"Username":"dichvu4","SDT":"0905"})"));
    QString role;
    await(executeSyncStep(0, QStringLiteral("dichvu4"), &role));
    EXPECT_EQ(role, "Unknown");
    EXPECT_EQ(pref(UserRoleKey), "Unknown");
    EXPECT_EQ(column("Brisko_TaiKhoan", "TaiKhoan"), QStringList({ "dichvu4" }));
}

// A 200 reply of another shape than the step's fails the step and leaves its
// table (and the role) as they were; an empty list still empties the jobs
// and requests.
TEST_F(SyncStepsTest, AReplyOfAnotherShapeFailsTheStepAndKeepsItsTable)
{
    // `step` is both the argument of executeSyncStep and the index into `paths`, so the two must
    // keep the same order.
    const struct {
        const char *name;
        int step;
        QByteArray body;
    } cases[] = {
        { "accounts: notice object", 0, R"({"message":"Không có dữ liệu mới"})" },
        { "accounts: another user's object", 0, R"({"Username":"giamsat1","PhanLoai":"Admin"})" },
        { "accounts: bare text", 0, R"("Không có dữ liệu mới")" },
        { "accounts: bare number", 0, "42" },
        { "accounts: no usable element", 0, R"([42, "x", null])" },
        { "jobs: notice object", 1, R"({"message":"Không có dữ liệu mới"})" },
        { "jobs: object with a null key", 1, R"({"LichLamViecID":null,"GiaoViecID":"YC1"})" },
        { "jobs: bare text", 1, R"("Không có dữ liệu mới")" },
        { "jobs: bare true", 1, "true" },
        { "jobs: no usable element", 1, R"([42, "x", null, [1]])" },
        { "requests: notice object", 2, R"({"message":"Không có dữ liệu mới"})" },
        { "requests: job object", 2, R"({"LichLamViecID":"YC1_1"})" },
        { "requests: bare text", 2, R"("Không có dữ liệu mới")" },
        { "requests: bare number", 2, "0" },
        { "requests: no usable element", 2, R"([1, 2])" },
    };
    const char *paths[]
        = { "/cleanrole/dichvu4", "/cleancongviec/dichvu4", "/cleanyeucau/dichvu4" };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", paths[c.step], Reply::json(c.body));
        EXPECT_NE(failureOf(executeSyncStep(c.step, QStringLiteral("dichvu4"))), "<no failure>");
        // The three tables are checked whichever step ran, so a step that touched a neighbour's
        // table would show here too.
        EXPECT_EQ(column("Brisko_TaiKhoan", "TaiKhoan"), QStringList({ "cu" }));
        EXPECT_EQ(column("Brisko_CongViec", "LichLamViecID"), QStringList({ "CU_1" }));
        EXPECT_EQ(column("Brisko_YeuCau", "GiaoViecID"), QStringList({ "YCCU" }));
        EXPECT_EQ(pref(UserRoleKey), "Kỹ thuật");
    }

    // The one-object form of a job carries its key; an empty list empties.
    backend.on("GET", paths[1], Reply::json(R"({"LichLamViecID":"YC2_1","GiaoViecID":"YC2"})"));
    await(executeSyncStep(1, QStringLiteral("dichvu4")));
    EXPECT_EQ(column("Brisko_CongViec", "LichLamViecID"), QStringList({ "YC2_1" }));
    // "[]" is a valid answer meaning no requests, and YCCU goes. A list such as [1, 2], which has
    // elements but no usable one, was refused above.
    backend.on("GET", paths[2], Reply::json("[]"));
    await(executeSyncStep(2, QStringLiteral("dichvu4")));
    EXPECT_TRUE(column("Brisko_YeuCau", "GiaoViecID").isEmpty());
}

TEST_F(SyncStepsTest, JobsAndRequestsReadLenientlySkippingBadElements)
{
    // The bare 17 is skipped without failing the list, so two of the three elements are stored.
    backend.on("GET", "/cleancongviec/dichvu4", Reply::json(R"([
      {"LichLamViecID":"YC1_1","GiaoViecID":"YC1","Ngay":"2024-05-14T00:00:00","ThucHienDanhGia":4.5,"KhachHangDanhGia":"5"},
      17,
      {"LichLamViecID":"YC1_2","GiaoViecID":"YC1","Ngay":"14/05/2024","ThucHienDanhGia":3,"QRcode":12.0}
    ])"));
    syncConsoleLines().clear();
    // The handler is process-wide, so the previous one is kept and put back below. The checks in
    // between are EXPECT, which do not leave the function, so a failed one still reaches the
    // restore.
    const QtMessageHandler previous = qInstallMessageHandler(syncConsoleHandler);
    EXPECT_EQ(await(syncJobs(QStringLiteral("dichvu4"))), 2);
    EXPECT_EQ(column("Brisko_CongViec", "LichLamViecID"), QStringList({ "YC1_1", "YC1_2" }));
    // 4.5 is not a whole number and is stored as NULL, while 3 is kept. The row itself survives a
    // field that does not read.
    EXPECT_EQ(column("Brisko_CongViec", "ThucHienDanhGia"), QStringList({ "NULL", "3" }));
    // The text "5" is accepted as the number 5. The second job has no such key and gets NULL.
    EXPECT_EQ(column("Brisko_CongViec", "KhachHangDanhGia"), QStringList({ "5", "NULL" }));
    // The time part of an ISO value is dropped. The day-first form gives NULL.
    EXPECT_EQ(column("Brisko_CongViec", "Ngay"), QStringList({ "2024-05-14", "NULL" }));
    // A number in a text field keeps its decimal: 12.0 becomes "12.0", not "12".
    EXPECT_EQ(column("Brisko_CongViec", "QRcode"), QStringList({ "NULL", "12.0" }));

    backend.on("GET", "/cleanyeucau/dichvu4",
        Reply::json(
            R"({"GiaoViecID":"YC1","NgayBatDau":"06/01/2024","NgayKetThuc":"2024-01-08","SoNguoiThucHien":2})"));
    EXPECT_EQ(await(syncRequests(QStringLiteral("dichvu4"))), 1);
    qInstallMessageHandler(previous);
    // Dates that do not read are left out, each with its console line.
    QStringList dateLines;
    // Other messages may arrive while the handler is installed, so the lines are picked by their
    // prefix.
    for (const QString &line : syncConsoleLines())
        if (line.startsWith(QStringLiteral("Error parsing")))
            dateLines << line;
    EXPECT_EQ(dateLines,
        QStringList({ "Error parsing date 14/05/2024", "Error parsing start date 06/01/2024" }));
    // The two dates are read independently: the start is lost, the end is kept.
    EXPECT_EQ(column("Brisko_YeuCau", "NgayBatDau"), QStringList({ "NULL" }));
    EXPECT_EQ(column("Brisko_YeuCau", "NgayKetThuc"), QStringList({ "2024-01-08" }));
    EXPECT_EQ(column("Brisko_YeuCau", "SoNguoiThucHien"), QStringList({ "2" }));
}

TEST_F(SyncStepsTest, NullEmptiesTheTableWhileABodyThatIsNotJsonKeepsIt)
{
    // For jobs null counts as an empty answer, while the accounts step refuses it.
    backend.on("GET", "/cleancongviec/dichvu4", Reply::json("null"));
    await(executeSyncStep(1, QStringLiteral("dichvu4")));
    EXPECT_TRUE(column("Brisko_CongViec", "LichLamViecID").isEmpty());

    // Text that cannot be parsed and an error status both stop the step before the old request is
    // touched.
    backend.on("GET", "/cleanyeucau/dichvu4", Reply::json("{not json"));
    EXPECT_NE(failureOf(executeSyncStep(2, QStringLiteral("dichvu4"))), "<no failure>");
    EXPECT_EQ(column("Brisko_YeuCau", "GiaoViecID"), QStringList({ "YCCU" }));

    backend.on("GET", "/cleanyeucau/dichvu4", Reply::json("gone", 404));
    EXPECT_EQ(failureOf(executeSyncStep(2, QStringLiteral("dichvu4"))),
        "Failed to load YeuCau data: 404, Body: gone");
    EXPECT_EQ(column("Brisko_YeuCau", "GiaoViecID"), QStringList({ "YCCU" }));
}

TEST_F(SyncStepsTest, TheUserNameTravelsAsOnePathSegment)
{
    backend.on("GET", ".*", Reply::json("null"));
    await(executeSyncStep(1, QStringLiteral("an/b c?x")));
    // The slash becomes %2F, the blank %20 and the question mark %3F. Left raw, the slash would
    // add a segment and the question mark would start a query.
    EXPECT_EQ(backend.requests().last().target, "/cleancongviec/an%2Fb%20c%3Fx");
    // No name, no request.
    const int before = backend.count();
    // An empty name fails before anything is sent, which the unchanged request count proves.
    EXPECT_EQ(failureOf(executeSyncStep(0, QString())), "Username for sync not available");
    EXPECT_EQ(backend.count(), before);
}

TEST_F(SyncStepsTest, AChangeOfTheSessionDuringAStepIsUndone)
{
    prefs().setString(QStringLiteral("current_user"), QStringLiteral(R"({"username":"dichvu4"})"));
    // The step's answer comes only after the change.
    auto answer = std::make_shared<ReplyGate>();
    backend.on("GET", "/cleancongviec/dichvu4", Reply::json("null").heldBy(answer));
    // Changed once the step's request is on its way, whatever the machine's speed.
    auto *look = new QTimer(qApp);
    QObject::connect(look, &QTimer::timeout, look, [this, answer, look] {
        if (backend.requestsTo("/cleancongviec/dichvu4").isEmpty())
            return;
        // Stopped first so that the change happens once. The timer is deleted later because this
        // code runs inside its own signal.
        look->stop();
        look->deleteLater();
        // The session must change before the gate opens. In the other order the step could finish
        // with nothing to undo.
        prefs().setString(QStringLiteral("current_user"), QStringLiteral("{}"));
        answer->open();
    });
    look->start(0);
    await(executeSyncStep(1, QStringLiteral("dichvu4")));
    // The step ends with the session value that was there when it began.
    EXPECT_EQ(pref("current_user"), R"({"username":"dichvu4"})");
}

TEST(RoleRouting, TheLowerCasedRoleIsTestedByContainmentInOrder)
{
    // "admin + Kỹ thuật" matches two kinds and the admin test comes first. "nghiệm + thuật" is a
    // customer although "nghiệm thu" is not one run of text in it. Spellings without accents count
    // too, and text that matches nothing, or no text, gives None.
    const struct {
        const char *role;
        DashboardKind kind;
    } cases[] = {
        { "Admin", DashboardKind::Admin },
        { "admin + Kỹ thuật", DashboardKind::Admin },
        { "Nghiệm thu", DashboardKind::Customer },
        { "nghiệm + thuật", DashboardKind::Customer },
        { "nghiem thu", DashboardKind::Customer },
        { "KỸ THUẬT", DashboardKind::Worker },
        { "ky thuat", DashboardKind::Worker },
        { "xyz", DashboardKind::None },
        { "", DashboardKind::None },
    };
    for (const auto &c : cases)
        EXPECT_EQ(dashboardForRole(QString::fromUtf8(c.role)), c.kind) << c.role;
}

} // namespace
} // namespace vx::test
