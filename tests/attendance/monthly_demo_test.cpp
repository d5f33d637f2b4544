// The month and the drivers' days against the demo backend, as the README's
// run shows them: a sync of every branch, the workbook, a driver's day.
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "attendance/chamlaixe.h"
#include "monthly_fixture.h"
#include "support/demo_backend_process.h"

using namespace vx::attendance;
using namespace vx::test;

// Adds nothing to MonthlyTest; the name only groups the run against a separate backend process.
class MonthlyDemo : public MonthlyTest {};

TEST_F(MonthlyDemo, SyncsEveryBranchExportsAndRecordsADriversDay)
{
    // A local on purpose: QProcess kills its child when destroyed, so a failed ASSERT that returns
    // early leaves no backend running.
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    // The signing key has to equal the --client-key given to the process above. quanly2 sees every
    // branch, so the sync needs no branch to be picked first.
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" },
        { "allBranchUsers", QJsonArray { "quanly2" } },
        { "branchAccessByUser", QJsonObject { { "giamsat1", QJsonArray { "MIENBAC", "MIENNAM" } } } },
        { "driversByManager", QJsonObject { { "quanly2", QJsonArray { "giamsat1", "dichvu4" } } } } });

    auto *screen = openMonthly(QStringLiteral("quanly2"));
    EXPECT_EQ(screen->data()._selectedBranch, QStringLiteral("Tất cả"));
    screen->syncButton()->click();
    ASSERT_TRUE(monthAnswer("monthSyncConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->syncsFinished() == 1; }));
    // The counter only says that the sync ended; this flag tells whether it brought data, and the
    // snack bar text gives the reason if not.
    ASSERT_TRUE(screen->data()._isDataLoaded) << nav->lastSnackBarText().toStdString();
    EXPECT_EQ(screen->data()._userData.size(), 30u);

    screen->downloadButton()->click();
    ASSERT_TRUE(monthAnswer("monthExportConfirm", "answerYes"));
    ASSERT_TRUE(waitUntil([&] { return screen->exportsFinished() == 1; }));
    ASSERT_EQ(share->shares.size(), 1) << nav->lastSnackBarText().toStdString();
    QFile file(share->shares[0].files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const vx::XlsxWorkbook book = vx::XlsxWorkbook::fromBytes(file.readAll());
    ASSERT_EQ(book.sheets.size(), 5);
    // Two header rows and seven rows for each of the 30 users: 212.
    EXPECT_EQ(book.sheets[1].rowCount(), 2 + 7 * 30);
    EXPECT_EQ(book.sheets[3].rowCount(), int(screen->data()._attendanceData.size()) + 1);

    // giamsat1 is refused by the drivers' path and recorded by the plain one,
    // after which the day is taken.
    auto *drivers = new ChamLaiXeScreen(QStringLiteral("quanly2"));
    nav->push(drivers);
    for (const char *expected : { "Chấm công thành công cho giamsat1",
             "Lái xe/kỹ thuật đã có dữ liệu chấm công cho ngày này" }) {
        // Read before the click, because the counter runs on across both passes and the wait needs
        // its old value.
        const int before = drivers->submissionsFinished();
        drivers->submitButton()->click();
        ASSERT_TRUE(waitUntil([&] { return drivers->submissionsFinished() == before + 1; }));
        EXPECT_EQ(drivers->statusText(), QString::fromUtf8(expected));
    }
    // kill() only requests the end; waitForFinished() lets the process go before its QProcess is
    // destroyed.
    demo.kill();
    demo.waitForFinished();
}
