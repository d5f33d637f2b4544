/*
 * Tests when the sign-in, password and version dialogs may close, how the sign-in panel is laid
 * out, and which window gets the keys. The tests open the app, act on the real widgets with
 * simulated input, and read the outcome from the navigator's dialog count and the widgets' own
 * state. Where a moment between request and answer matters, the fake backend delays its reply, and
 * waitUntil bridges the work done in the event loop.
 */
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>

#include "core/dialog_hold.h"
#include "shell/password_dialog.h"
#include "shell/version_check.h"
#include "support/program_dialog.h"
#include "support/window_input.h"
#include "signin_fixture.h"

using namespace vx::test;

TEST_F(SignInTest, TheSignInDialogRefusesEscapeAndCloseRequests)
{
    MainScreen *s = openApp();
    ASSERT_EQ(nav().dialogCount(), 1);
    LoginDialog *d = s->loginDialog();
    QTest::keyClick(d->usernameField(), Qt::Key_Escape);
    EXPECT_FALSE(d->close()); // what a window manager's close (Alt+F4) asks for
    // Lets posted events run, so that a close that was merely deferred would show in the checks
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(nav().dialogCount(), 1);
    EXPECT_EQ(s->loginDialog(), d);
    EXPECT_FALSE(s->isLoadingTimerActive());
}

TEST_F(SignInTest, TheSignInPanelIsUpToFourHundredWideWithItsTitleOnOneLine)
{
    MainScreen *s = openApp();
    LoginDialog *d = s->loginDialog();
    // The panel is measured only after the dialog has taken the window's width, since resizing is
    // finished in the event loop.
    ASSERT_TRUE(waitUntil([&] { return d->width() == window().width(); }));
    auto *panel = d->findChild<QFrame *>("loginPanel");
    EXPECT_EQ(panel->width(), LoginDialog::MaxPanelWidth);

    for (const char *name : { "loginTitle", "loginHint" }) {
        auto *label = d->findChild<QLabel *>(name);
        const QFontMetrics metrics(label->font());
        const QStringList lines = label->text().split('\n');
        // Each written line fits the label's width, so none wraps.
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << name;
        // A label with n written lines must stay below n + 1 line spacings: a title of one line
        // has to be lower than two, so a wrapped line would fail.
        EXPECT_LT(label->height(), metrics.lineSpacing() * (lines.size() + 1)) << name;
    }
    EXPECT_EQ(d->findChild<QLabel *>("loginTitle")->font().pixelSize(), 24);
    EXPECT_EQ(d->findChild<QLabel *>("loginHint")->font().pixelSize(), 10);
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    d->grab().save(VX_BINARY_DIR "/screenshots/signin_dialog.png");

    // A narrow window narrows the panel with it.
    window().resize(420, 600);
    ASSERT_TRUE(waitUntil([&] { return d->width() == 420; }));
    // 420 - 2 * 16 + 1 is 389, so the panel may be at most 388 wide, which leaves 32 pixels beside
    // it.
    EXPECT_LT(panel->width(), 420 - 2 * 16 + 1);
}

TEST_F(SignInTest, ThePasswordDialogClosesOnlyByItsCancelButton)
{
    MainScreen *s = openApp();
    QTest::mouseClick(s->loginDialog()->forgotPasswordLink(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
    // A QPointer turns null when the dialog is deleted, so the checks after closing can test it
    // without touching a dead object.
    QPointer<PasswordDialog> d = s->passwordDialog();
    backend.on("POST", "/matkhauquen/.+", [](const RecordedRequest &) {
        Reply r = Reply::text("", 200);
        // Holds the answer back long enough for the second round of refusals to meet a busy
        // dialog.
        r.delayMs = 300;
        return r;
    });
    QTest::keyClicks(d->usernameField(), "giamsat1");

    // Tries three ways out, Escape, close() and a click on the barrier, and expects the dialog to
    // stay visible and the count to stay 1. It is run both idle and during a request, since the
    // refusal must not depend on either state.
    auto refuses = [&](const char *when) {
        QTest::keyClick(d->usernameField(), Qt::Key_Escape);
        d->close();
        // A click on the dimmed window beside it.
        if (auto *barrier = window().findChild<QWidget *>("dialogBarrier"))
            QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::processEvents();
        EXPECT_TRUE(d && d->isVisible()) << when;
        EXPECT_EQ(nav().dialogCount(), 1) << when;
    };
    refuses("idle");
    QTest::mouseClick(d->forgotButton(), Qt::LeftButton);
    // Has to hold straight after the click; otherwise the next round would only repeat the idle
    // case.
    ASSERT_TRUE(d->isBusy());
    refuses("busy");
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy(); }));

    QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
    // Deleted or merely hidden both count as closed here, as long as the navigator no longer lists
    // the dialog.
    EXPECT_TRUE(waitUntil([&] { return nav().dialogCount() == 0 && (!d || !d->isVisible()); }));
}

TEST_F(SignInTest, AReplyArrivingAfterTheScreenWentAwayChangesNothing)
{
    backend.on("GET", "/loginweb/.+", [](const RecordedRequest &) {
        Reply r = Reply::text("OK@Lê Hoàng Minh@VX0404@x@4");
        r.delayMs = 300;
        return r;
    });
    openApp();
    typeAndSubmit("dichvu4", "matkhau4");
    // The request must have reached the backend before the screen is deleted, or there would be no
    // late reply to test.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/loginweb/.+").size() == 1; }));
    // The screen goes (role "4" replaces it) while the reply is on its way.
    delete m_app.data();
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QTest::qWait(200); // the answer reaches the client; nothing may come of it
    // The delayed text has the form of an accepted sign-in, so memory and both stored keys are
    // checked for traces of it.
    EXPECT_FALSE(UserState::instance().currentUser().has_value());
    EXPECT_FALSE(prefs().contains("is_authenticated"));
    EXPECT_FALSE(prefs().contains("login_response"));
}

// "Thông tin phiên bản" shown before the sign-in (under it in time) or after
// it lies over the sign-in as a window of its own: "Đóng" closes it, also
// after the window was minimised and restored, and the sign-in then takes
// the keys without a click. Typing meanwhile reaches no sign-in field.
TEST_F(SignInTest, TheVersionPromptOverOrUnderTheSignInClosesAndGivesBackTheKeys)
{
    vx::version::CheckResult result;
    result.current = "1.0.4";
    result.server = "1.0.4";
    result.fetched = true;
    // Shown first, the prompt lies under the sign-in the start-up opens next.
    for (const bool promptFirst : { true, false }) {
        SCOPED_TRACE(promptFirst);
        MainScreen *s = nullptr;
        QPointer<VersionDialog> prompt;
        // The app is put together by hand in this branch, because the prompt has to be shown
        // before the start-up opens the sign-in dialog. The wait then ends once that dialog exists
        // too.
        if (promptFirst) {
            m_app = new MyApp;
            window().setCentralWidget(m_app);
            window().resize(1000, 700);
            window().show();
            prompt = new VersionDialog(result);
            nav().showDialog(prompt);
            s = screen();
            ASSERT_TRUE(waitUntil([s] { return s->hasStarted() && s->loginDialog(); }));
        } else {
            s = openApp();
            ASSERT_TRUE(s->loginDialog());
            prompt = new VersionDialog(result);
            nav().showDialog(prompt);
        }
        // A window has no reliable picture until it is exposed, and the screenshots follow.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
        QCoreApplication::processEvents();
        const QString shots = QStringLiteral(VX_BINARY_DIR "/screenshots/signin_version_notice");
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        const QString order = promptFirst ? QStringLiteral("_under") : QString();
        vx::test::seenOn(&window()).save(shots + order + QStringLiteral(".png"));
        window().grab().save(shots + order + QStringLiteral("_window.png"));
        prompt->grab().save(shots + order + QStringLiteral("_card.png"));
        LoginDialog *login = s->loginDialog();
        // The field is given the focus and the keys are aimed at the main window itself, so an
        // empty field shows that the prompt holds them back, not that the focus was elsewhere.
        login->usernameField()->setFocus();
        vx::test::typeKeys("abc", window().windowHandle());
        EXPECT_EQ(login->usernameField()->text(), "");

        window().showMinimized();
        QCoreApplication::processEvents();
        window().showNormal();
        QCoreApplication::processEvents();
        // Minimising and restoring the main window must leave the prompt as the top holder.
        EXPECT_EQ(vx::dialog_hold::topHolder(), prompt.data());
        vx::test::windowClick(prompt->findChild<QPushButton *>("closeButton"));
        // prompt is a QPointer, so this waits for the dialog's deletion, not just for it to be
        // hidden.
        ASSERT_TRUE(waitUntil([&] { return !prompt; }));
        // Typed keys go to the active window, so the main window has to be active again before the
        // next typing.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &window(); }));
        login->usernameField()->setFocus();
        vx::test::typeKeys("nv1");
        EXPECT_EQ(login->usernameField()->text(), "nv1");
        // Only the sign-in dialog is left; the prompt has given up its place in the navigator.
        EXPECT_EQ(nav().dialogCount(), 1);
        resetApp();
    }
}
