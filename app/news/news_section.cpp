/*
 * Drives the news panel: it decides when to download posts, reads them from the local store, fills
 * the feed list, and handles videos, likes, comments and the detail dialog. State changes go
 * through redraw(), which picks the visible page and queues one drawFeed(); that loads the posts
 * and hands them to showPosts(), after which measureVisibility() starts or pauses the videos.
 * m_players, keyed by post id, is shared by the feed cards, the preloader and the detail dialog.
 * The asynchronous methods can outlive the widget, so they hold a QPointer to it and test it after
 * a wait before touching members.
 */
#include "news/news_section.h"

#include "core/async_wait.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <qcorosignal.h>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "news/coinstat.h"
#include "news/news_feed.h"
#include "news/news_store.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/vibration.h"
#include "platform/video.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"
#include "ui/video_view.h"
#include "ui/write_guard.h"

using vx::data::NewsActivityModel;
using vx::data::NewsModel;
using vx::platform::MediaPlayer;
using vx::platform::Registry;

namespace news_section_parts {

const QColor Green(0x38, 0x8E, 0x3C);
const QColor Blue(0x19, 0x76, 0xD2);
const QColor Red(0xD3, 0x2F, 0x2F);
const QColor Orange(0xFF, 0x98, 0x00);
const QColor DeepOrange(0xE6, 0x4A, 0x19);
constexpr int MediaHeight = 180;

// A missing value and an empty one both give the fallback, which is read as UTF-8, so literals
// passed here have to be UTF-8 encoded.
QString textOr(const std::optional<QString> &value, const char *fallback)
{
    return value && !value->isEmpty() ? *value : QString::fromUtf8(fallback);
}

bool present(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// An invalid colour, the default, leaves the label without a style sheet, so it keeps the
// palette's text colour. A valid one is applied by style sheet, and a later setStyleSheet() on the
// same label replaces it.
QLabel *label(const QString &text, int pixels, QWidget *parent, bool bold = false, const QColor &colour = QColor())
{
    // Posts, authors and comments come from the backend: shown as written.
    QLabel *l = vx::ui::plainLabel(text, parent);
    QFont font = l->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    l->setFont(font);
    if (colour.isValid())
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name()));
    return l;
}

QString likeText(const NewsModel &post)
{
    // A missing, zero or negative count reads as "0 Thích"; a count of 12 reads as "12 Thích".
    const qint64 n = post.likeCount.value_or(0);
    return n < 1 ? QStringLiteral("0 Thích") : QStringLiteral("%1 Thích").arg(n);
}

// The action buttons of the dialog footer: an icon and a text in one colour
// (blue when none is given).
QPushButton *actionButton(const QString &icon, const QString &text, const QColor &colour, QWidget *parent)
{
    auto *b = new QPushButton(icon + QStringLiteral("  ") + text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 13px; border: none; padding: 4px 8px; }"
                                    "QPushButton:hover { background: rgba(0,0,0,0.05); border-radius: 6px; }")
                         .arg((colour.isValid() ? colour : Blue).name()));
    return b;
}

// The author's logo in a circle with its ring; the packaged logo when the
// post has none or it cannot be loaded.
class LogoBadge final : public QWidget {
public:
    // The packaged logo is set first, so the badge has something to paint while the post's own
    // logo loads. The accent colour of the author gives the ring, but a hot post overrides it with
    // orange. An invalid tint or ring colour simply leaves that part unpainted.
    LogoBadge(const NewsModel &post, int diameter, QColor tint, QWidget *parent)
        : QWidget(parent), m_ring(NewsSection::authorAccent(post.tacGia)), m_tint(tint), m_hot(vx::news::isHot(post))
    {
        // Three pixels are added on each side to leave room for the ring: a diameter of 40 makes a
        // 46 pixel widget, and paintEvent() insets by 3 again to get back a 40 pixel circle.
        setFixedSize(diameter + 6, diameter + 6);
        m_image = QImage(QStringLiteral(":/assets/logo3.png"));
        if (m_hot)
            m_ring = Orange;
        if (present(post.logo) && vx::ui::ImageLoader::isLoadable(*post.logo))
            vx::detach(load(*post.logo));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_tint.isValid()) {
            QColor t = m_tint;
            t.setAlphaF(0.3);
            p.setPen(Qt::NoPen);
            p.setBrush(t);
            p.drawEllipse(circle);
        }
        QPainterPath clip;
        clip.addEllipse(circle);
        // The clip must be undone before the ring is drawn. The ring's pen is centred on the
        // circle's edge, so under the clip its outer half would be cut off.
        p.save();
        p.setClipPath(clip);
        if (!m_image.isNull())
            p.drawImage(circle, m_image);
        p.restore();
        if (m_ring.isValid()) {
            p.setPen(QPen(m_ring, m_hot ? 2.5 : 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
        }
    }

private:
    // The address is taken by value because the coroutine goes on after the constructor's argument
    // is gone. The badge may be deleted during the wait, hence the QPointer; a null image is
    // dropped so that it can't replace the packaged logo.
    QCoro::Task<> load(QString address)
    {
        QPointer<LogoBadge> self(this);
        try {
            const QImage image = co_await vx::ui::ImageLoader::load(address);
            if (self && !image.isNull()) {
                self->m_image = image;
                self->update();
            }
        } catch (...) {
            // The packaged logo stays.
        }
    }

    QImage m_image;
    QColor m_ring;
    QColor m_tint;
    bool m_hot;
};

// The player's picture with its cover while it prepares and a play button
// while it stands; 16:9 until the video's own ratio is known.
class PostVideo final : public QWidget {
public:
    // The player is borrowed: the section owns it and the feed's card may show the same one, so
    // this widget keeps a QPointer and doesn't delete it. The children are created in stacking
    // order: picture, progress bar, cover, then play button. The cover therefore hides the bar
    // while the video prepares, and the button stays clickable on top.
    PostVideo(MediaPlayer *player, bool startNow, int fixedHeight, QWidget *parent)
        : QWidget(parent), m_player(player), m_fixedHeight(fixedHeight)
    {
        setObjectName(QStringLiteral("postVideo"));
        m_view = new vx::ui::VideoView(this);
        m_view->setPlayer(player);
        m_progress = new vx::ui::VideoProgressBar(this);
        m_progress->setPlayer(player);
        m_cover = new QWidget(this);
        m_cover->setStyleSheet(QStringLiteral("background: rgba(0,0,0,0.55);"));
        auto *coverLayout = new QVBoxLayout(m_cover);
        coverLayout->setAlignment(Qt::AlignCenter);
        auto *ring = new vx::ui::BusyRing(28, m_cover);
        ring->setColor(Qt::white);
        coverLayout->addWidget(ring, 0, Qt::AlignHCenter);
        coverLayout->addWidget(label(QStringLiteral("Đang tải video..."), 13, m_cover, false, Qt::white), 0,
                               Qt::AlignHCenter);
        m_play = new QPushButton(QStringLiteral("▶"), this);
        m_play->setObjectName(QStringLiteral("videoPlayButton"));
        m_play->setFixedSize(56, 56);
        m_play->setCursor(Qt::PointingHandCursor);
        m_play->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,0.55); color: white; "
                                             "border-radius: 28px; font-size: 24px; }"));
        connect(m_play, &QPushButton::clicked, this, [this] {
            if (m_player)
                m_player->play();
            refresh();
        });
        if (player) {
            // The connections use this widget as context, so they end with it even though the
            // player lives on in the section.
            connect(player, &MediaPlayer::playingChanged, this, [this] { refresh(); });
            // startNow needs two paths. A player still preparing is started from its opened
            // signal, while one that was prepared earlier, for instance by the preloader, may have
            // sent that signal already and is started directly below.
            connect(player, &MediaPlayer::opened, this, [this, startNow] {
                if (startNow && m_player && !m_player->isPlaying())
                    m_player->play();
                refresh();
            });
            if (startNow && player->isInitialized() && !player->isPlaying())
                player->play();
        }
        if (m_fixedHeight > 0)
            setFixedHeight(m_fixedHeight);
        refresh();
    }

    // The height follows the width only when no fixed height was given; a positive fixed height is
    // set in the constructor and switches this off.
    bool hasHeightForWidth() const override { return m_fixedHeight <= 0; }
    int heightForWidth(int width) const override
    {
        // The video's own ratio counts once the player is initialized; until then, or with an
        // empty size, 16:9 is used. At a width of 640 that gives 360, while a 1080 by 1920 video
        // gives 640 * 1920 / 1080 = 1137. The isEmpty() test also keeps a zero width out of the
        // division.
        const QSize size = m_player && m_player->isInitialized() ? m_player->videoSize() : QSize();
        return size.isEmpty() ? width * 9 / 16 : width * size.height() / size.width();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_view->setGeometry(rect());
        m_progress->setGeometry(0, height() - m_progress->height(), width(), m_progress->height());
        m_cover->setGeometry(rect());
        m_play->move((width() - m_play->width()) / 2, (height() - m_play->height()) / 2);
    }

private:
    // Brings the overlays in line with the player: cover while it isn't ready, play button when it
    // is ready but not playing. A null or deleted player counts as not ready, so the cover stays
    // up and the button hidden.
    void refresh()
    {
        const bool ready = m_player && m_player->isInitialized();
        m_cover->setVisible(!ready);
        m_play->setVisible(ready && !m_player->isPlaying());
        // Becoming ready can change the result of heightForWidth(), so the layout has to ask
        // again.
        updateGeometry();
    }

    QPointer<MediaPlayer> m_player;
    vx::ui::VideoView *m_view;
    vx::ui::VideoProgressBar *m_progress;
    QWidget *m_cover;
    QPushButton *m_play;
    int m_fixedHeight;
};

// The widget returned is a NetworkImage behind a QWidget pointer; openNewsDetail() relies on that
// when it casts back to change the limit and the fit.
QWidget *pictureOf(const QString &address, int failureHeight, QWidget *parent)
{
    auto *image = new vx::ui::NetworkImage(parent);
    image->setAttribute(Qt::WA_StyledBackground);
    image->setFit(vx::ui::NetworkImage::Fit::Cover);
    image->setMaxHeight(MediaHeight);
    image->setFailureColors(QColor(0x75, 0x75, 0x75), QColor(0xE0, 0xE0, 0xE0));
    // The minimum applies in every state of the picture, not just after a failed download, so the
    // space is held from the start.
    image->setMinimumHeight(failureHeight);
    image->setSource(address);
    return image;
}

// The dialog deletes itself when closed. Code that keeps it across a wait needs a QPointer, and
// its child widgets go with it.
QDialog *barrierDialog(QWidget *over, const QString &name)
{
    auto *dialog = new vx::ui::BarrierDialog(over ? over->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The navigator that belongs to the widget is preferred, or the root one when there is no widget.
// Without a navigator the dialog is shown directly.
void showDialogOver(QWidget *over, QDialog *dialog)
{
    if (vx::Navigator *nav = over ? vx::Navigator::of(over) : vx::Navigator::root())
        nav->showDialog(dialog);
    else
        dialog->show();
}

QWidget *centredMessage(const QString &icon, const QString &title, const QString &hint, QPushButton *action,
                        QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    auto *mark = label(icon, 40, page, false, QColor(0x9E, 0x9E, 0x9E));
    mark->setAlignment(Qt::AlignCenter);
    layout->addWidget(mark);
    auto *t = label(title, 15, page, true);
    t->setAlignment(Qt::AlignCenter);
    layout->addWidget(t);
    auto *h = label(hint, 12, page, false, QColor(0x75, 0x75, 0x75));
    h->setAlignment(Qt::AlignCenter);
    h->setWordWrap(true);
    layout->addWidget(h);
    // The button may arrive without a parent, or with another one; it is moved to the page here,
    // which then owns it. Null leaves the button out.
    if (action) {
        action->setParent(page);
        layout->addSpacing(8);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    return page;
}

QWidget *spinnerPage(const QString &text, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setAlignment(Qt::AlignCenter);
    auto *ring = new vx::ui::BusyRing(32, page);
    ring->setColor(Blue);
    layout->addWidget(ring, 0, Qt::AlignHCenter);
    // An empty text gives a page with the ring alone, as used while the feed or the comments are
    // being read.
    if (!text.isEmpty())
        layout->addWidget(label(text, 13, page, false, QColor(0x61, 0x61, 0x61)), 0, Qt::AlignHCenter);
    return page;
}

} // namespace news_section_parts
using namespace news_section_parts;

// Gives the ring colour for an author. When the setting holds an object it replaces the built-in
// table completely: an author it doesn't list, or lists with something other than a string, gets
// an invalid colour rather than the built-in one. An invalid colour means no ring.
QColor NewsSection::authorAccent(const std::optional<QString> &author)
{
    if (!author)
        return {};
    const QJsonValue setting = vx::Settings::current().value(QString::fromLatin1(AccentSetting));
    if (setting.isObject()) {
        const QJsonValue colour = setting.toObject().value(*author);
        return colour.isString() ? QColor(colour.toString()) : QColor();
    }
    // As delivered: the group's own news sources.
    static const QHash<QString, QColor> delivered{
        {QStringLiteral("VX Group"), QColor(0xD3, 0x2F, 0x2F)},
        {QStringLiteral("RO Vediz"), QColor(0x19, 0x76, 0xD2)},
        {QStringLiteral("VX Brisko"), QColor(0xFF, 0xA0, 0x00)},
        {QStringLiteral("RI Zaro"), QColor(0x38, 0x8E, 0x3C)},
    };
    return delivered.value(*author);
}

NewsSection::NewsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NewsSection"));
    // Yields a number from 0 up to but not including 1, which checkAndSyncNews() passes to
    // shouldSyncNews().
    m_draw = [] { return QRandomGenerator::global()->generateDouble(); };

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *title = label(QStringLiteral("Thông tin mới"), 18, this, true, QColor(0x21, 0x21, 0x21));
    title->setObjectName(QStringLiteral("newsTitle"));
    header->addWidget(title);
    m_syncButton = new QToolButton(this);
    m_syncButton->setObjectName(QStringLiteral("newsSyncButton"));
    m_syncButton->setText(QStringLiteral("⟳"));
    m_syncButton->setToolTip(QStringLiteral("Cập nhật"));
    m_syncButton->setStyleSheet(QStringLiteral("QToolButton { font-size: 20px; color: #1976D2; border: none; }"
                                               "QToolButton:disabled { color: #BDBDBD; }"));
    connect(m_syncButton, &QToolButton::clicked, this, [this] { vx::detach(syncNews()); });
    // Beside the title rather than at the far end: the panel's top right is
    // the home screen's corner, under its ribbon.
    header->addWidget(m_syncButton);
    header->addStretch();
    root->addLayout(header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    root->addWidget(divider);

    // Two stacks are nested. m_body switches between the sync spinner and the feed, and m_feed
    // switches between reading, error, empty and list pages. A sync can thus cover the feed
    // without changing which page lies beneath.
    m_body = new QStackedWidget(this);
    m_loadingView = spinnerPage(QStringLiteral("Đang cập nhật tin tức..."), m_body);
    m_loadingView->setObjectName(QStringLiteral("newsLoadingView"));
    m_body->addWidget(m_loadingView);
    m_feed = new QStackedWidget(m_body);
    m_body->addWidget(m_feed);
    m_readingView = spinnerPage(QString(), m_feed);
    m_feed->addWidget(m_readingView);

    // Created without a parent; centredMessage() places it on the error page, which takes
    // ownership.
    auto *reload = new QPushButton(QStringLiteral("Tải lại"));
    connect(reload, &QPushButton::clicked, this, [this] { redraw(); });
    m_errorView = centredMessage(QStringLiteral("⚠"), QStringLiteral("Có lỗi xảy ra khi tải tin tức"),
                                 QStringLiteral("Vui lòng thử lại sau"), reload, m_feed);
    m_errorView->setObjectName(QStringLiteral("newsErrorView"));
    m_feed->addWidget(m_errorView);

    auto *update = new QPushButton(QStringLiteral("⟳  Cập nhật ngay"));
    update->setObjectName(QStringLiteral("newsUpdateNow"));
    connect(update, &QPushButton::clicked, this, [this] { vx::detach(syncNews()); });
    m_emptyView = centredMessage(QStringLiteral("📰"), QStringLiteral("Chưa có tin tức"),
                                 QStringLiteral("Bấm nút cập nhật để tải tin mới nhất"), update, m_feed);
    m_emptyView->setObjectName(QStringLiteral("newsEmptyView"));
    m_feed->addWidget(m_emptyView);

    m_list = new vx::news::NewsFeedView(m_feed);
    // Both callbacks look in the section's containers when they are called, so a card picks up a
    // player added or removed since the last paint without being told.
    m_list->cardDelegate()->playerOf = [this](const QString &id) { return m_players.value(id).data(); };
    m_list->cardDelegate()->isPreloaded = [this](const QString &id) { return m_preloaded.contains(id); };
    m_feed->addWidget(m_list);
    connect(m_list, &vx::news::NewsFeedView::scrolledOrResized, this, &NewsSection::measureVisibility);
    connect(m_list, &vx::news::NewsFeedView::cardPressed, this, &NewsSection::cardPressed);
    m_body->setCurrentWidget(m_feed);
    m_feed->setCurrentWidget(m_readingView);
    root->addWidget(m_body, 1);

    m_resizeDecision = new QTimer(this);
    m_resizeDecision->setSingleShot(true);
    m_resizeDecision->setInterval(200);
    // The size is compared with the one of the last decision. If the window was dragged back to
    // that size, or another trigger has decided at the new size in the meantime, nothing is done.
    connect(m_resizeDecision, &QTimer::timeout, this, [this] {
        if (m_opened && isVisible() && size() != m_decidedSize)
            checkAndSyncNews();
    });
}

// Players are stopped and deleted here rather than left to the parent's cleanup. A state change
// signalled by pause() runs the repaint slot, which walks m_players and calls m_list; both still
// exist in this body but not later in destruction.
NewsSection::~NewsSection()
{
    for (const auto &player : std::as_const(m_players)) {
        if (!player)
            continue;
        // An exception must not leave a destructor, and one failing player should not keep the
        // others from being deleted.
        try {
            player->pause();
        } catch (...) {
            qCWarning(lcNews).noquote()
                << QStringLiteral("Error disposing video controller: ") + vx::describeError(std::current_exception());
        }
        delete player.data();
    }
    m_players.clear();
    m_visible.clear();
}

void NewsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimized window,
    // and don't count as opening the panel.
    if (event->spontaneous())
        return;
    // The first show runs the full opening; later ones just repeat the sync decision.
    if (!m_opened) {
        m_opened = true;
        vx::detach(openPanel());
    } else {
        checkAndSyncNews();
    }
    // Deferred to the event loop so that the list has its geometry before card positions are
    // measured.
    QTimer::singleShot(0, this, [this] { measureVisibility(); });
}

void NewsSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measureVisibility();
    // A resize redraws the Work tab, and every redraw runs the decision:
    // once the size has settled, so a dragged window edge makes one.
    if (m_opened)
        m_resizeDecision->start();
}

// Starts the panel once, on its first show. The stored time of the last sync has to be in
// m_lastSyncDate before checkAndSyncNews() runs, or the decision would be made as if there had
// been no sync.
QCoro::Task<> NewsSection::openPanel()
{
    QPointer<NewsSection> self(this);
    vx::detach(vx::news::syncNewsComments());
    m_currentUsername = vx::news::currentUsername();
    redraw();
    co_await vx::news::ensureNewsTableExists();
    if (!self)
        co_return;
    // Without a preferences service, or without a stored value, m_lastSyncDate stays as it was.
    const auto prefs = Registry::find<vx::platform::Preferences>();
    const std::optional<qint64> stored
        = prefs ? prefs->getInt(QString::fromLatin1(vx::news::LastSyncPreference)) : std::nullopt;
    if (stored)
        m_lastSyncDate = QDateTime::fromMSecsSinceEpoch(*stored);
    checkAndSyncNews();
    vx::detach(preloadVideosForLatestPosts());
}

void NewsSection::checkAndSyncNews()
{
    // Recorded before the decision, whatever its outcome, so the resize timer doesn't decide again
    // for the same size.
    m_decidedSize = size();
    const QDateTime now = vx::Clock::current().now();
    // Days are compared in local time. A sync at 23:50 and a check at 00:10 fall on different days
    // although 20 minutes apart, so no random number is drawn and 0.0 is passed on.
    const bool sameDay = m_lastSyncDate && m_lastSyncDate->toLocalTime().date() == now.toLocalTime().date();
    const double draw = sameDay ? m_draw() : 0.0;
    if (vx::news::shouldSyncNews(m_lastSyncDate, now, draw))
        vx::detach(syncNews());
}

// Does nothing before the panel has been opened, since the stored sync time is read during
// opening.
void NewsSection::workTabActivated()
{
    if (m_opened && isVisible())
        checkAndSyncNews();
}

// Downloads the news, then the comments, records the time and warms up the videos, with the
// loading page up throughout. Anything thrown by the download or the comment sync skips the
// recording, so the next decision still works from the older date.
QCoro::Task<> NewsSection::syncNews()
{
    // Guards against overlapping runs, as the sync button, the empty page's button and the
    // automatic checks all end up here.
    if (m_isLoading)
        co_return;
    QPointer<NewsSection> self(this);
    m_isLoading = true;
    redraw();
    try {
        const std::optional<vx::news::NewsCounts> counts = co_await vx::news::downloadNews();
        if (self) {
            if (counts)
                self->notify(QStringLiteral("Đã cập nhật %1 tin tức mới, %2 tin tức được cập nhật")
                                 .arg(counts->added)
                                 .arg(counts->updated),
                             Green);
            else
                self->notify(QStringLiteral("Không có tin tức mới"), Blue);
        }
        co_await vx::news::syncNewsComments();
        // The download has happened whether or not the panel is still there.
        const QDateTime now = vx::Clock::current().now();
        // Written without testing self, because it touches no member; m_lastSyncDate below does,
        // so it is set only while the section exists.
        if (const auto prefs = Registry::find<vx::platform::Preferences>())
            prefs->setInt(QString::fromLatin1(vx::news::LastSyncPreference), now.toMSecsSinceEpoch());
        if (self) {
            self->m_lastSyncDate = now;
            // Awaited, so the loading page stays until the warm-up ends. If a warm-up is already
            // running, the call returns at once.
            co_await self->preloadVideosForLatestPosts();
        }
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcNews).noquote() << QStringLiteral("Error syncing news: ") + error;
        // The message is cut to its first 50 characters to fit the snack bar; the log line above
        // has it in full.
        if (self)
            self->notify(QStringLiteral("Lỗi khi cập nhật tin tức: ") + error.left(50) + QStringLiteral("..."), Red);
    }
    if (self) {
        // Reached after success and failure alike. The flag must be cleared before redraw(), which
        // would otherwise keep the loading page up and queue no feed.
        self->m_isLoading = false;
        self->redraw();
    }
}

void NewsSection::notify(const QString &text, const QColor &colour)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour);
}

// Page choice happens at once, but reading the posts is put off to the event loop, so several
// calls in a row cause one drawFeed(). While a sync runs no read is queued; the redraw() at its
// end makes up for it.
void NewsSection::redraw()
{
    m_syncButton->setEnabled(!m_isLoading);
    m_body->setCurrentWidget(m_isLoading ? m_loadingView : static_cast<QWidget *>(m_feed));
    if (m_isLoading || m_feedQueued)
        return;
    m_feedQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_feedQueued = false;
        // Tested again because a sync may have begun between queueing and now.
        if (!m_isLoading)
            vx::detach(drawFeed());
    });
}

// Reads the posts and shows them. Each run takes a new generation number, and after the wait a run
// whose number is no longer current gives up. If run 4 is still reading when run 5 starts, the
// posts of run 4 are dropped even if they arrive last.
QCoro::Task<> NewsSection::drawFeed()
{
    QPointer<NewsSection> self(this);
    const int generation = ++m_feedGeneration;
    // The reading page appears only when there are no posts yet; otherwise the old list stays
    // visible during the read and doesn't flicker.
    if (m_posts.isEmpty())
        m_feed->setCurrentWidget(m_readingView);
    try {
        const QList<NewsModel> posts = co_await vx::news::loadNewsFromDb();
        if (!self || generation != self->m_feedGeneration)
            co_return;
        self->showPosts(posts);
    } catch (...) {
        if (!self)
            co_return;
        self->m_feed->setCurrentWidget(self->m_errorView);
    }
    // A draw that ended on the error page is counted and announced too; a superseded one that
    // returned above is not.
    ++self->m_feedDraws;
    Q_EMIT self->feedDrawn();
}

// Makes these posts the feed. m_videoRows holds row numbers of this very list, so it must be
// rebuilt together with m_posts.
void NewsSection::showPosts(const QList<NewsModel> &posts)
{
    m_posts = posts;
    // Forgetting the reported fractions makes the next measurement report the video cards afresh.
    // That is how a player made for a visible card starts: its opened signal causes a redraw, and
    // the new report then finds it initialized.
    m_reported.clear();
    m_videoRows.clear();
    if (posts.isEmpty()) {
        m_list->feedModel()->setPosts({});
        m_feed->setCurrentWidget(m_emptyView);
        return;
    }
    for (int row = 0; row < posts.size(); ++row)
        if (vx::news::isVideoUrl(posts[row].hinhAnh))
            m_videoRows.append(row);
    m_list->setPosts(posts);
    m_feed->setCurrentWidget(m_list);
    // Waits for the event loop so that the list has laid out the new rows before they are
    // measured.
    QTimer::singleShot(0, this, [this] { measureVisibility(); });
}

vx::news::NewsFeedView *NewsSection::feedView() const { return m_list; }

QRect NewsSection::cardPartRect(const QString &newsId, vx::news::CardPart part) const
{
    return m_list->partRect(m_list->feedModel()->rowOf(newsId), part);
}

void NewsSection::cardPressed(int row, vx::news::CardPart part)
{
    // The row comes with a signal from the view, so it is checked against the current model before
    // use.
    if (row < 0 || row >= m_list->feedModel()->rowCount())
        return;
    // A copy rather than a reference into the model: setPosts() can replace the model's list while
    // a dialog opened from here is still using the post.
    const NewsModel post = m_list->feedModel()->post(row);
    using vx::news::CardPart;
    switch (part) {
    case CardPart::Card:
    case CardPart::Media:
    case CardPart::View:
        openNewsDetail(post);
        playVibrationPattern();
        break;
    case CardPart::Like:
        likePressed(post, this);
        break;
    // The comment dialog is stacked over the detail dialog. It gets a draft of its own, separate
    // from the one openNewsDetail() creates for its buttons.
    case CardPart::Comment: {
        QDialog *detail = openNewsDetail(post);
        showCommentDialog(detail, post, std::make_shared<QString>());
        break;
    }
    case CardPart::Play:
        // The fallback key has to match the one used in measureVisibility() and openNewsDetail(),
        // or the lookup would miss the player they stored.
        if (MediaPlayer *player = m_players.value(post.newsID.value_or(QStringLiteral("unknown"))))
            player->play();
        break;
    case CardPart::SeekBar:
    case CardPart::None:
        break;
    }
}

// Works out how much of each video card's media area is inside the viewport and reports the
// changes. It runs on scroll, resize, show and after new posts. Starting a player from here can't
// alter m_videoRows during the loop, because redraw() defers the reading of posts.
void NewsSection::measureVisibility()
{
    if (m_videoRows.isEmpty() || !m_list)
        return;
    const bool shown = isVisible() && m_feed->currentWidget() == m_list;
    const QRect visibleRect = m_list->viewport()->rect();
    for (const int row : std::as_const(m_videoRows)) {
        if (row >= m_posts.size())
            continue;
        const NewsModel &post = m_posts.at(row);
        const QString id = post.newsID.value_or(QStringLiteral("unknown"));
        const QRect media = m_list->partRect(row, vx::news::CardPart::Media);
        // A hidden section or another feed page leaves the fraction at 0, which pauses the video.
        // The height test also avoids dividing by zero for a row without a media area.
        double fraction = 0;
        if (shown && media.height() > 0)
            fraction = double(media.intersected(visibleRect).height()) / media.height();
        const auto known = m_reported.constFind(id);
        // qFuzzyCompare() is unsuitable for values at or near zero, so 1 is added to both sides.
        // Without that, two fractions close to 0 could count as different and be reported again.
        if (known != m_reported.cend() && qFuzzyCompare(1 + *known, 1 + fraction))
            continue;
        m_reported.insert(id, fraction);
        reportVisibility(id, post.hinhAnh.value_or(QString()), fraction);
    }
}

// Plays a video above 0.7 and pauses it below 0.3; between the two nothing changes, so small
// scrolls don't toggle playback. For a media area 180 pixels high, 127 visible pixels (0.706)
// start it, 126 (exactly 0.7) do not, and it pauses at 53 (0.294).
void NewsSection::reportVisibility(const QString &videoId, const QString &address, double fraction)
{
    if (fraction > 0.7) {
        if (!m_visible.contains(videoId)) {
            m_visible.insert(videoId);
            // With a fourth video in view, players whose cards aren't in m_visible are paused, for
            // example one started by hand on a card that is barely showing. Cards between the two
            // limits remain in the set and keep playing.
            if (m_visible.size() > 3)
                for (auto it = m_players.cbegin(); it != m_players.cend(); ++it)
                    if (!m_visible.contains(it.key()) && it.value())
                        it.value()->pause();
        }
        if (MediaPlayer *player = m_players.value(videoId)) {
            if (player->isInitialized() && !player->isPlaying())
                player->play();
        } else {
            // The new player isn't started here, as it still has to open; the redraw after its
            // opened signal leads back to this method.
            getVideoController(address, videoId);
        }
    } else if (fraction < 0.3) {
        m_visible.remove(videoId);
        if (MediaPlayer *player = m_players.value(videoId); player && player->isPlaying())
            player->pause();
    }
}

// Creates a player and wires its signals, but neither opens it nor adds it to m_players; both are
// up to the caller. Failure has two forms: null for an address that isn't a web address, and an
// exception when there is no video engine.
MediaPlayer *NewsSection::makePlayer(const QString &address)
{
    // Only the backend's web addresses play: a file: or other scheme from a
    // post would read local files.
    if (!vx::news::isWebAddress(address)) {
        qCWarning(lcNews).noquote() << QStringLiteral("Not a web video address, not played");
        return nullptr;
    }
    const auto engine = Registry::find<vx::platform::VideoOutput>();
    if (!engine)
        throw vx::UnavailableError(QStringLiteral("No video engine"));
    MediaPlayer *player = engine->createPlayer({}, this);
    QPointer<MediaPlayer> guard(player);
    // The card paints the player: each frame and state change repaints it.
    auto repaint = [this, guard] {
        for (auto it = m_players.cbegin(); it != m_players.cend(); ++it)
            if (it.value() == guard)
                m_list->updatePost(it.key());
    };
    connect(player, &MediaPlayer::frameReady, this, repaint);
    connect(player, &MediaPlayer::playingChanged, this, repaint);
    connect(player, &MediaPlayer::progressChanged, this, repaint);
    // Turns opened and failed of all players into one signal of the section, which lets
    // waitUntilPrepared() wait for either outcome with a single await.
    connect(player, &MediaPlayer::opened, this, [this, guard] { Q_EMIT playerSettled(guard, true); });
    connect(player, &MediaPlayer::failed, this, [this, guard] { Q_EMIT playerSettled(guard, false); });
    return player;
}

// Returns the post's player, making and opening it on first use. A player already known for the id
// is returned whatever the address says. Exceptions are logged and end as null, so callers have to
// handle a missing player.
MediaPlayer *NewsSection::getVideoController(const QString &address, const QString &videoId)
{
    if (MediaPlayer *known = m_players.value(videoId))
        return known;
    try {
        MediaPlayer *player = makePlayer(address);
        if (!player)
            return nullptr;
        // Inserted before open(), so that signals sent during opening already find the post's
        // card.
        m_players.insert(videoId, player);
        connect(player, &MediaPlayer::opened, this, [this] { redraw(); });
        player->open(QUrl(address), false);
        return player;
    } catch (...) {
        qCWarning(lcNews).noquote() << QStringLiteral("Error creating video player: ")
                + vx::describeError(std::current_exception());
    }
    return nullptr;
}

// Waits until the player is ready, and gives false if it failed, was deleted, the section closed
// or the wait timed out. Since playerSettled covers all players, a signal about another one goes
// round the loop again with a fresh 60 seconds; the limit is per signal, not for the whole wait.
QCoro::Task<bool> NewsSection::waitUntilPrepared(MediaPlayer *player)
{
    QPointer<MediaPlayer> guard(player);
    QPointer<NewsSection> self(this);
    while (guard && !guard->isInitialized()) {
        const auto settled = co_await vx::nextSignal(this, &NewsSection::playerSettled, std::chrono::seconds(60));
        if (!self || !guard || !settled)
            co_return false;
        if (std::get<0>(*settled) == guard.data())
            co_return std::get<1>(*settled);
    }
    // Reached without waiting when the player was ready to begin with, or when the pointer was
    // null; only the first is a success.
    co_return bool(guard);
}

// Warms up videos one after another: each is opened, awaited, played muted for 300 ms and paused,
// so that it can start quickly later. The flag makes a second call return at once, since opening
// the panel and syncing both ask for this.
QCoro::Task<> NewsSection::preloadVideosForLatestPosts()
{
    if (m_isPreloading)
        co_return;
    QPointer<NewsSection> self(this);
    m_isPreloading = true;
    redraw();
    try {
        const QList<NewsModel> posts = co_await vx::news::loadNewsFromDb(30);
        if (!self)
            co_return;
        QList<NewsModel> videos;
        for (const NewsModel &post : posts)
            if (vx::news::isVideoUrl(post.hinhAnh))
                videos.append(post);
        qCInfo(lcNews).noquote() << QStringLiteral("Found %1 posts with videos to preload").arg(videos.size());
        // The limit covers candidates, not players made. With seven video posts of which the first
        // two already have players, indexes 2 to 4 are prepared and the last two are left alone.
        for (qsizetype i = 0; i < std::min<qsizetype>(5, videos.size()); ++i) {
            const NewsModel &post = videos.at(i);
            if (!post.newsID || !post.hinhAnh || m_players.contains(*post.newsID))
                continue;
            const QString id = *post.newsID;
            qCInfo(lcNews).noquote() << QStringLiteral("Preloading video for post: ") + id;
            MediaPlayer *made = makePlayer(*post.hinhAnh);
            if (!made)
                continue;
            QPointer<MediaPlayer> player(made);
            m_players.insert(id, player);
            // Tells the card delegate, through isPreloaded, that the warm-up made this player.
            m_preloaded.append(id);
            player->open(QUrl(*post.hinhAnh), false);
            const bool ready = co_await waitUntilPrepared(player);
            if (!self)
                co_return;
            // One video that can't be prepared ends the warm-up for those after it. The handler
            // below logs it, and the flag is still reset.
            if (!ready || !player)
                throw vx::Error(QStringLiteral("the video of post %1 could not be prepared").arg(id));
            player->setVolume(0);
            // Muted before playing, and the volume comes back only after the pause, so the warm-up
            // isn't heard.
            player->play();
            co_await vx::Delay::current().wait(std::chrono::milliseconds(300));
            if (!self)
                co_return;
            if (player) {
                player->pause();
                player->setVolume(1);
            }
            qCInfo(lcNews).noquote() << QStringLiteral("Successfully preloaded video for post: ") + id;
        }
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error preloading videos: ") + vx::describeError(std::current_exception());
    }
    // The early returns above happen only when the section is gone, so a living section gets its
    // flag back on every path.
    if (self) {
        self->m_isPreloading = false;
        self->redraw();
    }
}

// Without a vibration service or a vibrator this does nothing.
void NewsSection::playVibrationPattern()
{
    const auto vibration = Registry::find<vx::platform::Vibration>();
    if (vibration && vibration->hasVibrator())
        vibration->play({0, 200, 0, 200}, {0, 100, 50, 100});
}

// The like is sent only for a post with an id, while the vibration and the coin claim follow any
// press.
void NewsSection::likePressed(const NewsModel &post, QWidget *place)
{
    if (post.newsID)
        vx::detach(submitLike(*post.newsID, false));
    playVibrationPattern();
    vx::detach(claimCoins(m_currentUsername, place));
}

// The outcome is just logged. The place is a QPointer because the dialog it may refer to can close
// during the request.
QCoro::Task<> NewsSection::claimCoins(QString username, QPointer<QWidget> place)
{
    const std::optional<vx::news::CoinGain> gain = co_await vx::news::triggerCoinGain(username, place);
    if (gain)
        qCInfo(lcNews).noquote() << QStringLiteral("📢 playSuccessSound: Coin gain result: {soLuong: %1, tongTien: %2}")
                                        .arg(gain->soLuong)
                                        .arg(gain->tongTien);
    else
        qCWarning(lcNews).noquote() << QStringLiteral("❌ playSuccessSound: No response from triggerCoinGain");
}

// Sends a like; 200 and 201 count as accepted. With onOpening set, as when the detail dialog
// opens, the stored count isn't refreshed and the feed isn't redrawn. The id is a copy because the
// caller's post may be gone before the answer comes.
QCoro::Task<> NewsSection::submitLike(QString newsId, bool onOpening)
{
    // The like and the local count it raises, also when the section closes meanwhile.
    const vx::RunningWrite running;
    QPointer<NewsSection> self(this);
    try {
        const int status = co_await vx::news::sendActivity(
            running, vx::news::ActivityKind::Like, newsId, QString());
        if (status == 200 || status == 201) {
            qCInfo(lcNews).noquote() << QStringLiteral("Like submitted successfully");
            if (!onOpening) {
                // The stored item is refreshed even if the section has closed; just the redraw
                // depends on it, and on something having changed.
                const bool changed = co_await vx::news::refreshNewsItem(newsId, true, false);
                if (self && changed)
                    self->redraw();
            }
        } else {
            qCWarning(lcNews).noquote() << QStringLiteral("Failed to submit like: %1").arg(status);
        }
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error submitting like: ") + vx::describeError(std::current_exception());
    }
}

// Gives true only when the backend accepted the comment, which the dialog takes as leave to clear
// the draft and close. Blank text is refused before anything is sent; otherwise the text goes out
// as typed, since trimming serves the test alone.
QCoro::Task<bool> NewsSection::submitComment(QString newsId, QString text)
{
    QPointer<NewsSection> self(this);
    if (text.trimmed().isEmpty()) {
        notify(QStringLiteral("Bình luận không thể trống"), Red);
        co_return false;
    }
    const vx::RunningWrite running;
    try {
        const int status = co_await vx::news::sendActivity(
            running, vx::news::ActivityKind::Comment, newsId, text);
        if (status == 200 || status == 201) {
            qCInfo(lcNews).noquote() << QStringLiteral("Comment submitted successfully");
            if (self)
                self->notify(QStringLiteral("Bình luận đã được gửi"), Green);
            const bool changed = co_await vx::news::refreshNewsItem(newsId, false, true);
            if (self && changed)
                self->redraw();
            co_return true;
        }
        qCWarning(lcNews).noquote() << QStringLiteral("Failed to submit comment: %1").arg(status);
        if (self)
            self->notify(QStringLiteral("Không thể gửi bình luận"), Red);
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcNews).noquote() << QStringLiteral("Error submitting comment: ") + error;
        if (self)
            self->notify(QStringLiteral("Lỗi: ") + error, Red);
    }
    co_return false;
}

// Builds and shows the dialog for one post and returns it, so that cardPressed() can put the
// comment dialog over it. Opening sends a like for a post with an id. The video uses the same
// player as the feed card, so playback continues from there and the player outlives the dialog.
QDialog *NewsSection::openNewsDetail(const NewsModel &post)
{
    if (post.newsID)
        vx::detach(submitLike(*post.newsID, true));
    const QString videoId = post.newsID.value_or(QStringLiteral("unknown"));
    QPointer<MediaPlayer> player;
    if (vx::news::isVideoUrl(post.hinhAnh))
        player = getVideoController(*post.hinhAnh, videoId);
    // One draft shared by the footer's comment button and the button in the comments section: text
    // typed through either and then cancelled is there again next time.
    auto field = std::make_shared<QString>();
    const bool hot = vx::news::isHot(post);

    QDialog *dialog = barrierDialog(this, QStringLiteral("newsDetailDialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog#newsDetailDialog { background: white; }"));
    const QRect screen = window()->geometry();
    // The width is the window's less 32, kept between 320 and 650; the height is 80% with a floor
    // of 300. A 1280 by 720 window gives 650 by 576, and one 360 wide gives 328.
    dialog->setFixedSize(std::min(650, std::max(320, screen.width() - 32)), std::max(300, screen.height() * 8 / 10));
    auto *root = new QVBoxLayout(dialog);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *band = new QFrame(dialog);
    band->setObjectName(QStringLiteral("detailHeader"));
    band->setStyleSheet(QStringLiteral("QFrame#detailHeader { background: %1; }").arg((hot ? DeepOrange : Blue).name()));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 10, 8, 10);
    bandLayout->addWidget(new LogoBadge(post, 40, authorAccent(post.tacGia), band));
    if (hot)
        bandLayout->addWidget(label(QStringLiteral("🔥"), 16, band));
    auto *heading = new QVBoxLayout;
    auto *title = label(textOr(post.tieuDe, "Không có tiêu đề"), 16, band, true, Qt::white);
    title->setObjectName(QStringLiteral("detailTitle"));
    title->setMinimumWidth(10);
    // The title's own width is ignored, so a long title can't push the close button out of the
    // fixed-width dialog.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    heading->addWidget(title);
    heading->addWidget(label(QStringLiteral("Tác giả: ") + textOr(post.tacGia, "Không có tác giả") + QStringLiteral(" - ")
                                 + textOr(post.ngay, "Không có ngày"),
                             12, band, false, Qt::white));
    bandLayout->addLayout(heading, 1);
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 18px; border: none; }"));
    // The player belongs to the section and would go on playing after the dialog is gone, so it is
    // paused first.
    connect(close, &QToolButton::clicked, dialog, [dialog, player] {
        if (player)
            player->pause();
        dialog->close();
    });
    bandLayout->addWidget(close, 0, Qt::AlignTop);
    root->addWidget(band);

    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("detailBody"));
    body->setStyleSheet(QStringLiteral("QWidget#detailBody { background: white; }"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 12, 16, 12);
    bodyLayout->setSpacing(10);
    // The dereference below relies on isShownSummary() refusing a missing summary.
    if (vx::news::isShownSummary(post.tomTat)) {
        auto *summary = label(*post.tomTat, 14, body, false);
        summary->setObjectName(QStringLiteral("detailSummary"));
        summary->setWordWrap(true);
        summary->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 10px; font-style: italic; }")
                                   .arg(hot ? QStringLiteral("#FFF3E0") : QStringLiteral("#E3F2FD")));
        bodyLayout->addWidget(summary);
    }
    if (present(post.hinhAnh)) {
        if (vx::news::isVideoUrl(post.hinhAnh)) {
            bodyLayout->addWidget(new PostVideo(player, true, 0, body));
        } else {
            auto *picture = pictureOf(vx::news::isWebAddress(*post.hinhAnh) ? *post.hinhAnh : QString(), 200, body);
            // Here the whole picture should be visible, so the feed's limit of 180 and its
            // cropping fit are replaced by 420 and Contain.
            static_cast<vx::ui::NetworkImage *>(picture)->setMaxHeight(420);
            static_cast<vx::ui::NetworkImage *>(picture)->setFit(vx::ui::NetworkImage::Fit::Contain);
            bodyLayout->addWidget(picture);
        }
    }
    auto *text = label(textOr(post.baiViet, "Không có nội dung"), 14, body);
    text->setObjectName(QStringLiteral("detailText"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bodyLayout->addWidget(text);
    // buildCommentsSection() dereferences the id without checking, so a post without one must not
    // reach it.
    if (post.newsID)
        bodyLayout->addWidget(buildCommentsSection(dialog, post, field));
    bodyLayout->addStretch();
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    auto *footer = new QFrame(dialog);
    footer->setObjectName(QStringLiteral("detailFooter"));
    footer->setStyleSheet(QStringLiteral("QFrame#detailFooter { border-top: 1px solid #E0E0E0; }"));
    auto *footerLayout = new QHBoxLayout(footer);
    auto *like = actionButton(hot ? QStringLiteral("🔥") : QStringLiteral("★"), likeText(post),
                              hot ? DeepOrange : QColor(), footer);
    like->setObjectName(QStringLiteral("detailLikeButton"));
    QPointer<QDialog> place(dialog);
    connect(like, &QPushButton::clicked, this, [this, post, place] {
        if (!post.newsID)
            return;
        vx::detach(submitLike(*post.newsID, false));
        playVibrationPattern();
        vx::detach(claimCoins(m_currentUsername, place.data()));
    });
    const qint64 comments = post.commentCount.value_or(0);
    auto *comment = actionButton(QStringLiteral("💬"),
                                 comments < 1 ? QStringLiteral("Bình luận") : QStringLiteral("%1 Bình luận").arg(comments),
                                 QColor(), footer);
    comment->setObjectName(QStringLiteral("detailCommentButton"));
    connect(comment, &QPushButton::clicked, this, [this, dialog, post, field] { showCommentDialog(dialog, post, field); });
    footerLayout->addWidget(like, 1);
    footerLayout->addWidget(comment, 1);
    root->addWidget(footer);

    showDialogOver(this, dialog);
    return dialog;
}

// Returns at once with a spinner; the comments replace it when they have loaded. Requires a post
// with an id.
QWidget *NewsSection::buildCommentsSection(QWidget *dialog, const NewsModel &post, std::shared_ptr<QString> field)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("commentsSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *spinner = spinnerPage(QString(), section);
    layout->addWidget(spinner);
    QPointer<QWidget> guard(section);
    QPointer<NewsSection> self(this);
    const QString id = *post.newsID;
    // Runs once, after the load. The spinner and layout are plain pointers that belong to the
    // section widget, so they are valid only if guard still is; that test has to come before the
    // delete.
    auto fill = [guard, self, spinner, layout, dialog, post, field](QList<NewsActivityModel> comments) {
        if (!guard || !self)
            return;
        delete spinner;
        // Its parent is provisional: with no comments centredMessage() moves it to the message
        // page, otherwise it goes into the heading row.
        auto *write = new QPushButton(comments.isEmpty() ? QStringLiteral("Viết bình luận đầu tiên")
                                                         : QStringLiteral("Thêm bình luận"),
                                      guard);
        write->setObjectName(QStringLiteral("writeCommentButton"));
        QPointer<QWidget> over(dialog);
        QObject::connect(write, &QPushButton::clicked, self, [self, over, post, field] {
            if (self)
                self->showCommentDialog(over, post, field);
        });
        if (comments.isEmpty()) {
            layout->addWidget(label(QStringLiteral("Bình luận"), 15, guard, true));
            auto *empty = centredMessage(QStringLiteral("💬"), QStringLiteral("Chưa có bình luận nào"), QString(), write, guard);
            layout->addWidget(empty);
            return;
        }
        auto *head = new QHBoxLayout;
        auto *heading = label(QStringLiteral("Bình luận (%1)").arg(comments.size()), 15, guard, true);
        heading->setObjectName(QStringLiteral("commentsHeading"));
        head->addWidget(heading);
        head->addStretch();
        head->addWidget(write);
        layout->addLayout(head);
        layout->addWidget(new vx::news::CommentListView(comments, vx::Clock::current().now(), guard));
    };
    // The lambda captures nothing and takes its data as parameters, because these are copied into
    // the coroutine's frame. Captures would live in the temporary lambda, which is gone when the
    // load resumes.
    vx::detach([](QString newsId, auto fill) -> QCoro::Task<> {
        const QList<NewsActivityModel> comments = co_await vx::news::loadCommentsForNews(newsId);
        fill(comments);
    }(id, fill));
    return section;
}

// Shows the editor for a comment on top of the given widget, or the section when that is null. The
// caller must pass a non-null field, as it supplies the initial text and receives every edit.
QDialog *NewsSection::showCommentDialog(QWidget *over, const NewsModel &post, std::shared_ptr<QString> field)
{
    QDialog *dialog = barrierDialog(over ? over : this, QStringLiteral("newsCommentDialog"));
    dialog->setMinimumWidth(380);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->addWidget(label(QStringLiteral("Viết bình luận 🔥"), 17, dialog, true));
    auto *edit = new QPlainTextEdit(dialog);
    edit->setObjectName(QStringLiteral("commentField"));
    edit->setPlaceholderText(QStringLiteral("Nhập bình luận của bạn..."));
    edit->setPlainText(*field);
    // Room for three lines plus 16 pixels: a line spacing of 17 gives 67.
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(edit);
    // The draft is kept up to date on each change, so it survives however the dialog is closed.
    connect(edit, &QPlainTextEdit::textChanged, dialog, [edit, field] { *field = edit->toPlainText(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("commentCancel"));
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    auto *send = new QPushButton(QStringLiteral("Gửi"), dialog);
    send->setObjectName(QStringLiteral("commentSend"));
    QPointer<QDialog> guard(dialog);
    QPointer<NewsSection> self(this);
    const std::optional<QString> id = post.newsID;
    connect(send, &QPushButton::clicked, dialog, [self, guard, id, field, send] {
        if (!id || !self)
            return;
        // State is passed as parameters for the same reason as in buildCommentsSection(). A QCoro
        // task runs at once up to its first wait, so the test of self just above still holds when
        // submitComment() is called.
        vx::detach([](QPointer<NewsSection> self, QPointer<QDialog> guard, QPushButton *send, QString id,
                      std::shared_ptr<QString> field) -> QCoro::Task<> {
            // One press, one comment: held until the backend has answered.
            if (vx::ui::isHeld(send))
                co_return;
            vx::ui::WriteGuard hold{send};
            // A copy, so edits made while sending don't change what is submitted.
            const QString text = *field;
            const bool sent = co_await self->submitComment(id, text);
            hold.release();
            // After a refusal or an error the dialog stays open with its text for another try. On
            // success the shared draft is emptied first, so the next comment dialog for this post
            // starts blank, and the dialog is closed if the user hasn't done so already.
            if (sent) {
                field->clear();
                if (guard)
                    guard->close();
            }
        }(self, guard, send, *id, field));
    });
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    layout->addLayout(buttons);
    showDialogOver(over ? over : this, dialog);
    return dialog;
}
