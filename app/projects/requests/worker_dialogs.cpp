/*
 * Asks the worker for input through dialogs shown on the navigator: a scanned code, a typed code,
 * or a rating with a description. Each asking coroutine shows its dialog, waits for the route to
 * end and returns what the dialog's handlers stored in a shared value, so the answer does not
 * depend on the dialog still existing. An answer left unset means that the dialog ended without
 * one. The progress dialog works differently: it returns its route at once, and the caller must
 * hand that route back to close it.
 */
#include "projects/requests/worker_dialogs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "platform/registry.h"
#include "platform/scanner.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace vx::requests {
namespace {

const QString WorkerBlueButton = QStringLiteral(
    "QPushButton { background: #2196F3; color: white; border-radius: 6px; padding: 0 18px; }");
const QString WorkerFlatButton = QStringLiteral("QPushButton { padding: 0 14px; }");

QPushButton *workerDialogButton(
    QWidget *dialog, const QString &text, const char *name, const QString &style)
{
    auto *button = new QPushButton(text, dialog);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise; turning this off keeps
    // Enter in a text field from clicking one of them.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    button->setStyleSheet(style);
    return button;
}

QLabel *workerDialogTitle(const QString &text, QWidget *dialog)
{
    auto *label = vx::ui::plainLabel(text, dialog);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    return label;
}

} // namespace

// Returns the first code detected. Empty text stands for every other ending: no navigator, no
// registered scanner, or a dialog closed before a detection, so callers cannot tell these apart.
QCoro::Task<QString> scanWorkerCode(QPointer<Navigator> nav)
{
    if (!nav)
        co_return QString();
    auto scanner = platform::Registry::find<platform::Scanner>();
    if (!scanner)
        co_return QString();
    auto *dialog = new ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("qrScannerDialog"));
    dialog->setWindowTitle(QStringLiteral("Quét mã QR"));
    dialog->setStyleSheet(QStringLiteral("QDialog#qrScannerDialog { background: black; }"));
    auto *stack = new QVBoxLayout(dialog);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *box = new QWidget(dialog);
    box->setFixedSize(300, 300);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(0, 0, 0, 0);
    platform::ScannerView *view = scanner->createView(box);
    inside->addWidget(view);
    stack->addWidget(box);
    // The button belongs to the box but not to its layout, so it can lie over the camera view
    // instead of taking space beside it.
    auto *close = new QToolButton(box);
    close->setObjectName(QStringLiteral("scannerClose"));
    close->setText(QStringLiteral("✕"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(
        QStringLiteral("QToolButton { color: white; font-size: 20px; background: rgba(0,0,0,0.35);"
                       " border-radius: 16px; }"));
    close->setFixedSize(32, 32);
    // Puts the 32-pixel button 6 pixels from the top and right edges of the 300-pixel box, at x =
    // 262.
    close->move(300 - 32 - 6, 6);
    // Keeps the button above the scanner view, which would otherwise be able to cover it and take
    // its clicks.
    close->raise();
    QObject::connect(
        close, &QToolButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });

    // Shared by the coroutine and the detection handler. It also serves as the mark that a code
    // was already taken, so the first one wins.
    auto code = std::make_shared<QString>();
    QObject::connect(
        view, &platform::ScannerView::detected, dialog, [dialog, code](const QStringList &codes) {
            // Later detections arrive after the first closed the dialog.
            if (!code->isEmpty() || codes.isEmpty() || codes.first().isEmpty())
                return;
            *code = codes.first();
            // The code is stored before the dialog closes, because closing is what lets the
            // waiting coroutine go on and read it.
            dialog->done(QDialog::Accepted);
        });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *code;
}

// The fallback for a failed scan. It returns the field's text exactly as typed, blanks included;
// cancelling returns empty text, and so does confirming an empty field.
QCoro::Task<QString> askManualWorkerCode(QPointer<Navigator> nav)
{
    if (!nav)
        co_return QString();
    auto *dialog = new ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("manualCodeDialog"));
    dialog->setWindowTitle(QStringLiteral("Nhập mã QR"));
    dialog->setMinimumWidth(380);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(workerDialogTitle(QStringLiteral("Nhập mã QR"), dialog));
    auto *hint
        = vx::ui::plainLabel(QStringLiteral("Quét không thành công. Vui lòng nhập mã thủ công:"), dialog);
    hint->setWordWrap(true);
    column->addWidget(hint);
    auto *label = vx::ui::plainLabel(QStringLiteral("Mã QR"), dialog);
    label->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("manualCodeField"));
    field->setPlaceholderText(QStringLiteral("Mã QR"));
    column->addWidget(label);
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel
        = workerDialogButton(dialog, QStringLiteral("Hủy"), "manualCodeCancel", WorkerFlatButton);
    auto *confirm = workerDialogButton(
        dialog, QStringLiteral("Xác nhận"), "manualCodeConfirm", WorkerBlueButton);
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);

    // Only the confirm handler writes this, so text typed before a cancel is dropped.
    auto typed = std::make_shared<QString>();
    QObject::connect(
        cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, typed] {
        *typed = field->text();
        dialog->done(QDialog::Accepted);
    });
    const RouteHandle route = nav->showDialog(dialog);
    // Focus is requested after the dialog has been shown, so the worker can type without clicking
    // the field first.
    field->setFocus();
    co_await nav->result(route);
    co_return *typed;
}

// Builds the whole form and leaves the answer in the dialog itself: the stars change m_rating and
// the text stays in the description field. askWorkerRating reads both when the dialog is accepted.
WorkerRatingDialog::WorkerRatingDialog(QWidget *parent)
    : ui::BarrierDialog(parent)
    , m_description(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("ratingDialog"));
    setWindowTitle(QStringLiteral("Đánh giá công việc"));
    setMinimumWidth(400);
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(workerDialogTitle(QStringLiteral("Đánh giá công việc"), this));
    column->addWidget(vx::ui::plainLabel(QStringLiteral("Chất lượng công việc (1-5 sao)"), this));
    auto *starRow = new QHBoxLayout;
    starRow->addStretch(1);
    for (int n = 1; n <= 5; ++n) {
        auto *star = new QToolButton(this);
        star->setObjectName(QStringLiteral("star%1").arg(n));
        star->setText(QStringLiteral("★"));
        star->setAutoRaise(true);
        star->setCursor(Qt::PointingHandCursor);
        star->setFixedSize(40, 40);
        // The lambda copies n, so each star keeps its own number after the loop has moved on.
        connect(star, &QToolButton::clicked, this, [this, n] { setRating(n); });
        starRow->addWidget(star);
        // Stars are appended from 1 to 5, so the star at index i stands for rating i + 1;
        // paintStars relies on this order.
        m_stars.append(star);
    }
    starRow->addStretch(1);
    column->addLayout(starRow);
    auto *label = vx::ui::plainLabel(QStringLiteral("Mô tả thực hiện"), this);
    label->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    column->addWidget(label);
    // The field was created without a parent in the initializer list; from here the dialog owns
    // it.
    m_description->setParent(this);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlainText(QStringLiteral("Hoàn thành tốt"));
    // The height follows the font: three text lines plus 14 pixels, so a line spacing of 16 gives
    // 62.
    const int line = QFontMetrics(m_description->font()).lineSpacing();
    m_description->setFixedHeight(line * 3 + 14);
    column->addWidget(m_description);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel
        = workerDialogButton(this, QStringLiteral("Hủy"), "ratingCancel", WorkerFlatButton);
    auto *confirm
        = workerDialogButton(this, QStringLiteral("Xác nhận"), "ratingConfirm", WorkerBlueButton);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(confirm, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    row->addWidget(cancel);
    row->addWidget(confirm);
    column->addLayout(row);
    // Colours the stars for the starting rating; without this they would stay unstyled until the
    // first click.
    paintStars();
}

void WorkerRatingDialog::setRating(int rating)
{
    // Values outside the scale are pulled to its ends: 0 becomes 1 and 9 becomes 5.
    m_rating = qBound(1, rating, 5);
    paintStars();
}

QString WorkerRatingDialog::description() const
{
    return m_description->toPlainText();
}

// Must run after each change of the rating, since the colours are written into the style sheets
// and do not follow m_rating by themselves.
void WorkerRatingDialog::paintStars()
{
    // Indexes start at 0 and ratings at 1, so index 0 asks whether star 1 is lit; lit stars turn
    // amber, the others grey.
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars[i]->setStyleSheet(
            QStringLiteral("QToolButton { font-size: 30px; color: %1; }")
                .arg(isLit(i + 1) ? QStringLiteral("#FFC107") : QStringLiteral("#BDBDBD")));
}

// Returns no value when there is no navigator or the dialog ends without being accepted, which
// keeps a cancelled rating apart from a given one.
QCoro::Task<std::optional<WorkerRating>> askWorkerRating(QPointer<Navigator> nav)
{
    if (!nav)
        co_return std::nullopt;
    auto *dialog = new WorkerRatingDialog;
    auto answer = std::make_shared<std::optional<WorkerRating>>();
    // Rating and text are copied out while the dialog is still emitting its signal, so the
    // coroutine need not touch the dialog after the wait.
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, answer] {
        *answer = WorkerRating { dialog->rating(), dialog->description() };
    });
    const RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
    co_return *answer;
}

// Shows the busy ring and returns without waiting. The caller keeps the handle for
// closeWorkerProgress; without a navigator it gets a default-constructed handle.
RouteHandle showWorkerProgress(Navigator *nav, const QString &text)
{
    if (!nav)
        return {};
    auto *dialog = new ui::BarrierDialog;
    // The worker cannot dismiss this dialog, so the code that opened it must close it on each way
    // out, errors included.
    dialog->setDismissible(false);
    dialog->setObjectName(QStringLiteral("workerProgressDialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 20, 28, 20);
    row->setSpacing(16);
    row->addWidget(new ui::BusyRing(32, dialog));
    auto *label = vx::ui::plainLabel(text, dialog);
    label->setObjectName(QStringLiteral("progressText"));
    row->addWidget(label, 1);
    return nav->showDialog(dialog);
}

void closeWorkerProgress(const QPointer<Navigator> &nav, RouteHandle route)
{
    // The navigator may have been destroyed during the work, so it is tested before use. The
    // isOpen check makes a second call for a route that has already closed do nothing.
    if (nav && !route.isNull() && nav->isOpen(route))
        nav->close(route);
}

} // namespace vx::requests
