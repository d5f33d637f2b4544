/*
 * Builds the surroundings of each test and gives it ways to wait. SetUp fills the process-wide
 * registry and settings with objects the fixture also holds, so a test can inspect what the
 * program used; TearDown empties the registry again. The waits turn the event loop themselves,
 * under limits scaled for slow machines.
 */
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>
#include <limits>

#include "core/settings.h"
#include "platform/channels.h"
#include "platform/linux/desktop_facilities.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/linux/linux_window_manager.h"
#include "platform/registry.h"

namespace vx::test {

QByteArray CountingRandom::bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        out[i] = char(next++ & 0xFF);
    return out;
}

void AppTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    using namespace platform;
    auto &r = Registry::instance();
    r.clear();
    m_paths = std::make_shared<LinuxPaths>(m_dir.path());
    m_prefs = std::make_shared<JsonPreferences>(
        QDir(m_paths->configDir()).filePath(QStringLiteral("preferences.json")));
    m_secure = std::make_shared<FakeSecureStore>();
    m_urls = std::make_shared<FakeUrlLauncher>();
    m_clipboard = std::make_shared<FakeClipboard>();
    m_window = std::make_unique<QMainWindow>();

    for (const char *c : channel::HostOrder)
        r.add(QString::fromLatin1(c),
              std::make_shared<UnavailableFacility>(QStringLiteral("not in tests")));
    r.add(channel::PackageInfo, std::make_shared<FixedPackageInfo>());
    r.add(channel::Paths, m_paths);
    r.add(channel::Displays, std::make_shared<ScreenDisplayInfo>());
    r.add(channel::Preferences, m_prefs);
    r.add(channel::UrlLauncher, m_urls);
    r.add(channel::WindowManager, std::make_shared<LinuxWindowManager>(m_window.get()));
    r.add(channel::SecureStore, m_secure);
    r.add(channel::Clipboard, m_clipboard);

    Settings::setCurrent(Settings(QJsonObject{{QStringLiteral("backend_url"),
                                               QStringLiteral("http://127.0.0.1:9")}},
                                  QStringLiteral("test")));
}

void AppTest::TearDown()
{
    // Set through static functions, so a test's own clock, delay or random source would otherwise
    // stay current for the next test.
    Clock::setCurrent(nullptr);
    Delay::setCurrent(nullptr);
    RandomSource::setCurrent(nullptr);
    m_window.reset();
    QCoreApplication::processEvents();
    platform::Registry::instance().clear();
}

void AppTest::useSettings(const QJsonObject &values)
{
    // Nothing is merged: the backend_url from SetUp is gone unless the values name it.
    Settings::setCurrent(Settings(values, QStringLiteral("test")));
}

QDialog *AppTest::showForm()
{
    m_window->show();
    // The window owns the form, so TearDown deletes it with the window.
    auto *form = new QDialog(m_window.get());
    form->setWindowModality(Qt::WindowModal);
    form->resize(300, 200);
    form->show();
    return QTest::qWaitForWindowExposed(form) ? form : nullptr;
}

void AppTest::writeSmallFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

double waitFactor()
{
    static const double factor = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("VX_TEST_WAIT_FACTOR").toDouble(&ok);
        // Unset, unreadable, zero or negative values count as 1; 0.5 would shorten the waits.
        return ok && value > 0 ? value : 1.0;
    }();
    return factor;
}

int scaledLimit(int ms)
{
    // Computed as double and capped: 30000 ms at a factor of 100000 is 3e9, more than an int
    // holds.
    return int(qMin<double>(double(ms) * waitFactor(), double(std::numeric_limits<int>::max())));
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(scaledLimit(ms));
    // The condition is tested before any event runs and once more after the loop, so it is called
    // at least twice and must bear repeating. A change in the last round still counts.
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace vx::test
