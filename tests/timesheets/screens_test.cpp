// The four screens against a real database file and the fake backend.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <thread>

#include "core/detach.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "platform/linux/json_preferences.h"
#include "projects/payroll/projectworkerauto.h"
#include "projects/timesheets/projectworker.h"
#include "projects/timesheets/projectworker2.h"
#include "projects/timesheets/projectworkeradmin.h"
#include "projects/timesheets/projectworkerall.h"
#include "projects/timesheets/timesheet_grid.h"
#include "projects/timesheets/timesheet_store.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "ui/page_header.h"
#include "ui/search_pick_dialog.h"
#include "session/user_credentials.h"

using namespace vx::test;
using namespace vx::timesheets;
using vx::data::DBHelper;

namespace {

// One time-sheet row as the tests store it, with the numbers as numbers and a time part on the
// day. The code is a QVariant so that a test can store no code at all by passing a null one.
QVariantMap row(const QString &uid, const QString &bp, const QString &maNV, const QString &day,
    const QVariant &code = QStringLiteral("X"))
{
    return QVariantMap { { "UID", uid }, { "Ngay", QString(day + "T00:00:00.000") },
        { "Gio", "07:00:00" }, { "NguoiDung", "giamsat1" }, { "BoPhan", bp }, { "MaBP", bp },
        { "PhanLoai", "1.0" }, { "MaNV", maNV }, { "CongThuongChu", code }, { "NgoaiGioThuong", 0 },
        { "HoTro", 0 }, { "PartTime", 0 } };
}

// Runs real screens against a local fake backend under a stopped clock. A test prepares
// preferences and table rows first and then calls open(), because the screen reads them while it
// opens; replies set later with backend.on() serve the downloads the test starts itself.
class ScreensTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 11, 13), QTime(8, 30)));
        vx::Clock::setCurrent(clock);
        // The settings have to be in place before any screen is made: they send requests to the
        // fake backend and name the account the administrators' screen asks for.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" }, { "timesheet_admin_account", "qu an" } });
        backend.on("GET", "/projectgs/.*", Reply::json(R"(["Tòa B","Tòa A"])"));
    }
    void TearDown() override
    {
        // The root pointer is cleared before its navigator is deleted, and events run once more
        // before the connections and the clock are reset, so that work left over from a screen
        // still finds them.
        if (nav)
            vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        vx::Clock::setCurrent(nullptr);
        AppTest::TearDown();
    }
    void signIn(const QString &user = QStringLiteral("giamsat1"))
    {
        if (!user.isEmpty())
            prefs().setString("username", user);
        await(UserCredentials::instance());
    }
    // The last download was just now: no automatic resync.
    void freshSync() { prefs().setString("last_sync_time", "2024-11-13T08:00:00.000"); }
    static void put(const QVariantMap &r) { await(DBHelper::instance().insert("chamcongcn", r)); }
    static int rows()
    {
        const auto r = await(DBHelper::instance().rawQuery("SELECT COUNT(*) AS n FROM chamcongcn"));
        return r.first().value("n").toInt();
    }
    // Returns once the screen has opened or shows a failure, so a test of the failure text can use
    // it as well. A later call in the same test builds a new navigator and `nav` then follows that
    // one.
    template <class W> W *open(W *screen)
    {
        nav = new vx::Navigator(new QWidget);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        vx::Navigator::setRoot(nav);
        nav->push(screen);
        EXPECT_TRUE(
            waitUntil([&] { return screen->isOpened() || !screen->failureText().isEmpty(); }));
        QCoreApplication::processEvents();
        return screen;
    }
    void savePng(QWidget *w, const QString &name)
    {
        w->grab().save(QStringLiteral(VX_BINARY_DIR "/") + name + ".png");
    }

    FakeBackend backend;
    QPointer<vx::Navigator> nav;
    std::shared_ptr<FixedClock> clock;
};

} // namespace

TEST_F(ScreensTest, ProjectAndMonthListsAtOpening)
{
    // A name with spaces, accents and a slash: left as it is, the slash would split the path of
    // the request in two.
    signIn(QStringLiteral("giám sát/1"));
    freshSync();
    // Tòa C is not in the backend's list, so it can only come from the table. The months likewise
    // join those of the stored rows with the current one, newest first, which puts December before
    // the clock's November.
    put(row("c1", "Tòa C", "CN1", "2024-10-02"));
    put(row("a1", "Tòa A", "CN2", "2024-12-01"));
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    const TimesheetState &st = screen->state();
    EXPECT_EQ(st.departments, (QStringList { "Tòa A", "Tòa B", "Tòa C" }));
    // A later month comes first and is the one shown.
    EXPECT_EQ(st.months, (QStringList { "2024-12", "2024-11", "2024-10" }));
    EXPECT_EQ(st.selectedMonth, "2024-12");
    EXPECT_EQ(st.attendanceRecords.size(), 1);
    EXPECT_EQ(st.staffNames.value("CN2"), "???");
    const auto asked = backend.requestsTo("/projectgs/.*");
    ASSERT_EQ(asked.size(), 1);
    // The account name is one encoded path segment.
    EXPECT_EQ(asked[0].target, "/projectgs/gi%C3%A1m%20s%C3%A1t%2F1");
    EXPECT_EQ(asked[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(asked[0].header("Authorization").startsWith("Bearer "));
    // freshSync() put the last download at 08:00, and no limit lies between that and 08:30, so
    // none starts.
    EXPECT_TRUE(backend.requestsTo("/chamcongcn/.*").isEmpty());
    auto *month = screen->findChild<QComboBox *>("monthSelector");
    EXPECT_EQ(month->currentText(), "12/2024");
    auto *project = screen->findChild<vx::ui::SearchPickBox *>("projectSelector");
    EXPECT_EQ(project->text(), "Tòa A");
    auto *dialog = project->openDialog();
    dialog->searchField()->setText("tòa c");
    EXPECT_EQ(dialog->shownItems(), QStringList { "Tòa C" });
    dialog->reject();
}

TEST_F(ScreensTest, EmptyTableGivesTheCurrentMonthAlone)
{
    signIn();
    freshSync();
    // An unreadable project list is not an error for the screen: it opens with no projects.
    backend.on("GET", "/projectgs/.*", Reply::json("not json"));
    auto *screen = open(new ProjectWorkerAdmin(QStringLiteral("01/2022")));
    EXPECT_EQ(screen->state().months, QStringList { "2024-11" });
    EXPECT_TRUE(screen->state().departments.isEmpty());
    EXPECT_EQ(screen->state().selectedDepartment, "01/2022");
    EXPECT_EQ(backend.requestsTo("/projectgs/.*").value(0).target, "/projectgs/qu%20an");
    EXPECT_EQ(screen->tabBar()->count(), 9);
    // Qt takes a single & in a tab text as a shortcut mark; the doubled one is shown as one.
    EXPECT_EQ(screen->tabBar()->tabText(0), "Chữ && Giờ thường");
}

TEST_F(ScreensTest, DownloadReplacesTheTableOrKeepsIt)
{
    signIn();
    freshSync();
    put(row("old", "Tòa A", "CN1", "2024-11-13"));
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    // Four objects and then a string. One bad element must fail the whole download, with the old
    // row still there and the sync time unmoved, not replace the table by the four that could be
    // read.
    const QByteArray badFifth = R"([{"UID":"n1","MaNV":"CN1","Ngay":"2024-11-13T00:00:00.000"},
        {"UID":"n2"},{"UID":"n3"},{"UID":"n4"},"five"])";
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json(badFifth));
    await(screen->syncDataFromServer());
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ dữ liệu: "))
        << nav->lastSnackBarText().toStdString();
    EXPECT_FALSE(prefs().getString("last_sync_time") != QStringLiteral("2024-11-13T08:00:00.000"));

    // The body would be a valid empty list, so only the status keeps it from emptying the table.
    // With a good status the same body does empty it, further down.
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json("[]", 500));
    await(screen->syncDataFromServer());
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(nav->lastSnackBarText(),
        "Không thể đồng bộ dữ liệu: Exception: Failed to load data from server");

    // An unsaved change survives a download that empties the table.
    screen->state().updateAttendance("CN1", 13, "HoTro", QStringLiteral("1"));
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json("[]"));
    // Milliseconds are set as well, since the stored time has three digits for them: 5 is written
    // as .005.
    clock->set(QDateTime(QDate(2024, 11, 13), QTime(9, 15, 2, 5)));
    await(screen->syncDataFromServer());
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã đồng bộ dữ liệu từ máy chủ thành công");
    EXPECT_EQ(prefs().getString("last_sync_time"), "2024-11-13T09:15:02.005");
    EXPECT_EQ(screen->state().unsavedCount(), 1);
    EXPECT_FALSE(screen->isLoading());
}

// A reply that is no list of time-sheet rows, or a list without one row,
// keeps the table and the last sync time and shows the failure.
TEST_F(ScreensTest, AReplyThatIsNoListOrHoldsNoRowKeepsTheTableAndTheSyncTime)
{
    signIn();
    freshSync();
    put(row("old", "Tòa A", "CN1", "2024-11-13"));
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    // An empty list is accepted by the test above, but [{}] is not: a list with elements must hold
    // at least one row. The last two cases give only the start of the message.
    const struct {
        QByteArray reply;
        const char *message;
    } cases[] = {
        {"{}", "Không thể đồng bộ dữ liệu: Exception: Expected a JSON array"},
        {R"({"message": "x"})", "Không thể đồng bộ dữ liệu: Exception: Expected a JSON array"},
        {R"("text")", "Không thể đồng bộ dữ liệu: Exception: Expected a JSON array"},
        {"42", "Không thể đồng bộ dữ liệu: Exception: Expected a JSON array"},
        {"[{}]", "Không thể đồng bộ dữ liệu: "},
        {R"([{"message": "x"}])", "Không thể đồng bộ dữ liệu: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply.toStdString());
        backend.on("GET", "/chamcongcn/giamsat1", Reply::json(c.reply));
        // Puts a known text in place, so a message left from the case before cannot pass for this
        // one's.
        nav->showSnackBar("(before the run)");
        await(screen->syncDataFromServer());
        EXPECT_EQ(rows(), 1);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith(QString::fromUtf8(c.message)))
            << nav->lastSnackBarText().toStdString();
        EXPECT_EQ(prefs().getString("last_sync_time"), "2024-11-13T08:00:00.000");
        EXPECT_FALSE(screen->isLoading());
    }
}

TEST_F(ScreensTest, AdministratorsDownloadNeedsTheSourceAccount)
{
    signIn();
    freshSync();
    backend.on("GET", "/chamcongqldv/.*",
        Reply::json(
            R"([{"UID":"q1","MaNV":"CN7","BoPhan":"Tòa Q","Ngay":"2024-11-12T00:00:00.000"}])"));
    auto *screen = open(new ProjectWorkerAdmin(QStringLiteral("01/2022")));
    await(screen->syncDataFromServer());
    EXPECT_EQ(backend.requestsTo("/chamcongqldv/.*").value(0).target, "/chamcongqldv/qu%20an");
    EXPECT_EQ(rows(), 1);

    // The settings are replaced without the account while the screen is open. The download reads
    // them anew, so it stops with a message before any request goes out, and the row from the
    // first run stays.
    useSettings(QJsonObject {
        { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
    backend.clearRequests();
    await(screen->syncDataFromServer());
    EXPECT_EQ(nav->lastSnackBarText(), "Không thể đồng bộ dữ liệu: Không có tên tài khoản");
    EXPECT_TRUE(backend.requestsTo("/chamcongqldv/.*").isEmpty());
    EXPECT_EQ(rows(), 1);
}

TEST_F(ScreensTest, StaleRowsResyncHalfASecondAfterOpeningUnlessClosed)
{
    // freshSync() is left out, so no last download is known and one is due after opening.
    signIn();
    backend.on("GET", "/chamcongcn/giamsat1", Reply::json("[]"));
    // The navigator is built by hand, because open() would run the event loop until the screen is
    // ready, and the screen has to be closed before that.
    nav = new vx::Navigator(new QWidget);
    window().setCentralWidget(nav);
    window().show();
    vx::Navigator::setRoot(nav);
    // Closed before the event loop runs again, so well within 500 ms.
    nav->push(new ProjectWorker(QStringLiteral("Tòa A")));
    nav->pop();
    // Past the half second; observing only, a slow machine can only shorten
    // what it sees.
    QTest::qWait(1200);
    EXPECT_TRUE(backend.requestsTo("/chamcongcn/.*").isEmpty());

    auto *screen = new ProjectWorker(QStringLiteral("Tòa A"));
    nav->push(screen);
    EXPECT_TRUE(waitUntil([&] { return !backend.requestsTo("/chamcongcn/.*").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return screen->lastSyncTime().has_value(); }));
}

TEST_F(ScreensTest, TypingKeepsKeysAndCaret)
{
    signIn();
    freshSync();
    put(row("t1", "Tòa A", "CN1", "2024-11-13"));
    put(row("t2", "Tòa A", "CN2", "2024-11-12", "X+P"));
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    TimesheetGridView *view = screen->gridViews().value(0);
    ASSERT_TRUE(view);
    TimesheetGridModel *model = view->gridModel();
    const QModelIndex cell
        = model->index(model->rowOf("CN1", Col::NgoaiGioThuong), model->columnOfDay(13));
    ASSERT_TRUE(cell.flags() & Qt::ItemIsEditable);
    view->setCurrentIndex(cell);
    view->edit(cell);
    QCoreApplication::processEvents();
    QLineEdit *field = nullptr;
    // The view may hold more than one editor with this name; the visible one is the one just
    // opened.
    for (QLineEdit *e : view->findChildren<QLineEdit *>("numberEditor"))
        if (e->isVisible())
            field = e;
    ASSERT_TRUE(field);
    QApplication::setActiveWindow(&window());

    field->setFocus();
    QTest::keyClicks(field, "12");
    EXPECT_EQ(field->text(), "12");
    EXPECT_EQ(field->cursorPosition(), 2);
    // Each key reaches the state at once, without leaving the field, and the save button follows.
    EXPECT_EQ(screen->state().attendanceForDay({}, "CN1", 13, Col::NgoaiGioThuong), "12");
    EXPECT_TRUE(screen->button("saveChanges")->isEnabled());
    // The field and the state part here. The text stays 12,5 as typed, while the state takes it as
    // 12.5 and rounds it to 13. Writing 13 back into the field would disturb what is being typed.
    QTest::keyClicks(field, ",5");
    EXPECT_EQ(field->text(), "12,5");
    EXPECT_EQ(screen->state().attendanceForDay({}, "CN1", 13, Col::NgoaiGioThuong), "13");
    // Yesterday after 09:00 would be read-only; at 08:30 it is open.
    EXPECT_TRUE(
        model->index(model->rowOf("CN2", Col::CongThuongChu), model->columnOfDay(12)).flags()
        & Qt::ItemIsEditable);
    EXPECT_FALSE(model->index(0, model->columnOfDay(11)).flags() & Qt::ItemIsEditable);
    EXPECT_EQ(vx::ui::pageHeaderOf(screen)->background(), QColor(0x6A, 0x1B, 0x9A));
    EXPECT_EQ(screen->tabBar()->tabText(0), "Chữ && Giờ thường&& PT");
    savePng(screen, "timesheet_projectworker");

    // Other tabs: a kind grid of HoTro.
    screen->tabBar()->setCurrentIndex(1);
    // Tabs do not have models of their own: the one model changes its kind and lists one row for
    // each of the two workers.
    EXPECT_EQ(model->kind(), Col::HoTro);
    EXPECT_EQ(model->rowCount(), 2);

    screen->button("monthlySummary")->click();
    auto *summary = qobject_cast<ProjectWorkerAuto *>(nav->widgetOf(nav->topRoute()));
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->project(), "Tòa A");
    EXPECT_EQ(summary->username(), "giamsat1");
}

TEST_F(ScreensTest, ReducedScreenWithoutUserShowsTheError)
{
    signIn(QString());
    // open() returns here by the failure text, as the screen is not going to open. A missing user
    // name stops it before anything is requested, and the back button stays there so the page can
    // be left.
    auto *screen = open(new ProjectWorker2(QStringLiteral("QLDV")));
    EXPECT_EQ(screen->failureText(), "Error: Exception: No username found");
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(vx::ui::pageHeaderOf(screen)->backButton()->isVisibleTo(screen));
}

TEST_F(ScreensTest, ReducedScreenPicksQldvOrTheFirstProject)
{
    signIn();
    put(row("q1", "QLDV", "CN3", "2024-11-13"));
    auto *screen = open(new ProjectWorker2(QStringLiteral("QLDV")));
    EXPECT_EQ(screen->state().selectedDepartment, "QLDV");
    EXPECT_EQ(screen->tabBar()->count(), 10);
    EXPECT_TRUE(screen->isDataLoaded());
    // ProjectWorker2 keeps the row's own values.
    EXPECT_EQ(
        screen->state().attendanceRecords[0].at(Col::HoTro).metaType().id(), QMetaType::LongLong);
    // This screen downloads nothing at opening even though no last download is recorded.
    EXPECT_TRUE(backend.requestsTo("/chamcongcn/.*").isEmpty());
}

TEST_F(ScreensTest, AllProjectsShowOnlyProjectsWithRecentRows)
{
    signIn();
    put(row("a1", "Tòa A", "CN1", "2024-11-13"));
    put(row("a2", "Tòa A", "CN2", "2024-11-11"));
    put(row("a3", "Tòa A", "CN3", "2024-11-10")); // older than the day before yesterday
    put(row("b1", "Tòa B", "CN9", "2024-11-01"));
    auto *screen = open(new AllProjectsView);
    const TimesheetState &st = screen->state();
    // The 13th and the 11th count as recent, the 10th does not. Tòa B has only a row of the 1st
    // and therefore no entry at all.
    EXPECT_EQ(st.allProjectsData.keys(), QStringList { "Tòa A" });
    EXPECT_EQ(st.allProjectsData.value("Tòa A").size(), 2);
    ASSERT_EQ(screen->gridViews().size(), 1);
    TimesheetGridModel *model = screen->gridViews()[0]->gridModel();
    EXPECT_EQ(model->days(), (QList<int> { 13, 12, 11 }));
    // The project's strip, its header row, two workers' three rows, its divider.
    EXPECT_EQ(model->projects(), QStringList { "Tòa A" });
    EXPECT_EQ(model->rowCount(), 9);
    const QModelIndex cell
        = model->index(model->rowOf("Tòa A", "CN1", Col::CongThuongChu), model->columnOfDay(13));
    // Rows 0 and 1 are the strip and the header, so the first worker's code row is 2.
    ASSERT_EQ(cell.row(), 2);
    ASSERT_TRUE(model->setData(cell, QStringLiteral("P")));
    EXPECT_EQ(screen->findChild<QLabel *>("unsavedCount")->text(), "Có 1 thay đổi chưa lưu");
    EXPECT_TRUE(screen->button("helpSave")->isEnabled());
    savePng(screen, "timesheet_allprojects");

    // The help-text button saves as "❤️Lưu thay đổi" does.
    backend.on("POST", "/chamcongbatch", Reply::json(R"({"updated":1,"added":0})"));
    screen->button("helpSave")->click();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongbatch").size() == 1; }));
    EXPECT_TRUE(backend.requestsTo("/chamcongbatch")[0].body.startsWith(R"({"updates":[{"UID":"a1")"));
    ASSERT_TRUE(waitUntil([&] { return !screen->isSaving() && !screen->isLoading(); }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã lưu 1 thay đổi thành công");
    EXPECT_FALSE(st.hasUnsavedChanges());
    EXPECT_FALSE(screen->button("helpSave")->isEnabled());

    clock->set(QDateTime(QDate(2024, 12, 5), QTime(8, 0)));
    screen->selectMonth("2024-11"); // open into a new month: the whole month
    // Tòa B's row of 1 November counts now, which makes two projects.
    EXPECT_TRUE(waitUntil([&] { return st.allProjectsData.keys().size() == 2; }));
    EXPECT_FALSE(st.hasUnsavedChanges());
}

TEST_F(ScreensTest, AllProjectsAreOneGridWithoutAWidgetPerProject)
{
    signIn();
    // Adds `projects` projects numbered from `from`, two workers each with one row. Numbers are
    // padded to three digits so that order by name is order by number, and the rows go in as one
    // batch, 990 of them in the second call.
    const auto fill = [&](int projects, int from) {
        QList<vx::data::ColumnMap> rows;
        for (int p = from; p < from + projects; ++p)
            for (int w = 0; w < 2; ++w)
                rows << vx::data::ColumnMap::fromVariantMap(row(QString("r%1-%2").arg(p).arg(w),
                    QString("Dự án %1").arg(p, 3, 10, QChar('0')), QString("CN%1").arg(w), "2024-11-13"));
        await(DBHelper::instance().transactionalBatchInsert("chamcongcn", rows));
    };
    fill(5, 0);
    auto *screen = open(new AllProjectsView);
    // The widget count with five projects is the measure: with 500 it has to be the same, since
    // one grid shows them all and a project adds no widget.
    const qsizetype few = screen->findChildren<QWidget *>().size();
    auto *view = screen->gridViews().value(0);
    ASSERT_TRUE(view);
    TimesheetGridModel *model = view->gridModel();
    EXPECT_EQ(model->projects().size(), 5);
    savePng(screen, "timesheet_allprojects_five");

    fill(495, 5);
    screen = open(new AllProjectsView);
    view = screen->gridViews().value(0);
    model = view->gridModel();
    ASSERT_EQ(model->projects().size(), 500);
    EXPECT_EQ(screen->findChildren<QWidget *>().size(), few);
    // Strip, header and divider make 3 rows for each project, and two workers with three rows each
    // make 6: 500 * 9 = 4500.
    EXPECT_EQ(model->rowCount(), 500 * (3 + 2 * 3));

    // A cell of a later project writes to that project only.
    const int cellRow = model->rowOf("Dự án 123", "CN1", Col::NgoaiGioThuong);
    ASSERT_GT(cellRow, 0);
    EXPECT_EQ(model->index(cellRow, 0).data(TimesheetGridModel::ProjectRole), "Dự án 123");
    view->scrollTo(model->index(cellRow, model->columnOfDay(13)));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->setData(model->index(cellRow, model->columnOfDay(13)), QStringLiteral("2")));
    EXPECT_EQ(screen->state().attendanceForDay("Dự án 123", "CN1", 13, Col::NgoaiGioThuong), "2.0");
    // CN1 works in each project, so the project name alone tells the two cells apart.
    EXPECT_EQ(screen->state().attendanceForDay("Dự án 124", "CN1", 13, Col::NgoaiGioThuong), "0");
    EXPECT_EQ(screen->findChild<QLabel *>("unsavedCount")->text(), "Có 1 thay đổi chưa lưu");

    // Strips, headers and dividers take no click, no edit and no cursor:
    // the arrow keys step over them into the next project's rows.
    const int strip = model->stripRowOf("Dự án 124");
    ASSERT_GT(strip, 0);
    for (int r = strip - 1; r <= strip + 1; ++r)
        EXPECT_EQ(model->index(r, model->columnOfDay(13)).flags(), Qt::NoItemFlags) << r;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers); // no day-code pop-up on the way
    view->setFocus();
    // strip - 2 is the last worker row of project 123; one key press must pass three rows and land
    // on strip + 2, the first of project 124.
    view->setCurrentIndex(model->index(strip - 2, model->columnOfDay(13)));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), strip + 2);
    EXPECT_EQ(view->currentIndex().data(TimesheetGridModel::ProjectRole), "Dự án 124");
    QSignalSpy tapped(model, &TimesheetGridModel::nameTapped);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
        view->visualRect(model->index(strip, 0)).center());
    EXPECT_EQ(tapped.count(), 0);

    // The other tabs keep the sections: one row per worker.
    screen->selectTab(1);
    EXPECT_EQ(model->rowCount(), 500 * (3 + 2));
    EXPECT_EQ(screen->findChildren<QWidget *>().size(), few);
    savePng(screen, "timesheet_allprojects_many");
}

// The opening reads all projects together; the old reads, one project at a
// time, are the oracle for its rows, their order, names and fallbacks.
TEST_F(ScreensTest, AllProjectsLoadGivesWhatEachProjectsOwnReadGave)
{
    signIn();
    const auto staff = [](const QString &uid, const QString &maNV, const QString &name) {
        await(DBHelper::instance().insert("staffbio",
            QVariantMap { { "UID", uid }, { "MaNV", maNV }, { "Ho_ten", name } }));
    };
    // Tòa A: CN1 twice on one day (a tie; "a9" stored first), CN2 with a
    // row missing its hours, CN3 only before the recent days.
    put(row("a9", "Tòa A", "CN1", "2024-11-13", "X"));
    put(row("a1", "Tòa A", "CN1", "2024-11-13", "P"));
    put(row("a2", "Tòa A", "CN2", "2024-11-11"));
    // A null code and three columns taken out: what the load puts in their place is compared with
    // the oracle and, for Gio and MaBP, checked by value below.
    QVariantMap bare = row("a3", "Tòa A", "CN2", "2024-11-12", QVariant());
    bare.remove("Gio");
    bare.remove("MaBP");
    bare.remove("HoTro");
    put(bare);
    put(row("a4", "Tòa A", "CN3", "2024-11-01"));
    // Tòa B: CN1 works here too; CN4 has no staff row.
    put(row("b1", "Tòa B", "CN4", "2024-11-12"));
    put(row("b2", "Tòa B", "CN1", "2024-11-13"));
    // A project without a name, one with a worker without a code, and one
    // with no recent rows at all.
    put(row("e1", "", "CN2", "2024-11-13"));
    put(row("n1", "Tòa N", "", "2024-11-13"));
    put(row("c1", "Tòa C", "CN5", "2024-11-02"));
    staff("s1", "CN1", "Tên cũ");
    staff("s2", "CN2", "Trần Văn Hai");
    staff("s3", "CN1", "Nguyễn Thị Một"); // the last of a code's rows wins
    staff("s5", "CN5", "Lê Năm");
    staff("s6", "", "Không mã");

    // Compares the loaded state with single reads for each project. `recent` says which read is
    // the right one: the recent days while the current month is shown, the whole month otherwise.
    // It checks the state as it is, so the load has to be finished first.
    const auto expectOracle = [&](const TimesheetState &st, bool recent) {
        const QStringList dates = st.recentDates();
        EXPECT_EQ(dates.isEmpty(), !recent);
        // Stands for the clock's time in rows without Gio. It is fixed, so the clock may change
        // its date in this test but not its time of day.
        const QString now = QStringLiteral("08:30:00");
        QStringList withRows;
        for (const QString &dept : st.departments) {
            const QList<QVariantMap> rows = recent
                ? await(recentRows(dept, dates))
                : await(wholeMonthRowsNewestFirst(dept, *st.selectedMonth));
            if (rows.isEmpty()) {
                EXPECT_FALSE(st.allProjectsData.contains(dept)) << qPrintable(dept);
                continue;
            }
            withRows << dept;
            const QList<WorkingRecord> got = st.allProjectsData.value(dept).rows();
            ASSERT_EQ(got.size(), rows.size()) << qPrintable(dept);
            QStringList codes;
            for (int i = 0; i < rows.size(); ++i) {
                const WorkingRecord want = workingRecordFromRow(rows[i], dept, st.username, QString(), now);
                EXPECT_EQ(got[i].toMap(), want.toMap()) << qPrintable(dept) << " row " << i;
                if (!codes.contains(want.maNV()))
                    codes << want.maNV();
            }
            // A later entry replaces an earlier one with the same code, so the last staff row
            // decides the name.
            QHash<QString, QString> names;
            for (const auto &[code, name] : await(staffNames(codes)))
                names.insert(code, name);
            EXPECT_EQ(st.staffNamesByDept.value(dept), names) << qPrintable(dept);
        }
        EXPECT_EQ(st.allProjectsData.keys(), withRows);
        EXPECT_EQ(st.staffNamesByDept.size(), withRows.size());
    };

    auto *screen = open(new AllProjectsView);
    const TimesheetState &st = screen->state();
    EXPECT_EQ(st.allProjectsData.keys(), (QStringList { "", "Tòa A", "Tòa B", "Tòa N" }));
    const QList<WorkingRecord> a = st.allProjectsData.value("Tòa A").rows();
    // CN1 twice on the 13th, then CN2 on the 12th and the 11th; CN3's row is too old. Rows of one
    // day keep the order in which they were stored, so a9 stands before a1 although its uid is
    // greater.
    ASSERT_EQ(a.size(), 4);
    EXPECT_EQ(a[0].uid(), "a9");
    EXPECT_EQ(a[1].uid(), "a1");
    EXPECT_EQ(a[2].text(Col::Gio), "08:30:00");
    EXPECT_EQ(a[2].text(Col::MaBP), "Tòa A");
    EXPECT_EQ(st.staffNamesByDept.value("Tòa B").value("CN1"), "Nguyễn Thị Một");
    EXPECT_EQ(st.staffNamesByDept.value("Tòa B").value("CN4"), "???");
    expectOracle(st, true);

    // Opening into a new month reads the whole month of each project.
    clock->set(QDateTime(QDate(2024, 12, 5), QTime(8, 30)));
    screen->selectMonth("2024-11");
    // Tòa C has a row of the 2nd only, so its arrival shows that the whole month has been read.
    ASSERT_TRUE(waitUntil([&] { return st.allProjectsData.contains("Tòa C"); }));
    expectOracle(st, false);
}

TEST_F(ScreensTest, AllProjectsWithoutRowsSaysSo)
{
    signIn();
    auto *screen = open(new AllProjectsView);
    auto *empty = screen->findChild<QLabel *>("emptyMonth");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "Không có dữ liệu cho tháng 2024-11");
}

TEST_F(ScreensTest, TheEditWindowIsTheOneOfTheLastBuild)
{
    signIn();
    freshSync();
    put(row("y1", "Tòa A", "CN1", "2024-11-12"));
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    TimesheetGridModel *model = screen->gridViews().value(0)->gridModel();
    const QModelIndex yesterday
        = model->index(model->rowOf("CN1", Col::NgoaiGioThuong), model->columnOfDay(12));
    ASSERT_TRUE(yesterday.flags() & Qt::ItemIsEditable);
    // Past 09:00 the cell built at 08:30 still takes what is typed.
    clock->set(QDateTime(QDate(2024, 11, 13), QTime(9, 5)));
    EXPECT_TRUE(yesterday.flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(model->setData(yesterday, QStringLiteral("2")));
    EXPECT_EQ(screen->state().attendanceForDay({}, "CN1", 12, Col::NgoaiGioThuong), "2");
    // The next build closes it.
    screen->selectTab(0);
    // Choosing the tab already shown built the grid again, so the index is taken anew: an old one
    // must not be used across a rebuild of the model.
    const QModelIndex rebuilt
        = model->index(model->rowOf("CN1", Col::NgoaiGioThuong), model->columnOfDay(12));
    EXPECT_FALSE(rebuilt.flags() & Qt::ItemIsEditable);
    // setData() refuses as well, so a closed cell is not protected by its flags alone.
    EXPECT_FALSE(model->setData(rebuilt, QStringLiteral("3")));
}

TEST_F(ScreensTest, ADownloadEndingAfterTheScreenClosedRecordsItsTime)
{
    signIn();
    freshSync();
    // Set by the test and read in the backend's handler, which runs while the test goes on, so it
    // has to be atomic; the handler holds it by reference.
    std::atomic<bool> release { false };
    backend.on("GET", "/chamcongcn/giamsat1", [&release](const RecordedRequest &) {
        // Holds the reply back until the screen is gone; 3000 waits of 10 ms limit this to about
        // 30 seconds.
        for (int i = 0; i < 3000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Reply::json(R"([{"UID":"n1","MaNV":"CN1","Ngay":"2024-11-13T00:00:00.000"}])");
    });
    auto *screen = open(new ProjectWorker(QStringLiteral("Tòa A")));
    QPointer<ProjectWorker> watched(screen);
    clock->set(QDateTime(QDate(2024, 11, 13), QTime(10, 20, 30)));
    vx::detach(screen->syncDataFromServer());
    // The request has to be at the backend before the screen closes; otherwise no download would
    // be under way to outlive it.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongcn/.*").size() == 1; }));
    nav->close(nav->routeOf(screen));
    ASSERT_TRUE(waitUntil([&] {
        // Deferred deletes may not run in a nested event loop, so they are sent by hand here and
        // the screen is really destroyed before the reply goes out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watched.isNull();
    }));
    release = true;
    // With the screen gone the download still fills the table, notes the time and leaves no dialog
    // open.
    EXPECT_TRUE(waitUntil([&] { return rows() == 1; }));
    EXPECT_TRUE(waitUntil(
        [&] { return prefs().getString("last_sync_time") == "2024-11-13T10:20:30.000"; }));
    EXPECT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
}
