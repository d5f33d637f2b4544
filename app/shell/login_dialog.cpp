/*
 * Builds the sign-in form and keeps it stretched over the window of its parent. The first show
 * finds that window and starts watching it; from then on its resize and move events reach
 * fillWindow, whose setGeometry leads through resizeEvent to fitPanel, so the panel's width
 * follows the window. Enter and the password link only emit signals, and the owner answers through
 * setStatusMessage, where the text alone decides whether the box is hidden, blue or red.
 */
#include "shell/login_dialog.h"

#include "core/navigator.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/sign_in_widgets.h"
#include "ui/plain_label.h"

namespace {

QLabel *label(const QString &text, int pixels, bool bold = false)
{
    auto *l = vx::ui::plainLabel(text);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

// Made without a parent; adding it to the panel's column hands the ownership to the panel.
QLineEdit *field(const QString &objectName, const QString &placeholder, const QIcon &icon)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    edit->addAction(icon, QLineEdit::LeadingPosition);
    edit->setMinimumHeight(40);
    return edit;
}

} // namespace

LoginDialog::LoginDialog(QWidget *parent)
    : BarrierDialog(parent)
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(QStringLiteral("Đăng nhập"));
    // Inside the window it covers, not a window of its own.
    setWindowFlags(Qt::Widget);
    setProperty(vx::Navigator::DrawnInsideWindow, true);
    setDismissible(false);

    // The panel.
    auto *panel = new QFrame;
    m_panel = panel;
    panel->setObjectName(QStringLiteral("loginPanel"));
    panel->setMaximumWidth(MaxPanelWidth);
    panel->setStyleSheet(QStringLiteral(
        "QFrame#loginPanel { background: rgba(255, 255, 255, 230); border-radius: 15px; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    auto *logo = vx::ui::plainLabel();
    logo->setObjectName(QStringLiteral("logo"));
    // Keeps the proportions inside the square: a 260 x 130 picture becomes 130 x 65 and is centred
    // by the label.
    logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.png"))
                        .scaled(130, 130, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setFixedSize(130, 130);
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto *title = label(QStringLiteral("Đăng nhập tài khoản VX"), 24, true);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto *hint = label(QStringLiteral("(Nếu quá 10s mà chưa đăng nhập xong thì bạn đã nhập sai thông tin.\n"
                                      "Vui lòng tắt ứng dụng khi hết ngày, mở lại vào ngày mới .)"),
                       10);
    hint->setObjectName(QStringLiteral("loginHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #8B0000;"));
    column->addWidget(hint);

    column->addWidget(label(QStringLiteral("Tài khoản"), 11));
    m_username = field(QStringLiteral("usernameField"), QStringLiteral("Tài khoản"), vx::signin::personIcon());
    vx::signin::applyFilter(m_username, vx::signin::UserNameCharacters);
    column->addWidget(m_username);

    column->addWidget(label(QStringLiteral("Mật khẩu"), 11));
    m_password = field(QStringLiteral("passwordField"), QStringLiteral("Mật khẩu"), vx::signin::lockIcon());
    m_password->setEchoMode(QLineEdit::Password);
    // U+2022 "•" for every character, whatever the style would use.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    vx::signin::applyFilter(m_password, vx::signin::PasswordCharacters);
    auto *keyboard = m_password->addAction(vx::signin::keyboardHideIcon(), QLineEdit::TrailingPosition);
    keyboard->setObjectName(QStringLiteral("keyboardHide")); // shown, but there is no keyboard to hide
    column->addWidget(m_password);

    m_forgot = new QPushButton(QStringLiteral("Quên / Đặt lại mật khẩu"));
    m_forgot->setObjectName(QStringLiteral("forgotPasswordLink"));
    m_forgot->setFlat(true);
    m_forgot->setCursor(Qt::PointingHandCursor);
    // In a QDialog, Enter in a line edit clicks an auto-default button. Here Enter in the password
    // field has to submit and must not open the password link as well.
    m_forgot->setAutoDefault(false);
    m_forgot->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1565C0; text-decoration: underline; border: none; background: transparent; }"));
    column->addWidget(m_forgot, 0, Qt::AlignHCenter);

    m_statusBox = new QFrame;
    m_statusBox->setObjectName(QStringLiteral("statusBox"));
    auto *statusRow = new QHBoxLayout(m_statusBox);
    statusRow->setContentsMargins(10, 8, 10, 8);
    m_statusIcon = vx::ui::plainLabel();
    m_statusLabel = label(QString(), 13);
    m_statusLabel->setObjectName(QStringLiteral("statusText"));
    m_statusLabel->setWordWrap(true);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    statusRow->addWidget(m_statusLabel, 1);
    m_statusBox->hide();
    column->addWidget(m_statusBox);

    // Scrollable when the window is low; centred, transparent around the panel.
    auto *centre = new QWidget;
    centre->setAttribute(Qt::WA_TranslucentBackground);
    auto *grid = new QGridLayout(centre);
    grid->setContentsMargins(16, 16, 16, 16);
    // The panel sits in the middle cell of a 3 x 3 grid. The empty rows and columns around it
    // share the spare room equally, which centres it.
    grid->addWidget(panel, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    auto *scroll = new QScrollArea;
    // Lets the content grow to the size of the viewport. Otherwise it would stay at its size hint
    // and the stretches would have no room to centre the panel in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(centre);

    m_background = vx::signin::videoBackground(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_background);

    // Enter in the name field only moves on to the password. Nothing is checked here: submitted()
    // goes out with empty fields too, and the receiver has to test them.
    connect(m_username, &QLineEdit::returnPressed, this, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, this, &LoginDialog::submitted);
    connect(m_forgot, &QPushButton::clicked, this, &LoginDialog::forgotPasswordRequested);
    resize(800, 600);
    // A hidden widget gets its resize event only when it is shown, so the panel's first width is
    // set by hand.
    fitPanel();
}

// Judged by the wording alone, with case respected: a text holding these two words turns the box
// red, any other text gets the blue information look. Rewording a message can therefore change its
// colour.
bool LoginDialog::statusIsError() const { return m_statusText.contains(QStringLiteral("thất bại")); }

void LoginDialog::setStatusMessage(const QString &text)
{
    m_statusText = text;
    m_statusLabel->setText(text);
    if (text.isEmpty()) {
        m_statusBox->hide();
        return;
    }
    const bool error = statusIsError();
    const QString colour = error ? QStringLiteral("#D32F2F") : QStringLiteral("#1565C0");
    // The same box serves both kinds of message, so colours and icon are set anew for each text
    // that is not empty.
    m_statusBox->setStyleSheet(
        QStringLiteral("QFrame#statusBox { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(error ? QStringLiteral("#FFEBEE") : QStringLiteral("#E3F2FD"),
                 error ? colour : QStringLiteral("#90CAF9")));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    const QIcon icon = style()->standardIcon(error ? QStyle::SP_MessageBoxCritical
                                                   : QStyle::SP_MessageBoxInformation);
    m_statusIcon->setPixmap(icon.pixmap(20, 20));
    m_statusBox->show();
}

void LoginDialog::setVisible(bool visible)
{
    // Something may have made the dialog a window of its own since the constructor ran. Changing
    // the flags hides a widget, so this has to come before the base class shows it.
    if (visible && isWindow() && parentWidget())
        setWindowFlags(Qt::Widget);
    BarrierDialog::setVisible(visible);
    // Above the barrier that the dialog has just laid over the window.
    if (visible && !isWindow())
        raise();
}

void LoginDialog::showEvent(QShowEvent *event)
{
    BarrierDialog::showEvent(event);
    // The constructor may run without a parent, so the window to cover is looked up at the first
    // show. Later shows keep the window already found.
    if (QWidget *parent = parentWidget(); parent && !m_watchedWindow) {
        m_watchedWindow = parent->window();
        m_watchedWindow->installEventFilter(this);
    }
    fillWindow();
    // The password gets the focus only when a name is there and the password is missing. With both
    // filled in, or no name, typing starts at the name.
    if (m_username->text().isEmpty() || !m_password->text().isEmpty())
        m_username->setFocus();
    else
        m_password->setFocus();
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A move matters only while the dialog is a window of its own, since its position is then in
    // screen coordinates; as a child it moves along with the window.
    if (watched == m_watchedWindow && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        fillWindow();
    return BarrierDialog::eventFilter(watched, event);
}

void LoginDialog::fillWindow()
{
    if (!m_watchedWindow)
        return;
    // setGeometry expects screen coordinates for a window and the parent's coordinates for a
    // child. If the parent starts 40 pixels below the window's top, the origin becomes (0, -40),
    // and the dialog covers that strip too.
    const QPoint origin = isWindow() ? m_watchedWindow->mapToGlobal(QPoint(0, 0))
                                     : parentWidget()->mapFrom(m_watchedWindow, QPoint(0, 0));
    const QRect area(origin, m_watchedWindow->size());
    // A window without any area yet leaves the dialog at the size it has.
    if (area.width() > 0 && area.height() > 0)
        setGeometry(area);
}

void LoginDialog::resizeEvent(QResizeEvent *event)
{
    BarrierDialog::resizeEvent(event);
    fitPanel();
}

void LoginDialog::fitPanel()
{
    // As wide as the window allows, up to its maximum; the grid's margins and
    // a scroll bar's room stay free.
    const int room = width() - 2 * 16 - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a scroll bar of 16 pixels, a width of 360 leaves 360 - 32 - 16 = 312 for the panel, and
    // 800 leaves 752, cut to 400. The lower bound keeps a very narrow window from giving a
    // negative width.
    m_panel->setFixedWidth(std::clamp(room, 0, MaxPanelWidth));
}
