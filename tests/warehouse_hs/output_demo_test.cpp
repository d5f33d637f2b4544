// The demo backend's answer to the changed batch of an issue.
#include <QProcess>

#include "core/backend_url.h"
#include "hotel/hub/hs_sync.h"
#include "support/demo_backend_process.h"
#include "output_fixture.h"

namespace vx::test {
namespace {

// This empty subclass gives the test a suite of its own while keeping the fixture's database,
// fixed clock and cleanup.
class IssueDemo : public IssueTest {};

TEST_F(IssueDemo, TheDemoTakesTheChangedBatchOfAnIssue)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    // The address of the fake backend from SetUp is replaced here, so the sync and both posts
    // below reach the demo process. The key matches the one it was started with.
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    // The batch must come from the demo itself, so the local table is filled by a sync first.
    run(vx::hotel::syncLoHang());
    const auto batches = run(db().getAllLoHang());
    ASSERT_FALSE(batches.isEmpty());
    data::LoHangModel batch = batches.first();
    // One is added and one issued, so a batch of 5 goes 5, 6, 5 and can be issued even when it was
    // empty.
    batch.soLuongHienTai = batch.soLuongHienTai.value_or(0) + 1;
    const data::LoHangModel changed = warehouse::batchAfterIssue(batch, 1, Clock::current().now());
    const data::GiaoDichKhoModel tx = warehouse::issueTransaction(QStringLiteral("GDOUT-1-0001"), Clock::current().now(),
        QStringLiteral("kho1"), QStringLiteral("SP1"), changed, 1, warehouse::SingleIssueType, QString());
    const warehouse::SyncResult sync = run(warehouse::postIssueRows(changed, tx, warehouse::SingleIssueTimeout));
    EXPECT_FALSE(sync.detail.contains(QStringLiteral("Lỗi khi cập nhật lô hàng"))) << sync.detail.toStdString();
    EXPECT_FALSE(sync.detail.contains(QStringLiteral("Lỗi kết nối")));

    // A body that is not a whole batch record is refused.
    const auto refused = run(vx::http::post(vx::backendUrl("/hotelupdatelohang/LO-1"), QByteArray(R"({"loHangID":"LO-1"})"),
        { { "Content-Type", "application/json" } }));
    EXPECT_EQ(refused.status, 400);

    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}

} // namespace
} // namespace vx::test
