/*
 * Checks the guide screen: its side pane with salary, attendance and notes, the introduction page,
 * the installer links, the password change and the log-out. The fixture answers both bucket files
 * with 404, so a test that needs them scripts its replies before open() builds the screen and
 * waits for the load to end. The load reads the staff workbook first and the notes after it, so an
 * unreadable workbook leaves the notes empty too. The user's data is handed to the screen
 * directly, while the attendance text comes from UserState.
 */
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <xlsxwriter.h>

#include "core/clock.h"
#include "core/off_thread.h"
#include "core/process.h"
#include "data/made_workbooks.h"
#include "home_fixture.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/registry.h"
#include "screens/intro_screen.h"
#include "support/fake_webview.h"
#include "support/held_pool.h"
#include "ui/barrier_dialog.h"
#include "session/user_credentials.h"

using namespace vx::test;
using vx::platform::Registry;

namespace {

// Rows of text cells; a number given as a double is written as a number cell.
QByteArray workbook(const QList<QVariantList> &rows)
{
    // The writer library works on a file path, so the sheet goes through a temporary folder. The
    // folder is removed on return, after the bytes have been read.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("staff.xlsx").toUtf8();
    lxw_workbook *wb = workbook_new(path.constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Luong");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            // Only a double becomes a number cell; an int would be written as text. An invalid
            // QVariant writes nothing, which gives a row with that cell absent.
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), nullptr);
            else if (v.isValid())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), v.toString().toUtf8().constData(),
                                       nullptr);
        }
    // Closing is what writes the file and frees the workbook, so the file can be read only after
    // this call.
    workbook_close(wb);
    QFile f(QString::fromUtf8(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList texts(QWidget *in, const char *name)
{
    QStringList out;
    for (auto *l : in->findChildren<QLabel *>(QString::fromLatin1(name)))
        out << l->text();
    return out;
}

class IntroTest : public HomeTest {
protected:
    void SetUp() override
    {
        HomeTest::SetUp();
        web = installFakeWeb();
        vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100));
        // Default replies for tests that do not care about the files. A later on() for the same
        // route takes their place, which the tests with content rely on.
        backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx", Reply::text("", 404));
        backend.on("GET", "/bucket/DocumentApp/log_data.txt", Reply::text("", 404));
    }

    IntroScreen *open(std::optional<QJsonObject> userData = user("1", "giamsat1"))
    {
        auto *screen = new IntroScreen(std::move(userData));
        showHome(screen);
        // The result of the wait is dropped: a load that does not end in time shows up in the
        // caller's checks, not here.
        waitUntil([&] { return !screen->isLoadingData(); });
        return screen;
    }

    FakeWeb web;
};

} // namespace

TEST_F(IntroTest, SalaryLinesOfTheSignedInUserGroupedByPeriodFromARealSheet)
{
    backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx",
               Reply{200,
                     workbook({{"username", "ky", "muc", "so tien"},
                               {"giamsat1", "2024-05", "Lương cơ bản", "7,000,000 đ"},
                               {"GiamSat1", "2024-05", "Thưởng", "999"},
                               {"quanly2", "2024-05", "Lương cơ bản", "9,000,000"},
                               {"giamsat1", "2024-06", "Lương cơ bản", 7200000.0},
                               {QVariant(), "2024-06", "Không ai", "1"},
                               {"giamsat1", "2024-05", "Phụ cấp", "1.500.000"},
                               {"giamsat1 ", "2024-05", "Có dấu cách", "1"}}),
                     "application/octet-stream"});
    backend.on("GET", "/bucket/DocumentApp/log_data.txt", Reply::text("Phiên bản 1.0\nGhi chú"));
    IntroScreen *screen = open();

    // Three of the seven data rows remain, in sheet order. The name must match exactly: "GiamSat1"
    // differs in case, "giamsat1 " has a trailing space, one row is another user's and one has no
    // name. Amounts are kept as the sheet gives them, and the number cell 7200000.0 reads as
    // "7200000" without a decimal part.
    const QList<SalaryRecord> expected{{"2024-05", "Lương cơ bản", "7,000,000 đ"},
                                       {"2024-06", "Lương cơ bản", "7200000"},
                                       {"2024-05", "Phụ cấp", "1.500.000"}};
    EXPECT_EQ(screen->salaryRecords(), expected);
    EXPECT_EQ(screen->notesText(), "Phiên bản 1.0\nGhi chú");

    screen->selectSegment("luong");
    QStringList periods;
    for (auto *b : screen->sidePane()->findChildren<QToolButton *>("salaryPeriod"))
        periods << b->text();
    // The records come as 2024-05, 2024-06, 2024-05 and make two groups, so the third record is
    // listed under the first heading, ahead of the one for June.
    EXPECT_EQ(periods, (QStringList{"Kỳ lương: 2024-05", "Kỳ lương: 2024-06"}));
    EXPECT_EQ(texts(screen->sidePane(), "salaryItem"), (QStringList{"Lương cơ bản", "Phụ cấp", "Lương cơ bản"}));
    // Amounts are formatted only for display: "7,000,000 đ" loses its currency sign and the dots
    // of "1.500.000" become commas.
    EXPECT_EQ(texts(screen->sidePane(), "salaryAmount"), (QStringList{"7,000,000", "1,500,000", "7,200,000"}));

    screen->selectSegment("app");
    EXPECT_EQ(texts(screen->sidePane(), "notesText"), QStringList{"Phiên bản 1.0\nGhi chú"});
}

TEST_F(IntroTest, MissingFilesAndAnUnreadableSheetLeaveThePaneEmpty)
{
    IntroScreen *screen = open();
    screen->selectSegment("luong");
    EXPECT_EQ(texts(screen->sidePane(), "paneMessage"), QStringList{"Không có thông tin lương"});

    // This reply has status 200, so the download succeeds and it is the parsing that fails, unlike
    // the 404 above.
    backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx", Reply::text("not a workbook"));
    backend.on("GET", "/bucket/DocumentApp/log_data.txt", Reply::text("ghi chú"));
    IntroScreen *second = open();
    EXPECT_TRUE(second->salaryRecords().isEmpty());
    // The failure ends the load before the notes.
    EXPECT_EQ(second->notesText(), "");
    EXPECT_FALSE(second->isLoadingData());
}

// The staff workbook is read on a worker thread: while it waits for one, the
// pane shows its busy state, the window's thread goes on with its events and
// the notes are not asked for yet. The workbook is the one the bucket holds.
TEST_F(IntroTest, TheStaffSheetIsReadOffTheWindowsThreadWhileThePaneIsBusy)
{
    QFile staff(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/data/staff_data.xlsx"));
    ASSERT_TRUE(staff.open(QIODevice::ReadOnly));
    backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx", Reply{200, staff.readAll(), "application/octet-stream"});
    backend.on("GET", "/bucket/DocumentApp/log_data.txt", Reply::text("ghi chú"));
    const QString notesPath = "/bucket/DocumentApp/log_data.txt";
    // Keeps the workers from starting the read until release(). It has to be in place before the
    // screen is shown, or the sheet could already be read by the time of the checks.
    HeldPool pool(vx::offThreadPool());
    // Not opened through open(), which would wait for a load that cannot end while the pool is
    // held.
    auto *screen = new IntroScreen(user("1", "giamsat1"));
    showHome(screen);
    screen->selectSegment("luong");
    ASSERT_TRUE(waitUntil([&] {
        // With the one request made and answered, the download is over and the load can only be
        // waiting for its worker.
        return backend.requestsTo("/bucket/DocumentApp/staff_data.xlsx").size() == 1 && backend.allAnswered();
    }));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // An interval of zero fires on each pass of the event loop, so 200 ticks show that the
    // window's thread is not blocked.
    timer.start(0);
    ASSERT_TRUE(waitUntil([&] { return ticks >= 200; }));
    EXPECT_TRUE(backend.requestsTo(notesPath).isEmpty());
    EXPECT_TRUE(screen->isLoadingData());
    auto *busy = screen->sidePane()->findChild<QProgressBar *>("dataBusy");
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());

    pool.release();
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingData(); }));
    // The notes are asked for exactly once, and only after the sheet has been read.
    EXPECT_EQ(backend.requestsTo(notesPath).size(), 1);
    const QList<SalaryRecord> expected{{"04/2024", "Lương cơ bản", "8.500.000"},
                                       {"04/2024", "Phụ cấp xăng xe", "500.000"},
                                       {"03/2024", "Lương cơ bản", "8.500.000"}};
    EXPECT_EQ(screen->salaryRecords(), expected);
    EXPECT_EQ(screen->notesText(), "ghi chú");
}

// A small staff file naming one part four thousand times is refused by the
// reader: no salary lines, and the load ends as on any unreadable sheet.
TEST_F(IntroTest, AStaffSheetPastTheReadersBoundsLeavesNoSalaryLines)
{
    const QByteArray bad = madeWorkbook(4096, [](int) { return 1; },
        madeSheet(128 * 1024, R"(<row><c t="inlineStr"><is><t>giamsat1</t></is></c></row>)", true));
    backend.on("GET", "/bucket/DocumentApp/staff_data.xlsx", Reply{200, bad, "application/octet-stream"});
    backend.on("GET", "/bucket/DocumentApp/log_data.txt", Reply::text("ghi chú"));
    IntroScreen *screen = open();
    EXPECT_FALSE(screen->isLoadingData());
    EXPECT_TRUE(screen->salaryRecords().isEmpty());
    // The notes are scripted and could be had, so empty text shows that the load stopped at the
    // sheet.
    EXPECT_EQ(screen->notesText(), "");
    screen->selectSegment("luong");
    EXPECT_EQ(texts(screen->sidePane(), "paneMessage"), QStringList{"Không có thông tin lương"});
}

TEST_F(IntroTest, AmountFormatting)
{
    // In these cases several dots are thousands separators, and each group after the first must
    // have three digits: "1.500.000" passes, while "1.2.3" and "1.50.000" give "0". A single dot
    // is a decimal point and the value is rounded, so "1.5" gives "2" and "1500000.6" gives
    // "1,500,001". Thirty nines exceed a 64-bit integer, and four hundred exceed even a double.
    const QList<QPair<QString, QString>> cases{
        {"1500000", "1,500,000"},   {"1,500,000", "1,500,000"}, {"1,500,000 đ", "1,500,000"},
        {"1.500.000", "1,500,000"}, {"12.345.678 VND", "12,345,678"}, {"1500000.6", "1,500,001"},
        {"1.5", "2"},               {"", "0"},                  {"abc", "0"},
        {"1.2.3", "0"},             {"1.50.000", "0"},          {"999", "999"},
        // Beyond a whole number's range there is no amount.
        {QString(30, QChar('9')), "0"}, {QString(400, QChar('9')), "0"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(IntroScreen::formatAmount(in), out) << in.toStdString();
}

TEST_F(IntroTest, AttendanceLinesAreCardsAndBlankLinesDrop)
{
    struct Case {
        // No value stands for a cleared user, as opposed to a user whose summary is the empty
        // string.
        std::optional<QString> summary;
        QStringList cards;
        // The message depends on the text being empty, not on the number of cards: " \n\n " has
        // only blank lines and gives neither a card nor the message.
        QStringList message;
    } cases[] = {
        {std::nullopt, {}, {"Không có thông tin chấm công"}},
        {QString(), {}, {"Không có thông tin chấm công"}},
        {QString("Ngày 1: 8h\n  \nNgày 2: 7h"), {"Ngày 1: 8h", "Ngày 2: 7h"}, {}},
        {QString(" \n\n "), {}, {}},
    };
    for (const auto &c : cases) {
        if (c.summary)
            vx::test::await(UserState::instance().setUpdateResponses(*c.summary));
        else
            vx::test::await(UserState::instance().clearUser());
        IntroScreen *screen = open();
        EXPECT_EQ(texts(screen->sidePane(), "attendanceCard"), c.cards);
        EXPECT_EQ(texts(screen->sidePane(), "paneMessage"), c.message);
    }
}

TEST_F(IntroTest, HeaderVersionAndIntroductionPage)
{
    Registry::instance().add(vx::platform::channel::PackageInfo, std::make_shared<FixedPackageInfo>("1.2.3"));
    IntroScreen *screen = open(QJsonObject{{"username", "giamsat1"}, {"name", "Trần Thị Bích"}, {"employee_id", "NV042"}});
    EXPECT_EQ(texts(screen, "userName"), QStringList{"TRẦN THỊ BÍCH"});
    EXPECT_EQ(texts(screen, "employeeId"), QStringList{"Mã NV: NV042"});
    EXPECT_EQ(screen->versionLabel()->text(), "v1.2.3");
    ASSERT_NE(web.view->last(), nullptr);
    // value(0) gives an empty URL when nothing was loaded, so the check fails instead of reading
    // past the list.
    EXPECT_EQ(web.view->last()->loads.value(0).toString(), backend.baseUrl() + "/demo/groupintro");
    // open() waited for the data only. The page has a loading state of its own, which lasts until
    // the web view reports the end of its load.
    EXPECT_TRUE(screen->isLoadingPage());
    web.view->last()->finishLoad();
    EXPECT_FALSE(screen->isLoadingPage());

    // Takes the place of the package information added above; with none to be had, the label is
    // "v" followed by "unknown".
    Registry::instance().add(vx::platform::channel::PackageInfo,
                             std::make_shared<vx::platform::UnavailableFacility>("none"));
    IntroScreen *anonymous = open(std::nullopt);
    EXPECT_EQ(anonymous->versionLabel()->text(), "vunknown");
    EXPECT_TRUE(texts(anonymous, "userName").isEmpty());
    // Without a user there is no log-out button at all, rather than a disabled one.
    EXPECT_EQ(anonymous->findChild<QToolButton *>("logoutButton"), nullptr);
}

TEST_F(IntroTest, InstallerLinksGoToTheClipboard)
{
    IntroScreen *screen = open();
    QTest::mouseClick(screen->findChild<QPushButton *>("copyMac"), Qt::LeftButton);
    // The link is the storage_url from the fixture's settings, which ends in "/bucket/", with the
    // path of the installer after it.
    EXPECT_EQ(clipboard().text(), backend.baseUrl() + "/bucket/DocumentApp/VXGROUPmac.zip");
    EXPECT_EQ(nav->lastSnackBarText(), "Link tải đã được copy vào clipboard");
    QTest::mouseClick(screen->findChild<QPushButton *>("copyWindows"), Qt::LeftButton);
    EXPECT_EQ(clipboard().text(), backend.baseUrl() + "/bucket/DocumentApp/VXGROUPwin.zip");

    Registry::instance().add(vx::platform::channel::Clipboard,
                             std::make_shared<vx::platform::UnavailableFacility>("none"));
    screen->copyInstallerLink(true);
    // Only the start is compared, as the text of the error follows it.
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể copy link tải: "));
}

TEST_F(IntroTest, PasswordRulesAndTheRequestTheBackendSees)
{
    backend.on("POST", "/matkhaudoi/.*", Reply::text("OK"));
    IntroScreen *screen = open(user("1", "giamsat1"));
    ASSERT_TRUE(screen->passwordButton()->isEnabled());

    const QString length = "Mật khẩu phải từ 6-16 ký tự";
    const QString chars = "Mật khẩu chỉ được chứa chữ, số, dấu \".\" và \"@\"";
    // Surrounding spaces are cut before the length is counted: "   abcde   " has 11 characters but
    // counts as 5 and is refused. The limits themselves are allowed, so 16 letters pass and 17 do
    // not. An accepted password is sent in lower case and percent-encoded: "  Moi.Pass@1  "
    // becomes moi.pass@1, and its @ is sent as %40, giving moi.pass%401.
    struct Case {
        QString typed;
        QString message;          // refused with this, or accepted when empty
        QByteArray requestLine;   // what the backend then receives
    } cases[] = {
        {"abcde", length, {}},
        {"abcdefghijklmnopq", length, {}},
        {"   abcde   ", length, {}},
        {"abc def", chars, {}},
        {"mậtkhẩu1", chars, {}},
        // What the sign-in field could never send.
        {"abc#def", chars, {}},
        {"abc?def", chars, {}},
        {"abc!def", chars, {}},
        {"abcdefghijklmnop", {}, "POST /matkhaudoi/giamsat1/abcdefghijklmnop HTTP/1.1"},
        {"  Moi.Pass@1  ", {}, "POST /matkhaudoi/giamsat1/moi.pass%401 HTTP/1.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Drops the requests of the load and of earlier cases, so the counts below belong to this
        // dialog alone.
        backend.clearRequests();
        vx::ui::BarrierDialog *dialog = screen->openPasswordDialog();
        ASSERT_NE(dialog, nullptr);
        QPointer<vx::ui::BarrierDialog> guard(dialog);
        auto *field = dialog->findChild<QLineEdit *>("newPassword");
        field->setText(c.typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>("confirmPassword"), Qt::LeftButton);
        if (!c.message.isEmpty()) {
            QCoreApplication::processEvents();
            EXPECT_EQ(nav->lastSnackBarText(), c.message);
            EXPECT_EQ(backend.count(), 0);
            EXPECT_TRUE(dialog->isVisible());
            // A refused password leaves the dialog open, so it is closed by hand before the next
            // case opens one.
            dialog->done(0);
            continue;
        }
        // A closed dialog may be hidden or already deleted. The guard covers both, and the plain
        // pointer must not be used from here on.
        ASSERT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
        EXPECT_EQ(nav->lastSnackBarText(), "Đổi mật khẩu thành công");
        const auto requests = backend.requestsTo("/matkhaudoi/.*");
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].requestLine.toUtf8(), c.requestLine);
        EXPECT_TRUE(requests[0].body.isEmpty());
        EXPECT_TRUE(requests[0].header("Authorization").startsWith("Bearer "));
    }

    // The field keeps its text between openings of the dialog.
    vx::ui::BarrierDialog *again = screen->openPasswordDialog();
    // What stays is the text as typed, with its spaces and capitals, not the trimmed lower-case
    // form that was sent.
    EXPECT_EQ(again->findChild<QLineEdit *>("newPassword")->text(), "  Moi.Pass@1  ");
    again->done(0);
}

TEST_F(IntroTest, AFailedChangeKeepsTheDialogOpen)
{
    backend.on("POST", "/matkhaudoi/.*", Reply::text("loi", 500));
    IntroScreen *screen = open();
    vx::ui::BarrierDialog *dialog = screen->openPasswordDialog();
    dialog->findChild<QLineEdit *>("newPassword")->setText("matkhau9");
    QTest::mouseClick(dialog->findChild<QPushButton *>("confirmPassword"), Qt::LeftButton);
    // The dialog does not close on failure, so the message is the sign that the reply has been
    // handled.
    ASSERT_TRUE(waitUntil([&] { return nav->lastSnackBarText() == "Có lỗi xảy ra khi đổi mật khẩu"; }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->findChild<QWidget *>("passwordBusy")->isVisible());
    // A click outside closes it.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(IntroTest, WithoutAUserNameThePasswordChangeIsOff)
{
    // No user data, data without a user name, and an empty user name must all count as having
    // none.
    for (const auto &userData : {std::optional<QJsonObject>{}, std::optional<QJsonObject>{QJsonObject{{"name", "A"}}},
                                 std::optional<QJsonObject>{QJsonObject{{"username", ""}}}}) {
        IntroScreen *screen = open(userData);
        EXPECT_FALSE(screen->passwordButton()->isEnabled());
        // Called directly, past the disabled button: the method itself also refuses and returns
        // null.
        EXPECT_EQ(screen->openPasswordDialog(), nullptr);
    }
    EXPECT_EQ(backend.requestsTo("/matkhaudoi.*").size(), 0);
}

TEST_F(IntroTest, LogOutClearsEverythingAndEndsWithStatusZero)
{
    QList<int> exits;
    // Records the exit status instead of letting the log-out end the test process.
    vx::setExitHandler([&](int status) { exits << status; });
    signIn(user("1", "giamsat1"));
    prefs().setString("lastProjectSync", "2024-05-01");
    prefs().setBool("db_reset_v30", true);
    // instance() is asynchronous and has to finish before current() is used on the next line.
    await(UserCredentials::instance());
    await(UserCredentials::current()->setCredentials("giamsat1", "matkhau1"));
    secure().values.insert("auth_token", "t");
    secure().values.insert("auth_timestamp", "2024");
    IntroScreen *screen = open(user("1", "giamsat1"));

    QTest::mouseClick(screen->findChild<QToolButton *>("logoutButton"), Qt::LeftButton);
    // The exit marks the end of the log-out, so whatever is checked below must have been cleared
    // before it was called.
    ASSERT_TRUE(waitUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{0});
    QStringList kept = prefs().keys();
    kept.sort();
    // "lastProjectSync" is gone, "db_reset_v30" survives with its value, and "is_authenticated"
    // remains as a stored false rather than being removed. The keys are sorted first so that their
    // stored order does not matter.
    EXPECT_EQ(kept, QStringList({ "db_reset_v30", "is_authenticated" }));
    EXPECT_EQ(prefs().getBool("db_reset_v30"), true);
    EXPECT_EQ(prefs().getBool("is_authenticated"), false);
    EXPECT_TRUE(secure().values.isEmpty());
    EXPECT_FALSE(UserState::instance().currentUser().has_value());
    EXPECT_FALSE(UserState::instance().isAuthenticated());
    // The handler refers to the local list, so it is taken off before the list goes out of scope.
    vx::setExitHandler({});
}

TEST_F(IntroTest, TheSidePaneHasAGreyBorderOnItsLeft)
{
    IntroScreen *screen = open(user("1", "giamsat1"));
    window().resize(1280, 720);
    QCoreApplication::processEvents();
    auto *pane = screen->findChild<QFrame *>("sidePaneFrame");
    ASSERT_NE(pane, nullptr);
    const QImage image = pane->grab().toImage();
    // Column 0 must be grey and column 3 must not, so the border is there and at most three pixels
    // wide.
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), QColor(0xBD, 0xBD, 0xBD));
    EXPECT_NE(image.pixelColor(3, image.height() / 2), QColor(0xBD, 0xBD, 0xBD));
    screenshot("guide_1280x720");
}
