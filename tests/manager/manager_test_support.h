/*
 * Signs a user in before each test and leaves putting the dashboard on screen to open(). The
 * settings must name the fake backend before the credentials are set. The SQL helpers go through
 * the app's own DBHelper, so a test can seed rows and read results back.
 */
#pragma once

#include <QJsonObject>
#include <QPointer>

#include "core/http.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "projects/manager/projectmanagement2.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "session/user_credentials.h"

namespace vx::test {

// The dashboard on a navigator, signed in as abc against the fake backend.
class ManagerScreenTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() }, { "client_signing_key", "khoa_thu_nghiem" } });
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(QStringLiteral("abc"), QStringLiteral("matkhau")));
    }
    void TearDown() override
    {
        // The global root is cleared before its navigator is deleted. The QPointer is null if
        // open() never ran, and deleting null does nothing.
        Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        AppTest::TearDown();
    }

    vx::sqlite::Database &db() { return *await(vx::data::DBHelper::instance().database()); }
    QStringList column(const QString &sql)
    {
        QStringList out;
        // QVariantMap orders by key, so first() is the alphabetically first column; select just
        // one.
        for (const QVariantMap &row : db().query(sql))
            out << row.first().toString();
        return out;
    }

    // Shown: the opening sequence runs. Hidden: only what the test calls.
    ProjectManagement2 *open(bool shown)
    {
        auto *screen = new ProjectManagement2;
        nav = new Navigator(screen);
        window().setCentralWidget(nav);
        window().resize(1100, 900);
        Navigator::setRoot(nav);
        if (shown)
            window().show();
        return screen;
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
};

} // namespace vx::test
