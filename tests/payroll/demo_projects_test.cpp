// The demo backend's project list for the payroll office.
#include <QProcess>

#include "core/http.h"
#include "projects/timesheets/timesheet_store.h"
#include "support/demo_backend_process.h"
#include "support/test_env.h"

using namespace vx::test;

// Runs the demo backend as a child process and checks which projects different accounts get from
// it.
class PayrollDemoTest : public AppTest {
protected:
    void TearDown() override
    {
        // Open connections lead to the process killed next, so they are dropped first.
        vx::http::resetConnections();
        demo.kill();
        demo.waitForFinished();
        AppTest::TearDown();
    }
    QProcess demo;
};

TEST_F(PayrollDemoTest, PayrollAccountListsEveryDemoProject)
{
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    // The key has to equal the one the process was started with.
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    // The plain request gets 401.
    EXPECT_EQ(await(vx::http::get(QUrl(base + "/projectgs/congluong"))).status, 401);
    EXPECT_EQ(await(vx::timesheets::fetchProjectList("congluong")),
        (QStringList { "Tòa nhà VX Tower", "Bệnh viện Đa khoa An Bình" }));
    // Other accounts keep their own lists.
    EXPECT_TRUE(await(vx::timesheets::fetchProjectList("ai_do")).isEmpty());
}
