#pragma once

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in dialog: over its own video background filling the window, a
// panel with the two fields, the password link and the status box. There is
// no button: Enter in the password field submits. The dialog only collects
// input and shows the status it is given; the main screen does the signing in.
class LoginDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxPanelWidth = 400;

    explicit LoginDialog(QWidget *parent = nullptr);

    QLineEdit *usernameField() const { return m_username; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *forgotPasswordLink() const { return m_forgot; }
    QWidget *background() const { return m_background; }

    // Shows the box while the text is not empty; red when it reports a failure.
    void setStatusMessage(const QString &text);
    QString statusMessage() const { return m_statusText; }
    bool statusIsError() const;
    QFrame *statusBox() const { return m_statusBox; }

Q_SIGNALS:
    void submitted();
    void forgotPasswordRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillWindow();

    QLineEdit *m_username;
    QLineEdit *m_password;
    QPushButton *m_forgot;
    QWidget *m_background;
    QFrame *m_statusBox;
    QLabel *m_statusIcon;
    QLabel *m_statusLabel;
    QString m_statusText;
    QPointer<QWidget> m_watchedWindow;
};
