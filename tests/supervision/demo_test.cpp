// The supervisor's download and writes against the demo backend, which
// checks the authenticated client's tokens as the real backend does.
#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include "core/errors.h"
#include "projects/supervision/supervision_support.h"
#include "supervision_fixture.h"

using namespace vx::test;

class DemoSupervisionTest : public SupervisionTest {
protected:
    void SetUp() override
    {
        SupervisionTest::SetUp();
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        const int port = probe.serverPort();
        probe.close();
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
        demo.start(QStringLiteral(VX_BINARY_DIR "/tools/demo_backend/demo_backend"),
            { "--port", QString::number(port), "--client-key", "khoa_thu_nghiem", "--data",
                QDir::cleanPath(QStringLiteral(VX_SOURCE_DIR "/tools/demo_backend/data")) });
        ASSERT_TRUE(demo.waitForStarted());
        ASSERT_TRUE(waitUntil([&] {
            try {
                return await(vx::http::get(QUrl(base + "/health"))).status == 200;
            } catch (const vx::Error &) {
                return false;
            }
        }));
        useSettings(
            QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    }
    void TearDown() override
    {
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
    EXPECT_EQ(await(vx::http::get(QUrl(base + "/stafflist/giamsat1"))).status, 401);

    ProjectManagement *screen = open();
    EXPECT_EQ(counters.size(), 11);
    EXPECT_EQ(screen->projects(), QStringList({ "Bệnh viện Đa khoa An Bình", "Tòa nhà VX Tower" }));
    EXPECT_EQ(rows("stafflist"), 16);
    EXPECT_EQ(rows("positionlist"), 4);
    EXPECT_EQ(rows("staffbio"), 14);
    EXPECT_GE(rows("chamcongcn"), 16);
    for (const QString &table : DownloadTables)
        EXPECT_GT(rows(table), 0) << table.toStdString();
    EXPECT_EQ(screen->workers().size(), 8);

    await(screen->quickStatusChange(screen->workers().first(), "Nghỉ"));
    EXPECT_EQ(nav->lastSnackBarText(), "Đã cập nhật trạng thái thành công");
    const auto update = await(vx::supervision::postJson(
        "/updatebio", nlohmann::ordered_json { { "UID", "HS-001" }, { "ChieuCao", 160.0 } }));
    EXPECT_EQ(update.status, 200);
}
