// A forced new login clears what identifies the user, not the database: the
// next start of the program still finds every local row.
#include <QDir>

#include "data/db_helper.h"
#include "data/sqlite.h"
#include "platform/channels.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "signin_fixture.h"
#include "support/child_run.h"
#include "support/db_log.h"

using namespace vx::test;
using vx::data::DBHelper;
using vx::platform::Registry;

namespace {
constexpr auto FolderVariable = "VX_NEXT_START_FOLDER";
}

// The next start: a new process over the same folders.
TEST(NextStartChild, FindsTheRowsOfTheLastRun)
{
    if (!inChildRun())
        GTEST_SKIP() << "runs in a child process";
    const QString folder = childValue(FolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    auto paths = std::make_shared<vx::platform::LinuxPaths>(folder);
    Registry::instance().add(vx::platform::channel::Paths, paths);
    Registry::instance().add(vx::platform::channel::Preferences,
        std::make_shared<vx::platform::JsonPreferences>(
            QDir(paths->configDir()).filePath(QStringLiteral("preferences.json"))));
    DbLog log;
    vx::sqlite::Database *db = await(DBHelper::instance().database());
    ASSERT_NE(db, nullptr);
    EXPECT_FALSE(log.has("Forcing database reset for version 30..."));
    const auto rows = db->query("SELECT x FROM kept_marker");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("x").toInt(), 42);
    Registry::instance().clear();
}

TEST_F(SignInTest, AForcedNewLoginLeavesTheDatabaseToTheNextStart)
{
    vx::sqlite::Database *db = await(DBHelper::instance().database());
    ASSERT_NE(db, nullptr);
    db->exec("CREATE TABLE kept_marker (x INTEGER); INSERT INTO kept_marker VALUES (42)");

    // Remembered credentials that the backend refuses: the loading timer forces a new login.
    setTimeScale(5);
    prefs().setString("username", "giamsat1");
    secure().values.insert("password", "cu");
    backend.on("GET", "/loginweb/.+", Reply::text("WRONG"));
    MainScreen *s = openApp();
    ASSERT_TRUE(waitUntil(
        [&] { return nav().dialogCount() == 1 && !prefs().contains("username"); }));
    EXPECT_FALSE(s->isAuthenticated());

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(FolderVariable), root());
    const ChildResult next
        = runTestInChild(QStringLiteral("NextStartChild.FindsTheRowsOfTheLastRun"), env);
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
}
