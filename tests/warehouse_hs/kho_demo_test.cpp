// The demo backend's warehouses, pending orders and goods receipts as the
// hub's downloads and the receipt's posts meet them.
#include <QProcess>

#include "hotel/hub/hs_sync.h"
#include "hotel/warehouse/hs_kho_input.h"
#include "kho_fixture.h"
#include "support/demo_backend_process.h"

using namespace vx::warehouse;
using namespace vx::test;

TEST_F(KhoTest, TheDemoServesItsWarehousesAndKeepsReceiptsForTheNextDownload)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    // The settings must name the address the demo process reported and the same key it was started
    // with, so they are applied only after the start and before the first download.
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" },
        { "warehousePermissions", khoPermissions() } });
    run(vx::hotel::syncKho());
    run(vx::hotel::syncKhuVucKho());
    run(vx::hotel::syncDonHang(QStringLiteral("kho1")));
    QStringList ids;
    for (const auto &k : run(db().getAllKho()))
        ids << k.khoHangID.value_or("-");
    EXPECT_TRUE(ids.contains("HN") && ids.contains("HN2") && ids.contains("SG")) << ids.join(',').toStdString();
    EXPECT_EQ(run(db().getKhuVucKhoByKhoID("HN")).size(), 2);

    auto *screen = openScreen();
    EXPECT_EQ(numbers(screen->filteredOrders()), (QStringList { "1312-140326-07", "1312-140326-45", "1312-150326-3" }));
    // The screen opens on a narrower selection of three orders; choosing all branches widens it to
    // at least seven.
    screen->chooseBranch(QString::fromLatin1(AllBranches));
    EXPECT_GE(screen->filteredOrders().size(), 7);

    ReceiptForm form { QStringLiteral("HN"), QStringLiteral("HN-A"), vx::data::DSHangModel {}, "4", "0", {} };
    form.product->uid = QStringLiteral("HS001");
    ReceiptSync sync = run(storeAndPostReceipt(buildReceipt(form, QStringLiteral("DEMO-LO-1"), QStringLiteral("kho1"))));
    EXPECT_TRUE(sync.synced) << sync.detail.toStdString();
    // The "[500]" in the note makes the demo refuse the transaction with that status. The batch is
    // still accepted, as the download below shows, so a receipt can be half posted: synced is
    // false and detail names the step that failed.
    form.note = QStringLiteral("thử [500]");
    sync = run(storeAndPostReceipt(buildReceipt(form, QStringLiteral("DEMO-LO-2"), QStringLiteral("kho1"))));
    EXPECT_FALSE(sync.synced);
    EXPECT_EQ(sync.detail, "\nLỗi khi tạo giao dịch: 500");

    // The next downloads: the batches come back from the backend; the
    // refused transaction stays only as the local row (that list is merged).
    run(vx::hotel::syncLoHang());
    run(vx::hotel::syncGiaoDichKho());
    EXPECT_TRUE(run(db().getLoHangById("DEMO-LO-1")).has_value());
    EXPECT_TRUE(run(db().getLoHangById("DEMO-LO-2")).has_value());
    // One row, not two: the downloaded transaction merges with the one stored locally when the
    // receipt was made.
    EXPECT_EQ(select("SELECT giaoDichID FROM giaodikhkho WHERE loHangID = 'DEMO-LO-1'").size(), 1);
    EXPECT_EQ(select("SELECT giaoDichID FROM giaodikhkho WHERE loHangID = 'DEMO-LO-2'").size(), 1);

    // Connections to the demo are dropped before it is killed, and the wait ensures that the
    // process has ended before its QProcess is destroyed.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
