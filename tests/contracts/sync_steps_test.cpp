// The nine-step contract download against the fake backend, into a real
// database.
#include <QProcess>

#include "contracts/hd_chiphi.h"
#include "contracts/hd_page.h"
#include "contracts_fixture.h"
#include "data/models/contract_costs_models.h"
#include "support/demo_backend_process.h"

namespace vx::test {
namespace {

// These tests run the contract download one step at a time through _executeSyncStep, feed it
// scripted HTTP replies, and then compare the recorded requests, the preferences and the database
// rows. Step 0 fetches the user's role and periods, and steps 1 to 8 each refill one Link table.
// The fixture seeds an old row and an old role, so a test can tell kept state from replaced state.
// A derived fixture changes the session while a reply is held back, and the last two tests point
// the program at a demo backend process. The list below is static because a Qt message handler is
// a plain function and cannot capture one.
QStringList &contractSyncLog()
{
    static QStringList lines;
    return lines;
}

// While installed, this takes the place of the previous handler and does not forward to it, so
// messages are collected and not printed.
void contractSyncLogHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    contractSyncLog() << message;
}

// GoogleTest builds a new fixture object for each test, so `sync` starts without a role, an error
// flag or record counts. Within one test it is shared by all loop cases, which must reset what
// they depend on.
class ContractSyncTest : public ContractsTest {
protected:
    void SetUp() override
    {
        // An override does not run the base set-up by itself, and the seeding below uses the
        // fixture's database and preferences.
        ContractsTest::SetUp();
        // Rows and a role from an earlier download.
        LinkVatTuModel old;
        // The uid "vt-old" is the marker later tests look for: still present means the table was
        // kept, gone means it was replaced.
        old.uid = QStringLiteral("vt-old");
        old.hopDongID = QStringLiteral("hd-old");
        old.thanhTien = 7;
        run(db().insertLinkVatTu(old));
        prefs().setString(QStringLiteral("user_hd_role"), QStringLiteral("KinhDoanh"));
    }

    // Runs the task to its end and turns a vx::Error into its message. Success gives a marker text
    // instead of an empty one, so it cannot be mistaken for an error without a message. An
    // exception of another type is not caught here and fails the test.
    QString failureOf(QCoro::Task<> task)
    {
        try {
            run(std::move(task));
        } catch (const vx::Error &e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }
    QStringList vatTuUids()
    {
        QStringList out;
        for (const QVariantMap &row : select(QStringLiteral("SELECT uid FROM LinkVatTu")))
            out << row.value(QStringLiteral("uid")).toString();
        return out;
    }

    HDPageSync sync;
};

// The flag separates two kinds of failure: a 404 or a reply without an acceptable role speaks
// about the user, while a 500 speaks about the server and must leave the flag down.
TEST_F(ContractSyncTest, RoleFailuresSetTheUserFlagOnlyWhenTheUserIsRefused)
{
    const struct {
        const char *name;
        Reply reply;
        QString failure;
        bool flag;
    } cases[] = {
        { "unknown user", Reply::text("nope", 404), "User not found in HD system", true },
        { "role in lower case", Reply::json(R"({"role":"admin"})"), "Invalid role returned: admin",
            true },
        { "no role", Reply::json(R"({"currentPeriod":"2026-06-01"})"),
            "Invalid user. No role returned from server.", true },
        { "null role", Reply::json(R"({"role":null})"),
            "Invalid user. No role returned from server.", true },
        { "null body", Reply::json("null"), "Invalid user. No role returned from server.", true },
        { "server error", Reply::text("boom", 500), "Failed to load user HD data: 500, Body: boom",
            false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the flag raised by the "null body" case would still be up in "server
        // error", which expects false.
        sync.setUserError(false);
        backend.on("GET", "/hdrole/quanly2", c.reply);
        EXPECT_EQ(failureOf(sync._executeSyncStep(0, QStringLiteral("quanly2"))), c.failure);
        EXPECT_EQ(sync.userError(), c.flag);
        // A failed step must not touch the role that SetUp stored, so an earlier download's role
        // outlives a refusal or an outage.
        EXPECT_EQ(pref("user_hd_role"), "KinhDoanh");
        EXPECT_EQ(sync.role(), "");
    }
}

TEST_F(ContractSyncTest, AnAcceptedRoleIsKeptWithItsPeriodsAMissingOneAsEmptyText)
{
    backend.on("GET", "/hdrole/quanly2",
        Reply::json(R"({"role":"Manager","currentPeriod":null,"nextPeriod":"2026-07-01"})"));
    int changes = 0;
    QObject::connect(&sync, &HDPageSync::changed, [&] { ++changes; });
    run(sync._executeSyncStep(0, QStringLiteral("quanly2")));
    EXPECT_EQ(sync.role(), "Manager");
    EXPECT_EQ(sync.currentPeriod(), "");
    EXPECT_EQ(sync.nextPeriod(), "2026-07-01");
    // At least one notification is required; the exact number is left open so that the step may
    // signal more than once.
    EXPECT_GE(changes, 1);
    EXPECT_EQ(pref("user_hd_role"), "Manager");
    EXPECT_EQ(pref("hd_current_period"), "");
    EXPECT_EQ(pref("hd_next_period"), "2026-07-01");
    EXPECT_FALSE(sync.userError());

    // A plain GET, no headers of the program's own.
    const RecordedRequest sent = backend.requests().last();
    EXPECT_EQ(sent.requestLine, "GET /hdrole/quanly2 HTTP/1.1");
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_FALSE(sent.hasHeader("X-Timestamp"));
}

TEST_F(ContractSyncTest, TheUserNameIsOnePathSegmentAndAnEmptyOneSendsNothing)
{
    backend.on("GET", "/hdvattu/.*", Reply::json("[]"));
    run(sync._executeSyncStep(2, QStringLiteral("an/b c?d")));
    // The slash becomes %2F, the space %20 and the question mark %3F. Left as they are, the slash
    // would begin another path segment and the question mark a query.
    EXPECT_EQ(backend.requests().last().target, "/hdvattu/an%2Fb%20c%3Fd");

    // Dropping the request made above lets the final count of 0 speak for the three nameless steps
    // alone.
    backend.clearRequests();
    // The role step, a middle table step and the last one stand for the whole range.
    for (int index : { 0, 4, 8 })
        EXPECT_EQ(failureOf(sync._executeSyncStep(index, QString())),
            "Username for sync not available");
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(ContractSyncTest, ATableReplyReplacesTheRowsOrKeepsThemAsItSays)
{
    // A null reply and an empty list both count 0 records but differ in effect: null leaves the
    // table alone, while [] is a real answer that empties it.
    const struct {
        const char *name;
        QByteArray body;
        QStringList rows;
        qint64 count;
    } cases[] = {
        { "null keeps the rows", " null ", { "vt-old" }, 0 },
        { "an empty list empties the table", "[]", {}, 0 },
        { "a lone object is one row", R"({"uid":"vt-1","hopDongID":"hd-1","thanhTien":5})",
            { "vt-1" }, 1 },
        { "a list", R"([{"uid":"vt-1","soLuong":1.5},{"uid":"vt-2","thanhTien":null}])",
            { "vt-1", "vt-2" }, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs the old row back, because the case before may have emptied or replaced
        // the table.
        run(db().replaceTable(QStringLiteral("LinkVatTu"),
            { vx::data::ColumnMap { { QStringLiteral("uid"), QStringLiteral("vt-old") } } }));
        backend.on("GET", "/hdvattu/quanly2", Reply::json(c.body));
        run(sync._executeSyncStep(2, QStringLiteral("quanly2")));
        EXPECT_EQ(vatTuUids(), c.rows);
        // The same step runs once per case on one object, yet a single entry is expected: a
        // table's new count takes the place of its old one. The assertion also guards first()
        // against an empty list.
        ASSERT_EQ(sync.recordCounts().size(), 1);
        EXPECT_EQ(sync.recordCounts().first(), qMakePair(QStringLiteral("LinkVatTu"), c.count));
    }
    EXPECT_EQ(backend.requests().last().requestLine, "GET /hdvattu/quanly2 HTTP/1.1");
}

TEST_F(ContractSyncTest, AReplyThatDoesNotStoreWholeKeepsTheOldRows)
{
    // Makes the database reject one uid. In the case that uses it, vt-1 is acceptable and comes
    // first, so finding just vt-old afterwards shows that the removal of old rows and the inserts
    // are undone together.
    refuse(QStringLiteral("LinkVatTu"), QStringLiteral("uid"), QStringLiteral("vt-refused"));
    const struct {
        const char *name;
        Reply reply;
        // Only the beginning of the message is compared, leaving the detail after the prefix free.
        QString failureStart;
    } cases[] = {
        { "a row that does not read",
            Reply::json(R"([{"uid":"vt-1","thanhTien":5},{"uid":"vt-2","thanhTien":"5"}])"),
            "Failed to save LinkVatTu data: " },
        { "a lone text", Reply::json(R"("vt-1")"), "Failed to save LinkVatTu data: " },
        { "a lone number", Reply::json("42"), "Failed to save LinkVatTu data: " },
        // A notice in place of the rows is no row of empty values.
        { "an object of other keys", Reply::json(R"({"message":"Không có dữ liệu"})"),
            "Failed to save LinkVatTu data: " },
        { "an empty object", Reply::json("{}"), "Failed to save LinkVatTu data: " },
        { "a list of an empty object", Reply::json("[{}]"), "Failed to save LinkVatTu data: " },
        { "a list of a notice", Reply::json(R"([{"message":"x"}])"),
            "Failed to save LinkVatTu data: " },
        { "a notice beside no row", Reply::json(R"([{"message":"x"},{"thanhTien":5}])"),
            "Failed to save LinkVatTu data: " },
        { "an insert the database refuses", Reply::json(R"([{"uid":"vt-1"},{"uid":"vt-refused"}])"),
            "Failed to save LinkVatTu data: " },
        { "not JSON", Reply::json("<html>"), "" },
        { "a status", Reply::text("busy", 503), "Failed to load LinkVatTu data: 503, Body: busy" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", "/hdvattu/quanly2", c.reply);
        const QString failure = failureOf(sync._executeSyncStep(2, QStringLiteral("quanly2")));
        EXPECT_NE(failure, "<no failure>");
        EXPECT_TRUE(failure.startsWith(c.failureStart)) << failure.toStdString();
        // The old row is not put back between cases, since each must leave it in place; one case
        // that breaks this makes the later ones fail too.
        EXPECT_EQ(vatTuUids(), QStringList({ "vt-old" }));
        // A failed step records no count, not even a zero.
        EXPECT_TRUE(sync.recordCounts().isEmpty());
    }
    // An element that is no object beside a row is left out; the row is stored.
    backend.on("GET", "/hdvattu/quanly2", Reply::json(R"([{"uid":"vt-1"},17])"));
    EXPECT_EQ(failureOf(sync._executeSyncStep(2, QStringLiteral("quanly2"))), "<no failure>");
    EXPECT_EQ(vatTuUids(), QStringList({ "vt-1" }));
}

TEST_F(ContractSyncTest, EachTableStepFetchesItsWordIntoItsTableAndCountsInOrder)
{
    // Both arrays run in step order, shifted by one: step n uses entry n - 1, so step 2 fetches
    // hdvattu into LinkVatTu. A new table step needs an entry at the same position in each.
    const char *words[] = { "hdhopdong", "hdvattu", "hddinhky", "hdletettc", "hdphucap",
        "hdngoaigiao", "hdmaymoc", "hdluong" };
    const char *tables[] = { "LinkHopDong", "LinkVatTu", "LinkDinhKy", "LinkLeTetTC",
        "LinkPhuCap", "LinkNgoaiGiao", "LinkMayMoc", "LinkLuong" };
    for (const char *word : words)
        backend.on("GET", QStringLiteral("/%1/quanly2").arg(QLatin1String(word)),
            Reply::json(R"([{"uid":"a"},{"uid":"b"},{"uid":"c"}])"));
    for (int index = 1; index <= 8; ++index)
        run(sync._executeSyncStep(index, QStringLiteral("quanly2")));

    QList<QPair<QString, qint64>> expected;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(tables[i]);
        // Indexing by i relies on each step sending exactly one request and on the role step not
        // being run here.
        EXPECT_EQ(backend.requests()[i].requestLine,
            QStringLiteral("GET /%1/quanly2 HTTP/1.1").arg(QLatin1String(words[i])));
        // LinkVatTu began with the seeded row, so 3 rather than 4 also shows that rows are
        // replaced, not added.
        EXPECT_EQ(count(QString::fromLatin1(tables[i])), 3);
        expected.append({ QString::fromLatin1(tables[i]), 3 });
    }
    EXPECT_EQ(sync.recordCounts(), expected);
}

TEST_F(ContractSyncTest, ALongReplyIsLoggedCutAndStoredWhole)
{
    const QString longName(5000, QLatin1Char('x'));
    backend.on("GET", "/hdvattu/quanly2",
        Reply::json(QStringLiteral(R"([{"uid":"vt-1","nhanHieu":"%1"}])").arg(longName).toUtf8()));
    // The list lives as long as the process, so lines from an earlier run in it are dropped first.
    contractSyncLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(contractSyncLogHandler);
    run(sync._executeSyncStep(2, QStringLiteral("quanly2")));
    // The previous handler goes back before the checks, so their own output is not collected.
    qInstallMessageHandler(previous);

    const QString body = QStringLiteral(R"([{"uid":"vt-1","nhanHieu":"%1"}])").arg(longName);
    bool cut = false;
    for (const QString &line : contractSyncLog()) {
        EXPECT_FALSE(line.contains(body));
        // The text before the value takes 27 characters, so the first 1000 of the body hold 973 of
        // the 5000 x's, followed by "...". Matching the end of the line leaves room for any
        // wording in front.
        cut = cut || line.endsWith(body.left(1000) + QStringLiteral("..."));
    }
    EXPECT_TRUE(cut) << contractSyncLog().join('\n').left(300).toStdString();
    EXPECT_EQ(select(QStringLiteral("SELECT nhanHieu FROM LinkVatTu")).first().value("nhanHieu").toString(),
        longName);
}

// current_user is changed while the step's reply is held back.
class ContractSessionTest : public ContractSyncTest {
protected:
    // Starts the step with its reply held by a gate, writes another session, then lets the reply
    // through and returns the step's failure text. The step cannot finish before the gate opens,
    // so the change falls inside its run.
    QString runChangingSession(int index, const Reply &reply)
    {
        auto gate = std::make_shared<ReplyGate>();
        backend.on("GET", ".*", reply.heldBy(gate));
        auto running = contractsStart(sync._executeSyncStep(index, QStringLiteral("quanly2")));
        EXPECT_TRUE(waitUntil([&] { return backend.count() > 0; }));
        prefs().setString(QStringLiteral("current_user"), QStringLiteral(R"({"username":"other"})"));
        // Opening the gate before the preference is written could let the step end first, and
        // there would be no changed session for it to deal with.
        gate->open();
        EXPECT_TRUE(waitUntil([&] { return running->done; }));
        return running->failure;
    }
};

// The step puts back what it found at its start. A stored session is written over the changed one;
// where no session existed, the key is removed again rather than left with the other user's value.
TEST_F(ContractSessionTest, ASuccessfulStepRestoresTheSessionOrRemovesOneThatWasAbsent)
{
    prefs().setString(QStringLiteral("current_user"), QStringLiteral(R"({"username":"quanly2"})"));
    EXPECT_EQ(runChangingSession(2, Reply::json("[]")), "");
    EXPECT_EQ(pref("current_user"), R"({"username":"quanly2"})");

    prefs().remove(QStringLiteral("current_user"));
    EXPECT_EQ(runChangingSession(0, Reply::json(R"({"role":"Admin"})")), "");
    EXPECT_EQ(pref("current_user"), "<none>");
}

// Restoring the session belongs to the successful path alone, so after a failure the value written
// during the wait stays.
TEST_F(ContractSessionTest, AFailedStepLeavesTheChangedSession)
{
    prefs().setString(QStringLiteral("current_user"), QStringLiteral(R"({"username":"quanly2"})"));
    EXPECT_EQ(runChangingSession(2, Reply::text("down", 500)),
        "Failed to load LinkVatTu data: 500, Body: down");
    EXPECT_EQ(pref("current_user"), R"({"username":"other"})");
}

// The demo backend's contract data reads through every step, and a line
// written through the generic write comes back with the next download.
TEST_F(ContractSyncTest, TheDemoBackendsContractsDownloadWhole)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, {});
    ASSERT_FALSE(base.isEmpty());
    // From here the requests go to the demo process instead of the scripted backend.
    useSettings(QJsonObject { { "backend_url", base } });
    for (int index = 0; index < HDPageSync::StepCount; ++index)
        run(sync._executeSyncStep(index, QStringLiteral("quanly2")));
    EXPECT_EQ(sync.role(), "Manager");
    // Nine steps give eight counts, because the role step fills no table.
    EXPECT_EQ(sync.recordCounts().size(), 8);
    EXPECT_EQ(count(QStringLiteral("LinkHopDong")), 2);
    EXPECT_EQ(count(QStringLiteral("LinkVatTu")), 2);
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-demo-1"), QStringLiteral("MayMoc"))), 1200000);

    LinkLuongModel wage { .uid = QStringLiteral("lg-new"), .hopDongID = QStringLiteral("hd-demo-2"),
        .hangMuc = QStringLiteral("Lương ca đêm"), .thanhTien = 5 };
    const auto payload = vx::contracts::costWritePayload(
        QStringLiteral("LinkLuong"), QStringLiteral("insert"), wage.toMap().toJson());
    EXPECT_TRUE(run(HDChiPhi::_sendDataToServer(payload)));
    // Step 8 is the one that refills LinkLuong, so the other tables need no second download. The
    // total of 5 below is the new row's thanhTien.
    run(sync._executeSyncStep(8, QStringLiteral("quanly2")));
    EXPECT_EQ(run(HDChiPhi::_calculateTotalCost(QStringLiteral("hd-demo-2"), QStringLiteral("Luong"))), 5);

    EXPECT_THROW(run(sync._executeSyncStep(0, QStringLiteral("khach9"))), vx::Error);
    EXPECT_TRUE(sync.userError());
    // The process is ended and waited for explicitly, since destroying a QProcess that is still
    // running makes Qt warn and kill it.
    demo.kill();
    demo.waitForFinished();
}

// The demo's contract administrator downloads contracts of three months,
// and the demo names its manager to a program without a session.
TEST_F(ContractSyncTest, TheDemoAdministratorSeesThreeMonthsOfContracts)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, {});
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject { { "backend_url", base } });
    // Two steps are enough: step 0 brings the role and the periods, step 1 the contracts.
    for (int index = 0; index < 2; ++index)
        run(sync._executeSyncStep(index, QStringLiteral("dichvu4")));
    EXPECT_EQ(sync.role(), "Admin");
    // A set folds the six contracts into their distinct months. The checks below also need thang
    // and the two periods to share one text form.
    QSet<QString> months;
    for (const QVariantMap &row : select(QStringLiteral("SELECT thang FROM LinkHopDong")))
        months << row.value(QStringLiteral("thang")).toString();
    EXPECT_EQ(months.size(), 3);
    EXPECT_TRUE(months.contains(sync.currentPeriod()));
    EXPECT_TRUE(months.contains(sync.nextPeriod()));
    EXPECT_EQ(count(QStringLiteral("LinkHopDong")), 6);

    // The answer names quanly2 although the steps above ran for dichvu4, so it does not follow the
    // user who downloaded last.
    const vx::http::Response who = run(vx::http::get(QUrl(base + QStringLiteral("/current-user"))));
    EXPECT_EQ(who.body, R"({"username":"quanly2"})");
    demo.kill();
    demo.waitForFinished();
}

} // namespace
} // namespace vx::test
