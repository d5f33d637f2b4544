/*
 * Shows a full-page looping video while it downloads the work-request data in three steps, then
 * puts the dashboard for the user's role in its own place. The download starts from a short timer
 * or a button; startSyncProcess finds the user name, performSync hands the steps to m_runner, and
 * routeByRole opens the dashboard. Visibility of the buttons and the panel follows from the
 * runner's state in refresh. The download can outlast the page, so the coroutines hold a QPointer
 * to it and test that after waiting, before they touch members.
 */
#include "projects/requests/projectmanagement4.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "shell/projectrouter.h"
#include "projects/requests/projectmanagement4ad.h"
#include "projects/requests/projectmanagement4kh.h"
#include "projects/requests/projectmanagement4kt.h"
#include "projects/requests/requests_log.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "ui/sync_steps_panel.h"
#include "ui/video_view.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

using vx::platform::MediaPlayer;

namespace {

const QColor DoorRed(0xD3, 0x2F, 0x2F);
const QColor DoorOrange(0xF5, 0x7C, 0x00);

// The colour goes into the style sheet as text: QColor(0x21, 0x96, 0xF3) becomes "#2196f3" through
// name().
QPushButton *doorButton(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 10px; font-size: 16px; font-weight: bold;"
                                         " padding: 8px 24px; }")
                              .arg(colour.name()));
    return button;
}

// The user name of the session, empty when it cannot be read.
QCoro::Task<QString> sessionUsername()
{
    // A failure ends in the log and an empty name, so the caller has one case to test instead of
    // an exception to catch.
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        co_return credentials->username();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error reading the user name:" << vx::describeError(std::current_exception());
    }
    co_return QString();
}

} // namespace

// The runner's count of 3, the three step names and the indexes 0 to 2 that executeSyncStep
// accepts belong together; a new step has to be added in all of them.
ProjectManagement4::ProjectManagement4(QWidget *parent)
    : QWidget(parent)
    , m_runner(new vx::ui::SyncStepRunner(3, this))
    , m_panel(new vx::ui::SyncStepsPanel(QStringLiteral("Đồng bộ dữ liệu"),
          { QStringLiteral("Xác thực"), QStringLiteral("Công việc"), QStringLiteral("Yêu cầu") }))
{
    setObjectName(QStringLiteral("ProjectManagement4"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    QBoxLayout *body = nullptr;
    // addPageHeader fills body with the layout that takes the page's content, so it has to run
    // before anything is added there.
    auto *header = vx::ui::addPageHeader(this, QString(), &body);
    // Colours given before the header's first polish would be lost to the
    // style sheet it was made with.
    header->ensurePolished();
    // The bar is see-through: the video runs under the back arrow to the
    // page's top edge, with no band of its own.
    header->setColors(Qt::transparent, Qt::white);

    m_videoArea = new QWidget(this);
    m_videoArea->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    body->addWidget(m_videoArea, 1);
    auto *overlay = new QVBoxLayout(m_videoArea);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->setSpacing(24);
    // The leading stretch takes the spare height and pushes the start button and the panel to the
    // lower edge, leaving the video visible above them.
    overlay->addStretch(1);

    m_start = doorButton(QStringLiteral("Bắt đầu đồng bộ"), QColor(0x21, 0x96, 0xF3), m_videoArea);
    m_start->setObjectName(QStringLiteral("startSync"));
    overlay->addWidget(m_start, 0, Qt::AlignHCenter);
    connect(m_start, &QPushButton::clicked, this, &ProjectManagement4::startSync);

    // The panel was made in the initialiser list, before m_videoArea existed, and so without a
    // parent; from here on the widget tree owns it.
    m_panel->setParent(m_videoArea);
    overlay->addWidget(m_panel);

    // The strip of a user the service does not know.
    m_warning = new QWidget(m_panel);
    // The style sheet below selects by this name, which keeps the strip's background and corners
    // off the label and button inside it; a change here must be made there too.
    m_warning->setObjectName(QStringLiteral("unregisteredStrip"));
    m_warning->setAttribute(Qt::WA_StyledBackground, true);
    m_warning->setStyleSheet(
        QStringLiteral("#unregisteredStrip { background: #FFF3E0; border-radius: 8px; }"));
    auto *strip = new QHBoxLayout(m_warning);
    strip->setContentsMargins(12, 8, 12, 8);
    auto *warningText = vx::ui::plainLabel(QStringLiteral("Người dùng chưa đăng ký"), m_warning);
    warningText->setStyleSheet(
        QStringLiteral("color: #E65100; font-size: 14px; font-weight: bold;"));
    strip->addWidget(warningText, 1);
    auto *hint = new QPushButton(QStringLiteral("Bấm quay lại rồi vào lại là được"), m_warning);
    hint->setObjectName(QStringLiteral("unregisteredHint"));
    hint->setCursor(Qt::PointingHandCursor);
    hint->setStyleSheet(
        QStringLiteral("QPushButton { background: #FB8C00; color: white; border: none;"
                       " border-radius: 6px; font-size: 12px; padding: 4px 10px; }"));
    connect(hint, &QPushButton::clicked, this, [this] {
        showMessage(QStringLiteral("Tính năng đang phát triển"), QColor(0x32, 0x32, 0x32), 4000);
    });
    strip->addWidget(hint);
    m_panel->extraLayout()->addWidget(m_warning);

    m_continue = doorButton(QStringLiteral("Tiếp tục"), QColor(0x4C, 0xAF, 0x50), m_panel);
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // The role is tested here first because routeByRole, called with automatic false, only logs an
    // unknown role and would leave the click without an answer. m_roleText is the role that step 1
    // of this page's own download handed over.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (vx::requests::dashboardForRole(m_roleText) == vx::requests::DashboardKind::None) {
            showMessage(QStringLiteral("Không xác định được vai trò người dùng"), DoorOrange, 4000);
            return;
        }
        routeByRole(m_roleText, false);
    });
    m_panel->extraLayout()->addWidget(m_continue);
    m_retry = doorButton(QStringLiteral("Đồng bộ lại"), QColor(0x21, 0x96, 0xF3), m_panel);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    connect(m_retry, &QPushButton::clicked, this, &ProjectManagement4::startSync);
    m_panel->extraLayout()->addWidget(m_retry);

    m_runner->setPauses(std::chrono::milliseconds(800), std::chrono::milliseconds(1000));
    m_runner->setTick([this] { keepPlaying(); });
    connect(m_runner, &vx::ui::SyncStepRunner::changed, this, &ProjectManagement4::refresh);
    connect(m_runner, &vx::ui::SyncStepRunner::stepFailed, this,
        [this](int index, const QString &error) {
            // Step indexes count from 0, the user's and the log's numbers from 1: a failure at
            // index 0 reads "step 1".
            qCWarning(lcRequests).noquote()
                << QStringLiteral("Error in sync step %1: %2").arg(index + 1).arg(error);
            showMessage(QStringLiteral("Lỗi trong quá trình đồng bộ bước %1").arg(index + 1),
                DoorRed, 5000);
        });

    // Sets the first visibility by hand, since the runner has not reported a change yet. It
    // touches the panel, the strip and all three buttons, so it must stay after their creation.
    refresh();
    initializeVideo();

    // A click on the start button before the timer fires sets m_startedByHand, and the timer then
    // does nothing, so two downloads do not run side by side. With this page as context, the timer
    // is dropped if the page is destroyed first.
    QTimer::singleShot(vx::Delay::current().scaled(std::chrono::milliseconds(500)), this, [this] {
        if (!m_startedByHand)
            vx::detach(startSyncProcess());
    });
}

ProjectManagement4::~ProjectManagement4()
{
    // Disconnecting comes first: a playingChanged(false) caused by the pause would otherwise reach
    // keepPlaying, which would start the player again. The player is deleted here and not left to
    // the base class, which deletes children only after this class's members are gone.
    try {
        if (m_player) {
            m_player->disconnect(this);
            m_player->pause();
            delete m_player.data();
        }
    } catch (const std::exception &e) {
        qCWarning(lcRequests).noquote() << "Error disposing video controller: " << e.what();
    }
}

MediaPlayer *ProjectManagement4::player() const
{
    return m_player;
}

// The signals are connected before open is called, so that an early opened or failed is not
// missed. m_videoReady turns true only on opened; until then, and after a failure, the page stays
// black while the download goes on without the video.
void ProjectManagement4::initializeVideo()
{
    try {
        auto &engine = vx::platform::Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(MediaPlayer::Options { .muted = false, .loop = true }, this);
        connect(m_player, &MediaPlayer::opened, this, [this] {
            m_player->setLooping(true);
            m_player->setVolume(1.0);
            m_player->play();
            m_videoReady = true;
            update();
        });
        connect(m_player, &MediaPlayer::failed, this, [this](const QString &error) {
            qCWarning(lcRequests).noquote() << "Error initializing video:" << error;
            m_videoReady = false;
            update();
        });
        connect(m_player, &MediaPlayer::frameReady, this, [this] { update(); });
        // Whatever stops it (its end, the engine), it starts again.
        connect(m_player, &MediaPlayer::playingChanged, this, [this](bool playing) {
            if (!playing)
                keepPlaying();
        });
        connect(m_player, &MediaPlayer::endOfFileChanged, this, [this](bool atEnd) {
            if (atEnd)
                keepPlaying();
        });
        m_player->open(QUrl(QString::fromLatin1(VideoUrl)), false);
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error initializing video:" << vx::describeError(std::current_exception());
        m_videoReady = false;
    }
}

// Does nothing while the player runs, so the runner's tick and the player's own signals may call
// it as often as they like. The m_videoReady test keeps it from starting a video that has not
// opened or has failed.
void ProjectManagement4::keepPlaying()
{
    if (m_videoReady && m_player && !m_player->isPlaying())
        m_player->play();
}

// Draws on the page itself, so the header, buttons and panel, being child widgets, lie on top of
// the picture. Black goes down first and remains when there is no frame yet.
void ProjectManagement4::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!m_videoReady || !m_player)
        return;
    const QImage frame = m_player->currentFrame();
    if (frame.isNull())
        return;
    // The picture covers the page, centred, as every video of the program
    // does: fitted whole it would leave black bands at the edges wherever the
    // page's shape differs from the video's (the page above the home tabs'
    // bar, a maximised window).
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(vx::ui::VideoView::coverRect(frame.size(), rect()), frame);
}

// Derives all visibility from the runner's state, so callers change that state and not the
// widgets. Example: syncing off, error set and current 0, the accounts step, shows the panel, the
// unregistered strip and the retry button and hides the start button. The same error at current 1
// leaves the strip hidden.
void ProjectManagement4::refresh()
{
    const vx::ui::SyncStepsState &s = m_runner->state();
    m_panel->setState(s);
    m_start->setVisible(!s.syncing && !s.error);
    m_panel->setVisible(s.syncing || s.error || s.allDone());
    m_warning->setVisible(s.error && s.current == 0);
    m_continue->setVisible(s.allDone());
    m_retry->setVisible(s.allDone() || (s.error && !s.syncing));
}

void ProjectManagement4::startSync()
{
    m_startedByHand = true;
    vx::detach(startSyncProcess());
}

// Runs one whole download, from the user name to the dashboard. It is started detached, with
// nobody waiting for its result, so it catches exceptions from the steps itself and turns them
// into a dialog.
QCoro::Task<> ProjectManagement4::startSyncProcess()
{
    QPointer<ProjectManagement4> self(this);
    const QString username = co_await sessionUsername();
    if (!self)
        co_return;
    // Without a name no step runs. Setting the error with syncing off makes refresh offer the
    // retry button in place of the start button.
    if (username.isEmpty()) {
        qCWarning(lcRequests) << "No username available for sync";
        m_runner->setSyncing(false);
        m_runner->setError(true);
        co_return;
    }
    m_runner->begin();

    // Holds the exception's text past the handler; empty means that nothing was thrown. The log
    // entry is written even if the page has gone, the dialog needs the page.
    QString critical;
    try {
        co_await performSync(username);
        if (!self)
            co_return;
        const QString role = vx::requests::storedRole();
        vx::requests::writeLastSyncTime();
        // A run that returns without throwing may still have stopped early, so the runner's state
        // decides. Routing uses the stored role, which the accounts step wrote.
        if (m_runner->state().allDone()) {
            routeByRole(role, true);
        } else {
            qCWarning(lcRequests) << "Sync process did not complete all steps.";
            m_runner->setSyncing(false);
            m_runner->setError(true);
            showMessage(QStringLiteral("Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại."),
                DoorOrange, 5000);
        }
    } catch (...) {
        critical = vx::describeError(std::current_exception());
    }
    if (!critical.isEmpty()) {
        qCCritical(lcRequests).noquote() << "CRITICAL ERROR in sync process: " + critical;
        if (self)
            showCriticalError(critical);
    }
    // Sent after success, an incomplete run and an exception alike, so it tells only that the
    // process has ended. The page is tested again because routing may have replaced it.
    if (self)
        Q_EMIT syncFinished();
}

// The name is taken by value so that the coroutine's frame owns it across the waits. Returns
// whether the runner finished its steps.
QCoro::Task<bool> ProjectManagement4::performSync(QString username)
{
    QPointer<ProjectManagement4> self(this);
    const QString kept = vx::requests::storedCurrentUser();
    // The step runs without touching the screen, which may close meanwhile;
    // the role it found is handed over only while the screen is open.
    const vx::ui::SyncStepRunner::Step step = [self, username](int index) -> QCoro::Task<> {
        // The inner lambda captures nothing and gets all it needs as parameters, which are copied
        // into its coroutine frame; captures would live in the lambda object and could be gone
        // when the step resumes.
        return [](QPointer<ProjectManagement4> door, int i, QString name) -> QCoro::Task<> {
            QString role;
            co_await vx::requests::executeSyncStep(i, name, &role);
            // Only the accounts step yields a role; for indexes 1 and 2 the local text must not
            // overwrite it.
            if (door && i == 0)
                door->m_roleText = role;
        }(self, index, username);
    };
    const bool done = co_await m_runner->run(step);
    if (done)
        vx::requests::writeLastSyncTime();
    // Puts back the user name read before the first step, whether or not the run was completed. It
    // uses only locals, so it works after the page has closed.
    vx::requests::restoreCurrentUser(kept);
    co_return done;
}

// Ends either with this page replaced or with syncing switched off and the page still usable. The
// automatic flag decides only whether an unknown role is shown to the user; a failed page change
// is shown in both cases.
void ProjectManagement4::routeByRole(const QString &role, bool automatic)
{
    using vx::requests::DashboardKind;
    // Closed while its download ran: the page is off the stack, only not yet
    // deleted. The download has finished its steps; there is nothing to route
    // and nobody to tell.
    const vx::Navigator *root = vx::Navigator::root();
    if (!root || root->routeOf(this).isNull()) {
        m_runner->setSyncing(false);
        return;
    }
    const DashboardKind kind = vx::requests::dashboardForRole(role);
    if (kind == DashboardKind::None) {
        qCWarning(lcRequests).noquote() << "Unknown user role: " + role;
        m_runner->setSyncing(false);
        if (automatic)
            showMessage(
                QStringLiteral("Đồng bộ hoàn thành, nhưng vai trò người dùng không xác định: ")
                    + role,
                DoorOrange, 5000);
        return;
    }
    QString failure;
    try {
        QWidget *dashboard = nullptr;
        if (kind == DashboardKind::Admin)
            dashboard = new AdminDashboard;
        else if (kind == DashboardKind::Customer)
            dashboard = new CustomerDashboard;
        else
            dashboard = new WorkerDashboard;
        // True means that the dashboard has taken this page's place, so nothing of the page may be
        // touched afterwards. False and an exception meet in the same report below.
        if (ProjectRouter::replaceHoldingRoute(this, dashboard))
            return; // this screen is closing
        failure = QStringLiteral("no page holds the work-request area");
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    qCWarning(lcRequests).noquote() << "Navigation error: " + failure;
    m_runner->setSyncing(false);
    showMessage(QStringLiteral("Lỗi khi chuyển trang: ") + failure, DoorRed, 5000);
}

// Without a navigator above the page the message is dropped silently, so anything that must be
// kept has to be logged by the caller.
void ProjectManagement4::showMessage(const QString &text, const QColor &colour, int milliseconds)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour, milliseconds);
}

void ProjectManagement4::showCriticalError(const QString &error)
{
    // The state is set before the navigator is looked up, so the error stands on the page even
    // when no dialog can be shown.
    m_runner->setSyncing(false);
    m_runner->setError(true);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("syncErrorDialog"));
    dialog->setWindowTitle(QStringLiteral("Lỗi đồng bộ"));
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Lỗi đồng bộ"), dialog);
    QFont f = heading->font();
    f.setPixelSize(18);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto *text
        = vx::ui::plainLabel(QStringLiteral("Đã xảy ra lỗi trong quá trình đồng bộ: ") + error, dialog);
    text->setObjectName(QStringLiteral("syncErrorText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}
