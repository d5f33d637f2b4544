// The check-in screen against the fake backend: what opening loads (once),
// the range search and the automatic check-in, the photo draw, one
// submission at a time, the history with its months and the team sync.
#include <atomic>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "attendance/chamcong2.h"
#include "attendance/chamcong_backend.h"
#include "attendance_fixture.h"
#include "support/cancelled_release.h"
#include "support/replies_without_a_record.h"
#include "ui/confetti.h"
#include "ui/image_loader.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

// The set mixes what the history view must sort out: h1 and h2 are the user's days in May 2024, h3
// is another user's day in that month, h4 and h6 are April days and h5 falls in the year before.
// h1 carries a time in Ngay while the others hold a bare date, and h1 alone has a photo. h2 lacks
// an end and a late total, so it exercises the texts shown for absent values.
const QByteArray ScreenHistory = R"([
 {"UID":"h1","NguoiDung":"nv.an","Ngay":"2024-05-14T00:00:00.000","BatDau":"08:05:00","KetThuc":"17:02:00",
  "TongCongNgay":1.0,"TongDiMuonNgay":5,"HopLeBatDau":"Hợp lệ","PhanLoaiBatDau":"Công thường",
  "HopLeKetThuc":"Sai vị trí","PhanLoaiKetThuc":"Công thường","HinhAnhBatDau":"http://127.0.0.1:9/a.jpg"},
 {"UID":"h2","NguoiDung":"nv.an","Ngay":"2024-05-15","BatDau":"08:20:00","TongCongNgay":0.5,
  "HopLeBatDau":"Hợp lệ","PhanLoaiBatDau":"Công thường"},
 {"UID":"h3","NguoiDung":"nv.binh","Ngay":"2024-05-13","BatDau":"08:00:00"},
 {"UID":"h4","NguoiDung":"nv.an","Ngay":"2024-04-30","BatDau":"08:00:00"},
 {"UID":"h5","NguoiDung":"nv.an","Ngay":"2023-12-29","BatDau":"08:00:00"},
 {"UID":"h6","NguoiDung":"nv.an","Ngay":"2024-04-02","BatDau":"08:00:00"}
])";

class ScreenTest : public AttendanceTest {
protected:
    // The base class sets up first because the replies registered here go to the backend it owns.
    // They are the defaults of a quiet screen: a known role, an empty history and a day without
    // surprises. A test that needs something else registers its own reply for the same path before
    // it opens the screen.
    void SetUp() override
    {
        AttendanceTest::SetUp();
        backend.on("GET", "/myrole/.*", Reply::text("VX-KS"));
        backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json("[]"));
        serveDay();
    }
    // Creating a record and completing one use different paths, so both are counted. A test can
    // then claim that nothing, or exactly one thing, was written without knowing which way the
    // submission took.
    int posts() const { return backend.requestsTo("/chamcong(moi|update/.*)").size(); }
    QPushButton *button(ChamCongScreen *s, const char *name)
    {
        return s->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

} // namespace

// The first opening asks the backend and fills the table and the preferences; the second runs
// against those stores with the request list cleared. A far second point at 10,10 shows that both
// points are stored while the near one is chosen.
TEST_F(ScreenTest, OpeningLoadsTheRoleAndThePointsOnceAndStoresThemOnce)
{
    // The user stands at 0,0. One degree is about 111,319.5 m there, so 0.005 degrees gives 556.6
    // m: rounding shows 557 and truncation 556. The two expectations below differ on purpose.
    servePoints({ "0,0.005", "10,10" });
    ChamCongScreen *screen = openScreen();
    EXPECT_EQ(screen->username(), "nv.an");
    EXPECT_EQ(screen->role(), "VX-KS");
    EXPECT_EQ(screen->approver(), "duyet.ks");
    EXPECT_EQ(backend.requestsTo("/myrole/.*").size(), 1);
    EXPECT_EQ(backend.requestsTo("/chamcong/.*").size(), 1);
    // Two rows for two served points: a load that stored them twice would leave four.
    EXPECT_EQ(count("ChamCong"), 2);
    EXPECT_EQ(prefs().getString("saved_username"), "nv.an");
    EXPECT_EQ(prefs().getString("user_role"), "VX-KS");
    // 556.6 m: out of range, shown rounded in the card and truncated in the status.
    ASSERT_TRUE(screen->nearestPoint());
    EXPECT_FALSE(screen->inRange());
    EXPECT_EQ(screen->findChild<QLabel *>("pointDistance")->text(), "557 mét");
    EXPECT_EQ(screen->statusMessage(), "Ngoài phạm vi chấm công (556m)");
    EXPECT_EQ(screen->autoCheckInsStarted(), 0);
    // The draw of 0.99 left the history alone.
    EXPECT_EQ(screen->historyLoadsStarted(), 0);

    // This must be an ASSERT, since the lines after it dereference the player and a failed EXPECT
    // would run on into a null pointer.
    ASSERT_NE(video.assets->last(), nullptr);
    EXPECT_TRUE(video.assets->last()->options.muted);
    EXPECT_EQ(video.assets->last()->sources.value(0).toString(), "qrc:/assets/appvideorobot.mp4");
    // The fake player does nothing by itself. The test finishes the opening and then hands over
    // one frame, and after both the screen reports the video as ready.
    video.assets->last()->finishOpening();
    video.assets->last()->deliverFrame(QColor(0x90, 0xCA, 0xF9));
    EXPECT_TRUE(screen->videoReady());
    EXPECT_EQ(video.assets->last()->volumes.value(0), 0.0);
    savePng(&window(), "attendance_checkin_out_of_range.png");
    // Below the cards the page's own background shows, not an unpainted black.
    const QImage shot = window().grab().toImage();
    // The sampled pixel sits in the middle, 20 pixels above the lower edge, where no card reaches.
    // Its colour must match exactly.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 20), QColor(0xF3, 0xF6, 0xFA));

    // A second opening reads the stored points and the cached role.
    nav->pop();
    // Clearing here makes the empty request lists below speak of the second opening alone.
    backend.clearRequests();
    ChamCongScreen *again = openScreen();
    EXPECT_EQ(again->role(), "VX-KS");
    EXPECT_TRUE(backend.requestsTo("/myrole/.*").isEmpty());
    EXPECT_TRUE(backend.requestsTo("/chamcong/.*").isEmpty());
    EXPECT_EQ(again->points().size(), 2);
}

// A role that comes as JSON keeps its leading space. The approver look-up with that text finds
// nobody, which leaves the approver empty until a submission needs one.
TEST_F(ScreenTest, AJsonRoleIsTakenAsGivenAndTheDefaultApproverFillsIn)
{
    backend.on("GET", "/myrole/.*", Reply::json(R"({"Role":" VX-RD"})"));
    // The point at 10,10 is far out of range. That keeps the automatic check-in quiet, and it
    // shows that a check-out by hand is still sent, marked as a wrong position.
    servePoints({ "10,10" });
    ChamCongScreen *screen = openScreen();
    EXPECT_EQ(screen->role(), " VX-RD");
    EXPECT_EQ(screen->approver(), "");

    // The submission falls back to the default approver.
    backend.clearRequests();
    button(screen, "checkOutButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 1; }));
    const auto sent = backend.requestsTo("/chamcongmoi");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].body.contains(R"("NguoiDuyetKetThuc":"duyet.rd")"));
    // The out-of-range half is recorded with NOK instead of being refused on the device.
    EXPECT_TRUE(sent[0].body.contains(R"("HopLeKetThuc":"Sai vị trí","TrangThaiKetThuc":"NOK")"));

    // The fallback stays the screen's approver and reaches the hub.
    EXPECT_EQ(screen->approver(), "duyet.rd");
    button(screen, "hubButton")->click();
    // The hub is a new route on top of the check-in screen, so it is found through the top route;
    // the cast gives null if another page opened.
    auto *hub = qobject_cast<ChamCong2Screen *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->approverUsername(), "duyet.rd");
    auto *line = hub->findChild<QLabel *>("hubApprover");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Quản lý: duyet.rd");
    EXPECT_FALSE(line->isHidden());
}

TEST_F(ScreenTest, AFailedRoleLoadAtOpeningIsAskedAgainByTheUserInfoStep)
{
    // The opening load fails; the user-info step asks again and gets the role.
    auto asked = std::make_shared<std::atomic<int>>(0);
    // The counter is raised before the comparison: the first request sees 1 and gets a 500, the
    // second sees 2 and gets the role. The handler holds the shared counter by value, so the
    // counter lives as long as the handler does.
    backend.on("GET", "/myrole/.*", [asked](const RecordedRequest &) {
        return ++*asked == 1 ? Reply::text("busy", 500) : Reply::text("VX-KS");
    });
    servePoints({ "10,10" });
    ChamCongScreen *screen = openScreen();
    // Exactly two requests: one that failed and one repeat, with no further retries after the role
    // arrived.
    EXPECT_EQ(backend.requestsTo("/myrole/.*").size(), 2);
    EXPECT_EQ(screen->role(), "VX-KS");
    EXPECT_EQ(screen->approver(), "duyet.ks");
}

// The automatic check-in hangs on the change from outside to inside, not on being inside. The
// positions walk through each case: out to in, in to in, in to out, and out to in again, which
// must give two submissions in all.
TEST_F(ScreenTest, EnteringTheRangeStartsOneAutomaticCheckInEachTime)
{
    servePoints({ "0,0.005" });
    ChamCongScreen *screen = openScreen();
    EXPECT_FALSE(screen->inRange());
    // Moves the point instead of the user, then refreshes. The load count is read before the click
    // so that an earlier, finished load cannot satisfy the wait. Comparing dinhVi makes sure the
    // nearest point is the new one and not the point of the refresh before.
    auto refresh = [&](const QString &position) {
        servePoints({ position });
        const int before = screen->historyLoadsStarted();
        button(screen, "refreshButton")->click();
        EXPECT_TRUE(waitUntil([&] {
            return screen->historyLoadsStarted() > before && !screen->historyLoading()
                && !screen->busy() && screen->nearestPoint()
                && screen->nearestPoint()->dinhVi == position;
        }));
        // Lets an automatic check-in that is already queued start before the caller looks at the
        // counters.
        QCoreApplication::processEvents();
    };
    // 0.004985 degrees is about 554.9 m, just inside the range, while 556.6 m was outside. The
    // record carries the distance truncated, hence 554 in the body below.
    refresh("0,0.004985"); // out -> in
    // Waiting for the request alone would be too early: the status, the confetti and the busy flag
    // settle when the submission has finished.
    ASSERT_TRUE(waitUntil([&] { return posts() == 1 && screen->submissionsFinished() == 1; }));
    EXPECT_EQ(screen->autoCheckInsStarted(), 1);
    EXPECT_EQ(nav->lastSnackBarText(),
        "Bạn đang trong phạm vi chấm công. Đang tự động chấm công \"Giờ vào\"...");
    const auto created = backend.requestsTo("/chamcongmoi");
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created[0].body.contains(R"("KhoangCachBatDau":554,"HopLeBatDau":"Hợp lệ","TrangThaiBatDau":"OK")"));
    EXPECT_EQ(screen->statusMessage(), "Chấm công thành công");
    EXPECT_GE(screen->confetti()->bursts(), 1);

    // Moving from about 555 m to 445 m stays inside, so the counter must not rise. The next
    // refresh leaves the range and arms the automatic check-in again.
    refresh("0,0.004"); // in -> in
    refresh("0,0.005"); // in -> out
    EXPECT_EQ(screen->autoCheckInsStarted(), 1);
    refresh("0,0.004"); // out -> in again
    ASSERT_TRUE(waitUntil([&] { return posts() == 2 && screen->submissionsFinished() == 2; }));
    EXPECT_EQ(screen->autoCheckInsStarted(), 2);
}

// The step that starts automatically counts as started in each case, before the day's record is
// known. What it then sends depends on that record: a new start, the end on the existing UID, or
// nothing.
TEST_F(ScreenTest, TheAutomaticCheckInRecordsTheMissingHalfOnlyWhileTheDayIsShort)
{
    struct Case {
        const char *name;
        QByteArray todays;
        const char *path; // none: nothing is sent
        const char *half;
    };
    // The third case has an empty KetThuc but a day total of 1.0. Going by the missing end alone
    // would send a check-out, so it shows that the total decides. The second case has the same gap
    // with a total of 0.5 and is completed on a1.
    const QList<Case> cases {
        { "an empty day", "[]", "/chamcongmoi", "\"BatDau\":" },
        { "a start only, worth less", R"([{"UID":"a1","Ngay":"2024-05-15","BatDau":"07:58:00","KetThuc":"","PhanLoaiBatDau":"Công thường","TongCongNgay":0.5}])",
            "/chamcongupdate/a1", "\"KetThuc\":" },
        { "a full day", R"([{"UID":"a1","Ngay":"2024-05-15","BatDau":"07:58:00","KetThuc":"","TongCongNgay":1.0}])",
            nullptr, nullptr },
    };
    for (const Case &c : cases) {
        backend.clearRequests();
        serveDay(c.todays);
        // 0.004 degrees is about 445 m, inside the range, so opening the screen is itself the
        // entry that starts the check-in.
        servePoints({ "0,0.004" });
        // The user name saved by the case before would otherwise carry over. Together with the
        // table cleared at the end of the loop this gives each case a first opening.
        prefs().remove("saved_username");
        ChamCongScreen *screen = openScreen();
        EXPECT_EQ(screen->autoCheckInsStarted(), 1) << c.name;
        if (c.path) {
            EXPECT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 1; })) << c.name;
            const auto sent = backend.requestsTo(QString::fromLatin1(c.path));
            ASSERT_EQ(sent.size(), 1) << c.name;
            EXPECT_TRUE(sent[0].body.contains(c.half)) << c.name;
            // Automatic submissions never draw for a photo.
            EXPECT_TRUE(picker->imageRequests.isEmpty()) << c.name;
        } else {
            // That nothing is sent cannot be waited for directly. The schedule read is the last
            // request before the decision, so once it is answered and the queued events have run,
            // a write would have shown up.
            EXPECT_TRUE(waitUntil([&] {
                return backend.requestsTo("/chamconggio/.*").size() == 1 && backend.allAnswered();
            })) << c.name;
            QCoreApplication::processEvents();
            EXPECT_EQ(posts(), 0) << c.name;
        }
        nav->pop();
        // Stored points are reused by a later opening, so they go before the next case serves its
        // own.
        run(db().clearTable("ChamCong"));
    }
}

// A draw below 0.40 demands a photo and 0.40 itself does not; the two values on either side of the
// limit pin this down. The third part cancels the picker and checks that the check-out leaves no
// request and no locked button behind.
TEST_F(ScreenTest, ThePhotoDrawDecidesAndACancelledPhotoSendsNothing)
{
    // A point out of range keeps the automatic check-in from adding a submission of its own to the
    // counts.
    servePoints({ "10,10" });
    backend.on("POST", "/chamcongmoi", Reply::json(R"({"photoUrl":"file:///etc/hostname"})"));
    picker->path = jpeg();
    ChamCongScreen *screen = openScreen();

    random->draws = { 0.40 };
    button(screen, "checkInButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 1; }));
    EXPECT_TRUE(picker->imageRequests.isEmpty());
    // Without a photo the record goes as plain JSON. value(0) gives an empty request instead of
    // crashing when none arrived.
    EXPECT_EQ(backend.requestsTo("/chamcongmoi").value(0).header("Content-Type"), "application/json");

    random->draws = { 0.39 };
    button(screen, "checkInButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 2; }));
    ASSERT_EQ(picker->imageRequests.size(), 1);
    const auto &asked = picker->imageRequests[0];
    EXPECT_EQ(asked.source, vx::platform::FilePicker::ImageSource::Camera);
    EXPECT_TRUE(asked.preferFrontCamera);
    EXPECT_EQ(asked.quality, 70);
    const auto sent = backend.requestsTo("/chamcongmoi");
    // The list was not cleared, so the first submission still stands at index 0 and the one with
    // the photo at index 1.
    ASSERT_EQ(sent.size(), 2);
    // The parts are searched by name because their place in the list is not what is tested here.
    EXPECT_TRUE(std::any_of(sent[1].parts.begin(), sent[1].parts.end(),
        [](const RecordedRequest::Part &p) { return p.name == "photo" && p.filename == "selfie.jpg"; }));
    // A photo address that is no web address is never read.
    EXPECT_EQ(screen->startPhotoUrl(), "file:///etc/hostname");
    auto *photo = screen->findChild<vx::ui::NetworkImage *>("startPhoto");
    ASSERT_TRUE(waitUntil([&] { return photo->state() == vx::ui::NetworkImage::State::Failed; }));
    EXPECT_TRUE(screen->findChild<QWidget *>("photoCard")->isVisible());

    // From here the picker returns without a picture. The draw of 0.1 is well below the limit, so
    // the check-out has to ask for one.
    picker->cancel = true;
    random->draws = { 0.1 };
    button(screen, "checkOutButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->statusMessage() == "Bắt buộc chụp ảnh để xác minh"; }));
    // Still the two check-ins from above: the cancelled photo ended the submission before any
    // write.
    EXPECT_EQ(backend.requestsTo("/chamcongmoi").size(), 2);
    EXPECT_TRUE(backend.requestsTo("/chamcongupdate/.*").isEmpty());
    // The cancelled path has to give up the busy flag as well, or the user could not try again.
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(button(screen, "checkOutButton")->isEnabled());
}

// The picked photo is a temporary copy that must outlive the screen but not the submission. The
// first half closes the screen while the upload still waits; the second half lets the backend
// refuse the write. The copy must be gone after both.
TEST_F(ScreenTest, ThePhotosCopyLivesUntilTheUploadReadItAndGoesWhenTheCheckInEnded)
{
    servePoints({ "10,10" });
    const QString selfie = jpeg();
    QFile original(selfie);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The content is kept for comparison with the uploaded part, which proves that the upload read
    // a whole file.
    const QByteArray bytes = original.readAll();
    picker->path = selfie;
    picker->copies = true; // as the camera's pictures come
    ChamCongScreen *screen = openScreen();
    // The schedule comes before the photo is read.
    auto gate = std::make_shared<ReplyGate>();
    // Holding this reply stops the submission at a known point: the photo has been taken but not
    // yet read.
    backend.on("GET", "/chamconggio/.*",
        Reply::json(R"([{"GioBatDau":"08:00","GioKetThuc":"17:00","SoPhut":480,"SoCong":1.0}])")
            .heldBy(gate));
    random->draws = { 0.1 };
    button(screen, "checkInButton")->click();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamconggio/.*").size() == 1; }));
    ASSERT_EQ(picker->copied.size(), 1);
    const QString copy = picker->copied[0];
    EXPECT_TRUE(QFile::exists(copy));

    // The screen closes before the upload has read the photo: it still goes.
    nav->pop();
    // Closing a page deletes its widget later, through the event queue. Delivering those events
    // now makes sure the screen is really gone before the submission goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    gate->open();
    // The copy is removed when the submission ends, so its absence also tells that the request
    // below has been made.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(copy); }));
    const auto sent = backend.requestsTo("/chamcongmoi");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(std::any_of(sent[0].parts.begin(), sent[0].parts.end(),
        [&](const RecordedRequest::Part &p) { return p.name == "photo" && p.content == bytes; }));
    EXPECT_TRUE(QFile::exists(selfie)); // the user's own file stays

    // A check-in the backend refuses lets its copy go too.
    backend.on("POST", "/chamcongmoi", Reply::json("{}", 500));
    screen = openScreen();
    random->draws = { 0.1 };
    button(screen, "checkInButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 1; }));
    EXPECT_TRUE(screen->statusMessage().startsWith("Lỗi chấm công: 500"))
        << screen->statusMessage().toStdString();
    ASSERT_EQ(picker->copied.size(), 2);
    EXPECT_FALSE(QFile::exists(picker->copied[1]));
}

// The first write is held open, which keeps the screen busy while two more attempts are made:
// entering the range and a direct call. Both must come to nothing, and neither may be queued for
// later.
TEST_F(ScreenTest, OneSubmissionAtATimeEvenWhenTheRangeIsEnteredMeanwhile)
{
    servePoints({ "0,0.005" });
    auto gate = std::make_shared<ReplyGate>();
    backend.on("POST", "/chamcongmoi", Reply::json("{}").heldBy(gate));
    ChamCongScreen *screen = openScreen();
    button(screen, "checkInButton")->click();
    // The request has reached the backend and its answer is held, so the submission is certain to
    // be under way for the checks that follow.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/chamcongmoi").size() == 1; }));
    EXPECT_TRUE(screen->busy());
    EXPECT_FALSE(button(screen, "checkInButton")->isEnabled());
    EXPECT_EQ(screen->statusMessage(), "Đang xử lý chấm công...");

    // Entering the range now starts no second submission.
    servePoints({ "0,0.004" });
    // The two steps are awaited directly, so the range has changed for certain before the gate
    // opens.
    await(screen->_fetchCheckInLocationsFromServer());
    await(screen->_findNearestCheckInLocation(true));
    EXPECT_TRUE(screen->inRange());
    EXPECT_TRUE(screen->busy());
    // This await would not return if the call waited for the held write; it comes back because a
    // busy screen turns the submission away at once.
    await(screen->_submitCheckIn(StartHalf));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    EXPECT_EQ(backend.requestsTo("/chamcongmoi").size(), 1);
    // A submission begins by reading the day, so one read shows that the rejected attempts did not
    // even get that far.
    EXPECT_EQ(backend.requestsTo(R"(/chamcongls/nv\.an/.*)").size(), 1);
    EXPECT_FALSE(screen->busy());
}

// Covers the way from the raw records to what is visible: filter by user and month, newest day
// first, one row for each day shown, and a reload that returns to the current month.
TEST_F(ScreenTest, HistoryShowsTheUsersDaysOfTheMonthAndCountsEveryRecord)
{
    servePoints({});
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(ScreenHistory));
    // A draw of 0.1 makes the opening load the history, where the 0.99 of the first test did not.
    random->draws = { 0.1 };
    ChamCongScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoadsStarted() == 1 && !screen->historyLoading(); }));
    EXPECT_EQ(screen->statusMessage(), "Không tìm thấy điểm chấm công nào");
    EXPECT_TRUE(screen->findChild<QLabel *>("statusAlone")->isVisible());
    EXPECT_FALSE(screen->findChild<QWidget *>("pointCard")->isVisible());

    // The months are sorted as text in falling order, so 12/2023 stands before 05/2024 although it
    // is older. The selected month is therefore the current one and not simply the first entry.
    EXPECT_EQ(screen->monthOptions(), QStringList({ "12/2023", "05/2024", "04/2024" }));
    EXPECT_EQ(screen->selectedMonth(), "05/2024");
    // h1 and h2 remain; h3 lies in the same month but belongs to another user.
    ASSERT_EQ(screen->shownCheckIns().size(), 2);
    EXPECT_EQ(screen->shownCheckIns()[0].uid, "h2"); // newest first
    // Rows of an earlier build wait for deferred deletion and would still be found by name, so
    // they are removed before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen->findChildren<QWidget *>("historyRow").size(), 2);
    EXPECT_TRUE(button(screen, "viewAllButton")->isVisible());
    EXPECT_FALSE(screen->findChild<QLabel *>("emptyHistory")->isVisible());
    // Gathers the text of each label on the screen, since the rows' labels are looked up by what
    // they show. The values come from h2, apart from the date of h1: no late total reads as 0 and
    // a missing end as N/A.
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel *l : screen->findChildren<QLabel *>())
            out << l->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains("🕒 Công: 0.5"));
    EXPECT_TRUE(texts.contains("⏱ Muộn: 0 phút"));
    EXPECT_TRUE(texts.contains("📅 14/05/2024"));
    EXPECT_TRUE(texts.contains("⇤ N/A"));
    savePng(&window(), "attendance_history.png");

    // An older month, then a reload: the current month again.
    screen->selectMonth("04/2024");
    // h4 and h6 are the two April days.
    EXPECT_EQ(screen->shownCheckIns().size(), 2);
    button(screen, "reloadButton")->click();
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoadsStarted() == 2 && !screen->historyLoading(); }));
    EXPECT_EQ(screen->selectedMonth(), "05/2024");

    button(screen, "viewAllButton")->click();
    ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 1; }));
}

// A history row's photo opens on a tap; a press that a dialog's arrival
// cancels, or one released off the photo, opens nothing.
TEST_F(ScreenTest, AHistoryPhotoOpensOnATapOnly)
{
    servePoints({});
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(ScreenHistory));
    random->draws = { 0.1 };
    ChamCongScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoadsStarted() == 1 && !screen->historyLoading(); }))
        << screen->historyLoadsStarted();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only h1 has a photo address. The image merely paints; its parent widget is the one that
    // takes the tap, so the presses below go there.
    auto *image = screen->findChild<QWidget *>("historyThumb");
    ASSERT_NE(image, nullptr);
    QWidget *thumb = image->parentWidget();
    const auto opened = [&] { return window().findChild<QWidget *>("fullImageDialog") != nullptr; };
    pressUnderADialog(thumb);
    pressAndReleaseOff(thumb);
    // A dialog opened wrongly by one of the two presses gets the chance to appear before it is
    // looked for.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened());
    windowClick(thumb);
    EXPECT_TRUE(waitUntil(opened));
}

// The history is the empty list from SetUp. With no record there is no month to choose and nothing
// to view in full, so both controls stay hidden.
TEST_F(ScreenTest, AnEmptyHistoryShowsItsTextWithoutDropDownOrViewAll)
{
    servePoints({ "0,0.005" });
    random->draws = { 0.1 };
    ChamCongScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoadsStarted() == 1 && !screen->historyLoading(); }));
    EXPECT_TRUE(screen->findChild<QLabel *>("emptyHistory")->isVisible());
    EXPECT_FALSE(screen->findChild<QComboBox *>("monthBox")->isVisible());
    EXPECT_FALSE(button(screen, "viewAllButton")->isVisible());

    // "Báo/Duyệt khác" hands the three values to the hub.
    button(screen, "hubButton")->click();
    auto *hub = qobject_cast<ChamCong2Screen *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->username(), "nv.an");
    EXPECT_EQ(hub->userRole(), "VX-KS");
    EXPECT_EQ(hub->approverUsername(), "duyet.ks");
}

// The sync reports an added record every time it is asked. If the reload it causes were to sync
// again, loading would go round without end; the counts of two loads and one sync show that it
// stops.
TEST_F(ScreenTest, ATeamSyncThatAlwaysReportsChangesReloadsOnce)
{
    // The settings must be in place before the screen opens. Here the user also stands among the
    // approvers, which makes the screen run the team sync under that name.
    useSettings(QJsonObject { { "backend_url", backend.baseUrl() },
        { "client_signing_key", "khoa_thu_nghiem" },
        { "attendance_approvers", QJsonObject { { "VX-KS", "duyet.ks" }, { "nv.an", "nv.an" } } } });
    servePoints({ "10,10" });
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(ScreenHistory));
    backend.on("POST", "/chamconglsnhomwrite/.*",
        Reply::json(R"({"recordsProcessed":3,"recordsAdded":1,"recordsUpdated":0})"));
    random->draws = { 0.1 };
    ChamCongScreen *screen = openScreen();
    ASSERT_TRUE(waitUntil([&] { return screen->historyLoadsStarted() == 2 && !screen->historyLoading(); }));
    // Two loads have been reached at this point; draining the replies and events gives a third one
    // the time to show itself before the counts are checked.
    EXPECT_TRUE(waitUntil([&] { return backend.allAnswered(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.requestsTo(R"(/chamcongls/nv\.an)").size(), 2);
    const auto syncs = backend.requestsTo("/chamconglsnhomwrite/.*");
    ASSERT_EQ(syncs.size(), 1);
    // The path names the first day of the current month, although today is the 15th.
    EXPECT_EQ(syncs[0].target, "/chamconglsnhomwrite/nv.an/2024-05-01");
    EXPECT_EQ(syncs[0].header("Content-Type"), "application/json");
    // The whole text is compared, so the order of the keys and the milliseconds of the timestamp
    // are part of the contract.
    EXPECT_EQ(QString::fromUtf8(syncs[0].body),
        R"({"teamCode":"nv.an","requestor":"nv.an","syncTimestamp":"2024-05-15T08:20:00.000","writeToTable":"ChamCongLS"})");
    EXPECT_EQ(screen->historyLoadsStarted(), 2);
}

TEST(AttendanceConfetti, ASeedGivesTheSameBurstsAndTheShowEndsAfterItsDuration)
{
    QWidget host;
    host.resize(400, 600);
    // Each call builds its own widget, so nothing but the seed links two runs. Thirty steps of 16
    // ms follow 480 ms of flight, long enough for different seeds to drift apart.
    auto positions = [&](quint32 seed) {
        vx::ui::ConfettiWidget confetti(&host, seed);
        confetti.play();
        QList<QPointF> out;
        for (int i = 0; i < 30; ++i)
            confetti.step(16);
        for (const auto &p : confetti.particles())
            out << p.position;
        return out;
    };
    EXPECT_EQ(positions(7), positions(7));
    EXPECT_NE(positions(7), positions(8));

    vx::ui::ConfettiWidget confetti(&host, 7);
    confetti.play();
    EXPECT_EQ(confetti.particles().size(), 35);
    EXPECT_EQ(confetti.options().colors.size(), 6);
    // The loop makes 188 steps of 16 ms, 3008 ms in all, and so just passes the duration of three
    // seconds.
    for (int ms = 0; ms < 3000; ms += 16)
        confetti.step(16);
    EXPECT_FALSE(confetti.isEmitting());
    const int bursts = confetti.bursts();
    EXPECT_GE(bursts, 2);
    // Particles still in the air go on falling after the emission ended. The limit of 2000 steps
    // turns a show that does not end into a failure instead of a hang.
    for (int i = 0; i < 2000 && confetti.isRunning(); ++i)
        confetti.step(16);
    EXPECT_FALSE(confetti.isRunning());
    EXPECT_EQ(confetti.bursts(), bursts);
}

// A reply that holds no usable record must throw, so that a damaged answer is not taken for a user
// without points or days. The empty list is the counterpart and has to pass.
TEST_F(AttendanceTest, PointsAndHistoryRepliesWithoutARecordFailTheirLoad)
{
    // The trace names the reply in a failure message, as all of them share the same lines.
    for (const auto &r : repliesWithoutARecord()) {
        SCOPED_TRACE(r.name);
        backend.on("GET", R"(/chamcong/nv\.an)", Reply::json(r.body));
        backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(r.body));
        EXPECT_THROW(await(fetchPoints(AttendanceUser)), vx::FormatError);
        EXPECT_THROW(await(fetchHistory(AttendanceUser)), vx::FormatError);
    }
    // An empty list is no point and no day, and no failure.
    backend.on("GET", R"(/chamcong/nv\.an)", Reply::json("[]"));
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json("[]"));
    EXPECT_TRUE(await(fetchPoints(AttendanceUser)).isEmpty());
    const HistoryReply history = await(fetchHistory(AttendanceUser));
    EXPECT_EQ(history.status, 200);
    EXPECT_TRUE(history.records.isEmpty());
}
