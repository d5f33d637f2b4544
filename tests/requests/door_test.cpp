// The door of the work-request area: its video, its download panel and the
// dashboard it opens.
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "projects/requests/brisko_sync.h"
#include "projects/requests/projectmanagement4.h"
#include "projects/requests/projectmanagement4ad.h"
#include "projects/requests/projectmanagement4kh.h"
#include "projects/requests/projectmanagement4kt.h"
#include "requests_fixture.h"
#include "shell/main_screen.h"
#include "support/black_edges.h"
#include "ui/page_header.h"
#include "ui/sync_steps_panel.h"

namespace vx::test {
namespace {

using vx::ui::StepLook;

QByteArray accountsWith(const QString &role)
{
    return QStringLiteral(R"([{"Username":"dichvu4","PhanLoai":"%1","DiaDiem":"Sao Mai"}])")
        .arg(role)
        .toUtf8();
}

class DoorTest : public RequestsTest {
protected:
    void SetUp() override
    {
        RequestsTest::SetUp();
        signInAs(QStringLiteral("dichvu4"));
        serveEveryStep();
    }
    void serveEveryStep()
    {
        backend.on("GET", "/cleanrole/dichvu4", Reply::json(accountsWith("Admin")));
        backend.on("GET", "/cleancongviec/dichvu4",
            Reply::json(R"([{"LichLamViecID":"YC1_1","GiaoViecID":"YC1"}])"));
        backend.on("GET", "/cleanyeucau/dichvu4",
            Reply::json(R"([{"GiaoViecID":"YC1","NgayBatDau":"2024-05-13"}])"));
    }

    // Opens the door over a home page, as the launcher does.
    ProjectManagement4 *openFromLauncher()
    {
        showHome(new QLabel(QStringLiteral("launcher")));
        door = new ProjectManagement4;
        nav->push(door);
        return door;
    }
    // Opens the door with its video playing and holds the second step's
    // answer until the test opens the gate returned.
    std::shared_ptr<ReplyGate> openHeldAtTheSecondStep()
    {
        auto answer = std::make_shared<ReplyGate>();
        backend.on("GET", "/cleancongviec/dichvu4", Reply::json("null").heldBy(answer));
        openFromLauncher();
        video.assets->last()->finishOpening(QSize(640, 360));
        video.assets->last()->deliverFrame(QColor(0x0D, 0x47, 0xA1));
        EXPECT_TRUE(waitUntil([&] { return door->runner()->state().current == 1; }));
        return answer;
    }
    bool waitForEnd()
    {
        if (!door)
            return false;
        bool ended = false;
        // Heard only during this wait: a later retry emits again.
        QObject waiting;
        QObject::connect(door, &ProjectManagement4::syncFinished, &waiting, [&ended] { ended = true; });
        return waitUntil([&] { return ended || !door; });
    }
    QList<StepLook> looks() const
    {
        QList<StepLook> out;
        for (int i = 0; i < 3; ++i)
            out << ui::stepLook(door->runner()->state(), i);
        return out;
    }
    QStringList paths() const
    {
        QStringList out;
        for (const RecordedRequest &r : backend.requests())
            out << r.path;
        return out;
    }

    QPointer<ProjectManagement4> door;
};

TEST_F(DoorTest, DownloadsTheThreeStepsAndPutsTheAdministratorDashboardInItsPlace)
{
    openFromLauncher();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AdminDashboard *>(top()) != nullptr; }));
    EXPECT_EQ(paths(),
        QStringList({ "/cleanrole/dichvu4", "/cleancongviec/dichvu4", "/cleanyeucau/dichvu4" }));
    EXPECT_EQ(nav->depth(), 2); // the door's route was replaced, the launcher stays below
    EXPECT_EQ(pref(requests::UserRoleKey), "Admin");
    EXPECT_EQ(pref(requests::LastSyncTimeKey), "2024-05-15T10:00:00.000");
    // The keys other modules keep for themselves stay untouched.
    EXPECT_EQ(pref("user_role"), "<none>");
    EXPECT_EQ(pref("last_sync_time"), "<none>");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(door.isNull());
}

TEST_F(DoorTest, TheBackgroundVideoLoopsAtFullVolumeAndIsStartedAgainWhenItStops)
{
    backend.on("GET", "/cleanrole/dichvu4", Reply::json(accountsWith("xyz"))); // the door stays
    openFromLauncher();
    FakeMediaPlayer *player = video.assets->last();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->sources, QList<QUrl>({ QUrl("qrc:/assets/appvideobrisko.mp4") }));
    EXPECT_FALSE(door->isVideoReady());
    player->finishOpening();
    EXPECT_TRUE(door->isVideoReady());
    EXPECT_TRUE(player->isLooping());
    EXPECT_EQ(player->volume(), 1.0);
    EXPECT_TRUE(player->isPlaying());
    player->pause();
    EXPECT_TRUE(player->isPlaying());
    player->reachEnd();
    EXPECT_TRUE(player->isPlaying());

    // Closing the door releases its player.
    QPointer<FakeMediaPlayer> guard(player);
    click(vx::ui::pageHeaderOf(door)->backButton());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(DoorTest, AsTheProjectTabsContentTheDashboardReplacesTheMainScreenAndBackBringsItAgain)
{
    auto *mainPage = new QWidget;
    auto *layout = new QVBoxLayout(mainPage);
    door = new ProjectManagement4;
    layout->addWidget(door);
    showHome(mainPage);
    EXPECT_FALSE(vx::ui::pageHeaderOf(door)->backButton()->isVisible());

    backend.on("GET", "/cleanrole/dichvu4", Reply::json(accountsWith("Nghiệm thu")));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<CustomerDashboard *>(top()) != nullptr; }));
    EXPECT_EQ(nav->depth(), 1);
    auto *dashboard = qobject_cast<CustomerDashboard *>(top());
    EXPECT_EQ(nav->widgetOf(nav->homeRoute()), dashboard);

    QToolButton *back = dashboard->header()->backButton();
    EXPECT_TRUE(back->isVisible());
    click(back);
    // The fresh main screen may open its sign-in dialog over itself: count pages only.
    EXPECT_EQ(nav->depth() - nav->dialogCount(), 1);
    EXPECT_NE(qobject_cast<MainScreen *>(nav->widgetOf(nav->homeRoute())), nullptr);
}

TEST_F(DoorTest, AnAccountWithoutRoleEndsTheDownloadWithTheUnknownRoleWarning)
{
    backend.on("GET", "/cleanrole/dichvu4", Reply::json(R"({"Username":"dichvu4"})"));
    openFromLauncher();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(top(), door.data());
    EXPECT_EQ(nav->lastSnackBarText(),
        "Đồng bộ hoàn thành, nhưng vai trò người dùng không xác định: Unknown");
    EXPECT_EQ(nav->lastSnackBarColor(), QColor(0xF5, 0x7C, 0x00));
    EXPECT_EQ(looks(), QList<StepLook>({ StepLook::Done, StepLook::Done, StepLook::Done }));
    EXPECT_TRUE(door->startButton()->isVisible());
    EXPECT_TRUE(door->continueButton()->isVisible());
    EXPECT_TRUE(door->retryButton()->isVisible());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_door_done.png"));

    click(door->continueButton());
    EXPECT_EQ(nav->lastSnackBarText(), "Không xác định được vai trò người dùng");
    EXPECT_EQ(top(), door.data());

    // Once the role is known, "Tiếp tục" routes by the role the accounts gave.
    backend.on("GET", "/cleanrole/dichvu4", Reply::json(accountsWith("KỸ THUẬT")));
    click(door->retryButton());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WorkerDashboard *>(top()) != nullptr; }));
}

TEST_F(DoorTest, AFailedStepStopsTheDownloadKeepingTheRowsOfTheStepsBeforeIt)
{
    BriskoYeuCauModel old;
    old.giaoViecID = QStringLiteral("YCCU");
    await(db().insertBriskoYeuCau(old));
    backend.on("GET", "/cleanyeucau/dichvu4", Reply::json("<!doctype html>"));
    openFromLauncher();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(looks(), QList<StepLook>({ StepLook::Done, StepLook::Done, StepLook::Failed }));
    EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại.");
    EXPECT_FALSE(door->warningStrip()->isVisible());
    EXPECT_TRUE(door->retryButton()->isVisible());
    EXPECT_FALSE(door->continueButton()->isVisible());
    EXPECT_FALSE(door->startButton()->isVisible());
    EXPECT_EQ(sql("SELECT TaiKhoan FROM Brisko_TaiKhoan").size(), 1);
    EXPECT_EQ(sql("SELECT GiaoViecID FROM Brisko_CongViec").value(0).value("GiaoViecID"), "YC1");
    EXPECT_EQ(sql("SELECT GiaoViecID FROM Brisko_YeuCau").value(0).value("GiaoViecID"), "YCCU");
    // The time of a download that reached its end is written, failed or not.
    EXPECT_EQ(pref(requests::LastSyncTimeKey), "2024-05-15T10:00:00.000");
}

// A notice or a bare text in place of a step's list is a failed step: the
// step's table keeps its rows and no dashboard opens.
TEST_F(DoorTest, AReplyOfAnotherShapeFailsItsStepAndOpensNoDashboard)
{
    const struct {
        const char *name;
        const char *path;
        QByteArray body;
        QList<StepLook> looks;
    } cases[] = {
        { "accounts: a notice", "/cleanrole/dichvu4", R"({"message":"Không có dữ liệu mới"})",
            { StepLook::Failed, StepLook::Waiting, StepLook::Waiting } },
        { "jobs: a notice", "/cleancongviec/dichvu4", R"({"message":"Không có dữ liệu mới"})",
            { StepLook::Done, StepLook::Failed, StepLook::Waiting } },
        { "requests: a bare text", "/cleanyeucau/dichvu4", R"("Không có dữ liệu mới")",
            { StepLook::Done, StepLook::Done, StepLook::Failed } },
    };
    storeEarlierJobAndRequest();
    bool first = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every other step answers well.
        serveEveryStep();
        backend.on("GET", c.path, Reply::json(c.body));
        if (first) {
            openFromLauncher();
        } else {
            // The earlier job again, in place of the one the last run stored.
            await(db().clearBriskoCongViecTable());
            await(db().clearBriskoYeuCauTable());
            storeEarlierJobAndRequest();
            click(door->retryButton());
        }
        ASSERT_TRUE(waitForEnd());
        EXPECT_EQ(top(), door.data());
        EXPECT_EQ(looks(), c.looks);
        EXPECT_EQ(nav->lastSnackBarText(), "Đồng bộ dữ liệu không hoàn thành. Vui lòng thử lại.");
        EXPECT_TRUE(door->retryButton()->isVisible());
        EXPECT_FALSE(door->continueButton()->isVisible());
        if (first)
            EXPECT_EQ(pref(requests::UserRoleKey), "<none>");
        if (QByteArray(c.path).startsWith("/cleancongviec"))
            EXPECT_EQ(
                sql("SELECT LichLamViecID FROM Brisko_CongViec").value(0).value("LichLamViecID"),
                "CU_1");
        if (QByteArray(c.path).startsWith("/cleanyeucau"))
            EXPECT_EQ(
                sql("SELECT GiaoViecID FROM Brisko_YeuCau").value(0).value("GiaoViecID"), "YCCU");
        first = false;
    }
}

TEST_F(DoorTest, ClosedWhileDownloadingItFinishesTheStepsAndRoutesNowhere)
{
    auto gate = std::make_shared<ReplyGate>();
    backend.on("GET", "/cleanyeucau/dichvu4",
        Reply::json(R"([{"GiaoViecID":"YC1","NgayBatDau":"2024-05-13"}])").heldBy(gate));
    openFromLauncher();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo("/cleanyeucau/.*").size() == 1; }));
    // Back while the last step is on its way: the page is off the stack but
    // not yet deleted when the answer comes.
    click(vx::ui::pageHeaderOf(door)->backButton());
    ASSERT_EQ(nav->depth(), 1);
    gate->open();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(sql("SELECT GiaoViecID FROM Brisko_YeuCau").value(0).value("GiaoViecID"), "YC1");
    EXPECT_EQ(nav->lastSnackBarText(), "");
    EXPECT_EQ(nav->depth(), 1);
    EXPECT_EQ(qobject_cast<QLabel *>(top())->text(), "launcher");
}

TEST_F(DoorTest, AnUnknownUserShowsTheUnregisteredStripAndItsHint)
{
    backend.on(
        "GET", "/cleanrole/dichvu4", Reply::json(R"([{"Username":"DICHVU4","PhanLoai":"Admin"}])"));
    openFromLauncher();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(looks(), QList<StepLook>({ StepLook::Failed, StepLook::Waiting, StepLook::Waiting }));
    EXPECT_EQ(paths(), QStringList({ "/cleanrole/dichvu4" }));
    EXPECT_TRUE(door->warningStrip()->isVisible());
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_door_unknown.png"));
    click(door->warningStrip()->findChild<QPushButton *>("unregisteredHint"));
    EXPECT_EQ(nav->lastSnackBarText(), "Tính năng đang phát triển");
}

TEST_F(DoorTest, WithoutAUserNameNothingIsSent)
{
    prefs().remove(QStringLiteral("username"));
    await(UserCredentials::current()->clearCredentials());
    openFromLauncher();
    ASSERT_TRUE(waitUntil([&] { return door->runner()->state().error; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(backend.count(), 0);
    EXPECT_TRUE(door->warningStrip()->isVisible());
    EXPECT_TRUE(door->retryButton()->isVisible());
}

TEST_F(DoorTest, AStartByHandWithinTheFirstHalfSecondReplacesTheAutomaticOne)
{
    Delay::setCurrent(
        std::make_shared<ScaledDelay>(1)); // real time: 500 ms before the automatic start
    backend.on(
        "GET", "/cleanrole/dichvu4", Reply::json(R"({"Username":"dichvu4","PhanLoai":"xyz"})"));
    openFromLauncher();
    click(door->startButton());
    ASSERT_TRUE(waitForEnd());
    // Past the automatic start's half second; observing only, a slow machine
    // can only shorten what it sees.
    QTest::qWait(600);
    EXPECT_EQ(backend.requestsTo("/cleanrole/.*").size(), 1);
}

TEST_F(DoorTest, TheScreenAsItsUserSeesItWhileDownloading)
{
    // The second step's answer is held until the test has looked.
    const auto answer = openHeldAtTheSecondStep();
    ASSERT_EQ(door->runner()->state().current, 1);
    QTest::qWait(50); // only for the picture below: the panel drawn
    EXPECT_EQ(looks(), QList<StepLook>({ StepLook::Done, StepLook::Running, StepLook::Waiting }));
    EXPECT_TRUE(door->panel()->isVisible());
    EXPECT_FALSE(door->startButton()->isVisible());
    // The back arrow is white over the video, its bar see-through (the
    // next test looks at the pixels).
    EXPECT_EQ(vx::ui::pageHeaderOf(door)->background().alpha(), 0);
    EXPECT_EQ(vx::ui::pageHeaderOf(door)->foreground(), QColor(Qt::white));
    window().grab().save(QStringLiteral(VX_BINARY_DIR "/requests_door.png"));
    answer->open();
    ASSERT_TRUE(waitForEnd());
}

// Above the download panel, the video covers the door to the edges whatever
// the window's shape (maximised by a window manager, resized by hand): no
// black band beside, above or below the picture, and none under the back
// arrow's bar, which lies over the video with the arrow alone.
TEST_F(DoorTest, TheVideoCoversTheDoorToItsEdgesWhileDownloading)
{
    const auto answer = openHeldAtTheSecondStep();
    ASSERT_EQ(door->runner()->state().current, 1);
    const QSize windows[] = { { 1500, 800 }, { 1000, 800 }, { 1280, 720 } };
    for (const QSize &size : windows) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
        window().resize(size);
        QCoreApplication::processEvents();
        ASSERT_TRUE(door->panel()->isVisible());
        const QImage shot = window().grab().toImage();
        QDir().mkpath(QStringLiteral(VX_BINARY_DIR "/screenshots"));
        shot.save(QStringLiteral(VX_BINARY_DIR "/screenshots/requests_door_video_%1x%2.png")
                      .arg(size.width())
                      .arg(size.height()));
        const QWidget *bar = vx::ui::pageHeaderOf(door);
        ASSERT_TRUE(bar->isVisible());
        const QPoint top = door->mapTo(&window(), QPoint(0, 0));
        const int above = door->panel()->mapTo(&window(), QPoint(0, 0)).y();
        const QRect area(top.x(), top.y(), door->width(), above - top.y());
        ASSERT_EQ(area.width(), size.width());
        ASSERT_GT(area.height(), bar->height());
        const BlackEdges black = blackOnEdges(shot, area);
        EXPECT_TRUE(black.none()) << black.count << " black pixels:" << black.where.toStdString();
        // The bar's whole width shows the video, beside the arrow.
        const int middle = top.y() + bar->height() / 2;
        const BlackEdges band = blackOnEdges(shot, QRect(top.x() + 80, middle, area.width() - 80, 1));
        EXPECT_TRUE(band.none()) << band.count << " black pixels in the bar:" << band.where.toStdString();
    }
    answer->open();
    ASSERT_TRUE(waitForEnd());
}

} // namespace
} // namespace vx::test
