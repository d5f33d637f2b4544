/*
 * Plays a muted video behind a child widget and gives the player up whenever the background is
 * hidden or covered. The first player is made after the first paint; its opened or failed signal
 * makes the background ready, which replaces the gradient with the video area. Hide and cover
 * events release the player, and show and uncover events lead through resumeIfSeen back to
 * initializeVideo. Readiness is reached once and kept, whereas the opened state belongs to the
 * current player and starts afresh with each one.
 */
#include "shell/video_background.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include "core/errors.h"
#include "core/settings.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "ui/first_paint.h"
#include "ui/video_view.h"

Q_LOGGING_CATEGORY(lcVideoBackground, "vx.video.background", QtInfoMsg)

using vx::platform::MediaPlayer;

namespace {
constexpr auto BackgroundVideoPath = "DocumentApp/appdesktop.mp4";

} // namespace

VideoBackground::VideoBackground(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_controller = new vx::ui::VideoView(this);
    m_controller->setDimming(Dimming);
    m_controller->hide();
    layout->addWidget(m_controller, 0, 0);
    if (m_child) {
        // Shares the grid cell with the video view, so the two overlap at full size and the
        // stacking order decides which is seen.
        layout->addWidget(m_child, 0, 0);
        m_child->raise();
    }
    // Opening the video library is heavy: the first frame goes first.
    vx::ui::afterFirstPaint(this, [this] { initializeVideo(); });
}

VideoBackground::~VideoBackground() = default;

QUrl VideoBackground::videoUrl()
{
    QString base
        = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::StorageUrl));
    // Joined as text, so the slash must be there: "bucket" and "bucket/" both give
    // "bucket/DocumentApp/appdesktop.mp4".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QUrl(base + QLatin1String(BackgroundVideoPath));
}

// Called for the first player and again after each release. Exceptions go to onFailed, so a
// missing setting still makes the background ready.
void VideoBackground::initializeVideo()
{
    qCInfo(lcVideoBackground) << "Attempting to load video from URL";
    try {
        const QUrl url = videoUrl();
        auto &engine = vx::platform::Registry::get<vx::platform::VideoOutput>();
        // Looping is off here because onOpened does the repeating through the end-of-file signal.
        m_player = engine.createPlayer(MediaPlayer::Options { .muted = true, .loop = false }, this);
        m_controller->setPlayer(m_player);
        // Connected to `this`: once the background is gone nothing of it reacts.
        connect(m_player, &MediaPlayer::opened, this, &VideoBackground::onOpened);
        connect(m_player, &MediaPlayer::failed, this, &VideoBackground::onFailed);
        // Opened last, once the view and both signals are connected, so an early result is not
        // missed.
        m_player->open(url, true);
    } catch (...) {
        onFailed(vx::describeError(std::current_exception()));
    }
}

void VideoBackground::onOpened()
{
    // A repeated signal would otherwise connect the end-of-file handler again and restart the
    // video twice each time.
    if (m_opened)
        return;
    m_opened = true;
    qCInfo(lcVideoBackground) << "Video loaded successfully";
    m_player->setVolume(0);
    becomeReady();
    // Every change of the end-of-file state, either way, starts over: the video
    // repeats without end.
    connect(m_player, &MediaPlayer::endOfFileChanged, this, [this](bool) {
        m_player->seek(0);
        m_player->play();
    });
}

void VideoBackground::onFailed(const QString &error)
{
    if (m_opened) {
        // Playback broke off after a good start: the picture stops, the area stays.
        qCWarning(lcVideoBackground).noquote()
            << QString(QLatin1String("Video playback error: ") + error);
        return;
    }
    qCWarning(lcVideoBackground).noquote()
        << QString(QLatin1String("Video initialization error: ") + error);
    // Ready means that the attempt is over, not that a picture plays, so whoever waits for
    // readyChanged is released after a failure too.
    becomeReady();
}

void VideoBackground::becomeReady()
{
    // Runs its body once in the widget's life: a player made after a release neither brings back
    // the gradient nor emits readyChanged again.
    if (m_ready)
        return;
    m_ready = true;
    m_controller->show();
    if (m_child)
        m_child->raise();
    update();
    Q_EMIT readyChanged();
}

void VideoBackground::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_player)
        releasePlayer();
}

void VideoBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    resumeIfSeen();
}

void VideoBackground::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    if (covered && m_player)
        releasePlayer();
    else if (!covered)
        resumeIfSeen();
}

void VideoBackground::resumeIfSeen()
{
    // Before the first release this returns at once, which leaves the first player to the
    // constructor's after-paint call.
    if (!m_released || m_covered || !isVisible())
        return;
    // Cleared before the timer is queued, so a show and an uncover in the same turn do not make
    // two players.
    m_released = false;
    // On the next turn of the event loop, once the uncovered area is drawn.
    QTimer::singleShot(0, this, [this] {
        // The state is tested again because it may have changed in between. Shown and hidden again
        // before the timer fires, the background has no player to release, so the flag is restored
        // here for the next show.
        if (!m_player && !m_covered && isVisible())
            initializeVideo();
        else if (!m_player)
            m_released = true;
    });
}

// A player nobody sees would go on decoding and hold its decoder's memory.
void VideoBackground::releasePlayer()
{
    // The view lets go of the player before it is deleted, and the disconnect keeps its late
    // signals away from the next player's state.
    m_controller->setPlayer(nullptr);
    m_player->disconnect(this);
    m_player->deleteLater();
    m_player = nullptr;
    // Left true, this would make onOpened return early for the next player, which would then not
    // repeat.
    m_opened = false;
    m_released = true;
}

void VideoBackground::paintEvent(QPaintEvent *)
{
    if (m_ready)
        return; // the video area covers everything
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x0D, 0x47, 0xA1));
    gradient.setColorAt(1, QColor(0x1E, 0x88, 0xE5));
    painter.fillRect(rect(), gradient);
}
