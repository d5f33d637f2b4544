#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "platform/linux/json_preferences.h"
#include "support/test_env.h"

using vx::platform::JsonPreferences;

TEST(Preferences, EveryValueKeepsItsKindAcrossARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.json");
    {
        JsonPreferences prefs(file);
        EXPECT_TRUE(prefs.setBool("is_authenticated", true));
        EXPECT_TRUE(prefs.setInt("count", 9007199254740993LL)); // beyond a double's precision
        EXPECT_TRUE(prefs.setDouble("ratio", 30.0));
        EXPECT_TRUE(prefs.setString("username", "nguyễn văn a"));
        EXPECT_TRUE(prefs.setStringList("list", {"a", "", "c"}));
        EXPECT_TRUE(prefs.setString("update_response/4", "[]")); // "/" in a key
        EXPECT_TRUE(prefs.setString("empty", ""));
    }
    JsonPreferences prefs(file);
    EXPECT_EQ(prefs.getBool("is_authenticated"), true);
    EXPECT_EQ(prefs.getInt("count"), 9007199254740993LL);
    ASSERT_TRUE(prefs.getDouble("ratio").has_value());
    EXPECT_EQ(prefs.get("ratio").typeId(), QMetaType::Double);
    EXPECT_EQ(prefs.getString("username"), QString("nguyễn văn a"));
    EXPECT_EQ(prefs.getStringList("list"), QStringList({"a", "", "c"}));
    EXPECT_EQ(prefs.getString("update_response/4"), QString("[]"));
    EXPECT_EQ(prefs.getString("empty"), QString(""));
    // A value is only read back as its own kind.
    EXPECT_FALSE(prefs.getInt("ratio").has_value());
    EXPECT_FALSE(prefs.getString("count").has_value());
    EXPECT_FALSE(prefs.getBool("missing").has_value());
}

TEST(Preferences, ClearAndRemoveReachTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.json");
    JsonPreferences prefs(file);
    prefs.setString("a", "1");
    prefs.setString("b", "2");
    prefs.remove("a");
    EXPECT_EQ(JsonPreferences(file).keys(), QStringList{"b"});
    prefs.clear();
    EXPECT_TRUE(JsonPreferences(file).keys().isEmpty());
    prefs.setBool("db_reset_v30", true);
    EXPECT_EQ(JsonPreferences(file).getBool("db_reset_v30"), true);
}

TEST(Preferences, AKilledWriterLeavesACompleteFile)
{
    QTemporaryDir dir;
    const QString writer = QStringLiteral(VX_BINARY_DIR "/tests/prefs_writer");
    ASSERT_TRUE(QFile::exists(writer));
    for (int round = 0; round < 3; ++round) {
        // A file of its own each round: a writer started on the last round's
        // file would first pair its counter 0 with that round's payload.
        const QString file = dir.filePath(QStringLiteral("prefs%1.json").arg(round));
        QProcess process;
        process.start(writer, {file});
        ASSERT_TRUE(process.waitForStarted());
        // Kill it mid-stream: once it has written both keys, at a different
        // moment each round.
        ASSERT_TRUE(vx::test::waitUntil([&] { return JsonPreferences(file).getString("payload").has_value(); }));
        // Only spreads the moment of the kill; the check holds at any moment.
        QThread::msleep(50 + 70 * round);
        process.kill(); // SIGKILL: no chance to finish the write
        process.waitForFinished();

        JsonPreferences prefs(file);
        const auto counter = prefs.getInt("counter");
        ASSERT_TRUE(counter.has_value()) << "round " << round;
        const auto payload = prefs.getString("payload");
        ASSERT_TRUE(payload.has_value());
        // The file is one whole state: the payload of this counter or of the one before.
        const qint64 n = payload->mid(4096).toLongLong();
        EXPECT_TRUE(n == *counter || n == *counter - 1) << n << " vs " << *counter;
        EXPECT_FALSE(QFile::exists(file + ".unreadable"));
    }
}

TEST(Preferences, AWriteThatCannotReachTheDiskReportsFailure)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    JsonPreferences prefs(dir.filePath("not-a-folder/prefs.json"));
    EXPECT_FALSE(prefs.setString("lost", "no"));
}

// A second process of the program keeps writing its own preference (its last
// position, say) while the first signs out: what the sign-out removed is not
// written back, so the next start asks for the sign-in.
TEST(Preferences, ASignOutStaysOutWhileAnotherProcessWrites)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.json");
    const QString writer = QStringLiteral(VX_BINARY_DIR "/tests/prefs_writer");
    JsonPreferences mine(file);
    mine.setString("username", "nv.a");
    mine.setString("current_user", R"({"username":"nv.a","queryType":"1"})");
    mine.setBool("is_authenticated", true);

    // The other process read the signed-in file when it started.
    QProcess other;
    other.start(writer, { file });
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_TRUE(vx::test::waitUntil([&] { return JsonPreferences(file).getInt("counter").has_value(); }));

    ASSERT_TRUE(mine.clear()); // "Đăng xuất"
    // It has written again since.
    ASSERT_TRUE(vx::test::waitUntil([&] { return JsonPreferences(file).getInt("counter").has_value(); }));
    const qint64 afterSignOut = *JsonPreferences(file).getInt("counter");
    ASSERT_TRUE(vx::test::waitUntil([&] { return JsonPreferences(file).getInt("counter").value_or(0) > afterSignOut + 10; }));
    other.kill();
    other.waitForFinished();

    const JsonPreferences next(file);
    for (const char *key : { "username", "current_user", "is_authenticated" })
        EXPECT_FALSE(next.contains(key)) << key;
    // Each process's own change survives the other's.
    mine.setString("contracts_role", "Manager");
    EXPECT_TRUE(JsonPreferences(file).getInt("counter").has_value());
    EXPECT_EQ(JsonPreferences(file).getString("contracts_role"), QStringLiteral("Manager"));
}

// The user's name, employee id and last position are for that user alone.
TEST(Preferences, TheFileIsItsUsersAloneWhateverTheUmask)
{
    QTemporaryDir dir;
    const mode_t old = ::umask(022);
    const QString file = dir.filePath("prefs.json");
    JsonPreferences prefs(file);
    prefs.setString("username", "nv.a");
    ::umask(old);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A later change keeps it so.
    ::chmod(QFile::encodeName(file).constData(), 0644);
    prefs.setString("username", "nv.b");
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}
