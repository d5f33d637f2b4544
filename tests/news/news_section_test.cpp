/*
 * Runs the news panel from download to painted feed against the fixture's fakes: when it
 * downloads, what it stores and reports, likes and comments, video playback, and how backend texts
 * are shown. Cards are painted in one view and are not widgets, so tests press and measure them
 * through cardPartRect() and the feed's viewport. Dialogs are found by name among the visible
 * top-level windows. A test usually registers its answers, opens the panel, acts, and waits for a
 * database row or a request before it checks the rest.
 */
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QHBoxLayout>

#include "support/test_env.h"
#include "ui/video_view.h"
#include "media/media_test_util.h"

#include "news/coinstat.h"
#include "ui/image_loader.h"
#include "news/news_fixture.h"
#include "news/news_feed.h"

using namespace vx::test;
namespace news = vx::news;
using vx::data::NewsModel;

namespace {

// Keeps the order of the feed; a post without an id appears as a question mark.
QStringList shownIds(const NewsSection *panel)
{
    QStringList ids;
    for (const auto &p : panel->shownPosts())
        ids << p.newsID.value_or("?");
    return ids;
}

// Returns a copy, so the result stays valid when the feed is drawn again.
std::optional<NewsModel> shownPost(const NewsSection *panel, const QString &id)
{
    for (const auto &p : panel->shownPosts())
        if (p.newsID == id)
            return p;
    return std::nullopt;
}

// What the card's like action reads.
QString likeShown(const NewsSection *panel, const QString &id)
{
    const auto post = shownPost(panel, id);
    // The placeholder makes a missing post fail the comparison with a readable text.
    return post ? vx::news::NewsCardDelegate::likeText(*post) : QStringLiteral("<none>");
}

// A press on a part of a post's card, where the user would press it.
void pressCard(NewsSection *panel, const QString &id, vx::news::CardPart part, QPoint offset = {})
{
    // The rectangle is invalid when the card has no such part, and then nothing is pressed.
    const QRect r = panel->cardPartRect(id, part);
    ASSERT_TRUE(r.isValid()) << id.toStdString();
    // The view receives its mouse events on the viewport. An offset of (0, 0) counts as none and
    // presses the centre; other offsets are measured from the part's top left corner.
    QTest::mouseClick(panel->feedView()->viewport(), Qt::LeftButton, {},
                      offset.isNull() ? r.center() : r.topLeft() + offset);
}

// The fire badge of a hot post's card.
bool hasBadge(NewsSection *panel, const QString &id)
{
    const auto post = shownPost(panel, id);
    const QRect card = panel->cardPartRect(id, vx::news::CardPart::Card);
    // The delegate is asked for the layout of this post in its own card rectangle; a valid badge
    // rectangle means that the badge is drawn there.
    return post && panel->feedView()->cardDelegate()->layoutFor(*post, card).badge.isValid();
}

QJsonObject newsJsonBody(const RecordedRequest &r) { return QJsonDocument::fromJson(r.body).object(); }

QDialog *openDialog(const char *name)
{
    // Hidden dialogs that have not been deleted yet are passed over, so null also means closed.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return qobject_cast<QDialog *>(w);
    return nullptr;
}

} // namespace

TEST_F(NewsTest, FirstOpeningDownloadsStoresTheTimeAndDrawsTheFeed)
{
    // The posts sit on both sides of the rules: 6 likes against 5 for the badge, a cross as the
    // summary of a hidden post, and nulls for the likes and summary of the last one.
    backend.on("GET", "/vxgroupnews",
               Reply::json(list({post("hot", "2024-05-02", 6), post("warm", "2024-05-02", 5),
                                 post("hidden", "2024-05-01", 9, {{"tomTat", "❌"}}),
                                 post("plain", "2024-04-30", QJsonValue(), {{"tacGia", "Ai đó"}, {"tomTat", QJsonValue()}})})));
    NewsSection *panel = showPanel();

    ASSERT_EQ(backend.requestsTo("/vxgroupnews").size(), 1);
    // With no stored download time the request asks for everything from this fixed date on.
    EXPECT_EQ(backend.requestsTo("/vxgroupnews")[0].target, "/vxgroupnews?fromDate=2022-01-01");
    EXPECT_GE(backend.requestsTo("/vxgroupcomment").size(), 1);
    // The message counts stored posts, so the hidden one is among the four.
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật 4 tin tức mới, 0 tin tức được cập nhật");
    // The time is kept as milliseconds since the epoch, taken from the fixed clock.
    EXPECT_EQ(prefs().getInt("lastNewsSyncDate"), clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(panel->lastSyncDate(), clock->now());
    EXPECT_EQ(panel->currentUsername(), "lan");

    // Newest date first, with the hidden post left out.
    EXPECT_EQ(shownIds(panel), (QStringList{"hot", "warm", "plain"}));
    EXPECT_EQ(count("News"), 4); // the hidden one is stored all the same
    // Five likes are not enough for the badge, six are; the symbol in the like text changes at the
    // same point.
    EXPECT_TRUE(hasBadge(panel, "hot"));
    EXPECT_FALSE(hasBadge(panel, "warm"));
    EXPECT_EQ(likeShown(panel, "hot"), "🔥  6 Thích");
    EXPECT_EQ(likeShown(panel, "warm"), "★  5 Thích");
    // A like count of null is shown as 0.
    EXPECT_EQ(likeShown(panel, "plain"), "★  0 Thích");
    EXPECT_TRUE(panel->cardPartRect("plain", vx::news::CardPart::Card).isValid());
    // The post came with a null hinhAnh, so its card reserves no media area.
    EXPECT_FALSE(panel->cardPartRect("plain", vx::news::CardPart::Media).isValid());
    // No widget per card: the feed is one view.
    EXPECT_TRUE(panel->feedView()->viewport()->findChildren<QWidget *>().isEmpty());
    // An invalid colour means that the author gets no accent.
    EXPECT_FALSE(NewsSection::authorAccent(QStringLiteral("Ai đó")).isValid());
    EXPECT_TRUE(NewsSection::authorAccent(QStringLiteral("VX Group")).isValid());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/news_panel.png"));
}

TEST_F(NewsTest, TheDownloadsOutcomeIsTheMessageAndOnlySuccessStoresTheTime)
{
    // Failures are red and leave the time unset; an empty list is a success, blue and stored. The
    // error text is cut to 50 characters and three dots follow even when nothing was cut: the 44
    // characters ending in a full stop therefore show four dots.
    const struct {
        const char *name;
        Reply reply;
        const char *message;
        QColor colour;
        bool stored;
    } cases[] = {
        {"refused", Reply::json("down", 500),
         "Lỗi khi cập nhật tin tức: Exception: Failed to sync news: API returned 500...", QColor(0xD3, 0x2F, 0x2F), false},
        {"not JSON", Reply::json("<html>"), "Lỗi khi cập nhật tin tức: Dữ liệu tải về không phải danh sách bản ghi....",
         QColor(0xD3, 0x2F, 0x2F), false},
        {"a notice", Reply::json(R"({"message": "x"})"),
         "Lỗi khi cập nhật tin tức: Dữ liệu tải về không phải danh sách bản ghi....", QColor(0xD3, 0x2F, 0x2F), false},
        {"a long failure is cut", Reply::json("[{}]"),
         "Lỗi khi cập nhật tin tức: Dữ liệu tải về không có bản ghi hợp lệ. Dữ liệu cũ...", QColor(0xD3, 0x2F, 0x2F),
         false},
        {"empty", Reply::json("[]"), "Không có tin tức mới", QColor(0x19, 0x76, 0xD2), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A time stored by an earlier round would lie on the same day, and the next opening would
        // then depend on a draw.
        prefs().remove("lastNewsSyncDate");
        backend.on("GET", "/vxgroupnews", c.reply);
        NewsSection *panel = showPanel();
        EXPECT_EQ(nav->lastSnackBarText(), QString::fromUtf8(c.message));
        EXPECT_EQ(nav->lastSnackBarColor(), c.colour);
        EXPECT_EQ(prefs().contains("lastNewsSyncDate"), c.stored);
        EXPECT_EQ(panel->lastSyncDate().has_value(), c.stored);
        EXPECT_FALSE(panel->isLoading());
        // The button works again after a failure too, so the user can retry.
        EXPECT_TRUE(panel->findChild<QWidget *>("newsSyncButton")->isEnabled());
        EXPECT_TRUE(panel->findChild<QWidget *>("newsEmptyView")->isVisible());
        // Removes the whole panel, so that the next round opens a fresh one; the guarded pointer
        // becomes null.
        delete nav.data();
    }
    const QString cut = QStringLiteral("x").repeated(80);
    // The prefix has 26 characters with its trailing space, so the longest message is 26 + 50 + 3
    // = 79.
    EXPECT_EQ((QStringLiteral("Lỗi khi cập nhật tin tức: ") + cut.left(50) + "...").size(), 26 + 50 + 3);
}

TEST_F(NewsTest, OnTheDayOfTheLastDownloadScriptedDrawsDecide)
{
    backend.on("GET", "/vxgroupnews", Reply::json("[]"));
    // 08:30:15 on the clock's own day, so the day is the same although an hour has passed.
    const qint64 earlierToday = clock->now().addSecs(-3600).toMSecsSinceEpoch();
    const qint64 yesterday = clock->now().addDays(-1).toMSecsSinceEpoch();
    // On the same day 0.7 skips the download and 0.3 makes it, so the bound lies between them.
    // After a change of day even 0.99 downloads.
    const struct {
        qint64 last;
        double draw;
        int downloads;
    } cases[] = {{earlierToday, 0.7, 0}, {earlierToday, 0.3, 1}, {yesterday, 0.99, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.draw);
        prefs().setInt("lastNewsSyncDate", c.last);
        // Otherwise the requests of the earlier rounds would be counted again.
        backend.clearRequests();
        showPanel([d = c.draw] { return d; });
        EXPECT_EQ(backend.requestsTo("/vxgroupnews").size(), c.downloads);
        delete nav.data();
    }

    // Shown again, another tab, or a resize of the window: a new draw each,
    // and a dragged edge is one resize.
    prefs().setInt("lastNewsSyncDate", earlierToday);
    backend.clearRequests();
    // In order: the opening takes 0.9, the dragged edge 0.9, the tab change 0.1 and the last
    // resize 0.2. The first two skip the download and the last two make it.
    auto draws = std::make_shared<QList<double>>(QList<double>{0.9, 0.9, 0.1, 0.2});
    // The list is shared so that the test can see how many draws are left. Once it is empty, 0.9
    // is returned, which starts no download.
    NewsSection *panel = showPanel([draws] { return draws->isEmpty() ? 0.9 : draws->takeFirst(); });
    EXPECT_EQ(backend.requestsTo("/vxgroupnews").size(), 0);
    // Six sizes from 500 to 600 stand for one drag.
    for (int width = 500; width <= 600; width += 20) {
        window().resize(width, 900);
        QCoreApplication::processEvents();
    }
    // The opening left three draws and the whole drag takes one of them, which leaves two.
    ASSERT_TRUE(waitUntil([&] { return draws->size() == 2; }));
    settle(panel);
    // Still two after settling, so no late draw came from the same drag.
    EXPECT_EQ(draws->size(), 2);
    EXPECT_EQ(backend.requestsTo("/vxgroupnews").size(), 0);
    panel->workTabActivated();
    settle(panel);
    EXPECT_EQ(backend.requestsTo("/vxgroupnews").size(), 1);
    window().resize(640, 900);
    ASSERT_TRUE(waitUntil([&] { return draws->isEmpty(); }));
    settle(panel);
    EXPECT_EQ(backend.requestsTo("/vxgroupnews").size(), 2);
}

TEST_F(NewsTest, TwoLikesRaiseTheCountByTwoAndEachClaimsPoints)
{
    backend.on("GET", "/vxgroupnews", Reply::json(list({post("n1", "2024-05-02", 5)})));
    // The points popup closes itself after five seconds: here 2.5 s, long
    // enough to be seen open on a loaded machine.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(2));
    NewsSection *panel = showPanel();
    pressCard(panel, "n1", vx::news::CardPart::Like);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/coingain/.*").size() == 1 && openDialog("coinGainPopup"); }));
    // The local count goes from 5 to 6 in the table without a new download.
    ASSERT_TRUE(waitUntil([&] { return storedPost("n1").value("LikeCount") == 6; }));
    // The fixed clock stands still and the LikeID contains its milliseconds; without this step
    // both likes would have the same id.
    clock->advance(1500);
    // The points popup holds the page beneath it until it has closed itself.
    ASSERT_TRUE(waitUntil([&] { return !openDialog("coinGainPopup"); }));
    pressCard(panel, "n1", vx::news::CardPart::Like);
    ASSERT_TRUE(waitUntil([&] { return storedPost("n1").value("LikeCount") == 7; }));
    // The text is read from the shown posts, so this also waits for the feed to be drawn after the
    // table changed.
    ASSERT_TRUE(waitUntil([&] { return likeShown(panel, "n1") == "🔥  7 Thích"; }));
    EXPECT_TRUE(hasBadge(panel, "n1"));

    const auto likes = backend.requestsTo("/vxgrouplike");
    ASSERT_EQ(likes.size(), 2);
    // The clock was moved before the second like, so the first one lies 1500 ms back.
    const qint64 ms = clock->now().toMSecsSinceEpoch();
    EXPECT_EQ(newsJsonBody(likes[0]).value("LikeID"), QStringLiteral("like_%1_n1_lan").arg(ms - 1500));
    EXPECT_EQ(newsJsonBody(likes[1]).value("LikeID"), QStringLiteral("like_%1_n1_lan").arg(ms));
    EXPECT_EQ(newsJsonBody(likes[1]).value("PhanLoai"), "Like");
    EXPECT_EQ(count("NewsActivity"), 0); // a like reaches the table only by a download

    // The second claim's popup opens once its answer is in, not when it is sent.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/coingain/.*").size() == 2 && openDialog("coinGainPopup"); }));
    const auto claims = backend.requestsTo("/coingain/.*");
    EXPECT_EQ(claims[0].target, "/coingain/lan/");
    EXPECT_EQ(claims[0].body, R"({"currentdate":"2024-05-03","currentpayrate":"normal"})");
    // One vibration for each of the two granted claims.
    EXPECT_EQ(vibration->played.size(), 2);
    EXPECT_EQ(vibration->played[0].durations, (QList<int>{0, 200, 0, 200}));

    QDialog *popup = openDialog("coinGainPopup");
    ASSERT_NE(popup, nullptr);
    QStringList texts;
    for (auto *l : popup->findChildren<QLabel *>())
        texts << l->text();
    // The 2 and the 20 come from the fixture's default answer for claims.
    EXPECT_TRUE(texts.contains("Hôm nay bạn đã hoàn thành 2 công việc"));
    EXPECT_TRUE(texts.contains("20 điểm"));
    popup->grab().save(QStringLiteral(VX_BINARY_DIR "/news_coin_popup.png"));
    // It closes by itself after its five seconds.
    EXPECT_TRUE(waitUntil([&] { return !openDialog("coinGainPopup"); }));
}

TEST_F(NewsTest, OpeningAPostSendsALikeAndTheCommentDialogRefusesABlankText)
{
    // The stored commentCount is 1 although two comments are served below; the dialog's heading
    // and the later count of 2 rest on different sources.
    backend.on("GET", "/vxgroupnews", Reply::json(list({post("n1", "2024-05-02", 2, {{"commentCount", 1}})})));
    // Two comments and a like for the same post: the like must not appear in the list. The second
    // comment has a null user.
    backend.on("GET", "/vxgroupcomment",
               Reply::json(R"([{"likeID":"c1","newsID":"n1","ngay":"2024-05-03","gio":"08:00:00","phanLoai":"Comment",)"
                           R"("noiDung":"Tin hay","nguoiDung":"an"},)"
                           R"({"likeID":"c2","newsID":"n1","ngay":"2024-05-01","gio":"08:30:00","phanLoai":"Comment",)"
                           R"("noiDung":"Cảm ơn","nguoiDung":null},)"
                           R"({"likeID":"l1","newsID":"n1","ngay":"2024-05-03","gio":"09:00:00","phanLoai":"Like"}])"));
    NewsSection *panel = showPanel();
    pressCard(panel, "n1", vx::news::CardPart::Card, QPoint(60, 20));
    QDialog *detail = openDialog("newsDetailDialog");
    ASSERT_NE(detail, nullptr);
    EXPECT_LE(detail->width(), 650);
    // Waiting for the answer gives a wrong local increase the chance to show before the count is
    // checked.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/vxgrouplike").size() == 1 && backend.allAnswered(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(storedPost("n1").value("LikeCount"), 2); // sent on opening: no local increase
    EXPECT_TRUE(backend.requestsTo("/coingain/.*").isEmpty());

    // The comments are filled in after the dialog has opened, so the heading appears later.
    ASSERT_TRUE(waitUntil([&] { return detail->findChild<QLabel *>("commentsHeading"); }));
    EXPECT_EQ(detail->findChild<QLabel *>("commentsHeading")->text(), "Bình luận (2)");
    QStringList ages;
    auto *comments = detail->findChild<vx::news::CommentListView *>("commentList");
    ASSERT_NE(comments, nullptr);
    for (int row = 0; row < comments->model()->rowCount(); ++row)
        ages << comments->model()->index(row, 0).data(vx::news::CommentListView::AgeRole).toString();
    // As tall as its rows, inside the dialog's scrolling body.
    EXPECT_GE(comments->height(), 2 * 50);
    // At 09:30:15 the comment of 08:00 is an hour and a half old and rounds down to 1 hour. The
    // one of 1 May at 08:30 is two days and an hour old, so 2 days.
    EXPECT_EQ(ages, (QStringList{"1 giờ trước", "2 ngày trước"}));
    detail->grab().save(QStringLiteral(VX_BINARY_DIR "/news_detail.png"));

    detail->findChild<QPushButton *>("detailCommentButton")->click();
    QDialog *comment = openDialog("newsCommentDialog");
    ASSERT_NE(comment, nullptr);
    auto *field = comment->findChild<QPlainTextEdit *>("commentField");
    field->setPlainText("   ");
    comment->findChild<QPushButton *>("commentSend")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(nav->lastSnackBarText(), "Bình luận không thể trống");
    // The single request is the like sent on opening; the blank text has added none and the dialog
    // stays open.
    EXPECT_EQ(backend.requestsTo("/vxgrouplike").size(), 1);
    EXPECT_TRUE(comment->isVisible());
    comment->grab().save(QStringLiteral(VX_BINARY_DIR "/news_comment_dialog.png"));

    // "Hủy" keeps the text in the detail dialog's field for the next opening.
    field->setPlainText(" Hay quá ");
    comment->findChild<QPushButton *>("commentCancel")->click();
    detail->findChild<QPushButton *>("detailCommentButton")->click();
    comment = openDialog("newsCommentDialog");
    ASSERT_NE(comment, nullptr);
    // The text comes back with its outer spaces, since it is kept as typed.
    EXPECT_EQ(comment->findChild<QPlainTextEdit *>("commentField")->toPlainText(), " Hay quá ");
    comment->findChild<QPushButton *>("commentSend")->click();
    // A comment that was sent raises the local count from 1 to 2, unlike the like sent on opening.
    ASSERT_TRUE(waitUntil([&] { return storedPost("n1").value("CommentCount") == 2; }));
    EXPECT_TRUE(waitUntil([&] { return !openDialog("newsCommentDialog"); }));
    const auto sent = backend.requestsTo("/vxgrouplike");
    ASSERT_EQ(sent.size(), 2);
    // Spaces matter only for the test on blank text: what is sent is not trimmed. Entry 0 is the
    // like, entry 1 the comment.
    EXPECT_EQ(newsJsonBody(sent[1]).value("NoiDung"), " Hay quá ");
    EXPECT_EQ(newsJsonBody(sent[1]).value("PhanLoai"), "Comment");
    EXPECT_EQ(nav->lastSnackBarText(), "Bình luận đã được gửi");
}

TEST_F(NewsTest, VideosStartAndPauseByTheirVisibleShare)
{
    // With an empty feed the players are those the test asks for, so they can be counted exactly.
    backend.on("GET", "/vxgroupnews", Reply::json("[]"));
    NewsSection *panel = showPanel();
    const QString base = backend.baseUrl() + "/bucket/DocumentApp/";
    for (const char *id : {"v1", "v2", "v3", "v4", "v5"})
        panel->getVideoController(base + id + ".mp4", id);
    ASSERT_EQ(video.output->players.size(), 5);
    // Brings all five to the opened state before any visibility is reported.
    for (auto &p : video.output->players)
        p->finishOpening();
    // Looks the controller up anew on each call. The cast holds because the installed fake output
    // makes the players, and an unknown id gives null.
    auto player = [&](const char *id) {
        return static_cast<FakeMediaPlayer *>(panel->videoControllers().value(id).data());
    };

    // A share of 0.9 starts the player, 0.5 changes nothing, and 0.2 further down pauses it.
    panel->reportVisibility("v1", base + "v1.mp4", 0.9);
    EXPECT_TRUE(player("v1")->isPlaying());
    panel->reportVisibility("v2", base + "v2.mp4", 0.5); // between the bounds: nothing
    EXPECT_FALSE(player("v2")->isPlaying());
    // Started by hand and never reported as visible, so it belongs to no visible area.
    player("v5")->play();
    // With v1 still in the set, v4 is the fourth visible one, and its report pauses v5.
    for (const char *id : {"v2", "v3", "v4"})
        panel->reportVisibility(id, base + id + ".mp4", 0.8);
    // A fourth mostly visible area pauses every player outside the visible set.
    EXPECT_EQ(panel->visibleVideos().size(), 4);
    EXPECT_FALSE(player("v5")->isPlaying());
    EXPECT_TRUE(player("v4")->isPlaying());

    panel->reportVisibility("v1", base + "v1.mp4", 0.2);
    EXPECT_FALSE(player("v1")->isPlaying());
    // Dropping below the lower bound also takes the post out of the set, not just its player to a
    // pause.
    EXPECT_FALSE(panel->visibleVideos().contains("v1"));

    // A post without a player gets one, started only by a later report.
    panel->reportVisibility("v6", base + "v6.mp4", 0.95);
    ASSERT_EQ(video.output->players.size(), 6);
    EXPECT_EQ(video.output->last()->sources, QList<QUrl>{QUrl(base + "v6.mp4")});
    // Making the player and starting it take two reports: this first one only makes it.
    EXPECT_EQ(video.output->last()->playCalls, 0);
    // No player for an address that is not a web address.
    panel->reportVisibility("local", "file:///etc/passwd.mp4", 0.95);
    EXPECT_EQ(video.output->players.size(), 6);
}

TEST_F(NewsTest, TheWarmUpPreparesTheFirstFiveVideosOfTheNewestPostsQuietly)
{
    QList<QJsonObject> posts;
    // The days run from 19 May for v1 down to 13 May for v7, so the order of the numbers is also
    // newest first. The day is padded to two digits to keep the dates valid.
    for (int i = 1; i <= 7; ++i)
        posts << post(QStringLiteral("v%1").arg(i), QStringLiteral("2024-05-%1").arg(20 - i, 2, 10, QChar('0')), 0,
                      {{"hinhAnh", QString(backend.baseUrl() + QStringLiteral("/bucket/DocumentApp/v%1.mp4").arg(i))}});
    posts[1]["hinhAnh"] = "file:///tmp/v2.mp4"; // never played
    // The newest post of all has a picture, so it takes no place among the five videos.
    posts << post("pic", "2024-05-30", 0, {{"hinhAnh", QString(backend.baseUrl() + "/p.png")}});
    backend.on("GET", "/vxgroupnews", Reply::json(list(posts)));
    // Built by hand because showPanel() waits for the warm-up to end, and the warm-up waits for
    // players that only this test can open.
    auto *panel = new NewsSection;
    panel->setSyncDraw([] { return 0.9; });
    nav = new vx::Navigator(panel);
    window().setCentralWidget(nav);
    window().resize(420, 900);
    window().show();
    // Each player opens when asked; the warm-up waits for every one in turn.
    for (int made = 1; made <= 4; ++made) {
        // The next player is made only after the previous one has opened, so they are awaited and
        // opened one at a time.
        ASSERT_TRUE(waitUntil([&] { return video.output->players.size() >= made; })) << made;
        video.output->players[made - 1]->finishOpening();
    }
    ASSERT_TRUE(waitUntil([&] { return !panel->isPreloading() && !panel->isLoading(); }));
    settle(panel);

    // v1, v3, v4, v5 of the first five video posts; v2 is no web address, v6 and v7 come too late.
    EXPECT_EQ(panel->preloadedVideos(), (QStringList{"v1", "v3", "v4", "v5"}));
    // v2 uses up one of the five places without getting a player, which leaves four.
    ASSERT_EQ(video.output->players.size(), 4);
    for (const auto &p : video.output->players) {
        // Played silently once and paused; the ones in view start again by their visibility.
        EXPECT_EQ(p->volumes, (QList<double>{0, 1}));
        EXPECT_GE(p->playCalls, 1);
        EXPECT_GE(p->pauseCalls, 1);
        // None is set to start by itself; the warm-up starts and pauses it explicitly.
        EXPECT_EQ(p->autoPlays, QList<bool>{false});
    }
    // The seven are counted before the limit of five and the check of the address, so v2, v6 and
    // v7 are included.
    EXPECT_TRUE(log.has("Found 7 posts with videos to preload"));
    // A second warm-up warms nothing again.
    run(panel->preloadVideosForLatestPosts());
    // Posts that were already warmed are skipped, and v6 and v7 do not move up.
    EXPECT_EQ(video.output->players.size(), 4);
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/news_panel_videos.png"));
}

TEST_F(NewsTest, APostsVideoHasASeekBarAlongItsBottom)
{
    const QString address = backend.baseUrl() + "/bucket/DocumentApp/v1.mp4";
    backend.on("GET", "/vxgroupnews", Reply::json(list({post("v1", "2024-05-02", 0, {{"hinhAnh", address}})})));
    // Built by hand, as showPanel() would wait for a player that is opened only below.
    auto *panel = new NewsSection;
    panel->setSyncDraw([] { return 0.9; });
    nav = new vx::Navigator(panel);
    window().setCentralWidget(nav);
    window().resize(420, 900);
    window().show();
    // The warm-up makes the post's player and waits for it to open.
    ASSERT_TRUE(waitUntil([&] { return !video.output->players.isEmpty(); }));
    FakeMediaPlayer *player = video.output->last();
    player->finishOpening(QSize(320, 180));
    settle(panel);
    // 3000 of 12000 ms are played and 6000 buffered: a quarter and a half of the bar.
    player->setProgress(3000, 12000, 6000);
    QDialog *detail = panel->openNewsDetail(panel->shownPosts().first());
    ASSERT_TRUE(waitUntil([&] { return detail->isVisible(); }));
    auto *view = detail->findChild<QWidget *>("postVideo");
    auto *bar = detail->findChild<vx::ui::VideoProgressBar *>("videoProgressBar");
    // Both are needed by all that follows, so a missing one ends the test here.
    ASSERT_TRUE(view && bar);
    QCoreApplication::processEvents();
    // Across the whole width, at the very bottom of the video.
    EXPECT_EQ(bar->width(), view->width());
    EXPECT_EQ(bar->geometry().bottom(), view->rect().bottom());
    const QImage shot = view->grab().toImage();
    const int y = shot.height() - 2;
    // One eighth of the width lies inside the played quarter; three eighths lie between a quarter
    // and a half, where the bar is only buffered.
    EXPECT_TRUE(closeTo(shot.pixelColor(view->width() / 8, y), vx::ui::VideoProgressBar::PlayedColour, 8));
    EXPECT_TRUE(closeTo(shot.pixelColor(view->width() * 3 / 8, y), vx::ui::VideoProgressBar::BufferedColour, 8));
    shot.save(QStringLiteral(VX_BINARY_DIR "/news_video_seek_bar.png"));

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_FALSE(player->seeks.isEmpty());
    // The middle of the bar is 6000 ms. One pixel stands for 12000 / width ms, and that plus 1 for
    // rounding is the tolerance.
    EXPECT_NEAR(double(player->seeks.last()), 6000.0, 12000.0 / bar->width() + 1);
}

TEST_F(NewsTest, TheSyncButtonStaysClearOfTheHomeScreensCorner)
{
    backend.on("GET", "/vxgroupnews", Reply::json("[]"));
    // As the Work tab lays it out: the panel in the right 30 % of a wide window.
    auto *page = new QWidget;
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    // Stretch factors 7 and 3 give the panel about 384 of the 1280 pixels.
    row->addWidget(new QWidget, 7);
    auto *panel = new NewsSection;
    panel->setSyncDraw([] { return 0.9; });
    row->addWidget(panel, 3);
    // The page is the navigator's root here, not the panel, so showPanel() does not fit.
    nav = new vx::Navigator(page);
    window().setCentralWidget(nav);
    window().resize(1280, 800);
    window().show();
    settle(panel);
    auto *sync = panel->findChild<QToolButton *>("newsSyncButton");
    ASSERT_NE(sync, nullptr);
    // Mapped to the page, so that button and corner are compared in the same coordinates.
    const QRect button(sync->mapTo(page, QPoint(0, 0)), sync->size());
    // The corner ribbon covers the page's top right 90 × 90.
    const QRect corner(page->width() - 90, 0, 90, 90);
    EXPECT_FALSE(button.intersects(corner)) << button.x() << "," << button.y();
    page->grab().save(QStringLiteral(VX_BINARY_DIR "/news_sync_corner.png"));
}

TEST_F(NewsTest, ADoublePressOfSendPostsTheCommentOnce)
{
    backend.on("GET", "/vxgroupnews", Reply::json(list({post("n1", "2024-05-02", 0)})));
    NewsSection *panel = showPanel([] { return 0.9; });
    // The backend takes its time: the second press lands while the first is sent.
    Reply slow = Reply::json(R"({"status":"ok"})", 201);
    // Long enough for the presses below to arrive before the answer does.
    slow.delayMs = 300;
    backend.on("POST", "/vxgrouplike", slow);
    // The shared string holds the draft between openings; the detail dialog is not involved here,
    // so the test supplies one.
    QDialog *comment = panel->showCommentDialog(panel, panel->shownPosts().first(), std::make_shared<QString>());
    ASSERT_TRUE(waitUntil([&] { return comment->isVisible(); }));
    comment->findChild<QPlainTextEdit *>("commentField")->setPlainText("Tin hay");
    auto *send = comment->findChild<QPushButton *>("commentSend");
    // A double click and another click follow each other without waiting for the answer, so just
    // the first press may send.
    QTest::mouseDClick(send, Qt::LeftButton);
    QTest::mouseClick(send, Qt::LeftButton);
    // Held visibly while the comment is on its way.
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return storedPost("n1").value("CommentCount") == 1; }));
    // A second request would have been answered by then too, and would be counted.
    ASSERT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestsTo("/vxgrouplike").size(), 1);
    EXPECT_EQ(storedPost("n1").value("CommentCount"), 1);
}

TEST_F(NewsTest, TextsFromTheBackendShowAsWritten)
{
    // Read as rich text this would be a large red heading, and the picture would be loaded from a
    // local path. Both are used in several fields of the post and of its comment.
    const QString heading = R"(<h1 style="color:red">Đỏ</h1>)";
    const QString picture = QString(R"(<img src="%1">)").arg(QDir(root()).filePath("x.png"));
    backend.on("GET", "/vxgroupnews",
               Reply::json(list({post("n1", "2024-05-02", 0,
                                      {{"tieuDe", heading}, {"tacGia", picture}, {"baiViet", heading}})})));
    backend.on("GET", "/vxgroupcomment",
               Reply::json(QJsonDocument(QJsonArray{QJsonObject{{"likeID", "c1"}, {"newsID", "n1"},
                                                                {"ngay", "2024-05-03"}, {"gio", "08:00:00"},
                                                                {"phanLoai", "Comment"}, {"noiDung", heading},
                                                                {"nguoiDung", picture}}})
                               .toJson()));
    NewsSection *panel = showPanel([] { return 0.9; });
    QDialog *detail = panel->openNewsDetail(panel->shownPosts().first());
    // The comments must be in the dialog before it is searched and grabbed.
    ASSERT_TRUE(waitUntil([&] { return detail->findChild<QLabel *>("commentsHeading"); }));
    QCoreApplication::processEvents();
    int shown = 0;
    for (QWidget *root : {static_cast<QWidget *>(panel), static_cast<QWidget *>(detail)})
        for (auto *l : root->findChildren<QLabel *>())
            if (l->text() == heading || l->text() == picture) {
                // text() returns the markup whatever the format is, so the format itself has to be
                // checked. The counter guards against a loop that found no label.
                ++shown;
                EXPECT_EQ(l->textFormat(), Qt::PlainText) << l->text().toStdString();
            }
    EXPECT_GE(shown, 2); // the dialog's title and text
    // The cards and the comments are painted as plain text: no red heading
    // anywhere, in the feed or in the dialog.
    for (QWidget *shownPart : {static_cast<QWidget *>(panel), static_cast<QWidget *>(detail)}) {
        const QImage shot = shownPart->grab().toImage();
        int red = 0;
        // Every second pixel in both directions is enough, as the strokes of a heading are wider
        // than that.
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison adds 1 for a strongly red pixel; pure red, 255, 0, 0, is well
                // within the bounds.
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        EXPECT_EQ(red, 0) << shownPart->objectName().toStdString();
        shot.save(QString(VX_BINARY_DIR "/") + shownPart->objectName() + "_markup.png");
    }
}

TEST_F(NewsTest, TheFeedKeepsItsPlaceWhenItIsDrawnAgain)
{
    QList<QJsonObject> posts;
    // The same date throughout, and likes of 0, 1 and 2 in turn: n8 starts with 8 % 3 = 2.
    for (int i = 0; i < 40; ++i)
        posts << post(QStringLiteral("n%1").arg(i), "2024-05-01", i % 3);
    backend.on("GET", "/vxgroupnews", Reply::json(list(posts)));
    NewsSection *panel = showPanel([] { return 0.9; });
    QScrollBar *bar = panel->feedView()->verticalScrollBar();
    // The range must reach well past 2500, otherwise the value would be cut to the maximum and the
    // test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 3000; }));
    // The press below goes to the viewport, so n8 has to be in view at this offset.
    bar->setValue(2500);

    // A like redraws the same posts; a download brings a new one on top.
    pressCard(panel, "n8", vx::news::CardPart::Like);
    ASSERT_TRUE(waitUntil([&] { return likeShown(panel, "n8") == "★  3 Thích"; }));
    // The count has gone from 2 to 3 and the feed has been drawn, yet the offset is the same.
    EXPECT_EQ(bar->value(), 2500);
    posts.prepend(post("new", "2024-05-03", 0));
    backend.on("GET", "/vxgroupnews", Reply::json(list(posts)));
    // Called directly, so the download does not depend on the scripted draw of 0.9.
    run(panel->syncNews());
    settle(panel);
    ASSERT_EQ(shownIds(panel).first(), "new");
    // The offset itself is kept, not the post at the top of the view. The wait allows for a value
    // that is restored after the new layout.
    EXPECT_TRUE(waitUntil([&] { return bar->value() == 2500; })) << bar->value();
}
