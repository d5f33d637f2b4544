// The main screen's sign-in: restore, automatic sign-in, the dialog, the
// exchange with the backend and the handling of its reply.
#include <QJsonDocument>
#include <QLabel>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "support/held_delay.h"
#include "signin_fixture.h"
#include "session/user_credentials.h"

using namespace vx;
using namespace vx::test;

namespace {
const QString Wrong = QStringLiteral("Sai tên đăng nhập hoặc mật khẩu. Vui lòng kiểm tra lại thông tin hoặc sử "
                                     "dụng chức năng đặt lại mật khẩu nếu bạn quên mật khẩu.");
const QString Failed = QStringLiteral("Đăng nhập thất bại. Vui lòng kiểm tra lại thông tin.");
} // namespace

TEST_F(SignInTest, ReplyTable)
{
    const struct {
        const char *body;
        int status;
        bool signedIn;
        const char *name, *employeeId, *chamCong, *queryType;
        QString message;
        bool red;
    } cases[] = {
        {"OK", 200, true, "Unknown", "N/A", "N/A", "1", {}, false},
        {"OK@Phạm Thu@VX77@01/05: Vào 06:00\n02/05: Vào 06:05@2@thừa@nữa", 200, true, "Phạm Thu", "VX77",
         "01/05: Vào 06:00\n02/05: Vào 06:05", "2", {}, false},
        {"OK@Lê Minh@VX04@@4", 500, true, "Lê Minh", "VX04", "", "4", {}, false},
        {"ok@Phạm Thu@VX77@x@2", 200, false, "", "", "", "", Failed, true},
        {"WRONG", 200, false, "", "", "", "", Wrong, false},
        {"BUSY@later", 200, false, "", "", "", "", Failed, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        resetApp();
        backend.on("GET", "/loginweb/.+", Reply::text(QByteArray(c.body), c.status));
        MainScreen *s = openApp();
        ASSERT_NE(s->loginDialog(), nullptr);
        typeAndSubmit("NguoiDung.A", "MatKhau.9");
        ASSERT_TRUE(waitUntil([&] {
            return s->isAuthenticated() || (!s->statusMessage().isEmpty() && !s->statusMessage().startsWith("Đang"));
        }));
        ASSERT_EQ(backend.requestsTo("/loginweb/.+").size(), 1);
        EXPECT_TRUE(backend.requestsTo("/loginweb").isEmpty()) << "no fallback after a non-empty body";
        EXPECT_EQ(s->isAuthenticated(), c.signedIn);
        if (!c.signedIn) {
            EXPECT_EQ(s->statusMessage(), c.message);
            EXPECT_EQ(s->loginDialog()->statusIsError(), c.red);
            EXPECT_TRUE(s->loginDialog()->statusBox()->isVisible());
            EXPECT_EQ(nav().dialogCount(), 1);
            EXPECT_FALSE(prefs().getBool("is_authenticated").value_or(false));
            // Remembered before the answer: the next start tries them again.
            EXPECT_EQ(prefs().getString("username").value_or(""), "nguoidung.a");
            EXPECT_EQ(secure().values.value("password"), "matkhau.9");
            continue;
        }
        const QJsonObject expected{{"username", "nguoidung.a"}, {"name", QString::fromUtf8(c.name)},
                                   {"employee_id", QString::fromUtf8(c.employeeId)},
                                   {"cham_cong", QString::fromUtf8(c.chamCong)},
                                   {"queryType", QString::fromUtf8(c.queryType)}};
        EXPECT_EQ(*s->userData(), expected);
        EXPECT_EQ(*UserState::instance().currentUser(), expected);
        EXPECT_EQ(UserState::instance().queryType(), QString::fromUtf8(c.queryType));
        EXPECT_TRUE(s->statusMessage().isEmpty());
        EXPECT_FALSE(s->isLoadingTimerActive());
        // What the next start restores from.
        prefs().reload();
        EXPECT_EQ(prefs().getBool("is_authenticated"), true);
        EXPECT_EQ(prefs().getString("username").value_or(""), "nguoidung.a");
        EXPECT_EQ(prefs().getString("cham_cong").value_or("-"), QString::fromUtf8(c.chamCong));
        EXPECT_EQ(prefs().getString("login_response").value_or(""), QString::fromUtf8(c.body));
        EXPECT_EQ(QJsonDocument::fromJson(prefs().getString("current_user").value_or("").toUtf8()).object(),
                  expected);
        EXPECT_EQ(secure().values.value("password"), "matkhau.9");
        // The dialog is gone and the signed-in page shows the name.
        EXPECT_TRUE(waitUntil([&] { return nav().dialogCount() == 0; }));
        ASSERT_NE(s->signedInPage(), nullptr);
        EXPECT_TRUE(s->signedInPage()->isVisible());
        EXPECT_EQ(s->signedInPage()->findChild<QLabel *>("signedInName")->text(), QString::fromUtf8(c.name));
    }
}

TEST_F(SignInTest, SignInRequestsCarryTheTokenAndTheEncryptedCredentials)
{
    RandomSource::setCurrent(std::make_shared<CountingRandom>());
    const struct {
        QByteArray pathReply;   // answer of /loginweb/…
        int fallbackStatus;
        QByteArray fallbackBody;
        bool signedIn;
        QString message;
    } cases[] = {
        {"OK@A@B@C@1", 0, {}, true, {}},
        {"", 200, "OK@Qua Q@VX9@-@2", true, {}},
        {"", 404, "OK@never", false,
         "Lỗi kết nối. Vui lòng thử lại sau. (Exception: Alternative login request failed: 404)"},
        {"", 200, "", false,
         "Lỗi kết nối. Vui lòng thử lại sau. (Exception: Alternative login request failed: 200)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pathReply.toStdString() + " / " + std::to_string(c.fallbackStatus));
        resetApp();
        backend.on("GET", "/loginweb/.+", Reply::text(c.pathReply));
        backend.on("GET", "/loginweb", Reply::text(c.fallbackBody, c.fallbackStatus ? c.fallbackStatus : 500));
        MainScreen *s = openApp();
        typeAndSubmit("GiamSat1", "MatKhau1");
        ASSERT_TRUE(waitUntil([&] { return s->isAuthenticated() || s->statusMessage().startsWith("Lỗi"); }));
        EXPECT_EQ(s->isAuthenticated(), c.signedIn);
        EXPECT_EQ(s->statusMessage(), c.message);

        const auto all = backend.requests();
        ASSERT_GE(all.size(), 2);
        // The token check: JSON body with token then timestamp, two headers.
        const RecordedRequest &check = all[0];
        EXPECT_EQ(check.requestLine, "POST /tokenweb HTTP/1.1");
        EXPECT_EQ(check.header("Content-Type"), "application/json");
        EXPECT_EQ(check.header("Accept"), "*/*");
        EXPECT_FALSE(check.hasHeader("Authorization"));
        const auto body = nlohmann::ordered_json::parse(check.body.toStdString());
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(body.begin().key(), "token");
        const QString token = QString::fromStdString(body["token"].get<std::string>());
        const QString timestamp = QString::fromStdString(body["timestamp"].get<std::string>());
        EXPECT_TRUE(decryptToken(token).startsWith("{\"payload\":"));

        // The sign-in: one percent-encoded segment, the four headers in order.
        const RecordedRequest &signin = all[1];
        ASSERT_TRUE(signin.target.startsWith("/loginweb/"));
        const QString segment = signin.target.mid(10);
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9%]+$").match(segment).hasMatch()) << segment.toStdString();
        EXPECT_EQ(credentialsIn(segment), "giamsat1@matkhau1");
        EXPECT_EQ(signin.header("Authorization"), "Bearer " + token.toLatin1());
        EXPECT_EQ(signin.header("X-Timestamp"), timestamp.toLatin1());
        EXPECT_TRUE(signin.body.isEmpty());

        if (!c.pathReply.isEmpty()) {
            EXPECT_EQ(all.size(), 2);
            continue;
        }
        ASSERT_EQ(all.size(), 3);
        const RecordedRequest &fallback = all[2];
        ASSERT_TRUE(fallback.target.startsWith("/loginweb?q="));
        const QString q = fallback.target.mid(12);
        EXPECT_EQ(q, segment) << "the same encrypted credentials, encoded the same way";
        EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9%]+$").match(q).hasMatch()) << q.toStdString();
        EXPECT_EQ(fallback.requestLine, "GET /loginweb?q=" + q + " HTTP/1.1");
        EXPECT_EQ(credentialsIn(q), "giamsat1@matkhau1");
        EXPECT_EQ(fallback.header("Authorization"), "Bearer " + token.toLatin1());
        EXPECT_EQ(fallback.header("X-Timestamp"), timestamp.toLatin1());
    }
}

TEST_F(SignInTest, ARefusedTokenCheckSendsNoSignInRequest)
{
    backend.on("POST", "/tokenweb", Reply::text("token rejected", 403));
    backend.on("GET", "/loginweb.*", Reply::text("OK@should@not@happen@1"));
    MainScreen *s = openApp();
    typeAndSubmit("giamsat1", "matkhau1");
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage().startsWith("Lỗi"); }));
    EXPECT_EQ(s->statusMessage(),
              "Lỗi kết nối. Vui lòng thử lại sau. (Exception: Token verification failed: token rejected)");
    EXPECT_EQ(backend.count(), 1);
    EXPECT_TRUE(backend.requestsTo("/loginweb.*").isEmpty());
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_EQ(nav().dialogCount(), 1);
    // Remembered all the same.
    EXPECT_EQ(secure().values.value("password"), "matkhau1");
}

TEST_F(SignInTest, TransportFailureShowsTheConnectionMessage)
{
    useSettings(QJsonObject{{"backend_url", "http://127.0.0.1:9"},
                            {"storage_url", "http://127.0.0.1:9/bucket/"},
                            {"signin_key", QString::fromLatin1(TestSigninKey)}});
    MainScreen *s = openApp();
    typeAndSubmit("giamsat1", "matkhau1");
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage().startsWith("Lỗi"); }));
    EXPECT_TRUE(s->statusMessage().startsWith("Lỗi kết nối. Vui lòng thử lại sau. ("));
    EXPECT_TRUE(s->statusMessage().endsWith(")"));
    EXPECT_FALSE(s->loginDialog()->statusIsError()) << "shown in blue";
}

TEST_F(SignInTest, AnEmptyFieldSendsNothing)
{
    MainScreen *s = openApp();
    typeAndSubmit("giamsat1", "");
    EXPECT_EQ(s->statusMessage(), "Vui lòng nhập đầy đủ thông tin");
    EXPECT_TRUE(s->loginDialog()->statusBox()->isVisible());
    QTest::qWait(50); // a request would be on its way by now; a slow machine only hides it
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(SignInTest, AStoredSessionShowsTheSignedInPageWithoutAnyRequest)
{
    const QJsonObject user{{"username", "quanly2"}, {"name", "Trần Thị Bích Ngọc"}, {"employee_id", "VX0202"},
                           {"cham_cong", "N/A"}, {"queryType", "2"}};
    prefs().setString("current_user", UserState::userJson(user));
    prefs().setBool("is_authenticated", true);
    MainScreen *s = openApp();
    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_EQ(*s->userData(), user);
    EXPECT_FALSE(s->isLoadingTimerActive());
    EXPECT_TRUE(s->isRefreshTimerActive());
    ASSERT_NE(s->signedInPage(), nullptr);
    EXPECT_EQ(s->signedInPage()->findChild<QLabel *>("signedInName")->text(), "Trần Thị Bích Ngọc");
    // Well past the loading timeout: still signed in, nothing asked of the backend
    // (an observation window: a slow machine can only shorten what it sees).
    QTest::qWait(300);
    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_EQ(nav().dialogCount(), 0);
    EXPECT_EQ(backend.count(), 0);
    // The token refresh made a token without sending it.
    EXPECT_TRUE(secure().values.contains("auth_token"));
    EXPECT_TRUE(secure().values.contains("token_timestamp"));
}

TEST_F(SignInTest, TheSignedInPageComesFromTheFactory)
{
    MainScreen::setSignedInPageFactory([] {
        auto *page = new QLabel(UserState::instance().currentUserValue("queryType"));
        page->setObjectName("tabs");
        return page;
    });
    backend.on("GET", "/loginweb/.+", Reply::text("OK@Lê Hoàng Minh@VX0404@x@4"));
    MainScreen *s = openApp();
    typeAndSubmit("dichvu4", "matkhau4");
    ASSERT_TRUE(waitUntil([&] { return s->signedInPage() != nullptr; }));
    EXPECT_EQ(s->signedInPage()->objectName(), "tabs");
    // Built after the session was stored, so the page can read it.
    EXPECT_EQ(static_cast<QLabel *>(s->signedInPage())->text(), "4");
    // The background (and its player) went with the sign-in.
    EXPECT_TRUE(waitUntil([&] { return s->findChild<VideoBackground *>() == nullptr; }));
    MainScreen::setSignedInPageFactory(nullptr);
}

TEST_F(SignInTest, RememberedButRejectedCredentialsLeadToAFreshEmptyDialog)
{
    // The loading time runs out only when the test says so: after the
    // automatic attempt has ended, however long that took.
    Delay::setCurrent(std::make_shared<HeldDelay>(MainScreen::LoadingTimeout, 5));
    prefs().setString("username", "giamsat1");
    prefs().setString("instance_id", "abc");
    prefs().setBool("db_reset_v30", true);
    prefs().setString("other_module_cache", "x");
    secure().values.insert("password", "cu");
    backend.on("GET", "/loginweb/.+", Reply::text("WRONG"));

    MainScreen *s = openApp();
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage() == Wrong; }));
    EXPECT_EQ(credentialsIn(backend.requestsTo("/loginweb/.+").value(0).target.mid(10)), "giamsat1@cu");
    // Only the background and its indicator until the timer fires.
    EXPECT_EQ(nav().dialogCount(), 0);
    EXPECT_TRUE(s->isLoadingTimerActive());
    EXPECT_TRUE(s->findChild<VideoBackground *>()->isVisible());

    ASSERT_EQ(HeldDelay::fireParkedTimers(s), 1);
    ASSERT_TRUE(waitUntil([&] { return nav().dialogCount() == 1; }));
    LoginDialog *d = s->loginDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->usernameField()->text().isEmpty());
    EXPECT_TRUE(d->passwordField()->text().isEmpty());
    EXPECT_FALSE(d->statusBox()->isVisible());
    prefs().reload();
    // Everything but the database's reset flag, which would delete the
    // database at the next start.
    EXPECT_EQ(prefs().keys(), QStringList { "db_reset_v30" })
        << prefs().keys().join(",").toStdString();
    EXPECT_EQ(prefs().getBool("db_reset_v30"), true);
    for (const char *entry : {"password", "auth_token", "token_timestamp", "auth_timestamp"})
        EXPECT_FALSE(secure().values.contains(entry)) << entry;
    EXPECT_TRUE(UserCredentials::current()->username().isEmpty());
    // Nothing more comes: no second attempt, no second dialog (an observation
    // window; a slow machine can only shorten what it sees).
    Delay::setCurrent(std::make_shared<ScaledDelay>(5));
    QTest::qWait(2500);
    EXPECT_EQ(nav().dialogCount(), 1);
    EXPECT_EQ(backend.requestsTo("/loginweb/.+").size(), 1);
}

// The version prompt opens on the same navigator and may lie above the
// sign-in dialog: a sign-in closes its own dialog, never the prompt.
TEST_F(SignInTest, SignInClosesOnlyItsOwnDialog)
{
    Reply slow = Reply::text("OK@A@B@C@1");
    slow.delayMs = 600;
    backend.on("GET", "/loginweb/.+", slow);
    MainScreen *s = openApp();
    const vx::RouteHandle login = s->loginRoute();
    ASSERT_TRUE(nav().isOpen(login));
    // The prompt arrives while the sign-in is under way (the dialog beneath
    // it takes no typing once the prompt is up).
    typeAndSubmit("giamsat1", "matkhau1");
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/loginweb/.+").size() == 1; }));
    auto *prompt = new QDialog;
    const vx::RouteHandle version = nav().showDialog(prompt);
    ASSERT_EQ(nav().topRoute(), version);
    ASSERT_TRUE(waitUntil([&] { return s->isAuthenticated(); }));
    EXPECT_TRUE(waitUntil([&] { return !nav().isOpen(login); }));
    EXPECT_TRUE(nav().isOpen(version));
    EXPECT_EQ(nav().dialogCount(), 1);
}

// A restore error forces a new login at once; the loading timer must not
// force a second one 5 s after the start, wiping what the user is typing and
// stacking another dialog.
TEST_F(SignInTest, AnOpenDialogIsNeverReplacedByTheLoadingTimer)
{
    prefs().setString("current_user", "{not json");
    prefs().setBool("is_authenticated", true);
    MainScreen *s = openApp();
    ASSERT_EQ(nav().dialogCount(), 1);
    EXPECT_FALSE(s->isLoadingTimerActive());
    LoginDialog *d = s->loginDialog();
    QTest::keyClicks(d->usernameField(), "dang.go");
    QTest::qWait(400); // four loading timeouts; observing only, nothing may happen
    EXPECT_EQ(nav().dialogCount(), 1);
    EXPECT_EQ(s->loginDialog(), d);
    EXPECT_EQ(d->usernameField()->text(), "dang.go");
    EXPECT_EQ(s->usernameText(), "dang.go");
}

// The loading timer runs out only when the test fires it: the sign-in's
// steps before the request (stored user, credentials, token) take as long as
// the machine needs, and the timer then fires while that request is held.
class HeldLoadingTimer final : public Delay {
public:
    QCoro::Task<> wait(std::chrono::milliseconds d) override
    {
        co_await m_plain.wait(d);
    }
    std::chrono::milliseconds scaled(std::chrono::milliseconds d) const override
    {
        return d == MainScreen::LoadingTimeout ? std::chrono::hours(1) : m_plain.scaled(d);
    }

private:
    ScaledDelay m_plain { 50 };
};

// Fires the main screen's loading timer once a request to `path` has reached
// the backend; returns whether it has fired.
static bool fireLoadingTimerOnRequest(MyApp *app, FakeBackend &backend, const QString &path)
{
    auto *s = app ? app->findChild<MainScreen *>() : nullptr;
    auto *timer = s ? s->findChild<QTimer *>(QStringLiteral("loadingTimer")) : nullptr;
    if (!timer || backend.requestsTo(path).isEmpty())
        return false;
    if (timer->isActive() && timer->remainingTime() > 1000)
        timer->start(0);
    return true;
}

// The loading timer fires while the automatic sign-in still waits for the
// backend: one dialog, and the late answer reaches its status box.
TEST_F(SignInTest, ALateAutomaticSignInReportsIntoTheOneDialog)
{
    Delay::setCurrent(std::make_shared<HeldLoadingTimer>());
    prefs().setString("username", "giamsat1");
    secure().values.insert("password", "cu");
    // The answer is held until the loading timer has shown the dialog (the
    // start waits for the answer, so the watch runs beside it).
    auto answer = std::make_shared<ReplyGate>();
    backend.on("GET", "/loginweb/.+", Reply::text("WRONG").heldBy(answer));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!fireLoadingTimerOnRequest(m_app.data(), backend, "/loginweb/.+"))
            return;
        if (m_app->navigator()->dialogCount() == 1)
            answer->open();
    });
    watch.start(5);
    MainScreen *s = openApp();
    ASSERT_TRUE(waitUntil([&] { return nav().dialogCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage() == Wrong; }));
    EXPECT_EQ(nav().dialogCount(), 1);
    EXPECT_EQ(s->loginDialog()->statusMessage(), Wrong);
    QTest::qWait(300); // observing only: no second dialog may come
    EXPECT_EQ(nav().dialogCount(), 1);
}

// The loading timer forces a new login while the automatic sign-in waits for
// its token check: what the forced login cleared stays cleared, and the
// attempt's answer still reaches the dialog.
TEST_F(SignInTest, AForcedLoginDuringTheAutomaticSignInKeepsTheCredentialsCleared)
{
    Delay::setCurrent(std::make_shared<HeldLoadingTimer>());
    prefs().setString("username", "giamsat1");
    secure().values.insert("password", "cu");
    auto check = std::make_shared<ReplyGate>();
    backend.on("POST", "/tokenweb", Reply::text("ok").heldBy(check));
    backend.on("GET", "/loginweb/.+", Reply::text("WRONG"));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!fireLoadingTimerOnRequest(m_app.data(), backend, "/tokenweb"))
            return;
        if (m_app->navigator()->dialogCount() == 1 && !prefs().contains("username"))
            check->open();
    });
    watch.start(5);
    MainScreen *s = openApp();
    ASSERT_TRUE(waitUntil([&] { return s->statusMessage() == Wrong; }));
    EXPECT_EQ(nav().dialogCount(), 1);
    EXPECT_FALSE(prefs().contains("username"));
    EXPECT_FALSE(secure().values.contains("password"));
}

TEST_F(SignInTest, TheTokenIsRefreshedOnATimer)
{
    // Only the refresh interval shortened: 23 h → 100 ms, the loading time as it is.
    class RefreshOnly final : public Delay {
    public:
        QCoro::Task<> wait(std::chrono::milliseconds d) override { ScaledDelay plain(1);
            co_await plain.wait(d); }
        std::chrono::milliseconds scaled(std::chrono::milliseconds d) const override
        {
            return d == MainScreen::TokenRefreshInterval ? std::chrono::milliseconds(100) : d;
        }
    };
    Delay::setCurrent(std::make_shared<RefreshOnly>());
    MainScreen *s = openApp();
    ASSERT_NE(s->loginDialog(), nullptr);
    QStringList seen;
    ASSERT_TRUE(waitUntil([&] {
        const QString t = secure().values.value("auth_token");
        if (!t.isEmpty() && !seen.contains(t))
            seen << t;
        return seen.size() >= 3;
    }));
    EXPECT_EQ(backend.count(), 0) << "refreshed tokens are only stored";
}
