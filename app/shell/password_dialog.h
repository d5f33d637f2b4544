#pragma once

#include <QCoroTask>

#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Asks the backend for a new password for a user name, as a forgotten
// password or as a reset; the backend sends it to the employee's telephone.
// Results are reported as notices at the bottom of the window. Only "Huỷ"
// closes it (it is hidden while a request runs): neither Escape, a click
// beside it nor a close request does.
class PasswordDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    enum class Request { Forgot, Reset };

    // Nominal pause between the backend's answer and the success notice.
    static constexpr std::chrono::milliseconds SettleTime{10000};

    explicit PasswordDialog(QWidget *parent = nullptr);

    QLineEdit *usernameField() const { return m_username; }
    QPushButton *forgotButton() const { return m_forgot; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }

    // The request of one button, as a click makes it.
    QCoro::Task<> send(Request request);

Q_SIGNALS:
    void busyChanged(bool busy);
    void finishedRequest();

private:
    void setBusy(bool busy);
    void notify(const QString &text, bool error);

    QLineEdit *m_username;
    QPushButton *m_forgot;
    QPushButton *m_reset;
    QPushButton *m_cancel;
    QWidget *m_buttons;
    QWidget *m_busyRow;
    bool m_busy = false;
};
