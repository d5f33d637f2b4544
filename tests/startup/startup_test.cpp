/*
 * Runs the start-up sequence and checks what it leaves on screen, in the log and in the toolkit's
 * global state. `runStartup` takes a `StartupSteps` value whose members are replaceable functions,
 * and awaiting it gives true or false. Some tests swap in steps that record their names, to see
 * the order and where a failure stops it; others run the default steps against settings files
 * written to disk, or call one default step directly. The outcome is read back through the
 * `WindowManager` in the `Registry`, whose content is then the root widget or an `ErrorPage`.
 */
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "core/errors.h"
#include "core/process.h"
#include "shell/error_page.h"
#include "shell/my_app.h"
#include "platform/registry.h"
#include "platform/window_manager.h"
#include "shell/startup.h"
#include "support/db_log.h"
#include "support/test_env.h"
#include "ui/paste_guard.h"
#include "ui/wheel_rule.h"

using namespace vx::test;
using vx::platform::Registry;
using vx::platform::WindowManager;

namespace {

// Counts the paint events that reach one widget. It is a child of that widget, so it is deleted
// with it and the `QPointer` in the fixture then turns null.
class PaintSpy final : public QObject {
public:
    explicit PaintSpy(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, which still paints as usual.
        return false;
    }
};

// Supplies steps that leave their trace in the fixture's fields. The lambdas hold `this`, so steps
// from `recordingSteps` must not run after the fixture is gone.
class StartupTest : public AppTest {
protected:
    // Steps that record their names; `failAt` throws there.
    StartupSteps recordingSteps(const QString &failAt = {})
    {
        // The name is recorded before the throw, so after a failure the last entry of `calls` is
        // the step that failed. `failAt` is captured by value because the lambdas outlive this
        // call; the empty default matches no step name.
        auto step = [this, failAt](const QString &name) {
            calls << name;
            if (name == failAt)
                throw vx::DbError(QStringLiteral("không mở được cơ sở dữ liệu: đĩa đầy"));
        };
        // Starting from the defaults keeps the real work of `prepareWindow` and `showRoot`, which
        // are wrapped below, while the settings, file cache, database and session steps are
        // replaced by bare records that touch no file.
        StartupSteps s = defaultStartupSteps();
        s.initToolkit = [=] { step("toolkit"); };
        s.loadSettings = [=] { step("settings"); };
        s.initVideoEngine = [=] { step("video"); };
        // The captures of a coroutine lambda live in the closure, not in the coroutine frame. This
        // body never suspends; one that did would need the `StartupSteps` value to stay alive
        // until it finished.
        s.settle = [=]() -> QCoro::Task<> { step("settle"); co_return; };
        s.initWindowManager = [=] { step("windowManager"); Registry::get<WindowManager>().ensureInitialized(); };
        // The default is copied out first, since the assignment on the next line replaces it.
        // `showRoot` is wrapped in the same way.
        auto prepare = s.prepareWindow;
        s.prepareWindow = [=] { step("window"); prepare(); };
        s.loadFileCache = [=]() -> QCoro::Task<> { step("fileCache"); co_return; };
        s.openDatabase = [=]() -> QCoro::Task<> { step("database"); co_return; };
        s.provideSession = [=]() -> QCoro::Task<> { step("session"); co_return; };
        s.buildRoot = [=, this]() -> QWidget * {
            step("root");
            rootWidget = new QWidget;
            spy = new PaintSpy(rootWidget);
            return rootWidget;
        };
        auto show = s.showRoot;
        s.showRoot = [=](QWidget *w) { step("show"); show(w); };
        // This step does not go through `step`, so naming "version" in `failAt` would not make it
        // throw. It notes how many paints the root has had at the moment it runs, which is how the
        // test can tell that a frame came first.
        s.checkVersion = [this]() -> QCoro::Task<> {
            calls << "version";
            paintsBeforeVersion = spy ? spy->paints : -1;
            co_return;
        };
        return s;
    }

    QStringList calls;
    QPointer<QWidget> rootWidget;
    QPointer<PaintSpy> spy;
    // Stays -1 when the version step has not run, or when it ran without a living spy, so it can't
    // be mistaken for a count of zero paints.
    int paintsBeforeVersion = -1;
    QList<int> exits;
};

} // namespace

TEST_F(StartupTest, StepsRunOnceInOrderAndTheVersionCheckWaitsForTheFirstFrame)
{
    EXPECT_TRUE(await(runStartup(recordingSteps())));
    // The version step is waited for separately, because it may come after `runStartup` has
    // already given its result.
    ASSERT_TRUE(waitUntil([&] { return calls.contains("version"); }));
    EXPECT_EQ(calls, QStringList({"toolkit", "settings", "video", "settle", "windowManager", "window",
                                  "fileCache", "database", "session", "root", "show", "version"}));
    EXPECT_GE(paintsBeforeVersion, 1);

    // Further frames do not run it again.
    rootWidget->repaint();
    // The condition is never met, so this spends the whole timeout and gives a second version
    // check the time to show itself.
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(calls.count("version"), 1);

    auto &wm = Registry::get<WindowManager>();
    EXPECT_EQ(wm.content(), rootWidget.data());
    // Maximizing is settled with the window system asynchronously, so the state is polled, not
    // read once.
    EXPECT_TRUE(waitUntil([&] { return wm.isMaximized(); }));
}

TEST_F(StartupTest, AFailingStepEndsStartUpOnTheErrorPage)
{
    // Catches the exit status in `exits`, so that clicking the close button below does not end the
    // test process.
    vx::setExitHandler([this](int status) { exits << status; });
    // "settings" fails before the recorded "windowManager" and "window" steps of its turn, so the
    // error page must not depend on those steps having run. The other three fail after them but
    // before "root".
    for (const QString failAt : {"settings", "fileCache", "database", "session"}) {
        calls.clear();
        EXPECT_FALSE(await(runStartup(recordingSteps(failAt))));
        EXPECT_EQ(calls.last(), failAt);
        EXPECT_FALSE(calls.contains("root")) << failAt.toStdString();
        // Leaves time for a version check that was wrongly scheduled to turn up in `calls`.
        waitUntil([] { return false; }, 50);
        EXPECT_FALSE(calls.contains("version"));

        QWidget *content = Registry::get<WindowManager>().content();
        auto *page = qobject_cast<ErrorPage *>(content);
        ASSERT_NE(page, nullptr) << failAt.toStdString();
        EXPECT_TRUE(window().isVisible());
        EXPECT_EQ(page->findChild<QLabel *>("errorHeading")->text(), "Failed to initialize application");
        EXPECT_EQ(page->findChild<QLabel *>("errorText")->text(),
                  "không mở được cơ sở dữ liệu: đĩa đầy");
        EXPECT_EQ(page->findChild<QLabel *>("errorHeading")->font().pixelSize(), 18);
        EXPECT_EQ(page->findChild<QLabel *>("errorText")->font().pixelSize(), 14);
        auto *close = page->findChild<QPushButton *>("closeApplication");
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), "Close Application");
        QTest::mouseClick(close, Qt::LeftButton);
    }
    // One click in each of the four turns, and each reports status 0 even though start-up failed.
    EXPECT_EQ(exits, QList<int>({0, 0, 0, 0}));
    vx::setExitHandler(nullptr);
}

TEST_F(StartupTest, TheRealStepsNeedTheSettingsFileAndItsRequiredKeys)
{
    const QString file = root() + "/config/settings.json";
    struct Case {
        QByteArray contents; // empty: no file at all
        QString expectedInError;
    };
    // Each case pairs a broken file with a piece of text that the error must contain. The third
    // leaves `backend_url` out and the fourth has it empty: both must be reported by the key's
    // name.
    const QList<Case> cases = {
        {"", "settings.json"},
        {"not json", "không đúng định dạng JSON"},
        {R"({"storage_url": "http://127.0.0.1:1"})", "backend_url"},
        {R"({"backend_url": ""})", "backend_url"},
    };
    for (const Case &c : cases) {
        // Clears the file of the turn before, without which a case with no contents would find an
        // old one.
        QFile::remove(file);
        if (!c.contents.isEmpty()) {
            // The file object ends with this block, which flushes and closes it before start-up
            // reads the settings.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.contents);
        }
        EXPECT_FALSE(await(runStartup(defaultStartupSteps())));
        auto *page = qobject_cast<ErrorPage *>(Registry::get<WindowManager>().content());
        ASSERT_NE(page, nullptr);
        const QString text = page->findChild<QLabel *>("errorText")->text();
        EXPECT_TRUE(text.contains(c.expectedInError)) << text.toStdString();
    }

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"backend_url": "http://127.0.0.1:9",
                "signin_key": "0123456789abcdef0123456789abcdef",
                "client_signing_key": "test-client-key"})");
    // `f` stays in scope here, so it is closed by hand; otherwise the text could still sit in its
    // buffer when the settings are read.
    f.close();
    EXPECT_TRUE(await(runStartup(defaultStartupSteps())));
    auto *app = qobject_cast<MyApp *>(Registry::get<WindowManager>().content());
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(waitUntil([] { return Registry::get<WindowManager>().isMaximized(); }));
}

// A settings file with the required keys and `extra`, `mode` after writing.
void writeSettings(const QString &file, const QString &extra, QFile::Permissions mode
    = QFile::ReadOwner | QFile::WriteOwner)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // `extra` is spliced in as raw JSON members after a comma, so it must hold at least one member
    // and no outer braces.
    f.write(QStringLiteral(R"({"signin_key": "0123456789abcdef0123456789abcdef",
                "client_signing_key": "test-client-key", %1})")
                .arg(extra)
                .toUtf8());
    f.close();
    // Set explicitly because a new file's mode depends on the umask, and truncating an existing
    // file keeps the mode it had.
    ASSERT_TRUE(f.setPermissions(mode));
}

TEST_F(StartupTest, ServiceAddressesAreHttpsOrThisMachinesOwn)
{
    const QString file = root() + "/config/settings.json";
    struct Case {
        const char *settings;
        const char *refusedKey; // null: start-up goes on
        const char *logged;     // the one line of an accepted http address
    };
    // The host must match as a whole: `127.0.0.1.example.vn` only begins like the loopback address
    // and is refused. An address without a scheme is refused too, and the optional addresses
    // follow the same rule as `backend_url`.
    const QList<Case> cases = {
        {R"("backend_url": "https://api.example.vn")", nullptr, nullptr},
        {R"("backend_url": "http://api.example.vn")", "backend_url", nullptr},
        {R"("backend_url": "https://api.example.vn", "storage_url": "http://s.example.vn/b")",
            "storage_url", nullptr},
        {R"("backend_url": "https://api.example.vn", "web_host_url": "ftp://www.example.vn")",
            "web_host_url", nullptr},
        {R"("backend_url": "https://api.example.vn", "image_upload_url": "images.example.vn")",
            "image_upload_url", nullptr},
        {R"("backend_url": "http://127.0.0.1.example.vn")", "backend_url", nullptr},
        {R"("backend_url": "http://127.0.0.1:9")", nullptr,
            "backend_url http://127.0.0.1:9 is not encrypted (http to this machine only)"},
        {R"("backend_url": "https://api.example.vn", "web_host_url": "http://localhost:8765/web")",
            nullptr, "web_host_url http://localhost:8765/web is not encrypted (http to this machine only)"},
        {R"("backend_url": "http://[::1]:9")", nullptr,
            "backend_url http://[::1]:9 is not encrypted (http to this machine only)"},
    };
    for (const Case &c : cases) {
        writeSettings(file, QString::fromUtf8(c.settings));
        CategoryLog log({"vx.settings"});
        if (!c.refusedKey) {
            EXPECT_NO_THROW(defaultStartupSteps().loadSettings()) << c.settings;
            // An accepted https address logs nothing, and an http address of this machine logs
            // exactly one line.
            EXPECT_EQ(log.lines(), c.logged ? QStringList{c.logged} : QStringList{}) << c.settings;
            continue;
        }
        // Refused before any screen: the error page says which setting and why.
        EXPECT_FALSE(await(runStartup(defaultStartupSteps()))) << c.settings;
        auto *page = qobject_cast<ErrorPage *>(Registry::get<WindowManager>().content());
        ASSERT_NE(page, nullptr) << c.settings;
        const QString text = page->findChild<QLabel *>("errorText")->text();
        // Only the start and the end of the message are compared; what stands between them is left
        // open.
        EXPECT_TRUE(text.startsWith(QStringLiteral("Thiết lập “%1” trong tệp %2 phải là một địa chỉ "
                                                   "https://: kết nối tới ")
                                        .arg(QLatin1String(c.refusedKey), file)))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(" không được mã hóa.")) << text.toStdString();
    }
}

TEST_F(StartupTest, ASettingsFileOthersCanReadIsNamedOnceAtStart)
{
    const QString file = root() + "/config/settings.json";
    const QString https = R"("backend_url": "https://api.example.vn")";
    {
        // The first log lives in its own block, so it is gone before the second one starts
        // collecting. The file has the helper's default mode, 600, which must give no line.
        writeSettings(file, https);
        CategoryLog log({"vx.settings"});
        defaultStartupSteps().loadSettings();
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    }
    writeSettings(file, https,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    CategoryLog log({"vx.settings"});
    defaultStartupSteps().loadSettings();
    // The mode is the sum of the flags above: 600 for the owner, 040 for the group and 004 for
    // others make 644. The address is https, so no line about encryption joins this one.
    EXPECT_EQ(log.lines(),
        QStringList{"settings file " + file
            + " can be read by other users (mode 644); it holds the sign-in keys: chmod 600 it"});
}

TEST_F(StartupTest, ConsoleLinesAreTheMessageAlone)
{
    // `qFormatLogMessage` uses the process-wide message pattern, so the toolkit step has to run
    // first. Qt's default pattern would put the category in front, as in "vx.db: Database opened
    // successfully".
    defaultStartupSteps().initToolkit();
    const QMessageLogContext context("db_helper.cpp", 1, "open", "vx.db");
    EXPECT_EQ(qFormatLogMessage(QtInfoMsg, context, "Database opened successfully"),
        "Database opened successfully");
    EXPECT_EQ(qFormatLogMessage(QtWarningMsg, context, "Error during database reset: x"),
        "Error during database reset: x");
}

TEST_F(StartupTest, TheToolkitNamesMonthsAndDaysInVietnameseAndPagesKeepTheWheel)
{
    defaultStartupSteps().initToolkit();
    EXPECT_EQ(QLocale().language(), QLocale::Vietnamese);
    EXPECT_TRUE(vx::ui::wheelRuleInstalled());
    EXPECT_TRUE(vx::ui::pasteGuardInstalled());
    // The toolkit's own calendar (a staff member's uniform date) follows the
    // program's language.
    QCalendarWidget calendar;
    calendar.setSelectedDate(QDate(2026, 5, 13));
    calendar.show();
    QCoreApplication::processEvents();
    calendar.grab().save(QStringLiteral(VX_BINARY_DIR "/startup_calendar_vi.png"));
    EXPECT_EQ(calendar.findChild<QToolButton *>("qt_calendar_monthbutton")->text(), "Tháng 5");
    const QAbstractItemModel *days = calendar.findChild<QTableView *>("qt_calendar_calendarview")->model();
    QStringList header;
    for (int c = 0; c < days->columnCount(); ++c)
        header << days->index(0, c).data().toString();
    // The view's first row holds the day names. Only the last seven columns are compared, because
    // a column of week numbers can stand before them. Monday comes first and Sunday, "CN", last.
    EXPECT_EQ(header.mid(header.size() - 7),
        (QStringList { "Th 2", "Th 3", "Th 4", "Th 5", "Th 6", "Th 7", "CN" }));
}

TEST_F(StartupTest, TheErrorPageCarriesNoTitle)
{
    // Failing after the root was made: its title is gone with it.
    StartupSteps s = recordingSteps();
    // A real `MyApp` replaces the plain widget of the recording steps, so `rootWidget` and `spy`
    // stay null in this test.
    s.buildRoot = [] { return static_cast<QWidget *>(new MyApp); };
    // The root becomes the window's content before the throw, so the error page has to replace a
    // screen that is already in place.
    s.showRoot = [](QWidget *root) {
        Registry::get<WindowManager>().setContent(root);
        throw vx::Error(QStringLiteral("không hiện được cửa sổ"));
    };
    EXPECT_FALSE(await(runStartup(s)));
    ASSERT_NE(qobject_cast<ErrorPage *>(Registry::get<WindowManager>().content()), nullptr);
    ASSERT_TRUE(waitUntil([&] { return window().isVisible(); }));
    EXPECT_EQ(window().windowTitle(), "");
    // The name the window system adds to every title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "");
}
