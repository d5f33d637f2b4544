#pragma once

#include <QPointer>

#include "ui/barrier_dialog.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in dialog: over its own video background filling the window, a
// panel with the two fields, the password link and the status box. There is
// no button: Enter in the password field submits. The dialog only collects
// input and shows the status it is given; the main screen does the signing in.
// Only a sign-in or the password link leaves it: Escape and a close request
// are refused. It blocks the window beneath without the toolkit's modality,
// so that closing the main window still ends the program. It covers the
// whole window, so it is drawn as a child of that window: a second window as
// large would cost a second backing store of the same size.
class LoginDialog final : public vx::ui::BarrierDialog {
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

    // Shown inside the window it covers, not as a window of its own.
    void setVisible(bool visible) override;

Q_SIGNALS:
    void submitted();
    void forgotPasswordRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillWindow();
    void fitPanel();

    QLineEdit *m_username;
    QLineEdit *m_password;
    QPushButton *m_forgot;
    QWidget *m_background;
    QFrame *m_panel;
    QFrame *m_statusBox;
    QLabel *m_statusIcon;
    QLabel *m_statusLabel;
    QString m_statusText;
    QPointer<QWidget> m_watchedWindow;
};
