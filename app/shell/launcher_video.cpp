/*
 * Plays one bundled clip and shows a placeholder while there is no picture. The player's opened
 * and failed signals lead to onInitialized and onFailed, and both go through setReady to refresh,
 * which asks showsVideo which of the two stacked children is visible. heightForWidth asks the same
 * question, so picture and height change together.
 */
#include "shell/launcher_video.h"

#include <QLabel>
#include <QLoggingCategory>

#include "core/errors.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "ui/video_view.h"
#include "ui/plain_label.h"

Q_LOGGING_CATEGORY(lcLauncherVideo, "vx.launcher.video", QtInfoMsg)

using vx::platform::MediaPlayer;

LauncherVideo::LauncherVideo(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // The height is fixed for a given width, so a layout takes it from heightForWidth instead of
    // stretching the widget.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_placeholder = vx::ui::plainLabel(QStringLiteral("⚡"), this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setStyleSheet(
        QStringLiteral("QLabel { background: black; color: white; font-size: 32px; }"));
    m_view = new vx::ui::VideoView(this);
    m_view->setHeightFollowsVideo(true);
    m_view->hide();
    initializeVideo();
}

LauncherVideo::~LauncherVideo() = default;

void LauncherVideo::initializeVideo()
{
    try {
        auto &engine = vx::platform::Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(MediaPlayer::Options { .muted = true, .loop = false }, this);
        m_view->setPlayer(m_player);
        // Connected before open(), so that no result of opening can be missed.
        connect(m_player, &MediaPlayer::opened, this, &LauncherVideo::onInitialized);
        connect(m_player, &MediaPlayer::failed, this, &LauncherVideo::onFailed);
        connect(m_player, &MediaPlayer::videoSizeChanged, this, [this] { refresh(); });
        m_player->open(QUrl(QString::fromLatin1(AssetUrl)), false);
    } catch (const vx::Error &e) {
        // If looking up or making the player throws, m_player stays null, which showsVideo allows
        // for.
        onFailed(e.message());
    } catch (const std::exception &e) {
        onFailed(QString::fromLocal8Bit(e.what()));
    }
}

void LauncherVideo::onInitialized()
{
    m_player->setLooping(true);
    m_player->setVolume(0);
    m_player->play();
    setReady(true);
}

void LauncherVideo::onFailed(const QString &error)
{
    qCWarning(lcLauncherVideo).noquote()
        << QString(QLatin1String("Error initializing video: ") + error);
    setReady(false);
}

void LauncherVideo::setReady(bool ready)
{
    // A failure before the clip was ever ready leaves the flag false: refresh still runs, but no
    // signal goes out.
    const bool changed = ready != m_ready;
    m_ready = ready;
    refresh();
    if (changed)
        Q_EMIT readyChanged();
}

bool LauncherVideo::showsVideo() const
{
    return m_ready && m_player && m_player->isInitialized();
}

void LauncherVideo::refresh()
{
    const bool video = showsVideo();
    m_view->setVisible(video);
    m_placeholder->setVisible(!video);
    // The height may have changed with the picture, so the layout has to ask again.
    updateGeometry();
    update();
}

int LauncherVideo::heightForWidth(int width) const
{
    if (showsVideo()) {
        const QSize size = m_player->videoSize();
        // An empty size would mean dividing by zero. A 1280 x 720 picture at width 800 gives 800 *
        // 720 / 1280 = 450.
        if (!size.isEmpty())
            return qRound(qreal(width) * size.height() / size.width());
    }
    return PlaceholderHeight;
}

QSize LauncherVideo::sizeHint() const
{
    const int width = parentWidget() ? parentWidget()->width() : 356;
    return QSize(width, heightForWidth(width));
}

void LauncherVideo::resizeEvent(QResizeEvent *)
{
    m_placeholder->setGeometry(rect());
    m_view->setGeometry(rect());
}
