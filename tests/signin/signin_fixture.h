#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/clock.h"
#include "core/navigator.h"
#include "shell/login_dialog.h"
#include "shell/main_screen.h"
#include "shell/my_app.h"
#include "platform/linux/json_preferences.h"
#include "session/session_fixture.h"
#include "support/fake_video.h"
#include "session/user_credentials.h"
#include "session/user_state.h"
#include "shell/video_background.h"

namespace vx::test {

// The whole root (MyApp with its navigator and MainScreen) in the test window,
// against the fake backend, with every timer of the sign-in shortened.
class SignInTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_video = installFakeVideo();
        setTimeScale(50); // 5 s → 100 ms, 10 s → 200 ms
        backend.on("POST", "/tokenweb", Reply::text("ok"));
    }
    void TearDown() override
    {
        delete m_app.data();
        QCoreApplication::processEvents();
        SessionTest::TearDown();
    }

    void setTimeScale(double factor) { Delay::setCurrent(std::make_shared<ScaledDelay>(factor)); }

    // Shows the root and waits until the main screen's start (restore and
    // token refresh) has run.
    MainScreen *openApp()
    {
        m_app = new MyApp;
        window().setCentralWidget(m_app);
        window().resize(1000, 700);
        window().show();
        MainScreen *s = screen();
        EXPECT_TRUE(waitUntil([s] { return s->hasStarted(); })) << "the main screen never started";
        return s;
    }
    MainScreen *screen() const { return m_app ? m_app->findChild<MainScreen *>() : nullptr; }
    Navigator &nav() const { return *m_app->navigator(); }

    // Closes the root and forgets the session, as a fresh install would have it.
    void resetApp()
    {
        delete m_app.data();
        QCoreApplication::processEvents();
        await(UserState::instance().clearUser());
        if (UserCredentials *c = UserCredentials::current())
            await(c->clearCredentials());
        prefs().clear();
        secure().values.clear();
        backend.clearRequests();
    }

    // Types both fields of the open sign-in dialog and presses Enter in the password.
    void typeAndSubmit(const QString &user, const QString &pass)
    {
        LoginDialog *d = screen()->loginDialog();
        ASSERT_NE(d, nullptr);
        d->usernameField()->clear();
        d->passwordField()->clear();
        QTest::keyClicks(d->usernameField(), user);
        QTest::keyClicks(d->passwordField(), pass);
        QTest::keyClick(d->passwordField(), Qt::Key_Return);
    }

    // The plain text of the encrypted credentials in a raw request target.
    static QByteArray credentialsIn(const QString &encodedTail)
    {
        return decryptToken(QString::fromLatin1(QByteArray::fromPercentEncoding(encodedTail.toLatin1())));
    }

    QPointer<MyApp> m_app;
    FakeVideo m_video;
};

} // namespace vx::test
