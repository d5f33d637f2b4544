// The sign-in dialog against the demo backend that scripts/run starts, with
// the program's own tokens and keys.
#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include "core/errors.h"
#include "signin_fixture.h"

using namespace vx;
using namespace vx::test;

// Runs the demo backend as a separate process and signs in through the real dialog, once for each
// row of the table, then tries a refused password and a password request. The steps share that one
// process, so it has to outlive them all.
TEST_F(SignInTest, DemoUsersOfEveryRoleSignInAgainstTheDemoBackend)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    // Listening without a port number lets the system choose a free one. The probe must be closed
    // before the demo process starts, or that process could not bind the same port.
    const int port = probe.serverPort();
    probe.close();
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QProcess demo;
    demo.start(QStringLiteral(VX_BINARY_DIR "/tools/demo_backend/demo_backend"),
               {"--port", QString::number(port), "--signin-key", TestSigninKey, "--client-key", TestClientKey,
                "--data", QDir::cleanPath(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/data"))});
    ASSERT_TRUE(demo.waitForStarted());
    // A started process need not be listening yet. An Error from the request counts as "not
    // ready", so waitUntil asks again.
    ASSERT_TRUE(waitUntil([&] {
        try {
            return await(http::get(QUrl(base + "/health"))).status == 200;
        } catch (const Error &) {
            return false;
        }
    }));
    // Replaces the settings from SetUp, which name the fake backend. The keys equal those given on
    // the command line, so both sides agree on them.
    useSettings(QJsonObject{{"backend_url", base},
                            {"storage_url", QString(base + "/bucket")},
                            {"signin_key", QString::fromLatin1(TestSigninKey)},
                            {"client_signing_key", QString::fromLatin1(TestClientKey)}});

    // "GiamSat1" and "MATKHAU2" vary the case: the sign-in must succeed all the same, and the
    // stored user name is "giamsat1".
    const struct {
        const char *user, *pass, *name, *employeeId, *role;
    } users[] = {
        {"GiamSat1", "matkhau1", "Nguyễn Văn An", "VX0101", "1"},
        {"quanly2", "MATKHAU2", "Trần Thị Bích Ngọc", "VX0202", "2"},
        {"dichvu4", "matkhau4", "Lê Hoàng Minh", "VX0404", "4"},
    };
    for (const auto &u : users) {
        SCOPED_TRACE(u.user);
        resetApp();
        MainScreen *s = openApp();
        typeAndSubmit(u.user, u.pass);
        // Waits for either outcome, so a failed sign-in ends the wait early and the next check
        // prints its message.
        ASSERT_TRUE(waitUntil([&] { return s->isAuthenticated() || s->statusMessage().startsWith("Lỗi"); }))
            << s->statusMessage().toStdString();
        ASSERT_TRUE(s->isAuthenticated()) << s->statusMessage().toStdString();
        EXPECT_EQ(s->userData()->value("username").toString(), QString::fromUtf8(u.user).toLower());
        EXPECT_EQ(s->userData()->value("name").toString(), QString::fromUtf8(u.name));
        EXPECT_EQ(s->userData()->value("employee_id").toString(), QString::fromUtf8(u.employeeId));
        EXPECT_EQ(UserState::instance().queryType(), QString::fromUtf8(u.role));
        EXPECT_TRUE(waitUntil([&] { return nav().dialogCount() == 0; }));
    }

    // A wrong password is the backend's "WRONG".
    resetApp();
    MainScreen *s = openApp();
    typeAndSubmit("giamsat1", "sai");
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage().startsWith("Sai"); }));
    EXPECT_FALSE(s->isAuthenticated());

    // The password dialog's request reaches the demo backend.
    QTest::mouseClick(s->loginDialog()->forgotPasswordLink(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
    QTest::keyClicks(s->passwordDialog()->usernameField(), "giamsat1");
    QTest::mouseClick(s->passwordDialog()->forgotButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !s->passwordDialog()->isBusy(); }));
    EXPECT_EQ(nav().lastSnackBarText(), "Yêu cầu lấy lại mật khẩu đã được gửi");

    // The order matters: the app goes while the server still answers, then the open connections,
    // and the process last. waitForFinished lets it end before its QProcess is destroyed.
    delete m_app.data();
    http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
