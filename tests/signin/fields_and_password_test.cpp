// The sign-in dialog's fields and the password dialog it leads to.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include "support/held_delay.h"
#include "shell/password_dialog.h"
#include "support/raw_http_server.h"
#include "signin_fixture.h"

using namespace vx;
using namespace vx::test;

namespace {

// Typing and pasting both go through the field's own editing.
void typeInto(QLineEdit *field, const QString &text, bool paste)
{
    if (!paste) {
        // One key event per character, carrying its text (QTest only knows ASCII keys).
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(field, &release);
        }
        return;
    }
    QApplication::clipboard()->setText(text);
    // Reading the text back tells whether the platform kept it; paste() would otherwise insert
    // something else or nothing.
    if (QApplication::clipboard()->text() == text)
        field->paste();
    else
        field->insert(text); // no clipboard on this platform: the same editing path
}

} // namespace

// Runs one table through typing and pasting, since a filter tied to key events alone would let
// pasted text through. The length limit, the hidden password and the Enter key follow, and the
// password dialog's field is held to the same rule.
TEST_F(SignInTest, FieldsKeepOnlyTheirCharactersAndFiftyOfThem)
{
    MainScreen *s = openApp();
    LoginDialog *login = s->loginDialog();
    ASSERT_NE(login, nullptr);
    const QString fifty(50, QLatin1Char('a'));
    // The user name keeps letters, digits, '.', '@', '_' and '-'; the password drops '_' and '-'
    // as well. "giam sat/1é+=ạ!" loses the blank, the signs and the accented letters and leaves
    // "giamsat1", while "mat khau_-/1é+=" leaves "matkhau1".
    const struct {
        const char *which;
        const char *text;
        const char *kept;
    } cases[] = {
        {"user", "Ab9.@_-", "Ab9.@_-"},
        {"user", "giam sat/1é+=ạ!", "giamsat1"},
        {"user", "tab\there", "tabhere"},
        {"pass", "Ab9.@", "Ab9.@"},
        {"pass", "mat khau_-/1é+=", "matkhau1"},
    };
    for (bool paste : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.which) + " " + c.text + (paste ? " pasted" : " typed"));
            // which is a plain C string; wrapping it in a QByteArray makes == compare the text
            // instead of the pointers.
            QLineEdit *field = QByteArray(c.which) == "user" ? login->usernameField() : login->passwordField();
            field->clear();
            typeInto(field, QString::fromUtf8(c.text), paste);
            EXPECT_EQ(field->text(), QString::fromUtf8(c.kept));
        }
        for (QLineEdit *field : {login->usernameField(), login->passwordField()}) {
            SCOPED_TRACE(paste ? "pasted" : "typed");
            field->clear();
            // 52 characters go in and the first 50 stay; the "bc" at the end is cut.
            typeInto(field, fifty + "bc", paste);
            EXPECT_EQ(field->text(), fifty);
            typeInto(field, "z", paste);
            EXPECT_EQ(field->text(), fifty) << "a 51st character is not taken";
            // Dropped characters do not count towards the 50.
            field->clear();
            // The two blanks and the slash are dropped first, so "z" becomes the 50th character
            // and fits. Cutting this 53-character text to 50 before filtering would keep only the
            // 49 letters.
            typeInto(field, QString(49, QLatin1Char('b')) + " / z", paste);
            EXPECT_EQ(field->text(), QString(49, QLatin1Char('b')) + "z");
        }
    }
    // The password is hidden behind "•"; Enter in the user name moves on.
    login->passwordField()->setText("abc");
    EXPECT_EQ(login->passwordField()->displayText(), QString(3, QChar(0x2022)));
    login->usernameField()->setFocus();
    // hasFocus() is true only in an active window, so the dialog's window is activated before
    // Enter is pressed.
    QApplication::setActiveWindow(login);
    QTest::keyClick(login->usernameField(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return login->passwordField()->hasFocus(); }));
    // Enter in the user name moved the focus without sending anything; the backend has seen no
    // request in this test.
    EXPECT_EQ(backend.count(), 0);

    // The same rule in the password dialog's field.
    QTest::mouseClick(login->forgotPasswordLink(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
    QLineEdit *field = s->passwordDialog()->usernameField();
    typeInto(field, "quan ly/2é" + fifty, true);
    // "quan ly/2é" filters to the seven characters "quanly2", so 43 of the fifty letters still
    // fit.
    EXPECT_EQ(field->text(), QString("quanly2" + fifty).left(50));
}

TEST_F(SignInTest, TheLinkReplacesTheSignInDialogWithThePasswordDialog)
{
    MainScreen *s = openApp();
    ASSERT_EQ(nav().dialogCount(), 1);
    QTest::mouseClick(s->loginDialog()->forgotPasswordLink(), Qt::LeftButton);
    // Both halves are awaited together, because the replacement is done only when the old dialog
    // is gone and the new one is there.
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr && s->loginDialog() == nullptr; }));
    EXPECT_EQ(nav().dialogCount(), 1);
    // A count of one would also fit the wrong dialog; this ties the top route to the password
    // dialog.
    EXPECT_EQ(nav().widgetOf(nav().topRoute()), s->passwordDialog());
    QTest::mouseClick(s->passwordDialog()->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return nav().dialogCount() == 0; }));
    // Waiting: the background with its indicator, and no sign-in dialog comes back.
    // (An observation window: a slow machine can only shorten what it sees.)
    QTest::qWait(300);
    EXPECT_EQ(nav().dialogCount(), 0);
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_TRUE(s->findChild<VideoBackground *>()->isVisible());
}

TEST_F(SignInTest, PasswordRequestsReportSuccessOnlyForAnAcceptedAnswer)
{
    RandomSource::setCurrent(std::make_shared<CountingRandom>());
    // 204 counts as success just as 200 does, while 500 and 404 bring the same red notice
    // whichever button was used.
    const struct {
        const char *button;
        const char *path;
        int status;
        const char *notice;
        bool red;
    } cases[] = {
        {"forgot", "/matkhauquen/giamsat1", 200, "Yêu cầu lấy lại mật khẩu đã được gửi", false},
        {"reset", "/matkhaureset/giamsat1", 204, "Yêu cầu đặt lại mật khẩu đã được gửi", false},
        {"forgot", "/matkhauquen/giamsat1", 500, "Có lỗi xảy ra", true},
        {"reset", "/matkhaureset/giamsat1", 404, "Có lỗi xảy ra", true},
    };
    MainScreen *s = openApp();
    QTest::mouseClick(s->loginDialog()->forgotPasswordLink(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
    PasswordDialog *d = s->passwordDialog();
    QTest::keyClicks(d->usernameField(), "giamsat1");
    // One dialog serves all the rows, so each later row also shows that it can be used again after
    // the result before it.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.status));
        // Forgets the previous row's request, so that the single request checked below belongs to
        // this row.
        backend.clearRequests();
        backend.on("POST", "/matkhau(quen|reset)/.+", [&c](const RecordedRequest &) {
            Reply r = Reply::text("", c.status);
            // Keeps the request unanswered while the busy state is checked.
            r.delayMs = 150;
            return r;
        });
        QPushButton *button = QByteArray(c.button) == "forgot" ? d->forgotButton() : d->resetButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // While it runs: field disabled, no buttons, no "Huỷ".
        ASSERT_TRUE(d->isBusy());
        EXPECT_FALSE(d->usernameField()->isEnabled());
        EXPECT_FALSE(d->forgotButton()->isVisible());
        EXPECT_FALSE(d->resetButton()->isVisible());
        EXPECT_FALSE(d->cancelButton()->isVisible());
        ASSERT_TRUE(waitUntil([&] { return !d->isBusy(); }));
        EXPECT_EQ(nav().lastSnackBarText(), QString::fromUtf8(c.notice));
        // More red than green stands for the error colour, so the test does not depend on an exact
        // shade.
        EXPECT_EQ(nav().lastSnackBarColor().red() > nav().lastSnackBarColor().green(), c.red);
        EXPECT_TRUE(d->usernameField()->isEnabled());
        EXPECT_TRUE(d->forgotButton()->isVisible());
        EXPECT_TRUE(d->cancelButton()->isVisible());
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open";

        const auto sent = backend.requests();
        // An assertion that stops the test, because sent[0] is read next and an empty list has no
        // such element.
        ASSERT_EQ(sent.size(), 1);
        const RecordedRequest &r = sent[0];
        EXPECT_EQ(r.requestLine, QString("POST ") + c.path + " HTTP/1.1");
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_EQ(r.header("Accept"), "*/*");
        // The sign-in token, as stored by its making, not the client's bearer token.
        EXPECT_EQ(r.header("Authorization"), "Bearer " + secure().values.value("auth_token").toLatin1());
        EXPECT_EQ(r.header("X-Timestamp"), secure().values.value("token_timestamp").toLatin1());
        // The token opens with the key from the settings. One made under another key would give
        // the padding marker or unreadable bytes, and neither starts with this text.
        EXPECT_TRUE(decryptToken(secure().values.value("auth_token")).startsWith("{\"payload\":"));
    }
}

TEST_F(SignInTest, PasswordRequestNeedsAUserNameAndWaitsBeforeReportingSuccess)
{
    MainScreen *s = openApp();
    QTest::mouseClick(s->loginDialog()->forgotPasswordLink(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return s->passwordDialog() != nullptr; }));
    PasswordDialog *d = s->passwordDialog();
    // With an empty field the click is answered at once by a notice, and the dialog never becomes
    // busy.
    QTest::mouseClick(d->resetButton(), Qt::LeftButton);
    EXPECT_EQ(nav().lastSnackBarText(), "Vui lòng nhập tài khoản");
    EXPECT_FALSE(d->isBusy());
    QTest::qWait(50); // a request would be on its way by now; a slow machine only hides it
    EXPECT_EQ(backend.count(), 0);

    // The success notice only after the pause that follows the answer: the
    // pause is held until the test has looked.
    auto pause = std::make_shared<HeldDelay>(PasswordDialog::SettleTime, 50);
    // Installed before the click, so that the pause belonging to this request goes through the
    // held delay.
    Delay::setCurrent(pause);
    backend.on("POST", "/matkhaureset/.+", Reply::text("sent"));
    QTest::keyClicks(d->usernameField(), "quanly2");
    QTest::mouseClick(d->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return backend.count() == 1; }));
    // A parked pause means that the answer has been handled and the dialog is waiting. The checks
    // that follow therefore see the moment between answer and notice.
    ASSERT_TRUE(waitUntil([&] { return pause->parked() == 1; })) << "the answer never arrived";
    EXPECT_TRUE(d->isBusy());
    // Still the notice from the empty attempt above: the accepted answer has not been reported
    // yet.
    EXPECT_EQ(nav().lastSnackBarText(), "Vui lòng nhập tài khoản");
    pause->release();
    ASSERT_TRUE(waitUntil([&] { return !d->isBusy(); }));
    EXPECT_EQ(nav().lastSnackBarText(), "Yêu cầu đặt lại mật khẩu đã được gửi");
}

// The fake backend's parser sorts header names; this server keeps the wire order.
TEST_F(SignInTest, HeadersGoOutInTheirOrder)
{
    RawHttpServer raw;
    // The replies follow the order of the expected rows below: token, sign-in by path, sign-in by
    // query, password request. The empty second reply sends the sign-in on to its query form, and
    // the "OK@..." text then completes it.
    raw.script({{200, "{}"}, {200, ""}, {200, "OK@A@B@C@1"}, {200, ""}});
    useSettings(QJsonObject{{"backend_url", raw.baseUrl()},
                            {"storage_url", QString(raw.baseUrl() + "/bucket/")},
                            {"signin_key", QString::fromLatin1(TestSigninKey)}});
    MainScreen *s = openApp();
    typeAndSubmit("giamsat1", "matkhau1");
    ASSERT_TRUE(waitUntil([&] { return s->isAuthenticated(); }));
    // The password dialog is only reachable signed out; its requests do not depend on that.
    auto *d = new PasswordDialog;
    nav().showDialog(d);
    QTest::keyClicks(d->usernameField(), "giamsat1");
    QTest::mouseClick(d->forgotButton(), Qt::LeftButton);
    // All four requests must have arrived before raw.seen() is indexed by row.
    ASSERT_TRUE(waitUntil([&] { return raw.seen().size() == 4 && !d->isBusy(); }));

    // Only these names are compared; other headers are filtered out, so just the relative order of
    // these counts.
    const QList<QByteArray> four{"Content-Type", "Accept", "Authorization", "X-Timestamp"};
    // The token request comes before any token exists and lists two names only. The filter lets
    // all four through, so an Authorization or X-Timestamp header on it would fail the row. The
    // blank after "/tokenweb" ends the path there, while the two sign-in lines leave their
    // remainder open.
    const struct {
        const char *lineStart;
        QList<QByteArray> names;
    } expected[] = {
        {"POST /tokenweb ", {"Content-Type", "Accept"}},
        {"GET /loginweb/", four},
        {"GET /loginweb?q=", four},
        {"POST /matkhauquen/giamsat1 ", four},
    };
    for (int i = 0; i < 4; ++i) {
        const auto &seen = raw.seen()[i];
        SCOPED_TRACE(seen.requestLine.toStdString());
        EXPECT_TRUE(seen.requestLine.startsWith(expected[i].lineStart));
        QList<QByteArray> names;
        for (const QByteArray &n : seen.headerNames())
            if (four.contains(n))
                names << n;
        EXPECT_EQ(names, expected[i].names);
    }
}
