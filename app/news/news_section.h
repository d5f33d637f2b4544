#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/models/news_models.h"

class QDialog;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::news {
class NewsFeedView;
enum class CardPart;
}

// The company news panel beside the launcher: the feed of posts downloaded
// from the backend, their videos, likes, comments and the reward points a
// like claims. It opens (tables, stored sync time, download decision,
// video warm-up) when first shown.
class NewsSection final : public QWidget {
    Q_OBJECT
public:
    // The setting holding the author accents: {"author": "#rrggbb", ...}.
    static constexpr auto AccentSetting = "news_author_accents";
    static QColor authorAccent(const std::optional<QString> &author);

    explicit NewsSection(QWidget *parent = nullptr);
    ~NewsSection() override;

    // Uniform draws in [0, 1) for the same-day rule (tests script them).
    void setSyncDraw(std::function<double()> draw) { m_draw = std::move(draw); }

    // The download decision, run at opening and whenever the Work tab is
    // shown again, its tab changes or the session changes.
    void checkAndSyncNews();
    // The same, once the panel has opened and while it is shown.
    void workTabActivated();
    // The sync buttons' action. Does nothing while a download runs.
    QCoro::Task<> syncNews();
    QCoro::Task<> preloadVideosForLatestPosts();

    bool isLoading() const { return m_isLoading; }
    bool isPreloading() const { return m_isPreloading; }
    bool isOpened() const { return m_opened; }
    std::optional<QDateTime> lastSyncDate() const { return m_lastSyncDate; }
    QString currentUsername() const { return m_currentUsername; }

    // The feed as last drawn, its view, and where a post's card parts lie
    // (in the view's viewport; empty for a post not shown).
    QList<vx::data::NewsModel> shownPosts() const { return m_posts; }
    vx::news::NewsFeedView *feedView() const;
    QRect cardPartRect(const QString &newsId, vx::news::CardPart part) const;
    // How many times the feed has been drawn from the table.
    int feedDraws() const { return m_feedDraws; }

    // Players by post id; at most one each.
    QHash<QString, QPointer<vx::platform::MediaPlayer>> videoControllers() const { return m_players; }
    QStringList preloadedVideos() const { return m_preloaded; }
    QSet<QString> visibleVideos() const { return m_visible; }
    // What a video area reports when its visible share changes.
    void reportVisibility(const QString &videoId, const QString &address, double fraction);
    // The post's player (made and being prepared when it has none); null
    // for an address that is not http(s) or when no engine is there.
    vx::platform::MediaPlayer *getVideoController(const QString &address, const QString &videoId);

    // The card's like button: the like, the vibration and the reward claim
    // with its popup at `place`.
    void likePressed(const vx::data::NewsModel &post, QWidget *place);
    // The detail dialog of a post (opening sends a like).
    QDialog *openNewsDetail(const vx::data::NewsModel &post);
    // The comment dialog over `over`; `field` keeps the typed text between openings.
    QDialog *showCommentDialog(QWidget *over, const vx::data::NewsModel &post, std::shared_ptr<QString> field);
    QCoro::Task<> submitLike(QString newsId, bool onOpening);
    QCoro::Task<bool> submitComment(QString newsId, QString text);

Q_SIGNALS:
    // After every redraw of the feed from the table.
    void feedDrawn();
    void playerSettled(QObject *player, bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> openPanel();
    QCoro::Task<> drawFeed();
    QCoro::Task<bool> waitUntilPrepared(vx::platform::MediaPlayer *player);
    QCoro::Task<> claimCoins(QString username, QPointer<QWidget> place);
    void redraw();
    void showPosts(const QList<vx::data::NewsModel> &posts);
    void measureVisibility();
    void notify(const QString &text, const QColor &colour);
    void playVibrationPattern();
    vx::platform::MediaPlayer *makePlayer(const QString &address);
    void cardPressed(int row, vx::news::CardPart part);
    QWidget *buildCommentsSection(QWidget *dialog, const vx::data::NewsModel &post,
                                  std::shared_ptr<QString> field);

    bool m_opened = false;
    bool m_isLoading = false;
    bool m_isPreloading = false;
    bool m_feedQueued = false;
    int m_feedGeneration = 0;
    int m_feedDraws = 0;
    std::optional<QDateTime> m_lastSyncDate;
    QString m_currentUsername = QStringLiteral("anonymous");
    std::function<double()> m_draw;
    QHash<QString, QPointer<vx::platform::MediaPlayer>> m_players;
    QStringList m_preloaded;
    QSet<QString> m_visible;
    QHash<QString, double> m_reported;
    QList<vx::data::NewsModel> m_posts;
    QList<int> m_videoRows; // rows of the feed whose post is a video

    QToolButton *m_syncButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    QStackedWidget *m_feed = nullptr;
    QWidget *m_readingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_errorView = nullptr;
    vx::news::NewsFeedView *m_list = nullptr;
    // The size at the last download decision; a settled resize away from it
    // runs the next one.
    QSize m_decidedSize;
    QTimer *m_resizeDecision = nullptr;
};
