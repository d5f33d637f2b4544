/*
 * Downloads posts and their likes and comments from the backend, stores them in the News and
 * NewsActivity tables, and reads them back as records. A news download runs under the table's
 * lock: the newest stored date goes into the request, the reply is checked to be a list, and its
 * elements are written one by one inside a single transaction. Posts overwrite the stored rows
 * with their id, while activities are only ever added. Likes and comments go out as a JSON body,
 * after which a post's stored counter can be raised without a download. The download of posts
 * passes its errors to the caller; the comment sync, the loads and the table checks log theirs
 * instead.
 */
#include "news/news_store.h"

#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/sqlite.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcNews, "vx.news")

namespace vx::news {

namespace {

using data::NewsActivityModel;
using data::NewsModel;

// The order is binding: recordOfRow pairs column i with field i of NewsModel::fields(), and
// valuesOf binds the values in field order. Moving a name here without moving the field would
// store values under the wrong column.
const QStringList &newsColumns()
{
    static const QStringList columns{
        QStringLiteral("NewsID"), QStringLiteral("TieuDe"),    QStringLiteral("SocialURL"),
        QStringLiteral("HinhAnh"), QStringLiteral("BaiViet"),  QStringLiteral("Ngay"),
        QStringLiteral("Logo"),    QStringLiteral("TomTat"),   QStringLiteral("TacGia"),
        QStringLiteral("LikeCount"), QStringLiteral("CommentCount")};
    return columns;
}

// Must stay in the order of NewsActivityModel::fields(), for the same positional pairing as
// newsColumns.
const QStringList &activityColumns()
{
    static const QStringList columns{QStringLiteral("LikeID"),   QStringLiteral("NewsID"),
                                     QStringLiteral("Ngay"),     QStringLiteral("Gio"),
                                     QStringLiteral("PhanLoai"), QStringLiteral("NoiDung"),
                                     QStringLiteral("NguoiDung")};
    return columns;
}

// There is no primary key or unique constraint, so SQLite would accept the same NewsID twice. It
// is storeNews, through its map of known rows, that keeps one post from being inserted again.
const char *const CreateNews = "CREATE TABLE IF NOT EXISTS News ("
                               "NewsID VARCHAR(100), TieuDe TEXT, SocialURL TEXT, HinhAnh TEXT, "
                               "BaiViet TEXT, Ngay DATE, Logo TEXT, TomTat TEXT, TacGia VARCHAR(100), "
                               "LikeCount INT, CommentCount INT)";
const char *const CreateNewsActivity
    = "CREATE TABLE IF NOT EXISTS NewsActivity ("
      "LikeID VARCHAR(100), NewsID VARCHAR(100), Ngay DATE, Gio TIME, PhanLoai VARCHAR(100), "
      "NoiDung TEXT, NguoiDung VARCHAR(100))";

// For a table T with columns a and b this gives "INSERT INTO T (a, b) VALUES (?, ?)". Names are
// put into the text as they are, so they must come from the fixed lists above; only values are
// bound.
QString insertSql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

// By row: the rows of a post are known from the download's first read, so
// an update needs no scan of the table (it has no index).
QString newsUpdateSql()
{
    // NewsID is among the columns set, so the statement takes the 11 values of valuesOf in column
    // order and then the rowid as the 12th.
    QStringList sets;
    for (const QString &c : newsColumns())
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE News SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", ")));
}

// The rows of every stored post, by NewsID.
QHash<QString, QList<qint64>> storedNewsRows(sqlite::Database &db)
{
    // A NewsID maps to a list because the table may hold several rows with one id. Rows with a
    // NULL id are left out, as no post could match them.
    QHash<QString, QList<qint64>> rows;
    const auto statement = db.cached(QStringLiteral("SELECT rowid, NewsID FROM News"));
    statement->reset();
    while (statement->step())
        if (!statement->column(1).isNull())
            rows[statement->column(1).toString()].append(statement->column(0).toLongLong());
    // A statement that has been stepped keeps its read open until it is reset, and this one stays
    // in the cache for the next download.
    statement->reset();
    return rows;
}

template <class M> QVariantList valuesOf(const M &record)
{
    QVariantList values;
    for (const data::Field<M> &f : M::fields())
        values << f.write(record);
    return values;
}

// A stored row given to the record under the backend's keys (the same
// names, the first letter lower-cased).
template <class M> M recordOfRow(const QVariantMap &row, const QStringList &columns)
{
    // The pairing is by index: the value under columns[i] goes to the key of fields[i]. A column
    // absent from the row yields an invalid QVariant, not an error.
    QVariantMap keyed;
    const data::Fields<M> &fields = M::fields();
    for (size_t i = 0; i < fields.size(); ++i)
        keyed.insert(fields[i].key(), row.value(columns[qsizetype(i)]));
    return M::fromMap(keyed);
}

// The stored keys of a table, read once per download: a look-up per element
// would scan the whole table (it has no index) for each of them.
QSet<QString> storedKeys(sqlite::Database &db, const QString &sql)
{
    QSet<QString> keys;
    const auto statement = db.cached(sql);
    statement->reset();
    while (statement->step())
        if (!statement->column(0).isNull())
            keys.insert(statement->column(0).toString());
    statement->reset();
    return keys;
}

// Runs one write with its values bound by position, so the list must be as long as the statement
// has placeholders.
void runBound(sqlite::Database &db, const QString &sql, const QVariantList &values)
{
    const auto statement = db.cached(sql);
    // When bindAll or run throws, the reset at the end is skipped. This one clears what such a
    // failure left in the cached statement before it is bound again.
    statement->reset();
    statement->bindAll(values);
    statement->run();
    statement->reset();
}

// Each element of a reply under its own savepoint: one that fails leaves
// nothing behind and the rest go on.
template <class F> void underSavepoint(sqlite::Database &db, F &&step, const QString &failureLine)
{
    // Needs the caller's open transaction: a savepoint taken outside one would start a transaction
    // of its own and commit on release, for each element.
    db.exec(QStringLiteral("SAVEPOINT vx_news_item"));
    try {
        step();
    } catch (...) {
        // Throws in turn when the failure ended the whole transaction.
        db.exec(QStringLiteral("ROLLBACK TO vx_news_item"));
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. Without this
        // release, each failed element would leave one more level open.
        db.exec(QStringLiteral("RELEASE vx_news_item"));
        qCWarning(lcNews).noquote() << failureLine + describeError(std::current_exception());
        // The savepoint is already gone here; going on to the RELEASE below would name one that no
        // longer exists.
        return;
    }
    db.exec(QStringLiteral("RELEASE vx_news_item"));
}

// Returns the counts of posts added and updated, or nullopt for an empty list, so that a caller
// can tell "the server had nothing" from "posts came". Throws when the reply is no list, breaks
// off midway or has no usable post.
std::optional<NewsCounts> storeNews(sqlite::Database &db, const QByteArray &reply)
{
    // A reply that is no list (an error notice sent with a 200) is a failed
    // download, never "no news": the panel's sync time must not pass it.
    const QByteArray body = data::listReply(reply);
    // The plan serves twice: its keys tell the reader what to pick from each object, and its read
    // builds the record from what was picked.
    const data::RecordPlan<NewsModel> plan;
    const QString insert = insertSql(QStringLiteral("News"), newsColumns());
    const QString update = newsUpdateSql();
    const QString failure = QStringLiteral("Error processing news item: ");
    NewsCounts counts;
    sqlite::Transaction tx(db);
    // Read once, then kept current by the insert branch below. With an empty table and a reply
    // holding post A twice, the first A is inserted and the second finds its row: added 1, updated
    // 1, one row in the table.
    QHash<QString, QList<qint64>> stored = storedNewsRows(db);
    qsizetype received = 0;
    try {
        received = data::json::readObjects(
            body, plan.keys,
            [&](qsizetype, const data::json::ObjectView &object) {
                underSavepoint(
                    db,
                    [&] {
                        const NewsModel post = plan.read(object);
                        if (!post.newsID) {
                            // It would match no row and come in anew at every download.
                            qCWarning(lcNews).noquote() << QStringLiteral("Skipping news item without newsID");
                            return;
                        }
                        QVariantList values = valuesOf(post);
                        const auto known = stored.constFind(*post.newsID);
                        if (known != stored.cend()) {
                            // Every row with that id takes the post's values.
                            for (const qint64 row : *known) {
                                // A copy for each row, because the rowid is appended as the last
                                // value. Appending to the shared list would leave the earlier
                                // rowids in it from the second row on.
                                QVariantList bound = values;
                                bound << row;
                                runBound(db, update, bound);
                            }
                            // Counts posts, not rows: a post stored in three rows adds 1. As the
                            // count follows the writes, an element whose write fails is in neither
                            // number.
                            ++counts.updated;
                        } else {
                            runBound(db, insert, values);
                            // Must directly follow the insert, since any other insert on this
                            // connection would change the last rowid.
                            stored[*post.newsID].append(db.lastInsertRowId());
                            ++counts.added;
                        }
                    },
                    failure);
            },
            {},
            [&](qsizetype i, const QVariant &) {
                qCWarning(lcNews).noquote()
                    << failure + QStringLiteral("element %1 is not an object").arg(i);
            });
    } catch (const FormatError &) {
        // A reply cut off midway: what was stored before the break stays.
        tx.commit();
        // Rethrown after the commit, so the caller sees a failed download even though the posts
        // before the break are kept.
        throw;
    }
    qCInfo(lcNews).noquote() << QStringLiteral("Received %1 news items from server").arg(received);
    // Posts of which none was stored ([{}], a list of notices): nothing was
    // written, and the download fails.
    data::requireUsableElement(received, counts.added + counts.updated);
    tx.commit();
    if (received == 0)
        return std::nullopt;
    return counts;
}

// Shared by the whole process. A plain bool is enough to keep out a second call that arrives while
// the first is suspended, but not to synchronise threads.
bool g_commentsRunning = false;

// Adds the activities whose LikeID is not stored yet and returns how many that were. A known
// activity is left as it is, even if the reply carries other values for it.
int storeActivities(sqlite::Database &db, const QByteArray &reply)
{
    const QByteArray body = data::listReply(reply);
    const data::RecordPlan<NewsActivityModel> plan;
    const QString insert = insertSql(QStringLiteral("NewsActivity"), activityColumns());
    const QString failure = QStringLiteral("Error processing activity: ");
    int inserted = 0;
    qsizetype usable = 0; // stored, or stored already
    sqlite::Transaction tx(db);
    QSet<QString> stored = storedKeys(db, QStringLiteral("SELECT LikeID FROM NewsActivity"));
    qsizetype received = 0;
    try {
        received = data::json::readObjects(
            body, plan.keys,
            [&](qsizetype, const data::json::ObjectView &object) {
                underSavepoint(
                    db,
                    [&] {
                        const NewsActivityModel activity = plan.read(object);
                        if (!activity.likeID) {
                            qCWarning(lcNews).noquote() << QStringLiteral("Skipping activity without likeID");
                            return;
                        }
                        // Counted before the duplicate test, so a reply made up wholly of known
                        // activities is still a good download. With L2 stored and a reply of L1,
                        // L1, L2, usable ends at 3 and inserted at 1.
                        ++usable;
                        if (stored.contains(*activity.likeID))
                            return;
                        runBound(db, insert, valuesOf(activity));
                        // Added only once the insert has gone through: after a failed insert, a
                        // repeat of the same id later in the reply gets its own try.
                        stored.insert(*activity.likeID);
                        ++inserted;
                    },
                    failure);
            },
            {},
            [&](qsizetype i, const QVariant &) {
                qCWarning(lcNews).noquote()
                    << failure + QStringLiteral("element %1 is not an object").arg(i);
            });
    } catch (const FormatError &) {
        // As for posts, the activities read before the break are kept and the error still goes up.
        tx.commit();
        throw;
    }
    qCInfo(lcNews).noquote() << QStringLiteral("Received %1 news activities from server").arg(received);
    data::requireUsableElement(received, usable);
    tx.commit();
    return inserted;
}

// Both strings are taken by value because the coroutine uses them after suspending, when a
// caller's temporaries may be gone. A failure is only logged, so returning does not prove that the
// table exists.
QCoro::Task<> ensureTable(QString name, QString create)
{
    try {
        auto &db = data::DBHelper::instance();
        const QVariantList args{QStringLiteral("table"), name};
        // The look-up decides only whether to run the create and what to log. The create
        // statements say IF NOT EXISTS, so a table that appears between the two queries does no
        // harm.
        const auto rows
            = co_await db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name = ?"), args);
        if (rows.isEmpty()) {
            qCInfo(lcNews).noquote() << name + QStringLiteral(" table does not exist. Creating it...");
            const auto created = co_await db.rawQuery(create);
            Q_UNUSED(created);
            qCInfo(lcNews).noquote() << name + QStringLiteral(" table created successfully");
        } else {
            qCInfo(lcNews).noquote() << name + QStringLiteral(" table already exists");
        }
    } catch (...) {
        qCWarning(lcNews).noquote() << QStringLiteral("Error ensuring %1 table exists: ").arg(name)
                + describeError(std::current_exception());
    }
}

// Pads with a zero on the left: 7 becomes "07", 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// To be awaited before the first downloadNews, which does not create the table. On a missing table
// latestNewsDate would merely fall back to its default, but storeNews could not read the rows.
QCoro::Task<> ensureNewsTableExists()
{
    co_await ensureTable(QStringLiteral("News"), QString::fromLatin1(CreateNews));
}

QCoro::Task<> ensureNewsActivityTableExists()
{
    co_await ensureTable(QStringLiteral("NewsActivity"), QString::fromLatin1(CreateNewsActivity));
}

// Gives the date the next download asks from. An empty table and a failed query both end in
// FirstNewsDate, so this step does not stop a download.
QCoro::Task<QString> latestNewsDate()
{
    const QString fallback = QString::fromLatin1(FirstNewsDate);
    try {
        const auto rows
            = co_await data::DBHelper::instance().rawQuery(QStringLiteral("SELECT Ngay FROM News ORDER BY Ngay DESC LIMIT 1"));
        // SQLite sorts NULL as the smallest value, so in descending order it comes last. A NULL in
        // this first row therefore means that no stored post has a date.
        if (!rows.isEmpty() && !rows.first().value(QStringLiteral("Ngay")).isNull()) {
            const QString date = rows.first().value(QStringLiteral("Ngay")).toString();
            qCInfo(lcNews).noquote() << QStringLiteral("Latest news date found: ") + date;
            co_return date;
        }
        qCInfo(lcNews).noquote()
            << QStringLiteral("No existing news records found, using default date: ") + fallback;
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error getting latest news date: ") + describeError(std::current_exception());
    }
    co_return fallback;
}

QUrl newsUrl(const QString &fromDate)
{
    // The date is whatever text the table holds, so it is encoded: a space or "&" in it would
    // otherwise change the query.
    return backendUrl(QByteArray(NewsPath) + "?fromDate=" + http::encodeComponent(fromDate));
}

QCoro::Task<std::optional<NewsCounts>> downloadNews()
{
    // Taken before the latest date is read and held until the coroutine ends. refreshNewsItem
    // takes the same lock, so its read and its update cannot fall on either side of a download's
    // writes.
    const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("News"));
    const QString from = co_await latestNewsDate();
    qCInfo(lcNews).noquote() << QStringLiteral("Calling API with fromDate: ") + from;
    const QUrl url = newsUrl(from);
    data::FetchRule fetch;
    fetch.anonymous = true;
    fetch.only200 = true;
    // The reply's body goes to the log only; the text handed back carries just the status.
    fetch.refusedText = [](const http::Response &r) -> QString {
        qCWarning(lcNews).noquote()
            << QStringLiteral("API error - Status code: %1, Body: ").arg(r.status) + r.text();
        return QStringLiteral("Exception: Failed to sync news: API returned %1").arg(r.status);
    };
    const QByteArray body = co_await data::fetchList(url, fetch);
    // Asked for after the network wait, so no database pointer is held across it.
    sqlite::Database *db = co_await data::DBHelper::instance().database();
    co_return storeNews(*db, body);
}

// The storing half of downloadNews for a reply already at hand. It does not suspend, and takes no
// table lock of its own.
std::optional<NewsCounts> storeNewsReply(const QByteArray &body)
{
    sqlite::Database *db = data::DBHelper::instance().openConnection();
    if (!db)
        throw DbError(QStringLiteral("the database is not open"));
    return storeNews(*db, body);
}

bool newsCommentsSyncRunning() { return g_commentsRunning; }

QCoro::Task<> syncNewsComments()
{
    if (g_commentsRunning)
        co_return;
    // Set before the first co_await: once this coroutine suspends, another call can start, and it
    // must find the flag already up.
    g_commentsRunning = true;
    try {
        // storeActivities begins by reading the stored LikeIDs, so the table has to be there
        // first.
        co_await ensureNewsActivityTableExists();
        qCInfo(lcNews).noquote() << QStringLiteral("Syncing news comments...");
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("NewsActivity"));
        const QUrl url = backendUrl(CommentsPath);
        data::FetchRule fetch;
        fetch.anonymous = true;
        fetch.only200 = true;
        fetch.refusedText = [](const http::Response &r) -> QString {
            return QStringLiteral("API error - Status code: %1, Body: ").arg(r.status) + r.text();
        };
        const QByteArray body = co_await data::fetchList(url, fetch);
        sqlite::Database *db = co_await data::DBHelper::instance().database();
        const int inserted = storeActivities(*db, body);
        qCInfo(lcNews).noquote() << QStringLiteral("Synced %1 new news activities").arg(inserted);
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error syncing news comments: ") + describeError(std::current_exception());
    }
    // Reached after success and failure alike, because the handler above swallows every exception.
    // Letting one through would leave the flag up and turn later syncs into no-ops.
    g_commentsRunning = false;
}

// Newest first. The limit applies in SQL, before hidden posts are dropped, so a limit of 10 with 2
// hidden posts among those rows gives 8.
QCoro::Task<QList<data::NewsModel>> loadNewsFromDb(std::optional<int> limit)
{
    QList<NewsModel> posts;
    try {
        QString sql = QStringLiteral("SELECT * FROM News ORDER BY Ngay DESC");
        if (limit)
            sql += QStringLiteral(" LIMIT %1").arg(*limit);
        const auto rows = co_await data::DBHelper::instance().rawQuery(sql);
        for (const QVariantMap &row : rows) {
            if (row.value(QStringLiteral("TomTat")) == QString::fromUtf8(HiddenSummary))
                continue;
            posts.append(recordOfRow<NewsModel>(row, newsColumns()));
        }
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error loading news from database: ") + describeError(std::current_exception());
        // A half-filled list is not handed out. The caller gets an empty one, the same as for an
        // empty table; only the log tells them apart.
        posts.clear();
    }
    co_return posts;
}

// Likes share this table, so the query keeps only the rows marked 'Comment', the word activityBody
// writes for that kind.
QCoro::Task<QList<data::NewsActivityModel>> loadCommentsForNews(QString newsId)
{
    QList<NewsActivityModel> comments;
    try {
        const QVariantList args{newsId};
        // Date and time are compared as text, which matches their order in time as long as they
        // are zero-padded, as activityBody writes them: "09:05:00" sorts before "10:00:00", but
        // "9:05:00" would not.
        const auto rows = co_await data::DBHelper::instance().rawQuery(
            QStringLiteral("SELECT * FROM NewsActivity WHERE NewsID = ? AND PhanLoai = 'Comment' "
                           "ORDER BY Ngay DESC, Gio DESC"),
            args);
        for (const QVariantMap &row : rows)
            comments.append(recordOfRow<NewsActivityModel>(row, activityColumns()));
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error loading comments from database: ") + describeError(std::current_exception());
        comments.clear();
    }
    co_return comments;
}

// Looks at the end of the whole address, ignoring case: "CLIP.MP4" is a video, "clip.mp4?x=1" is
// not, because the query follows the extension.
bool isVideoUrl(const std::optional<QString> &address)
{
    if (!address)
        return false;
    const QString lower = address->toLower();
    for (const char *ext : {".mp4", ".mov", ".avi", ".wmv", ".flv", ".webm", ".mkv"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

bool isWebAddress(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Strictly above the limit: a post with exactly HotLikes likes is not hot, and a missing count is
// taken as 0.
bool isHot(const data::NewsModel &post) { return post.likeCount.value_or(0) > HotLikes; }

bool isShownSummary(const std::optional<QString> &summary)
{
    return summary && !summary->isEmpty() && *summary != QString::fromUtf8(HiddenSummary);
}

// The first check on a new local day always downloads; a further one on the same day does so about
// half the time. After a sync at 23:59, a check at 00:01 returns true whatever the draw. On the
// same day a draw of 0.49 downloads and 0.5 does not.
bool shouldSyncNews(const std::optional<QDateTime> &lastSync, const QDateTime &now, double draw)
{
    if (lastSync && lastSync->toLocalTime().date() == now.toLocalTime().date())
        return draw < 0.5;
    return true;
}

QString currentUsername()
{
    const auto prefs = platform::Registry::find<platform::Preferences>();
    const std::optional<QString> name
        = prefs ? prefs->getString(QString::fromLatin1(UsernamePreference)) : std::nullopt;
    // Stands in when there is no preferences service or no stored name. A name stored as an empty
    // string is returned as it is.
    return name.value_or(QStringLiteral("anonymous"));
}

// Builds the JSON for one like or comment. A like of post N5 by user an at 1700000000000 ms gets
// the LikeID "like_1700000000000_N5_an"; the milliseconds keep repeated actions by one user on one
// post apart.
QByteArray activityBody(ActivityKind kind, const QString &newsId, const QString &text,
                        const QString &user, qint64 idMs, const QDateTime &at)
{
    const bool like = kind == ActivityKind::Like;
    const QString id = QStringLiteral("%1%2_%3_%4")
                           .arg(like ? QStringLiteral("like_") : QStringLiteral("comment_"))
                           .arg(idMs)
                           .arg(newsId, user);
    // Date and time are sent in local time, which is also how commentAge reads them.
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // The ordered variant writes the keys in the order they are added; the plain json type would
    // sort them.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["LikeID"] = id.toStdString();
    body["NewsID"] = newsId.toStdString();
    body["Ngay"] = QStringLiteral("%1-%2-%3").arg(d.year()).arg(twoDigits(d.month()), twoDigits(d.day())).toStdString();
    body["Gio"] = QStringLiteral("%1:%2:%3")
                      .arg(twoDigits(t.hour()), twoDigits(t.minute()), twoDigits(t.second()))
                      .toStdString();
    body["PhanLoai"] = like ? "Like" : "Comment";
    // A like carries an empty text even if the caller passed one.
    body["NoiDung"] = like ? std::string() : text.toStdString();
    body["NguoiDung"] = user.toStdString();
    return QByteArray::fromStdString(body.dump());
}

// The RunningWrite is not used in the body; the parameter makes a caller have one before it can
// send. The HTTP status is returned as it came, so judging success is up to the caller.
QCoro::Task<int> sendActivity(const RunningWrite &, ActivityKind kind, QString newsId, QString text)
{
    const QString user = currentUsername();
    const qint64 idMs = Clock::current().now().toMSecsSinceEpoch();
    const QDateTime at = Clock::current().now();
    const QByteArray body = activityBody(kind, newsId, text, user, idMs, at);
    // Likes and comments go to the same address; PhanLoai in the body tells them apart.
    const QUrl url = backendUrl(LikePath);
    const http::Headers headers{{"Content-Type", "application/json"}};
    const http::Response reply = co_await http::post(url, body, headers);
    if (reply.status != 200 && reply.status != 201)
        qCWarning(lcNews).noquote() << QStringLiteral("Response: ") + reply.text();
    co_return reply.status;
}

// Raises the stored counters of one post by 1 and returns whether an update was made. An unknown
// post, a call with both flags false and a database error all give false.
QCoro::Task<bool> refreshNewsItem(QString newsId, bool incrementLike, bool incrementComment)
{
    try {
        // The new count is worked out here from the one read, so both queries need the lock.
        // Without it, two likes could both read 5 and both write 6.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("News"));
        auto &db = data::DBHelper::instance();
        const QVariantList args{newsId};
        const auto rows = co_await db.rawQuery(QStringLiteral("SELECT * FROM News WHERE NewsID = ?"), args);
        if (rows.isEmpty() || (!incrementLike && !incrementComment))
            co_return false;
        QStringList sets;
        QVariantList values;
        if (incrementLike) {
            sets << QStringLiteral("LikeCount = ?");
            // A NULL count converts to 0 and so becomes 1. Should the post have several rows, all
            // of them take the first row's count plus one.
            values << rows.first().value(QStringLiteral("LikeCount")).toLongLong() + 1;
        }
        if (incrementComment) {
            sets << QStringLiteral("CommentCount = ?");
            values << rows.first().value(QStringLiteral("CommentCount")).toLongLong() + 1;
        }
        values << newsId;
        const auto done = co_await db.rawQuery(
            QStringLiteral("UPDATE News SET %1 WHERE NewsID = ?").arg(sets.join(QStringLiteral(", "))), values);
        Q_UNUSED(done);
        co_return true;
    } catch (...) {
        qCWarning(lcNews).noquote()
            << QStringLiteral("Error refreshing news item: ") + describeError(std::current_exception());
    }
    co_return false;
}

// Gives nothing when the date or the time is missing, and the stamp itself when it cannot be
// parsed, so an odd value is still shown.
QString commentAge(const std::optional<QString> &ngay, const std::optional<QString> &gio, const QDateTime &now)
{
    if (!ngay || !gio)
        return {};
    const QString stamp = *ngay + QLatin1Char(' ') + *gio;
    QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Second try for stamps without padding, such as "2024-3-7 8:5:0", which the strict format
    // above rejects.
    if (!when.isValid())
        when = QDateTime::fromString(stamp, QStringLiteral("yyyy-M-d H:m:s"));
    if (!when.isValid())
        return stamp;
    // The divisions below drop the remainder: 90000 s is 1 day, 86399 s is 23 hours, 90 s is 1
    // minute. Below 60 s, and for a stamp ahead of now, where the difference is negative, the last
    // line applies.
    const qint64 seconds = when.secsTo(now);
    if (seconds >= 86400)
        return QStringLiteral("%1 ngày trước").arg(seconds / 86400);
    if (seconds >= 3600)
        return QStringLiteral("%1 giờ trước").arg(seconds / 3600);
    if (seconds >= 60)
        return QStringLiteral("%1 phút trước").arg(seconds / 60);
    return QStringLiteral("Vừa xong");
}

} // namespace vx::news
