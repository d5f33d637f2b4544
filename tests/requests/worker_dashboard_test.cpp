// The worker dashboard over rows in the real database, its start and finish
// against the fake backend (main service and image upload), the scanner and
// the camera faked.
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include "core/detach.h"
#include "platform/channels.h"
#include "platform/registry.h"
#include "projects/requests/projectmanagement4kt.h"
#include "projects/requests/request_board.h"
#include "projects/requests/worker_dialogs.h"
#include "projects/requests/worker_tasks.h"
#include "requests_fixture.h"
#include "support/double_click.h"
#include "support/fake_file_picker.h"
#include "support/fake_scanner.h"
#include "ui/bottom_sheet.h"
#include "ui/detail_section.h"
#include "ui/elided_label.h"

namespace vx::test {
namespace {

using namespace vx::requests;

// The signed-in name and the default worker of job(). The spelling counts: a job for "QUANLY2"
// does not belong to this user.
const QString Me = QStringLiteral("quanly2");
const QString MainPath = QStringLiteral("/cleancongviecxong");
// The tail stands for the photo name, which is the job id followed by _before or _after.
const QString UploadPattern = QStringLiteral("/img/upload-to-folder/worker_images/.*");

// Builds a job that has not been started: no marks, no code, no photos. The customer name and the
// rating 4 are there so that a test can see them survive a rewrite of the row. Without a day,
// `ngay` stays unset.
BriskoCongViecModel job(const QString &id, std::optional<QDate> day,
    const QString &request = QStringLiteral("YC1"), const QString &worker = Me)
{
    BriskoCongViecModel j;
    j.lichLamViecID = id;
    j.giaoViecID = request;
    if (day)
        j.ngay = data::DateTime::localMidnight(*day);
    j.nguoiThucHien = worker;
    j.xacNhan = QStringLiteral("Chưa có");
    j.khachHang = QStringLiteral("KH");
    j.khachHangDanhGia = 4;
    j.trangThai = QStringLiteral("ok");
    return j;
}

// `start` may be absent, while the end is fixed at 11:30. The id is part of the description, so
// cards of different requests can be told apart.
BriskoYeuCauModel request(const QString &id, std::optional<QString> start)
{
    BriskoYeuCauModel r;
    r.giaoViecID = id;
    r.moTaCongViec = QStringLiteral("Vệ sinh ") + id;
    r.diaDiem = QStringLiteral("Sao Mai");
    r.thoiGianBatDau = std::move(start);
    r.thoiGianKetThuc = QStringLiteral("11:30");
    return r;
}

QStringList ids(const QList<BriskoCongViecModel> &jobs)
{
    QStringList out;
    // A job without an id shows as "?" and does not drop out, so the length of the list stays
    // true.
    for (const auto &j : jobs)
        out << j.lichLamViecID.value_or(QStringLiteral("?"));
    return out;
}

// The screen tests rest on this day too: the fixture's clock stands at 10:00 on it, as the time
// marks they expect show.
const QDate Today(2024, 5, 15);

TEST(WorkerStatus, TheRuleIsTriedInItsOrder)
{
    const QDateTime now(Today, QTime(10, 0));
    // `change` edits a job dated today and not started, which by itself comes out as Missed. Any
    // other expected status is therefore the work of the change.
    struct Case {
        const char *name;
        std::function<void(BriskoCongViecModel &)> change;
        QString expected;
    };
    const QList<Case> cases {
        { "finished word wins over marks",
            [](auto &j) {
                // The start mark without an end mark would give Doing, so Done proves that the
                // finished word is looked at first.
                j.xacNhan = worker::FinishedWord;
                j.mocBatDau = QStringLiteral("2024-05-15 08:00:00.000");
            },
            worker::Done },
        { "started, no end mark",
            [](auto &j) { j.mocBatDau = QStringLiteral("2024-05-15 08:00:00.000"); },
            worker::Doing },
        { "empty start mark", [](auto &j) { j.mocBatDau = QString(QLatin1String("")); },
            worker::ToDo },
        { "both marks, not finished",
            [](auto &j) {
                j.mocBatDau = QStringLiteral("a");
                j.mocKetThuc = QStringLiteral("b");
            },
            worker::ToDo },
        { "undated", [](auto &j) { j.ngay.reset(); }, worker::ToDo },
        { "today, unstarted", [](auto &) {}, worker::Missed },
        { "earlier, unstarted",
            [](auto &j) { j.ngay = data::DateTime::localMidnight(Today.addDays(-3)); },
            worker::Missed },
        { "tomorrow, unstarted",
            [](auto &j) { j.ngay = data::DateTime::localMidnight(Today.addDays(1)); },
            worker::ToDo },
    };
    for (const Case &c : cases) {
        // A fresh job per case, so that no change carries over into the next.
        BriskoCongViecModel j = job(QStringLiteral("J"), Today);
        c.change(j);
        EXPECT_EQ(getTaskStatus(j, now), c.expected) << c.name;
    }
}

TEST(WorkerStatus, UpcomingDaysFollowTheCalendarNotTheText)
{
    const QDateTime now(QDate(2025, 5, 8), QTime(10, 0));
    // Sorted as text, "10/5/2025" would come before "9/5/2025" and "1/6/2025" before both. The
    // calendar order is 9 May, 10 May, 1 June.
    const QList<BriskoCongViecModel> jobs { job("A", QDate(2025, 5, 10)),
        job("B", QDate(2025, 5, 9)), job("C", QDate(2025, 5, 10)), job("D", QDate(2025, 6, 1)) };
    const QList<WorkerDayGroup> groups = upcomingByDay(upcomingTasks(jobs, now));
    // An ASSERT, because the lines below index into the list.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, "Ngày 9/5/2025");
    EXPECT_EQ(groups[1].title, "Ngày 10/5/2025");
    // Jobs of the same day keep the order they came in.
    EXPECT_EQ(ids(groups[1].jobs), QStringList({ "A", "C" }));
    EXPECT_EQ(groups[2].title, "Ngày 1/6/2025");
}

TEST(WorkerStatus, TimeMarksAreLocalWithMillisecondsAndMicrosecondsWhenSet)
{
    // The mark takes microseconds since the epoch, hence the factor of 1000. Starting from a local
    // time makes the expected text hold in whatever time zone the test runs.
    const qint64 at = QDateTime(QDate(2025, 5, 9), QTime(8, 5, 12, 345)).toMSecsSinceEpoch() * 1000;
    EXPECT_EQ(workerTimeMark(at), "2025-05-09 08:05:12.345");
    // Seven microseconds more turn .345 into .345007. When that part is zero, as above, it is left
    // out and not written as 000.
    EXPECT_EQ(workerTimeMark(at + 7), "2025-05-09 08:05:12.345007");
}

// Holds a signed-in worker and two fakes for scanner and camera. Tests steer the fakes through the
// members, open() puts the screen up, and run() drives a start or a finish to its end.
class WorkerTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        // Both addresses lead to the same fake backend. The /img prefix keeps uploads apart from
        // the posts of the main service, so each kind can be counted by its path.
        useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
            { "image_upload_url", QString(backend.baseUrl() + "/img") } });
        signInAs(Me);
        picker = std::make_shared<FakeFilePicker>();
        scanner = std::make_shared<FakeScanner>();
        auto &r = platform::Registry::instance();
        // Registered under the channel names before open() makes a dashboard, so the screen's
        // actions meet the fakes and not a real camera or scanner.
        r.add(platform::channel::FilePicker, picker);
        r.add(platform::channel::Scanner, scanner);
        // The profile bar takes its second line from this row: role and site joined by a dot.
        BriskoTaiKhoanModel me;
        me.taiKhoan = Me;
        me.phanLoai = QStringLiteral("Kỹ thuật");
        me.diaDiem = QStringLiteral("Khách sạn Sao Mai");
        await(db().insertBriskoTaiKhoan(me));
    }

    WorkerDashboard *open()
    {
        // A home page lies beneath the dashboard, so a test can pop the dashboard again.
        showHome(new QLabel(QStringLiteral("launcher")), QSize(900, 800));
        auto *dashboard = new WorkerDashboard;
        nav->push(dashboard);
        // EXPECT, because an ASSERT cannot be used in a function that returns a value. A load that
        // never ends is reported here, and the test goes on with the dashboard as it is.
        EXPECT_TRUE(waitUntil([&] { return !dashboard->isLoading(); }));
        QCoreApplication::processEvents();
        return dashboard;
    }

    // Polls until a dialog of that name is visible and gives null when the wait runs out, so
    // callers check the result. Hidden dialogs are passed over, since one that was just closed may
    // still exist under the same name.
    QDialog *waitForDialog(const char *name)
    {
        QDialog *found = nullptr;
        waitUntil([&] {
            for (QDialog *d : window().findChildren<QDialog *>(QString::fromLatin1(name)))
                if (d->isVisible())
                    found = d;
            return found != nullptr;
        });
        return found;
    }

    // Runs the action to its end; `during` answers its dialogs. The action
    // is made after the watch is set: it may end before its first wait.
    void run(WorkerDashboard *dashboard, std::function<QCoro::Task<>()> action,
        std::function<void()> during = {})
    {
        bool done = false;
        const auto watch = QObject::connect(
            dashboard, &WorkerDashboard::taskActionFinished, dashboard, [&done] { done = true; });
        // Starts the action without waiting for it, so that `during` can press buttons while the
        // action is suspended on its dialogs.
        detach(action());
        if (during)
            during();
        EXPECT_TRUE(waitUntil([&] { return done; }));
        // The connection refers to the local `done`. Left in place, the next action on the same
        // dashboard would write to a variable that no longer exists.
        QObject::disconnect(watch);
        QCoreApplication::processEvents();
    }

    // Star 0 leaves the preset rating alone, `clear` empties the preset description, and `cancel`
    // leaves the dialog by its other button.
    void answerRating(int star, bool clear = false, bool cancel = false)
    {
        auto *dialog = qobject_cast<WorkerRatingDialog *>(waitForDialog("ratingDialog"));
        // A failed ASSERT leaves this helper only; the calling test carries on and fails in its
        // later checks as well.
        ASSERT_NE(dialog, nullptr);
        if (star)
            click(dialog->findChild<QToolButton *>(QStringLiteral("star%1").arg(star)));
        if (clear)
            dialog->findChild<QPlainTextEdit *>("descriptionField")->clear();
        click(dialog->findChild<QPushButton *>(cancel ? "ratingCancel" : "ratingConfirm"));
    }

    void scriptUploads(const QByteArray &reply = R"({"imageUrl":"http://img/photo.png"})")
    {
        backend.on("POST", UploadPattern, Reply::json(reply));
    }

    // The id is bound, not pasted in, so it may hold any characters. Several rows can come back,
    // because the table accepts the same id twice.
    QList<QVariantMap> rows(const QString &id)
    {
        return await(db().rawQuery(
            QStringLiteral("SELECT * FROM Brisko_CongViec WHERE LichLamViecID = ?"), { id }));
    }

    static QStringList sectionTitles(WorkerDashboard *dashboard)
    {
        QStringList out;
        // Without a task list the result is simply empty, so callers need no check of their own.
        if (auto *list = dashboard->taskList())
            for (const auto &row : list->shownRows())
                if (row.heading)
                    out << row.title;
        return out;
    }
    // The card rows of the painted list, in order, with their row numbers.
    static QList<std::pair<int, vx::requests::WorkerTaskView::Row>> cards(WorkerDashboard *dashboard)
    {
        QList<std::pair<int, vx::requests::WorkerTaskView::Row>> out;
        if (auto *list = dashboard->taskList())
            for (int i = 0; i < list->shownRows().size(); ++i)
                if (!list->shownRows()[i].heading)
                    out.append({ i, list->shownRows()[i] });
        return out;
    }

    // Shared with the registry, so what a test sets here is what the dashboard meets.
    std::shared_ptr<FakeFilePicker> picker;
    std::shared_ptr<FakeScanner> scanner;
};

TEST_F(WorkerTest, TodayAndUpcomingSplitTheUsersJobsAtTheClock)
{
    // The jobs cover the corners of the split: B finished, C running since yesterday, F dated
    // tomorrow but already started, H today with an empty start mark, A plain today, D plain
    // tomorrow, E without a day and G under another spelling of the name.
    BriskoCongViecModel done = job("B", Today.addDays(-5));
    done.xacNhan = worker::FinishedWord;
    done.mocBatDau = QStringLiteral("2024-05-10 08:00:00.000");
    done.mocKetThuc = QStringLiteral("2024-05-10 11:00:00.000");
    BriskoCongViecModel running = job("C", Today.addDays(-1));
    running.mocBatDau = QStringLiteral("2024-05-14 08:00:00.000");
    BriskoCongViecModel startedLater = job("F", Today.addDays(1));
    startedLater.mocBatDau = QStringLiteral("2024-05-15 07:00:00.000");
    BriskoCongViecModel blankStart = job("H", Today);
    blankStart.mocBatDau = QString(QLatin1String(""));
    for (const BriskoCongViecModel &j :
        { job("A", Today), done, running, job("D", Today.addDays(1)), job("E", std::nullopt),
            startedLater, job("G", Today, "YC1", "QUANLY2"), blankStart })
        await(db().insertBriskoCongViec(j));
    await(db().insertBriskoYeuCau(request("YC1", QStringLiteral("08:00"))));

    WorkerDashboard *dashboard = open();
    EXPECT_EQ(dashboard->findChild<QLabel *>("profileName")->text(), Me);
    EXPECT_EQ(
        dashboard->findChild<ui::ElidedLabel *>("profileRole")->text(), "Kỹ thuật • Khách sạn Sao Mai");
    // Dated first, oldest first; the undated one last.
    EXPECT_EQ(ids(dashboard->jobs()), QStringList({ "B", "C", "A", "H", "D", "F", "E" }));

    const auto groups = dashboard->getGroupedTodayTasks();
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].status, worker::Doing);
    EXPECT_EQ(ids(groups[0].jobs), QStringList({ "C" }));
    EXPECT_EQ(ids(groups[1].jobs), QStringList({ "H" }));
    EXPECT_EQ(ids(groups[2].jobs), QStringList({ "B" }));
    EXPECT_EQ(ids(groups[3].jobs), QStringList({ "A" }));
    // F has been started and E has no day, so neither is upcoming, and today's groups do not hold
    // them either.
    EXPECT_EQ(ids(dashboard->getUpcomingTasks()), QStringList({ "D" }));
    EXPECT_EQ(sectionTitles(dashboard),
        QStringList({ "Đang làm (1)", "Cần làm (1)", "Đã làm (1)", "Chưa làm (1)" }));
    // The button follows the shown status only.
    QStringList buttons;
    for (const auto &[row, card] : cards(dashboard))
        buttons << card.job.lichLamViecID.value_or(QString()) + ":" + card.actionText;
    EXPECT_EQ(
        buttons, QStringList({ "C:Xong việc", "H:Bắt đầu làm", "B:Chi tiết", "A:Bắt đầu làm" }));

    // The pictures are for looking at; nothing compares them.
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_worker_today.png"));

    dashboard->findChild<QTabBar *>("workerTabs")->setCurrentIndex(WorkerDashboard::UpcomingTab);
    // value(0) gives an empty text while the list has no heading yet, so the poll never reads past
    // the end.
    ASSERT_TRUE(
        waitUntil([&] { return sectionTitles(dashboard).value(0) == "Ngày 16/5/2024 (1)"; }));
    EXPECT_EQ(sectionTitles(dashboard).size(), 1);
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_worker_upcoming.png"));

    // The next day, the lists are drawn against the new date.
    clock->set(QDateTime(Today.addDays(1), QTime(9, 0)));
    dashboard->setCurrentTab(WorkerDashboard::TodayTab);
    EXPECT_EQ(ids(dashboard->getGroupedTodayTasks()[3].jobs), QStringList({ "A", "D" }));
    EXPECT_EQ(ids(dashboard->getGroupedTodayTasks()[0].jobs), QStringList({ "C", "F" }));
}

TEST_F(WorkerTest, JobsOfOneStatusFollowTheirRequestsStartTimeAnUnknownRequestFirst)
{
    await(db().insertBriskoYeuCau(request("YC9", QStringLiteral("09:00"))));
    await(db().insertBriskoYeuCau(request("YC7", QStringLiteral("06:00"))));
    // A later row of the same id wins.
    await(db().insertBriskoYeuCau(request("YC7", QStringLiteral("07:30"))));
    // J9 goes in before J7, so the expected order cannot come from the order of insertion.
    await(db().insertBriskoCongViec(job("J9", Today, "YC9")));
    await(db().insertBriskoCongViec(job("J7", Today, "YC7")));
    await(db().insertBriskoCongViec(job("JX", Today, "YC-unknown")));

    WorkerDashboard *dashboard = open();
    // 07:30 comes before 09:00, and the job whose request is not in the table goes ahead of both.
    EXPECT_EQ(ids(dashboard->getGroupedTodayTasks()[3].jobs), QStringList({ "JX", "J7", "J9" }));
    ASSERT_FALSE(cards(dashboard).isEmpty());
    // This is JX. With no request to draw on, the card falls back to fixed texts, while the day
    // and the status come from the job itself.
    const auto first = cards(dashboard).first().second;
    EXPECT_EQ(first.title, "Không có mô tả");
    EXPECT_EQ(first.site, "N/A");
    EXPECT_EQ(first.time, "N/A - N/A");
    EXPECT_TRUE(first.area.isEmpty());
    // The prefixes name the field, so a mismatch says which of the two is wrong.
    EXPECT_EQ(QStringList({ "cardDate:" + first.date, "cardStatus:" + first.status }),
        QStringList({ "cardDate:15/5/2024", "cardStatus:Chưa làm" }));
    EXPECT_EQ(first.colour, vx::requests::workerStatusColour(first.status));

    // Its details are refused; a known request's sheet opens at 70 %.
    EXPECT_EQ(dashboard->showTaskDetails(dashboard->getGroupedTodayTasks()[3].jobs[0]), nullptr);
    EXPECT_EQ(nav->lastSnackBarText(), "Không tìm thấy thông tin yêu cầu công việc");
    ui::BottomSheet *sheet
        = dashboard->showTaskDetails(dashboard->getGroupedTodayTasks()[3].jobs[1]);
    ASSERT_NE(sheet, nullptr);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.7);
    // The sheet stays at the height it is dragged to and does not spring back to 0.7.
    sheet->dragTo(0.52);
    EXPECT_DOUBLE_EQ(sheet->heightFraction(), 0.52);
    // The sheet pads day and month to two digits, where the card writes 15/5/2024.
    EXPECT_EQ(sheet->findChild<QLabel *>("sheetDay")->text(), "Ngày: 15/05/2024");
    EXPECT_EQ(sheet->findChild<QLabel *>("sheetJobId")->text(), "ID Công việc: J7");
    EXPECT_NE(sheet->findChild<QPushButton *>("sheetStartButton"), nullptr);
    QCoreApplication::processEvents();
    sheet->grab().save(QStringLiteral(VX_BINARY_DIR "/requests_worker_sheet.png"));
}

TEST_F(WorkerTest, NoJobsShowsBothEmptyTexts)
{
    WorkerDashboard *dashboard = open();
    EXPECT_EQ(
        dashboard->findChild<QLabel *>("emptyText")->text(), "Không có công việc nào cho hôm nay");
    dashboard->setCurrentTab(WorkerDashboard::UpcomingTab);
    QCoreApplication::processEvents();
    QStringList texts;
    // Both tabs hold a label of this name, so the visible one has to be picked. isVisibleTo() asks
    // about visibility within the dashboard, whatever the state of the window around it.
    for (QLabel *l : dashboard->findChildren<QLabel *>("emptyText"))
        if (l->isVisibleTo(dashboard))
            texts << l->text();
    EXPECT_EQ(texts, QStringList({ "Không có công việc nào sắp tới" }));
}

TEST_F(WorkerTest, AStartWithoutCodeOrPhotoSendsNothing)
{
    await(db().insertBriskoCongViec(job("J1", Today)));
    WorkerDashboard *dashboard = open();
    const BriskoCongViecModel j = dashboard->jobs().first();

    // Nothing scanned, the manual entry cancelled.
    run(
        dashboard, [&] { return dashboard->startTask(j); },
        [&] {
            // Closing the scanner without a code leads to the entry by hand. Only when that is
            // cancelled too does the start give up, and the camera is not asked for.
            QDialog *scan = waitForDialog("qrScannerDialog");
            ASSERT_NE(scan, nullptr);
            click(scan->findChild<QToolButton *>("scannerClose"));
            QDialog *manual = waitForDialog("manualCodeDialog");
            ASSERT_NE(manual, nullptr);
            click(manual->findChild<QPushButton *>("manualCodeCancel"));
        });
    EXPECT_EQ(nav->lastSnackBarText(), "QR Code is required to start task");
    EXPECT_EQ(picker->imageRequests.size(), 0);

    // A code typed by hand (blanks count), then the camera cancelled.
    picker->cancel = true;
    run(
        dashboard, [&] { return dashboard->startTask(j); },
        [&] {
            QDialog *scan = waitForDialog("qrScannerDialog");
            ASSERT_NE(scan, nullptr);
            click(scan->findChild<QToolButton *>("scannerClose"));
            QDialog *manual = waitForDialog("manualCodeDialog");
            ASSERT_NE(manual, nullptr);
            // Three blanks count as a code, so the start goes on to the camera, which is then
            // cancelled.
            manual->findChild<QLineEdit *>("manualCodeField")->setText("   ");
            click(manual->findChild<QPushButton *>("manualCodeConfirm"));
        });
    EXPECT_EQ(nav->lastSnackBarText(), "Hình ảnh trước khi làm là bắt buộc");
    // One request over both runs: the first ended before the photo.
    ASSERT_EQ(picker->imageRequests.size(), 1);
    EXPECT_EQ(picker->imageRequests[0].source, platform::FilePicker::ImageSource::Camera);
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(WorkerTest, AStartThatFailsLeavesTheRowAndSaysWhy)
{
    await(db().insertBriskoCongViec(job("J1", Today)));
    WorkerDashboard *dashboard = open();
    const BriskoCongViecModel j = dashboard->jobs().first();
    // The first detection holds no code and does not end the scan; the start goes on to the upload
    // with the one that follows.
    scanner->detections = { {}, { QStringLiteral("QR-1"), QStringLiteral("other") } };

    // The upload answers with success but under another key than imageUrl. Without an address the
    // start stops, and the main service is not called, as the count of 0 below shows.
    scriptUploads(R"({"url":"http://img/x.png"})");
    backend.on("POST", MainPath, Reply::json("{}"));
    run(dashboard, [&] { return dashboard->startTask(j); });
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi bắt đầu công việc: Exception: Image upload succeeded but no URL was returned");
    EXPECT_EQ(backend.requestsTo(UploadPattern).size(), 1);
    EXPECT_EQ(backend.requestsTo(MainPath).size(), 0);

    scriptUploads();
    // Now the upload works and the main service refuses.
    backend.on("POST", MainPath, Reply::text("down", 500));
    run(dashboard, [&] { return dashboard->startTask(j); });
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi bắt đầu công việc: Exception: Failed to submit task start. Status code: 500");
    EXPECT_EQ(nav->lastSnackBarColor(), vx::requests::colour::Red);
    // The local row is written after the main service has accepted, so a refusal leaves the old
    // word and no start mark.
    const auto row = rows("J1");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0]["XacNhan"].toString(), "Chưa có");
    EXPECT_TRUE(row[0]["MocBatDau"].isNull());
    // Nothing stays open over the dashboard once the action has failed.
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(WorkerTest, AStartUploadsTheBeforePhotoPostsSixKeysAndRewritesEveryRowOfTheJob)
{
    // The same job is stored twice on purpose; both rows must be rewritten by one start.
    await(db().insertBriskoCongViec(job("YC1_1552024_1", Today)));
    await(db().insertBriskoCongViec(job("YC1_1552024_1", Today)));
    await(db().insertBriskoYeuCau(request("YC1", QStringLiteral("08:00"))));
    WorkerDashboard *dashboard = open();
    scanner->detections = { { QStringLiteral("QR-SAOMAI-01") } };
    scriptUploads();
    backend.on("POST", MainPath, Reply::json(R"({"message":"ok"})"));

    // The painted "Bắt đầu làm" of the first card, double-clicked: one start.
    auto *list = dashboard->taskList();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(cards(dashboard).isEmpty());
    const int firstCard = cards(dashboard).first().first;
    ASSERT_EQ(list->shownRows()[firstCard].actionText, "Bắt đầu làm");
    bool done = false;
    QObject::connect(
        dashboard, &WorkerDashboard::taskActionFinished, dashboard, [&] { done = true; });
    // actionRect() is in the coordinates of the viewport, which is why the click goes there. The
    // second click lands on a start already under way and must not begin another: one upload and
    // one post are expected below.
    vx::test::doubleClick(list->viewport(), list->actionRect(firstCard).center());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã bắt đầu công việc thành công");

    const auto uploads = backend.requestsTo(UploadPattern);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].target, "/img/upload-to-folder/worker_images/YC1_1552024_1_before");
    ASSERT_EQ(uploads[0].parts.size(), 1);
    EXPECT_EQ(uploads[0].parts[0].name, "image");
    EXPECT_EQ(uploads[0].parts[0].filename, "floor_plan.png");
    QFile fixture(FakeFilePicker::fixturePng());
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    // The file goes up byte for byte, without being scaled or encoded anew.
    EXPECT_EQ(uploads[0].parts[0].content, fixture.readAll());

    const auto posts = backend.requestsTo(MainPath);
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
    // Compared as raw bytes, so the order of the keys and the form of the time are part of the
    // check. 10:00 is the fixture's clock.
    EXPECT_EQ(posts[0].body,
        R"({"lichLamViecID":"YC1_1552024_1","giaoViecID":"YC1","nguoiThucHien":"quanly2",)"
        R"("qrCode":"QR-SAOMAI-01","mocBatDau":"2024-05-15 10:00:00.000",)"
        R"("hinhAnhTruoc":"http://img/photo.png"})");

    const auto written = rows("YC1_1552024_1");
    ASSERT_EQ(written.size(), 2);
    for (const QVariantMap &row : written) {
        EXPECT_EQ(row["XacNhan"].toString(), "Đang thực hiện");
        EXPECT_EQ(row["QRcode"].toString(), "QR-SAOMAI-01");
        EXPECT_EQ(row["MocBatDau"].toString(), "2024-05-15 10:00:00.000");
        EXPECT_EQ(row["HinhAnhTruoc"].toString(), "http://img/photo.png");
        // The day, the customer and the rating 4 were not part of the start and must come through
        // the rewrite unchanged.
        EXPECT_EQ(row["Ngay"].toString(), "2024-05-15");
        EXPECT_EQ(row["KhachHang"].toString(), "KH");
        EXPECT_EQ(row["KhachHangDanhGia"].toLongLong(), 4);
        // These belong to the finish and stay NULL until then.
        for (const char *empty : { "MocKetThuc", "HinhAnhSau", "ThucHienDanhGia", "MoTaThucHien" })
            EXPECT_TRUE(row[empty].isNull()) << empty;
    }
    // The reload shows it running.
    ASSERT_TRUE(waitUntil([&] { return dashboard->getGroupedTodayTasks()[0].jobs.size() == 2; }));
}

TEST_F(WorkerTest, ThePhotoNameIsOneSegmentWhateverTheJobIdHolds)
{
    await(db().insertBriskoCongViec(job("YC1/../x?y#z", Today)));
    WorkerDashboard *dashboard = open();
    scanner->detections = { { QStringLiteral("QR") } };
    scriptUploads();
    backend.on("POST", MainPath, Reply::json("{}"));
    run(dashboard, [&] { return dashboard->startTask(dashboard->jobs().first()); });
    const auto uploads = backend.requestsTo(UploadPattern);
    ASSERT_EQ(uploads.size(), 1);
    // Slashes become %2F, the question mark %3F and the hash %23. The two dots stay as they are,
    // but with encoded slashes around them they form no segment of their own.
    EXPECT_EQ(uploads[0].target, "/img/upload-to-folder/worker_images/YC1%2F..%2Fx%3Fy%23z_before");
}

TEST_F(WorkerTest, AVanishedPhotoStartsWithoutAnAddress)
{
    await(db().insertBriskoCongViec(job("J1", Today)));
    WorkerDashboard *dashboard = open();
    scanner->detections = { { QStringLiteral("QR") } };
    // The camera names a file that does not exist. Unlike a cancelled photo, this does not stop
    // the start: the upload is skipped and the address goes out as null.
    picker->path = root() + "/gone.jpg";
    backend.on("POST", MainPath, Reply::json("{}"));
    run(dashboard, [&] { return dashboard->startTask(dashboard->jobs().first()); });
    EXPECT_EQ(backend.requestsTo(UploadPattern).size(), 0);
    const auto posts = backend.requestsTo(MainPath);
    ASSERT_EQ(posts.size(), 1);
    // The photo address is the last key of the body, so looking at the end is enough.
    EXPECT_TRUE(posts[0].body.endsWith(R"("hinhAnhTruoc":null})")) << posts[0].body.constData();
}

// Adds a job that was started at 08:00 with its code and its before photo on record, and a backend
// that accepts both calls, so a test can go straight to the finish.
class WorkerFinishTest : public WorkerTest {
protected:
    void SetUp() override
    {
        WorkerTest::SetUp();
        BriskoCongViecModel j = job("J1", Today);
        j.xacNhan = worker::StartedWord;
        j.qrCode = QStringLiteral("QR-1");
        j.mocBatDau = QStringLiteral("2024-05-15 08:00:00.000");
        j.hinhAnhTruoc = QStringLiteral("http://img/J1_before.png");
        await(db().insertBriskoCongViec(j));
        await(db().insertBriskoYeuCau(request("YC1", QStringLiteral("08:00"))));
        scriptUploads(R"({"imageUrl":"http://img/J1_after.png"})");
        backend.on("POST", MainPath, Reply::json("{}"));
    }
};

TEST_F(WorkerFinishTest, TheRatingAndDescriptionGoAsTextWithTheBeforeAddressOfTheStart)
{
    struct Case {
        int star;
        bool clear;
        const char *rating;
        const char *description;
    };
    // The first case picks three stars. The second touches nothing and gets the preset 5 and the
    // preset text. The third clears the text, which is then sent as an empty value and not left
    // out.
    for (const Case c : { Case { 3, false, "3", "Hoàn thành tốt" },
             Case { 0, false, "5", "Hoàn thành tốt" }, Case { 0, true, "5", "" } }) {
        // The recorded requests are dropped so that the counts of 1 below hold for this case
        // alone.
        backend.clearRequests();
        // A fresh screen: what the start recorded comes from the row.
        WorkerDashboard *dashboard = open();
        ASSERT_EQ(dashboard->getGroupedTodayTasks()[0].jobs.size(), 1);
        run(
            dashboard, [&] { return dashboard->finishTask(dashboard->jobs().first()); },
            [&] {
                // The star is pressed here and not through answerRating(), because its effect has
                // to be seen before the dialog closes: stars up to the third are lit, the fourth
                // is not.
                if (c.star == 3) {
                    auto *dialog
                        = qobject_cast<WorkerRatingDialog *>(waitForDialog("ratingDialog"));
                    ASSERT_NE(dialog, nullptr);
                    click(dialog->findChild<QToolButton *>("star3"));
                    EXPECT_TRUE(dialog->isLit(3));
                    EXPECT_FALSE(dialog->isLit(4));
                }
                if (c.star == 3)
                    waitForDialog("ratingDialog")
                        ->grab()
                        .save(QStringLiteral(VX_BINARY_DIR "/requests_worker_rating.png"));
                // The same dialog is still open. 0 keeps whatever star is set, including the one
                // just pressed.
                answerRating(0, c.clear);
            });
        EXPECT_EQ(nav->lastSnackBarText(), "Đã hoàn thành công việc thành công");
        const auto uploads = backend.requestsTo(UploadPattern);
        ASSERT_EQ(uploads.size(), 1);
        EXPECT_EQ(uploads[0].target, "/img/upload-to-folder/worker_images/J1_after");
        const auto posts = backend.requestsTo(MainPath);
        ASSERT_EQ(posts.size(), 1);
        // The code, the start mark and the before address come from the row; the end mark is the
        // clock. The rating stands in quotes because it travels as text.
        QByteArray expected(R"({"lichLamViecID":"J1","giaoViecID":"YC1","nguoiThucHien":"quanly2",)"
                            R"("qrCode":"QR-1","mocBatDau":"2024-05-15 08:00:00.000",)"
                            R"("mocKetThuc":"2024-05-15 10:00:00.000","thucHienDanhGia":")");
        expected += c.rating;
        expected += R"(","moTaThucHien":")";
        expected += c.description;
        expected += R"(","hinhAnhTruoc":"http://img/J1_before.png",)"
                    R"("hinhAnhSau":"http://img/J1_after.png"})";
        EXPECT_EQ(posts[0].body, expected);
        const auto row = rows("J1");
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0]["XacNhan"].toString(), "Đã hoàn thành");
        EXPECT_EQ(row[0]["HinhAnhSau"].toString(), "http://img/J1_after.png");
        EXPECT_EQ(row[0]["ThucHienDanhGia"].toString(), c.rating);
        // Put the job back for the next case.
        BriskoCongViecModel again = BriskoCongViecModel::fromMap(row[0]);
        // The word and the end mark are what make the job Done. With both put back and the start
        // mark still there it counts as Doing again, which the check at the top of the loop needs.
        again.xacNhan = worker::StartedWord;
        again.mocKetThuc.reset();
        await(db().updateBriskoCongViec(again));
    }
}

TEST_F(WorkerFinishTest, ACancelledRatingOrPhotoSendsNothing)
{
    WorkerDashboard *dashboard = open();
    const BriskoCongViecModel j = dashboard->jobs().first();
    // The photo is taken before the rating is asked for, but nothing is uploaded until the rating
    // is confirmed, so cancelling it here leaves the backend uncalled. It also passes without a
    // message.
    run(
        dashboard, [&] { return dashboard->finishTask(j); }, [&] { answerRating(0, false, true); });
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_EQ(backend.count(), 0);

    picker->cancel = true;
    // No dialog is answered in this run: a cancelled photo ends the finish before the rating
    // appears.
    run(dashboard, [&] { return dashboard->finishTask(j); });
    EXPECT_EQ(nav->lastSnackBarText(), "Hình ảnh sau khi làm là bắt buộc");
    EXPECT_EQ(backend.count(), 0);

    picker->cancel = false;
    // With the rating confirmed the finish gets as far as the main service, whose refusal leaves
    // the row in its started state.
    backend.on("POST", MainPath, Reply::text("no", 503));
    run(
        dashboard, [&] { return dashboard->finishTask(j); }, [&] { answerRating(0); });
    EXPECT_EQ(nav->lastSnackBarText(),
        "Lỗi khi gửi dữ liệu: Exception: Failed to submit task completion. Status code: 503");
    EXPECT_EQ(rows("J1")[0]["XacNhan"].toString(), "Đang thực hiện");
    EXPECT_EQ(nav->dialogCount(), 0);
}

TEST_F(WorkerTest, ALongSiteIsCutWithAnEllipsisInTheProfileBar)
{
    // There is no WHERE because the signed-in user's account is the one row in the table.
    sql(QStringLiteral("UPDATE Brisko_TaiKhoan SET DiaDiem = 'Khu công nghiệp Tân Thuận, nhà "
                       "xưởng số 12, khu vực kho lạnh phía sau cổng số 3, đường Huỳnh Tấn Phát, "
                       "phường Tân Thuận Đông, quận 7'"));
    WorkerDashboard *dashboard = open();
    // A fixed, narrow width makes sure that the site cannot fit.
    window().resize(860, 700);
    QCoreApplication::processEvents();
    auto *role = dashboard->findChild<ui::ElidedLabel *>("profileRole");
    ASSERT_NE(role, nullptr);
    // The label keeps the full text; the cut exists only in the lines it draws.
    EXPECT_TRUE(role->text().endsWith("quận 7"));
    const QStringList shown = role->lines(role->width());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Kỹ thuật • Khu công nghiệp"));
    EXPECT_TRUE(shown[0].endsWith(QChar(0x2026))) << shown[0].toStdString();
    EXPECT_LE(role->fontMetrics().horizontalAdvance(shown[0]), role->width());
    auto *refresh = dashboard->findChild<QToolButton *>("refreshButton");
    ASSERT_NE(refresh, nullptr);
    // Both edges are mapped to the window, as the two widgets may have different parents. The text
    // must end before the refresh button begins.
    EXPECT_LE(role->mapTo(&window(), QPoint(role->width(), 0)).x(),
        refresh->mapTo(&window(), QPoint(0, 0)).x());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_worker_long_site.png"));
}

// The task list paints its cards: as many widgets with five of today's jobs
// as with five hundred, and a tap on a card away from its button opens the
// job's sheet.
TEST_F(WorkerTest, TheTaskListHoldsNoWidgetPerJob)
{
    await(db().insertBriskoYeuCau(request("YC1", QStringLiteral("08:00"))));
    QList<qsizetype> widgets;
    int made = 0;
    for (const int count : { 5, 500 }) {
        // `made` runs on across the rounds: the second adds J5 to J499 to the five already there.
        for (; made < count; ++made)
            await(db().insertBriskoCongViec(job(QStringLiteral("J%1").arg(made), Today)));
        WorkerDashboard *dashboard = open();
        ASSERT_EQ(cards(dashboard).size(), count);
        // Counted before a sheet is opened, so both rounds measure the same state of the screen.
        widgets << dashboard->findChildren<QWidget *>().size();
        if (count == 5) {
            auto *list = dashboard->taskList();
            const int row = cards(dashboard).first().first;
            // A point just inside the top left corner of the card, well away from its button.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->cardRect(row).topLeft() + QPoint(20, 20));
            ASSERT_TRUE(waitUntil([&] { return window().findChild<ui::BottomSheet *>("taskDetailsSheet") != nullptr; }));
            // The jobs share one day and one request, so the first inserted is the first shown.
            EXPECT_EQ(window().findChild<ui::BottomSheet *>("taskDetailsSheet")->findChild<QLabel *>("sheetJobId")->text(),
                "ID Công việc: J0");
            // Closes the sheet; the pop after the block takes the dashboard away.
            nav->pop();
        }
        nav->pop();
        // Carries out pending deleteLater() calls now, so the old screen is gone before the next
        // one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(widgets[0], widgets[1]);
}

} // namespace
} // namespace vx::test
