/*
 * Tests the picture slideshow against a fake backend: which reports become slides, when a download
 * is due, what a good or failed one does to the stored table and the sync stamp, and how slides
 * turn. The fixture fixes the clock and scales delays, so seconds pass in milliseconds and stamps
 * compare exactly. The reply for the history route has to be set before openSlideshow(), which may
 * start a download and waits until the opening is over. Tests then change the reply or the delay,
 * call syncData() or nextImage(), and read the table, the preference, the snack bar and the pager.
 */
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/detach.h"
#include "core/prefs.h"
#include "manager_test_support.h"
#include "platform/preferences.h"
#include "projects/manager/projecttimeline2.h"
#include "projects/manager/slideshow_data.h"
#include "ui/elided_label.h"

namespace slideshow_test {

using vx::test::await;
using vx::test::Reply;
using vx::test::waitUntil;

const QString Pass = QStringLiteral("\u2714\uFE0F");

// A real PNG encoded in memory, so that a slide can decode it and reach the Loaded state.
QByteArray slideshowPng()
{
    QImage image(64, 40, QImage::Format_RGB32);
    image.fill(QColor(0x42, 0xA5, 0xF5));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class SlideshowTest : public vx::test::ManagerScreenTest {
protected:
    void SetUp() override
    {
        ManagerScreenTest::SetUp();
        clock = std::make_shared<vx::test::FixedClock>(QDateTime(QDate(2024, 5, 2), QTime(10, 0)));
        // Clock and delay are process-wide: TearDown() puts both back to nullptr so the next test
        // does not inherit them.
        vx::Clock::setCurrent(clock);
        // 5 s slides in 50 ms; 800 ms changes in 8 ms; the 30-minute sync stays far off.
        vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(100.0));
        Reply photo;
        photo.body = slideshowPng();
        photo.contentType = "image/png";
        backend.on("GET", "/anh/.*", photo);
        db();
    }
    void TearDown() override
    {
        // The base fixture goes first, while the test clock and delay are still in place for
        // whatever it closes.
        ManagerScreenTest::TearDown();
        vx::Clock::setCurrent(nullptr);
        vx::Delay::setCurrent(nullptr);
    }

    // One report as the server sends it. hinhAnh and ketQua are JSON values, so a caller can also
    // pass null.
    QJsonObject report(const QString &uid, const QString &ngay, const QString &gio,
        const QString &boPhan, const QJsonValue &hinhAnh, const QJsonValue &ketQua = Pass)
    {
        return QJsonObject { { "UID", uid }, { "TaskID", "T1" }, { "Ngay", ngay }, { "Gio", gio },
            { "NguoiDung", "giamsat1" }, { "KetQua", ketQua }, { "ChiTiet", "Sàn sạch" },
            { "ChiTiet2", "" }, { "ViTri", "Sảnh chính" }, { "BoPhan", boPhan },
            { "PhanLoai", "Vệ sinh" }, { "HinhAnh", hinhAnh }, { "GiaiPhap", QJsonValue::Null } };
    }
    QString photo(int n) const
    {
        // The capital extension with a query behind it makes each slide depend on the loose
        // address rule tested in WhichPhotosAreShown.
        return backend.baseUrl() + QStringLiteral("/anh/%1.JPG?x=1").arg(n);
    }

    // Two slides (newest first: R2 then R1) and two reports that are no slides.
    QByteArray twoSlides()
    {
        QJsonArray list;
        list << report("R1", "2024-05-01", "08:30", "Tòa nhà Sông Hồng", photo(1));
        list << report("R2", "2024-05-02", "07:15", "Khách sạn Hoa Sen", photo(2), "❌");
        list << report("R3", "2024-05-02", "09:00", "   ", photo(3)); // blank project
        list << report("R4", "2024-05-02", "09:30", "Khách sạn Hoa Sen",
            QString(backend.baseUrl() + "/anh/bien-ban.pdf"));
        return QJsonDocument(list).toJson();
    }

    ImageSlideshow *openSlideshow(const QString &user = QStringLiteral("abc"))
    {
        open(false);
        auto *show = new ImageSlideshow(user);
        // Connected before the push, so the signal cannot be missed. The wait is checked with
        // EXPECT because an ASSERT needs a function returning void.
        QSignalSpy opened(show, &ImageSlideshow::opened);
        nav->push(show);
        window().resize(1200, 800);
        window().show();
        EXPECT_TRUE(waitUntil([&] { return opened.count() == 1; }));
        return show;
    }

    void stamp(qint64 ms) { vx::prefs::store().setInt(QStringLiteral("lastImageSync"), ms); }
    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }

    std::shared_ptr<vx::test::FixedClock> clock;
};

TEST(SlideshowRules, WhichPhotosAreShown)
{
    // An address needs an http or https scheme and an image extension, both in either case.
    // "anh.vn/a.jpg" has the extension but no scheme; the PDF has the scheme but no image
    // extension.
    const std::pair<std::optional<QString>, bool> cases[] = {
        { QStringLiteral("https://anh.vn/a.JPG?x=1"), true },
        { QStringLiteral("http://anh.vn/a.png"), true },
        { QStringLiteral("HTTPS://ANH.VN/A.WEBP"), true },
        { QStringLiteral("https://anh.vn/a.jpeg.txt"), true }, // anywhere in the address
        { QStringLiteral("https://anh.vn/a.gif"), true },
        { QStringLiteral("anh.vn/a.jpg"), false },
        { QStringLiteral("ftp://anh.vn/a.jpg"), false },
        { QStringLiteral("https://anh.vn/bien-ban.pdf"), false },
        { QStringLiteral("   "), false },
        { std::nullopt, false },
    };
    for (const auto &[address, valid] : cases) {
        vx::data::TaskHistoryModel r;
        r.hinhAnh = address;
        EXPECT_EQ(ImageSlideshow::isValidImage(r), valid)
            << address.value_or("(none)").toStdString();
    }
    // Now comes first, then the last sync. 30 minutes are 1,800,000 ms, and a sync is due only
    // past that, not at it.
    EXPECT_FALSE(vx::manager::slideshowSyncDue(1800000, 0));
    EXPECT_TRUE(vx::manager::slideshowSyncDue(1800001, 0));
}

TEST_F(SlideshowTest, FirstOpeningDownloadsAndStartsTheShow)
{
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    ImageSlideshow *show = openSlideshow();

    const auto sent = backend.requestsTo("/historybaocao2/.*");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).requestLine, "GET /historybaocao2/abc HTTP/1.1");
    EXPECT_FALSE(sent.at(0).hasHeader("Authorization"));
    // Every report of the reply is stored, slide or not; the choice of slides leaves the table
    // alone.
    EXPECT_EQ(column("SELECT UID FROM taskhistory ORDER BY UID"),
        (QStringList { "R1", "R2", "R3", "R4" }));
    EXPECT_EQ(vx::prefs::store().getInt("lastImageSync"), nowMs());

    QStringList slides, all;
    for (const auto &r : show->slides())
        slides << r.uid;
    for (const auto &r : show->allReports())
        all << r.uid;
    // Newest first by date and time. R4 (09:30) and R3 (09:00) are later than R2 (07:15) but drop
    // out as slides, one for its PDF, the other for its blank project.
    EXPECT_EQ(slides, (QStringList { "R2", "R1" }));
    EXPECT_EQ(all, (QStringList { "R4", "R3", "R2", "R1" }));
    // Counts slides, not the four reports received.
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tải 2 hình ảnh mới");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0x38, 0x8E, 0x3C));
    EXPECT_TRUE(show->slideTimerActive());
    EXPECT_TRUE(show->syncTimerActive());
    EXPECT_FALSE(show->isSyncing());
    EXPECT_TRUE(show->statusText().isEmpty());
    EXPECT_EQ(show->counterText(), "1 / 2");

    // The slide on screen: R2 with its result chip and overlay texts.
    ReportSlide *slide = show->pager()->currentSlide();
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->report().uid, "R2");
    EXPECT_EQ(slide->findChild<QLabel *>("slideResult")->text(), "Không làm");
    EXPECT_EQ(slide->findChild<QLabel *>("slideWhen")->text(), "02/05/2024 - 07:15");
    EXPECT_EQ(slide->findChild<vx::ui::ElidedLabel *>("slideProject")->text(), "Khách sạn Hoa Sen");
    EXPECT_EQ(slide->findChild<vx::ui::ElidedLabel *>("slidePosition")->text(), "Sảnh chính");
    // The photo loads after the slide appears. Waiting for the end of Loading, then checking for
    // Loaded, tells a failed photo from one that is merely slow.
    ASSERT_TRUE(waitUntil([&] { return slide->state() != ReportSlide::State::Loading; }));
    EXPECT_EQ(slide->state(), ReportSlide::State::Loaded);
    show->grab().save(QStringLiteral(VX_BINARY_DIR "/slideshow.png"));
}

TEST_F(SlideshowTest, StoredSyncTimeDecidesTheOpeningDownload)
{
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    // The order of the two cases matters: the fresh stamp must come first, while the table is
    // still empty, since rows stored by a download would give that case 2 slides instead of 0. At
    // 1,800,000 ms nothing is fetched; 1 ms more makes the download due.
    for (const auto &[age, downloads] :
        { std::pair { 1800000, false }, std::pair { 1800001, true } }) {
        backend.clearRequests();
        stamp(nowMs() - age);
        ImageSlideshow *show = openSlideshow();
        EXPECT_EQ(backend.requestsTo("/historybaocao2/.*").size(), downloads ? 1 : 0) << age;
        EXPECT_EQ(vx::prefs::store().getInt("lastImageSync"), downloads ? nowMs() : nowMs() - age);
        EXPECT_EQ(show->slides().size(), downloads ? 2 : 0);
        // The global root is cleared before the navigator is deleted, so it does not point at a
        // dead object when the next pass opens its own.
        vx::Navigator::setRoot(nullptr);
        delete nav.data();
        QCoreApplication::processEvents();
    }
}

TEST_F(SlideshowTest, UnchangedCountKeepsTheSlideAndItsTimer)
{
    // Real periods: the first tick comes after the test; an 800 ms change.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(1.0));
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    ImageSlideshow *show = openSlideshow();
    // Leaves index 0, so that a sync which restarts the show can be told from one that keeps it.
    show->nextImage();
    ASSERT_TRUE(waitUntil([&] { return !show->isTransitioning(); }));
    ASSERT_EQ(show->currentIndex(), 1);
    // The reply again gives two slides. With the count the same, the message changes and the
    // current slide and timer stay.
    await(show->syncData());
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công - 2 hình ảnh");
    EXPECT_EQ(show->currentIndex(), 1);
    EXPECT_EQ(show->pager()->page(), 1);
    EXPECT_EQ(show->pager()->currentSlide()->report().uid, "R1");
    EXPECT_TRUE(show->slideTimerActive());
    EXPECT_EQ(backend.requestsTo("/historybaocao2/.*").size(), 2);
}

TEST_F(SlideshowTest, FailedDownloadLeavesTableAndStamp)
{
    db().execute("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio, BoPhan, HinhAnh) VALUES "
                 "('OLD', 'T0', '2024-04-30T00:00:00.000', '07:00', 'Tòa nhà Sông Hồng', ?)",
        { photo(9) });
    // 3,600,000 ms is an hour, past the 30 minutes, so the opening itself downloads and takes the
    // first case.
    const qint64 old = nowMs() - 3600000;
    // Reports without their UID (one beside a report would be left out).
    QJsonArray badElement;
    badElement << QJsonObject { { "TaskID", "T2" }, { "Ngay", "2024-05-01" }, { "Gio", "08:00" } };
    // Where message is null only the common prefix is checked. Apart from the 500, these replies
    // arrive well but hold no list of usable reports, and must count as failures all the same.
    const struct {
        Reply reply;
        const char *message;
    } cases[] = {
        { Reply::text("lỗi", 500), "Không thể đồng bộ: Exception: Failed to sync data: 500" },
        { Reply::json("{\"a\": 1}"), nullptr },
        { Reply::json(QJsonDocument(badElement).toJson()), nullptr },
        { Reply::json("{}"), nullptr },
        { Reply::json(R"({"message": "x"})"), nullptr },
        { Reply::json(R"("text")"), nullptr },
        { Reply::json("42"), nullptr },
        { Reply::json("[{}]"), nullptr },
        { Reply::json(R"([{"message": "x"}])"), nullptr },
    };
    stamp(old);
    ImageSlideshow *show = nullptr;
    for (const auto &c : cases) {
        backend.on("GET", "/historybaocao2/.*", c.reply);
        // The first case runs through the opening, the others through syncData() on the same show,
        // so the states checked below must hold after each.
        if (!show) {
            show = openSlideshow();
        } else {
            await(show->syncData());
        }
        EXPECT_EQ(column("SELECT UID FROM taskhistory"), QStringList { "OLD" });
        EXPECT_EQ(vx::prefs::store().getInt("lastImageSync"), old);
        EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ: "));
        if (c.message)
            EXPECT_EQ(nav->lastSnackBarText(), c.message);
        EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xD3, 0x2F, 0x2F));
        EXPECT_FALSE(show->isSyncing());
        EXPECT_TRUE(show->statusText().isEmpty());
        ASSERT_EQ(show->slides().size(), 1); // the slide from the old row
    }
    // An empty list is a list of none: the table empties and the stamp moves.
    backend.on("GET", "/historybaocao2/.*", Reply::json("[]"));
    await(show->syncData());
    EXPECT_TRUE(column("SELECT UID FROM taskhistory").isEmpty());
    EXPECT_EQ(vx::prefs::store().getInt("lastImageSync"), nowMs());
}

TEST_F(SlideshowTest, SlidesChangeEveryFiveSecondsAndWrap)
{
    QJsonArray list;
    for (int i = 1; i <= 3; ++i)
        list << report(QStringLiteral("R%1").arg(i), "2024-05-02", QStringLiteral("0%1:00").arg(i),
            "Tòa nhà Sông Hồng", photo(i));
    backend.on("GET", "/historybaocao2/.*", Reply::json(QJsonDocument(list).toJson()));
    ImageSlideshow *show = openSlideshow();
    QList<int> seen;
    QStringList shown;
    QObject::connect(show, &ImageSlideshow::slideChanged, show, [&](int i) { seen << i; });
    // Waits until no change is running, as page and index are compared next. The show goes on, so
    // seen may already hold more than three; only the first three, 1, 2 and the wrap to 0, are
    // fixed.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 3 && !show->isTransitioning(); }));
    EXPECT_EQ(seen.mid(0, 3), (QList<int> { 1, 2, 0 }));
    EXPECT_EQ(show->pager()->page(), show->currentIndex());
    EXPECT_EQ(
        show->pager()->currentSlide()->report().uid, show->slides().at(show->currentIndex()).uid);
}

TEST_F(SlideshowTest, TurningByHandStopsAtTheFirstAndTheLastSlide)
{
    // The pager is given a pointer to this list, so the list is declared first and outlives it.
    QList<vx::data::TaskHistoryModel> reports;
    for (int i = 0; i < 3; ++i) {
        vx::data::TaskHistoryModel r;
        r.uid = QStringLiteral("H%1").arg(i);
        r.hinhAnh = photo(i);
        reports << r;
    }
    SlidePager pager;
    pager.setReports(&reports);
    pager.resize(600, 400);
    pager.show();
    QList<int> turned;
    QObject::connect(&pager, &SlidePager::pageTurned, &pager, [&](int p) { turned << p; });
    // Each press waits for its animation to end, so the next one meets a pager at rest.
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&pager, key);
        EXPECT_TRUE(waitUntil([&] { return !pager.isAnimating(); }));
    };
    press(Qt::Key_Left); // before the first: nothing
    EXPECT_EQ(pager.page(), 0);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(pager.page(), 2);
    press(Qt::Key_Right); // past the last: nothing
    EXPECT_EQ(pager.page(), 2);
    press(Qt::Key_Left);
    EXPECT_EQ(pager.page(), 1);
    // Five presses give three signals: the two refused ones report nothing. Unlike the timed show,
    // keys do not wrap.
    EXPECT_EQ(turned, (QList<int> { 1, 2, 1 }));
    EXPECT_EQ(pager.currentSlide()->report().uid, "H1");
}

TEST_F(SlideshowTest, TickDuringAChangeIsDropped)
{
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    ImageSlideshow *show = openSlideshow();
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(4.0)); // a 200 ms change
    // The automatic turns are stopped: on a loaded machine one could land
    // between the change's end and the check below.
    for (QTimer *timer : show->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        timer->stop();
    // A turn a slow machine let start before the timers stopped ends first.
    ASSERT_TRUE(waitUntil([&] { return !show->isTransitioning(); }));
    const int start = show->currentIndex();
    show->nextImage();
    EXPECT_TRUE(show->isTransitioning());
    EXPECT_EQ(show->currentIndex(), (start + 1) % 2);
    // With two slides a second step would lead back to start, so the unchanged index shows that
    // the call was dropped. The index moves when a change begins; the pager's page is checked once
    // it has ended.
    show->nextImage();
    EXPECT_EQ(show->currentIndex(), (start + 1) % 2);
    ASSERT_TRUE(waitUntil([&] { return !show->isTransitioning(); }));
    EXPECT_EQ(show->pager()->page(), (start + 1) % 2);
}

TEST_F(SlideshowTest, SyncNowOnlyWithoutSlidesAndWithoutADownload)
{
    backend.on("GET", "/historybaocao2/.*", Reply::json("[]"));
    ImageSlideshow *show = openSlideshow();
    auto *syncNow = show->findChild<QPushButton *>("syncNow");
    auto *emptyText = show->findChild<QLabel *>("emptyText");
    EXPECT_TRUE(syncNow->isVisible());
    EXPECT_EQ(emptyText->text(), "Không có hình ảnh để hiển thị");
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ thành công - 0 hình ảnh");
    EXPECT_FALSE(show->slideTimerActive());

    Reply slow = Reply::json(twoSlides());
    // Holds the download open long enough to look at the state in between.
    slow.delayMs = 300;
    backend.on("GET", "/historybaocao2/.*", slow);
    // Made after the opening, so it counts only syncs that end from here on.
    QSignalSpy synced(show, &ImageSlideshow::syncFinished);
    syncNow->click();
    ASSERT_TRUE(show->isSyncing());
    EXPECT_FALSE(syncNow->isVisible());
    EXPECT_EQ(emptyText->text(), "Đang tải hình ảnh...");
    EXPECT_EQ(show->findChild<QLabel *>("statusBand")->text(), "Đang đồng bộ hình ảnh mới...");
    EXPECT_TRUE(show->findChild<QLabel *>("statusBand")->isVisible());
    show->grab().save(QStringLiteral(VX_BINARY_DIR "/slideshow_syncing.png"));
    vx::detach(show->syncData()); // dropped: one runs
    ASSERT_TRUE(waitUntil([&] { return synced.count() == 1; }));
    // One request from the opening and one from the button; a second download at the same time
    // would make it three.
    EXPECT_EQ(backend.requestsTo("/historybaocao2/.*").size(), 2);
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tải 2 hình ảnh mới");
    EXPECT_EQ(show->slides().size(), 2);
    EXPECT_TRUE(show->slideTimerActive());
    EXPECT_FALSE(show->findChild<QLabel *>("statusBand")->isVisible());
    EXPECT_FALSE(syncNow->isVisible());
}

TEST_F(SlideshowTest, UserNameIsOnePathSegment)
{
    backend.on("GET", "/historybaocao2/.*", Reply::json("[]"));
    openSlideshow(QStringLiteral("an/b c?d"));
    const auto sent = backend.requestsTo("/historybaocao2/.*");
    ASSERT_EQ(sent.size(), 1);
    // The slash, the space and the question mark are percent-encoded. Left bare, the slash would
    // split the name into two segments and the question mark would start a query.
    EXPECT_EQ(sent.at(0).target, "/historybaocao2/an%2Fb%20c%3Fd");
}

TEST_F(SlideshowTest, FailedTableWriteKeepsEveryOldRow)
{
    db().execute("INSERT INTO taskhistory (UID, TaskID, Ngay, Gio) VALUES "
                 "('OLD', 'T0', '2024-04-30T00:00:00.000', '07:00')");
    // The second new row cannot be written: none of them may be.
    db().exec("CREATE TRIGGER refuse_r2 BEFORE INSERT ON taskhistory WHEN NEW.UID = 'R2' "
              "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const qint64 old = nowMs() - 3600000;
    stamp(old);
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    openSlideshow();
    // R1 precedes R2 in the reply, so whatever was done before the refusal, any removal of old
    // rows included, has to be undone as a whole. The stamp stays too, which leaves the sync still
    // due.
    EXPECT_EQ(column("SELECT UID FROM taskhistory"), QStringList { "OLD" });
    EXPECT_EQ(vx::prefs::store().getInt("lastImageSync"), old);
    EXPECT_TRUE(nav->lastSnackBarText().startsWith("Không thể đồng bộ: "));
}

TEST_F(SlideshowTest, NewPhotosDuringAChangeRestartFromTheFirst)
{
    // A slide every 5,000 s and an 800 s change: the opening's slide timer
    // never starts a change of its own, and the change started here is still
    // under way when the sync ends, however slowly a loaded machine runs it.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(0.001));
    backend.on("GET", "/historybaocao2/.*", Reply::json(twoSlides()));
    ImageSlideshow *show = openSlideshow();
    ASSERT_FALSE(show->isTransitioning());
    show->nextImage();
    ASSERT_TRUE(show->isTransitioning());
    // R5 is the newest report with a photo, so it goes to the front: three slides against two are
    // announced as one new, and the show starts over at R5.
    QJsonArray more = QJsonDocument::fromJson(twoSlides()).array();
    more << report("R5", "2024-05-02", "11:00", "Trường Ánh Dương", photo(5));
    backend.on("GET", "/historybaocao2/.*", Reply::json(QJsonDocument(more).toJson()));
    // The restart at the usual pace: a 500 ms change, then a slide every 5 s.
    vx::Delay::setCurrent(std::make_shared<vx::ScaledDelay>(1.0));
    await(show->syncData());
    EXPECT_EQ(nav->lastSnackBarText(), "Đã tải 1 hình ảnh mới");
    EXPECT_EQ(show->currentIndex(), 0);
    ASSERT_TRUE(
        waitUntil([&] { return !show->isTransitioning() && !show->pager()->isAnimating(); }));
    EXPECT_EQ(show->pager()->page(), 0);
    EXPECT_EQ(show->pager()->currentSlide()->report().uid, "R5");
    EXPECT_TRUE(show->slideTimerActive());
}

} // namespace slideshow_test
