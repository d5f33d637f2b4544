// The attendance hub against the fake backend: the once-a-day rule, the
// month figures, the requests download behind the warning counts, the
// buttons by the settings lists.
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

#include "attendance/chamcong2.h"
#include "attendance/chamcongthang.h"
#include "attendance/chamcongvang.h"
#include "attendance_fixture.h"
#include "core/prefs.h"
#include "platform/preferences.h"

using namespace vx::attendance;
using namespace vx::test;

namespace {

// A row for each rule of the month figures: d1 has a date with a time, d2 has numbers as text, d3
// lacks its day value and d4 has one that is no number. d5 belongs to another user and d6 to
// April, so neither may count.
const QByteArray HubHistory = R"([
 {"UID":"d1","NguoiDung":"nv.an","Ngay":"2024-05-02T00:00:00.000","TongCongNgay":1.0,"TongDiMuonNgay":20.0},
 {"UID":"d2","NguoiDung":"nv.an","Ngay":"2024-05-03","TongCongNgay":"0.5","TongDiMuonNgay":"15"},
 {"UID":"d3","NguoiDung":"nv.an","Ngay":"2024-05-06","TongDiMuonNgay":5},
 {"UID":"d4","NguoiDung":"nv.an","Ngay":"2024-05-07","TongCongNgay":"abc"},
 {"UID":"d5","NguoiDung":"nv.binh","Ngay":"2024-05-02","TongCongNgay":1.0},
 {"UID":"d6","NguoiDung":"nv.an","Ngay":"2024-04-30","TongCongNgay":1.0}
])";

// Requests: two waiting for nv.an (an absence and an overtime), one of
// nv.an's leaves undecided, one decided.
const QByteArray HubRequests = R"([
 {"UID":"r1","NguoiDung":"nv.binh","PhanLoai":"Vắng","NguoiDuyet":"nv.an","TrangThai":"Chưa xem"},
 {"UID":"r2","NguoiDung":"nv.binh","PhanLoai":"Tăng ca","NguoiDuyet":"nv.an","TrangThai":"Chưa xem"},
 {"UID":"r3","NguoiDung":"nv.an","PhanLoai":"Nghỉ","NguoiDuyet":"duyet.ks","TrangThai":"Chưa xem"},
 {"UID":"r4","NguoiDung":"nv.an","PhanLoai":"Nghỉ","NguoiDuyet":"duyet.ks","TrangThai":"Đồng ý"}
])";

class HubTest : public AttendanceTest {
protected:
    // The answers are in place before a hub exists, because opening one may start the download at
    // once. A test can register the same address again to replace them.
    void SetUp() override
    {
        AttendanceTest::SetUp();
        backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(HubHistory));
        backend.on("GET", R"(/chamconglsphep/nv\.an)", Reply::json(HubRequests));
    }
    ChamCong2Screen *openHub(const QString &role = QStringLiteral("VX-KS"),
        const QString &approver = QStringLiteral("duyet.ks"), const QString &user = AttendanceUser)
    {
        if (!nav)
            openWindow();
        auto *hub = new ChamCong2Screen(user, role, approver);
        nav->push(hub);
        // Loading ends both after a download and after reading stored figures, so this wait serves
        // the two cases.
        EXPECT_TRUE(waitUntil([&] { return !hub->loading(); }));
        return hub;
    }
    vx::platform::Preferences &store() { return vx::prefs::store(); }
    QLabel *label(QWidget *w, const char *name)
    {
        return w->findChild<QLabel *>(QString::fromLatin1(name));
    }
};

} // namespace

// The rule compares calendar days and not elapsed time: 23:59 yesterday is under nine hours ago
// and downloads again, while 00:01 today does not. A missing or unreadable time counts as no
// refresh.
TEST_F(HubTest, DownloadsOnceACalendarDay)
{
    struct Case {
        const char *lastRefresh; // nullptr: no key
        bool downloads;
    };
    const Case cases[] = {
        { nullptr, true }, { "2024-05-14T23:59:00.000", true }, // yesterday
        { "2024-04-15T08:20:00.000", true }, // same day of another month
        { "not a time", true }, { "2024-05-15T00:01:00.000", false }, // today
    };
    for (const Case &c : cases) {
        // Requests from the pass before would otherwise add to this one's count.
        backend.clearRequests();
        if (c.lastRefresh)
            store().setString("lastRefresh_nv.an", QString::fromLatin1(c.lastRefresh));
        else
            store().remove("lastRefresh_nv.an");
        // The stored figures are set anew for each pass because a download overwrites them. They
        // differ on purpose from what the download gives (1.5, 4 and 20), so the values shown tell
        // where they came from.
        store().setDouble("totalCong_nv.an", 7.5);
        store().setInt("totalWorkDays_nv.an", 8);
        store().setInt("totalLateMinutes_nv.an", 12);
        ChamCong2Screen *hub = openHub();
        EXPECT_EQ(backend.requestsTo(R"(/chamcongls/nv\.an)").size(), c.downloads ? 1 : 0)
            << (c.lastRefresh ? c.lastRefresh : "none");
        // Without the history download the requests are not fetched either, and the warnings stay
        // hidden.
        if (!c.downloads) {
            EXPECT_EQ(hub->figures().totalCong, 7.5);
            EXPECT_EQ(hub->figures().workDays, 8);
            EXPECT_EQ(hub->figures().lateMinutes, 12);
            EXPECT_EQ(label(hub, "hubTotalCong")->text(), "7.5");
            EXPECT_TRUE(backend.requestsTo(R"(/chamconglsphep/.*)").isEmpty());
            EXPECT_FALSE(hub->findChild<QWidget *>("hubWarnings")->isVisible());
        }
        // Takes the hub off, so that the next pass builds a new one that reads the changed
        // preferences.
        nav->pop();
    }
}

TEST_F(HubTest, TheFullRefreshCountsTheMonthAndTheWaitingRequests)
{
    // nv.an's own check-in day with a half not yet seen, from an approval download.
    vx::data::ChamCongLSModel day;
    day.uid = QStringLiteral("x1");
    day.nguoiDung = AttendanceUser;
    day.trangThaiKetThuc = QStringLiteral("Chưa xem");
    // Stored before the hub opens, as the counts are made from the database at the end of its
    // refresh. The refresh must leave this row in place for the seventh count to be 1.
    run(db().batchInsertChamCongLS({ day }));

    ChamCong2Screen *hub = openHub();
    // 1.0 + 0.5; 15 + 5 (20.0 is no whole number); four days of May, "abc" included.
    EXPECT_DOUBLE_EQ(hub->figures().totalCong, 1.5);
    EXPECT_EQ(hub->figures().workDays, 4);
    // 15 + 5: the 15 is text and still counts, while the 20.0 of d1 is passed over.
    EXPECT_EQ(hub->figures().lateMinutes, 20);
    EXPECT_EQ(label(hub, "hubTotalCong")->text(), "1.5");
    EXPECT_EQ(label(hub, "hubWorkDays")->text(), "4");
    EXPECT_EQ(hub->statusText(), "");
    // The four ones come from r1, r2, r3 and the stored day. r4 is already decided and adds
    // nothing.
    EXPECT_EQ(hub->counts(), (HubCounts { 1, 0, 1, 0, 1, 0, 1 }));
    EXPECT_TRUE(hub->findChild<QWidget *>("hubWarnings")->isVisible());
    EXPECT_TRUE(label(hub, "hubWarning0")->text().endsWith("1 lượt báo vắng cần bạn duyệt"));
    // A count of zero hides its own line, although the block around it is visible.
    EXPECT_FALSE(label(hub, "hubWarning1")->isVisible());
    EXPECT_TRUE(label(hub, "hubWarning6")->text().endsWith("1 lượt chấm bất thường chưa duyệt"));
    EXPECT_EQ(label(hub, "hubRole")->text(), "Phòng ban: VX-KS");
    EXPECT_EQ(label(hub, "hubApprover")->text(), "Quản lý: duyet.ks");

    // The fixed clock's local time, without a zone. This is the text that the once-a-day rule
    // reads at the next opening.
    EXPECT_EQ(store().getString("lastRefresh_nv.an"), "2024-05-15T08:20:00.000");
    EXPECT_EQ(store().getDouble("totalCong_nv.an"), 1.5);
    EXPECT_EQ(store().getInt("totalWorkDays_nv.an"), 4);
    EXPECT_EQ(store().getInt("totalLateMinutes_nv.an"), 20);
    // The decided request is stored as well; what is still open is sorted out when counting.
    EXPECT_EQ(count("ChamCongVangNghiTca"), 4);
    savePng(&window(), "attendance_hub.png");

    // The refresh action runs it again: the requests of nv.binh come back once.
    hub->findChild<QToolButton *>("hubRefresh")->click();
    // Opening the hub was the first refresh, so the click makes it two. The table must then still
    // hold four rows and not eight.
    EXPECT_TRUE(waitUntil([&] { return hub->refreshesFinished() == 2; }));
    EXPECT_EQ(count("ChamCongVangNghiTca"), 4);
    EXPECT_EQ(hub->counts(), (HubCounts { 1, 0, 1, 0, 1, 0, 1 }));
}

TEST_F(HubTest, TheRoleAndTheApproverShowAsWritten)
{
    // A label that guesses its format would take this for rich text, hide the tags and try to load
    // the image. Both values come from outside the screen and have to appear letter for letter.
    const QString markup = QStringLiteral(R"(<b>x</b> <img src="file:///etc/hostname">)");
    ChamCong2Screen *hub = openHub(markup, markup);
    for (const char *name : { "hubRole", "hubApprover" }) {
        SCOPED_TRACE(name);
        QLabel *l = label(hub, name);
        ASSERT_NE(l, nullptr);
        // Compared at the end, because the label puts its own caption in front of the value.
        EXPECT_TRUE(l->text().endsWith(markup));
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
    }
}

// Calls the calculation directly, so it needs no window, server or database.
TEST(HubMonthFigures, DayValuesThatAreNoFiniteNumberCountNothing)
{
    // Text can parse to a double that is not finite, and 1e999 overflows to infinity. One such
    // value added to the sum would make the whole month NaN or infinite.
    for (const char *value : { R"("NaN")", R"("nan")", R"("Infinity")", R"("-Infinity")",
             R"("inf")", R"("1e999")" }) {
        const QByteArray body = QByteArray(R"([{"NguoiDung":"nv.an","Ngay":"2024-05-02","TongCongNgay":1.0},)")
            + R"({"NguoiDung":"nv.an","Ngay":"2024-05-03","TongCongNgay":)" + value + "}]";
        const MonthFigures f = monthFigures(body, AttendanceUser, QStringLiteral("2024-05"));
        EXPECT_TRUE(std::isfinite(f.totalCong)) << value;
        EXPECT_DOUBLE_EQ(f.totalCong, 1.0) << value;
        // The day still counts as worked; just its value is left out. The sum therefore stays at
        // the 1.0 of the other day.
        EXPECT_EQ(f.workDays, 2) << value;
    }
}

// A failed download must change nothing that is stored, so that the next opening tries again.
TEST_F(HubTest, ARefusedDownloadKeepsEverythingAndLoadsNoRequests)
{
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json("{}", 500));
    // Five days old, so the hub is due for a download when it opens.
    store().setString("lastRefresh_nv.an", "2024-05-10T09:00:00.000");
    ChamCong2Screen *hub = openHub(QString(), QString());
    EXPECT_EQ(hub->statusText(), "Lỗi tải dữ liệu: 500");
    EXPECT_TRUE(label(hub, "hubStatus")->styleSheet().contains("#e53935"));
    EXPECT_EQ(hub->figures().workDays, 0);
    EXPECT_TRUE(backend.requestsTo(R"(/chamconglsphep/.*)").isEmpty());
    // Had the refusal moved this time to today, the once-a-day rule would block the next try until
    // tomorrow.
    EXPECT_EQ(store().getString("lastRefresh_nv.an"), "2024-05-10T09:00:00.000");
    EXPECT_FALSE(store().contains("totalCong_nv.an"));
    // An empty role hides its block instead of showing a caption with nothing behind it.
    EXPECT_FALSE(hub->findChild<QWidget *>("hubDept")->isVisible());

    // The answer is now a success, but its date is a number where text is expected. The message
    // begins with "Lỗi: " and carries no status, and the failed run still counts as finished.
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(R"([{"Ngay":5}])"));
    hub->findChild<QToolButton *>("hubRefresh")->click();
    EXPECT_TRUE(waitUntil([&] { return hub->refreshesFinished() == 2; }));
    EXPECT_TRUE(hub->statusText().startsWith("Lỗi: ")) << hub->statusText().toStdString();
}

TEST_F(HubTest, ButtonsByTheSettingsLists)
{
    // The fixture's user is in neither settings list here, so these five are the buttons shown
    // without any extra rights.
    ChamCong2Screen *plain = openHub();
    EXPECT_EQ(plain->buttonLabels(),
        QStringList({ "Báo/duyệt\nVắng", "Báo/duyệt\nNghỉ", "Báo/duyệt\nTăng ca",
            "Duyệt chấm\nBất thường", "Lịch sử của tôi\n(NVVP)" }));

    QJsonObject values;
    values["backend_url"] = backend.baseUrl();
    values["client_signing_key"] = "khoa_thu_nghiem";
    // The user stands second in this list, so looking at the first entry alone would not be
    // enough.
    values["driverManagerUsers"] = QJsonArray { "ql.xe", "nv.an" };
    values["monthlySummaryUsers"] = QJsonArray { "nv.an" };
    useSettings(values);
    ChamCong2Screen *both = openHub();
    EXPECT_TRUE(both->canRecordDrivers());
    EXPECT_TRUE(both->canOpenMonthlySummary());
    ASSERT_EQ(both->buttonLabels().size(), 7);
    // The two optional buttons come after the five fixed ones. The numbers in the object names
    // follow the same positions, so hubButton5 is the drivers' button.
    EXPECT_EQ(both->buttonLabels()[5], "Lái xe/ Kỹ thuật");
    EXPECT_EQ(both->buttonLabels()[6], "Tổng hợp tháng");

    // The leave button opens its request screen with the hub's three values.
    both->findChild<QToolButton *>("hubButton1")->click();
    // The cast gives null if another kind of screen is on top, which the ASSERT catches before the
    // fields are read.
    auto *screen = qobject_cast<ChamCongRequestScreen *>(nav->widgetOf(nav->topRoute()));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), "ChamCongNghiScreen");
    EXPECT_EQ(screen->screenType(), ChamCongScreenType::nghi);
    EXPECT_EQ(screen->userRole(), "VX-KS");
    EXPECT_EQ(screen->approverUsername(), "duyet.ks");

    // The last three open the monthly and drivers' screens with the hub's user.
    const std::pair<const char *, const char *> opened[] = { { "hubButton4", "ChamCongThang2Screen" },
        { "hubButton5", "ChamLaiXeScreen" }, { "hubButton6", "ChamCongThangScreen" } };
    for (const auto &[button, name] : opened) {
        // Takes off the screen opened before, so that the hub is on top again for the next click.
        // After the last pass the monthly screen stays open for the check below.
        nav->pop();
        QCoreApplication::processEvents();
        both->findChild<QToolButton *>(button)->click();
        QWidget *top = nav->widgetOf(nav->topRoute());
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->objectName(), QString::fromLatin1(name));
    }
    EXPECT_EQ(qobject_cast<ChamCongThangScreen *>(nav->widgetOf(nav->topRoute()))->username(), "nv.an");
}

TEST_F(HubTest, ARefreshUnderWayFinishesWhenTheHubCloses)
{
    // Holds the reply back until the gate is opened, which fixes the order: the request is out,
    // the hub is deleted, and then the answer comes.
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", R"(/chamcongls/nv\.an)", Reply::json(HubHistory).heldBy(gate));
    openWindow();
    // Built by hand, because openHub waits for the loading to end and that cannot happen while the
    // gate is shut. The QPointer turns null when the hub is deleted.
    QPointer<ChamCong2Screen> hub = new ChamCong2Screen(AttendanceUser, QString(), QString());
    nav->push(hub);
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(R"(/chamcongls/nv\.an)").size() == 1; }));
    nav->pop();
    // deleteLater needs a running event loop to take effect; sending these events by hand makes
    // sure that the hub is gone before the reply arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(hub.isNull());
    gate->open();
    // The refresh has to go on without its screen. The two lines below do not wait, so they rely
    // on this time being written after the figures and the requests.
    EXPECT_TRUE(waitUntil([&] { return store().contains("lastRefresh_nv.an"); }));
    EXPECT_EQ(store().getInt("totalWorkDays_nv.an"), 4);
    EXPECT_EQ(count("ChamCongVangNghiTca"), 4);
}
