// The demo backend's warehouse map data through the hub's downloads, and its
// answers to a fill-level save and a batch move.
#include <QProcess>

#include "hotel/hub/hs_sync.h"
#include "hotel/warehouse/warehouse_ops.h"
#include "support/demo_backend_process.h"
#include "support/qt_printers.h"
#include "warehouse_fixture.h"

using namespace vx::warehouse;

namespace {
class WarehouseDemo : public vx::test::MapTest {};
} // namespace

TEST_F(WarehouseDemo, TheDemoWarehouseDrawsAFloorAndTakesSavesAndMoves)
{
    QProcess demo;
    // The same key goes to the demo process and, two lines down, into the settings, so both sides
    // work with one value.
    const QString base = vx::test::startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    // These four downloads fill the local database, and they have to finish before the map opens
    // because the expectations below depend on their rows.
    vx::test::run(vx::hotel::syncKho());
    vx::test::run(vx::hotel::syncKhuVucKho());
    vx::test::run(vx::hotel::syncKhuVucKhoChiTiet());
    vx::test::run(vx::hotel::syncLoHang());

    auto *screen = openMap();
    EXPECT_EQ(screen->selectedWarehouse(), "KHO1");
    EXPECT_EQ(screen->selectedFloor(), "KHO1-T1");
    EXPECT_EQ(screen->rooms(), (QStringList { "P1", "P2" }));
    EXPECT_EQ(screen->floorSize(), std::make_pair(6, 4));
    const GridLayout &grid = screen->gridView()->layoutData();
    EXPECT_EQ(grid.groups.size(), 4u);
    ASSERT_FALSE(screen->filteredDetails().isEmpty());
    // Dereferencing copies the location, so the ghost made from it below can take another id
    // without changing the screen's own row.
    const Location spot = *screen->filteredDetails().first();

    EXPECT_EQ(vx::test::run(postFillLevel(spot, 45)), 200);
    // Only the id differs from the accepted save, so the 404 comes from the unknown location and
    // not from the level 45.
    Location ghost = spot;
    ghost.chiTietID = QStringLiteral("KHO9-X");
    EXPECT_EQ(vx::test::run(postFillLevel(ghost, 45)), 404);

    const auto batches = vx::test::run(db().getAllLoHangByKhoID("KHO1"));
    ASSERT_FALSE(batches.isEmpty());
    const QString moved = *batches.first().loHangID;
    EXPECT_EQ(vx::test::run(postTransfer(moved, *spot.chiTietID)).status, 200);
    // The expectations below read the local database, so the two tables are downloaded again to
    // bring in what the backend stored.
    vx::test::run(vx::hotel::syncKhuVucKhoChiTiet());
    vx::test::run(vx::hotel::syncLoHang());
    EXPECT_EQ(vx::test::run(db().getLoHangById(moved))->khuVucKhoID, spot.chiTietID);
    EXPECT_EQ(vx::test::run(db().getKhuVucKhoChiTietByChiTietID(*spot.chiTietID))->dungTich, 45);

    // Connections are dropped while the demo process still runs, and waiting after the kill keeps
    // the QProcess from being destroyed with a live child.
    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
