// The sign-in dialog covers the whole window: it is drawn inside that window,
// above the barrier, rather than as a second window as large.
#include <QApplication>
#include <QDir>

#include "signin/signin_fixture.h"

using namespace vx::test;

namespace {

class SignInWindowTest : public SignInTest { };

TEST_F(SignInWindowTest, TheSignInDialogIsDrawnInsideTheWindowItCovers)
{
    MainScreen *s = openApp();
    LoginDialog *d = s->loginDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isWindow());
    EXPECT_EQ(d->window(), &window());
    ASSERT_TRUE(waitUntil([&] { return d->geometry() == window().rect(); }));
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_TRUE(w == &window() || !w->isVisible()) << w->metaObject()->className();

    // What lies under the middle of the window is the dialog, not the barrier
    // or the start-up page beneath it; the fields take typing.
    QWidget *hit = window().childAt(window().rect().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == d || d->isAncestorOf(hit)) << hit->metaObject()->className();
    QTest::keyClicks(d->usernameField(), "giamsat1");
    EXPECT_EQ(d->usernameField()->text(), "giamsat1");

    // A smaller window: the dialog follows it.
    window().resize(600, 500);
    EXPECT_TRUE(waitUntil([&] { return d->geometry() == window().rect(); }));
    QDir().mkpath(VX_BINARY_DIR "/screenshots");
    window().grab().save(VX_BINARY_DIR "/screenshots/signin_window.png");
}

} // namespace
