// The demo backend's catalogue, as the hub downloads it, in the order
// wizard: some goods carry pictures the demo draws.
#include <QProcess>
#include <gtest/gtest.h>

#include "core/http.h"
#include "entry_hs/entry_hs_fixture.h"
#include "hotel/hub/hs_sync.h"
#include "support/demo_backend_process.h"
#include "ui/image_loader.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

TEST_F(EntryHsTest, DemoGoodsPicturesReachTheLineForm)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(
        QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });
    run(hotel::syncDSHang());
    const QList<data::DSHangModel> goods = run(db().getAllDSHang());
    QList<data::DSHangModel> pictured;
    for (const auto &g : goods)
        if (!g.hinhAnh.value_or(QString()).isEmpty())
            pictured << g;
    ASSERT_FALSE(pictured.isEmpty());
    EXPECT_LT(pictured.size(), goods.size());
    EXPECT_TRUE(pictured.first().hinhAnh->startsWith(base + "/hotel-goods-pictures/"));
    const QImage image = run(ui::ImageLoader::load(*pictured.first().hinhAnh));
    EXPECT_EQ(image.size(), QSize(96, 96));

    // The line form shows it.
    auto *page = new QWidget;
    nav->push(page);
    auto *state = new OrderGoodsState(LineFormMode::Order, page);
    state->setDialogContext(page);
    state->_showAddProductDialog(pictured.first());
    auto *editor = waitForDialog<OrderLineEditor>();
    ASSERT_TRUE(editor);
    auto *picture = editor->findChild<ui::NetworkImage *>("linePicture");
    ASSERT_TRUE(picture);
    ASSERT_TRUE(waitUntil([&] { return picture->state() == ui::NetworkImage::State::Loaded; }));
    screenshot(editor, "entry_line_editor_demo_picture");

    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
