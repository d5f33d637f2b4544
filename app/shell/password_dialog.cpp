/*
 * Builds the password dialog and runs its requests. Both request buttons lead to the coroutine
 * send(), which checks the field, switches the dialog to busy, gets a token, posts to the backend
 * and reports the outcome as a notice. setBusy() is the one place that swaps the buttons for the
 * progress row, so the flag and the visible state stay in step. The dialog may be destroyed while
 * send() is suspended, which is why send() works on local copies between its waits.
 */
#include "shell/password_dialog.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/app_authentication.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "shell/sign_in_widgets.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcPassword, "vx.signin.password")

namespace {

const QColor ErrorColour(0xD3, 0x2F, 0x2F);
const QColor SuccessColour(0x38, 0x8E, 0x3C);

// Auto-default is off because QDialog would otherwise let Enter in the text field press a button
// and start a request. The button has no parent until a layout adopts it.
QPushButton *colouredButton(const QString &text, const QString &objectName, const QString &colour)
{
    auto *b = new QPushButton(text);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setMinimumHeight(56);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                    "border-radius: 8px; padding: 6px; font-weight: bold; }")
                         .arg(colour));
    return b;
}

} // namespace

PasswordDialog::PasswordDialog(QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("passwordDialog"));
    setWindowTitle(QStringLiteral("Quản lý mật khẩu"));
    setDismissible(false);
    setStyleSheet(QStringLiteral("QDialog#passwordDialog { background: white; border-radius: 15px; }"));
    setMinimumWidth(360);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto *title = vx::ui::plainLabel(QStringLiteral("Quản lý mật khẩu"));
    title->setObjectName(QStringLiteral("passwordTitle"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    column->addWidget(vx::ui::plainLabel(QStringLiteral("Tài khoản")));
    m_username = new QLineEdit;
    m_username->setObjectName(QStringLiteral("usernameField"));
    m_username->setPlaceholderText(QStringLiteral("Tài khoản"));
    m_username->addAction(vx::signin::personIcon(), QLineEdit::LeadingPosition);
    m_username->setMinimumHeight(40);
    // send() relies on this filter: it puts the name into the URL path without escaping it, so
    // widening the allowed characters means adding encoding there.
    vx::signin::applyFilter(m_username, vx::signin::UserNameCharacters);
    column->addWidget(m_username);

    auto *info = vx::ui::plainLabel(QStringLiteral("Mật khẩu mới sẽ được gửi tới số điện thoại nhân viên của bạn (nếu có hồ sơ), vui lòng "
                       "kiểm tra và sử dụng mật khẩu mới (đổi cho app Group và Time)\n"
                       "Vui lòng bấm Tải lại trang sau khi thành công"));
    info->setObjectName(QStringLiteral("passwordInfo"));
    info->setWordWrap(true);
    info->setStyleSheet(QStringLiteral("QLabel { background: #E3F2FD; color: #0D47A1; border-radius: 8px; "
                                       "padding: 10px; }"));
    column->addWidget(info);

    // The buttons share one container so that setBusy() can hide and show them together.
    m_buttons = new QWidget;
    auto *buttonColumn = new QVBoxLayout(m_buttons);
    buttonColumn->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_forgot = colouredButton(QStringLiteral("Quên \nmật khẩu"), QStringLiteral("forgotButton"),
                              QStringLiteral("#009688"));
    m_reset = colouredButton(QStringLiteral("Đặt lại\nmật khẩu"), QStringLiteral("resetButton"),
                             QStringLiteral("#3F51B5"));
    row->addWidget(m_forgot, 1);
    row->addWidget(m_reset, 1);
    buttonColumn->addLayout(row);
    m_cancel = new QPushButton(QStringLiteral("Huỷ"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setAutoDefault(false);
    buttonColumn->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addWidget(m_buttons);

    m_busyRow = new QWidget;
    auto *busyLayout = new QHBoxLayout(m_busyRow);
    busyLayout->addStretch();
    busyLayout->addWidget(new vx::signin::BusyIndicator);
    busyLayout->addWidget(vx::ui::plainLabel(QStringLiteral("Đang xử lý yêu cầu...")));
    busyLayout->addStretch();
    // The dialog opens idle, so the progress row starts hidden; this matches the initial false of
    // m_busy.
    m_busyRow->hide();
    column->addWidget(m_busyRow);

    // The continuation is empty because send() reports its own outcome through the notice and
    // finishedRequest().
    connect(m_forgot, &QPushButton::clicked, this, [this] { QCoro::connect(send(Request::Forgot), this, [] {}); });
    connect(m_reset, &QPushButton::clicked, this, [this] { QCoro::connect(send(Request::Reset), this, [] {}); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The flag and widgets change before the signal goes out, so a slot that asks isBusy() gets the
// new value.
void PasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_username->setEnabled(!busy);
    m_buttons->setVisible(!busy);
    m_busyRow->setVisible(busy);
    Q_EMIT busyChanged(busy);
}

// Without a navigator around the dialog the notice is silently dropped.
void PasswordDialog::notify(const QString &text, bool error)
{
    if (auto *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, error ? ErrorColour : SuccessColour);
}

// Runs on the caller's stack up to the first wait that suspends. The two early returns emit
// neither busyChanged nor finishedRequest; a request that gets past them emits finishedRequest
// once at the end, after success and failure alike, provided the dialog still exists.
QCoro::Task<> PasswordDialog::send(Request request)
{
    // The buttons are hidden while busy, but send() is public, so a direct second call has to be
    // turned away here.
    if (m_busy)
        co_return;
    if (m_username->text().isEmpty()) {
        notify(QStringLiteral("Vui lòng nhập tài khoản"), true);
        co_return;
    }
    // From here on the dialog can vanish during a wait. The guard and the user name live in the
    // coroutine frame, so they outlast it, and no member may be touched after a wait until the
    // guard has been checked.
    QPointer<PasswordDialog> self(this);
    const QString user = m_username->text().trimmed();
    setBusy(true);
    bool sent = false;
    // Whatever throws in this block, from making the token to the status check, leaves `sent`
    // false and ends in the one failure notice below.
    try {
        const auto token = co_await AppAuthentication::generateToken();
        const QString base = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl));
        // The field admits only [a-zA-Z0-9.@_-]: the name goes into the path as typed.
        const QByteArray path = (request == Request::Forgot ? QByteArray("/matkhauquen/")
                                                            : QByteArray("/matkhaureset/"))
                                + user.toUtf8();
        // The bearer token and the timestamp come from the same generateToken() result and are
        // sent as a pair.
        const vx::http::Headers headers{{"Content-Type", "application/json"},
                                        {"Accept", "*/*"},
                                        {"Authorization", "Bearer " + token.token.toLatin1()},
                                        {"X-Timestamp", token.timestamp.toLatin1()}};
        // Asking for a reset changes nothing of this program's data: no wait at its end.
        vx::http::Request ask;
        ask.method = "POST";
        ask.url = vx::http::join(base, path);
        ask.headers = headers;
        ask.timeout = vx::http::NoTimeout;
        ask.write = false;
        const auto answer = co_await vx::http::send(std::move(ask));
        // Only an accepted request was sent; any other answer is a failure the
        // user must hear about rather than wait for a password that never comes.
        if (!answer.isSuccess())
            throw vx::HttpError(answer.status, answer.body,
                                QStringLiteral("Máy chủ trả lời mã %1").arg(answer.status));
        // Reached only after a success status: the dialog stays busy through this pause, whereas a
        // failure skips it and is reported at once.
        co_await vx::Delay::current().wait(SettleTime);
        sent = true;
    } catch (const vx::Error &e) {
        qCWarning(lcPassword).noquote() << "Password request failed:" << e.message();
    } catch (const std::exception &e) {
        qCWarning(lcPassword).noquote() << "Password request failed:" << e.what();
    }
    // If the dialog was destroyed during a wait there is nothing left to update, and the members
    // used below would be dangling.
    if (!self)
        co_return;
    if (sent)
        notify(request == Request::Forgot ? QStringLiteral("Yêu cầu lấy lại mật khẩu đã được gửi")
                                          : QStringLiteral("Yêu cầu đặt lại mật khẩu đã được gửi"),
               false);
    else
        notify(QStringLiteral("Có lỗi xảy ra"), true);
    // Busy ends before finishedRequest() is emitted, so a slot on that signal can start another
    // request without being turned away by the busy check.
    setBusy(false);
    Q_EMIT finishedRequest();
}
