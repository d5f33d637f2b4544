/*
 * Gives the director tests their surroundings: a log catcher hooked into Qt's message handler, and
 * a fixture with database, login, fake backend answers and a navigator. SetUp and TearDown mirror
 * each other around the database connection, which is shared by the whole process. A test opens a
 * screen through push, which makes a new navigator and makes it the root.
 */
#include "director/director_test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QWidget>

namespace vx::test {
namespace {

// Qt takes a plain function as handler, so its state lives here. It serves one DirectorLog at a
// time. The mutex is needed because messages may come from other threads.
QtMessageHandler g_directorPrevious = nullptr;
QStringList g_directorLines;
QMutex g_directorMutex;

void directorHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("vx.director")) {
        QMutexLocker lock(&g_directorMutex);
        g_directorLines << message;
    }
    // Passed on after the lock is released, so the earlier handler still gets each message and
    // does not run under the mutex.
    if (g_directorPrevious)
        g_directorPrevious(type, context, message);
}

} // namespace

DirectorLog::DirectorLog()
{
    g_directorLines.clear();
    g_directorPrevious = qInstallMessageHandler(directorHandler);
}
DirectorLog::~DirectorLog() { qInstallMessageHandler(g_directorPrevious); }

QStringList DirectorLog::lines() const
{
    QMutexLocker lock(&g_directorMutex);
    return g_directorLines;
}

QStringList DirectorLog::matching(const QString &start) const
{
    QStringList out;
    for (const QString &line : lines())
        if (line.startsWith(start))
            out << line;
    return out;
}

void DirectorTest::SetUp()
{
    AppTest::SetUp();
    // A connection left by an earlier test of this process points into that
    // test's folder: this test opens its own file.
    vx::data::DBHelper::instance().releaseConnectionForTests();
    video = installFakeVideo();
    settings();
    UserCredentials *credentials = await(UserCredentials::instance());
    await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
}

void DirectorTest::TearDown()
{
    Navigator::setRoot(nullptr);
    // nav is a QPointer: if the test has already deleted the navigator, data() is null and the
    // delete does nothing.
    delete nav.data();
    // Deferred deletes and the screen's last detached steps run now, while
    // the database is still this test's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    vx::http::resetConnections();
    // Closed before the test's folder goes.
    vx::data::DBHelper::instance().releaseConnectionForTests();
    // A scaled delay set by one test must not speed up the next.
    Delay::setCurrent(nullptr);
    AppTest::TearDown();
}

void DirectorTest::settings(const QJsonObject &extra)
{
    QJsonObject values { { "backend_url", backend.baseUrl() },
        { "client_signing_key", "khoa_thu_nghiem" } };
    // insert replaces an existing key, so extra can override the two defaults.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        values.insert(it.key(), it.value());
    useSettings(values);
}

QStringList DirectorTest::column(const QString &sql)
{
    QStringList out;
    // A row is a map sorted by column name, so first() is only clear when the query selects a
    // single column.
    for (const QVariantMap &row : db().query(sql))
        out << row.first().toString();
    return out;
}

void DirectorTest::push(QWidget *screen, bool shown)
{
    nav = new Navigator(new QWidget);
    window().setCentralWidget(nav);
    window().resize(1100, 800);
    Navigator::setRoot(nav);
    nav->push(screen);
    if (shown)
        window().show();
}

bool DirectorTest::dialogsClosed()
{
    const bool closed = waitUntil([this] { return nav && nav->dialogCount() == 0; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed;
}

void DirectorTest::serveProjects()
{
    // A test that needs another answer on one of these paths registers it after this call.
    backend.on("GET", "/myrole/abc", Reply::text("VX-DV"));
    backend.on("GET", "/projectlist/abc",
        Reply::json(R"([{"BoPhan":"Kho A","MaBP":"KA"},{"BoPhan":"Bệnh viện B","MaBP":"BV"}])"));
    backend.on("GET", "/dscn/abc",
        Reply::json(R"([{"UID":"W1","MaNV":"NV1","NguoiDung":"abc","VT":"Sảnh","BoPhan":"Kho A"}])"));
}

} // namespace vx::test
