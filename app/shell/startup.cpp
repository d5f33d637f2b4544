/*
 * Runs the program's start-up as a fixed sequence of replaceable steps and turns the first
 * exception into an error page. defaultStartupSteps fills a StartupSteps with lambdas over the
 * platform registry, the settings, the database and the session; runStartup calls or awaits them
 * one after another. The order carries dependencies: the settings are made current before later
 * steps run, the window manager is initialised before a window is asked of it, and the root widget
 * exists before the version check is tied to its first frame.
 */
#include "shell/startup.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <exception>

#include "core/clock.h"
#include "core/errors.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "session/multifile.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "platform/window_manager.h"
#include "shell/error_page.h"
#include "shell/home_tabs.h"
#include "shell/main_screen.h"
#include "shell/my_app.h"
#include "shell/version_check.h"
#include "ui/first_frame.h"
#include "ui/paste_guard.h"
#include "ui/wheel_rule.h"
#include "session/user_credentials.h"
#include "session/user_state.h"

Q_LOGGING_CATEGORY(lcStartup, "vx.startup")

using vx::platform::Registry;
using vx::platform::WindowManager;

void useBareConsoleLines()
{
    // The categories stay for filtering (QT_LOGGING_RULES); the line itself
    // is the message alone.
    qSetMessagePattern(QStringLiteral("%{message}"));
}

// An empty step is skipped, since calling an empty std::function throws. The steps are taken by
// value, so they live in the coroutine's frame across its suspensions.
QCoro::Task<bool> runStartup(StartupSteps steps)
{
    std::exception_ptr failure;
    // Set ahead of each step, so after an exception it still names the one that threw: if
    // loadSettings throws, it reads "settings" and nothing from the video engine on is run.
    const char *failedStep = "";
    try {
        failedStep = "toolkit";
        if (steps.initToolkit) steps.initToolkit();
        failedStep = "settings";
        if (steps.loadSettings) steps.loadSettings();
        failedStep = "video engine";
        if (steps.initVideoEngine) steps.initVideoEngine();
        failedStep = "settle";
        if (steps.settle) co_await steps.settle();
        failedStep = "window manager";
        if (steps.initWindowManager) steps.initWindowManager();
        failedStep = "window";
        if (steps.prepareWindow) steps.prepareWindow();
        failedStep = "file cache";
        if (steps.loadFileCache) co_await steps.loadFileCache();
        failedStep = "database";
        if (steps.openDatabase) co_await steps.openDatabase();
        failedStep = "session";
        if (steps.provideSession) co_await steps.provideSession();
        failedStep = "root";
        // Without buildRoot the root is null: showing it and checking the version are both
        // skipped, yet start-up still counts as successful.
        QWidget *root = steps.buildRoot ? steps.buildRoot() : nullptr;
        if (root && steps.showRoot)
            steps.showRoot(root);
        failedStep = "version check";
        if (root && steps.checkVersion) {
            // Copied out because the first frame may come after this coroutine has ended and its
            // frame, with the steps in it, is gone.
            auto check = steps.checkVersion;
            vx::ui::afterFirstFrame(root, [check] {
                // The check reports its own failures; nothing of it reaches start-up.
                QCoro::connect(check(), qApp, [] {});
            });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;

    const QString text = vx::describeError(failure);
    qCCritical(lcStartup).noquote() << "start-up failed at" << failedStep << ":" << text;
    auto *page = new ErrorPage(text);
    if (steps.showError)
        steps.showError(page);
    else
        page->show();
    co_return false;
}

StartupSteps defaultStartupSteps()
{
    StartupSteps s;
    s.initToolkit = [] {
        // The cast fails both when there is no application object and when it is not a
        // QApplication, which widgets need.
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            throw vx::Error(QStringLiteral("Bộ giao diện chưa được khởi tạo"));
        useBareConsoleLines();
        // Calendars and the toolkit's other widgets name months and days in
        // the program's language.
        QLocale::setDefault(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
        vx::ui::installWheelRule(qApp);
        vx::ui::installPasteGuard(qApp);
    };
    s.loadSettings = [] {
        const QString dir = Registry::get<vx::platform::Paths>().configDir();
        vx::Settings settings = vx::Settings::load(QDir(dir).filePath(QStringLiteral("settings.json")));
        // Both checks work on the local object: if one throws, setCurrent is not reached and the
        // rejected settings do not become the current ones.
        settings.requireAll(vx::Settings::requiredAtStart());
        settings.requireSecureAddresses();
        vx::Settings::setCurrent(std::move(settings));
    };
    s.initVideoEngine = [] {
        // Looked up with find, so with no media libraries registered the step does nothing and
        // start-up goes on.
        if (auto media = Registry::find<vx::platform::MediaLibraries>())
            media->ensureInitialized();
    };
    s.settle = []() -> QCoro::Task<> { co_await vx::Delay::current().wait(std::chrono::milliseconds(100)); };
    s.initWindowManager = [] { Registry::get<WindowManager>().ensureInitialized(); };
    s.prepareWindow = [] {
        auto &wm = Registry::get<WindowManager>();
        // The callback may run after this step has returned, while later steps are under way. It
        // refers to the registered manager itself, which therefore has to outlive the wait.
        wm.waitUntilReadyToShow(vx::platform::WindowOptions{}, [&wm] {
            wm.show();
            wm.focus();
            wm.maximize();
        });
    };
    // The lambdas that are coroutines capture nothing, so their tasks do not depend on the lambda
    // object staying alive while they are suspended.
    s.loadFileCache = []() -> QCoro::Task<> { co_await MultiFileAccessUtility::initialize(); };
    s.openDatabase = []() -> QCoro::Task<> {
        auto &db = vx::data::DBHelper::instance();
        co_await db.database();
        co_await db.checkDatabaseStatus();
    };
    // The shared UserState exists from here on; UserCredentials is made (and
    // loads the remembered user) when a screen first asks for it.
    s.provideSession = []() -> QCoro::Task<> {
        UserState::instance();
        co_return;
    };
    // The page factory is set before MyApp is built, so a MainScreen made along with it already
    // finds the factory.
    s.buildRoot = [] {
        // Signed in, the main screen shows the role's tabs.
        MainScreen::setSignedInPageFactory([] { return static_cast<QWidget *>(new HomeTabs); });
        return static_cast<QWidget *>(new MyApp);
    };
    s.showRoot = [](QWidget *root) { Registry::get<WindowManager>().setContent(root); };
    s.checkVersion = [] { return checkAppVersion(); };
    s.showError = [](QWidget *page) {
        // The error page replaces everything, the application's title included;
        // when even the window is missing it becomes a window of its own.
        QGuiApplication::setApplicationDisplayName(QString());
        // The failure may have come before there was a window: when loadSettings throws,
        // initWindowManager has not run. Both the manager and its window are therefore tested, and
        // show() is called here because prepareWindow's callback may not have run.
        if (auto wm = Registry::find<WindowManager>(); wm && wm->window()) {
            wm->window()->setWindowTitle(QString());
            wm->setContent(page);
            wm->show();
            return;
        }
        page->resize(640, 400);
        page->show();
    };
    return s;
}
