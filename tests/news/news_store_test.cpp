/*
 * Runs the news functions against a fake backend and a real SQLite database, then judges them by
 * their results, the rows left behind, the requests received and the log lines. A case first
 * registers its replies with backend.on and seeds rows through raw(), then waits for the call with
 * run(). Rows, recorded requests and log lines pile up within a test, so later expectations count
 * on what earlier steps left, and moving a step changes the numbers after it.
 */
#include "news/news_fixture.h"

using namespace vx::test;
namespace news = vx::news;

namespace {

// Shared between the test and the backend's handler through a shared_ptr: the handler's captured
// pointer is const, but the counter behind it can still advance from one request to the next.
struct FeedReplies {
    QList<QByteArray> bodies;
    int next = 0;
};

} // namespace

TEST_F(NewsTest, DownloadStartsAtTheDefaultDateThenAtTheLatestAndUpsertsByNewsId)
{
    auto replies = std::make_shared<FeedReplies>();
    // The first body carries six elements: a, b and d get stored, 42 and c (a number as title)
    // fail to read, and one has no newsID. That gives added 3, two errors and one skip. The text
    // "7" of b is read as the number 7.
    replies->bodies = {
        list({post("a", "2024-05-01", 3), post("b", "2024-05-02", "7")})
            .replace("]", R"(,42,{"newsID":"c","tieuDe":5},{"tieuDe":"no id"},{"newsID":"d","ngay":"2024-04-30","likeCount":2.5}])"),
        list({post("a", "2024-05-01", 9, {{"commentCount", QJsonValue()}}), post("e", "2024-05-02")}),
        "[]",
    };
    // Requests 1, 2 and 3 take bodies 0, 1 and 2. The min keeps the index at the last body, so a
    // further request would get the empty list again rather than run past the end.
    backend.on("GET", "/vxgroupnews", [replies](const RecordedRequest &) {
        return Reply::json(replies->bodies.at(std::min(replies->next++, int(replies->bodies.size()) - 1)));
    });

    const auto first = run(news::downloadNews());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->added, 3);
    EXPECT_EQ(first->updated, 0);
    EXPECT_EQ(count("News"), 3);
    EXPECT_EQ(storedPost("b").value("LikeCount"), 7);
    EXPECT_TRUE(storedPost("d").value("LikeCount").isNull()); // 2.5 is no whole number
    EXPECT_TRUE(storedPost("c").isEmpty());
    EXPECT_EQ(log.count("Error processing news item: "), 2); // the number and the text-typed title
    EXPECT_TRUE(log.has("Skipping news item without newsID"));
    EXPECT_TRUE(log.has("Received 6 news items from server"));

    // A post stored twice (the table has no key): both rows take the update.
    raw().execute("INSERT INTO News (NewsID, Ngay, LikeCount) VALUES ('a', '2024-05-01', 1)");
    // Counts are per post and not per row: a is one update although two rows change, and e is the
    // one added. The table then holds a twice, b, d and e, which makes 5.
    const auto second = run(news::downloadNews());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->added, 1);
    EXPECT_EQ(second->updated, 1);
    EXPECT_EQ(storedPost("a").value("LikeCount"), 9);
    EXPECT_TRUE(storedPost("a").value("CommentCount").isNull()); // overwritten by the reply, absent there
    EXPECT_EQ(select("SELECT LikeCount FROM News WHERE NewsID = 'a'"),
              (QList<QVariantMap>{{{"LikeCount", 9}}, {{"LikeCount", 9}}}));
    EXPECT_EQ(count("News"), 5);

    // A stored date that needs encoding still reaches the backend intact.
    raw().execute("INSERT INTO News (NewsID, Ngay) VALUES ('z', '2024-05-03T08:00:00+07:00')");
    // An empty list gives a result that tests false, not a result with zero counts. The request is
    // still sent and is the third one checked below.
    EXPECT_FALSE(run(news::downloadNews()));

    const auto asked = backend.requestsTo("/vxgroupnews");
    ASSERT_EQ(asked.size(), 3);
    // With an empty table the download asks from 2022-01-01; the second request starts at the date
    // of b, the latest one stored by then.
    EXPECT_EQ(asked[0].requestLine, "GET /vxgroupnews?fromDate=2022-01-01 HTTP/1.1");
    EXPECT_EQ(asked[1].target, "/vxgroupnews?fromDate=2024-05-02");
    // The colon and the plus must be escaped: a bare plus in a query is commonly read as a space,
    // which would break the time zone. The decoded value is compared as well, to show that the
    // date survives the round trip.
    EXPECT_EQ(asked[2].target, "/vxgroupnews?fromDate=2024-05-03T08%3A00%3A00%2B07%3A00");
    EXPECT_EQ(asked[2].query.value("fromDate"), "2024-05-03T08:00:00+07:00");
    EXPECT_FALSE(asked[0].hasHeader("Authorization"));
}

TEST_F(NewsTest, RepliesWithoutPostsAndFailedDownloads)
{
    // Each row names one of two outcomes: a null error expects a result that tests false, any
    // other text expects a vx::Error with exactly that message.
    const struct {
        const char *name;
        int status;
        QByteArray body;
        const char *error; // nullptr: no posts, no failure
    } cases[] = {
        {"empty array", 200, "[]", nullptr},
        {"refused", 500, "oops", "Exception: Failed to sync news: API returned 500"},
        // A reply that is no list is no "no news": the download fails.
        {"not JSON", 200, "<html>", "Dữ liệu tải về không phải danh sách bản ghi."},
        {"empty object", 200, "{}", "Dữ liệu tải về không phải danh sách bản ghi."},
        {"notice", 200, R"({"message": "x"})", "Dữ liệu tải về không phải danh sách bản ghi."},
        {"text", 200, R"("text")", "Dữ liệu tải về không phải danh sách bản ghi."},
        {"number", 200, "42", "Dữ liệu tải về không phải danh sách bản ghi."},
        // Nor is a list of which no post could be stored.
        {"empty element", 200, "[{}]", "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên."},
        {"list of a notice", 200, R"([{"message": "x"}])",
         "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên."},
        {"posts that do not read", 200, R"([{"newsID":"old","tieuDe":5},7])",
         "Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ được giữ nguyên."},
    };
    // This row must come through all the cases unchanged. One of the bodies reuses its ID with an
    // unreadable title, so a write made before the element is fully read would show up here.
    raw().execute("INSERT INTO News (NewsID, Ngay, LikeCount) VALUES ('old', '2024-01-01', 4)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Registers the same route again for each case, so the latest registration has to be the
        // one that answers.
        backend.on("GET", "/vxgroupnews", Reply::json(c.body, c.status));
        if (!c.error) {
            EXPECT_FALSE(run(news::downloadNews()));
            continue;
        }
        try {
            run(news::downloadNews());
            // Reached only if the download returns normally; without it a case that should throw
            // would pass unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const vx::Error &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
    }
    EXPECT_TRUE(log.has("API error - Status code: 500, Body: oops"));
    EXPECT_EQ(storedPost("old").value("LikeCount"), 4);
    EXPECT_EQ(count("News"), 1);
}

TEST_F(NewsTest, ActivitiesAreInsertedOnceAndAStartedDownloadIsNotJoinedBySecond)
{
    // The stored text differs from the one the backend sends for like_1, so an overwrite would be
    // visible. Of the four elements sent, only comment_2 is both new and readable.
    raw().execute("INSERT INTO NewsActivity (LikeID, NewsID, NoiDung) VALUES ('like_1', 'a', 'cũ')");
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/vxgroupcomment",
               Reply::json(R"([{"likeID":"like_1","newsID":"a","noiDung":"mới"},
                               {"likeID":"comment_2","newsID":"a","ngay":"2024-05-02","gio":"10:00:00",
                                "phanLoai":"Comment","noiDung":"Hay","nguoiDung":"an"},
                               {"newsID":"a","noiDung":"no id"},
                               {"likeID":5}])")
                   .heldBy(gate));

    // Started without waiting for it, because its reply is held by the gate and a run() here could
    // not finish.
    vx::detach(news::syncNewsComments());
    // The first sync must have reached the backend before the second is called, otherwise the two
    // would not overlap and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/vxgroupcomment").size() == 1; }));
    // Has to return while the gate is still closed: a second call that waited for the first one's
    // result would block here, since the gate is opened on the next line.
    run(news::syncNewsComments()); // while the first waits for its reply
    gate->open();
    // The detached sync hands nothing back to wait on, so its running flag is what tells that the
    // rows are written and can be read.
    ASSERT_TRUE(waitUntil([&] { return !news::newsCommentsSyncRunning(); }));
    EXPECT_EQ(backend.requestsTo("/vxgroupcomment").size(), 1);

    const auto rows = select("SELECT LikeID, NoiDung, NguoiDung FROM NewsActivity ORDER BY LikeID");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value("LikeID"), "comment_2");
    EXPECT_EQ(rows[0].value("NguoiDung"), "an");
    EXPECT_EQ(rows[1].value("NoiDung"), "cũ"); // a stored activity is never changed
    EXPECT_TRUE(log.has("Synced 1 new news activities"));
    EXPECT_TRUE(log.has("Skipping activity without likeID"));
    // Counted before the third sync, which gets the same reply and would meet the unreadable
    // likeID again.
    EXPECT_EQ(log.count("Error processing activity: "), 1);

    // The gate stays open, so this sync gets the same four elements at once; comment_2 is now
    // known too, and the number of new activities is 0.
    run(news::syncNewsComments());
    EXPECT_EQ(count("NewsActivity"), 2);
    EXPECT_TRUE(log.has("Synced 0 new news activities"));
}

TEST_F(NewsTest, TheExactNameChecksCreateNothingOnTheSchemaTables)
{
    // The existence check compares the name with its case, so it misses the lower-case table and
    // logs a creation, while SQLite itself ignores case in table names.
    run(news::ensureNewsTableExists());
    run(news::ensureNewsActivityTableExists());
    EXPECT_TRUE(log.has("News table does not exist. Creating it..."));
    EXPECT_TRUE(log.has("NewsActivity table created successfully"));
    // The schema's lower-case tables are the same tables: nothing new is made.
    EXPECT_EQ(select("SELECT name FROM sqlite_master WHERE type = 'table' AND lower(name) = 'news'").size(), 1);

    // With the table gone, the first call really creates News under its exact name, and only the
    // second can log that it already exists.
    raw().exec("DROP TABLE news");
    run(news::ensureNewsTableExists());
    run(news::ensureNewsTableExists());
    EXPECT_TRUE(log.has("News table already exists"));
    const auto columns = select("SELECT name, type FROM pragma_table_info('News')");
    ASSERT_EQ(columns.size(), 11);
    EXPECT_EQ(columns[0].value("name"), "NewsID");
    EXPECT_EQ(columns[5].value("type"), "DATE");
    EXPECT_EQ(columns[10].value("name"), "CommentCount");
}

// The limit counts rows before the hidden ones are dropped: with limit 2 the read takes hidden and
// b, and only b is left. A caller can therefore get fewer posts than it asked for although more
// are stored.
TEST_F(NewsTest, TheFeedReadDropsHiddenPostsAfterItsLimit)
{
    raw().exec("INSERT INTO News (NewsID, Ngay, TomTat, LikeCount) VALUES ('hidden', '2024-05-03', '❌', 1),"
               "('b', '2024-05-02', 'ok', 2), ('a', '2024-05-01', NULL, NULL)");
    const auto ids = [](const QList<vx::data::NewsModel> &posts) {
        QStringList out;
        for (const auto &p : posts)
            out << p.newsID.value_or("?");
        return out;
    };
    EXPECT_EQ(ids(run(news::loadNewsFromDb())), (QStringList{"b", "a"}));
    EXPECT_EQ(ids(run(news::loadNewsFromDb(2))), QStringList{"b"});
    const auto all = run(news::loadNewsFromDb());
    EXPECT_EQ(all[0].likeCount, 2);
    // A NULL count stays an empty optional and does not become 0; likewise the NULL TomTat of this
    // post does not hide it.
    EXPECT_FALSE(all[1].likeCount);

    // A date that the column's affinity stored as a number makes the whole read fail.
    raw().exec("INSERT INTO News (NewsID, Ngay) VALUES ('n', 20240504)");
    EXPECT_TRUE(run(news::loadNewsFromDb()).isEmpty());
    EXPECT_EQ(log.count("Error loading news from database: "), 1);
}

TEST_F(NewsTest, RulesOfAddressesDecisionAndAges)
{
    // The ending counts in any case of letters, but only at the very end of the address: with ?v=2
    // behind it, .mp4 no longer makes a video.
    const struct {
        std::optional<QString> address;
        bool video;
    } addresses[] = {
        {std::nullopt, false},
        {"https://x/a.MP4", true},
        {"https://x/a.webm", true},
        {"http://x/a.mkv", true},
        {"https://x/a.mp4?v=2", false},
        {"https://x/a.png", false},
    };
    for (const auto &a : addresses)
        EXPECT_EQ(news::isVideoUrl(a.address), a.video) << a.address.value_or("none").toStdString();
    EXPECT_TRUE(news::isWebAddress("https://cdn.example/v.mp4"));
    EXPECT_FALSE(news::isWebAddress("file:///etc/v.mp4"));
    EXPECT_FALSE(news::isWebAddress("/home/u/v.mp4"));

    // A fixed now makes the rules repeatable. Without an earlier sync the answer is yes; on the
    // same day the draw decides, 0.49 yes and 0.5 no. A last sync on the day before gives yes even
    // at 0.99, although only 9 hours 31 minutes have passed: the calendar day counts, not 24
    // hours.
    const QDateTime now(QDate(2024, 5, 3), QTime(9, 30, 0));
    const struct {
        std::optional<QDateTime> last;
        double draw;
        bool sync;
    } decisions[] = {
        {std::nullopt, 0.9, true},
        {now.addSecs(-3600), 0.49, true},
        {now.addSecs(-3600), 0.5, false},
        {QDateTime(QDate(2024, 5, 2), QTime(23, 59)), 0.99, true},
    };
    for (const auto &d : decisions)
        EXPECT_EQ(news::shouldSyncNews(d.last, now, d.draw), d.sync) << d.draw;

    // Ages are cut down, not rounded: 90 minutes give 1 hour, and 2 days and 1 hour give 2 days. A
    // time in the future reads as just now, one-digit parts are accepted, a missing date gives an
    // empty text, and text that is no date is shown as it stands, joined by a space.
    const struct {
        std::optional<QString> ngay, gio;
        const char *age;
    } ages[] = {
        {"2024-05-03", "09:29:30", "Vừa xong"},
        {"2024-05-03", "08:00:00", "1 giờ trước"},
        {"2024-05-01", "08:30:00", "2 ngày trước"},
        {"2024-05-03", "09:25:00", "5 phút trước"},
        {"2024-5-3", "9:0:0", "30 phút trước"},
        {"2024-05-04", "09:00:00", "Vừa xong"},
        {std::nullopt, "09:00:00", ""},
        {"hôm qua", "sáng", "hôm qua sáng"},
    };
    for (const auto &a : ages)
        EXPECT_EQ(news::commentAge(a.ngay, a.gio, now), QString::fromUtf8(a.age)) << a.age;
}

TEST_F(NewsTest, ALikeAndACommentAsTheBackendReceivesThem)
{
    // A like drops the text passed to it. The ID takes its milliseconds from the number argument,
    // while Ngay and Gio come from the separate date, so the two need not agree.
    EXPECT_EQ(news::activityBody(news::ActivityKind::Like, "n1", "ignored", "lan", 1714703415000,
                                 QDateTime(QDate(2024, 5, 3), QTime(9, 5, 7))),
              R"({"LikeID":"like_1714703415000_n1_lan","NewsID":"n1","Ngay":"2024-05-03","Gio":"09:05:07",)"
              R"("PhanLoai":"Like","NoiDung":"","NguoiDung":"lan"})");

    // Without a stored user name, anonymous stands in both in the ID and in NguoiDung.
    prefs().remove("username");
    const vx::RunningWrite running;
    EXPECT_EQ(
        run(news::sendActivity(running, news::ActivityKind::Comment, "n1", " Hay quá ")), 201);
    const auto sent = backend.requestsTo("/vxgrouplike");
    ASSERT_EQ(sent.size(), 1);
    // Read after the sending, so it equals the milliseconds in the ID only while the test clock
    // stands still.
    const qint64 ms = clock->now().toMSecsSinceEpoch();
    // Compared as bytes, which pins the order of the fields too. The blanks around the comment are
    // kept.
    EXPECT_EQ(sent[0].body, QStringLiteral(R"({"LikeID":"comment_%1_n1_anonymous","NewsID":"n1","Ngay":"2024-05-03",)"
                                           R"("Gio":"09:30:15","PhanLoai":"Comment","NoiDung":" Hay quá ",)"
                                           R"("NguoiDung":"anonymous"})")
                                .arg(ms)
                                .toUtf8());
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
}

TEST_F(NewsTest, ACountIncreaseCountsANullAsZero)
{
    raw().exec("INSERT INTO News (NewsID, LikeCount, CommentCount) VALUES ('a', NULL, 4)");
    // Both flags are set, so each count rises by one: NULL becomes 1, where plain SQL addition
    // would leave NULL, and 4 becomes 5. An unknown ID gives false.
    EXPECT_TRUE(run(news::refreshNewsItem("a", true, true)));
    EXPECT_EQ(storedPost("a").value("LikeCount"), 1);
    EXPECT_EQ(storedPost("a").value("CommentCount"), 5);
    EXPECT_FALSE(run(news::refreshNewsItem("missing", true, false)));
}
