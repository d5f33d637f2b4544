/*
 * Checks where LinuxPaths puts the program's folders and that they end up with mode 0700. The XDG
 * variables point into a temporary home, keeping the real user's folders out of it, and a folder
 * made beforehand shows that existing ones are tightened too. A second LinuxPaths, given a root
 * folder, goes through the same mode check.
 */
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/linux/linux_paths.h"
#include "support/file_modes.h"
#include "support/test_env.h"

using vx::platform::LinuxPaths;
using vx::test::modeOf;
using vx::test::ScopedUmask;

namespace {

// An environment variable for the life of the object.
class ScopedEnv {
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the object; string literals do.
    const char *m_name;
    // Tells an unset variable from one set to an empty value, so the destructor restores the right
    // state.
    bool m_had;
    QByteArray m_old;
};

TEST(Paths, TheProgramsFoldersAreTheUsersAloneWhateverTheUmask)
{
    // Under 022 a plain mkdir gives 0777 & ~022 = 0755, so a 0700 below cannot come from the
    // umask.
    const ScopedUmask mask(022);
    QTemporaryDir home;
    // In test mode QStandardPaths ignores the XDG variables set next.
    QStandardPaths::setTestModeEnabled(false);
    const ScopedEnv data("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    const ScopedEnv config("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    const ScopedEnv cache("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    // A folder of an earlier run, made under that umask.
    ASSERT_TRUE(QDir().mkpath(home.path() + "/data/vxgroup/documents"));
    ASSERT_EQ(modeOf(home.path() + "/data/vxgroup/documents"), 0755);

    const LinuxPaths paths;
    const QString folders[] = { paths.documentsDir(), paths.databaseDir(), paths.temporaryDir(),
        paths.configDir() };
    EXPECT_EQ(QStringList(std::begin(folders), std::end(folders)),
        QStringList({ home.path() + "/data/vxgroup/documents",
            home.path() + "/data/vxgroup/databases", home.path() + "/cache/vxgroup/tmp",
            home.path() + "/config/vxgroup" }));
    for (const QString &own : { "/data/vxgroup", "/data/vxgroup/documents",
             "/data/vxgroup/databases", "/cache/vxgroup", "/cache/vxgroup/tmp", "/config/vxgroup" })
        EXPECT_EQ(modeOf(home.path() + own), 0700) << own.toStdString();
    // The desktop's own folders keep the umask's mode.
    EXPECT_EQ(modeOf(home.path() + "/data"), 0755);

    // Under one root folder, the folders below it.
    const LinuxPaths rooted(home.path() + "/portable");
    for (const QString &folder : { rooted.documentsDir(), rooted.databaseDir(),
             rooted.temporaryDir(), rooted.configDir() })
        EXPECT_EQ(modeOf(folder), 0700) << folder.toStdString();
}

} // namespace
