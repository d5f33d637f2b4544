/*
 * Brings the user from program start to the signed-in page and holds the state of the sign-in.
 * start() restores a stored session, else logs in with remembered credentials, else opens the
 * dialog; a timer wipes the stored data and asks anew when none of this ends in time. The dialog
 * edits m_usernameText and m_passwordText, login() sends them, and processLoginResponse() stores
 * the user and swaps the page. The coroutines run detached and may outlive the screen, so after a
 * wait they test a QPointer before they touch a member.
 */
#include "shell/main_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <nlohmann/json.hpp>

#include "session/app_authentication.h"
#include "core/backend_url.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "shell/login_dialog.h"
#include "shell/password_dialog.h"
#include "shell/sign_in_widgets.h"
#include "shell/video_background.h"
#include "ui/first_frame.h"
#include "session/user_credentials.h"
#include "session/user_state.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcSignIn, "vx.signin")

namespace {

// A failure of the exchange that is not the transport's own; its text in the
// status box is "Exception: " and the message.
class LoginFailure final : public std::runtime_error {
public:
    explicit LoginFailure(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Rethrows the stored exception to sort it by type. The pointer must not be null, since rethrowing
// a null one is undefined; the callers come here only after something was caught.
QString describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LoginFailure &e) {
        return QStringLiteral("Exception: ") + e.message();
    } catch (...) {
        return vx::describeError(std::current_exception());
    }
}

// A static inside a function is built at its first use, so the factory can be set at any time,
// whatever order the program's other statics are built in. All screens share it.
std::function<QWidget *()> &signedInPageFactory()
{
    static std::function<QWidget *()> factory;
    return factory;
}

// Used while no factory is set. It reads the name once, when it is built, so the user has to be in
// UserState by then.
QWidget *defaultSignedInPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addStretch();
    auto *name = vx::ui::plainLabel(UserState::instance().currentUserValue(QStringLiteral("name")));
    name->setObjectName(QStringLiteral("signedInName"));
    QFont f = name->font();
    f.setPixelSize(20);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    layout->addStretch();
    return page;
}

constexpr auto WrongText
    = "Sai tên đăng nhập hoặc mật khẩu. Vui lòng kiểm tra lại thông tin hoặc sử dụng "
      "chức năng đặt lại mật khẩu nếu bạn quên mật khẩu.";
constexpr auto FailedText = "Đăng nhập thất bại. Vui lòng kiểm tra lại thông tin.";
constexpr auto IncompleteText = "Vui lòng nhập đầy đủ thông tin";

} // namespace

void MainScreen::setSignedInPageFactory(std::function<QWidget *()> factory)
{
    // Read when a signed-in page is built; a page that already exists is not replaced.
    signedInPageFactory() = std::move(factory);
}

MainScreen::MainScreen(QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedLayout(this))
    , m_loadingTimer(new QTimer(this))
    , m_refreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("mainScreen"));
    m_pages->setContentsMargins(0, 0, 0, 0);
    showBackground();

    m_loadingTimer->setObjectName(QStringLiteral("loadingTimer"));
    m_loadingTimer->setSingleShot(true);
    connect(m_loadingTimer, &QTimer::timeout, this, &MainScreen::onLoadingTimeout);
    // Armed from construction, so the time limit also covers the wait for the first frame and the
    // reading of the stored data.
    m_loadingTimer->start(vx::Delay::current().scaled(LoadingTimeout));

    connect(m_refreshTimer, &QTimer::timeout, this, [] {
        // The lambda must not capture anything: the closure is gone once this statement ends,
        // while the coroutine made from it may still be waiting. A failed refresh is only logged,
        // and the next tick tries again.
        vx::detach([]() -> QCoro::Task<> {
            try {
                co_await AppAuthentication::generateToken();
            } catch (const std::exception &e) {
                qCWarning(lcSignIn).noquote() << "Token refresh failed:" << e.what();
            }
        }());
    });

    // The restore starts once the first frame is on the screen.
    vx::ui::afterFirstFrame(this, [this] { vx::detach(start()); });
}

MainScreen::~MainScreen()
{
    m_refreshTimer->stop();
    m_loadingTimer->stop();
}

bool MainScreen::isLoadingTimerActive() const
{
    return m_loadingTimer->isActive();
}
bool MainScreen::isRefreshTimerActive() const
{
    return m_refreshTimer->isActive();
}

vx::Navigator *MainScreen::navigator() const
{
    return vx::Navigator::of(this);
}

void MainScreen::showBackground()
{
    // m_background doubles as the sign that this page is up, so a forced login that finds the
    // background still there builds no second player.
    if (m_background)
        return;
    auto *overlay = new QWidget;
    overlay->setObjectName(QStringLiteral("progressPage"));
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(overlay);
    layout->addStretch();
    layout->addWidget(new vx::signin::BusyIndicator(nullptr, Qt::white), 0, Qt::AlignCenter);
    layout->addStretch();
    m_background = vx::signin::videoBackground(overlay);
    m_background->setObjectName(QStringLiteral("signInBackground"));
    m_pages->addWidget(m_background);
    // The new page becomes current before the old one leaves the stack, so the stack never has to
    // choose a page by itself.
    m_pages->setCurrentWidget(m_background);
    if (m_signedInPage) {
        m_pages->removeWidget(m_signedInPage);
        m_signedInPage->deleteLater();
    }
}

void MainScreen::showSignedInPage()
{
    // A second call keeps the page that is there, together with whatever the user has opened in
    // it.
    if (m_signedInPage)
        return;
    const auto &factory = signedInPageFactory();
    m_signedInPage = factory ? factory() : defaultSignedInPage();
    // A name given by the factory is kept; only an unnamed page gets the default one.
    m_signedInPage->setObjectName(m_signedInPage->objectName().isEmpty()
            ? QStringLiteral("signedInPage")
            : m_signedInPage->objectName());
    m_pages->addWidget(m_signedInPage);
    m_pages->setCurrentWidget(m_signedInPage);
    if (m_background) {
        // Removing the background releases its player and stops the stream.
        m_pages->removeWidget(m_background);
        m_background->deleteLater();
        m_background = nullptr;
    }
}

QCoro::Task<> MainScreen::start()
{
    QPointer<MainScreen> self(this);
    co_await initializeAuth();
    if (!self)
        co_return;
    // Reached whether or not somebody is signed in by now: an open sign-in dialog does not hold up
    // the token refresh or started().
    setupTokenRefresh();
    m_started = true;
    Q_EMIT started();
}

QCoro::Task<> MainScreen::initializeAuth()
{
    QPointer<MainScreen> self(this);
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and
    // forceNewLogin() is awaited after the try block. The other coroutines of this class that
    // store a failure follow the same pattern.
    std::exception_ptr failure;
    try {
        auto &state = UserState::instance();
        co_await state.loadUser();
        if (!self)
            co_return;
        // Both are needed: the flag without a user record falls through to the remembered
        // credentials.
        if (state.isAuthenticated() && state.currentUser()) {
            // The stored session is used as it is, without asking the backend.
            // The remembered user name is loaded before the tabs open: the
            // screens behind them read it when they are built.
            co_await loadCredentialsForRestoredSession();
            if (!self)
                co_return;
            m_loadingTimer->stop();
            m_isAuthenticated = true;
            m_userData = *state.currentUser();
            qCInfo(lcSignIn) << "Authentication successful, setting _isAuthenticated to true";
            showSignedInPage();
            Q_EMIT authenticatedChanged(true);
        } else {
            co_await loadSavedCredentials();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qCWarning(lcSignIn).noquote() << QStringLiteral("Authentication error: ") + describe(failure);
    if (self)
        co_await forceNewLogin();
}

QCoro::Task<> MainScreen::loadCredentialsForRestoredSession()
{
    try {
        co_await UserCredentials::instance();
    } catch (...) {
        // The session itself is stored apart from the credentials: it goes on,
        // and the next screen that asks for the credentials tries again.
        qCWarning(lcSignIn).noquote() << QStringLiteral("Stored credentials not loaded: ")
                + describe(std::current_exception());
    }
}

QCoro::Task<> MainScreen::loadSavedCredentials()
{
    QPointer<MainScreen> self(this);
    UserCredentials *credentials = co_await UserCredentials::instance();
    if (!self)
        co_return;
    // Both have to be there. A name without a password goes to the dialog, without filling its
    // fields.
    if (!credentials->username().isEmpty() && !credentials->password().isEmpty()) {
        setFields(credentials->username(), credentials->password());
        // login() reports its failures in the status text and does not throw them, so
        // m_isAuthenticated is what tells how it ended.
        co_await login();
        // A failure leaves the loading timer armed: it brings up the dialog.
        if (self && m_isAuthenticated)
            m_loadingTimer->stop();
    } else {
        m_loadingTimer->stop();
        showLoginDialog();
    }
}

void MainScreen::onLoadingTimeout()
{
    // Forcing a new login wipes the stored session, so it must not happen to somebody who got in
    // just before the timer fired.
    if (m_isAuthenticated)
        return;
    qCInfo(lcSignIn) << "Loading timeout reached - forcing new login";
    vx::detach(forceNewLogin());
}

QCoro::Task<> MainScreen::forceNewLogin()
{
    qCInfo(lcSignIn) << "Forcing new login by clearing all saved data";
    // Counted before the first wait, so that a login() already under way notices. One that began
    // at 0 finds 1 here and no longer stores its credentials, which would undo the clearing below.
    ++m_forcedLogins;
    QPointer<MainScreen> self(this);
    std::exception_ptr failure;
    try {
        // The clearing needs no screen and runs to its end without one; only the steps on the
        // screen's own state depend on it.
        co_await UserState::instance().clearUser();
        UserCredentials *credentials = co_await UserCredentials::instance();
        co_await credentials->clearCredentials();
        co_await vx::clearPreferencesAndSecureEntries();
        if (self) {
            m_isAuthenticated = false;
            m_userData.reset();
            showBackground();
            // Status and fields are emptied before the dialog comes up, because a new dialog takes
            // its first contents from them.
            setStatusMessage(QString());
            setFields(QString(), QString());
            showLoginDialog();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qCWarning(lcSignIn).noquote() << QStringLiteral("Error while forcing new login: ")
            + describe(failure);
    // Even when the clearing failed the dialog has to appear, or the user would be left with the
    // busy indicator.
    if (self)
        showLoginDialog();
}

void MainScreen::setFields(const QString &username, const QString &password)
{
    // The members are the source for login() and for a dialog made later; an open dialog is
    // brought into line with them.
    m_usernameText = username;
    m_passwordText = password;
    if (m_loginDialog) {
        m_loginDialog->usernameField()->setText(username);
        m_loginDialog->passwordField()->setText(password);
    }
}

void MainScreen::setStatusMessage(const QString &text)
{
    // Repeating a text changes nothing and sends no signal.
    if (m_statusMessage == text)
        return;
    m_statusMessage = text;
    if (m_loginDialog)
        m_loginDialog->setStatusMessage(text);
    Q_EMIT statusMessageChanged(text);
}

void MainScreen::showLoginDialog()
{
    // The dialog is up: nobody is to be forced out of it while typing.
    m_loadingTimer->stop();
    // An open dialog is used again, so what has been typed stays. The route is asked as well,
    // since the pointer alone does not tell whether the dialog is still open.
    if (m_loginDialog && navigator() && navigator()->isOpen(m_loginRoute)) {
        // Brought forward only while the program has the focus: another
        // program keeps it.
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            m_loginDialog->raise();
            m_loginDialog->activateWindow();
        }
        return;
    }
    vx::Navigator *nav = navigator();
    if (!nav) {
        qCWarning(lcSignIn) << "No navigator to show the sign-in dialog on";
        return;
    }
    auto *dialog = new LoginDialog;
    // Filled before the connections below are made, so these first texts are not reported back as
    // typing.
    dialog->usernameField()->setText(m_usernameText);
    dialog->passwordField()->setText(m_passwordText);
    dialog->setStatusMessage(m_statusMessage);
    // The members follow each keystroke, so login() needs no dialog to read from and a dialog
    // opened later starts with the same text.
    connect(dialog->usernameField(), &QLineEdit::textChanged, this,
        [this](const QString &text) { m_usernameText = text; });
    connect(dialog->passwordField(), &QLineEdit::textChanged, this,
        [this](const QString &text) { m_passwordText = text; });
    connect(dialog, &LoginDialog::submitted, this, &MainScreen::submitLogin);
    connect(dialog, &LoginDialog::forgotPasswordRequested, this, [this] {
        closeLoginDialog();
        showResetPasswordDialog();
    });
    m_loginDialog = dialog;
    m_loginRoute = nav->showDialog(dialog);
    // The dialog fills the window: the start-up video under it plays for nobody.
    if (auto *background = qobject_cast<VideoBackground *>(m_background.data())) {
        background->setCovered(true);
        // The background is the context of this connection: if it is deleted before the dialog,
        // the connection goes with it and the lambda cannot reach a dead object.
        connect(dialog, &QObject::destroyed, background,
            [background] { background->setCovered(false); });
    }
}

void MainScreen::closeLoginDialog()
{
    // Only the dialog's own route: other dialogs (the version prompt) may lie above it.
    if (auto *nav = navigator(); nav && !m_loginRoute.isNull())
        nav->close(m_loginRoute);
    // Both are reset at once, so a later showLoginDialog() makes a new dialog and status texts no
    // longer go to the closing one.
    m_loginRoute = {};
    m_loginDialog = nullptr;
}

void MainScreen::submitLogin()
{
    // Tests the text as typed. A field of blanks passes here and is stopped in login(), which
    // trims first.
    if (m_usernameText.isEmpty() || m_passwordText.isEmpty()) {
        setStatusMessage(QString::fromUtf8(IncompleteText));
        return;
    }
    setStatusMessage(QStringLiteral("Đang xác thực..."));
    vx::detach(login());
}

// Gets a token, has the backend confirm it at /tokenweb, then sends the encrypted name and
// password to /loginweb, first as part of the path and, if the answer is empty, as a query.
// Failures end in the status text, so callers learn of success only through m_isAuthenticated.
QCoro::Task<> MainScreen::login()
{
    setStatusMessage(QStringLiteral("Đang đăng nhập..."));
    // Both values are sent and remembered trimmed and in lower case, so " AB12 " becomes "ab12".
    // The fields keep what was typed.
    const QString username = m_usernameText.trimmed().toLower();
    const QString password = m_passwordText.trimmed().toLower();
    if (username.isEmpty() || password.isEmpty()) {
        setStatusMessage(QString::fromUtf8(IncompleteText));
        co_return;
    }

    QPointer<MainScreen> self(this);
    // The attempt goes on after a forced new login (its answer reaches the new
    // dialog), but the credentials that login cleared stay cleared.
    const quint64 forcedBefore = m_forcedLogins;
    // Captures by reference, which holds because the closure and the locals live in this
    // coroutine's frame and each call is awaited before the frame ends.
    const auto remember = [&]() -> QCoro::Task<> {
        if (self && self->m_forcedLogins == forcedBefore)
            co_await (co_await UserCredentials::instance())->setCredentials(username, password);
    };
    std::exception_ptr failure;
    try {
        // Remembered before the backend answers: a failed attempt is retried at the next start.
        co_await remember();

        // A screen that went away while a request ran (role "4" replaces it)
        // takes no further step of its sign-in.
        const auto token = co_await AppAuthentication::generateToken();
        if (!self)
            co_return;
        // ordered_json keeps the members as written, token first; the plain json type would sort
        // them and put timestamp first.
        const QByteArray check = QByteArray::fromStdString(nlohmann::ordered_json {
            { "token", token.token.toStdString() },
            { "timestamp", token.timestamp.toStdString() } }.dump());
        const vx::http::Headers jsonHeaders { { "Content-Type", "application/json" },
            { "Accept", "*/*" } };
        vx::http::Request verify;
        verify.method = "POST";
        verify.url = vx::backendUrl("/tokenweb");
        verify.headers = jsonHeaders;
        verify.body = check;
        verify.write = false; // a sign-in only asks
        const auto verified = co_await vx::http::send(std::move(verify));
        if (!self)
            co_return;
        // Ends the attempt before the name and password are sent: they go out only after this
        // check has passed.
        if (verified.status != 200)
            throw LoginFailure(QStringLiteral("Token verification failed: ") + verified.text());

        co_await remember();
        if (!self)
            co_return;
        // The pair is joined with "@" before it is encrypted, as in "ab12@secret". The encoded
        // result serves both forms of the request below.
        const QByteArray encrypted = vx::http::encodeComponent(
            AppAuthentication::encryptAES(username + QLatin1Char('@') + password));
        vx::http::Headers headers = jsonHeaders;
        headers.append({ "Authorization", "Bearer " + token.token.toLatin1() });
        headers.append({ "X-Timestamp", token.timestamp.toLatin1() });

        // The status of this answer is not looked at: its body is the reply.
        const auto reply
            = co_await vx::http::get(vx::backendUrl("/loginweb/" + encrypted), headers);
        if (!self)
            co_return;
        // Only an empty body leads to the second form of the request. An error page with some text
        // counts as a reply and ends as a failed sign-in in processLoginResponse().
        if (!reply.body.isEmpty()) {
            co_await processLoginResponse(reply.text(), username, password);
            co_return;
        }
        const auto fallback
            = co_await vx::http::get(vx::backendUrl("/loginweb?q=" + encrypted), headers);
        if (!self)
            co_return;
        // Unlike the first form, this one needs status 200 as well as a body; anything else is
        // reported with its status number.
        if (fallback.status == 200 && !fallback.body.isEmpty()) {
            co_await processLoginResponse(fallback.text(), username, password);
            co_return;
        }
        throw LoginFailure(QStringLiteral("Alternative login request failed: ")
            + QString::number(fallback.status));
    } catch (...) {
        // Reached only through an exception, as each normal path above returns; failure is
        // therefore set when it is described below.
        failure = std::current_exception();
    }
    const QString text = describe(failure);
    qCWarning(lcSignIn).noquote() << QStringLiteral("Detailed error: ") + text;
    if (self)
        setStatusMessage(
            QStringLiteral("Lỗi kết nối. Vui lòng thử lại sau. (") + text + QLatin1Char(')'));
}

// The arguments are taken by value, so the coroutine owns them across its waits; a reference to
// the caller's temporary text could dangle.
QCoro::Task<> MainScreen::processLoginResponse(QString reply, QString username, QString password)
{
    qCInfo(lcSignIn).noquote() << QStringLiteral("Processing login response: ") + reply;
    const QStringList fields = reply.split(QLatin1Char('@'));
    const QString result = fields.value(0);
    QPointer<MainScreen> self(this);

    if (result == QLatin1String("OK")) {
        // Stopped before the first wait below, so the timeout cannot wipe the stored data while
        // this sign-in is still saving its own.
        m_loadingTimer->stop();
        // The reply is a list split at "@". "OK@A@7" gives name "A" and employee id "7", while the
        // two missing fields become "N/A" and "1". The defaults stand in for missing fields only:
        // "OK@@7" gives an empty name.
        const QString name = fields.value(1, QStringLiteral("Unknown"));
        const QString employeeId = fields.value(2, QStringLiteral("N/A"));
        const QString chamCong = fields.value(3, QStringLiteral("N/A"));
        const QString queryType = fields.value(4, QStringLiteral("1"));
        std::exception_ptr failure;
        try {
            UserCredentials *credentials = co_await UserCredentials::instance();
            co_await credentials->setCredentials(username, password);
            vx::prefs::setString(QString::fromLatin1(vx::pref::ChamCong), chamCong);
            vx::prefs::setBool(QString::fromLatin1(vx::pref::IsAuthenticated), true);
            const QJsonObject user { { QStringLiteral("username"), username },
                { QStringLiteral("name"), name }, { QStringLiteral("employee_id"), employeeId },
                { QStringLiteral("cham_cong"), chamCong },
                { QStringLiteral("queryType"), queryType } };
            // The storing goes on without a screen; only the screen's own state and display depend
            // on it.
            if (self) {
                m_isAuthenticated = true;
                m_userData = user;
                setStatusMessage(QString());
                qCInfo(lcSignIn) << "Login successful, setting _isAuthenticated to true";
            }
            auto &state = UserState::instance();
            // Has to be finished before showSignedInPage() builds the page, because the default
            // page takes the user's name from UserState.
            co_await state.setUser(user);
            co_await state.setLoginResponse(reply);
            co_await state.setUpdateResponses(chamCong);
            if (self) {
                closeLoginDialog();
                showSignedInPage();
                Q_EMIT authenticatedChanged(true);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCWarning(lcSignIn).noquote()
                << QStringLiteral("Error saving user data: ") + describe(failure);
            if (self) {
                // The backend has accepted the sign-in, so trouble with saving does not take it
                // back: the page opens all the same. The steps after the one that threw were
                // skipped, so the user record may be stored only in part.
                m_isAuthenticated = true;
                setStatusMessage(QStringLiteral("Đăng nhập thành công nhưng có lỗi lưu dữ liệu."));
                closeLoginDialog();
                showSignedInPage();
                Q_EMIT authenticatedChanged(true);
            }
        }
        co_return;
    }
    if (!self)
        co_return;
    // Any first field other than "OK" and "WRONG", including a reply in some other format, gets
    // the general failure text. The dialog stays open for another try.
    if (result == QLatin1String("WRONG"))
        setStatusMessage(QString::fromUtf8(WrongText));
    else
        setStatusMessage(QString::fromUtf8(FailedText));
}

void MainScreen::showResetPasswordDialog()
{
    vx::Navigator *nav = navigator();
    if (!nav)
        return;
    // At most one password dialog is open for this screen; asking again brings that one to the
    // front.
    if (m_passwordDialog && nav->isOpen(m_passwordRoute)) {
        m_passwordDialog->raise();
        return;
    }
    auto *dialog = new PasswordDialog;
    m_passwordDialog = dialog;
    m_passwordRoute = nav->showDialog(dialog);
}

void MainScreen::setupTokenRefresh()
{
    // The repeating timer first fires after a whole interval, so one token is generated right
    // away. Neither call is awaited, and a failure is only logged.
    vx::detach([]() -> QCoro::Task<> {
        try {
            co_await AppAuthentication::generateToken();
        } catch (const std::exception &e) {
            qCWarning(lcSignIn).noquote() << "Token refresh failed:" << e.what();
        }
    }());
    // The interval goes through the same scaling as the loading timeout, so the two keep their
    // proportion when delays are scaled.
    m_refreshTimer->start(vx::Delay::current().scaled(TokenRefreshInterval));
}
