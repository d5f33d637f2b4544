// The demo backend's map routes against the program's download and upload.
#include <QProcess>

#include "core/errors.h"
#include "maps/map_backend.h"
#include "maps/map_sync.h"
#include "maps_fixture.h"
#include "support/demo_backend_process.h"
#include "ui/remote_image.h"

using namespace vx::test;

// Runs the real download and upload code against a demo backend in its own process, so both sides
// have to agree on routes and key.
TEST_F(MapsTest, TheDemoServesTheMapTablesAndStoresAnUploadedPlan)
{
    QProcess demo;
    // The same key goes to the process here and to the program through the settings below.
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(
        QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });

    EXPECT_TRUE(await(vx::maps::runMapDownload("quanly2", [](const QString &) { return true; })));
    const auto map = rows("SELECT tenBanDo, chieuDaiMet, chieuCaoMet, hinhAnhBanDo FROM Map_List");
    ASSERT_EQ(map.size(), 1);
    EXPECT_EQ(map[0].value("chieuDaiMet").toDouble(), 120.0);
    EXPECT_EQ(map[0].value("chieuCaoMet").toDouble(), 60.0);
    EXPECT_EQ(rows("SELECT * FROM Map_Floor").size(), 2);
    EXPECT_EQ(rows("SELECT * FROM Map_Zone").size(), 3);
    EXPECT_EQ(rows("SELECT * FROM Map_Position").size(), 3);
    EXPECT_FALSE(await(vx::ui::loadRemoteImage(map[0].value("hinhAnhBanDo").toString())).isNull());

    const vx::RunningWrite running;
    const QString url
        = await(vx::maps::uploadFloorImage(running, FakeFilePicker::fixturePng(), "1715000000009"));
    // The stored plan is fetched back by the address the upload returned; 8 x 4 is the size of the
    // fixture picture.
    EXPECT_EQ(await(vx::ui::loadRemoteImage(url)).size(), QSize(8, 4));

    // Connections are dropped before their server goes, and the process is waited for because
    // QProcess must not be destroyed while it runs.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
