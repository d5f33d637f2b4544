// The contracts page: its background, the run of the nine steps, the panel
// and the hand-over to the dashboard.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "contracts/contracts_log.h"
#include "ui/plain_label.h"
#include "contracts/hd_dashboard.h"
#include "contracts/hd_page.h"
#include "ui/write_guard.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/record_rules.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "ui/sync_steps_panel.h"
#include "ui/video_view.h"
#include "session/user_state.h"

using vx::platform::MediaPlayer;

namespace {

const QColor PageRed(0xD3, 0x2F, 0x2F);
const QColor PageOrange(0xF5, 0x7C, 0x00);
const QColor PageBlue(0x19, 0x76, 0xD2);
const QColor PageGreen(0x38, 0x8E, 0x3C);

QPushButton *hdPageButton(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 8px; font-size: 15px; font-weight: bold;"
                                         " padding: 8px 20px; }")
                              .arg(colour.name()));
    return button;
}

std::optional<QString> hdStoredSession()
{
    return vx::prefs::store().getString(QString::fromLatin1(vx::pref::CurrentUser));
}

// A session that was absent stays absent: an empty text would not restore at
// the next start.
void hdRestoreSession(const std::optional<QString> &kept)
{
    if (hdStoredSession() == kept)
        return;
    qCWarning(lcContracts) << "current_user changed during the contract download; restoring it";
    const QString key = QString::fromLatin1(vx::pref::CurrentUser);
    if (kept)
        vx::prefs::setString(key, *kept);
    else
        vx::prefs::remove(key);
}

void hdWriteLastSyncTime()
{
    vx::prefs::setString(QString::fromLatin1(HDPage::LastSyncTimeKey),
        vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch()));
}

// One step on its own: the page may be gone meanwhile, the step's work is not.
QCoro::Task<> hdRunStep(
    QPointer<HDPageSync> sync, int index, QString username, std::shared_ptr<int> completed)
{
    // Tested before each step: once the page is gone the sync object went with it, and failing
    // here is what keeps a further step from doing any work.
    if (!sync)
        throw vx::Error(QStringLiteral("the contracts page has closed"));
    // Otherwise a flag left from a failed run would make the page's changed() handler set the
    // runner's error again during this one.
    sync->setUserError(false);
    co_await sync->_executeSyncStep(index, username);
    // Reached only when the step did not throw, so the number counts successes. It is shared
    // rather than a member, and sync is not touched after the wait because it may be null by then.
    ++*completed;
}

} // namespace

// Builds the widgets, wires runner, sync and video to refresh() and keepPlaying(), then starts the
// name lookup and a delayed first run, so a download begins without a click. The sync object and
// the runner are children of the page and are deleted with it. refresh() uses widgets made
// throughout this body, so it must not run before they exist.
HDPage::HDPage(QWidget *parent)
    : QWidget(parent)
    , m_sync(new HDPageSync(this))
    , m_runner(new vx::ui::SyncStepRunner(HDPageSync::StepCount, this))
    , m_picture(QString::fromLatin1(PictureAsset))
{
    setObjectName(QStringLiteral("HDPage"));
    setAutoFillBackground(false);

    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QString(), &body);
    header->ensurePolished();
    header->setColors(QColor(0, 0, 0, 90), Qt::white);

    auto *area = new QWidget(this);
    body->addWidget(area, 1);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(16);

    m_panel = new QWidget(area);
    m_panel->setObjectName(QStringLiteral("hdSyncPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral(
        "#hdSyncPanel { background: rgba(255, 255, 255, 235); border-radius: 12px; }"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(16, 12, 16, 12);
    panel->setSpacing(8);
    auto *title = vx::ui::plainLabel(QStringLiteral("Đồng bộ hợp đồng"), m_panel);
    title->setObjectName(QStringLiteral("hdSyncTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #024965;"));
    panel->addWidget(title);
    m_status = vx::ui::plainLabel({}, m_panel);
    m_status->setObjectName(QStringLiteral("hdSyncStatus"));
    m_status->setStyleSheet(QStringLiteral("font-size: 14px; color: #333;"));
    panel->addWidget(m_status);
    m_bar = new QProgressBar(m_panel);
    m_bar->setObjectName(QStringLiteral("hdSyncBar"));
    m_bar->setRange(0, HDPageSync::StepCount);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(8);
    panel->addWidget(m_bar);
    m_doneText = vx::ui::plainLabel({}, m_panel);
    m_doneText->setObjectName(QStringLiteral("hdSyncDone"));
    m_doneText->setStyleSheet(QStringLiteral("font-size: 13px; color: #555;"));
    panel->addWidget(m_doneText);
    m_skip = hdPageButton(QStringLiteral("Bỏ qua đồng bộ"), PageOrange, m_panel);
    m_skip->setObjectName(QStringLiteral("hdSkip"));
    connect(m_skip, &QPushButton::clicked, this, &HDPage::_skipRemainingSync);
    panel->addWidget(m_skip, 0, Qt::AlignLeft);
    m_counts = new QWidget(m_panel);
    m_countsLayout = new QVBoxLayout(m_counts);
    m_countsLayout->setContentsMargins(0, 0, 0, 0);
    m_countsLayout->setSpacing(2);
    panel->addWidget(m_counts);

    m_warning = new QWidget(m_panel);
    m_warning->setObjectName(QStringLiteral("hdUnregistered"));
    m_warning->setAttribute(Qt::WA_StyledBackground, true);
    m_warning->setStyleSheet(
        QStringLiteral("#hdUnregistered { background: #FFF3E0; border-radius: 8px; }"));
    auto *strip = new QHBoxLayout(m_warning);
    strip->setContentsMargins(12, 6, 12, 6);
    auto *warningText = vx::ui::plainLabel(QStringLiteral("Người dùng chưa đăng ký"), m_warning);
    warningText->setStyleSheet(
        QStringLiteral("color: #E65100; font-size: 14px; font-weight: bold;"));
    strip->addWidget(warningText, 1);
    auto *register_ = new QPushButton(QStringLiteral("Đăng ký"), m_warning);
    register_->setObjectName(QStringLiteral("hdRegister"));
    register_->setStyleSheet(QStringLiteral("QPushButton { background: #FB8C00; color: white;"
                                            " border: none; border-radius: 6px; font-size: 12px;"
                                            " padding: 4px 10px; }"));
    connect(register_, &QPushButton::clicked, this, [this] {
        showMessage(QStringLiteral("Tính năng đang phát triển"), QColor(0x32, 0x32, 0x32));
    });
    strip->addWidget(register_);
    panel->addWidget(m_warning);

    auto *actions = new QHBoxLayout;
    m_continue = hdPageButton(QStringLiteral("Tiếp tục"), PageGreen, m_panel);
    m_continue->setObjectName(QStringLiteral("hdContinue"));
    connect(m_continue, &QPushButton::clicked, this, &HDPage::handOver);
    actions->addWidget(m_continue);
    m_retry = hdPageButton(QStringLiteral("Đồng bộ lại"), PageBlue, m_panel);
    m_retry->setObjectName(QStringLiteral("hdRetry"));
    connect(m_retry, &QPushButton::clicked, this, &HDPage::startSync);
    actions->addWidget(m_retry);
    actions->addStretch(1);
    panel->addLayout(actions);
    column->addWidget(m_panel);
    // With the panel hidden, the equal stretches above and below the start button hold it in the
    // middle of the area; a visible panel stays at the top.
    column->addStretch(1);

    m_start = hdPageButton(QStringLiteral("Bắt đầu đồng bộ"), PageBlue, area);
    m_start->setObjectName(QStringLiteral("hdStart"));
    connect(m_start, &QPushButton::clicked, this, &HDPage::startSync);
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_runner->setPauses(std::chrono::milliseconds(800), std::chrono::milliseconds(1000));
    m_runner->setTick([this] { keepPlaying(); });
    connect(m_runner, &vx::ui::SyncStepRunner::changed, this, &HDPage::refresh);
    // HDPageSync reports a refused user as a flag, and this handler carries it over to the runner,
    // whose state refresh() draws from. It only sets the error: a cleared flag leaves the runner's
    // error alone.
    connect(m_sync, &HDPageSync::changed, this, [this] {
        if (m_sync->userError() && !m_runner->state().error)
            m_runner->setError(true);
        refresh();
    });
    // Steps are counted from 0 in code and from 1 in messages, so index 3 is reported as step 4.
    connect(m_runner, &vx::ui::SyncStepRunner::stepFailed, this,
        [this](int index, const QString &error) {
            qCWarning(lcContracts).noquote()
                << QStringLiteral("Sync failed at step %1: %2").arg(index + 1).arg(error);
            showMessage(
                QStringLiteral("Lỗi trong quá trình đồng bộ bước %1").arg(index + 1), PageRed);
        });

    refresh();
    _initializeVideo();
    // A QCoro task runs at once up to its first wait, so with a stored session the name is set
    // before the constructor returns. Otherwise the request goes out now, and the run started
    // below asks again if the name is still empty by then.
    vx::detach(_loadUsername());
    // Having the page as context object drops the call if the page is destroyed before the delay
    // is over.
    QTimer::singleShot(vx::Delay::current().scaled(std::chrono::milliseconds(500)), this,
        [this] { vx::detach(_startSyncProcess()); });
}

// m_player is null when creating the player failed. An exception leaving a destructor would end
// the program, so it is caught and logged.
HDPage::~HDPage()
{
    if (!m_player)
        return;
    try {
        // Disconnected first because pausing may report playingChanged(false), whose handler calls
        // keepPlaying() and would start the video again on a page being destroyed.
        m_player->disconnect(this);
        m_player->pause();
        delete m_player.data();
    } catch (...) {
        qCWarning(lcContracts).noquote()
            << "Error releasing the video:" << vx::describeError(std::current_exception());
    }
}

// This is the runner's state and not m_inRun, which is already set while the user name is being
// looked up and the runner has not begun.
bool HDPage::isRunning() const
{
    return m_runner->state().syncing;
}

bool HDPage::isFailed() const
{
    return m_runner->state().error;
}

int HDPage::doneCount() const
{
    return int(std::count(m_runner->state().done.begin(), m_runner->state().done.end(), true));
}

MediaPlayer *HDPage::player() const
{
    return m_player;
}

// Reads the lines back from the widgets refresh() made, so it gives what is on the page and not
// what HDPageSync holds. The name comes before the number because refresh() creates the labels in
// that order.
QStringList HDPage::countLines() const
{
    QStringList out;
    for (QWidget *line : m_counts->findChildren<QWidget *>(
             QStringLiteral("hdCountLine"), Qt::FindDirectChildrenOnly)) {
        const auto labels = line->findChildren<QLabel *>();
        if (labels.size() == 2)
            out << labels[0]->text() + QLatin1Char('|') + labels[1]->text();
    }
    return out;
}

// Creates the player, connects its signals and only then opens the asset, so that nothing reported
// while opening is missed. A failure is logged and does not stop the page; paintEvent falls back
// to the still picture.
void HDPage::_initializeVideo()
{
    try {
        auto &engine = vx::platform::Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(MediaPlayer::Options { .muted = false, .loop = true }, this);
        connect(m_player, &MediaPlayer::opened, this, [this] {
            m_player->setLooping(true);
            m_player->setVolume(1.0);
            m_player->play();
            update();
        });
        connect(m_player, &MediaPlayer::failed, this, [this](const QString &error) {
            qCWarning(lcContracts).noquote() << "Error initializing video:" << error;
            update();
        });
        connect(m_player, &MediaPlayer::frameReady, this, [this] { update(); });
        connect(m_player, &MediaPlayer::playingChanged, this, [this](bool playing) {
            if (!playing)
                keepPlaying();
        });
        connect(m_player, &MediaPlayer::endOfFileChanged, this, [this](bool atEnd) {
            if (atEnd)
                keepPlaying();
        });
        m_player->open(QUrl(QString::fromLatin1(VideoAsset)), false);
    } catch (...) {
        qCWarning(lcContracts).noquote()
            << "Error initializing video:" << vx::describeError(std::current_exception());
    }
    // Set up even when it failed: the still picture stays, as the player
    // never reports itself initialised.
    m_videoSetUp = true;
}

// Called from the runner's tick and from two player signals, so it has to bear repetition: it acts
// only on a player that is initialised and stopped. m_videoSetUp keeps it idle while
// _initializeVideo() is still running.
void HDPage::keepPlaying()
{
    if (m_videoSetUp && m_player && m_player->isInitialized() && !m_player->isPlaying())
        m_player->play();
}

// Draws the first that is available: the current video frame, the still picture, or a plain fill.
// frameReady asks for an update, which brings new frames here.
void HDPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage frame
        = m_player && m_player->isInitialized() ? m_player->currentFrame() : QImage();
    if (!frame.isNull()) {
        // Covering the page as every video of the program does: a picture
        // fitted whole would leave black bands wherever the page's shape
        // differs from the video's (a maximised or resized window).
        p.drawImage(vx::ui::VideoView::coverRect(frame.size(), rect()), frame);
        return;
    }
    if (m_picture.isNull()) {
        p.fillRect(rect(), QColor(2, 73, 101));
        return;
    }
    // The size is expanded until it covers the page and then centred, so the excess is cut off
    // equally on both sides. A 1600x900 picture on a 1000x900 page keeps its size and starts at x
    // = (1000 - 1600) / 2 = -300, losing 300 pixels left and right.
    const QSize covered = m_picture.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    p.drawPixmap(
        QRect(QPoint((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered),
        m_picture);
}

// Derives what is shown from the runner's state and the record counts and keeps nothing of its own
// between calls, so it can run after any change. A new widget that depends on the run should be
// updated here rather than in the handlers.
void HDPage::refresh()
{
    const vx::ui::SyncStepsState &s = m_runner->state();
    const bool running = s.syncing;
    const bool failed = s.error;
    const int done = doneCount();
    m_start->setVisible(!running && !failed);
    m_panel->setVisible(running || failed || s.allDone());
    const QStringList labels = vx::contracts::syncStepLabels();
    m_status->setVisible(running);
    m_status->setText(QStringLiteral("Đang đồng bộ: ") + labels.value(s.current));
    m_bar->setValue(done);
    m_bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: #E0E0E0; border: none;"
                       " border-radius: 4px; }"
                       " QProgressBar::chunk { background: %1; border-radius: 4px; }")
            .arg((failed ? PageRed : PageBlue).name()));
    m_bar->setProperty("failed", failed);
    // The 9 is written out in the text and has to follow HDPageSync::StepCount if that changes.
    m_doneText->setText(QStringLiteral("%1/9 bước hoàn thành").arg(done));
    // Index 1 is the LinkHopDong download, so skipping is offered only once that table is done.
    m_skip->setVisible(running && s.isDone(1));

    const auto &counts = m_sync->recordCounts();
    // Deleted at once and not with deleteLater(), so that the old lines are gone from the layout
    // and from countLines() before the new ones are added. The list is a copy, so deleting does
    // not disturb the loop.
    const auto lines = m_counts->findChildren<QWidget *>(
        QStringLiteral("hdCountLine"), Qt::FindDirectChildrenOnly);
    for (QWidget *line : lines)
        delete line;
    for (const auto &[table, count] : counts) {
        auto *line = new QWidget(m_counts);
        line->setObjectName(QStringLiteral("hdCountLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // remove() changes the text in place, hence the copy: LinkVatTu is shown as VatTu.
        auto *name = vx::ui::plainLabel(QString(table).remove(QStringLiteral("Link")), line);
        auto *value = vx::ui::plainLabel(QStringLiteral("%1 bản ghi").arg(count), line);
        value->setStyleSheet(QStringLiteral("font-weight: bold; color: #024965;"));
        row->addWidget(name, 1);
        row->addWidget(value);
        m_countsLayout->addWidget(line);
    }
    m_counts->setVisible(!counts.isEmpty());
    m_warning->setVisible(s.current == 0 && failed);
    m_continue->setVisible(s.allDone());
    // A run that has failed but not yet stopped offers no retry; _startSyncProcess would ignore
    // the click while m_inRun is set.
    m_retry->setVisible(s.allDone() || (failed && !running));
}

// A stored session settles the name without a request, even when the name in it is empty.
// Otherwise the backend is asked, and a status other than 200 or a reply without a name leaves
// m_username as it was. A failed request is logged, not thrown; an empty name is refused later by
// _executeSyncStep.
QCoro::Task<> HDPage::_loadUsername()
{
    QPointer<HDPage> self(this);
    if (const auto stored = vx::contracts::usernameOfStoredSession(hdStoredSession())) {
        m_username = *stored;
        co_return;
    }
    try {
        const QString base
            = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl));
        const QUrl url = vx::http::join(base, QByteArray(CurrentUserPath));
        const vx::http::Response reply = co_await vx::http::get(url);
        if (!self)
            co_return;
        if (reply.status != 200)
            co_return;
        const QVariant decoded = vx::json::decode(reply.body);
        const QVariantMap object = decoded.toMap();
        const QVariant name = object.value(QStringLiteral("username"));
        // Unlike a stored session, where the name must be text, any value that is not null is
        // taken here in its text form.
        if (decoded.metaType().id() == QMetaType::QVariantMap && !vx::data::value::isNull(name))
            m_username = vx::data::value::textForm(name);
    } catch (...) {
        qCWarning(lcContracts).noquote()
            << "Error loading the user name:" << vx::describeError(std::current_exception());
        if (self)
            m_username.clear();
    }
}

void HDPage::startSync()
{
    vx::detach(_startSyncProcess());
}

// The timer and both buttons come here. m_inRun is set before the first wait, so a second call in
// that time returns at once, and m_handedOver keeps a late timer or click from starting a run on a
// page that has been replaced.
QCoro::Task<> HDPage::_startSyncProcess()
{
    if (m_inRun || m_handedOver)
        co_return;
    m_inRun = true;
    // The run replaces the contract tables: neither button starts a second.
    vx::ui::WriteGuard hold { m_start, m_retry };
    QPointer<HDPage> self(this);
    // The lookup started in the constructor may still be under way or may have failed, so it is
    // tried once more. If the name stays empty the run still goes on, and its steps fail with the
    // message for a missing name.
    if (m_username.isEmpty()) {
        co_await _loadUsername();
        if (!self)
            co_return;
    }
    const QString username = m_username;
    m_sync->clearRecordCounts();
    m_runner->begin();

    QString critical;
    try {
        const bool all = co_await _performSync(username);
        if (!self)
            co_return;
        hdWriteLastSyncTime();
        // Released before the hand-over, so that the page can start another run if the hand-over
        // finds no route.
        m_inRun = false;
        if (all) {
            handOver();
        } else {
            qCWarning(lcContracts) << "The contract download did not complete all steps.";
            // Both calls are needed for the retry button, which refresh() shows after a failure
            // only when nothing is running.
            m_runner->setSyncing(false);
            m_runner->setError(true);
            showMessage(
                QStringLiteral("Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại."), PageOrange);
        }
    } catch (...) {
        critical = vx::describeError(std::current_exception());
    }
    if (!critical.isEmpty()) {
        qCCritical(lcContracts).noquote() << "Error in the contract download:" << critical;
        if (self) {
            m_inRun = false;
            showCriticalError(critical);
        }
    }
    // Tested again because handOver() may have replaced the page.
    if (self)
        Q_EMIT runFinished();
}

QCoro::Task<bool> HDPage::_performSync(QString username)
{
    // Locals only after the first wait: the page may be gone by then.
    const std::optional<QString> kept = hdStoredSession();
    auto completed = std::make_shared<int>(0);
    QPointer<HDPageSync> sync(m_sync);
    // Captures the guarded sync pointer, the name and the counter but not the page, so a step
    // under way stays valid if the page is deleted.
    const vx::ui::SyncStepRunner::Step step
        = [sync, username, completed](int index) { return hdRunStep(sync, index, username, completed); };
    co_await m_runner->run(step);
    const bool all = *completed == HDPageSync::StepCount;
    // Written here as well as in _startSyncProcess, which returns before its own write when the
    // page is gone.
    if (all)
        hdWriteLastSyncTime();
    // _executeSyncStep restores the session only after a step that succeeded; this also covers a
    // change made around a step that failed.
    hdRestoreSession(kept);
    co_return all;
}

// Marks the steps done without running the rest, so tables whose step has not started keep the
// rows they had. With all steps marked, refresh() shows the continue and retry buttons, which
// serve if the hand-over fails.
void HDPage::_skipRemainingSync()
{
    m_runner->setSyncing(false);
    m_runner->markAllDone();
    hdWriteLastSyncTime();
    handOver();
}

// Puts the dashboard in this page's place on the navigator. It is reached from a completed run,
// the skip button and the continue button. When there is no navigator or route the error is logged
// and m_handedOver stays false, so another try is possible.
void HDPage::handOver()
{
    if (m_handedOver)
        return;
    QString failure;
    try {
        vx::Navigator *nav = vx::Navigator::of(this);
        const vx::RouteHandle route = nav ? nav->routeOf(this) : vx::RouteHandle {};
        if (route.isNull())
            throw vx::Error(QStringLiteral("the contracts page is not on a navigator"));
        auto *dashboard = new HDDashboard(
            m_sync->currentPeriod(), m_sync->nextPeriod(), m_username, m_sync->role());
        // Set after the route is known and the dashboard is built, but before replace(), so that a
        // call arriving during the replacement returns at the top.
        m_handedOver = true;
        nav->replace(route, dashboard);
        return;
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    qCWarning(lcContracts).noquote() << "Navigation error:" << failure;
    m_runner->setSyncing(false);
    showMessage(QStringLiteral("Lỗi khi chuyển trang: ") + failure, PageRed);
}

void HDPage::showMessage(const QString &text, const QColor &colour)
{
    // Without a navigator the message is dropped, so a caller that needs a trace has to log it
    // itself.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour, 5000);
}

void HDPage::showCriticalError(const QString &error)
{
    // The state is set before the navigator is looked up, so the page offers a retry even when no
    // dialog can be shown.
    m_runner->setSyncing(false);
    m_runner->setError(true);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("hdSyncErrorDialog"));
    dialog->setWindowTitle(QStringLiteral("Lỗi đồng bộ"));
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = vx::ui::plainLabel(QStringLiteral("Lỗi đồng bộ"), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    layout->addWidget(heading);
    auto *text
        = vx::ui::plainLabel(QStringLiteral("Đã xảy ra lỗi trong quá trình đồng bộ: ") + error, dialog);
    text->setObjectName(QStringLiteral("hdSyncErrorText"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *ok = new QPushButton(QStringLiteral("OK"), dialog);
    connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}
