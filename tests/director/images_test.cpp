/*
 * Tests the director screen's photos and statistic dialogs, from the plain rules up to painted
 * rows and clicks. The first tests call functions that check dates, build the query, group records
 * and prepare photo requests; the fixture tests seed taskhistory, open a screen and follow the
 * photos through loading, keeping, painting, saving and the hand-over to the assistant. A test
 * backend serves the photos and a fake share sheet records what was shared. Clock, loader time
 * limit and photo cache belong to the whole process, so the fixture resets them around each test.
 * Much work ends in the event loop: a test has to wait for a condition or process events before it
 * reads sizes, rows or messages.
 */
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <thread>

#include "core/clock.h"
#include "core/export_folder.h"
#include "director/director_test_support.h"
#include "news/floating_draggable_icon.h"
#include "platform/registry.h"
#include "projects/director/director_filter_block.h"
#include "projects/director/director_images.h"
#include "projects/director/director_photo_strip.h"
#include "projects/card_list.h"
#include "projects/director/director_stat_details.h"
#include "projects/director/projectdirector.h"
#include "support/child_run.h"
#include "support/double_click.h"
#include "support/window_input.h"
#include "support/fake_share_sheet.h"
#include "ui/barrier_dialog.h"
#include "ui/elided_label.h"
#include "ui/image_loader.h"

using namespace vx::test;
using vx::director::DirectorStatDialog;

namespace {

// The mark with its variation selector U+FE0F, the form that counts as no issue.
const QString DirectorTestOk = QString::fromUtf16(u"\u2714\uFE0F");

// Encodes a small 8 x 6 image in memory, so that the loader gets a PNG it can really decode. The
// buffer writes straight into bytes.
QByteArray directorTestPng()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fixture with a web host setting, a fake share sheet and helpers to seed and read reports. The
// web host matters to many tests: photos on it are left out of the recent images and get their own
// request headers.
class DirectorImagesTest : public DirectorTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because settings() and the navigator used here come with it.
        DirectorTest::SetUp();
        settings(QJsonObject { { "web_host_url", "https://anh.example.vn" },
            { "web_host_display_name", "Kho ảnh VX" } });
        // The registry and the fixture hold the same object, so what the screen shares can be read
        // from share afterwards.
        vx::platform::Registry::instance().add(vx::platform::channel::Share, share);
        // The cache outlives a test; a photo left in it could be shown without the request that a
        // later test counts.
        vx::ui::ImageLoader::clearCache();
    }
    // Runs even when an ASSERT has ended the test early, so a fixed clock or a short time limit
    // cannot leak into the next test.
    void TearDown() override
    {
        vx::Clock::setCurrent(nullptr);
        vx::ui::ImageLoader::setTimeout(std::chrono::seconds(30));
        DirectorTest::TearDown();
    }
    // Adds one report. TaskID, hour, result and place are fixed, so each row is an issue at 08:00
    // in "Sảnh". A null QVariant is bound as NULL. The arguments come in the order tests vary
    // them, photo second, while args follows the placeholders, where the photo is fifth.
    void insert(const QVariant &uid, const QVariant &photo, const QVariant &department = "A",
        const QVariant &day = "2024-05-01T00:00:00.000", const QVariant &user = "u1",
        const QVariant &topic = "Vệ sinh")
    {
        const QVariantList args { uid, day, department, topic, photo, user };
        db().execute(QStringLiteral("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, KetQua,"
                                    " BoPhan, PhanLoai, HinhAnh, NguoiDung, ViTri)"
                                    " VALUES (?, 'T', ?, '08:00', '❌', ?, ?, ?, ?, 'Sảnh')"),
            args);
    }
    QStringList uids(const QList<QVariantMap> &records)
    {
        QStringList out;
        for (const QVariantMap &r : records)
            out << r.value("UID").toString();
        return out;
    }
    // The last message shown, not the one showing at the moment; read it before the next step
    // replaces it.
    QString snack() { return nav->lastSnackBarText(); }
    // Names of the .jpg files in the export folder that start with prefix. An empty prefix lists
    // both kinds of copy, the saved ones and those for the assistant.
    QStringList downloads(const QString &prefix)
    {
        return QDir(vx::exports::folder()).entryList({ prefix + "*.jpg" }, QDir::Files);
    }

    std::shared_ptr<FakeShareSheet> share = std::make_shared<FakeShareSheet>();
};

TEST(DirectorImageRules, ValidDatesAndTheYesterdayRule)
{
    // The check looks at shape and ranges and not at the calendar: 2024-02-31 passes, month 13
    // does not. The parts need their full width and dashes, a time may follow, and a number is
    // refused even if its digits look like a date.
    const struct {
        QVariant value;
        bool valid;
    } cases[] = { { "2024-05-01", true }, { "2024-05-01T00:00:00.000", true },
        { "2024-02-31", true }, { "2100-12-31", true }, { "2024-13-01", false },
        { "1999-12-31", false }, { "2024/05/01", false }, { "05-01", false }, { "2024-5-1", false },
        { "2024-05-0x", false }, { QVariant(20240501), false }, { QVariant(), false } };
    for (const auto &c : cases)
        EXPECT_EQ(vx::director::isValidDate(c.value), c.valid) << c.value.toString().toStdString();

    // Half an hour into 8 March, so the replacement for a date that fails the check is the day
    // before, 2024-03-07.
    const QDateTime now(QDate(2024, 3, 8), QTime(0, 30));
    QList<QVariantMap> rows;
    for (const auto &c : cases)
        rows << QVariantMap { { "Ngay", c.value } };
    rows << QVariantMap {}; // no Ngay at all
    const auto records = vx::director::imageRecords(rows, now);
    // No record is dropped for a bad date; it only gets another one.
    ASSERT_EQ(records.size(), rows.size());
    for (int i = 0; i < records.size(); ++i) {
        // The last record lies one past the end of cases, so the index test has to come before
        // cases[i] is read.
        const bool kept = i < int(std::size(cases)) && cases[i].valid;
        EXPECT_EQ(records[i].value("Ngay"), kept ? cases[i].value : QVariant("2024-03-07")) << i;
    }
}

TEST(DirectorImageRules, QueryParametersFollowTheFilters)
{
    const QString base = "SELECT * FROM taskhistory WHERE HinhAnh IS NOT NULL AND HinhAnh != ''"
                         " AND HinhAnh NOT LIKE ?";
    // "Tất cả" adds no condition. The host goes in as a bound LIKE pattern with % on both sides,
    // which catches it anywhere in the address.
    auto q = vx::director::recentImagesQuery("anh.example.vn", "Tất cả", "Tất cả");
    EXPECT_EQ(q.sql, base + " LIMIT 300");
    EXPECT_EQ(q.args, (QVariantList { "%anh.example.vn%" }));
    q = vx::director::recentImagesQuery("anh.example.vn", "Kho A", "Tất cả");
    EXPECT_EQ(q.sql, base + " AND BoPhan = ? LIMIT 300");
    EXPECT_EQ(q.args, (QVariantList { "%anh.example.vn%", "Kho A" }));
    // Department comes before topic both in the text and in the arguments; since the placeholders
    // are positional, the two orders must change together.
    q = vx::director::recentImagesQuery("anh.example.vn", "Kho A", "Vệ sinh");
    EXPECT_EQ(q.sql, base + " AND BoPhan = ? AND PhanLoai = ? LIMIT 300");
    EXPECT_EQ(q.args, (QVariantList { "%anh.example.vn%", "Kho A", "Vệ sinh" }));
}

TEST(DirectorImageRules, GroupsDescendByKeyWithSectionsPerUser)
{
    auto rec = [](const char *dept, const char *day, const char *user) {
        return QVariantMap { { "BoPhan", dept }, { "Ngay", day }, { "NguoiDung", user } };
    };
    // B has two days and, on the later one, two users. The last record has neither department nor
    // user, which brings in the "Unknown" fallbacks.
    const QList<QVariantMap> records { rec("A", "2024-05-01T00:00:00.000", "u1"),
        rec("B", "2024-05-01", "u1"), rec("B", "2024-05-02", "x"), rec("B", "2024-05-02", "x"),
        rec("B", "2024-05-02", "x"), rec("B", "2024-05-02", "y"),
        rec("Kho - Bắc", "2024-05-01", "z"), QVariantMap { { "Ngay", "2024-05-01" } } };
    const auto groups = vx::director::groupImages(records);
    QStringList keys;
    for (const auto &g : groups)
        keys << g.key;
    // A key is department, " - " and the stored day, and the groups run down by key as text:
    // Unknown, Kho, B, A. Within B the later day therefore comes first.
    EXPECT_EQ(keys,
        (QStringList { "Unknown - 2024-05-01", "Kho - Bắc - 2024-05-01", "B - 2024-05-02",
            "B - 2024-05-01", "A - 2024-05-01T00:00:00.000" }));
    // The heading parts are the pieces of the key between its " - " separators, so "Kho - Bắc -
    // 2024-05-01" gives "Kho" and "Bắc".
    EXPECT_EQ(groups[1].department, "Kho");
    EXPECT_EQ(groups[1].date, "Bắc");
    // The key keeps the time of day, the shown date does not.
    EXPECT_EQ(groups[4].date, "2024-05-01");
    // Sections follow the order in which users first appear in the group: x with three photos,
    // then y with one.
    ASSERT_EQ(groups[2].sections.size(), 2);
    EXPECT_EQ(groups[2].sections[0].user, "x");
    EXPECT_EQ(groups[2].sections[0].records.size(), 3);
    EXPECT_EQ(groups[2].sections[1].user, "y");
    EXPECT_EQ(groups[0].sections[0].user, "Unknown");
}

TEST(DirectorImageRules, PhotoRequestForWebHostAddresses)
{
    // The bare host name, the address sent as Referer, and the display name.
    const vx::director::WebHost host { "anh.example.vn", "https://anh.example.vn/", "Kho ảnh" };
    const QByteArray agent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, "
                             "like Gecko) Chrome/91.0.4472.124 Safari/537.36";
    const struct {
        const char *in, *out;
        bool web;
    } cases[] = { { "  http://other.vn/a.jpg \n", "http://other.vn/a.jpg", false },
        { "anh.example.vn/p/1.jpg  ", "https://anh.example.vn/p/1.jpg", true },
        { "http://anh.example.vn/p/1.jpg", "http://anh.example.vn/p/1.jpg", true },
        { "HTTP://anh.example.vn/x", "https://HTTP://anh.example.vn/x", true },
        { "https://ANH.EXAMPLE.VN/x", "https://ANH.EXAMPLE.VN/x", false } };
    for (const auto &c : cases) {
        const auto r = vx::director::photoRequestFor(c.in, host);
        EXPECT_EQ(r.address, c.out) << c.in;
        EXPECT_EQ(r.onWebHost, c.web) << c.in;
        // Referer and the browser's User-Agent go to the web host alone; other sites get no extra
        // headers.
        if (c.web)
            EXPECT_EQ(r.headers,
                (vx::ui::ImageLoader::Headers {
                    { "Referer", "https://anh.example.vn/" }, { "User-Agent", agent } }))
                << c.in;
        else
            EXPECT_TRUE(r.headers.isEmpty()) << c.in;
    }
}

TEST_F(DirectorImagesTest, QueryLeavesOutMissingAndWebHostPhotosAndHoldsThreeHundred)
{
    // Four rows that must not come back: NULL, empty, and two on the web host. The match in the
    // database ignores case, so the address with capitals is left out as well.
    insert("n", QVariant());
    insert("e", "");
    insert("w1", "https://anh.example.vn/1.jpg");
    insert("w2", "https://ANH.Example.VN/2.jpg");
    // Zero-padded codes keep r000 to r349 easy to compare. Even rows belong to A and odd ones to
    // B, and r005 gets a day that fails the date check.
    for (int i = 0; i < 350; ++i)
        insert(QString("r%1").arg(i, 3, 10, QChar('0')), "http://127.0.0.1:1/p.jpg",
            i % 2 ? "B" : "A", i == 5 ? QVariant("05-01") : QVariant("2024-05-01"));
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadRecentImages());
    const auto images = screen->recentImages();
    // 350 rows qualify and the limit keeps the first 300, so r299 is the last.
    ASSERT_EQ(images.size(), 300);
    EXPECT_EQ(images.first().value("UID"), "r000");
    EXPECT_EQ(images.last().value("UID"), "r299");
    // The unreadable day was replaced by yesterday in the loaded record.
    EXPECT_EQ(images[5].value("Ngay"),
        vx::Clock::current().now().addDays(-1).date().toString("yyyy-MM-dd"));
    EXPECT_FALSE(screen->needsImageReload());
    // The table keeps what was stored.
    EXPECT_EQ(column("SELECT Ngay FROM taskhistory WHERE UID = 'r005'"), QStringList { "05-01" });

    screen->setSelectedBoPhan("B");
    // The filter is part of the query and is applied before the limit: all 175 rows of B come
    // back. Filtering the 300 loaded rows would give 150.
    ASSERT_TRUE(waitUntil(
        [&] { return !screen->isLoadingImages() && screen->recentImages().size() == 175; }));
    EXPECT_EQ(screen->recentImages().first().value("UID"), "r001");
}

TEST_F(DirectorImagesTest, KeptListReusedUnderFiveWholeMinutesAndKeptOnFailure)
{
    // The clock moves only by advance(), so the age of the kept list is exact to the second.
    auto clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
    vx::Clock::setCurrent(clock);
    insert("a", "http://127.0.0.1:1/a.jpg");
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadRecentImages());
    ASSERT_EQ(uids(screen->recentImages()), QStringList { "a" });

    insert("b", "http://127.0.0.1:1/b.jpg");
    // 4 min 59 s is 299 s, still under five minutes: the kept list is used again and "b" stays
    // unseen.
    clock->advance((4 * 60 + 59) * 1000);
    await(screen->loadRecentImages());
    EXPECT_EQ(uids(screen->recentImages()), QStringList { "a" });
    // One second more makes 300 s, and at that age the table is read again.
    clock->advance(1000);
    await(screen->loadRecentImages());
    EXPECT_EQ(uids(screen->recentImages()), (QStringList { "a", "b" }));

    db().execute("ALTER TABLE taskhistory RENAME TO taskhistory_kept");
    // With the table renamed the query has to fail. The filter change starts the load although the
    // kept list is fresh.
    screen->setSelectedPhanLoai("Vệ sinh");
    const bool ended = waitUntil([&] { return !screen->isLoadingImages(); });
    // The name is put back before the ASSERT, which would otherwise leave the test with the table
    // still renamed.
    db().execute("ALTER TABLE taskhistory_kept RENAME TO taskhistory");
    ASSERT_TRUE(ended);
    // A failed load empties neither the shown nor the kept list, but it leaves the reload flag
    // set.
    EXPECT_EQ(uids(screen->recentImages()), (QStringList { "a", "b" }));
    EXPECT_EQ(uids(screen->cachedImages()), (QStringList { "a", "b" }));
    EXPECT_TRUE(screen->needsImageReload());
}

TEST_F(DirectorImagesTest, GridShowsGroupsOrTheEmptyText)
{
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadRecentImages());
    // The empty text is a label inside the grid, found by its object name.
    auto *empty = screen->imagesTab()->grid()->findChild<QLabel *>("recentImagesEmpty");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "Không có hình ảnh nào");

    // The photos come from the test backend, which is not the configured web host, so the query
    // lets them through.
    backend.on("GET", "/p.png", Reply { 200, directorTestPng(), "image/png" });
    const QString photo = backend.baseUrl() + "/p.png";
    insert("a1", photo, "A", "2024-05-01", "an");
    insert("b1", photo, "B", "2024-05-01", "bao");
    insert("b2", photo, "B", "2024-05-01", "bao");
    insert("b3", photo, "B", "2024-05-01", "chi");
    screen->setSelectedPhanLoai("Vệ sinh");
    // Both conditions are needed: the right number of rows, and no load still running that could
    // rebuild the grid.
    ASSERT_TRUE(waitUntil(
        [&] { return screen->recentImages().size() == 4 && !screen->isLoadingImages(); }));
    QWidget *grid = screen->imagesTab()->grid();
    QStringList departments, counts;
    for (auto *l : grid->findChildren<QLabel *>("imageGroupDepartment"))
        departments << l->text();
    for (auto *l : grid->findChildren<QLabel *>("imageUserCount"))
        counts << l->text();
    // Groups run down by key, so B stands before A. Within B, "bao" has two photos and "chi" one,
    // then follows "an" in A.
    EXPECT_EQ(departments, (QStringList { "B", "A" }));
    EXPECT_EQ(counts, (QStringList { "2 ảnh", "1 ảnh", "1 ảnh" }));
    using vx::director::PhotoStripView;
    // The strips are looked up afresh on each call, because a reload rebuilds the photo area and
    // older pointers would dangle.
    const auto strips = [&] { return screen->imagesTab()->grid()->findChildren<PhotoStripView *>("imageStrip"); };
    QStringList places;
    for (PhotoStripView *strip : strips())
        for (int r = 0; r < strip->photos()->rowCount(); ++r) {
            // Every record must have a row in some strip, and every row a place for its save
            // button, whether painted yet or not.
            places << strip->photos()->photo(r).record.value("UID").toString();
            EXPECT_FALSE(strip->areaRect(r, PhotoStripView::SaveArea).isEmpty());
        }
    EXPECT_EQ(places.size(), 4);

    // Shown, the screen's opening loads run and the photo area is rebuilt.
    window().show();
    screen->tabBar()->setCurrentIndex(0);
    // Does more than count: on each call it scrolls strips with missing requests into view and
    // repaints them. waitUntil() calls it again and again, which drives the fetching until all
    // four photos are there.
    const auto loadedPhotos = [&] {
        int loaded = 0;
        // Photos are fetched as their cards are painted: bring each strip into view.
        for (PhotoStripView *strip : strips()) {
            if (strip->photos()->requested() < strip->photos()->rowCount()) {
                screen->imagesTab()->ensureWidgetVisible(strip);
                strip->viewport()->repaint();
            }
            loaded += strip->photos()->loaded();
        }
        return loaded;
    };
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoadingImages() && loadedPhotos() == 4; }));
    QCoreApplication::processEvents(); // the filled photos' relayout
    window().grab().save(QDir::temp().filePath("director_images_tab.png"));

    // A long strip builds its cards as they scroll into view.
    for (int i = 0; i < 30; ++i)
        insert(QString("c%1").arg(i), photo, "C", "2024-05-03", "dung");
    screen->setSelectedBoPhan("C");
    ASSERT_TRUE(waitUntil(
        [&] { return screen->recentImages().size() == 30 && !screen->isLoadingImages(); }));
    QCoreApplication::processEvents();
    // A guarded pointer, since another rebuild of the photo area would delete the strip.
    QPointer<PhotoStripView> strip = screen->imagesTab()->grid()->findChild<PhotoStripView *>("imageStrip");
    ASSERT_TRUE(strip);
    // Only the painted cards ask for their photos.
    screen->imagesTab()->ensureWidgetVisible(strip);
    // repaint() paints at once, so the requests of the visible cards are counted before the next
    // line reads them.
    strip->viewport()->repaint();
    const auto asked = [&] { return strip->photos()->requested(); };
    EXPECT_GT(asked(), 0);
    // Some photos, but well short of the strip's 30.
    EXPECT_LT(asked(), 20);
    EXPECT_EQ(strip->photos()->rowCount(), 30);
    // Scrolled along page by page, every card has asked once.
    QScrollBar *bar = strip->horizontalScrollBar();
    // The scroll bar stops at its maximum by itself. The limit of 40 pages ends the loop if some
    // card does not ask for its photo; the check after it then fails.
    for (int i = 0; i < 40 && asked() < 30; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        QCoreApplication::processEvents();
        strip->viewport()->repaint();
    }
    EXPECT_EQ(asked(), 30);
}

TEST_F(DirectorImagesTest, WebHostPhotoFailsWithTheHostNameAndFileAddressIsRefused)
{
    // Replaces the fixture's web host by a local port where no server is expected, so the request
    // to it fails.
    settings(QJsonObject {
        { "web_host_url", "https://127.0.0.1:1" }, { "web_host_display_name", "Kho ảnh VX" } });
    QWidget parent;
    // The address has no scheme but contains the host, so it is requested as a web host photo. The
    // other one is a file address, which must not be read.
    auto *web = vx::director::buildNetworkImage("127.0.0.1:1/none.jpg", 50, &parent);
    auto *file = vx::director::buildNetworkImage("file:///etc/hostname", 50, &parent);
    // The 40 s allowed here are longer than the loader's own limit of 30 s, so even a request that
    // hangs ends in the Failed state first.
    ASSERT_TRUE(waitUntil(
        [&] {
            return web->state() == vx::ui::NetworkImage::State::Failed
                && file->state() == vx::ui::NetworkImage::State::Failed;
        },
        40000));
    // A failed web host photo names the host by its display name; the refused address shows no
    // text.
    EXPECT_EQ(web->text(), "Không thể tải ảnh từ Kho ảnh VX");
    EXPECT_EQ(file->text(), "");
}

TEST_F(DirectorImagesTest, SaveFailsOn404AndOnALocalAddress)
{
    // The server answers, but with an error status: its body must not be saved as a photo.
    backend.on("GET", "/missing.jpg", Reply::text("no", 404));
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->saveImageToDevice(backend.baseUrl() + "/missing.jpg"));
    EXPECT_EQ(snack(), "Lỗi: Không thể lưu ảnh. Exception: Không thể tải ảnh");
    // A failed save leaves neither a file nor a share behind.
    EXPECT_TRUE(downloads("lumora_image_").isEmpty());
    EXPECT_TRUE(share->shares.isEmpty());

    // A local address ends with the same message as the 404, and nothing is copied from the disk.
    await(screen->saveImageToDevice("file:///etc/hostname"));
    EXPECT_EQ(snack(), "Lỗi: Không thể lưu ảnh. Exception: Không thể tải ảnh");
    await(screen->downloadAndProcessImageWithAI("data:image/png;base64,AAAA"));
    // The hand-over to the assistant has its own failure text.
    EXPECT_EQ(snack(), "Lỗi: Không thể xử lý ảnh. Exception: Failed to download image");
    EXPECT_TRUE(share->shares.isEmpty());
    // The empty prefix covers the assistant's copies too, so none of the three failures has left a
    // file.
    EXPECT_TRUE(downloads("").isEmpty());

    // A photo that never comes ends at the loader's time limit.
    vx::ui::ImageLoader::setTimeout(std::chrono::milliseconds(300));
    // The reply is held back for 3000 ms, ten times the limit of 300 ms set above.
    backend.on("GET", "/slow.jpg", Reply { 200, "LATE", "image/jpeg", {}, 3000 });
    QElapsedTimer waited;
    waited.start();
    await(screen->saveImageToDevice(backend.baseUrl() + "/slow.jpg"));
    vx::ui::ImageLoader::setTimeout(std::chrono::seconds(30));
    // Ending before 2500 ms shows that the time limit stopped the wait and not the late reply.
    EXPECT_LT(waited.elapsed(), 2500);
    // Only the start is compared; the rest comes from the error that ended the download.
    EXPECT_TRUE(snack().startsWith("Lỗi: Không thể lưu ảnh. ")) << snack().toStdString();
    EXPECT_TRUE(share->shares.isEmpty());

    backend.on("GET", "/gone.jpg", Reply::text("no", 500));
    await(screen->downloadAndProcessImageWithAI(backend.baseUrl() + "/gone.jpg"));
    EXPECT_EQ(snack(), "Lỗi: Không thể xử lý ảnh. Exception: Failed to download image");
    // The chat must stay closed when there is no photo to hand over.
    EXPECT_FALSE(screen->assistantIcon()->isChatOpen());
}

TEST_F(DirectorImagesTest, SaveSharesTheCopyAndTellsSuccessAfterTheSheetCloses)
{
    backend.on("GET", "/p.jpg", Reply { 200, "JPEGBYTES", "image/jpeg" });
    auto *screen = open<ProjectDirectorScreen>(false);
    QString during;
    // Runs while the share sheet is open. The message seen at that point must still be the
    // progress text, since success is told after the sheet has closed.
    share->onShare = [&] { during = snack(); };
    await(screen->saveImageToDevice(backend.baseUrl() + "/p.jpg"));
    EXPECT_EQ(during, "Đang tải ảnh...");
    ASSERT_EQ(share->shares.size(), 1);
    EXPECT_EQ(share->shares[0].text, "Hình ảnh từ Lumora");
    ASSERT_EQ(share->shares[0].files.size(), 1);
    // The shared file is the copy in the export folder; its name carries a run of digits after the
    // prefix.
    const QString path = share->shares[0].files[0];
    EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(vx::exports::folder()).absolutePath());
    EXPECT_TRUE(
        QFileInfo(path).fileName().contains(QRegularExpression("^lumora_image_\\d+\\.jpg$")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes are stored as they came. They are no real JPEG, so decoding and encoding them
    // again on the way would not work.
    EXPECT_EQ(f.readAll(), "JPEGBYTES");
    EXPECT_EQ(snack(),
        "Đã tải ảnh thành công. Bạn có thể lưu ảnh này vào thiết bị qua tùy chọn chia sẻ.");
    const auto requests = backend.requests();
    ASSERT_FALSE(requests.isEmpty());
    // The photo is not on the web host, so its Referer must not be sent.
    EXPECT_FALSE(requests.last().hasHeader("Referer"));
}

TEST_F(DirectorImagesTest, AssistantHandOverWithAndWithoutTheIcon)
{
    backend.on("GET", "/p.jpg", Reply { 200, "JPEGBYTES", "image/jpeg" });
    auto *screen = open<ProjectDirectorScreen>(false);
    FloatingDraggableIcon *icon = screen->assistantIcon();
    QElapsedTimer clock;
    // -1 means that the signal has not come yet; 0 would be a valid time.
    qint64 openedAt = -1, analysedAt = -1;
    QString analysed;
    QObject::connect(icon, &FloatingDraggableIcon::chatOpened, [&] {
        // Keeps the first opening only, so that a later one cannot shorten the measured gap.
        if (openedAt < 0)
            openedAt = clock.elapsed();
    });
    QObject::connect(
        icon, &FloatingDraggableIcon::imageAnalysisRequested, [&](const QString &path) {
            analysedAt = clock.elapsed();
            analysed = path;
        });
    // Started after both connections and just before the call; elapsed() has no meaning before
    // start().
    clock.start();
    await(screen->downloadAndProcessImageWithAI(backend.baseUrl() + "/p.jpg"));
    ASSERT_GE(openedAt, 0);
    // The analysis request follows the opening of the chat after a delay, so it may come after the
    // awaited call has ended. The bound of 285 ms below is 300 ms less 5 %.
    ASSERT_TRUE(waitUntil([&] { return analysedAt >= 0; }));
    // Qt coarse timers may fire up to 5 % early.
    EXPECT_GE(analysedAt - openedAt, 285);
    EXPECT_TRUE(
        QFileInfo(analysed).fileName().contains(QRegularExpression("^temp_img_\\d+\\.jpg$")));
    EXPECT_TRUE(QFile::exists(analysed));

    // Deleting the icon also clears global(), which gives the case without an assistant.
    delete icon;
    ASSERT_EQ(FloatingDraggableIcon::global(), nullptr);
    // The first copy is removed so that the file found after the second call must come from that
    // call.
    QFile::remove(analysed);
    await(screen->downloadAndProcessImageWithAI(backend.baseUrl() + "/p.jpg"));
    // Without the icon the photo is still downloaded; what fails is the hand-over, and the message
    // says so.
    EXPECT_FALSE(downloads("temp_img_").isEmpty());
    EXPECT_EQ(snack(), "Không thể kết nối với AI. Vui lòng thử lại sau.");
}

TEST_F(DirectorImagesTest, StatDetailsRowsFallbacksAndDepartmentPick)
{
    const auto rec = [](QVariantMap m) { return m; };
    // B has two issues, one with a solution of blanks and one with a real solution and a photo. A
    // has a report without an issue and with an empty photo address.
    const QList<QVariantMap> records { rec({ { "BoPhan", "B" }, { "KetQua", "❌" },
                                           { "GiaiPhap", "   " }, { "Ngay", "2024-05-01" } }),
        rec({ { "BoPhan", "A" }, { "KetQua", DirectorTestOk }, { "ViTri", "Sảnh" },
            { "ChiTiet2", "M1" }, { "ChiTiet", "Lau" }, { "Ngay", "2024-05-01" },
            { "Gio", "08:00" }, { "HinhAnh", "" } }),
        rec({ { "BoPhan", "B" }, { "KetQua", "❌" }, { "GiaiPhap", "Đã xử lý" },
            { "HinhAnh", "http://127.0.0.1:1/x.jpg" } }) };
    // The title of the tapped figure decides what the list holds. For the projects it is one row
    // per department with its number of reports, here B with 2 and A with 1.
    auto d = vx::director::statDetailsFor("Số dự án", records);
    EXPECT_EQ(d.heading, "Danh sách dự án");
    ASSERT_EQ(d.rows.size(), 2);
    EXPECT_EQ(d.rows[0], (QVariantMap { { "BoPhan", "B" }, { "Count", 2 } }));
    EXPECT_EQ(d.rows[1], (QVariantMap { { "BoPhan", "A" }, { "Count", 1 } }));
    // Two of the three records are issues, and the resolution list below holds one of them. With
    // no records the list is empty and still valid.
    EXPECT_EQ(vx::director::statDetailsFor("Số vấn đề", records).rows.size(), 2);
    EXPECT_EQ(vx::director::statDetailsFor("Tỉ lệ giải quyết", records).rows.size(), 1);
    EXPECT_EQ(vx::director::statDetailsFor("Số báo cáo", records).heading, "Danh sách báo cáo");
    EXPECT_EQ(vx::director::statDetailsFor("Số vấn đề", {}).rows.size(), 0);

    // Fallback texts and the blanks-only solution.
    const auto bare = vx::director::statRecordTexts(records[0]);
    EXPECT_EQ(bare.title, "Không có tiêu đề");
    EXPECT_EQ(bare.code, "Mã: Không có mã");
    // This record has a day but no hour, and the time text is empty instead of half filled.
    EXPECT_EQ(bare.time, "");
    EXPECT_EQ(bare.codeBox, "Không có mã");
    EXPECT_EQ(bare.content, "Không có nội dung");
    // The blanks are passed on as they are, although such a solution does not count as one in the
    // figures. An absent solution is unset, as the full record shows.
    EXPECT_EQ(bare.solution, QString("   "));
    EXPECT_EQ(bare.photo, "");
    const auto full = vx::director::statRecordTexts(records[1]);
    EXPECT_EQ(full.time, "Thời gian: 2024-05-01 08:00");
    EXPECT_EQ(full.department, "Bộ phận: A");
    EXPECT_EQ(full.photo, "");
    EXPECT_FALSE(full.solution);
    EXPECT_EQ(vx::director::statRecordTexts(records[2]).photo, "http://127.0.0.1:1/x.jpg");
    {
        // Folded and unfolded, the painted button only on the unfolded report with a photo.
        DirectorStatDialog list(nullptr, vx::director::statDetailsFor("Số vấn đề", records), Qt::red);
        list.resize(600, 700);
        list.show();
        QCoreApplication::processEvents();
        auto *view = list.list();
        ASSERT_TRUE(view);
        EXPECT_EQ(view->rowCount(), 2);
        // A folded row has no photo button, so its area is null even though this record has a
        // photo.
        EXPECT_TRUE(view->areaRect(1, DirectorStatDialog::PhotoArea).isNull());
        const int folded = view->rowRect(1).height();
        // A click on the row unfolds it and leaves the other one as it was.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->rowRect(1).center());
        EXPECT_TRUE(list.isUnfolded(1));
        EXPECT_FALSE(list.isUnfolded(0));
        QCoreApplication::processEvents();
        // The new height is there after the event loop has laid the rows out; 150 pixels is the
        // least that the unfolded part must add.
        EXPECT_GT(view->rowRect(1).height(), folded + 150);
        EXPECT_FALSE(view->areaRect(1, DirectorStatDialog::PhotoArea).isNull());
        // Row 0 has no photo, so unfolding it must not create a button.
        list.toggle(0);
        EXPECT_TRUE(view->areaRect(0, DirectorStatDialog::PhotoArea).isNull());
        QCoreApplication::processEvents();
        list.grab().save(QDir::temp().filePath("director_stat_record.png"));
        // A double click on a report folds it once, not twice.
        vx::test::doubleClick(view->viewport(), view->rowRect(1).center() - QPoint(0, view->rowRect(1).height() / 3));
        // The row was unfolded before the double click. One toggle leaves it folded, two would
        // have unfolded it again.
        EXPECT_FALSE(list.isUnfolded(1));
    }

    // Through the screen: rows taken at the tap, a department pick keeps the topic.
    for (int i = 0; i < 3; ++i)
        insert(QString("t%1").arg(i), "", i == 1 ? "A" : "B", "2024-05-01T00:00:00.000", "u",
            "Vệ sinh");
    // Of the three rows just added, t0 and t2 belong to B and t1 to A.
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadDateRange());
    screen->setSelectedPhanLoai("Vệ sinh");
    ASSERT_TRUE(waitUntil([&] { return screen->taskHistoryData().size() == 3; }));
    screen->showStatDetails("Số dự án", QColor(0x4C, 0xAF, 0x50));
    auto *dialog = window().findChild<DirectorStatDialog *>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->rows().size(), 2);
    // A fourth report in a new department C reaches the screen but not the open dialog, which
    // keeps the rows it was given when it was shown.
    insert("t9", "", "C", "2024-05-01T00:00:00.000", "u", "Vệ sinh");
    await(screen->loadTaskHistoryData());
    EXPECT_EQ(screen->taskHistoryData().size(), 4);
    EXPECT_EQ(dialog->rows().size(), 2);
    // Each row's text is read from the model, because the list paints its rows and has no label
    // per row.
    QStringList counts;
    for (int r = 0; r < dialog->list()->rowCount(); ++r)
        counts << dialog->list()->model()->index(r, 0).data().toString();
    EXPECT_EQ(counts, (QStringList { "B\n2 báo cáo", "A\n1 báo cáo" }));
    window().show();
    dialog->show();
    QCoreApplication::processEvents();
    dialog->grab().save(QDir::temp().filePath("director_stat_departments.png"));

    // Set up after the reload above, so the spies count what the pick causes and nothing earlier.
    QSignalSpy records2(screen, &DirectorScreen::taskHistoryReloadStarted);
    QSignalSpy images(screen, &DirectorScreen::recentImagesReloadStarted);
    QPointer<DirectorStatDialog> alive(dialog);
    // A double click on a department picks it once.
    vx::test::doubleClick(dialog->list()->viewport(), dialog->list()->rowRect(1).center());
    // Row 1 is A. The pick moves the department, leaves the topic alone and starts one reload of
    // the reports and one of the photos.
    EXPECT_EQ(screen->selectedBoPhan(), "A");
    EXPECT_EQ(screen->selectedPhanLoai(), "Vệ sinh");
    EXPECT_EQ(records2.count(), 1);
    EXPECT_EQ(images.count(), 1);
    ASSERT_TRUE(dialogsClosed());
    // The guarded pointer is null, so the dialog has been deleted and not just hidden.
    EXPECT_FALSE(alive);

    screen->showStatDetails("Số vấn đề", Qt::red);
    auto *issues = window().findChild<DirectorStatDialog *>();
    ASSERT_TRUE(issues);
    window().show();
    issues->show();
    QCoreApplication::processEvents();
    issues->grab().save(QDir::temp().filePath("director_stat_details.png"));
}

TEST_F(DirectorImagesTest, TheStatListHoldsNoWidgetPerRowAndFetchesOnlyThePaintedThumbnails)
{
    // Photos that never answer: a painted row asks for its own, no other does.
    backend.on("GET", "/slow.png", [](const RecordedRequest &) {
        // Answers late and then with 404, so no row gets a picture; what is counted are the
        // requests, not the loaded photos.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return Reply { 404, "", "text/plain" };
    });
    const auto records = [&](int n) {
        QList<QVariantMap> out;
        for (int i = 0; i < n; ++i)
            out << QVariantMap { { "UID", QString("s%1").arg(i) }, { "ViTri", QString("Sảnh %1").arg(i) },
                { "BoPhan", "A" }, { "KetQua", "❌" }, { "HinhAnh", QString(backend.baseUrl() + "/slow.png") } };
        return out;
    };
    window().resize(1100, 900);
    window().show();
    // Widget counts for a list of 5 and one of 500 reports; equal counts mean that rows cost no
    // widgets.
    qsizetype widgets[2] = {};
    int requested = 0;
    for (int pass = 0; pass < 2; ++pass) {
        // The dialog lives for one pass, so the second one starts without widgets or requests of
        // the first.
        DirectorStatDialog dialog(nullptr, vx::director::statDetailsFor("Số báo cáo", records(pass ? 500 : 5)),
            Qt::darkGreen, &window());
        dialog.resize(1068, 630);
        dialog.show();
        QCoreApplication::processEvents();
        // Thumbnails are asked for while painting, so the rows are painted before the requests are
        // counted.
        dialog.repaint();
        widgets[pass] = dialog.findChildren<QWidget *>().size();
        if (pass == 0)
            continue;
        auto *view = dialog.list();
        requested = dialog.thumbnailsRequested();
        // More than three rows fit the dialog, but nowhere near all 500.
        EXPECT_GT(requested, 3);
        EXPECT_LT(requested, 30);
        // The last row is reached by scrolling, and its photo asked for then.
        view->scrollToBottom();
        QCoreApplication::processEvents();
        dialog.repaint();
        EXPECT_TRUE(view->viewport()->rect().intersects(view->rowRect(499)));
        // The jump to the end adds about one more screenful. Had the rows in between been painted
        // on the way, the count would be far above twice the first one.
        EXPECT_LT(dialog.thumbnailsRequested(), 2 * requested + 5);
        dialog.grab().save(QStringLiteral(VX_BINARY_DIR "/director_stat_tall.png"));
        // Keyboard: Space unfolds the current report, Enter on it opens its photo.
        view->setFocus();
        // Home goes to row 0 and Down to row 1; the first Space unfolds that row and the second
        // folds it again.
        QTest::keyClick(view, Qt::Key_Home);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_TRUE(dialog.isUnfolded(1));
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_FALSE(dialog.isUnfolded(1));
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

TEST_F(DirectorImagesTest, ImageDetailsDialogShowsTheRecordAndClosesBeforeItsActions)
{
    // The backend is the web host here: the dialog still asks without the
    // card's Referer and User-Agent, and past the photo cache.
    settings(QJsonObject { { "web_host_url", backend.baseUrl() },
        { "web_host_display_name", "Kho ảnh VX" } });
    backend.on("GET", "/p.png", Reply { 200, directorTestPng(), "image/png" });
    const QString photo = backend.baseUrl() + "/p.png";
    auto *screen = open<ProjectDirectorScreen>(true);
    // Looked up by name on each use, since every call of showImageDetailsDialog() makes a new
    // dialog.
    const auto details = [&] { return window().findChild<vx::ui::BarrierDialog *>("imageDetailsDialog"); };
    const auto texts = [](QWidget *w, const char *name) {
        QStringList out;
        for (auto *l : w->findChildren<QLabel *>(name))
            out << l->text();
        return out;
    };

    // No user, position or details text.
    screen->showImageDetailsDialog(QVariantMap { { "HinhAnh", photo }, { "ChiTiet", "" },
        { "Gio", "08:15" }, { "Ngay", "2024-05-01" } });
    QPointer<vx::ui::BarrierDialog> dialog = details();
    ASSERT_TRUE(dialog);
    // The title is user and position joined by " - ". A missing user becomes "Unknown", while a
    // missing position leaves nothing after the dash.
    EXPECT_EQ(texts(dialog, "imageDetailsTitle"), QStringList { "Unknown - " });
    // An empty details text gets no label at all.
    EXPECT_TRUE(texts(dialog, "imageDetailsText").isEmpty());
    // The other lines stay even when their value is missing. The time line shows the hour without
    // the day.
    EXPECT_EQ(texts(dialog, "imageDetailsInfo"),
        (QStringList { "Người dùng: Unknown", "Vị trí: ", "Thời gian: 08:15", "Bộ phận: ",
            "Phân loại: " }));
    auto *view = dialog->findChild<vx::ui::NetworkImage *>("imageDetailsPhoto");
    ASSERT_TRUE(view);
    // Waiting for the photo also makes sure that this dialog's request has been made, which the
    // count at the end relies on.
    ASSERT_TRUE(waitUntil([&] { return view->state() == vx::ui::NetworkImage::State::Loaded; }));
    // A point in the corner of the barrier, away from the dialog's panel in the middle.
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(dialogsClosed());
    EXPECT_FALSE(dialog);

    // A full record; "Lưu" closes the dialog before the download starts.
    const QVariantMap record { { "HinhAnh", photo }, { "NguoiDung", "an" }, { "ViTri", "Sảnh" },
        { "ChiTiet", "Sàn ướt" }, { "Gio", "08:15" }, { "BoPhan", "Kho A" },
        { "PhanLoai", "Vệ sinh" } };
    screen->showImageDetailsDialog(record);
    dialog = details();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(texts(dialog, "imageDetailsTitle"), QStringList { "an - Sảnh" });
    EXPECT_EQ(texts(dialog, "imageDetailsText"), QStringList { "Sàn ướt" });
    view = dialog->findChild<vx::ui::NetworkImage *>("imageDetailsPhoto");
    ASSERT_TRUE(waitUntil([&] { return view->state() == vx::ui::NetworkImage::State::Loaded; }));
    dialog->grab().save(QDir::temp().filePath("director_image_details.png"));
    EXPECT_EQ(texts(dialog, "imageDetailsInfo"),
        (QStringList { "Người dùng: an", "Vị trí: Sảnh", "Thời gian: 08:15", "Bộ phận: Kho A",
            "Phân loại: Vệ sinh" }));
    // Starts as true, so the check fails as well if the share hook is never called.
    bool openDuringShare = true;
    // The dialog may already be deleted when the sheet opens; the guarded pointer is tested before
    // it is used.
    share->onShare = [&] { openDuringShare = dialog && dialog->isVisible(); };
    dialog->findChild<QPushButton *>("imageDetailsSave")->click();
    // The progress message is there as soon as click() returns, before the download has ended.
    EXPECT_EQ(snack(), "Đang tải ảnh...");
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    ASSERT_TRUE(dialogsClosed());
    EXPECT_FALSE(openDuringShare);

    // "AI" closes it too and says nothing before the download.
    screen->showImageDetailsDialog(record);
    dialog = details();
    ASSERT_TRUE(dialog);
    view = dialog->findChild<vx::ui::NetworkImage *>("imageDetailsPhoto");
    ASSERT_TRUE(waitUntil([&] { return view->state() == vx::ui::NetworkImage::State::Loaded; }));
    dialog->findChild<QPushButton *>("imageDetailsAI")->click();
    // The dialog is out of sight at once, while its deletion may come a little later; hence both
    // forms are accepted here.
    EXPECT_FALSE(dialog && dialog->isVisible());
    ASSERT_TRUE(dialogsClosed());
    // This text belongs to the card's button in the grid. From the dialog the hand-over starts
    // without it.
    EXPECT_NE(snack(), "Đang chuẩn bị ảnh cho AI...");
    // The chat opens after the download, so the fifth request is complete when they are counted.
    ASSERT_TRUE(waitUntil([&] { return screen->assistantIcon()->isChatOpen(); }));

    const auto asked = backend.requestsTo("/p.png");
    // 3 + 1 + 1 = 5. No report was inserted, so the grid behind the dialogs asks for no photo that
    // would disturb the count.
    ASSERT_EQ(asked.size(), 5); // three dialogs' photos (no cache), the save, the hand-over
    for (const auto &r : asked) {
        EXPECT_FALSE(r.hasHeader("Referer"));
        EXPECT_FALSE(r.header("User-Agent").contains("Chrome/91"));
    }
}

TEST_F(DirectorImagesTest, CardActionsAndATapOutsideTheStatDialog)
{
    backend.on("GET", "/p.png", Reply { 200, directorTestPng(), "image/png" });
    const QString photo = backend.baseUrl() + "/p.png";
    insert("a1", photo, "A", "2024-05-01T00:00:00.000", "an");
    auto *screen = open<ProjectDirectorScreen>(true);
    // The screen loads by itself here. Both lists must have arrived, or a later load would rebuild
    // the grid and take the strip away.
    ASSERT_TRUE(waitUntil([&] {
        return screen->taskHistoryData().size() == 1 && screen->recentImages().size() == 1
            && !screen->isLoadingImages();
    }));
    QWidget *grid = screen->imagesTab()->grid();

    // The painted card's "AI" tells first, then hands the photo over.
    using vx::director::PhotoStripView;
    auto *strip = grid->findChild<PhotoStripView *>("imageStrip");
    ASSERT_TRUE(strip);
    // The button is painted, not a widget, so the click goes to the viewport at the place the
    // strip reports for it.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->areaRect(0, PhotoStripView::AiArea).center());
    EXPECT_EQ(snack(), "Đang chuẩn bị ảnh cho AI...");
    ASSERT_TRUE(waitUntil([&] { return screen->assistantIcon()->isChatOpen(); }));
    // The chat lies over the strip: the user closes it first.
    auto *chatClose = screen->assistantIcon()->findChild<QToolButton *>("chatClose");
    ASSERT_TRUE(chatClose);
    vx::test::windowClick(chatClose);
    // Waits for the close button to be gone too, since the closed chat could otherwise still take
    // the next clicks.
    ASSERT_TRUE(waitUntil([&] {
        return !screen->assistantIcon()->isChatOpen()
            && !screen->assistantIcon()->findChild<QToolButton *>("chatClose");
    }));
    // A double click on "Lưu" saves once.
    vx::test::doubleClick(strip->viewport(), strip->areaRect(0, PhotoStripView::SaveArea).center());
    ASSERT_TRUE(waitUntil([&] { return share->shares.size() == 1; }));
    // A second save would arrive a little after the first; the pause gives it time to show up
    // before the count is checked again.
    QTest::qWait(100);
    EXPECT_EQ(share->shares.size(), 1);
    EXPECT_EQ(QFileInfo(share->shares[0].files.value(0)).dir().absolutePath(),
        QDir(vx::exports::folder()).absolutePath());

    // A tap outside the statistic dialog closes it and changes nothing.
    QSignalSpy reloads(screen, &DirectorScreen::taskHistoryReloadStarted);
    screen->showStatDetails("Số dự án", Qt::darkGreen);
    QPointer<DirectorStatDialog> dialog = window().findChild<DirectorStatDialog *>();
    // The tap itself is made on the barrier, the area around the dialog that belongs to it.
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->barrier());
    QTest::mouseClick(dialog->barrier(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(dialogsClosed());
    EXPECT_FALSE(dialog);
    EXPECT_EQ(screen->selectedBoPhan(), DirectorScreen::all());
    // Closing by a tap outside picks no department, so the filter stays at "Tất cả" and nothing is
    // loaded again.
    EXPECT_EQ(reloads.count(), 0);

    // "Xem hình ảnh" of a report closes it and opens the photo's details.
    screen->showStatDetails("Số báo cáo", Qt::darkGreen);
    dialog = window().findChild<DirectorStatDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->list());
    // The photo button exists on an unfolded row only, and its place is known once the events have
    // laid the row out.
    dialog->toggle(0);
    QCoreApplication::processEvents();
    const QRect photoButton = dialog->list()->areaRect(0, DirectorStatDialog::PhotoArea);
    ASSERT_FALSE(photoButton.isNull());
    vx::test::doubleClick(dialog->list()->viewport(), photoButton.center());
    // The list's route ends, the photo's opens.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1 && (!dialog || !dialog->isVisible()); }));
    // Deletions requested with deleteLater() are not carried out by processEvents() at this loop
    // level, so they are sent explicitly before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    auto *details = window().findChild<vx::ui::BarrierDialog *>("imageDetailsDialog");
    ASSERT_TRUE(details);
    QStringList title;
    for (auto *l : details->findChildren<QLabel *>("imageDetailsTitle"))
        title << l->text();
    // User and position come from the inserted report, which shows that the right record was
    // passed on.
    EXPECT_EQ(title, QStringList { "an - Sảnh" });
}

// Runs itself in a process of its own: the end of the program is part of it.
// The saved copy goes at exit; the copy handed to the assistant stays while
// the stored conversation holds it (its clearing removes it).
TEST_F(DirectorImagesTest, DownloadedCopiesGoWhenTheProgramEnds)
{
    // In the parent process the test starts itself again as a child and judges its output. The
    // exit code alone is not enough: a run whose filter matches nothing also ends with 0, but
    // reports "0 tests".
    if (!inChildRun()) {
        const ChildResult r
            = runTestInChild(QStringLiteral("DirectorImagesTest.DownloadedCopiesGoWhenTheProgramEnds"));
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
        return;
    }
    backend.on("GET", "/p.jpg", Reply { 200, "JPEGBYTES", "image/jpeg" });
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->saveImageToDevice(backend.baseUrl() + "/p.jpg"));
    await(screen->downloadAndProcessImageWithAI(backend.baseUrl() + "/p.jpg"));
    // One saved copy and one for the assistant, both still there before the end.
    const QStringList copies = downloads("");
    ASSERT_EQ(copies.size(), 2);
    // quit() has no effect before the event loop runs, so it is queued and takes effect inside
    // exec().
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_TRUE(downloads("lumora_image_").isEmpty()) << copies.join(' ').toStdString();
    EXPECT_EQ(downloads("temp_img_").size(), 1) << copies.join(' ').toStdString();
}

TEST_F(DirectorImagesTest, TheStatListMeasuresTheShownRowsAndEstimatesTheOthersExactlyWhereNothingWraps)
{
    // Every mix of the parts that change a report's height, folded and unfolded.
    QList<QVariantMap> records;
    // The three low bits of i switch photo, time and solution on and off, so rows 0 to 7 hold all
    // eight mixes. Rows 9, 49, 89, 129 and 169 get a title long enough to wrap in a narrow dialog.
    for (int i = 0; i < 200; ++i) {
        QVariantMap r { { "UID", QString("s%1").arg(i) }, { "BoPhan", "A" }, { "KetQua", "❌" },
            { "ViTri", i % 40 == 9 ? QString("Sảnh tầng trệt phía đông ").repeated(6) : QString("Sảnh %1").arg(i) } };
        if (i & 1)
            r["HinhAnh"] = "http://127.0.0.1:9/x.jpg";
        if (i & 2) {
            r["Ngay"] = "2024-05-01";
            r["Gio"] = "08:00";
        }
        if (i & 4)
            r["GiaiPhap"] = "Đã lau lại";
        records << r;
    }
    DirectorStatDialog dialog(nullptr, vx::director::statDetailsFor("Số báo cáo", records), Qt::darkGreen);
    dialog.resize(1068, 630);
    dialog.show();
    QCoreApplication::processEvents();
    auto *view = dialog.list();
    ASSERT_TRUE(view && view->estimatedHeight);
    // A function and not a value, because the dialog changes its width further down.
    const auto width = [view] { return view->viewport()->width(); };
    // Eight mixes, folded and unfolded: sixteen cases in which the quick estimate must equal the
    // measured height, as no text wraps at this width.
    for (int r = 0; r < 8; ++r) {
        for (const bool unfolded : { false, true }) {
            if (dialog.isUnfolded(r) != unfolded)
                dialog.toggle(r);
            EXPECT_EQ(view->estimatedHeight(r, width()), view->rowHeight(r, width())) << r << unfolded;
        }
    }
    // The last row is far out of view and has an estimate only. Without this the test could pass
    // with every row measured.
    EXPECT_FALSE(view->isRowMeasured(199));

    // Narrow, long titles wrap: the shown rows at their true heights, at the
    // top, after a width change and at the end, which one scroll reaches.
    const auto shownTrue = [&](const char *where) {
        QCoreApplication::processEvents();
        // Counts the visible rows, so that a list showing none does not pass unnoticed.
        int seen = 0;
        for (int r = 0; r < view->rowCount(); ++r)
            if (view->rowRect(r).intersects(view->viewport()->rect())) {
                ++seen;
                EXPECT_EQ(view->rowRect(r).height(), view->rowHeight(r, width())) << where << " " << r;
            }
        EXPECT_GT(seen, 0) << where;
    };
    dialog.resize(330, 630);
    shownTrue("narrow");
    // rowRect() is relative to the viewport; adding the scroll position gives the place in the
    // whole list and brings row 9 to the top.
    view->verticalScrollBar()->setValue(view->rowRect(9).top() + view->verticalScrollBar()->value());
    shownTrue("wrapped row");
    // At 330 pixels the long title takes more lines than the estimate allows for, so this row
    // shows that the measured height is used.
    EXPECT_GT(view->rowRect(9).height(), view->estimatedHeight(9, width()));
    view->scrollToBottom();
    shownTrue("end");
    // QRect::bottom() is the last pixel inside, hence height - 1: the list ends flush with the
    // viewport, although many rows above are only estimated.
    EXPECT_EQ(view->rowRect(199).bottom(), view->viewport()->height() - 1);
    // The end looks as it does with every row measured (its refused photos failed first).
    QTest::qWait(300);
    const QImage lazy = view->viewport()->grab().toImage();
    // Without the estimate function relayoutRows() has to measure each row. The picture at the end
    // must then match pixel for pixel.
    view->estimatedHeight = nullptr;
    view->relayoutRows();
    QCoreApplication::processEvents();
    view->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lazy == view->viewport()->grab().toImage());
    dialog.grab().save(QDir::temp().filePath("director_stat_narrow_end.png"));
}

} // namespace

// Compares the widgets of the whole photo tab with 5 and with 120 photos in one strip; equal
// counts mean that cards are painted and cost no widgets.
TEST_F(DirectorImagesTest, PhotoStripsHoldNoWidgetPerPhoto)
{
    backend.on("GET", "/p.png", Reply { 200, directorTestPng(), "image/png" });
    const QString photo = backend.baseUrl() + "/p.png";
    auto *screen = open<ProjectDirectorScreen>(false);
    await(screen->loadRecentImages());
    // Fills a department, selects it and counts the tab's widgets once the load has ended. It
    // returns a value, so EXPECT_TRUE is used: ASSERT_TRUE needs a function returning void.
    const auto widgetsWith = [&](int n, const QString &department) {
        // Each call uses a department of its own, so the filter shows exactly n photos and the
        // rows of the call before do not count.
        for (int i = 0; i < n; ++i)
            insert(QString(department + QString::number(i)), photo, department, "2024-05-03", "dung");
        screen->setSelectedBoPhan(department);
        EXPECT_TRUE(waitUntil([&] { return screen->recentImages().size() == n && !screen->isLoadingImages(); }));
        // Lets the rebuilt grid settle, so that widgets on their way out are not counted.
        QCoreApplication::processEvents();
        return screen->imagesTab()->findChildren<QWidget *>().size();
    };
    // One after the other: the order of two arguments is unspecified.
    const auto few = widgetsWith(5, "C");
    const auto many = widgetsWith(120, "D");
    EXPECT_EQ(few, many);

    // A tap on a painted photo opens its details.
    auto *strip = screen->imagesTab()->grid()->findChild<vx::director::PhotoStripView *>("imageStrip");
    ASSERT_TRUE(strip);
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {},
        strip->areaRect(0, vx::director::PhotoStripView::PhotoArea).center());
    // The strip on show is now the one with 120 photos; its first card opens the dialog without
    // having a widget of its own.
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
}
