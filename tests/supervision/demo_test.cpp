// The supervisor's download and writes against the demo backend, which
// checks the authenticated client's tokens as the real backend does.
#include <QDir>
#include <QProcess>

#include "core/errors.h"
#include "projects/supervision/supervision_support.h"
#include "supervision_fixture.h"
#include "support/demo_backend_process.h"

using namespace vx::test;

// Runs the supervision fixture against a real server process, which is started anew for each test
// and stopped after it.
class DemoSupervisionTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
        ASSERT_FALSE(base.isEmpty());
        // The key must equal the one given to the server by `--client-key`, as the client's
        // requests are checked against it.
        useSettings(
            QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    }
    void TearDown() override
    {
        // The client's connections are dropped while the server still runs. The process is then
        // killed and waited for, so `demo` is not destroyed with a running child.
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        SupervisionTest::TearDown();
    }

    QString base;
    QProcess demo;
};

TEST_F(DemoSupervisionTest, SupervisorDownloadsBothSitesAndWritesAreAccepted)
{
    // A plain request without the client's tokens gets 401, which shows that the server does check
    // them and gives the accepted requests below their meaning.
    EXPECT_EQ(await(vx::http::get(QUrl(base + "/stafflist/giamsat1"))).status, 401);

    ProjectManagement *screen = open();
    EXPECT_EQ(counters.size(), 11);
    EXPECT_EQ(screen->projects(), QStringList({ "Bệnh viện Đa khoa An Bình", "Tòa nhà VX Tower" }));
    EXPECT_EQ(rows("stafflist"), 16);
    EXPECT_EQ(rows("positionlist"), 4);
    EXPECT_EQ(rows("staffbio"), 31); // the whole personnel file: every demo worker
    EXPECT_GE(rows("chamcongcn"), 16);
    for (const QString &table : DownloadTables)
        EXPECT_GT(rows(table), 0) << table.toStdString();
    EXPECT_EQ(screen->workers().size(), 8);

    await(screen->quickStatusChange(screen->workers().first(), "Nghỉ"));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật trạng thái thành công");
    // Posts directly, not through the screen, so the server's own status can be read.
    const auto update = await(vx::supervision::postJson(vx::RunningWrite(), "/updatebio",
        nlohmann::ordered_json { { "UID", "HS-VX101" }, { "ChieuCao", 160.0 } }));
    EXPECT_EQ(update.status, 200);
}
