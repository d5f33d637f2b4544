/*
 * Builds a screen that decides whether an automatic leave run may start for one month, starts it,
 * and shows its messages as a coloured log. Two routes lead to permission: the date check made at
 * construction, or a matching code typed by the user; both end in the same flag, and refresh()
 * derives what is visible from that flag plus the loading and processing flags. The run itself
 * lives in a shared object that reports back through a callback into the log. On leaving, the
 * screen hands its route a boolean telling whether the run saved anything, which open() awaits and
 * returns to its caller.
 */
#include "projects/payroll/projectworkerphep.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/navigator.h"
#include "ui/busy_overlay.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/plain_label.h"

namespace {

QLabel *phepBold(const QString &text, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPixelSize(16);
    label->setFont(f);
    return label;
}

// The name must be unique among the cards because the style selector is built from it. Labels are
// QFrames too, so a plain "QFrame" rule would also draw the border and rounded corners around each
// text inside the card.
QFrame *phepCard(QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #E0E0E0; "
                                       "border-radius: 8px; }")
                            .arg(name));
    return card;
}

// Types other than the three tested here, including an empty one, fall through to black.
QString phepLogColor(const QString &type)
{
    if (type == QLatin1String("error"))
        return QStringLiteral("#D32F2F");
    if (type == QLatin1String("success"))
        return QStringLiteral("#388E3C");
    if (type == QLatin1String("warning"))
        return QStringLiteral("#F57C00");
    return QStringLiteral("#000000");
}

} // namespace

ProjectWorkerPhep::ProjectWorkerPhep(QString user, QString month, QWidget *parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_month(std::move(month))
{
    setObjectName(QStringLiteral("ProjectWorkerPhep"));
    // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute
    // the colour set on the next line would not show.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ProjectWorkerPhep { background: #FAFAFA; }"));
    // The run can outlive the screen, since startAutomaticLeaveProcess() holds its own reference
    // while awaiting. The callback therefore captures a QPointer and drops messages once the
    // widget is gone.
    QPointer<ProjectWorkerPhep> self(this);
    // Reads the members, not the constructor parameters, which were moved from in the initialiser
    // list and no longer hold the values.
    m_run = std::make_shared<vx::payroll::AutoLeaveRun>(
        m_user, m_month, [self](const QString &message, const QString &kind) {
            if (self)
                self->addLog(message, kind);
        });

    QBoxLayout *content = nullptr;
    m_header = vx::ui::addPageHeader(this, QStringLiteral("Tạo phép tự động"), &content);
    m_header->setBackHandler([this] { goBack(); });
    auto *bodyWidget = new QWidget(this);
    content->addWidget(bodyWidget, 1);
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);

    // Gets no style sheet here: refresh() sets one whenever the state changes, and its selector
    // depends on the object name given below.
    m_statusCard = new QFrame(bodyWidget);
    m_statusCard->setObjectName(QStringLiteral("statusCard"));
    m_statusCard->setAttribute(Qt::WA_StyledBackground);
    auto *statusColumn = new QVBoxLayout(m_statusCard);
    statusColumn->setContentsMargins(16, 16, 16, 16);
    statusColumn->addWidget(phepBold(QStringLiteral("Trạng thái:"), m_statusCard));
    m_status = vx::ui::plainLabel({}, m_statusCard);
    m_status->setObjectName(QStringLiteral("statusMessage"));
    m_status->setWordWrap(true);
    statusColumn->addWidget(m_status);
    m_codeRow = new QWidget(m_statusCard);
    auto *codeRow = new QHBoxLayout(m_codeRow);
    codeRow->setContentsMargins(0, 8, 0, 0);
    m_code = new QLineEdit(m_codeRow);
    m_code->setObjectName(QStringLiteral("secretCode"));
    m_code->setEchoMode(QLineEdit::Password);
    m_code->setPlaceholderText(QStringLiteral("Mã bí mật (cho Admin)"));
    m_code->setMinimumHeight(40);
    codeRow->addWidget(m_code, 1);
    m_confirm = new QPushButton(QStringLiteral("Xác nhận"), m_codeRow);
    m_confirm->setObjectName(QStringLiteral("confirmCode"));
    m_confirm->setMinimumHeight(40);
    codeRow->addWidget(m_confirm);
    statusColumn->addWidget(m_codeRow);
    body->addWidget(m_statusCard);
    connect(m_confirm, &QPushButton::clicked, this, [this] { checkSecretCode(); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { checkSecretCode(); });

    body->addWidget(phepBold(QStringLiteral("Thông tin về quá trình:"), bodyWidget));
    QFrame *info = phepCard(bodyWidget, QStringLiteral("infoCard"));
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(16, 12, 16, 12);
    for (const char *line : {
             "• Quá trình này hoàn toàn tự động, không cần chọn nhân viên",
             "• Chỉ có thể thực hiện từ ngày 28 đến ngày 2 tháng tiếp theo",
             "• Sẽ tạo phép cho tất cả nhân viên ở tất cả bộ phận",
             "• Hãy đảm bảo bạn đã chấm công đầy đủ cho tất cả bộ phận",
             "• Mỗi nhân viên sẽ được thêm 1 ngày phép tự động mỗi tháng",
             "• Chỉ áp dụng cho nhân viên có mã VX và đã làm trên 12 tháng",
         })
        infoColumn->addWidget(vx::ui::plainLabel(QString::fromUtf8(line), info));
    body->addWidget(info);

    m_start = new QPushButton(QStringLiteral("Bắt đầu tạo phép tự động"), bodyWidget);
    m_start->setObjectName(QStringLiteral("startLeave"));
    m_start->setFixedHeight(50);
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: #1E88E5; color: white; "
                                          "font-weight: bold; border-radius: 6px; }"));
    body->addWidget(m_start);
    // The click handler can't await, so the task is handed to QCoro::connect with an empty
    // continuation; all the follow-up work happens inside the coroutine.
    connect(m_start, &QPushButton::clicked, this,
        [this] { QCoro::connect(startAutomaticLeaveProcess(), this, [] {}); });

    QFrame *logCard = phepCard(bodyWidget, QStringLiteral("logCard"));
    auto *logColumn = new QVBoxLayout(logCard);
    logColumn->setContentsMargins(16, 12, 16, 12);
    logColumn->addWidget(phepBold(QStringLiteral("Nhật ký quá trình:"), logCard));
    auto *divider = new QFrame(logCard);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    logColumn->addWidget(divider);
    m_logArea = new QScrollArea(logCard);
    m_logArea->setObjectName(QStringLiteral("logList"));
    m_logArea->setWidgetResizable(true);
    m_logArea->setFrameShape(QFrame::NoFrame);
    auto *logHolder = new QWidget(m_logArea);
    logHolder->setObjectName(QStringLiteral("logHolder"));
    logHolder->setAttribute(Qt::WA_StyledBackground);
    logHolder->setStyleSheet(QStringLiteral("QWidget#logHolder { background: white; }"));
    m_logList = new QVBoxLayout(logHolder);
    m_logList->setContentsMargins(0, 0, 0, 0);
    m_logList->setSpacing(2);
    // This stretch stays the last item for the life of the list. It pushes the lines to the top
    // while they are few, and addLog() relies on it when working out where to insert.
    m_logList->addStretch(1);
    m_logArea->setWidget(logHolder);
    logColumn->addWidget(m_logArea, 1);
    body->addWidget(logCard, 1);

    m_overlay = new vx::ui::BusyOverlay(bodyWidget, QString());
    // Must come after all the widgets are built, because refresh() uses the status card, code row,
    // start button, header and overlay without null checks.
    refresh();
    checkPermissions();
}

ProjectWorkerPhep::~ProjectWorkerPhep() = default;

// Pushes the screen and suspends until its route delivers a result. Without a context the root
// navigator is used, and with no navigator at all the answer is false. The strings are taken by
// value so that they belong to the coroutine; an empty result also converts to false.
QCoro::Task<bool> ProjectWorkerPhep::open(QWidget *context, QString user, QString month)
{
    vx::Navigator *nav = context ? vx::Navigator::of(context) : vx::Navigator::root();
    if (!nav)
        co_return false;
    QPointer<vx::Navigator> guard(nav);
    const vx::RouteHandle route = nav->push(new ProjectWorkerPhep(user, month));
    const QVariant result = co_await guard->result(route);
    co_return result.toBool();
}

// Called once, at the end of construction. A std::exception from the check counts as a refusal:
// its text becomes the status message and the code row stays available as the other way in.
void ProjectWorkerPhep::checkPermissions()
{
    m_isLoading = true;
    m_statusMessage = QStringLiteral("Đang kiểm tra quyền hạn...");
    refresh();
    try {
        const vx::payroll::LeaveWindow w
            = vx::payroll::checkLeaveWindow(vx::Clock::current().now().date(), m_month);
        m_canProcess = w.canProcess;
        m_statusMessage = w.message;
    } catch (const std::exception &e) {
        m_canProcess = false;
        m_statusMessage = QStringLiteral("Lỗi kiểm tra: ") + QString::fromUtf8(e.what());
    }
    m_isLoading = false;
    refresh();
}

// A match only raises m_canProcess, whatever the date check said; the run still waits for the
// start button. A mismatch leaves the permission, the status and the typed text as they were.
void ProjectWorkerPhep::checkSecretCode()
{
    // The typed code is neither logged nor kept beyond the field.
    if (vx::payroll::leaveOverrideCodeMatches(m_code->text())) {
        m_canProcess = true;
        m_statusMessage
            = QStringLiteral("Mã bí mật hợp lệ. Bạn có thể bắt đầu xử lý tạo phép tự động.");
        m_code->clear();
        refresh();
    } else {
        vx::ui::showScreenSnack(
            this, QStringLiteral("Mã bí mật không hợp lệ."), vx::ui::SnackTone::Failure);
    }
}

QCoro::Task<> ProjectWorkerPhep::startAutomaticLeaveProcess()
{
    if (!m_canProcess || m_isProcessing)
        co_return;
    QPointer<ProjectWorkerPhep> self(this);
    // Set before the first suspension, so a second call made while the run is awaited returns at
    // the guard above.
    m_isProcessing = true;
    refresh();
    // This local reference keeps the run alive if the screen is destroyed during the await, which
    // would release m_run. No member may be touched afterwards until self has been checked.
    const std::shared_ptr<vx::payroll::AutoLeaveRun> job = m_run;
    co_await job->run();
    if (!self)
        co_return;
    // m_canProcess is left as it was, so the start button and the back button both reappear.
    m_isProcessing = false;
    refresh();
}

void ProjectWorkerPhep::addLog(const QString &message, const QString &type)
{
    LogEntry entry { vx::Clock::current().now(), message, type };
    m_logs.append(entry);
    auto *line = vx::ui::plainLabel({}, m_logArea->widget());
    line->setObjectName(QStringLiteral("logLine"));
    line->setTextFormat(Qt::RichText);
    line->setWordWrap(true);
    const bool strong = type == QLatin1String("error") || type == QLatin1String("success");
    // The four values go into one arg() call, which substitutes them in a single pass: a message
    // containing "%2" is shown literally instead of picking up the colour. Escaping is needed
    // because the label renders rich text, where "<" would otherwise start a tag.
    line->setText(QStringLiteral("<span style=\"color:#9E9E9E; font-family:monospace; "
                                 "font-size:11px;\">%1</span>&nbsp;&nbsp;<span style=\"color:%2;%3\">%4</span>")
                      .arg(entry.time.toString(QStringLiteral("HH:mm:ss")), phepLogColor(type),
                          strong ? QStringLiteral(" font-weight:bold;") : QString(),
                          message.toHtmlEscaped()));
    // Inserts just before the trailing stretch: with only the stretch present, count() is 1 and
    // the line goes to index 0; with three lines count() is 4 and the new one goes to index 3,
    // keeping the log in order of arrival.
    m_logList->insertWidget(m_logList->count() - 1, line);
    // After the next layout pass, glide to the end.
    QPointer<QScrollArea> area(m_logArea);
    // The scroll bar's maximum doesn't include the new line until the layout has run, so reading
    // it right away would stop the glide short of the end.
    QTimer::singleShot(0, this, [area] {
        if (!area || !area->isVisible())
            return;
        QScrollBar *bar = area->verticalScrollBar();
        auto *glide = new QPropertyAnimation(bar, "value", bar);
        glide->setDuration(200);
        glide->setEasingCurve(QEasingCurve::OutCubic);
        glide->setStartValue(bar->value());
        glide->setEndValue(bar->maximum());
        glide->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// The one place that maps state to widgets, so each change of a flag or of the message has to be
// followed by a call. During a run, for example, m_canProcess and m_isProcessing are both true:
// the card is green while the code row, start button and back button are hidden.
void ProjectWorkerPhep::refresh()
{
    m_statusCard->setStyleSheet(
        QStringLiteral("QFrame#statusCard { background: %1; border-radius: 8px; }")
            .arg(m_canProcess ? QStringLiteral("#E8F5E9") : QStringLiteral("#FFEBEE")));
    m_status->setText(m_statusMessage);
    m_codeRow->setVisible(!m_canProcess && !m_isLoading);
    m_start->setVisible(m_canProcess && !m_isProcessing);
    m_header->backButton()->setVisible(!m_isProcessing);
    m_overlay->setVisible(m_isLoading);
}

// Refuses to leave during a run, in step with the hidden back button. Otherwise the route closes
// with true if at least one record was saved; when the widget has no navigator or no route, it
// simply closes as an ordinary window.
void ProjectWorkerPhep::goBack()
{
    if (m_isProcessing)
        return;
    if (vx::Navigator *nav = vx::Navigator::of(this)) {
        const vx::RouteHandle route = nav->routeOf(this);
        if (!route.isNull()) {
            nav->close(route, QVariant(m_run->savedCount() > 0));
            return;
        }
    }
    close();
}
