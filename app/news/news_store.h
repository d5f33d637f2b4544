#pragma once

// The news feed's local tables and its exchanges with the main backend: the
// post and activity downloads, the local reads, and the likes and comments
// sent. Plain requests without authentication headers; the panel
// (news/news_section.h) draws from what these give.

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/running_writes.h"
#include "data/models/news_models.h"

Q_DECLARE_LOGGING_CATEGORY(lcNews)

namespace vx::news {

inline constexpr auto NewsPath = "/vxgroupnews";
inline constexpr auto CommentsPath = "/vxgroupcomment";
inline constexpr auto LikePath = "/vxgrouplike";
// The start of the feed when nothing is stored yet.
inline constexpr auto FirstNewsDate = "2022-01-01";
// A summary of exactly this hides the post.
inline constexpr auto HiddenSummary = "❌";
inline constexpr auto LastSyncPreference = "lastNewsSyncDate";
inline constexpr auto UsernamePreference = "username";
// More likes than this make a post "hot".
inline constexpr qint64 HotLikes = 5;

// The exact-name checks of the two tables, each creating its table when the
// check finds none. They only log, never throw.
QCoro::Task<> ensureNewsTableExists();
QCoro::Task<> ensureNewsActivityTableExists();

// The greatest stored date text, or FirstNewsDate (also when the read fails).
QCoro::Task<QString> latestNewsDate();
// GET /vxgroupnews?fromDate=<date>, the date as one query value.
QUrl newsUrl(const QString &fromDate);

struct NewsCounts {
    int added = 0;
    int updated = 0;
};
// Downloads the posts from the latest stored date on and stores them by
// NewsID (update when stored, insert otherwise), in one transaction with
// each post under its own savepoint: a post that does not read or store is
// logged and passed over. Gives none for an empty list. Throws for a status
// other than 200 (the text "Exception: Failed to sync news: API returned
// <status>"), no answer, a reply that is not a list of objects (an object, a
// text, a number, a body that is not JSON) and a list of which no post could
// be stored ([{}], notices): the stored posts stay as they were.
QCoro::Task<std::optional<NewsCounts>> downloadNews();
// The same steps on a reply already received (benchmarks, tests).
std::optional<NewsCounts> storeNewsReply(const QByteArray &body);

// Downloads every activity and inserts those whose LikeID is not stored yet;
// stored ones are never changed. Only logs its failures. A run asked for
// while one is running does nothing.
QCoro::Task<> syncNewsComments();
bool newsCommentsSyncRunning();

// The stored posts, newest date text first, at most `limit` before the
// hidden ones are dropped. Never throws: a failure gives an empty list.
QCoro::Task<QList<data::NewsModel>> loadNewsFromDb(std::optional<int> limit = {});
// The post's comments, newest first. Never throws.
QCoro::Task<QList<data::NewsActivityModel>> loadCommentsForNews(QString newsId);

// Whether the address, lower-cased, ends with a video file's extension.
bool isVideoUrl(const std::optional<QString> &address);
// Only http(s) pictures and videos of posts are loaded or played.
bool isWebAddress(const QString &address);
bool isHot(const data::NewsModel &post);
bool isShownSummary(const std::optional<QString> &summary);

// Whether the panel downloads now: always unless the last download was on
// today's local date; then only when the draw (uniform in [0, 1)) is below 0.5.
bool shouldSyncNews(const std::optional<QDateTime> &lastSync, const QDateTime &now, double draw);

// The signed-in user, "anonymous" when the preference is absent.
QString currentUsername();

enum class ActivityKind { Like, Comment };
// The body of POST /vxgrouplike, keys in their order. `idMs` gives the id's
// time, `at` the date and time (two readings of the clock).
QByteArray activityBody(ActivityKind kind, const QString &newsId, const QString &text,
                        const QString &user, qint64 idMs, const QDateTime &at);
// Sends a like or comment as the current user; gives the status.
// The caller holds the running write of the whole like or comment.
QCoro::Task<int> sendActivity(
    const RunningWrite &, ActivityKind kind, QString newsId, QString text);

// Adds 1 to the stored like and/or comment count of the post (null counts
// as 0). Gives whether a row changed; logs and gives false on failure.
QCoro::Task<bool> refreshNewsItem(QString newsId, bool incrementLike, bool incrementComment);

// "N ngày/giờ/phút trước" or "Vừa xong"; empty without a date or time; the
// stored texts unchanged when they do not read as a local date and time.
QString commentAge(const std::optional<QString> &ngay, const std::optional<QString> &gio,
                   const QDateTime &now);

} // namespace vx::news
