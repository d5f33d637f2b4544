#pragma once

#include <QAbstractButton>
#include <QDir>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "core/http.h"
#include "core/navigator.h"
#include "support/fake_backend.h"
#include "support/test_env.h"
#include "session/user_state.h"

namespace vx::test {

// A window with a root navigator whose home page the test chooses, and a
// fake backend serving as backend, web host and storage bucket.
class HomeTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        useSettings(QJsonObject{{"backend_url", backend.baseUrl()},
                                {"web_host_url", QString(backend.baseUrl() + "/web")},
                                {"storage_url", QString(backend.baseUrl() + "/bucket/")},
                                {"intro_page_url", QString(backend.baseUrl() + "/demo/groupintro")},
                                {"client_signing_key", "khoa_thu_nghiem"}});
    }
    void TearDown() override
    {
        if (nav)
            Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        AppTest::TearDown();
    }

    // Puts `home` as the home page of a new root navigator in the window.
    Navigator *showHome(QWidget *home)
    {
        nav = new Navigator(home);
        window().setCentralWidget(nav);
        window().resize(1280, 800);
        window().show();
        Navigator::setRoot(nav);
        return nav;
    }

    void signIn(const QJsonObject &user) { await(UserState::instance().setUser(user)); }
    static QJsonObject user(const QString &role, const QString &name = QStringLiteral("giamsat1"))
    {
        return QJsonObject{{"username", name}, {"name", "Nguyễn Văn A"}, {"employee_id", "NV001"},
                           {"cham_cong", ""}, {"queryType", role}};
    }

    // A picture of the whole window for a look by eye, under the build folder.
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        window().grab().save(
            QStringLiteral(VX_BINARY_DIR "/screenshots/") + name + QStringLiteral(".png"));
    }

    static void click(QAbstractButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    FakeBackend backend;
    QPointer<Navigator> nav;
};

} // namespace vx::test
