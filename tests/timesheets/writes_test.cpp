// Saving, copying, adding and removing against the fake backend and a real
// database file; the colour marks through the preferences.
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

#include "support/double_click.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "projects/timesheets/projectworker.h"
#include "projects/timesheets/projectworker2.h"
#include "projects/timesheets/projectworkeradmin.h"
#include "projects/timesheets/timesheet_grid.h"
#include "projects/timesheets/timesheet_store.h"
#include "projects/timesheets/timesheet_writes.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "session/user_credentials.h"
#include "support/window_input.h"

using namespace vx::test;
using namespace vx::timesheets;
using vx::data::DBHelper;

namespace {

// Builds one row as the chamcongcn table holds it: the day at midnight, the department in both
// BoPhan and MaBP, and the three amount columns at 0. An invalid QVariant passed as code reaches
// the table as a missing value, which the copy test uses.
QVariantMap tsRow(const QString &uid, const QString &bp, const QString &maNV, const QString &day,
    const QVariant &code = QStringLiteral("X"), const QVariant &phanLoai = QStringLiteral("1.0"))
{
    return QVariantMap { { "UID", uid }, { "Ngay", QString(day + "T00:00:00.000") },
        { "Gio", "07:00:00" }, { "NguoiDung", "giamsat1" }, { "BoPhan", bp }, { "MaBP", bp },
        { "PhanLoai", phanLoai }, { "MaNV", maNV }, { "CongThuongChu", code },
        { "NgoaiGioThuong", 0 }, { "HoTro", 0 }, { "PartTime", 0 } };
}

// Fixture for the write tests. Each test gets its own fake backend, a clock stopped at 2024-11-13
// 08:30:05 and settings pointing at that backend. Tests either call the write functions on a
// TimesheetState they fill themselves or open a real screen and drive its buttons, then compare
// three things: the requests received, the rows in the database and what is left in the change
// set.
class WritesTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The stopped clock makes 13 November "today", so the tests can expect the day 2024-11-13
        // for added workers as a fixed text.
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 11, 13), QTime(8, 30, 5)));
        vx::Clock::setCurrent(clock);
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" }, { "timesheet_admin_account", "qu an" } });
        // Plain success answers for the routes used here. A test that needs another answer
        // registers the same route again, and the later registration counts.
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["P"])"));
        backend.on("POST", "/chamconggui", Reply::json("{}"));
        backend.on("PUT", "/chamcongsua/.*", Reply::json("{}"));
        backend.on("DELETE", "/chamcongxoa/.*", Reply::json("{}"));
    }
    void TearDown() override
    {
        // The limit is handed out by reference and outlives a test. The time-out test lowers it to
        // 300 ms, so it is put back to 300000 ms here to keep later tests from timing out.
        timesheetWriteLimit() = std::chrono::milliseconds(300000);
        // nav is null when the test opened no screen or has already deleted its navigator. The
        // root is cleared before the delete so that it does not point at a dead navigator;
        // deleting a null pointer does nothing.
        if (nav)
            vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    static void put(const QVariantMap &r) { await(DBHelper::instance().insert("chamcongcn", r)); }
    // The condition is pasted into the SQL as it stands, and the default "1" matches every row.
    // Ordering by UID lets tests address rows by position, for example m1, n1, n2 as 0, 1, 2.
    static QList<QVariantMap> stored(const QString &where = QStringLiteral("1"))
    {
        return await(DBHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM chamcongcn WHERE ") + where + " ORDER BY UID"));
    }
    // Turns a table row into the record type the change sets hold. The fixed arguments agree with
    // the department and user that fill() sets and with the stopped clock.
    static WorkingRecord rec(const QVariantMap &row)
    {
        return workingRecordFromRow(row, "P", "giamsat1", "Ro", "08:30:05");
    }
    // A state with one changed stored record and two new ones.
    static void fill(TimesheetState &st)
    {
        // Only m1 goes into the database, as it was before the change; n1 and n2 exist in the
        // change set alone. Before a save there is therefore one stored row and an unsaved count
        // of three.
        st.username = "giamsat1";
        st.selectedDepartment = "P";
        st.selectedMonth = "2024-11";
        const QVariantMap m1 = tsRow("m1", "P", "CN1", "2024-11-12");
        put(m1);
        WorkingRecord changed = rec(m1);
        // The stored row has HoTro 0 and the change has 2, so a stored 2 later proves that the
        // update reached the database.
        changed.set(Col::HoTro, "2");
        st.modifiedRecords.put(changed);
        for (const QString &uid : { QStringLiteral("n1"), QStringLiteral("n2") }) {
            WorkingRecord r = rec(tsRow(uid, "P", "CN2", "2024-11-13"));
            r.set(Col::Ngay, "2024-11-13");
            r.set(Col::Gio, "08:30:05");
            // A fractional text on purpose: the request carries it as typed, but the local row
            // reads it as a whole number. "1.5" is not one, so 0 is stored, not 1.
            r.set(Col::PartTime, "1.5");
            r.set(Col::PhanLoai, "0.5");
            r.set(Col::CongThuongChu, "H");
            st.newRecords.put(r);
        }
    }
    // Has to run before open(), because the screens work for the signed-in user. The last sync is
    // set half an hour before the stopped clock.
    void signIn()
    {
        prefs().setString("username", "giamsat1");
        prefs().setString("last_sync_time", "2024-11-13T08:00:00.000");
        await(UserCredentials::instance());
    }
    // Shows a screen inside a real navigator in the test window and returns it once it reports
    // itself opened. The navigator is made root before the push. EXPECT is used for the wait
    // because ASSERT needs a function returning void.
    template <class W> W *open(W *screen)
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        nav->push(screen);
        EXPECT_TRUE(waitUntil([&] { return screen->isOpened(); }));
        QCoreApplication::processEvents();
        return screen;
    }
    // The visible dialog of that name, once it shows.
    QWidget *dialogNamed(const QString &name)
    {
        QWidget *found = nullptr;
        // A dialog may be a window of its own or a child of the test window, so both places are
        // searched on each pass. Hidden widgets of the same name are passed over, and the result
        // stays null if the wait runs out.
        waitUntil([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == name && w->isVisible())
                    found = w;
            for (QWidget *w : window().findChildren<QWidget *>(name))
                if (w->isVisible())
                    found = w;
            return found != nullptr;
        });
        return found;
    }
    // A failed ASSERT in here leaves this helper only; the calling test goes on and fails at its
    // own next check.
    void click(const QString &dialog, const QString &button)
    {
        QWidget *d = dialogNamed(dialog);
        ASSERT_NE(d, nullptr) << dialog.toStdString();
        auto *b = d->findChild<QPushButton *>(button);
        ASSERT_NE(b, nullptr) << button.toStdString();
        b->click();
    }

    // Members are destroyed in reverse order, so the backend outlives the navigator pointer and
    // the clock.
    FakeBackend backend;
    // A QPointer turns null when the navigator is deleted, so a test may delete it early without
    // TearDown() deleting it twice.
    QPointer<vx::Navigator> nav;
    std::shared_ptr<FixedClock> clock;
};

} // namespace

// ---------------------------------------------------------------- marks

TEST_F(WritesTest, MarksAreStoredInOrderAndBadTextKeepsThem)
{
    signIn();
    for (int i = 1; i <= 5; ++i)
        put(tsRow(QString("r%1").arg(i), "01/2022", QString("CN%1").arg(i), "2024-11-12"));
    // The department holds a slash, and the preference key further down is expected to carry it
    // unchanged.
    auto *screen = open(new ProjectWorker(QStringLiteral("01/2022")));
    // Picks a colour the way a user does: open the picker for a worker, press a swatch, and expect
    // the press to close the picker.
    auto mark = [&](const QString &code, int swatch) {
        screen->openColorPicker(code);
        ASSERT_TRUE(screen->colorPicker()->isVisible());
        screen->colorPicker()
            ->findChild<QPushButton *>(QString("colorSwatch%1").arg(swatch))
            ->click();
        EXPECT_FALSE(screen->colorPicker()->isVisible());
    };
    mark("CN4", 2); // blue
    mark("CN3", 3); // green
    mark("CN2", 4); // red
    mark("CN1", 1); // yellow
    mark("CN4", 2); // again: keeps its place
    const QString key = QStringLiteral("staff_colors_01/2022");
    // Marks are written in the order they were first set, not by code, and marking CN4 again does
    // not move it to the end. Colours are unsigned ARGB numbers: CN4's 4290502395 is 0xFFBBDEFB.
    EXPECT_EQ(prefs().getString(key),
        R"({"CN4":4290502395,"CN3":4291356361,"CN2":4294954450,"CN1":4294965700})");
    // The order of the marks has no effect on the list of workers, which stays sorted by code and
    // includes the unmarked CN5.
    EXPECT_EQ(
        screen->state().uniqueEmployees(), (QStringList { "CN1", "CN2", "CN3", "CN4", "CN5" }));

    // Clearing an unmarked worker does nothing and leaves the picker open.
    screen->openColorPicker("CN5");
    QCoreApplication::processEvents();
    // Keeps a picture of the open picker in the build directory for people to look at; no check
    // reads it.
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/timesheet_color_picker.png"));
    EXPECT_EQ(
        screen->colorPicker()->findChild<QLabel *>("colorPickerTitle")->text(), "Chọn màu cho CN5");
    screen->colorPicker()->findChild<QPushButton *>("clearColor")->click();
    EXPECT_TRUE(screen->colorPicker()->isVisible());
    screen->colorPicker()->findChild<QPushButton *>("closeColorPicker")->click();
    // Closing the picker does not forget which worker it was opened for.
    EXPECT_EQ(screen->selectedStaffForColor(), "CN5");

    // Stored texts that do not read keep the marks in memory.
    for (const char *bad : { "not json", R"({"CN1":1.5})", R"({"CN1":"red"})", "[1]" }) {
        // Four ways to be unreadable: no JSON at all, a fraction, a text in place of the number,
        // and an array in place of the object. After each one the four marks set above must still
        // be there.
        prefs().setString(key, bad);
        await(screen->loadStaffColors());
        EXPECT_EQ(screen->state().staffColors.size(), 4) << bad;
    }
    // B stands before A so that a reader that sorts its keys, as QJsonObject does, would fail
    // here. 4294967295 is the largest 32-bit value and must not be cut down to a signed number.
    prefs().setString(key, R"({"B":4294967295,"A":1})");
    await(screen->loadStaffColors());
    ASSERT_EQ(screen->state().staffColors.size(), 2);
    EXPECT_EQ(screen->state().staffColors[0], (QPair<QString, QRgb>("B", 0xFFFFFFFFu)));
    EXPECT_EQ(screen->state().staffColors[1].first, "A");

    // Clearing the last mark leaves an empty object.
    prefs().setString(key, R"({"CN2":4294954450})");
    // Loading replaces the marks in memory, so CN2 is now the single mark, and clearing it empties
    // the list.
    await(screen->loadStaffColors());
    screen->openColorPicker("CN2");
    screen->colorPicker()->findChild<QPushButton *>("clearColor")->click();
    EXPECT_EQ(prefs().getString(key), "{}");
    // A readable empty object does clear the marks, unlike the unreadable texts above, which leave
    // them alone.
    await(screen->loadStaffColors());
    EXPECT_TRUE(screen->state().staffColors.isEmpty());
}

// ---------------------------------------------------------------- batch save

TEST_F(WritesTest, BatchBodyAndMirrorOfAConfirmedSave)
{
    TimesheetState st(Screen::Worker);
    fill(st);
    // One update and two additions match the three records fill() prepared, so the whole change
    // set counts as confirmed.
    backend.on("POST", "/chamcongbatch", Reply::json(R"({"updated":1,"added":2})"));
    const BatchOutcome out = await(saveBatch(st));
    EXPECT_EQ(out.confirmed, 3);
    EXPECT_EQ(out.kept, 0);
    EXPECT_EQ(out.successText(), "Đã lưu 3 thay đổi thành công");
    const auto sent = backend.requestsTo("/chamcongbatch");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    const QByteArray body = sent[0].body;
    // The comparison is on raw bytes because the order of the fields matters: UID first, then
    // Ngay. Parsing the body would hide a changed order.
    EXPECT_TRUE(body.startsWith(R"({"updates":[{"UID":"m1","Ngay":"2024-11-12T00:00:00.000",)"))
        << body.toStdString();
    // The additions carry the short day that was set on the record, while the update above keeps
    // the stored form with its time. The local row for n1 is expected to get the time part back.
    EXPECT_TRUE(body.contains(R"("additions":[{"UID":"n1","Ngay":"2024-11-13","Gio":"08:30:05")"));
    EXPECT_LT(body.indexOf("\"n1\""), body.indexOf("\"n2\""));
    EXPECT_TRUE(body.contains(R"("HoTro":"2")"));
    // Confirmed records leave the change set, so a second save would not send them again.
    EXPECT_TRUE(st.modifiedRecords.isEmpty());
    EXPECT_TRUE(st.newRecords.isEmpty());
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("HoTro").toString(), "2");
    // The new row keeps what was sent, the part time read as a whole number.
    EXPECT_EQ(rows[1].value("UID"), "n1");
    EXPECT_EQ(rows[1].value("PartTime").toLongLong(), 0);
    EXPECT_EQ(rows[1].value("Gio"), "08:30:05");
    EXPECT_EQ(rows[1].value("MaBP"), "P");
    EXPECT_EQ(rows[1].value("PhanLoai"), "0.5");
    EXPECT_EQ(rows[1].value("CongThuongChu"), "H");
    EXPECT_TRUE(rows[1].value("Ngay").toString().startsWith("2024-11-13T00:00:00"));
}

TEST_F(WritesTest, BatchStoresWhatTheReplyConfirmsAndKeepsTheRest)
{
    // One reply and what it must lead to. kept lists the UIDs that stay unsaved, updates before
    // additions, and text is the success message, left empty where nothing was confirmed or the
    // call throws.
    struct Case {
        Screen screen;
        int status;
        QByteArray reply;
        bool throws;
        QStringList kept; // UIDs left in the change set, also those not stored
        QString text;
    };
    const QStringList all { "m1", "n1", "n2" };
    // The screens read replies differently. On status 400 the worker screen throws, while the
    // administrators' screen still reads the counts. A missing "updated" makes both throw, but on
    // the All screen it counts as 0. There "added":3 for two additions confirms just those two,
    // giving 2 saved and m1 kept.
    const QList<Case> cases {
        { Screen::Worker, 200, R"({"updated":0,"added":0})", false, all, "" },
        // Counts that cover every record confirm them all, errors or not.
        { Screen::Worker, 200, R"({"updated":1,"added":2,"errors":[1,2,3]})", false, {},
            "Đã lưu 3 thay đổi thành công (3 lỗi)" },
        // An error naming its record keeps that one only.
        { Screen::Worker, 200,
            R"({"updated":1,"added":1,"errors":[{"UID":"n2","error":"MaNV is required"}]})", false,
            { "n2" }, "Đã lưu 2 thay đổi thành công (1 lỗi)" },
        // One of two additions counted, none named: which one is unknown.
        { Screen::Worker, 200, R"({"updated":1,"added":1})", false, { "n1", "n2" },
            "Đã lưu 1 thay đổi thành công" },
        { Screen::Worker, 200, R"({"added":2})", true, all, "" },
        { Screen::Admin, 200, R"({"added":2})", true, all, "" },
        // A missing count is 0 here: the update is not confirmed.
        { Screen::All, 200, R"({"added":3})", false, { "m1" }, "Đã lưu 2 thay đổi thành công" },
        { Screen::Worker, 200, "not json", true, all, "" },
        { Screen::Worker, 400, R"({"updated":1,"added":2})", true, all, "" },
        { Screen::Admin, 400, R"({"updated":1,"added":2})", false, {},
            "Đã lưu 3 thay đổi thành công" },
        { Screen::Admin, 400, R"({"updated":0,"added":0,"errors":["x"]})", false, all, "" },
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n++);
        // fill() inserts m1 on every round, so the rows of the round before have to go first.
        await(DBHelper::instance().clearTable("chamcongcn"));
        TimesheetState st(c.screen);
        fill(st);
        backend.on("POST", "/chamcongbatch", Reply::json(c.reply, c.status));
        std::optional<QString> error;
        BatchOutcome out;
        // The failure is caught and turned into text, not asserted at once, because the checks on
        // the change set and the database below apply to throwing cases as well.
        try {
            out = await(saveBatch(st));
        } catch (const std::exception &) {
            error = vx::describeError(std::current_exception());
        }
        EXPECT_EQ(error.has_value(), c.throws);
        // For a refused batch the message carries the body of the reply word for word. For the
        // other throwing cases the wording is left open.
        if (c.status == 400 && c.throws) {
            EXPECT_EQ(error.value_or(""),
                QString("Exception: Failed to save changes: ") + QString::fromUtf8(c.reply));
        }
        if (!c.throws) {
            EXPECT_EQ(out.kept, c.kept.size());
            EXPECT_EQ(out.nothingConfirmed(), c.kept == all);
            if (!out.nothingConfirmed())
                EXPECT_EQ(out.successText(), c.text);
        }
        // Joined in the same order as kept, so the comparison also covers the order inside the
        // change sets.
        QStringList left = st.modifiedRecords.uids() + st.newRecords.uids();
        EXPECT_EQ(left, c.kept);
        QStringList storedUids;
        // m1 is in the table before the save, so its presence proves nothing; it counts only once
        // its HoTro is 2. The additions count as soon as they exist.
        for (const QVariantMap &row : stored("HoTro = 2 OR UID <> 'm1'"))
            storedUids << row.value("UID").toString();
        // The rule under test: after a save each record is either stored locally or still in the
        // change set, not both and not neither. The expected rows are therefore what kept leaves
        // out.
        QStringList expected;
        for (const QString &uid : all)
            if (!c.kept.contains(uid))
                expected << uid;
        EXPECT_EQ(storedUids, expected);
    }
}

TEST_F(WritesTest, BatchTimeOutKeepsTheChangeSet)
{
    TimesheetState st(Screen::Worker);
    fill(st);
    // Lowered before the save starts, so that this request runs under the short limit.
    timesheetWriteLimit() = std::chrono::milliseconds(300);
    // Answered only long after the 300 ms limit, however slow the machine.
    backend.on("POST", "/chamcongbatch",
        Reply::json(R"({"updated":1,"added":2})").heldBy(ReplyGate::late()));
    EXPECT_THROW(await(saveBatch(st)), vx::NetworkError);
    // An unanswered batch may or may not have been carried out, so nothing is taken as saved: one
    // update and two additions remain, and the single stored row is the one fill() inserted.
    EXPECT_EQ(st.unsavedCount(), 3);
    EXPECT_EQ(stored().size(), 1);
}

// ---------------------------------------------------------------- per record

TEST_F(WritesTest, RecordByRecordStopsAndARetrySendsOnlyTheRest)
{
    // Three updates and one addition, with the second update refused. The save has to stop there,
    // keep what it finished and leave the rest for a second call.
    TimesheetState st(Screen::Worker);
    st.username = "giamsat1";
    for (const char *uid : { "a1", "a2", "a3" }) {
        const QVariantMap r = tsRow(uid, "P", "CN1", "2024-11-12");
        put(r);
        WorkingRecord w = rec(r);
        w.set(Col::NgoaiGioThuong, "1.5");
        st.modifiedRecords.put(w);
    }
    // The slash in this UID shows that an addition can be sent and stored under it like any other.
    WorkingRecord fresh = rec(tsRow("n/1", "P", "CN2", "2024-11-13"));
    st.newRecords.put(fresh);
    // Atomic because the backend's handler reads it while the test changes it between the two
    // saves.
    std::atomic<bool> refuse { true };
    backend.on("PUT", "/chamcongsua/.*", [&](const RecordedRequest &req) {
        if (req.path == "/chamcongsua/a2" && refuse)
            return Reply::text("boom", 500);
        return Reply::json("{}");
    });
    try {
        await(saveRecordByRecord(st));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &) {
        EXPECT_EQ(vx::describeError(std::current_exception()), "Exception: Failed to update: boom");
    }
    // a1 left the change set as soon as its own request succeeded. a2 failed and a3 was not tried,
    // so both remain, and the addition waits behind them.
    EXPECT_EQ(st.modifiedRecords.uids(), (QStringList { "a2", "a3" }));
    EXPECT_EQ(st.newRecords.size(), 1);
    // Overtime keeps its fraction in the local row, unlike the part time of a newly added row.
    EXPECT_EQ(stored("UID = 'a1'").value(0).value("NgoaiGioThuong").toDouble(), 1.5);
    const auto first = backend.requestsTo("/chamcongsua/.*");
    // Two requests, for a1 and a2: the failure ended the loop before a3. The body starts at Ngay
    // because the UID travels in the path.
    ASSERT_EQ(first.size(), 2);
    EXPECT_TRUE(first[0].body.startsWith(R"({"Ngay":"2024-11-12T00:00:00.000","Gio")"))
        << first[0].body.toStdString();

    refuse = false;
    backend.clearRequests();
    await(saveRecordByRecord(st));
    QStringList targets;
    for (const auto &r : backend.requests())
        targets << r.method + ' ' + r.target;
    // The retry starts with the record that failed and sends additions after updates. a1 must not
    // appear again.
    EXPECT_EQ(targets,
        (QStringList { "PUT /chamcongsua/a2", "PUT /chamcongsua/a3", "POST /chamconggui" }));
    EXPECT_TRUE(st.modifiedRecords.isEmpty());
    EXPECT_TRUE(st.newRecords.isEmpty());
    EXPECT_EQ(stored("UID = 'n/1'").size(), 1);

    // A path segment holds the whole UID, and an empty one is never sent.
    backend.clearRequests();
    // The target is compared in its encoded form. Without the encoding, the slash in "a/b c" would
    // split the UID into two path segments and address something else.
    await(putTimesheetRecord(vx::RunningWrite(), "a/b c", "{}", std::chrono::milliseconds(5000)));
    EXPECT_EQ(backend.requests().value(0).target, "/chamcongsua/a%2Fb%20c");
    // A UID of nothing but a blank counts as empty. It is refused before any request goes out, so
    // the count stays at the one PUT above.
    EXPECT_THROW(
        await(deleteTimesheetRecord(vx::RunningWrite(), " ", std::chrono::milliseconds(5000))),
        vx::Error);
    EXPECT_EQ(backend.count(), 1);
}

TEST_F(WritesTest, FailedBatchFallsBackToRecordByRecordOnYes)
{
    signIn();
    put(tsRow("m1", "P", "CN1", "2024-11-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    // CN1 has a stored row for day 12, so this becomes an update of m1. CN2 has no row for day 13,
    // so the next line creates a new record.
    screen->state().updateAttendance("CN1", 12, "HoTro", QStringLiteral("1"));
    screen->state().updateAttendance("CN2", 13, "CongThuongChu", QStringLiteral("X"));
    ASSERT_EQ(screen->state().unsavedCount(), 2);
    backend.on("POST", "/chamcongbatch", Reply::text("down", 503));
    // Opening the screen may already have sent requests; they are dropped so that the list below
    // holds the save alone.
    backend.clearRequests();
    // Started without waiting, since the save pauses at its question and the test itself has to
    // press the answer.
    vx::detach(screen->saveChanges());
    click("individualSaveQuestion", "answerYes");
    ASSERT_TRUE(
        waitUntil([&] { return !screen->isSaving() && !screen->state().hasUnsavedChanges(); }));
    QStringList sent;
    for (const auto &r : backend.requests())
        sent << r.method + ' ' + r.path;
    // After the failed batch the same records go out singly, the update before the addition.
    EXPECT_EQ(
        sent, (QStringList { "POST /chamcongbatch", "PUT /chamcongsua/m1", "POST /chamconggui" }));
    EXPECT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Đã lưu thay đổi thành công"; }));
    EXPECT_EQ(stored().size(), 2);
}

// ---------------------------------------------------------------- copy

TEST_F(WritesTest, CopyFromTheLastDayOfLastMonth)
{
    // The first of December, so that yesterday lies in another month and the source day cannot be
    // found by taking one from the day number.
    const QDateTime now(QDate(2024, 12, 1), QTime(7, 5, 9));
    QVariantMap cn1 = tsRow("y1", "P", "CN1", "2024-11-30", "X", "1");
    cn1.insert("PartTime", 2.5);
    // CN2's source row lacks both the code and the overtime. The copy has to fill them in, as "Ro"
    // and "0" in the request below.
    QVariantMap cn2 = tsRow("y2", "P", "CN2", "2024-11-30", QVariant(), "0.5");
    cn2.insert("NgoaiGioThuong", QVariant());
    cn2.insert("PartTime", 2.5);
    put(cn1);
    put(cn2);
    // Three rows that steer the choice: y3 belongs to another department, t1 is today's row for
    // CN1 and turns that copy into an update, and o1 has the same day number but lies a month too
    // early.
    put(tsRow("y3", "Q", "CN3", "2024-11-30"));
    put(tsRow("t1", "P", "CN1", "2024-12-01", "Ro", ""));
    put(tsRow("o1", "P", "CN9", "2024-10-30"));

    // The selected month must be the month of today, not of the source day: November is refused on
    // 1 December although yesterday was in it, and no request is sent.
    const CopyOutcome wrong = await(copyFromYesterday(Screen::Worker, "P", "2024-11", "gs", now));
    EXPECT_EQ(wrong.kind, CopyOutcome::WrongMonth);
    EXPECT_EQ(backend.count(), 0);

    const CopyOutcome out = await(copyFromYesterday(Screen::Worker, "P", "2024-12", "gs", now));
    EXPECT_EQ(out.kind, CopyOutcome::Done);
    EXPECT_EQ(out.updated, 1);
    EXPECT_EQ(out.added, 1);
    const auto puts = backend.requestsTo("/chamcongsua/.*");
    ASSERT_EQ(puts.size(), 1);
    EXPECT_EQ(puts[0].path, "/chamcongsua/t1");
    // The change record holds exactly these five: today's day value stays.
    EXPECT_EQ(puts[0].body,
        R"({"Gio":"07:05:09","NguoiDung":"gs","CongThuongChu":"X","NgoaiGioThuong":"0","PartTime":"2.5"})");
    const auto posts = backend.requestsTo("/chamconggui");
    ASSERT_EQ(posts.size(), 1);
    const QJsonObject created = QJsonDocument::fromJson(posts[0].body).object();
    EXPECT_EQ(created.value("Ngay").toString(), "2024-12-01");
    EXPECT_EQ(created.value("CongThuongChu").toString(), "Ro");
    EXPECT_EQ(created.value("NgoaiGioThuong").toString(), "0");
    EXPECT_EQ(created.value("PartTime").toString(), "2.5");
    // A created row takes over yesterday's day value, while the update above leaves today's
    // untouched. That is why t1 still has an empty PhanLoai below although its source has "1".
    EXPECT_EQ(created.value("PhanLoai").toString(), "0.5");
    EXPECT_TRUE(posts[0].body.startsWith(R"({"UID":")"));
    const auto today = stored("Ngay LIKE '2024-12-01%'");
    ASSERT_EQ(today.size(), 2);
    const QVariantMap updated = stored("UID = 't1'").value(0);
    // The same 2.5 ends up differently in the two local rows: the update stores it as sent, while
    // the added row reads part time as a whole number and gets 0.
    EXPECT_EQ(updated.value("PartTime").toString(), "2.5");
    EXPECT_EQ(updated.value("PhanLoai").toString(), "");
    const QVariantMap added = stored("Ngay LIKE '2024-12-01%' AND MaNV = 'CN2'").value(0);
    EXPECT_EQ(added.value("PartTime").toLongLong(), 0);
    EXPECT_EQ(added.value("Gio"), "07:05:09");
    EXPECT_EQ(added.value("MaBP"), "P");
    EXPECT_EQ(added.value("PhanLoai"), "0.5");

    // The administrators' copy leaves part time alone.
    backend.clearRequests();
    // Removes the row the first copy added, so the second copy again has one worker to update and
    // one to add.
    await(DBHelper::instance().rawQuery(
        "DELETE FROM chamcongcn WHERE Ngay LIKE '2024-12-01%' AND MaNV = 'CN2'"));
    await(copyFromYesterday(Screen::Admin, "P", "2024-12", "gs", now));
    EXPECT_FALSE(backend.requestsTo("/chamcongsua/.*").value(0).body.contains("PartTime"));
    EXPECT_EQ(QJsonDocument::fromJson(backend.requestsTo("/chamconggui").value(0).body)
                  .object()
                  .value("PartTime")
                  .toString(),
        "0");

    // Department R has no row for yesterday, so there is nothing to copy. The outcome names the
    // day it looked for, 30.
    const CopyOutcome none = await(copyFromYesterday(Screen::Worker, "R", "2024-12", "gs", now));
    EXPECT_EQ(none.kind, CopyOutcome::NoSource);
    EXPECT_EQ(none.yesterdayDay, "30");
}

// ---------------------------------------------------------------- workers

// A double click on "add earlier workers" sends each worker once, and the
// write buttons stay held until the last one is sent.
TEST_F(WritesTest, ADoubleClickAddsEarlierWorkersOnce)
{
    signIn();
    // CN2 is already present this month, so it is not an earlier worker. CN3 and CN1 appear in
    // October and September only and are the two to be added.
    put(tsRow("c", "P", "CN2", "2024-11-12"));
    put(tsRow("a", "P", "CN3", "2024-10-12"));
    put(tsRow("b", "P", "CN1", "2024-09-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    auto *button = screen->findChild<QPushButton *>("addPrevious");
    ASSERT_TRUE(button);
    auto *save = screen->findChild<QPushButton *>("saveChanges");
    vx::test::doubleClick(button);
    // Checked straight after the double click, while the first press is still at work: a disabled
    // button is what keeps the second press from starting another round.
    EXPECT_FALSE(button->isEnabled());
    if (save)
        EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Đã thêm 2 nhân viên từ dữ liệu trước"; }));
    ASSERT_TRUE(waitUntil([&] { return button->isEnabled(); }));
    EXPECT_EQ(backend.requestsTo("/chamconggui").size(), 2);
}

TEST_F(WritesTest, AddingNewAndEarlierWorkers)
{
    signIn();
    put(tsRow("c", "P", "CN2", "2024-11-12"));
    put(tsRow("a", "P", "CN3", "2024-10-12"));
    put(tsRow("b", "P", "CN1", "2024-09-12"));
    // A worker of another department, who must not be offered to P.
    put(tsRow("q", "Q", "CN0", "2024-09-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    await(screen->addPreviousEmployees());
    const auto posts = backend.requestsTo("/chamconggui");
    ASSERT_EQ(posts.size(), 2);
    QStringList codes;
    for (const auto &p : posts) {
        const QJsonObject o = QJsonDocument::fromJson(p.body).object();
        codes << o.value("MaNV").toString();
        EXPECT_EQ(o.value("CongThuongChu").toString(), "Ro");
        EXPECT_EQ(o.value("Ngay").toString(), "2024-11-13");
    }
    // Sent sorted by code, not by how recently they worked: CN1 from September comes before CN3
    // from October. Both get a row for today with the code "Ro".
    EXPECT_EQ(codes, (QStringList { "CN1", "CN3" }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã thêm 2 nhân viên từ dữ liệu trước");
    EXPECT_EQ(screen->state().uniqueEmployees().size(), 3);

    // A new code is sent in capitals.
    backend.clearRequests();
    // Not awaited, because the call waits for the dialog that the test fills in below.
    vx::detach(screen->addNewEmployee());
    QWidget *dialog = dialogNamed("addEmployeeDialog");
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton *>("addConfirm")->click(); // empty: stays open
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->findChild<QLineEdit *>("employeeCode"), "cn7a");
    EXPECT_EQ(dialog->findChild<QLineEdit *>("employeeCode")->text(), "CN7A");
    dialog->findChild<QPushButton *>("addConfirm")->click();
    ASSERT_TRUE(
        waitUntil([&] { return nav->lastSnackBarText() == "Đã thêm nhân viên mới thành công"; }));
    const QJsonObject added
        = QJsonDocument::fromJson(backend.requestsTo("/chamconggui").value(0).body).object();
    EXPECT_EQ(added.value("MaNV").toString(), "CN7A");
    // A worker typed in by hand starts with an empty code, unlike the earlier workers, who start
    // with "Ro".
    EXPECT_EQ(added.value("CongThuongChu").toString(), "");
    EXPECT_EQ(stored("MaNV = 'CN7A'").size(), 1);
}

TEST_F(WritesTest, RemovalIsRefusedWhileDaysAreCounted)
{
    signIn();
    put(tsRow("a", "P", "CN1", "2024-11-11", "X", "0.5"));
    put(tsRow("b", "P", "CN1", "2024-11-12", "", "abc"));
    put(tsRow("c", "P", "CN1", "2024-11-10", "3X/4", "0.75"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    // 0.5 + 0.75 = 1.25. The text "abc" does not read as a number and adds 0, and the code beside
    // a value does not change the sum.
    EXPECT_DOUBLE_EQ(dayValueSum(screen->state(), "CN1"), 1.25);
    vx::detach(screen->deleteEmployee());
    QWidget *chooser = dialogNamed("deleteChooser");
    ASSERT_NE(chooser, nullptr);
    auto *list = chooser->findChild<QListView *>("deleteList");
    ASSERT_EQ(list->model()->rowCount(), 1);
    // An entry has more than one line of text; the worker's code is the first.
    EXPECT_EQ(list->model()->index(0, 0).data().toString().section('\n', 0, 0), "CN1");
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    // Item views take mouse input on their viewport, and the entry has a position to click only
    // once the list is visible, hence the wait before.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
        list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(waitUntil([&] { return !nav->lastSnackBarText().isEmpty(); }));
    // 1.25 is shown with one decimal and rounded up at the half, to 1.3. Rounding half to even
    // would give 1.2.
    EXPECT_EQ(nav->lastSnackBarText(),
        "Không thể xoá nhân viên CN1 vì có PhanLoai > 0 (1.3). Vui lòng liên hệ Admin.");
    EXPECT_EQ(backend.requestsTo("/chamcongxoa/.*").size(), 0);
}

TEST_F(WritesTest, TheRemovalChooserHoldsTheSameWidgetsForFiveOrFiveHundredWorkers)
{
    signIn();
    // Opens a fresh screen for the given number of workers and counts the widgets inside the
    // chooser. The UID contains the number of workers, so the rows of the two runs do not clash,
    // and the first five codes repeat, so the second run has 500 workers, not 505.
    const auto widgetsFor = [&](int workers) {
        for (int i = 0; i < workers; ++i)
            put(tsRow(QString("w%1-%2").arg(workers).arg(i), "P", QString("CN%1").arg(i, 3, 10, QChar('0')),
                "2024-11-11", "Ro", "0"));
        auto *screen = open(new ProjectWorker(QStringLiteral("P")));
        vx::detach(screen->deleteEmployee());
        QWidget *chooser = dialogNamed("deleteChooser");
        EXPECT_NE(chooser, nullptr);
        if (!chooser)
            return qsizetype(-1);
        // The list must know every worker through its model, down to the last one, so an equal
        // widget count cannot come from leaving workers out.
        auto *list = chooser->findChild<QListView *>("deleteList");
        EXPECT_EQ(list->model()->rowCount(), workers);
        EXPECT_EQ(list->model()->index(workers - 1, 0).data().toString().section('\n', 0, 0),
            QString("CN%1").arg(workers - 1, 3, 10, QChar('0')));
        const qsizetype count = chooser->findChildren<QWidget *>().size();
        chooser->findChild<QPushButton *>("deleteChooserCancel")->click();
        EXPECT_TRUE(waitUntil([&] { return !chooser->isVisible(); }));
        // The navigator is taken down here so that the next run opens its own. nav turns null with
        // the delete.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        return count;
    };
    const qsizetype few = widgetsFor(5);
    // The chooser draws its entries from a model. If it built widgets per worker, the larger run
    // would count more.
    EXPECT_EQ(widgetsFor(500), few);
}

TEST_F(WritesTest, RemovalDeletesWhatTheBackendDeleted)
{
    TimesheetState st(Screen::Worker);
    st.username = "giamsat1";
    QList<WorkingRecord> rows;
    for (int i = 1; i <= 5; ++i) {
        const QVariantMap r
            = tsRow(QString("d%1").arg(i), "P", "CN1", QString("2024-11-0%1").arg(i), "", "");
        put(r);
        rows << rec(r);
    }
    rows << rec(tsRow("keep", "P", "CN2", "2024-11-01"));
    put(tsRow("keep", "P", "CN2", "2024-11-01"));
    st.attendanceRecords = RecordList(rows);
    // The first and the last row also have pending changes, one on each side of the refusal at d3.
    st.modifiedRecords.put(rows[0]);
    st.modifiedRecords.put(rows[4]);
    backend.on("DELETE", "/chamcongxoa/.*", [](const RecordedRequest &req) {
        return req.path == "/chamcongxoa/d3" ? Reply::text("no", 500) : Reply::json("{}");
    });
    try {
        await(deleteWorkerRecords(st, "CN1"));
        ADD_FAILURE() << "no failure";
    } catch (const std::exception &) {
        EXPECT_EQ(vx::describeError(std::current_exception()),
            "Exception: Failed to delete record from server");
    }
    // d1 and d2 are deleted, d3 is refused and the loop stops, so d4 and d5 are not tried. Three
    // of CN1's rows stay in the database, and four records in memory: d3, d4, d5 and the other
    // worker's.
    EXPECT_EQ(backend.requestsTo("/chamcongxoa/.*").size(), 3);
    EXPECT_EQ(stored("MaNV = 'CN1'").size(), 3);
    EXPECT_EQ(st.attendanceRecords.size(), 4);
    // The pending change of d1 went together with its row, since saving it later would address a
    // deleted record. d5 still exists and keeps its change.
    EXPECT_EQ(st.modifiedRecords.uids(), QStringList { "d5" });

    // Then all goes; a row never saved is dropped without a request.
    backend.on("DELETE", "/chamcongxoa/.*", Reply::json("{}"));
    backend.clearRequests();
    // Present in memory and among the new records, but not on the backend, so there is nothing to
    // ask the backend to delete.
    WorkingRecord unsaved = rec(tsRow("new", "P", "CN1", "2024-11-09", "", ""));
    st.attendanceRecords.append(unsaved);
    st.newRecords.put(unsaved);
    await(deleteWorkerRecords(st, "CN1"));
    QStringList paths;
    for (const auto &r : backend.requests())
        paths << r.path;
    EXPECT_EQ(paths, (QStringList { "/chamcongxoa/d3", "/chamcongxoa/d4", "/chamcongxoa/d5" }));
    EXPECT_TRUE(stored("MaNV = 'CN1'").isEmpty());
    EXPECT_EQ(stored().size(), 1);
    EXPECT_FALSE(st.hasUnsavedChanges());
    EXPECT_EQ(st.attendanceRecords.size(), 1);
}

// ---------------------------------------------------------------- the rule after a wait

TEST_F(WritesTest, PartlyConfirmedBatchRetriesOnlyWhatWasNotConfirmed)
{
    signIn();
    put(tsRow("m1", "P", "CN1", "2024-11-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    TimesheetState &st = screen->state();
    st.updateAttendance("CN1", 12, "HoTro", QStringLiteral("1"));
    st.updateAttendance("CN2", 13, "CongThuongChu", QStringLiteral("X"));
    st.updateAttendance("CN3", 13, "CongThuongChu", QStringLiteral("X"));
    // The UIDs of new records are made when the cell is changed, so they are read back here to let
    // the reply name one of them.
    const QStringList added = st.newRecords.uids();
    ASSERT_EQ(added.size(), 2);
    backend.on("POST", "/chamcongbatch",
        Reply::json(QString(R"({"updated":1,"added":1,"errors":[{"UID":"%1"}]})")
                        .arg(added[1])
                        .toUtf8()));
    backend.clearRequests();
    vx::detach(screen->saveChanges());
    QWidget *question = dialogNamed("individualSaveQuestion");
    ASSERT_NE(question, nullptr);
    // The message and its colour are checked while the question is still open: a partial save
    // reports what it stored before it asks about the rest.
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu 2 thay đổi thành công (1 lỗi)");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(st.newRecords.uids(), QStringList { added[1] });
    // What the batch confirmed is already in the database before the question is answered; only
    // the record named in the error is absent.
    EXPECT_EQ(stored(QString("UID = '%1'").arg(added[0])).size(), 1);
    EXPECT_EQ(stored("UID = 'm1'").value(0).value("HoTro").toString(), "1");
    EXPECT_TRUE(stored(QString("UID = '%1'").arg(added[1])).isEmpty());

    question->findChild<QPushButton *>("answerYes")->click();
    ASSERT_TRUE(
        waitUntil([&] { return !screen->isSaving() && !screen->state().hasUnsavedChanges(); }));
    QStringList sent;
    for (const auto &r : backend.requests())
        sent << r.method + ' ' + r.path;
    // Answering yes sends the one unconfirmed addition. Sending m1 or the first addition again
    // would repeat work the backend has already confirmed.
    EXPECT_EQ(sent, (QStringList { "POST /chamcongbatch", "POST /chamconggui" }));
    EXPECT_TRUE(backend.requestsTo("/chamconggui").value(0).body.contains(added[1].toUtf8()));
    EXPECT_EQ(stored(QString("UID = '%1'").arg(added[1])).size(), 1);

    // A reply that confirms nothing is no success.
    st.updateAttendance("CN1", 13, "HoTro", QStringLiteral("2"));
    backend.on("POST", "/chamcongbatch", Reply::json(R"({"updated":0,"added":0})"));
    vx::detach(screen->saveChanges());
    question = dialogNamed("individualSaveQuestion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi lưu: Exception: the server confirmed none of the 1 changes");
    question->findChild<QPushButton *>("answerNo")->click();
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    // Answering no gives nothing up: the change stays in the change set for a later save.
    EXPECT_EQ(st.unsavedCount(), 1);
}

TEST_F(WritesTest, WritesFinishTheirLocalStepsWhenTheScreenCloses)
{
    signIn();
    put(tsRow("m1", "P", "CN1", "2024-11-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("P")));
    screen->state().updateAttendance("CN1", 12, "HoTro", QStringLiteral("1"));
    std::atomic<bool> release { false };
    // Holds the reply until the test releases it, so the screen can be closed in the middle of the
    // request. The loop ends by itself after 3000 steps of 10 ms, about 30 seconds, so a failing
    // test does not block the backend for good.
    backend.on("POST", "/chamcongbatch", [&release](const RecordedRequest &) {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::json(R"({"updated":1,"added":0})");
    });
    QPointer<ProjectWorker> watched(screen);
    vx::detach(screen->saveChanges());
    // Closing must happen after the request has arrived, otherwise the test would cover a save
    // that had not started writing.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongbatch").size() == 1; }));
    ASSERT_NE(dialogNamed("savingDialog"), nullptr);
    nav->close(nav->routeOf(screen));
    ASSERT_TRUE(waitUntil([&] {
        // Objects released with deleteLater() are not always removed while a nested wait processes
        // events, so their deletion is delivered explicitly until the screen is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
    release = true;
    // The backend has carried out the change, so the local row has to follow although no screen is
    // left, and the saving dialog must still be closed.
    EXPECT_TRUE(waitUntil(
        [&] { return stored("UID = 'm1'").value(0).value("HoTro").toString() == "1"; }));
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));

    // A removal goes on deleting locally what the backend deleted.
    TimesheetState st(Screen::Worker);
    QList<WorkingRecord> rows;
    for (const char *uid : { "d1", "d2" }) {
        const QVariantMap r = tsRow(uid, "P", "CN9", "2024-11-05", "", "");
        put(r);
        rows << rec(r);
    }
    st.attendanceRecords = RecordList(rows);
    release = false;
    backend.on("DELETE", "/chamcongxoa/.*", [&release](const RecordedRequest &) {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::json("{}");
    });
    // Plays the part of the screen: the removal is told about this object, which is then deleted
    // while the first request is held.
    auto *owner = new QObject;
    bool finished = false;
    // The coroutine receives pointers as parameters, which are copied into its frame, and captures
    // nothing. What they point to has to live until finished is set.
    auto run = [](TimesheetState *state, QObject *o, bool *done) -> QCoro::Task<> {
        co_await deleteWorkerRecords(*state, QStringLiteral("CN9"), o);
        *done = true;
    };
    vx::detach(run(&st, owner, &finished));
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongxoa/.*").size() == 1; }));
    delete owner;
    release = true;
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    // The second request is sent after the owner is gone, and both rows leave the database, so
    // backend and local table agree.
    EXPECT_EQ(backend.requestsTo("/chamcongxoa/.*").size(), 2);
    EXPECT_TRUE(stored("MaNV = 'CN9'").isEmpty());
    EXPECT_EQ(st.attendanceRecords.size(), 2); // the state went with its screen
}

// A change typed while a save runs lights nothing up: "Lưu" stays disabled
// until the save has ended (a press would do nothing), then it is enabled
// for what is left unsaved, and a press through the window sends that.
TEST_F(WritesTest, ChangesTypedDuringASaveKeepLuuHeldUntilItEnds)
{
    signIn();
    // Replaces the fixture's project list before the screen opens, since the screen picks its
    // department while opening.
    backend.on("GET", "/projectgs/.*", Reply::json(R"(["QLDV"])"));
    put(tsRow("q1", "QLDV", "CN1", "2024-11-13"));
    put(tsRow("q2", "QLDV", "CN2", "2024-11-13"));
    auto *screen = open(new ProjectWorker2(QStringLiteral("QLDV")));
    ASSERT_EQ(screen->state().selectedDepartment, "QLDV");
    TimesheetGridModel *model = screen->gridViews().value(0)->gridModel();
    // Looks the cell up afresh on every use, so no index is kept across changes to the grid.
    const auto cellOf = [&](const char *maNV) {
        return model->index(model->rowOf(QString::fromLatin1(maNV), Col::CongThuongChu),
            model->columnOfDay(13));
    };
    QPushButton *save = screen->button("saveChanges");
    const auto press = [&] { vx::test::windowClick(save); };
    std::atomic<bool> release { false };
    // This screen saves record by record, so the update request is the one to hold, again for at
    // most about 30 seconds.
    backend.on("PUT", "/chamcongsua/.*", [&release](const RecordedRequest &) {
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::json("{}");
    });
    ASSERT_TRUE(model->setData(cellOf("CN1"), QStringLiteral("P")));
    ASSERT_TRUE(save->isEnabled());
    press();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongsua/.*").size() == 1; }));
    EXPECT_FALSE(save->isEnabled());

    ASSERT_TRUE(model->setData(cellOf("CN2"), QStringLiteral("P")));
    EXPECT_FALSE(save->isEnabled()) << "a press now would do nothing";
    // Pressed on purpose while the button is disabled. The press must neither start a second save
    // nor be remembered for later.
    press();
    release = true;
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Đã lưu thay đổi thành công"; }));
    QCoreApplication::processEvents();
    // CN2's change was typed after the save had begun, so it is not slipped into the running one:
    // one request, for CN1's row.
    EXPECT_EQ(backend.requestsTo("/chamcongsua/.*").size(), 1);
    EXPECT_EQ(stored("UID = 'q1'").value(0).value("CongThuongChu"), "P");

    ASSERT_TRUE(save->isEnabled()) << "CN2's change is left unsaved";
    press();
    // The count includes the first save, so the second entry belongs to this press and must name
    // q2.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongsua/.*").size() == 2; }));
    EXPECT_TRUE(backend.requestsTo("/chamcongsua/.*")[1].path.contains("q2"));
    EXPECT_TRUE(waitUntil([&] { return stored("UID = 'q2'").value(0).value("CongThuongChu") == "P"; }));
}
