#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "core/navigator.h"

#include "shell/login_dialog.h"
#include "shell/password_dialog.h"
class QStackedLayout;
class QTimer;

// The home page: the sign-in background while the session is being
// established, then the signed-in page of the user's role.
//
// On opening it restores the stored session, or signs in with the remembered
// user name and password, or asks for them in the sign-in dialog. When nobody
// is signed in five seconds after it opened, it clears every stored datum and
// asks afresh. A sign-in token is made once the restore has finished and
// every 23 hours after it, so that its stored copies stay fresh.
class MainScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds LoadingTimeout{5000};
    static constexpr std::chrono::milliseconds TokenRefreshInterval{82'800'000};

    explicit MainScreen(QWidget *parent = nullptr);
    ~MainScreen() override;

    // What the screen shows once a user is signed in; the page reads the
    // session itself. By default a simple page with the user's name.
    static void setSignedInPageFactory(std::function<QWidget *()> factory);

    bool isAuthenticated() const { return m_isAuthenticated; }
    QString statusMessage() const { return m_statusMessage; }
    const std::optional<QJsonObject> &userData() const { return m_userData; }
    // The contents of the sign-in dialog's two fields.
    QString usernameText() const { return m_usernameText; }
    QString passwordText() const { return m_passwordText; }

    LoginDialog *loginDialog() const { return m_loginDialog; }
    PasswordDialog *passwordDialog() const { return m_passwordDialog; }
    vx::RouteHandle loginRoute() const { return m_loginRoute; }
    QWidget *signedInPage() const { return m_signedInPage; }
    bool isLoadingTimerActive() const;
    bool isRefreshTimerActive() const;
    // True once the start (restore, then token refresh) has run.
    bool hasStarted() const { return m_started; }

    // Handles the body of a sign-in reply for the credentials that were sent.
    QCoro::Task<> processLoginResponse(QString reply, QString username, QString password);

Q_SIGNALS:
    void started();
    void statusMessageChanged(const QString &text);
    void authenticatedChanged(bool authenticated);

private:
    QCoro::Task<> start();
    QCoro::Task<> initializeAuth();
    QCoro::Task<> loadCredentialsForRestoredSession();
    QCoro::Task<> loadSavedCredentials();
    QCoro::Task<> forceNewLogin();
    QCoro::Task<> login();
    void onLoadingTimeout();
    void showLoginDialog();
    void submitLogin();
    void showResetPasswordDialog();
    void setupTokenRefresh();
    void setStatusMessage(const QString &text);
    void setFields(const QString &username, const QString &password);
    void closeLoginDialog();
    void showBackground();
    void showSignedInPage();
    vx::Navigator *navigator() const;

    QStackedLayout *m_pages;
    QPointer<QWidget> m_background;
    QPointer<QWidget> m_signedInPage;
    QTimer *m_loadingTimer;
    QTimer *m_refreshTimer;

    bool m_isAuthenticated = false;
    // Counts forced new logins: an attempt started before one takes no
    // further step (it would save the credentials just cleared).
    quint64 m_forcedLogins = 0;
    bool m_started = false;
    QString m_statusMessage;
    std::optional<QJsonObject> m_userData;
    QString m_usernameText;
    QString m_passwordText;

    QPointer<LoginDialog> m_loginDialog;
    vx::RouteHandle m_loginRoute;
    QPointer<PasswordDialog> m_passwordDialog;
    vx::RouteHandle m_passwordRoute;
};
