#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>

#include "data/models/news_models.h"

class QTimer;

namespace vx::platform {
class MediaPlayer;
}

namespace vx::news {

// The posts of the feed, in feed order.
class NewsFeedModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void setPosts(QList<vx::data::NewsModel> posts);
    const QList<vx::data::NewsModel> &posts() const { return m_posts; }
    const vx::data::NewsModel &post(int row) const { return m_posts.at(row); }
    // The row of the post with this id; -1 when none.
    int rowOf(const QString &newsId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<vx::data::NewsModel> m_posts;
    QHash<QString, int> m_rows;
};

// The places of one card that react to a press.
enum class CardPart { None, Card, Like, Comment, View, Media, Play, SeekBar };

// Paints one post as its card: the author's logo, author and date, the fire
// badge of a hot post, the title, the summary, the picture or video, the
// text and the row of three actions. Every text is drawn as plain text.
class NewsCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int MediaHeight = 180;
    static constexpr int SeekBarHeight = 14;

    struct Layout {
        QRect card, logo, author, date, badge, title, summary, media, body, like, comment, view;
        QStringList titleLines, summaryLines, bodyLines;
    };

    explicit NewsCardDelegate(QObject *parent = nullptr);

    // The texts of a card's like and comment actions.
    static QString likeText(const vx::data::NewsModel &post);
    static QString commentText(const vx::data::NewsModel &post);

    // The player shown in a video post's card (null when none), and whether
    // a warm-up made it (its placeholder then says the video is loading).
    std::function<vx::platform::MediaPlayer *(const QString &videoId)> playerOf;
    std::function<bool(const QString &videoId)> isPreloaded;

    Layout layoutFor(const vx::data::NewsModel &post, const QRect &row) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The picture at `address`, starting its download the first time; null
    // while it loads or when it failed (`failed` tells which).
    QImage picture(const QString &address, bool *failed = nullptr) const;
    // A picture arrived or failed: the view repaints.
    Q_SIGNAL void pictureSettled();
    // Whether the last paint drew a turning placeholder.
    bool drewSpinner() const { return m_drewSpinner; }
    void forgetSpinner() { m_drewSpinner = false; }
    // The width rows are laid out at (the view's viewport).
    void setRowWidth(int width) { m_rowWidth = width; }
    int rowWidth() const { return m_rowWidth; }
    void advanceSpinner() { m_spinAngle = (m_spinAngle + 30) % 360; }

private:
    void paintMedia(QPainter &p, const vx::data::NewsModel &post, const QRect &media) const;
    void paintVideo(QPainter &p, const vx::data::NewsModel &post, const QRect &media) const;

    QFont m_author, m_date, m_title, m_summary, m_body, m_action, m_badge;
    QImage m_packagedLogo;
    mutable QHash<QString, QImage> m_pictures;
    mutable QSet<QString> m_loading;
    mutable QSet<QString> m_failed;
    mutable bool m_drewSpinner = false;
    int m_spinAngle = 0;
    int m_rowWidth = 320;
};

// The feed: one list view over the model, the cards painted by the
// delegate; presses on a card's parts come out as signals.
class NewsFeedView final : public QListView {
    Q_OBJECT
public:
    explicit NewsFeedView(QWidget *parent = nullptr);

    NewsFeedModel *feedModel() const { return m_model; }
    // New posts for the feed; the scroll position stays where it was.
    void setPosts(QList<vx::data::NewsModel> posts);
    NewsCardDelegate *cardDelegate() const { return m_delegate; }

    // Where a part of a row's card lies, in viewport coordinates.
    QRect partRect(int row, CardPart part) const;
    CardPart partAt(const QPoint &viewportPoint, int *row = nullptr) const;
    // Repaints the card of this post (a video frame, a new state).
    void updatePost(const QString &newsId);

Q_SIGNALS:
    void cardPressed(int row, vx::news::CardPart part);
    // The visible area of the cards changed.
    void scrolledOrResized();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void seekAlong(int row, int x);

    NewsFeedModel *m_model;
    NewsCardDelegate *m_delegate;
    QTimer *m_spinner;
    int m_pressRow = -1;
    CardPart m_pressPart = CardPart::None;
    // A scroll position to come back to once the rows reach down to it.
    int m_restoreScroll = -1;
};

// The comments of one post, newest first: one view, each row painted with
// the avatar, the user, the comment's age, its text and the two small
// actions. The view is as tall as its rows: it scrolls with the dialog.
class CommentListView final : public QListView {
    Q_OBJECT
public:
    // The age text of a row, as the row shows it.
    static constexpr int AgeRole = Qt::UserRole + 1;

    explicit CommentListView(const QList<vx::data::NewsActivityModel> &comments, const QDateTime &now,
                             QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int contentHeight() const;
};

} // namespace vx::news
