// The drivers' standard day against the fake backend: the check, the exact
// record, the fallback, the date options and the success's sound and confetti.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "attendance/chamcong_backend.h"
#include "attendance/chamlaixe.h"
#include "attendance_fixture.h"
#include "platform/linux/mpv_sound_effect.h"
#include "platform/linux/mpv_video.h"
#include "support/fake_sound_effect.h"
#include "ui/confetti.h"
#include "ui/date_picker.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

// 2024-05-15 08:20 in Hanoi is 01:20 UTC: 19858 days and 4800 s after the epoch.
const QByteArray DrvTodayBody
    = R"({"UID":"lx.binh_1715736000000","NguoiDung":"lx.binh","Ngay":"2024-05-15","Ngay2":"2024-05-15",)"
      R"("BatDau":"08:00:00","KetThuc":"17:00:00","PhanLoaiBatDau":"Công thường","PhanLoaiKetThuc":"Công thường",)"
      R"("DiemChamBatDau":"Chấm tự động - Lái xe/Kỹ thuật","DiemChamKetThuc":"Chấm tự động - Lái xe/Kỹ thuật",)"
      R"("DinhViBatDau":"0,0","DinhViKetThuc":"0,0","KhoangCachBatDau":0,"KhoangCachKetThuc":0,)"
      R"("HopLeBatDau":"Hợp lệ","HopLeKetThuc":"Hợp lệ","TrangThaiBatDau":"OK","TrangThaiKetThuc":"OK",)"
      R"("NguoiDuyetBatDau":"ql.xe","NguoiDuyetKetThuc":"ql.xe","GioLamBatDau":"08:00:00","GioLamKetThuc":"17:00:00",)"
      R"("DiMuonBatDau":0,"DiMuonKetThuc":0,"TongDiMuonNgay":0,"TongCongNgay":1.0,"HinhAnhBatDau":"","HinhAnhKetThuc":""})";

} // namespace

// Adds to the attendance fixture one manager with two drivers, one manager with none, and a fake
// sound service that counts its plays.
class DriverDay : public AttendanceTest {
protected:
    void SetUp() override
    {
        AttendanceTest::SetUp();
        // The base class has already written settings for the check-in screen; these name the
        // backend and the key again and add the drivers by manager. One driver's name has a blank
        // in it, which the address test needs.
        useSettings(QJsonObject {
            { "backend_url", backend.baseUrl() },
            { "client_signing_key", "khoa_thu_nghiem" },
            { "driversByManager",
                QJsonObject { { "ql.xe", QJsonArray { "lx.binh", "lx an" } }, { "ql.trong", QJsonArray {} } } },
        });
        sounds = std::make_shared<FakeSoundEffects>();
        // Registered before a screen exists, because the screen asks for its sound when it is
        // opened.
        vx::platform::Registry::instance().add(vx::platform::channel::SoundEffect, sounds);
    }
    void TearDown() override
    {
        // The override belongs to the dialog class and not to a dialog, and one test sets a
        // function that refers to its own local variables. Left in place, it would reach later
        // tests with those variables gone.
        vx::ui::DatePickerDialog::setOverride({});
        AttendanceTest::TearDown();
    }

    // Does not wait for the sound, so a test that counts plays has to wait for soundReady() itself
    // before it submits.
    ChamLaiXeScreen *openDrivers(const QString &manager = QStringLiteral("ql.xe"))
    {
        if (!nav)
            openWindow();
        auto *screen = new ChamLaiXeScreen(manager);
        nav->push(screen);
        return screen;
    }

    void submit(ChamLaiXeScreen *screen)
    {
        // Read before the click, so that a submission that ends during the click is counted too.
        // Exactly one more is expected, and a refusal counts as finished as well. A failed ASSERT
        // here leaves this helper but not the calling test.
        const int before = screen->submissionsFinished();
        screen->submitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return screen->submissionsFinished() == before + 1; }));
    }

    std::shared_ptr<FakeSoundEffects> sounds;
};

// Follows one submission from the opened screen to the stored record: the check for the day, the
// post, then the message, the sound and the confetti. The clock reads 08:20, yet the record
// carries the standard 08:00 to 17:00, so the time of the click shows up in the UID alone.
TEST_F(DriverDay, RecordsTheExactDayAndCelebratesOnce)
{
    backend.on("GET", "/chamcongls/.*", Reply::json("[]"));
    backend.on("POST", "/chamcongmoilx", Reply::json("{}"));
    auto *screen = openDrivers();
    // The sound loads apart from the screen. Submitting before it is ready would make the play
    // count below a matter of timing.
    ASSERT_TRUE(waitUntil([&] { return screen->soundReady(); }));
    EXPECT_EQ(sounds->effects.size(), 1);
    EXPECT_EQ(sounds->effects[0]->source, ":/assets/alt/success.mp3");
    EXPECT_DOUBLE_EQ(sounds->effects[0]->volume(), 0.6);
    // Nobody was chosen yet: the first name in the manager's list is preselected.
    EXPECT_EQ(screen->selectedDriver(), "lx.binh");
    EXPECT_EQ(screen->shownDate(), QStringLiteral("15/05/2024 (Thứ Tư)"));
    // The note is typed to show that it stays out of the record: the expected body has no key for
    // it, and the field is empty afterwards.
    screen->noteField()->setText(QStringLiteral("ghi chú riêng"));
    submit(screen);

    const auto sent = backend.requests();
    // ASSERT, because the lines below index into the list. Two requests mean one check and one
    // post, with no fallback.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].requestLine, "GET /chamcongls/lx.binh/2024-05-15 HTTP/1.1");
    // The check carries a bearer token, while the post below must go without one.
    EXPECT_TRUE(sent[0].header("Authorization").startsWith("Bearer "));
    EXPECT_EQ(sent[1].requestLine, "POST /chamcongmoilx HTTP/1.1");
    EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[1].hasHeader("Authorization"));
    // Compared as bytes, so the order of the keys and the form of the numbers count too, such as
    // 1.0 for the full day but 0 for the distances. The UID ends in (19858 * 86400 + 4800) * 1000
    // = 1715736000000.
    EXPECT_EQ(sent[1].body, DrvTodayBody);
    EXPECT_EQ(attendanceKeys(sent[1].body).size(), 28);

    EXPECT_EQ(screen->statusText(), QStringLiteral("Chấm công thành công cho lx.binh"));
    EXPECT_TRUE(screen->noteField()->text().isEmpty());
    EXPECT_FALSE(screen->submitting());
    EXPECT_EQ(sounds->plays, 1);
    EXPECT_EQ(screen->confetti()->bursts(), 1);
    EXPECT_TRUE(screen->confetti()->options().hearts);
    EXPECT_EQ(nav->lastSnackBarText(), QStringLiteral("Đã chấm công cho lx.binh"));
    savePng(screen, "driver_done.png");
}

// A record for the day stops the post only if the check itself succeeded. A list or an object with
// content counts as a record, and an empty one of either kind does not. A 404 that carries a
// record and a 500 with unreadable text both let the post go ahead, so a failing check does not
// keep a driver from being recorded.
TEST_F(DriverDay, TheDayCheckDecidesWhetherToPost)
{
    struct Case {
        Reply check;
        bool posts;
    };
    const Case cases[] = {
        { Reply::json("[]"), true },
        { Reply::json("{}"), true },
        { Reply::json(R"([{"UID":"x"}])"), false },
        { Reply::json(R"({"UID":"x"})"), false },
        { Reply::json(R"([{"UID":"x"}])", 404), true },
        { Reply::json("lỗi", 500), true },
    };
    // One screen serves the six cases in turn, so the test also shows that a refused submission
    // leaves the form ready for the next one.
    auto *screen = openDrivers();
    backend.on("POST", "/chamcongmoilx", Reply::json("{}"));
    for (const Case &c : cases) {
        // The count below is for this case alone, so the requests of the case before are dropped.
        // The answer registered next takes the place of the earlier one for the same address.
        backend.clearRequests();
        backend.on("GET", "/chamcongls/.*", c.check);
        submit(screen);
        EXPECT_EQ(backend.requestsTo("/chamcongmoilx").size(), c.posts ? 1 : 0) << c.check.body.toStdString();
        EXPECT_EQ(screen->statusText(),
            c.posts ? QStringLiteral("Chấm công thành công cho lx.binh")
                    : QStringLiteral("Lái xe/kỹ thuật đã có dữ liệu chấm công cho ngày này"))
            << c.check.body.toStdString();
    }
}

// A refused post is tried once more at a second address with the same body, and the user is told
// the outcome of that second try.
TEST_F(DriverDay, FallsBackOnceAndReportsTheSecondAnswer)
{
    backend.on("GET", "/chamcongls/.*", Reply::json("[]"));
    backend.on("POST", "/chamcongmoilx", Reply::text("tạm dừng", 500));
    backend.on("POST", "/chamcongmoi", Reply::json("{}"));
    auto *screen = openDrivers();
    ASSERT_TRUE(waitUntil([&] { return screen->soundReady(); }));
    submit(screen);
    // The first address begins with the whole of the second, so a count of one here relies on the
    // pattern matching the full path and not just its start.
    ASSERT_EQ(backend.requestsTo("/chamcongmoi").size(), 1);
    EXPECT_EQ(backend.requestsTo("/chamcongmoi")[0].body, backend.requestsTo("/chamcongmoilx")[0].body);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Chấm công thành công cho lx.binh"));
    EXPECT_EQ(sounds->plays, 1);

    // Now both addresses refuse, the first with 500 and the second with 503. The message shows the
    // 503 and its text, and the play and burst counts stay at 1 from the first submission.
    backend.on("POST", "/chamcongmoi", Reply::text("bận", 503));
    submit(screen);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Lỗi chấm công: 503. bận"));
    EXPECT_EQ(sounds->plays, 1);
    EXPECT_EQ(screen->confetti()->bursts(), 1);
}

TEST_F(DriverDay, NamesAreEncodedAndAFailedConnectionHasNoFallback)
{
    backend.on("GET", "/chamcongls/.*", Reply::json("[]"));
    backend.on("POST", "/chamcongmoilx", Reply::json("{}"));
    auto *screen = openDrivers();
    // The second driver has a blank in the name, which must reach the server as %20; the first
    // request after the submission is the check for the day.
    screen->selectDriver(QStringLiteral("lx an"));
    submit(screen);
    EXPECT_EQ(backend.requests()[0].target, "/chamcongls/lx%20an/2024-05-15");

    // The app is pointed away from the fake backend, so the request fails without any HTTP status.
    // The message then begins with "Lỗi: ", unlike the "Lỗi chấm công: " that goes with a status.
    useSettings(QJsonObject { { "backend_url", "http://127.0.0.1:9" },
        { "client_signing_key", "khoa_thu_nghiem" } });
    // The two requests of the submission above would otherwise be counted in the final check.
    backend.clearRequests();
    submit(screen);
    EXPECT_TRUE(screen->statusText().startsWith(QStringLiteral("Lỗi: "))) << screen->statusText().toStdString();
    EXPECT_EQ(backend.count(), 0);
}

TEST_F(DriverDay, DateOptionsAndThePicker)
{
    auto *screen = openDrivers();
    const QDateTime now = clock->now();
    screen->selectOption(QStringLiteral("day-2"));
    // The option goes back 48 hours and keeps the time: from 2024-05-15 08:20 to 2024-05-13 08:20.
    // The picker further down gives the same day at midnight instead.
    EXPECT_EQ(screen->selectedDate(), now.addMSecs(-2LL * 24 * 3600 * 1000));
    EXPECT_TRUE(screen->findChild<QAbstractButton *>("driverOption_day-2")->isChecked());

    // Captured by reference below: answer is changed between the calls to play the user's choice,
    // and the other two keep the range that the screen last offered.
    QDate shownFirst, shownLast;
    std::optional<QDate> answer;
    vx::ui::DatePickerDialog::setOverride([&](QDate first, QDate last, QDate) {
        shownFirst = first;
        shownLast = last;
        return answer;
    });
    const QDate today = now.date();
    // A picked day that equals a preset selects that preset, here today and two days back. Ten
    // days back and tomorrow have none and become "custom".
    const std::pair<QDate, const char *> picks[] = {
        { today.addDays(-2), "day-2" },
        { today.addDays(-10), "custom" },
        { today.addDays(1), "custom" },
        { today, "today" },
    };
    for (const auto &[day, option] : picks) {
        answer = day;
        vx::test::await(screen->_selectDate());
        EXPECT_EQ(screen->dateOption(), QString::fromLatin1(option)) << day.toString().toStdString();
        EXPECT_EQ(screen->selectedDate(), QDateTime(day, QTime(0, 0)));
    }
    // The picker offers a window around the fixed day, from 2024-04-15 to 2024-05-16, so tomorrow
    // can still be recorded.
    EXPECT_EQ(shownFirst, today.addDays(-30));
    EXPECT_EQ(shownLast, today.addDays(1));
    // The loop ended on today, so a custom day is picked again, 2024-05-05. With a custom day no
    // preset button may stay checked.
    answer = today.addDays(-10);
    vx::test::await(screen->_selectDate());
    for (QAbstractButton *b : screen->findChildren<QAbstractButton *>())
        if (b->objectName().startsWith("driverOption_"))
            EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // An empty answer stands for a cancelled picker, and the earlier choice has to survive it.
    answer = std::nullopt;
    vx::test::await(screen->_selectDate());
    EXPECT_EQ(screen->dateOption(), "custom");

    // A picked day is recorded at its midnight: 2024-05-05 00:00 in Hanoi is
    // 2024-05-04 17:00 UTC, 19847 days and 61200 s after the epoch.
    backend.on("GET", "/chamcongls/.*", Reply::json("[]"));
    backend.on("POST", "/chamcongmoilx", Reply::json("{}"));
    submit(screen);
    const auto posted = backend.requestsTo("/chamcongmoilx");
    ASSERT_EQ(posted.size(), 1);
    const QVariantMap record = attendanceMap(posted[0].body);
    EXPECT_EQ(record.value("UID").toString(), "lx.binh_1714842000000");
    EXPECT_EQ(record.value("Ngay").toString(), "2024-05-05");
    // The check and the record must name the same local day. Taken from UTC, midnight in Hanoi
    // would fall on 2024-05-04 and the check would look at the wrong day.
    EXPECT_EQ(backend.requests()[0].path, "/chamcongls/lx.binh/2024-05-05");
}

TEST_F(DriverDay, WithoutDriversOrSoundTheScreenStillBehaves)
{
    // This manager is in the settings with an empty list, so there is no driver to preselect and
    // the button has to be disabled.
    auto *empty = openDrivers(QStringLiteral("ql.trong"));
    EXPECT_NE(empty->findChild<QLabel *>("driverEmpty"), nullptr);
    EXPECT_FALSE(empty->submitButton()->isEnabled());
    savePng(empty, "driver_empty.png");

    // Set before the second screen opens, since loading starts with the screen. A sound that
    // cannot load must cost no more than the sound: the record goes out and the confetti still
    // bursts.
    sounds->failLoading = true;
    backend.on("GET", "/chamcongls/.*", Reply::json("[]"));
    backend.on("POST", "/chamcongmoilx", Reply::json("{}"));
    auto *screen = openDrivers();
    submit(screen);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Chấm công thành công cho lx.binh"));
    EXPECT_FALSE(screen->soundReady());
    EXPECT_EQ(sounds->plays, 0);
    EXPECT_EQ(screen->confetti()->bursts(), 1);

    // An empty name never reaches an address ("/chamcongls//…" would be another request).
    backend.clearRequests();
    screen->selectDriver(QString());
    submit(screen);
    EXPECT_EQ(screen->statusText(), QStringLiteral("Vui lòng chọn lái xe/kỹ thuật"));
    EXPECT_EQ(backend.count(), 0);
    // The address builder refuses an empty part by itself, so the rule does not rest on the
    // screen's own message alone.
    EXPECT_THROW(backendUrl(path::History, { QString(), QStringLiteral("2024-05-15") }), vx::Error);
}

// The real facility: our chime among the resources, through the video
// library with its null audio output.
TEST_F(DriverDay, TheChimeLoadsThroughTheVideoLibrary)
{
    auto engine = std::make_shared<vx::platform::MpvEngine>(QStringLiteral("null"));
    vx::platform::MpvSoundEffects effects(engine);
    // Declared after the engine and the effects object, so it is destroyed before them, while both
    // still exist.
    auto owner = std::make_unique<QObject>();
    vx::platform::SoundEffect *chime = effects.create(owner.get());
    // Connected before load, so that an early failure is not missed. The wait ends on success or
    // failure, and a failure then prints its text instead of running into the timeout.
    QSignalSpy failed(chime, &vx::platform::SoundEffect::failed);
    chime->setVolume(0.6);
    chime->load(QString::fromLatin1(DriverSuccessSound));
    ASSERT_TRUE(waitUntil([&] { return chime->isLoaded() || !failed.isEmpty(); }));
    ASSERT_TRUE(failed.isEmpty()) << failed.first().first().toString().toStdString();
    EXPECT_DOUBLE_EQ(chime->volume(), 0.6);
    // The second call comes right after the first, as with two quick submissions, and must restart
    // the sound without raising an error.
    chime->playFromStart();
    chime->playFromStart();
    QCoreApplication::processEvents();
    EXPECT_TRUE(failed.isEmpty());

    // The counterpart with a resource that does not exist: it has to report failure and stay
    // unloaded, and not just remain silent.
    vx::platform::SoundEffect *missing = effects.create(owner.get());
    QSignalSpy missed(missing, &vx::platform::SoundEffect::failed);
    missing->load(QStringLiteral(":/assets/alt/none.mp3"));
    ASSERT_TRUE(waitUntil([&] { return !missed.isEmpty(); }));
    EXPECT_FALSE(missing->isLoaded());
}
