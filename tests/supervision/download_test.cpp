/*
 * Checks the supervisor's download from the backend into the local tables, along with the rules
 * for when it is due and how the project list is read. A typical test lets serveAll() script good
 * replies, opens the screen for a first full run, replaces one reply and calls sync() for a
 * second. What counts afterwards is the table row counts, the stored preferences, the last snack
 * bar and the requests made. Requests follow a fixed order, so a later path that was never asked
 * shows that the run stopped. State carries over between runs, above all hasStaffbioSynced, which
 * decides whether the staff profiles are asked about again.
 */
#include <QLabel>

#include "core/clock.h"
#include "core/errors.h"
#include "data/sqlite.h"
#include "platform/linux/json_preferences.h"
#include "projects/supervision/supervision_support.h"
#include "supervision_fixture.h"

using namespace vx::test;
using vx::data::DBHelper;

namespace {

// Gives the microseconds since the epoch that projectDataIsStale() takes as its present time.
qint64 micros(const QDateTime &t)
{
    return t.toMSecsSinceEpoch() * 1000;
}

} // namespace

TEST(ProjectAge, WholeDaysTruncatedDecideBetweenCacheAndDownload)
{
    const QDateTime now(QDate(2024, 5, 10), QTime(9, 0));
    // The age counts in whole days and a download is due from 7. One millisecond short of a week
    // is still 6 days, so the cache serves; exactly a week is 7. A time in the future gives a
    // negative age and also keeps the cache, while a missing or unreadable time leaves no age to
    // judge and forces a download.
    struct Case {
        std::optional<QString> last;
        bool download;
    } cases[] = {
        { std::nullopt, true },
        { QStringLiteral("2024-05-03T09:00:00.001"), false }, // 6 d 23 h 59 min …
        { QStringLiteral("2024-05-03T10:00:00.000"), false }, // 6 d 23 h
        { QStringLiteral("2024-05-03T09:00:00.000"), true }, // exactly 7 d
        { QStringLiteral("2024-04-01T09:00:00.000"), true },
        { QStringLiteral("2024-06-01T09:00:00.000"), false }, // in the future
        { QStringLiteral("không phải ngày"), true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(vx::supervision::projectDataIsStale(c.last, micros(now)), c.download)
            << (c.last ? c.last->toStdString() : "missing");
}

TEST(ProjectList, TextFormsWithoutEmptiesOrRepeatsInCodeUnitOrder)
{
    EXPECT_EQ(
        vx::supervision::projectNames(R"(["B","A","","B","C"])"), QStringList({ "A", "B", "C" }));
    // Numbers are taken in their text form and sorted as text, so 12 stands before 3.
    EXPECT_EQ(vx::supervision::projectNames("[12,3]"), QStringList({ "12", "3" }));
    // The order is that of the UTF-16 code units, not of a language: B is 0x42, a is 0x61, b is
    // 0x62 and Ă is 0x102.
    EXPECT_EQ(
        vx::supervision::projectNames(R"(["b","Ă","B","a"])"), QStringList({ "B", "a", "b", "Ă" }));
    // Valid JSON that is not a list fails with the same error type as text that is not JSON at
    // all.
    EXPECT_THROW(vx::supervision::projectNames(R"({"a":1})"), vx::FormatError);
    EXPECT_THROW(vx::supervision::projectNames("không phải json"), vx::FormatError);
}

TEST_F(SupervisionTest, AllRepliesFillTheElevenTablesWithTheCounterRunningThrough)
{
    // Holding the time still lets the stored sync time be compared as an exact string below.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 30)));
    vx::Clock::setCurrent(clock);
    serveAll();
    ProjectManagement *screen = open();

    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected << QStringLiteral("Bước %1/11").arg(i);
    EXPECT_EQ(counters, expected);
    // The staff profile question comes up once in a full run.
    EXPECT_EQ(questions, 1);
    for (const QString &table : DownloadTables)
        EXPECT_GT(rows(table), 0) << table.toStdString();
    EXPECT_EQ(rows("stafflist"), 2);
    EXPECT_EQ(rows("chamcongcn"), 2);
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_FALSE(screen->isBusy());

    // The cache keeps the reply's text as received; sorting and removal of repeats happen when it
    // is read.
    EXPECT_EQ(prefs().getString("update_response4"), QString::fromUtf8(replies::Projects));
    EXPECT_EQ(prefs().getString("lastProjectSync"), QStringLiteral("2024-05-10T09:30:00.000"));
    EXPECT_EQ(prefs().getBool("hasStaffbioSynced"), true);
    EXPECT_EQ(screen->projects(), QStringList({ "Bệnh viện Đa khoa An Bình", "Tòa nhà VX Tower" }));
    EXPECT_EQ(screen->selectedProject(), QStringLiteral("Bệnh viện Đa khoa An Bình"));

    // Every GET went through the authenticated client.
    for (const auto &r : backend.requests()) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_TRUE(r.header("Authorization").startsWith("Bearer ")) << r.target.toStdString();
    }
    // Twelve requests under eleven counter values. The order matters to the other tests, which
    // infer from a missing path where a run ended.
    EXPECT_EQ(pathsRequested(),
        QStringList({ "GET /projectgs/giamsat1", "GET /stafflist/giamsat1", "GET /position",
            "GET /history/giamsat1", "GET /staffbio", "GET /dongphuc/giamsat1", "GET /dongphuclist",
            "GET /ordermathang", "GET /orderdinhmuc/giamsat1", "GET /orderdon/giamsat1",
            "GET /orderchitiet/giamsat1", "GET /chamcongcn/giamsat1" }));
}

TEST_F(SupervisionTest, StaffListRefusedEndsTheRunKeepingItsRowsAndTheSyncTime)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("stafflist"), 2);
    // Removed so that its presence at the end proves the second run wrote it, although that run
    // failed at the staff list.
    prefs().remove("lastProjectSync");
    backend.on("GET", "/stafflist/giamsat1", Reply::text("lỗi", 500));
    // Drops the requests of the first run, so the paths compared below belong to the second alone.
    backend.clearRequests();

    sync(screen);
    EXPECT_EQ(nav->lastSnackBarText(),
        "Không thể cập nhật danh sách công nhân: Exception: Failed to load staff list data");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
    // Nothing after the staff list is asked: a failure of this step ends the run.
    EXPECT_EQ(
        pathsRequested(), QStringList({ "GET /projectgs/giamsat1", "GET /stafflist/giamsat1" }));
    EXPECT_EQ(rows("stafflist"), 2);
    EXPECT_TRUE(prefs().getString("lastProjectSync").has_value());
    EXPECT_EQ(nav->dialogCount(), 0);
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(SupervisionTest, UniformLinesMissingKeepTheirRowsAndTheRunGoesOn)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("chitietdp"), 1);
    // Two uniforms in place of the former ones, so that the row count shows whether this half of
    // the step was written.
    backend.on("GET", "/dongphuc/giamsat1",
        Reply::json(R"([{"UID":"D2","NguoiDung":"a","BoPhan":"b","PhanLoai":"c"},
                               {"UID":"D3","NguoiDung":"a","BoPhan":"b","PhanLoai":"c"}])"));
    backend.on("GET", "/dongphuclist", Reply::text("", 404));
    backend.clearRequests();
    sync(screen);

    // The later steps succeed, yet the failure must still be the last message shown.
    EXPECT_EQ(nav->lastSnackBarText(),
        "Không thể cập nhật dữ liệu đồng phục: Exception: Failed to load ChiTietDP data");
    // The two uniform tables are stored independently: the first list is written even though the
    // second one fails.
    EXPECT_EQ(rows("dongphuc"), 2);
    EXPECT_EQ(rows("chitietdp"), 1);
    const QStringList paths = pathsRequested();
    for (const char *later : { "GET /ordermathang", "GET /orderdinhmuc/giamsat1",
             "GET /orderdon/giamsat1", "GET /orderchitiet/giamsat1", "GET /chamcongcn/giamsat1" })
        EXPECT_TRUE(paths.contains(later)) << later;
}

TEST_F(SupervisionTest, StaffProfileQuestionIsSkippedOnlyRightAfterADownload)
{
    serveAll();
    ProjectManagement *screen = open(); // run 1: asked, "Có", downloaded
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(prefs().getBool("hasStaffbioSynced"), true);
    EXPECT_EQ(backend.requestsTo("/staffbio").size(), 1);

    counters.clear();
    sync(screen); // run 2: not asked, flag cleared
    EXPECT_EQ(questions, 1);
    // The flag works for one run only. A download sets it, and the next run skips the question and
    // clears it, so the run after that asks again.
    EXPECT_EQ(prefs().getBool("hasStaffbioSynced"), false);
    EXPECT_EQ(backend.requestsTo("/staffbio").size(), 1);
    // The skipped step also leaves out its counter value; the others keep their numbers.
    EXPECT_FALSE(counters.contains("Bước 5/11"));
    EXPECT_TRUE(counters.contains("Bước 6/11"));

    answerYes = false;
    sync(screen); // run 3: asked again; "Không" sends nothing
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(backend.requestsTo("/staffbio").size(), 1);
    EXPECT_EQ(prefs().getBool("hasStaffbioSynced"), false);
    // Each of the three runs reached the last step, so neither the skip nor the "Không" cut one
    // short.
    EXPECT_EQ(backend.requestsTo("/chamcongcn/giamsat1").size(), 3);
}

TEST_F(SupervisionTest, StaffProfilesAsAPlainListAndBadRepliesLeaveTablesAlone)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("staffbio"), 1);

    // The opening run set the flag; left alone, it would make the next run skip the profiles and
    // the new reply would never be requested.
    prefs().setBool("hasStaffbioSynced", false);
    backend.on("GET", "/staffbio",
        Reply::json(R"([{"UID":"H1","MaNV":"CN001"},{"UID":"H2","MaNV":"CN002"}])"));
    sync(screen);
    EXPECT_EQ(rows("staffbio"), 2);
    EXPECT_EQ(rows("positionlist"), 1);

    // An object where a list belongs, and a list with a non-object: the step
    // fails before its table is touched and the run ends there.
    struct Case {
        QByteArray body;
        QString table;
    } cases[]
        = { { R"({"UID":"P9"})", "positionlist" }, { R"([7])", "positionlist" } };
    for (const Case &c : cases) {
        backend.on("GET", "/position", Reply::json(c.body));
        backend.clearRequests();
        sync(screen);
        EXPECT_EQ(rows(c.table), 1) << c.body.toStdString();
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể cập nhật danh sách vị trí: "));
        // The work history is the next request after the positions, so its absence shows that the
        // run ended at the failed step.
        EXPECT_TRUE(backend.requestsTo("/history/giamsat1").isEmpty());
    }
}

TEST_F(SupervisionTest, ADoublePressStartsOneRun)
{
    // Both the sync time and the cached list have to be there before the screen opens. The age is
    // then 0 days and the projects are read from the preferences.
    prefs().setString(
        "lastProjectSync", vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch()));
    prefs().setString("update_response4", QString::fromUtf8(replies::Projects));
    serveAll();
    ProjectManagement *screen = open();
    EXPECT_EQ(backend.count(), 0); // fresh cache: no download at opening
    EXPECT_EQ(screen->projects().size(), 2);

    auto *button = screen->findChild<QPushButton *>("syncButton");
    click(button);
    // The screen has to be busy as soon as the click returns, since that is what turns the second
    // click away.
    EXPECT_TRUE(screen->isBusy());
    click(button);
    EXPECT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(backend.requestsTo("/projectgs/.*").size(), 1);
}

TEST_F(SupervisionTest, UserNamesGoIntoPathsAsOneEncodedSegment)
{
    // The name holds a space and a slash. Left as it is, the slash would split the name into two
    // path segments; encoded, it stays in one, as %2F.
    prefs().setString("username", "to an/b");
    backend.on("GET", ".*", Reply::json("[]"));
    serveAll("to an/b");
    open();
    ASSERT_EQ(backend.requests().size(), 12);
    EXPECT_EQ(backend.requests().first().target, "/projectgs/to%20an%2Fb");
    EXPECT_EQ(backend.requests().last().target, "/chamcongcn/to%20an%2Fb");
}

TEST_F(SupervisionTest, WithoutAUserNameNothingIsAsked)
{
    // Without a name there is no path to ask for, so opening ends with a message and sends
    // nothing.
    prefs().remove("username");
    serveAll();
    ProjectManagement *screen = open();
    EXPECT_EQ(backend.count(), 0);
    EXPECT_EQ(nav->lastSnackBarText(), "Không xác định được người dùng. Vui lòng đăng nhập lại.");
    EXPECT_FALSE(screen->isBusy());
}

TEST_F(SupervisionTest, BadTimeSheetRepliesLeaveTheRowsAndNameTheFailure)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("chamcongcn"), 2);
    // Four kinds of unusable reply: text that is not JSON, an object instead of a list, a record
    // without a UID, and a list holding a plain text.
    const QByteArray bodies[] = { "không phải json", R"({"UID":"CC9"})",
        R"([{"MaNV":"CN1"}])", R"(["chuỗi"])" };
    for (const QByteArray &body : bodies) {
        backend.on("GET", "/chamcongcn/giamsat1", Reply::json(body));
        sync(screen);
        // The two rows come from the opening run. They must survive each of the bad replies, so a
        // reply has to be checked in full before the table is cleared.
        EXPECT_EQ(rows("chamcongcn"), 2) << body.toStdString();
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể cập nhật chấm công công nhân: "))
            << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(nav->dialogCount(), 0);
    }
}

namespace {

// Qt takes the message handler as a plain function pointer, which cannot carry captures, so the
// collected lines live in a static that both the handler and the test can reach.
QStringList &supervisionConsoleLines()
{
    static QStringList lines;
    return lines;
}

void supervisionConsoleHandler(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    // The category may be null, hence the check before it is compared. Messages of other
    // categories are dropped while this handler is installed.
    if (context.category && QByteArray(context.category) == "vx.supervision")
        supervisionConsoleLines() << text;
}

} // namespace

TEST_F(SupervisionTest, QuotaAndTimeSheetStepsTellTheirStepsInOrder)
{
    serveAll();
    ProjectManagement *screen = open();
    supervisionConsoleLines().clear();
    // Installed around the sync alone and put back straight after, so that other output goes its
    // usual way again.
    const QtMessageHandler previous = qInstallMessageHandler(supervisionConsoleHandler);
    sync(screen);
    qInstallMessageHandler(previous);
    // A reference, not a copy: after the clear and the second sync below it shows the new lines.
    const QStringList &lines = supervisionConsoleLines();
    // Gives -1 for a line that was not logged. Checking that the first of a chain is at least 0 is
    // therefore enough, as each later one must be greater than the one before.
    auto at = [&](const QString &line) { return lines.indexOf(line); };
    const qsizetype decoded = at("Decoded OrderDinhMuc Data: 1 objects");
    const qsizetype processing = at("Processing OrderDinhMuc record: element 0");
    const qsizetype total = at("Total OrderDinhMuc models created: 1");
    ASSERT_GE(decoded, 0) << lines.join('\n').toStdString();
    EXPECT_LT(decoded, processing);
    EXPECT_LT(processing, total);
    const qsizetype json = at("Successfully decoded JSON data. Number of records: 2");
    const qsizetype converting = at("Converting data to ChamCongCN models...");
    ASSERT_GE(json, 0) << lines.join('\n').toStdString();
    EXPECT_LT(json, converting);
    EXPECT_LT(converting, at("Clearing existing ChamCongCN table..."));

    // A reply that does not decode says so without claiming it did.
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json("không phải json"));
    supervisionConsoleLines().clear();
    qInstallMessageHandler(supervisionConsoleHandler);
    sync(screen);
    qInstallMessageHandler(previous);
    // Searched for as a part of the joined text, because the full line ends with a record count.
    EXPECT_FALSE(lines.join('\n').contains("Successfully decoded JSON data"));
    EXPECT_TRUE(lines.contains("ERROR: Detailed error in ChamCongCN update:"));
}

TEST_F(SupervisionTest, DownloadedFiguresReadAsTheirRulesReadThemElsewhere)
{
    // A whole-number field sent as 26.0 is a decimal to its rule, whichever
    // step brings it: empty, as in every other reading of the record.
    serveAll();
    // The same figure in four forms. The whole number 26 and the text "26" are stored as 26, while
    // 26.0 and null both end up as NULL; the record itself is kept in each case.
    backend.on("GET", "/orderdon/giamsat1",
        Reply::json(R"([{"OrderID":"DH1","TongTien":26.0},{"OrderID":"DH2","TongTien":26},
                        {"OrderID":"DH3","TongTien":"26"},{"OrderID":"DH4","TongTien":null}])"));
    open();
    const auto stored = await(DBHelper::instance().rawQuery(
        "SELECT OrderID, TongTien FROM orders ORDER BY OrderID"));
    QStringList seen;
    // NULL gets a visible mark, since its text form would otherwise look the same as an empty
    // text.
    for (const QVariantMap &row : stored)
        seen << row.value("OrderID").toString() + "="
                + (row.value("TongTien").isNull() ? QStringLiteral("∅")
                                                  : row.value("TongTien").toString());
    EXPECT_EQ(seen, (QStringList { "DH1=∅", "DH2=26", "DH3=26", "DH4=∅" }));
}

TEST_F(SupervisionTest, AReplyWithoutARecordFailsItsStepKeepingTablesCacheAndSyncTime)
{
    serveAll();
    ProjectManagement *screen = open();
    // Row counts after a good run, the state that each failing run below has to leave untouched.
    QHash<QString, int> before;
    for (const QString &table : DownloadTables)
        before[table] = rows(table);
    const QString stamp = QStringLiteral("2024-05-01T08:00:00.000");
    // One entry per request in download order, with the message its failure must begin with and
    // the good reply to put back afterwards. The two uniform requests share one message.
    const struct {
        const char *path;
        QString failure; // the step's snack bar, or its start
        QByteArray good;
    } steps[] = {
        { "/projectgs/giamsat1", "Không thể tải dự án. Vui lòng thử lại sau.", replies::Projects },
        { "/stafflist/giamsat1", "Không thể cập nhật danh sách công nhân: ", replies::Staff },
        { "/position", "Không thể cập nhật danh sách vị trí: ", replies::Positions },
        { "/history/giamsat1", "Không thể cập nhật lịch sử công việc: ", replies::History },
        { "/staffbio", "Không thể cập nhật hồ sơ nhân sự: ", replies::Bios },
        { "/dongphuc/giamsat1", "Không thể cập nhật dữ liệu đồng phục: ", replies::Uniforms },
        { "/dongphuclist", "Không thể cập nhật dữ liệu đồng phục: ", replies::UniformLines },
        { "/ordermathang", "Không thể cập nhật danh sách mặt hàng: ", replies::Items },
        { "/orderdinhmuc/giamsat1", "Không thể cập nhật định mức đơn hàng: ", replies::Quotas },
        { "/orderdon/giamsat1", "Không thể cập nhật đơn hàng: ", replies::Orders },
        { "/orderchitiet/giamsat1", "Không thể cập nhật chi tiết đơn hàng: ", replies::OrderLines },
        { "/chamcongcn/giamsat1", "Không thể cập nhật chấm công công nhân: ", replies::TimeSheets },
    };
    // Objects, a bare text, a number, and lists whose object has none of the expected fields. None
    // of them contains a usable record, and none may be taken for an empty list, which would clear
    // the table.
    const QByteArray bad[]
        = { "{}", R"({"message":"x"})", R"("text")", "42", "[{}]", R"([{"message":"x"}])" };
    for (const auto &s : steps) {
        for (const QByteArray &body : bad) {
            SCOPED_TRACE(std::string(s.path) + " " + body.toStdString());
            prefs().setString("lastProjectSync", stamp);
            // Without this the run after a profile download would skip /staffbio, and the bad
            // reply set for it would not be seen.
            prefs().setBool("hasStaffbioSynced", false);
            backend.on("GET", QString::fromLatin1(s.path), Reply::json(body));
            // Overwrites the message of the previous round, which would otherwise satisfy the
            // check even if this run showed nothing.
            nav->showSnackBar(QStringLiteral("-"), 0);
            sync(screen);
            EXPECT_TRUE(nav->lastSnackBarText().startsWith(s.failure))
                << nav->lastSnackBarText().toStdString();
            EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF4, 0x43, 0x36));
            for (const QString &table : DownloadTables)
                EXPECT_EQ(rows(table), before[table]) << table.toStdString();
            const bool projects = QByteArray(s.path).startsWith("/projectgs/");
            EXPECT_EQ(prefs().getString("lastProjectSync"),
                projects ? stamp : prefs().getString("lastProjectSync"));
            // The cached project list survives as well, so the screen goes on offering the same
            // projects.
            EXPECT_EQ(prefs().getString("update_response4"), QString::fromUtf8(replies::Projects));
            EXPECT_EQ(screen->projects(), QStringList({ "Bệnh viện Đa khoa An Bình", Tower }));
            EXPECT_FALSE(screen->isBusy());
        }
        // The good reply goes back before the next path is tried; otherwise this step would fail
        // again and could end the run before the one under test.
        backend.on("GET", QString::fromLatin1(s.path), Reply::json(s.good));
    }
}

TEST_F(SupervisionTest, AnEmptyListEmptiesItsTableAndAnEmptyProjectListIsADownload)
{
    serveAll();
    ProjectManagement *screen = open();
    // An empty list is a valid answer meaning no records, unlike the replies without a usable
    // record in the test above, so the old rows go.
    backend.on("GET", "/stafflist/giamsat1", Reply::json("[]"));
    backend.on("GET", "/orderdon/giamsat1", Reply::json("[]"));
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json("[]"));
    sync(screen);
    EXPECT_EQ(rows("stafflist"), 0);
    EXPECT_EQ(rows("orders"), 0);
    EXPECT_EQ(rows("chamcongcn"), 0);
    EXPECT_EQ(rows("positionlist"), 1);

    // An old time that the run has to replace: an empty project list still counts as a successful
    // download.
    prefs().setString("lastProjectSync", QStringLiteral("2024-05-01T08:00:00.000"));
    backend.on("GET", "/projectgs/giamsat1", Reply::json("[]"));
    sync(screen);
    EXPECT_EQ(prefs().getString("update_response4"), QStringLiteral("[]"));
    EXPECT_NE(prefs().getString("lastProjectSync"), QStringLiteral("2024-05-01T08:00:00.000"));
}

TEST_F(SupervisionTest, ATaskHistoryNoneOfWhoseRowsCanBeWrittenKeepsItsRowsAndFails)
{
    serveAll();
    ProjectManagement *screen = open();
    ASSERT_EQ(rows("taskhistory"), 1);
    vx::sqlite::Database *db = await(DBHelper::instance().database());
    // Makes SQLite itself refuse rows with TaskID CL-9 while others pass. The failure thus comes
    // at the insert, after the reply has decoded well, which a bad reply could not bring about.
    db->execute(
        QStringLiteral("CREATE TRIGGER refuse_tasks BEFORE INSERT ON taskhistory "
                       "WHEN NEW.TaskID = 'CL-9' BEGIN SELECT RAISE(ABORT, 'row refused'); END"));
    // Both records carry CL-9, so not one of them can be written and the step must fail.
    backend.on("GET", "/history/giamsat1",
        Reply::json(
            R"([{"UID":"T8","TaskID":"CL-9","Ngay":"2024-05-10T08:00:00.000","Gio":"08:00","BoPhan":"A","KetQua":"x"},{"UID":"T9","TaskID":"CL-9","Ngay":"2024-05-10T08:00:00.000","Gio":"08:00","BoPhan":"A","KetQua":"x"}])"));
    backend.clearRequests();
    sync(screen);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể cập nhật lịch sử công việc: "))
        << nav->lastSnackBarText().toStdString();
    // The row from the opening run is still there: a replacement that writes nothing must not
    // leave the table empty.
    EXPECT_EQ(rows("taskhistory"), 1);
    EXPECT_TRUE(backend.requestsTo("/dongphuc/giamsat1").isEmpty());

    // One row refused of two: the other is written and the run goes on.
    backend.on("GET", "/history/giamsat1",
        Reply::json(
            R"([{"UID":"T8","TaskID":"CL-9","Ngay":"2024-05-10T08:00:00.000","Gio":"08:00","BoPhan":"A","KetQua":"x"},{"UID":"T7","TaskID":"CL-7","Ngay":"2024-05-10T08:00:00.000","Gio":"08:00","BoPhan":"A","KetQua":"x"}])"));
    sync(screen);
    // The count is the same as before, so the UID has to tell that T7 has replaced the old row.
    EXPECT_EQ(rows("taskhistory"), 1);
    EXPECT_EQ(
        await(DBHelper::instance().rawQuery("SELECT UID FROM taskhistory")).value(0).value("UID"),
        QStringLiteral("T7"));
    // The requests were cleared before the failing run, which stopped short of this path, so the
    // request can only come from the second run.
    EXPECT_FALSE(backend.requestsTo("/ordermathang").isEmpty());
}
