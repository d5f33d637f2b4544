// The demo backend's goods list and goods save against the program's own
// download and save.
#include <QProcess>

#include "core/errors.h"
#include "hotel/hub/hs_goods.h"
#include "hotel/hub/hs_sync.h"
#include "hotel_fixture.h"
#include "support/demo_backend_process.h"

using namespace vx::test;
namespace hs = vx::hotel;

TEST_F(HubTest, TheDemoServesGoodsWithTheirOptionsAndAcceptsASave)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, {"--client-key", "khoa_thu_nghiem"});
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject {{"backend_url", base}, {"client_signing_key", "khoa_thu_nghiem"}});

    run(hs::syncDSHang());
    const auto goods = run(db().getAllDSHang());
    ASSERT_FALSE(goods.isEmpty());
    const hs::GoodsOptions options = hs::goodsOptions(goods);
    EXPECT_GE(options.brands.size(), 2);
    EXPECT_GE(options.suppliers.size(), 2);
    EXPECT_GE(options.categories.size(), 2);

    vx::data::DSHangModel item = goods.first();
    item.uid = "NK01 - Khăn tắm";
    run(hs::postGoods(item));
    // Without a product code: refused, and the refusal reaches the caller.
    vx::data::DSHangModel empty;
    EXPECT_THROW(run(hs::postGoods(empty)), vx::HttpError);

    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
