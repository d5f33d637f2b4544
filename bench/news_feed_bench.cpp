// The news download's storing step: 5,000 posts read from the reply and
// written in one transaction, each under its own savepoint with its
// insert-or-update decision, against the same rows inserted by one prepared
// statement in one transaction. Best of several runs and the ratio.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_wait.h"
#include "data/db_helper.h"
#include "data/sqlite.h"
#include "news/news_store.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "bench_home.h"

using vx::data::DBHelper;

namespace {

constexpr int NewsBenchPosts = 5000;

// Depends on i alone, so the JSON reply and the bare rows, made by separate calls, hold the same
// posts.
QJsonObject benchPost(int i)
{
    const QString id = QStringLiteral("news-%1").arg(i, 5, 10, QChar('0'));
    // Days run from 1 to 28, so each date exists in any month: post 27 gets 2024-04-28. Every
    // fourth post, from 0 on, has an .mp4 instead of a .jpg, which makes 1,250 of the 5,000. The
    // logo is null in all of them.
    return {{"newsID", id},
            {"tieuDe", QStringLiteral("Tin số %1 của tập đoàn").arg(i)},
            {"socialURL", QStringLiteral("https://social.example/p/%1").arg(i)},
            {"hinhAnh", i % 4 ? QJsonValue(QStringLiteral("https://cdn.example/%1.jpg").arg(i))
                              : QJsonValue(QStringLiteral("https://cdn.example/%1.mp4").arg(i))},
            {"baiViet", QStringLiteral("Nội dung bài viết số %1, đủ dài để giống một bài thật.").arg(i)},
            {"ngay", QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'))},
            {"logo", QJsonValue()},
            {"tomTat", QStringLiteral("Tóm tắt %1").arg(i)},
            {"tacGia", QStringLiteral("VX Group")},
            {"likeCount", i % 9},
            {"commentCount", i % 4}};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    vx::bench::BenchHome home;
    using namespace vx::platform;
    vx::sqlite::Database *db = nullptr;
    // The lambda reaches `db` by reference. That holds because waitFor() finishes within this
    // statement, while the temporary lambda is still alive.
    vx::bench::waitFor([&]() -> QCoro::Task<> { db = co_await DBHelper::instance().database(); }());

    QJsonArray array;
    for (int i = 0; i < NewsBenchPosts; ++i)
        array.append(benchPost(i));
    // Made once, before any timer starts, so the download figure includes parsing the reply but
    // not writing it.
    const QByteArray body = QJsonDocument(array).toJson(QJsonDocument::Compact);

    // The bare form: the same rows, already made, one prepared insert.
    QList<QVariantList> rows;
    for (int i = 0; i < NewsBenchPosts; ++i) {
        const QJsonObject p = benchPost(i);
        // Values are bound by position, so the order of these keys has to match the column list of
        // the INSERT below.
        QVariantList row;
        for (const char *key : {"newsID", "tieuDe", "socialURL", "hinhAnh", "baiViet", "ngay", "logo", "tomTat",
                                "tacGia", "likeCount", "commentCount"})
            row << p.value(QLatin1String(key)).toVariant();
        rows << row;
    }

    constexpr int Runs = 5;
    double download = 1e18, bare = 1e18, redownload = 1e18;
    for (int r = 0; r < Runs; ++r) {
        // Emptied outside the timed span, so each post of the first reply is new.
        db->exec("DELETE FROM News");
        QElapsedTimer t;
        t.start();
        const auto counts = vx::news::storeNewsReply(body);
        download = std::min(download, t.nsecsElapsed() / 1e6);
        // Checked after the time is taken. If the reply could not be stored, or fewer than all
        // posts were added, the figure would measure something else, so the program stops with 1.
        if (!counts || counts->added != NewsBenchPosts) {
            std::fprintf(stderr, "unexpected counts\n");
            return 1;
        }
        // The same reply again: every post is an update.
        t.restart();
        vx::news::storeNewsReply(body);
        redownload = std::min(redownload, t.nsecsElapsed() / 1e6);

        // The bare insert also starts from an empty table, as the first download did.
        db->exec("DELETE FROM News");
        t.restart();
        {
            // The commit is inside the timed span, as the cost of writing to disk belongs to both
            // forms.
            vx::sqlite::Transaction tx(*db);
            const auto insert = db->cached(
                "INSERT INTO News (NewsID, TieuDe, SocialURL, HinhAnh, BaiViet, Ngay, Logo, TomTat, TacGia, "
                "LikeCount, CommentCount) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const QVariantList &row : std::as_const(rows)) {
                // SQLite refuses new bindings on a statement that has been stepped and not reset,
                // so the reset comes before each bind.
                insert->reset();
                insert->bindAll(row);
                insert->run();
            }
            // Leaves the cached statement at rest before the commit and ready for the next run.
            insert->reset();
            tx.commit();
        }
        bare = std::min(bare, t.nsecsElapsed() / 1e6);
    }
    std::printf("news download of %d posts (read, savepoint each, insert): %.1f ms\n", NewsBenchPosts, download);
    std::printf("bare insert of the same rows in one transaction:          %.1f ms\n", bare);
    // With 90 ms for the download and 30 ms for the bare insert this prints 3.00, just within the
    // aim.
    std::printf("ratio: %.2f (aim <= 3)\n", download / bare);
    std::printf("the same reply again (every post an update):              %.1f ms\n", redownload);
    return 0;
}
