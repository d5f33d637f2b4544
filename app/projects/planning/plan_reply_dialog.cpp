/*
 * Builds the JSON bodies that answer a plan and the two dialogs that post them.
 * ReportDialogContent gathers a solution, recipients and an optional appointment, then
 * submitReport() posts the reply first and the appointment second. What the server has accepted is
 * remembered between attempts, so a retry after a half-finished send continues with the part still
 * open. PlanShortReplyDialog makes a single post with the plan's own recipients. In both, a button
 * press starts a detached coroutine that may outlive the dialog, so members are touched after a
 * wait only once a QPointer shows the dialog still exists.
 */
#include "projects/planning/plan_reply_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "platform/preferences.h"
#include "projects/planning/plan_backend.h"
#include "ui/date_picker.h"
#include "ui/share_chip_dialog.h"
#include "ui/plain_label.h"
#include "ui/switch_button.h"

Q_LOGGING_CATEGORY(lcPlanReply, "vx.planning.reply")

namespace vx::planning {

// Order and duplicates are kept: "a, b,,a" gives a, b, a. The result feeds the share field, and
// submitReport() joins the field's selection with plain commas again.
QStringList planShareList(const QString &chiaSe)
{
    QStringList out;
    for (const QString &piece : chiaSe.split(QLatin1Char(','))) {
        const QString name = piece.trimmed();
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

// The day comes from planDay(), so it is the date as written in the plan, without a time zone
// shift. The same text is posted as the reply's moTaChung and shown at the top of the short
// dialog.
QString planReplySummary(const Plan &plan)
{
    return QStringLiteral("Báo cáo kế hoạch ngày ")
        + planDay(plan).toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" về dự án ")
        + plan.boPhan + QStringLiteral(": ") + plan.moTaChung;
}

// The typed answer goes into giaiPhapChung, while moTaChung carries the generated summary of the
// plan. `chiaSe` is posted exactly as passed: submitReport() hands in the field's selection joined
// by commas, the short dialog the plan's stored string. The ordered JSON type keeps the keys in
// the order they are assigned here.
nlohmann::ordered_json planReplyBody(const Plan &plan, const QString &user, const QString &solution,
    const QString &chiaSe, qint64 nowMicros)
{
    nlohmann::ordered_json body;
    body["nguoiDung"] = user.toStdString();
    body["ngay"] = vx::localIsoTimestamp(nowMicros).toStdString();
    body["boPhan"] = plan.boPhan.toStdString();
    body["phanLoai"] = "Phản hồi kế hoạch";
    body["moTaChung"] = planReplySummary(plan).toStdString();
    body["giaiPhapChung"] = solution.toStdString();
    body["chiaSe"] = chiaSe.toStdString();
    body["nhom"] = "Báo cáo";
    body["phatSinh"] = PlanUnplanned.toStdString();
    body["xetDuyet"] = PlanWaiting.toStdString();
    body["hinhAnh"] = "";
    return body;
}

// Takes the project from the answered plan, and the day, id and content from the appointment. The
// caller supplies `now`, so the function itself reads no clock.
nlohmann::ordered_json planAppointmentBody(const PlanAppointment &appointment, const Plan &plan,
    const QString &user, const QString &solution, const QStringList &share, const QDateTime &now)
{
    nlohmann::ordered_json body;
    body["uid"] = appointment.uid.toStdString();
    body["ngay"] = appointment.day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // The hour and minute of sending in local time, not a time on the appointment's day: an
    // appointment for the 12th sent at 14:05 on the 10th carries the 12th in ngay and "14:05"
    // here.
    body["gio"] = now.toLocalTime().toString(QStringLiteral("HH:mm")).toStdString();
    body["nguoiDung"] = user.toStdString();
    body["boPhan"] = plan.boPhan.toStdString();
    body["chiaSe"] = share.join(QLatin1Char(',')).toStdString();
    body["phanLoai"] = "Cả ngày";
    // Falls back to the solution only when the content is empty. submitReport() trims the content
    // before it gets here, so a content of blanks alone takes the fallback too.
    body["moTaChung"]
        = (appointment.content.isEmpty() ? solution : appointment.content).toStdString();
    body["nhom"] = PlanGroupName.toStdString();
    // Unplanned together with waiting is the pair planNeedsDecision() looks for, so a plan with
    // these values counts as awaiting a decision.
    body["phatSinh"] = PlanUnplanned.toStdString();
    body["xetDuyet"] = PlanWaiting.toStdString();
    return body;
}

namespace {

QLabel *planReplyLabel(const QString &text, QWidget *parent, int px = 14, bool bold = false)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QIcon planReplyCalendarIcon()
{
    // Drawn by hand on an 18 by 18 pixmap: a rounded frame, a line below its top edge and two
    // short strokes for the rings.
    QPixmap pm(18, 18);
    // A new pixmap starts with undefined pixels, so it has to be cleared before anything is drawn
    // on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 1.5));
    p.drawRoundedRect(QRectF(2, 3.5, 14, 12.5), 2, 2);
    p.drawLine(QPointF(2, 7), QPointF(16, 7));
    p.drawLine(QPointF(5.5, 1.5), QPointF(5.5, 4.5));
    p.drawLine(QPointF(12.5, 1.5), QPointF(12.5, 4.5));
    return QIcon(pm);
}

// "Dự án: " in bold, then the project, in a shaded box.
QWidget *planReplyProjectBox(const QString &project, QWidget *parent)
{
    auto *box = new QFrame(parent);
    box->setObjectName(QStringLiteral("planReplyProject"));
    // The selector names this one object, which keeps the background and the rounded corners off
    // the labels inside the box.
    box->setStyleSheet(
        QStringLiteral("#planReplyProject { background: #F5F5F5; border-radius: 6px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(0);
    row->addWidget(planReplyLabel(QStringLiteral("Dự án: "), box, 14, true));
    auto *name = planReplyLabel(project, box);
    // The project name is data, so it is fixed to plain text; otherwise a name containing markup
    // could be rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    row->addWidget(name, 1);
    return box;
}

// Only styles and places the buttons; the dialog creates them beforehand and connects them itself.
// The title's stretch of 1 takes the spare width and so pushes both buttons to the right edge.
void planReplyHeader(QVBoxLayout *outer, QWidget *dialog, QPushButton *cancel, QPushButton *send)
{
    auto *header = new QHBoxLayout;
    header->addWidget(planReplyLabel(QStringLiteral("Phản hồi kế hoạch"), dialog, 20, true), 1);
    cancel->setStyleSheet(QStringLiteral(
        "QPushButton { color: #1E88E5; border: none; padding: 8px 14px; font-size: 14px; }"));
    send->setStyleSheet(QStringLiteral(
        "QPushButton { background: #1E88E5; color: white; border: none; border-radius: 6px;"
        " padding: 8px 18px; font-size: 14px; } QPushButton:disabled { background: #90CAF9; }"));
    header->addWidget(cancel);
    header->addWidget(send);
    outer->addLayout(header);
}

void planReplyNotify(QWidget *from, const QString &text)
{
    // Without a navigator for the widget the message is dropped silently; callers get no sign of
    // it.
    if (vx::Navigator *nav = vx::Navigator::of(from))
        nav->showSnackBar(text);
}

} // namespace
} // namespace vx::planning

// The appointment day starts 24 hours after the present moment in local time. Only its date part
// is shown and sent.
ReportDialogContent::ReportDialogContent(
    vx::planning::Plan plan, std::function<void()> onDone, QWidget *parent)
    : BarrierDialog(parent)
    , m_plan(std::move(plan))
    , m_onDone(std::move(onDone))
    , m_day(vx::Clock::current().now().toLocalTime().addSecs(24 * 3600))
{
    using vx::planning::planReplyLabel;
    setObjectName(QStringLiteral("ReportDialogContent"));
    setDismissible(false);
    setWindowTitle(QStringLiteral("Phản hồi kế hoạch"));
    setStyleSheet(QStringLiteral("#ReportDialogContent { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    m_cancel = new QPushButton(QStringLiteral("Hủy"), this);
    m_cancel->setObjectName(QStringLiteral("replyCancel"));
    m_send = new QPushButton(QStringLiteral("Gửi"), this);
    m_send->setObjectName(QStringLiteral("replySend"));
    vx::planning::planReplyHeader(outer, this, m_cancel, m_send);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("planReplyContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#planReplyContent { background: white; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(8);

    column->addWidget(vx::planning::planReplyProjectBox(m_plan.boPhan, content));

    column->addWidget(planReplyLabel(QStringLiteral("Giải pháp"), content));
    m_solution = new QPlainTextEdit(content);
    m_solution->setObjectName(QStringLiteral("replySolution"));
    // Room for five lines of the current font plus 16 pixels, so the height follows the font size.
    m_solution->setFixedHeight(m_solution->fontMetrics().lineSpacing() * 5 + 16);
    column->addWidget(m_solution);
    m_solutionError = planReplyLabel(QStringLiteral("Vui lòng nhập giải pháp"), content, 12);
    m_solutionError->setObjectName(QStringLiteral("replySolutionError"));
    m_solutionError->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    column->addWidget(m_solutionError);

    m_share = new vx::ui::ShareChipField(QStringLiteral("Chia sẻ với"),
        QStringLiteral("Chọn người chia sẻ"), QStringLiteral("Xoá chia sẻ"), content);
    // Set before selectionChanged is connected below, so this first selection cannot reach
    // redraw() while widgets that redraw() uses are still uninitialised pointers.
    m_share->setSelection(vx::planning::planShareList(m_plan.chiaSe));
    column->addWidget(m_share);

    auto *frame = new QFrame(content);
    frame->setObjectName(QStringLiteral("replyAppointmentFrame"));
    frame->setStyleSheet(QStringLiteral(
        "#replyAppointmentFrame { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto *frameColumn = new QVBoxLayout(frame);
    frameColumn->setContentsMargins(12, 10, 12, 10);
    frameColumn->setSpacing(8);
    // Kept in a variable of its own type for setTrackSize(); afterwards the dialog handles it
    // through the QCheckBox pointer m_switch.
    auto *appointment = new vx::ui::SwitchButton(QStringLiteral("Tạo hẹn xử lý"), frame);
    appointment->setTrackSize(QSize(36, 20));
    m_switch = appointment;
    m_switch->setObjectName(QStringLiteral("replyAppointmentSwitch"));
    QFont sf = m_switch->font();
    sf.setPixelSize(14);
    sf.setBold(true);
    m_switch->setFont(sf);
    frameColumn->addWidget(m_switch);

    // The appointment's fields share one container, so redraw() can show or hide them with a
    // single call.
    m_appointmentBox = new QWidget(frame);
    m_appointmentBox->setObjectName(QStringLiteral("replyAppointment"));
    auto *appointmentColumn = new QVBoxLayout(m_appointmentBox);
    appointmentColumn->setContentsMargins(0, 0, 0, 0);
    appointmentColumn->setSpacing(8);
    appointmentColumn->addWidget(
        vx::planning::planReplyProjectBox(m_plan.boPhan, m_appointmentBox));
    appointmentColumn->addWidget(planReplyLabel(QStringLiteral("Ngày xử lý:"), m_appointmentBox));
    m_dayButton = new QToolButton(m_appointmentBox);
    m_dayButton->setObjectName(QStringLiteral("replyDay"));
    m_dayButton->setIcon(vx::planning::planReplyCalendarIcon());
    m_dayButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_dayButton->setCursor(Qt::PointingHandCursor);
    m_dayButton->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid #BDBDBD; border-radius: 6px;"
                       " padding: 6px 10px; font-size: 14px; background: white; }"));
    appointmentColumn->addWidget(m_dayButton, 0, Qt::AlignLeft);
    appointmentColumn->addWidget(planReplyLabel(QStringLiteral("Nội dung"), m_appointmentBox));
    m_content = new QPlainTextEdit(m_appointmentBox);
    m_content->setObjectName(QStringLiteral("replyContent"));
    m_content->setFixedHeight(m_content->fontMetrics().lineSpacing() * 3 + 16);
    appointmentColumn->addWidget(m_content);
    frameColumn->addWidget(m_appointmentBox);
    column->addWidget(frame);
    column->addStretch(1);

    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Stays enabled during a send. Closing then does not call back posts under way; submitReport()
    // finishes them from its local copies.
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_send, &QPushButton::clicked, this, [this] {
        // The pointer is a parameter rather than a capture because a coroutine copies its
        // parameters into its frame, while captures live in the closure, which is gone after this
        // statement. A capture read after the first suspension would dangle.
        vx::detach([](QPointer<ReportDialogContent> self) -> QCoro::Task<> {
            if (self)
                co_await self->submitReport();
        }(this));
    });
    // The signals that lead to redraw() are connected only now that each widget it touches exists.
    connect(m_solution, &QPlainTextEdit::textChanged, this, [this] { redraw(); });
    connect(m_switch, &QCheckBox::toggled, this, [this](bool on) { setAppointment(on); });
    connect(m_dayButton, &QToolButton::clicked, this, [this] { vx::detach(pickDay()); });
    connect(m_share, &vx::ui::ShareChipField::selectionChanged, this, [this] { redraw(); });

    // The saved names arrive after the dialog is up, as the preference read
    // is not the dialog's to wait for.
    QTimer::singleShot(0, this, [this] { loadSavedUserList(); });
    // Sets the first state: the error text shows because the solution is empty, the appointment
    // fields follow the switch, and the day button gets its date.
    redraw();
}

// Sizes the dialog from the parent's window: 90 % of the width, and the window height less 40 but
// at most 760. A 1000 by 700 window gives 900 by 660, a 1000 by 900 window 900 by 760. Without a
// parent the size is left alone.
void ReportDialogContent::showEvent(QShowEvent *event)
{
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        resize(int(w->width() * 0.9), std::min(w->height() - 40, 760));
    BarrierDialog::showEvent(event);
}

// A preference that was never stored counts as an empty list. Only the options offered are
// replaced here; the selection taken from the plan in the constructor is not set again.
void ReportDialogContent::loadSavedUserList()
{
    m_savedUsers = vx::prefs::store()
                       .getStringList(QString::fromLatin1(vx::planning::PlanUserListPref))
                       .value_or(QStringList());
    m_share->setOptions(m_savedUsers);
    redraw();
}

QStringList ReportDialogContent::shareList() const
{
    return m_share->selection();
}

// Derives the visible state from the fields alone and changes none of the entered values, so it
// can run after any change and as often as needed.
void ReportDialogContent::redraw()
{
    m_solutionError->setVisible(m_solution->toPlainText().isEmpty());
    m_appointmentBox->setVisible(m_switch->isChecked());
    const QDate day = m_day.date();
    // Day and month have no leading zeros: 5 March 2027 reads "5/3/2027".
    m_dayButton->setText(
        QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()));
}

// Serves both a caller in code and the user's click. If the switch differs from `on`, it is
// flipped and the work is left to the toggled signal, which calls back with the state now
// matching; the part below thus runs once per change.
void ReportDialogContent::setAppointment(bool on)
{
    if (m_switch->isChecked() != on) {
        m_switch->setChecked(on); // comes back through toggled
        return;
    }
    // Turning the appointment on copies the solution over whatever the content field held. An
    // empty solution leaves the content as it is.
    if (on && !m_solution->toPlainText().isEmpty())
        m_content->setPlainText(m_solution->toPlainText());
    redraw();
}

QCoro::Task<> ReportDialogContent::pickDay()
{
    // The dialog may be destroyed while the picker is open, so `self` is tested before m_day is
    // read.
    QPointer<ReportDialogContent> self(this);
    const QDate today = vx::Clock::current().now().toLocalTime().date();
    const QDate last(2030, 1, 1);
    const QDate initial = m_day.date();
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, today, last, initial);
    // The order of the tests matters: m_day is a member and may only be read once `self` is known
    // to be alive, and `picked` only dereferenced once it holds a day.
    if (!self || !picked || *picked == m_day.date())
        co_return;
    m_day.setDate(*picked);
    redraw();
}

void ReportDialogContent::notify(const QString &text)
{
    vx::planning::planReplyNotify(this, text);
}

// Returns false when a send is already running, the solution is empty or a post failed. Returns
// true once everything asked for was accepted, even if the dialog has vanished by then. The
// entered values stay in place on failure, ready for another press.
QCoro::Task<bool> ReportDialogContent::submitReport()
{
    if (m_sending)
        co_return false;
    // Trimmed before the test, so an answer of blanks alone counts as empty and nothing is posted.
    const QString solution = m_solution->toPlainText().trimmed();
    if (solution.isEmpty()) {
        notify(QStringLiteral("Vui lòng nhập giải pháp"));
        co_return false;
    }
    // One send at a time: a second press would post the reply twice.
    m_sending = true;
    m_send->setEnabled(false);
    // After each wait below, `this` may be gone. Locals stay valid in the coroutine frame; members
    // need this check first.
    QPointer<ReportDialogContent> self(this);
    QString failure;
    try {
        const QString user = vx::planning::planCurrentUser();
        const QStringList share = m_share->selection();
        const QDateTime now = vx::Clock::current().now();
        const bool withAppointment = m_switch->isChecked();
        // What is sent is taken now: the reply and its appointment go out also
        // when the dialog closes meanwhile.
        std::optional<nlohmann::ordered_json> appointmentBody;
        if (withAppointment) {
            // The id stays with the appointment until it is accepted, so a
            // retry does not make a second one.
            if (m_appointmentUid.isEmpty())
                m_appointmentUid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // Day and content are read afresh on each attempt; only the id is carried over. A day
            // changed after a failed attempt is therefore sent under the same id.
            const vx::planning::PlanAppointment appointment { m_appointmentUid, m_day.date(),
                m_content->toPlainText().trimmed() };
            appointmentBody = vx::planning::planAppointmentBody(
                appointment, m_plan, user, solution, share, now);
        }
        // One object spans both posts and is handed to each planSubmit() call, so it must stay in
        // scope until the second has returned.
        const vx::RunningWrite running;
        // Skipped on a retry after the reply was accepted. If the appointment is switched off by
        // then, nothing is left to post and the attempt ends as a success.
        if (!m_replySent) {
            const nlohmann::ordered_json reply = vx::planning::planReplyBody(m_plan, user, solution,
                share.join(QLatin1Char(',')), vx::Clock::current().microsecondsSinceEpoch());
            const vx::http::Response response
                = co_await vx::planning::planSubmit(running, reply, true);
            // Throwing sends a refused post down the same path as a failed one: the handler below
            // turns it into the message, and m_replySent stays false, so the next press posts the
            // reply again.
            if (response.status != 200)
                throw vx::Error(QStringLiteral("Exception: Server returned ")
                    + QString::number(response.status) + QStringLiteral(": ")
                    + QString::fromUtf8(response.body));
            // Recorded before the appointment is tried, so a failure there cannot lead to a second
            // reply.
            if (self)
                m_replySent = true;
        }
        // Tests the local body rather than the switch, which may have been flipped, or destroyed
        // with the dialog, during the wait above.
        if (appointmentBody) {
            const vx::http::Response response
                = co_await vx::planning::planSubmit(running, *appointmentBody);
            // The text tells the user that the reply itself went out and only the appointment
            // failed.
            if (response.status != 200)
                throw vx::Error(QStringLiteral("Exception: Phản hồi đã gửi nhưng lỗi tạo hẹn: ")
                    + QString::number(response.status));
        }
        // Everything was sent, but there is no dialog to close or to show a message in, and
        // `onDone` is not run.
        if (!self)
            co_return true;
        if (withAppointment) {
            notify(QStringLiteral("Phản hồi và hẹn xử lý đã được gửi thành công"));
        } else {
            notify(QStringLiteral("Phản hồi đã được gửi thành công"));
        }
        m_sending = false;
        // Copied to a local first, because closing may lead to the dialog's destruction and
        // m_onDone could then no longer be read.
        const std::function<void()> onDone = m_onDone;
        done(QDialog::Accepted);
        if (onDone)
            onDone();
        co_return true;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    // With the dialog gone, the failure is neither logged nor shown; the caller only gets false.
    if (!self)
        co_return false;
    qCWarning(lcPlanReply).noquote() << "Error sending plan reply:" << failure;
    notify(QStringLiteral("Lỗi khi gửi phản hồi: ") + failure);
    // Releases the lock and the button together; either one left set would block the next attempt.
    m_sending = false;
    m_send->setEnabled(true);
    co_return false;
}

namespace vx::planning {

// Has no share field and no appointment: the recipients are the plan's own. The header comes from
// the same helper as in ReportDialogContent.
PlanShortReplyDialog::PlanShortReplyDialog(Plan plan, std::function<void()> onDone, QWidget *parent)
    : BarrierDialog(parent)
    , m_plan(std::move(plan))
    , m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("PlanShortReplyDialog"));
    setWindowTitle(QStringLiteral("Phản hồi kế hoạch"));
    setStyleSheet(QStringLiteral("#PlanShortReplyDialog { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 20, 16);
    outer->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Hủy"), this);
    m_cancel->setObjectName(QStringLiteral("replyCancel"));
    m_send = new QPushButton(QStringLiteral("Gửi"), this);
    m_send->setObjectName(QStringLiteral("replySend"));
    planReplyHeader(outer, this, m_cancel, m_send);
    // The same text that submit() posts as moTaChung, so the user sees which plan the answer
    // refers to.
    auto *summary = planReplyLabel(planReplySummary(m_plan), this, 14, true);
    summary->setObjectName(QStringLiteral("replySummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    outer->addWidget(summary);
    outer->addWidget(planReplyLabel(QStringLiteral("Giải pháp"), this));
    m_solution = new QPlainTextEdit(this);
    m_solution->setObjectName(QStringLiteral("replySolution"));
    m_solution->setFixedHeight(m_solution->fontMetrics().lineSpacing() * 5 + 16);
    outer->addWidget(m_solution);
    outer->addStretch(1);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, [this] {
        // The pointer is passed as a parameter so that it lives in the coroutine frame, as in
        // ReportDialogContent.
        vx::detach([](QPointer<PlanShortReplyDialog> self) -> QCoro::Task<> {
            if (self)
                co_await self->submit();
        }(this));
    });
}

// Same rule as the larger dialog with a lower cap: an 800 high window gives 360, a 380 high one
// 340.
void PlanShortReplyDialog::showEvent(QShowEvent *event)
{
    if (QWidget *w = parentWidget() ? parentWidget()->window() : nullptr)
        resize(int(w->width() * 0.9), std::min(w->height() - 40, 360));
    BarrierDialog::showEvent(event);
}

// Makes one post and does not test the solution, so an empty answer is sent as well. Exceptions
// are logged and shown, while an answer other than 200 just ends with false.
QCoro::Task<bool> PlanShortReplyDialog::submit()
{
    if (m_sending)
        co_return false;
    m_sending = true;
    m_send->setEnabled(false);
    QPointer<PlanShortReplyDialog> self(this);
    QString failure;
    try {
        // Sent as typed, shared as the plan is.
        const nlohmann::ordered_json body = planReplyBody(m_plan, planCurrentUser(),
            m_solution->toPlainText(), m_plan.chiaSe, vx::Clock::current().microsecondsSinceEpoch());
        const vx::RunningWrite running;
        const vx::http::Response response = co_await planSubmit(running, body);
        // Once the dialog is gone the result is false whatever the server answered, and `onDone`
        // is not run.
        if (!self)
            co_return false;
        // Released before the status is looked at, so that a refused send leaves the button
        // usable.
        m_sending = false;
        m_send->setEnabled(true);
        if (response.status != 200)
            co_return false;
        planReplyNotify(this, QStringLiteral("Phản hồi đã được gửi thành công"));
        // Taken before accept() for the same reason as in submitReport(): the member may not
        // outlive the closing.
        const std::function<void()> onDone = m_onDone;
        accept();
        if (onDone)
            onDone();
        co_return true;
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!self)
        co_return false;
    qCWarning(lcPlanReply).noquote() << "Error sending plan reply:" << failure;
    planReplyNotify(this, QStringLiteral("Lỗi khi gửi phản hồi: ") + failure);
    m_sending = false;
    m_send->setEnabled(true);
    co_return false;
}

} // namespace vx::planning
