// The request and job sheets of the dashboards, and their photos.
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>

#include "projects/card_list.h"
#include "projects/requests/projectmanagement4ad.h"
#include "projects/requests/request_details.h"
#include "support/double_click.h"
#include "requests_fixture.h"
#include "ui/bottom_sheet.h"
#include "ui/detail_section.h"
#include "ui/image_loader.h"

namespace vx::test {
namespace {

using namespace vx::requests;

// Matches the exact object name over all descendants, hidden ones too. The texts come back in the
// order findChildren walks the tree, so a comparison with a list checks the order of the labels as
// well as their wording. No match gives an empty list.
QStringList labelTexts(QWidget *in, const char *name)
{
    QStringList out;
    for (QLabel *label : in->findChildren<QLabel *>(QString::fromLatin1(name)))
        out << label->text();
    return out;
}

// The form in which a new job is written when its request is created.
BriskoCongViecModel newJob()
{
    // The optional fields assigned QString() hold an empty text, which differs from a field never
    // set. A default-constructed model leaves them unset, and the tests below rely on this
    // difference: an empty name keeps its line on a job card, an unset one has no line.
    BriskoCongViecModel job;
    job.lichLamViecID = QStringLiteral("YC1_1552024_1");
    job.giaoViecID = QStringLiteral("YC1");
    job.ngay = data::DateTime::localMidnight(QDate(2024, 5, 15));
    job.nguoiThucHien = QString();
    job.mocBatDau = QString();
    job.mocKetThuc = QString();
    job.qrCode = QString();
    job.hinhAnhTruoc = QString();
    job.hinhAnhSau = QString();
    job.moTaThucHien = QString();
    job.thucHienDanhGia = 0;
    return job;
}

// Every test gets a home page under its sheets, an empty picture cache and two picture routes, one
// that answers with a PNG and one that answers 404. Tabs built directly, without the navigator,
// belong to the test that builds them.
class DetailsTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Pictures kept from an earlier test would hide whether this test's own routes were asked,
        // so each test starts without any.
        ui::ImageLoader::clearCache();
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QByteArray png;
        // The PNG is encoded in memory: the buffer writes straight into the byte array, and it
        // must be open for writing before save() is called. No picture file has to lie beside the
        // tests.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        Reply ok;
        ok.body = png;
        ok.contentType = "image/png";
        backend.on("GET", "/img/ok.png", ok);
        backend.on("GET", "/img/missing.png", Reply::text("not here", 404));
        showHome(new QLabel(QStringLiteral("home")));
    }
    QString url(const char *path) const { return backend.baseUrl() + QString::fromLatin1(path); }
    // The tab shown in a fixed-width window, laid out as the user sees it.
    QWidget *shown(QWidget *tab)
    {
        // Without a parent the tab is a window of its own. The size is set before showing, and the
        // pending events are handled before returning, so callers can read widths and heights that
        // the layout has already settled.
        tab->resize(600, 700);
        tab->show();
        QCoreApplication::processEvents();
        return tab;
    }
};

TEST_F(DetailsTest, MomentsAndDurationsReadAsTheCardsShowThem)
{
    // Minutes are what is left after full hours: 125 is 2 × 60 + 5. Exactly 60 still writes its
    // zero minutes, while under an hour the hours are left out. An end before the start is written
    // without a sign, and -90 gives just the 30 minutes beyond its hour.
    const struct {
        int minutes;
        const char *text;
    } durations[] = {
        { 59, "59m" },
        { 60, "1h 0m" },
        { 125, "2h 5m" },
        { -30, "30m" },
        { -90, "30m" },
        { 0, "0m" },
    };
    const QDateTime start(QDate(2024, 3, 5), QTime(8, 0));
    for (const auto &d : durations) {
        // The end carries milliseconds and the start, below, does not, so each row also checks
        // that the two ISO forms can be mixed in one call.
        const QString end = start.addSecs(d.minutes * 60).toString(Qt::ISODateWithMs);
        EXPECT_EQ(calculateWorkDuration(start.toString(Qt::ISODate), end), QString(d.text))
            << d.minutes;
    }
    EXPECT_EQ(calculateWorkDuration(QStringLiteral("hôm qua"), start.toString(Qt::ISODate)),
        std::nullopt);

    EXPECT_EQ(formatDateTime(QStringLiteral("2024-03-05 14:07:09.123")), "05/03/2024 14:07");
    // A trailing Z does not shift the hour: 14:07 stays 14:07, and seconds are dropped rather than
    // rounded. Text that cannot be read as a moment comes back unchanged, unlike in
    // calculateWorkDuration, which then gives no value; only empty or unset input gives none here.
    EXPECT_EQ(formatDateTime(QStringLiteral("2024-03-05T14:07:09Z")), "05/03/2024 14:07");
    EXPECT_EQ(formatDateTime(QStringLiteral("sáng nay")), "sáng nay");
    EXPECT_EQ(formatDateTime(QString()), std::nullopt);
    EXPECT_EQ(formatDateTime(std::nullopt), std::nullopt);
}

TEST_F(DetailsTest, ResultsShowOnlyWhatTheJobRecorded)
{
    // A new job: empty texts count as present, so no "no results" text, but
    // every empty item is left out and only the rating remains.
    QWidget *fresh = shown(buildTaskSubmissionResultsTab(newJob()));
    EXPECT_TRUE(labelTexts(fresh, "detailsEmptyText").isEmpty());
    EXPECT_EQ(labelTexts(fresh, "detailSectionTitle"), QStringList { "Đánh giá của nhân viên" });
    EXPECT_EQ(labelTexts(fresh, "ratingText"), QStringList { "0/5 sao" });
    // A rating of 0 is still a rating: all five stars are drawn, unlit, instead of the section
    // being left out.
    EXPECT_EQ(fresh->findChildren<QLabel *>("starOff").size(), 5);
    delete fresh;

    // Downloaded without marks: nothing but the text, even with a photo.
    BriskoCongViecModel unmarked;
    unmarked.hinhAnhTruoc = url("/img/ok.png");
    unmarked.thucHienDanhGia = 4;
    QWidget *none = shown(buildTaskSubmissionResultsTab(unmarked));
    EXPECT_EQ(labelTexts(none, "detailsEmptyText"), QStringList { "Chưa có kết quả thực hiện" });
    EXPECT_TRUE(none->findChildren<QWidget *>("photoCard").isEmpty());
    delete none;

    BriskoCongViecModel done = newJob();
    done.mocBatDau = QStringLiteral("2024-03-05 08:00:00.000");
    // From 08:00:00 to 10:05:30 is 125 minutes and 30 seconds; the half minute is cut off, which
    // gives the "2h 5m" expected below.
    done.mocKetThuc = QStringLiteral("2024-03-05 10:05:30.000");
    done.qrCode = QStringLiteral("QR-1");
    // A rating above the scale limits the stars but not the text: five are lit, and the label
    // still reads 7/5.
    done.thucHienDanhGia = 7;
    done.moTaThucHien = QStringLiteral("Sạch");
    QWidget *full = shown(buildTaskSubmissionResultsTab(done));
    EXPECT_EQ(labelTexts(full, "detailSectionTitle"),
        (QStringList { "Thời gian thực hiện", "Đánh giá của nhân viên" }));
    EXPECT_EQ(labelTexts(full, "detailValue"),
        (QStringList { "05/03/2024 08:00", "05/03/2024 10:05", "QR-1", "2h 5m", "Sạch" }));
    EXPECT_EQ(full->findChildren<QLabel *>("starOn").size(), 5);
    EXPECT_EQ(labelTexts(full, "ratingText"), QStringList { "7/5 sao" });
    delete full;
}

TEST_F(DetailsTest, PhotoCardsFollowThePhotosAndShowTheFailureLook)
{
    // A null photo leaves the empty text that newJob() put there, so each case has exactly one
    // photo and expects exactly one card. The state is what the picture must reach once loading
    // has ended.
    const struct {
        const char *before;
        const char *after;
        const char *status;
        QColor colour;
        QStringList cards;
        ui::NetworkImage::State state;
    } cases[] = {
        { "/img/ok.png", nullptr, "Đang thực hiện", colour::Orange, { "Trước khi làm" },
            ui::NetworkImage::State::Loaded },
        { nullptr, "/img/missing.png", "Đã hoàn thành", colour::Green, { "Sau khi làm" },
            ui::NetworkImage::State::Failed },
        // Backend data pointing at a local file is never read.
        { "file:///etc/hostname", nullptr, "Đang thực hiện", colour::Orange, { "Trước khi làm" },
            ui::NetworkImage::State::Failed },
    };
    for (const auto &c : cases) {
        BriskoCongViecModel job = newJob();
        job.mocBatDau = QStringLiteral("2024-03-05 08:00:00.000");
        // A path beginning with a slash is turned into an address on the test backend. Anything
        // else is passed on as written, so that the file address reaches the image widget
        // unaltered.
        if (c.before)
            job.hinhAnhTruoc
                = QString::fromLatin1(c.before).startsWith('/') ? url(c.before) : QString(c.before);
        if (c.after)
            job.hinhAnhSau = url(c.after);
        // The second case has a start but no end time, and still counts as completed because it
        // has a photo taken after the work. With a start and only a photo from before, the job is
        // in progress.
        EXPECT_EQ(taskStatusText(job), c.status);
        EXPECT_EQ(taskStatusColor(job), c.colour);
        QWidget *tab = shown(buildTaskSubmissionResultsTab(job));
        EXPECT_EQ(labelTexts(tab, "photoCardLabel"), c.cards) << c.status;
        const QList<QWidget *> cards = tab->findChildren<QWidget *>("photoCard");
        // Stops the test before cards[0] is read from an empty list. The tab is 600 px wide, so
        // two cards sharing the row could have at most 300 px each, well under the 480 asked for
        // next.
        ASSERT_EQ(cards.size(), 1);
        // One card takes the whole row.
        EXPECT_GT(cards[0]->width(), 480);
        auto *photo = cards[0]->findChild<ui::NetworkImage *>();
        // Loading runs through the event loop, so the state is waited for instead of read at once.
        // The height checked next is the same 120 px for a loaded and a failed picture: a failure
        // does not change the card's layout.
        ASSERT_TRUE(waitUntil([&] { return photo->state() == c.state; })) << c.before;
        EXPECT_EQ(photo->height(), 120);
        if (c.state == ui::NetworkImage::State::Failed)
            EXPECT_EQ(photo->text(), "Lỗi tải ảnh");
        // c is a reference into the array, so its address minus the array's start is the case's
        // index, 0 to 2, and each case gets a picture file of its own. A copy in the loop would
        // break this.
        tab->grab().save(
            QStringLiteral(VX_BINARY_DIR "/requests_photo_%1.png").arg(int(&c - cases)));
        delete tab;
    }
    // The file address must not be turned into a request to the backend either.
    EXPECT_TRUE(backend.requestsTo("/etc/.*").isEmpty());
    EXPECT_EQ(taskStatusText(newJob()), "Chưa bắt đầu");
}

TEST_F(DetailsTest, TheRequestSheetListsItsJobsAndOpensOneInTheJobSheet)
{
    BriskoYeuCauModel request;
    request.giaoViecID = QStringLiteral("YC1");
    request.moTaCongViec = QStringLiteral("Lau kính");
    request.xacNhan = QStringLiteral("Chờ xác nhận");
    request.ngayBatDau = data::DateTime::localMidnight(QDate(2024, 1, 6));
    request.soNguoiThucHien = 0;
    request.diaDiem = QString();
    request.huongDan = QStringLiteral("Mang găng tay");
    // Differs from the next job only in the request it names, and stands before it in the list. If
    // the sheet did not filter by giaoViecID, there would be two rows and this one would come
    // first.
    BriskoCongViecModel other = newJob();
    other.giaoViecID = QStringLiteral("YC9");
    BriskoCongViecModel mine = newJob();
    mine.mocBatDau = QStringLiteral("2024-03-05 14:07:09.123");
    mine.hinhAnhTruoc = url("/img/ok.png");

    ui::BottomSheet *sheet = showWorkRequestDetails(nav, request, { request }, { other, mine });
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.8);
    // 640 is eight tenths of a window 800 px high, so this also ties the fraction to real pixels.
    EXPECT_EQ(sheet->cardRect().height(), 640);
    auto *tabs = sheet->findChild<QTabWidget *>("sheetTabs");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), "Thông tin yêu cầu");
    EXPECT_EQ(sheet->findChild<QLabel *>("sheetBadge")->text(), "Chờ xác nhận");
    // Empty text is left out, the number 0 is not; days as yyyy-MM-dd.
    EXPECT_EQ(labelTexts(tabs->widget(0), "detailValue"),
        (QStringList { "YC1", "Lau kính", "2024-01-06", "0", "Mang găng tay" }));
    // The second tab is the painted list itself, not a page around it, which is why the cast is
    // made on the tab's own widget.
    auto *jobs = qobject_cast<projects::PaintedRowsView *>(tabs->widget(1));
    ASSERT_TRUE(jobs);
    ASSERT_EQ(jobs->rowCount(), 1);
    // The job's empty name still gives a line with nothing after the colon, while its empty end
    // time gives no line. The day comes from ngay and the start from mocBatDau, so the two may lie
    // in different months.
    EXPECT_EQ(jobs->rowText(0),
        "ID: YC1_1552024_1\nĐang thực hiện\nNgười thực hiện: \nNgày: 15/05/2024\nBắt đầu: 05/03/2024 14:07");

    // Dragging stays within 60–95 %; far down, the sheet closes.
    sheet->dragTo(0.99);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.95);
    // Half the height is below the lower limit but not far enough down to close: after the release
    // the sheet stands at 0.6 and is still open.
    sheet->dragTo(0.5);
    sheet->finishDrag();
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.6);
    EXPECT_TRUE(sheet->isVisible());

    // The list has to be the current tab and laid out before rowRect() can tell where its card
    // lies on the screen; otherwise the click could miss.
    tabs->setCurrentIndex(1);
    QCoreApplication::processEvents();
    QTest::mouseClick(jobs->viewport(), Qt::LeftButton, {}, jobs->rowRect(0).center());
    QCoreApplication::processEvents();
    // A count of one means that the request sheet closed as the job sheet opened; the two are not
    // stacked. Closing the job sheet therefore leads to the home page, not back to the request.
    ASSERT_EQ(nav->dialogCount(), 1);
    auto *job = qobject_cast<ui::BottomSheet *>(top());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->objectName(), "taskDetailsSheet");
    // The job sheet is titled with the description of the job's request. Where none of the
    // requests handed over matches the job, the general title checked further down takes its
    // place.
    EXPECT_EQ(job->findChild<QLabel *>("sheetTitle")->text(), "Lau kính");
    EXPECT_EQ(labelTexts(job, "jobHeadLine"),
        (QStringList { "Ngày: 15/05/2024", "ID Công việc: YC1_1552024_1", "ID Yêu cầu: YC1" }));
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_job_sheet.png"));
    click(job->findChild<QPushButton *>("sheetClose"));
    EXPECT_EQ(nav->dialogCount(), 0);

    // A job whose request is not shown; a request without jobs.
    showTaskDetailsFromAdmin(nav, other, { request });
    QCoreApplication::processEvents();
    // This job names YC9 while the only request given is YC1, so the first tab has nothing to
    // describe and no section titles.
    auto *orphan = qobject_cast<ui::BottomSheet *>(top());
    EXPECT_EQ(orphan->findChild<QLabel *>("sheetTitle")->text(), "Chi tiết công việc");
    EXPECT_TRUE(
        labelTexts(orphan->findChild<QTabWidget *>()->widget(0), "detailSectionTitle").isEmpty());
    orphan->done(0);
    BriskoYeuCauModel bare;
    // With nothing set in the request, the title and the badge fall back to fixed texts, and the
    // job of YC9 is not taken for one of its own, so the list gives way to the empty text.
    ui::BottomSheet *empty = showWorkRequestDetails(nav, bare, {}, { other });
    EXPECT_EQ(empty->findChild<QLabel *>("sheetTitle")->text(), "Chi tiết yêu cầu công việc");
    EXPECT_EQ(empty->findChild<QLabel *>("sheetBadge")->text(), "Chưa xác nhận");
    EXPECT_TRUE(labelTexts(empty, "detailSectionTitle").isEmpty());
    EXPECT_EQ(
        labelTexts(empty, "detailsEmptyText"), QStringList { "Chưa có công việc nào được tạo" });
}

// Jobs of request YC1 of one to five lines, a job of another request between them.
QList<BriskoCongViecModel> jobsOfYC1(int count)
{
    // The shape of a job depends on i % 3: 0 is untouched, 1 is started and has a name, 2 is
    // finished and has neither name nor day. Five jobs thus give the shapes 0, 1, 2, 0, 1.
    QList<BriskoCongViecModel> jobs;
    for (int i = 0; i < count; ++i) {
        BriskoCongViecModel job = newJob();
        job.lichLamViecID = QStringLiteral("YC1_%1").arg(i);
        if (i % 3 == 1) {
            job.nguoiThucHien = QStringLiteral("<b>kythuat%1</b>").arg(i);
            job.mocBatDau = QStringLiteral("2024-05-15T08:00:00.000");
            job.hinhAnhTruoc = QStringLiteral("http://127.0.0.1:9/truoc.jpg");
        } else if (i % 3 == 2) {
            // Unset, not empty: the card then has no line for the name at all, and it writes N/A
            // for the day.
            job.nguoiThucHien.reset();
            job.ngay.reset();
            job.mocBatDau = QStringLiteral("2024-05-15T08:00:00.000");
            job.mocKetThuc = QStringLiteral("2024-05-15T10:30:00.000");
            job.hinhAnhSau = QStringLiteral("http://127.0.0.1:9/sau.jpg");
        }
        jobs << job;
        // From two jobs on, the list is one longer than count. Job i stands at index i up to 1 and
        // at i + 1 after that, whereas in the view the row number equals i again because the
        // foreign job is filtered out.
        if (i == 1) {
            BriskoCongViecModel other = newJob();
            other.giaoViecID = QStringLiteral("YC9");
            other.lichLamViecID = QStringLiteral("YC9_1");
            jobs << other;
        }
    }
    return jobs;
}

TEST_F(DetailsTest, TheJobCardsHoldTheSameWidgetsForFiveOrFiveHundredJobsAndATapOpensItsJobOnce)
{
    BriskoYeuCauModel request;
    request.giaoViecID = QStringLiteral("YC1");
    request.moTaCongViec = QStringLiteral("Lau kính");
    // Opens a request sheet with count jobs and brings its list to the front, with events handled
    // so that row positions are valid. The caller gets the sheet as well as the list, because it
    // has to close the sheet before counting dialogs again.
    const auto openJobs = [&](int count) {
        ui::BottomSheet *sheet = showWorkRequestDetails(nav, request, { request }, jobsOfYC1(count));
        auto *tabs = sheet->findChild<QTabWidget *>("sheetTabs");
        tabs->setCurrentIndex(1);
        QCoreApplication::processEvents();
        return std::pair { sheet, tabs->widget(1) };
    };
    int widgets[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto [sheet, tab] = openJobs(i == 0 ? 5 : 500);
        // Counts what the list is made of inside, such as its viewport and scroll bars. Rows are
        // painted, not built of widgets: with even one widget for each card, the two counts would
        // be 495 apart.
        widgets[i] = int(tab->findChildren<QWidget *>().size());
        if (i == 0)
            sheet->grab().save(QStringLiteral("/tmp/h2_jobcards.png"));
        auto *list = qobject_cast<projects::PaintedRowsView *>(tab);
        ASSERT_TRUE(list);
        EXPECT_EQ(list->rowCount(), i == 0 ? 5 : 500);
        // Each sheet is closed before the next is opened, so that the dialog counts further down
        // start from none.
        sheet->done(0);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(widgets[0], widgets[1]);

    // Each card's texts, in list order; the other request's job is left out
    // and a stored name is shown as typed, tags and all.
    auto [sheet, tab] = openJobs(5);
    auto *list = qobject_cast<projects::PaintedRowsView *>(tab);
    ASSERT_TRUE(list);
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r)
        texts << list->rowText(r);
    EXPECT_EQ(texts,
        (QStringList { "ID: YC1_0\nChưa bắt đầu\nNgười thực hiện: \nNgày: 15/05/2024",
            "ID: YC1_1\nĐang thực hiện\nNgười thực hiện: <b>kythuat1</b>\nNgày: 15/05/2024\nBắt đầu: 15/05/2024 08:00",
            "ID: YC1_2\nĐã hoàn thành\nNgày: N/A\nBắt đầu: 15/05/2024 08:00\nKết thúc: 15/05/2024 10:30",
            "ID: YC1_3\nChưa bắt đầu\nNgười thực hiện: \nNgày: 15/05/2024",
            "ID: YC1_4\nĐang thực hiện\nNgười thực hiện: <b>kythuat4</b>\nNgày: 15/05/2024\nBắt đầu: 15/05/2024 08:00" }));
    // Cards are as tall as their lines.
    EXPECT_LT(list->rowRect(0).height(), list->rowRect(2).height());

    // A double click on a card closes the request sheet and opens that job's sheet once.
    doubleClick(list->viewport(), list->rowRect(2).center());
    QCoreApplication::processEvents();
    // One dialog shows both things at once: the request sheet is gone, and the second press of the
    // double click did not open the job a second time.
    ASSERT_EQ(nav->dialogCount(), 1);
    auto *job = qobject_cast<ui::BottomSheet *>(top());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->objectName(), "taskDetailsSheet");
    EXPECT_TRUE(labelTexts(job, "jobHeadLine").contains("ID Công việc: YC1_2"));
    job->done(0);
    QCoreApplication::processEvents();

    // Enter on the current card opens it.
    auto [again, tab2] = openJobs(5);
    auto *keys = qobject_cast<projects::PaintedRowsView *>(tab2);
    keys->setFocus();
    // Making row 3 current does not open it; only the key press does. No mouse is involved, so
    // this is the keyboard's own way to the job sheet.
    keys->setCurrentIndex(keys->model()->index(3, 0));
    QTest::keyClick(keys, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(nav->dialogCount(), 1);
    EXPECT_TRUE(labelTexts(top(), "jobHeadLine").contains("ID Công việc: YC1_3"));

    // A name with a line break takes two lines of its card, as a long one wrapped does.
    QList<BriskoCongViecModel> named = jobsOfYC1(3);
    // Rows 0, 1 and 2 of the view come from entries 0, 1 and 3. The times are taken off the last
    // two so that the cards have the same lines apart from the name, and a difference in height
    // can come only from the name.
    named[0].nguoiThucHien = QStringLiteral("An Bình");
    named[1].nguoiThucHien = QStringLiteral("An\nBình");
    named[1].mocBatDau.reset();
    // (the list holds another request's job at 2)
    named[3].nguoiThucHien = QStringLiteral("An Bình ").repeated(40);
    named[3].mocKetThuc.reset();
    named[3].mocBatDau.reset();
    // The tab has no parent, so the pointer owns it and frees it even when a failed ASSERT leaves
    // the test early.
    std::unique_ptr<QWidget> own(shown(buildJobsListTab(request, named, {})));
    auto *sizes = qobject_cast<projects::PaintedRowsView *>(own.get());
    ASSERT_TRUE(sizes);
    sizes->grab().save(QStringLiteral("/tmp/h2_jobcards_wrap.png"));
    const int line = QFontMetrics(projects::paint::font(13)).height();
    // Measures the card's own area instead of the whole row. The name's row counts as the larger
    // of icon and text: with a line of 17 px the second card is 17 taller than the first, with one
    // of 15 px it is 30 - 16 = 14 taller.
    const auto card = [sizes](int r) { return sizes->areaRect(r, "card").height(); };
    // (a one-line row is as tall as its 16 px icon)
    EXPECT_EQ(card(1), card(0) - std::max(16, line) + 2 * line);
    EXPECT_GT(card(2), card(1));
}

TEST_F(DetailsTest, TheViewerZoomsAndPansAndNamesItsFailure)
{
    ImageViewerDialog *viewer = showFullScreenImage(nav, url("/img/ok.png"), "Sau khi làm");
    ASSERT_TRUE(
        waitUntil([&] { return viewer->image()->state() == ui::NetworkImage::State::Loaded; }));
    // Zoom is held to an upper limit of 5, and the picture stays enlarged for the next step, which
    // needs something to move.
    viewer->setZoom(9);
    EXPECT_DOUBLE_EQ(viewer->zoom(), 5.0);
    // A push far beyond the picture moves it, but only as far as its limit, so the result lies
    // strictly between zero and the distance asked for.
    viewer->panBy(QPointF(100000, 0));
    EXPECT_GT(viewer->pan().x(), 0);
    EXPECT_LT(viewer->pan().x(), 100000);
    // Zooming out again leaves nothing to move, so the earlier offset must be gone and the picture
    // centred.
    viewer->setZoom(0.2);
    EXPECT_EQ(viewer->pan(), QPointF(0, 0));
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_viewer.png"));
    click(viewer->findChild<QToolButton *>("viewerClose"));
    EXPECT_EQ(nav->dialogCount(), 0);

    ImageViewerDialog *broken = showFullScreenImage(nav, url("/img/missing.png"), "Trước khi làm");
    ASSERT_TRUE(
        waitUntil([&] { return broken->image()->state() == ui::NetworkImage::State::Failed; }));
    // The viewer has a failure text of its own, different from the one on the small photo cards.
    EXPECT_EQ(broken->image()->text(), "Không thể tải ảnh");
}

TEST_F(DetailsTest, OnlyTheShownJobCardsAreMeasuredAndEachShowsAtItsTrueHeightAtEveryWidth)
{
    BriskoYeuCauModel request;
    request.giaoViecID = QStringLiteral("YC1");
    // Cards of one to four lines, one name with a stored line break.
    QList<BriskoCongViecModel> jobs;
    // The shape depends on i % 4: 0 has no name line, 1 has an empty name, 2 adds a start and 3
    // adds an end as well.
    for (int i = 0; i < 400; ++i) {
        BriskoCongViecModel job = newJob();
        job.lichLamViecID = QStringLiteral("YC1_%1").arg(i);
        if (i % 4 == 0)
            job.nguoiThucHien.reset();
        if (i % 4 >= 2)
            job.mocBatDau = QStringLiteral("2024-05-15T08:00:00.000");
        if (i % 4 == 3)
            job.mocKetThuc = QStringLiteral("2024-05-15T10:30:00.000");
        // Gives eight jobs, 7, 57 and so on up to 357, a name of two lines. Row 7 is the first of
        // them, which is why the estimates are compared as equal for rows 0 to 6 and as different
        // for row 7.
        if (i % 50 == 7)
            job.nguoiThucHien = QStringLiteral("An\nBình");
        jobs << job;
    }
    std::unique_ptr<QWidget> own(shown(buildJobsListTab(request, jobs, {})));
    auto *list = qobject_cast<projects::PaintedRowsView *>(own.get());
    ASSERT_TRUE(list);
    // The estimate is a replaceable function on the list. While it is set, rows outside the view
    // can go unmeasured; the comparison further down takes it away to have every row measured.
    ASSERT_TRUE(list->estimatedHeight);
    const int last = list->rowCount() - 1;
    // Read afresh at each call, because the tab is resized twice below and a height is true only
    // for the width it was measured at.
    const auto width = [list] { return list->viewport()->width(); };
    // Where nothing wraps, the estimate is the card's height, so the scroll
    // range is exact before a row is seen.
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(list->estimatedHeight(r, width()), list->rowHeight(r, width())) << r;
    // The estimate does not count a line break stored in a name, so this card gets its true height
    // only once it is measured.
    EXPECT_NE(list->estimatedHeight(7, width()), list->rowHeight(7, width()));
    EXPECT_TRUE(list->isRowMeasured(0));
    EXPECT_FALSE(list->isRowMeasured(last));

    // Narrow, where the texts wrap, at the top, in the middle and at the end:
    // every shown card at its true height, the end reached at once.
    own->resize(170, 500);
    QCoreApplication::processEvents();
    // Walks all rows but checks only those touching the viewport: each must be measured and stand
    // at the height its text needs at the present width. The count at the end keeps the check from
    // passing when no row is in view.
    const auto shownTrue = [&](const char *where) {
        const QRect view = list->viewport()->rect();
        int seen = 0;
        for (int r = 0; r <= last; ++r)
            if (list->rowRect(r).intersects(view)) {
                ++seen;
                EXPECT_TRUE(list->isRowMeasured(r)) << where << " " << r;
                EXPECT_EQ(list->rowRect(r).height(), list->rowHeight(r, width())) << where << " " << r;
            }
        EXPECT_GT(seen, 0) << where;
    };
    shownTrue("top");
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    shownTrue("middle");
    list->scrollToBottom();
    QCoreApplication::processEvents();
    shownTrue("end");
    // QRect's bottom() is the last pixel inside the rectangle, so a card flush with the lower edge
    // ends at the height minus one. A gap or a cut-off card here would mean that the scroll range
    // was still built on estimates.
    EXPECT_EQ(list->rowRect(last).bottom(), list->viewport()->height() - 1);
    list->grab().save(QStringLiteral("/tmp/j4_jobcards_narrow_end.png"));
    // The end looks as it does with every card measured.
    {
        const QImage lazy = list->viewport()->grab().toImage();
        // Takes the estimate out and leaves none in its place. Changing it does not lay the rows
        // out again by itself, hence the relayoutRows() here and again after it is put back; the
        // later steps need it back to test measuring on demand.
        const auto estimate = std::exchange(list->estimatedHeight, nullptr);
        list->relayoutRows();
        QCoreApplication::processEvents();
        list->scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_TRUE(lazy == list->viewport()->grab().toImage());
        list->estimatedHeight = estimate;
        list->relayoutRows();
        QCoreApplication::processEvents();
    }

    // The keyboard reaches both ends; the current card shows whole.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_PageDown);
    QTest::keyClick(list, Qt::Key_PageDown);
    QCoreApplication::processEvents();
    // contains() asks for the whole card to lie inside the viewport, not just a part of it. Paging
    // down from the first row brings in cards that may have been only estimated until then, and
    // their new heights must not push the current one out.
    const QRect current = list->rowRect(list->currentIndex().row());
    EXPECT_TRUE(list->viewport()->rect().contains(current)) << current.y();
    shownTrue("paged");

    // Wide again: the heights follow the new width.
    own->resize(600, 700);
    QCoreApplication::processEvents();
    shownTrue("wide");
    // The current card is checked on its own, since shownTrue() looks only at cards in view and
    // the resize may have moved it out.
    EXPECT_EQ(list->rowRect(list->currentIndex().row()).height(),
        list->rowHeight(list->currentIndex().row(), width()));
}

} // namespace
} // namespace vx::test
