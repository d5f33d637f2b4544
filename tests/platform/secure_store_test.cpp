#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/linux/keychain_secure_store.h"
#include "support/test_env.h"

using vx::platform::KeychainSecureStore;
using vx::test::await;

namespace {
// Whether a file under `root` written since `since` holds `needle` (the
// working folder also holds the build's executables, hundreds of megabytes
// that no store could have written).
bool treeContains(const QString &root, const QByteArray &needle,
    const QDateTime &since = QDateTime::fromSecsSinceEpoch(0))
{
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().lastModified() < since)
            continue;
        QFile f(it.filePath());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}
} // namespace

// No secret service on the bus: secrets live in memory for the run and never
// reach a file, and the store does not report failure.
TEST(SecureStore, WithoutACredentialServiceSecretsStayInMemory)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path().toUtf8() + "/no-bus");

    // A second back: file times may be kept to the whole second.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    KeychainSecureStore store(QStringLiteral("vxgroup-test"));
    const QString secret = QStringLiteral("mật-khẩu-7f3a9c");
    await(store.write(QStringLiteral("password"), secret));
    EXPECT_TRUE(store.memoryOnly());
    EXPECT_EQ(await(store.read(QStringLiteral("password"))), std::optional<QString>(secret));
    await(store.write(QStringLiteral("auth_token"), QStringLiteral("tok")));
    await(store.remove(QStringLiteral("auth_token")));
    EXPECT_FALSE(await(store.read(QStringLiteral("auth_token"))).has_value());

    EXPECT_FALSE(treeContains(home.path(), secret.toUtf8()));
    EXPECT_FALSE(treeContains(QDir::currentPath(), secret.toUtf8(), started));

    await(store.removeAll());
    EXPECT_FALSE(await(store.read(QStringLiteral("password"))).has_value());
}

// With a real Secret Service (GNOME Keyring in its own D-Bus session): the
// secret goes to the keyring, survives a new store object, and removeAll
// takes every entry away.
TEST(SecureStore, UsesTheSecretServiceWhenOneAnswers)
{
    if (qEnvironmentVariableIsSet("VX_KEYRING_CHILD")) {
        {
            KeychainSecureStore store(QStringLiteral("vxgroup-test"));
            await(store.write(QStringLiteral("password"), QStringLiteral("khóa-bí-mật")));
            await(store.write(QStringLiteral("auth_token"), QStringLiteral("tok")));
            ASSERT_FALSE(store.memoryOnly());
        }
        KeychainSecureStore again(QStringLiteral("vxgroup-test"));
        EXPECT_EQ(await(again.read(QStringLiteral("password"))),
                  std::optional<QString>(QStringLiteral("khóa-bí-mật")));
        await(again.removeAll());
        EXPECT_FALSE(await(again.read(QStringLiteral("password"))).has_value());
        EXPECT_FALSE(await(again.read(QStringLiteral("auth_token"))).has_value());
        EXPECT_FALSE(again.memoryOnly());
        return;
    }
    const QString runner = QStandardPaths::findExecutable("dbus-run-session");
    if (runner.isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon missing";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VX_KEYRING_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runner, {"--", QStringLiteral(VX_SOURCE_DIR "/tests/helpers/with_keyring.sh"),
                         QCoreApplication::applicationFilePath(),
                         "--gtest_filter=SecureStore.UsesTheSecretServiceWhenOneAnswers"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
