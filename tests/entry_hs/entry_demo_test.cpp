// The demo backend's catalogue, as the hub downloads it, in the order
// wizard: some goods carry pictures the demo draws.
#include <QProcess>
#include <gtest/gtest.h>

#include "core/detach.h"
#include "core/http.h"
#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/hs_donhangxnk.h"
#include "hotel/entry/order_submission.h"
#include "hotel/hub/hs_sync.h"
#include "support/demo_backend_process.h"
#include "ui/image_loader.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

// Drives the order screens against a demo backend that runs as a process of its own, then checks
// what the sync calls bring back into the local database. Each test starts its own demo, points
// the settings at its address with the matching client key, and works through the same submission
// dialogs a user sees. Data goes out through a submitted order and returns through a later sync,
// so the checks read the database and not the screen's state. At the end of each test the
// connections are reset first, then the process is killed and waited for.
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

// What the wizards post, the demo keeps: the hub's next download brings the
// order and its lines, a second post of a line replaces it, and the demo's
// approved forecast and purchase orders come with them.
TEST_F(EntryHsTest, DemoKeepsPostedOrdersForTheNextDownload)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    // Everything below needs the demo's address, so the test stops here when none came back.
    ASSERT_FALSE(base.isEmpty());
    useSettings(
        QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" } });

    auto *page = new QWidget;
    nav->push(page);
    auto *state = new OrderGoodsState(LineFormMode::Order, page);
    state->setDialogContext(page);
    data::DonHangModel order;
    order.soPhieu = QStringLiteral("SG2-050324-44");
    order.nguoiTao = QStringLiteral("nv.sg");
    order.tenKhachHang = QStringLiteral("Khách sạn Đông Á");
    order.sdtNguoiGiaoDich = QStringLiteral("0901");
    order.trangThai = QStringLiteral("Chưa xong");
    state->_currentOrder = order;
    data::ChiTietDonModel line;
    line.uid = QStringLiteral("TEMP-1-2");
    // The shared soPhieu ties the line to its order; the lookup of the stored lines further down
    // goes by it.
    line.soPhieu = order.soPhieu;
    line.tenHang = QStringLiteral("Khăn tắm");
    line.soLuongYeuCau = 2.5;
    // 2.5 × 1000 gives 2500, and 10% VAT on that is 250, so the stored order must total 2750.
    line.donGia = 1000;
    line.thanhTien = 2500;
    line.vat = 250;
    state->addLine(line);
    const auto sendAndConfirm = [&] {
        // The submission is started without waiting for it, because this lambda itself has to find
        // and close the success dialog it opens.
        detach(submitOrder(state, SubmissionKind::NewOrder));
        QWidget *done = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            done = topDialog();
            return done && done->objectName() == "submitSuccessDialog";
        }));
        static_cast<QDialog *>(done)->done(QDialog::Rejected);
        // The page must be free of dialogs before the next send, or its wait could pick up the one
        // that is still closing.
        ASSERT_TRUE(waitUntil([&] { return nav->dialogCount() == 0; }));
    };
    sendAndConfirm();
    // Only the quantity changes. The uid stays the same, which makes the second post an update of
    // the same line, and thanhTien stays 2500, so the total is still 2750.
    state->_orderItems[0].soLuongYeuCau = 4.0;
    sendAndConfirm();

    run(hotel::syncDonHang(QStringLiteral("nv.sg")));
    run(hotel::syncChiTietDon(QStringLiteral("nv.sg")));
    const auto stored = run(db().getDonHangBySoPhieu(QStringLiteral("SG2-050324-44")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tenKhachHang, QStringLiteral("Khách sạn Đông Á"));
    EXPECT_EQ(stored->sdtNguoiGiaoDich, QStringLiteral("0901"));
    EXPECT_EQ(stored->tongCong, 2750);
    const auto lines = run(db().getChiTietDonBySoPhieu(QStringLiteral("SG2-050324-44")));
    // One line, not two: the second post replaced the first instead of adding to it.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].soLuongYeuCau, 4.0);

    int forecasts = 0;
    bool purchaseWithoutDate = false;
    for (const auto &o : run(db().getAllDonHang())) {
        // The comparison adds 1 for a match and 0 otherwise.
        forecasts += o.trangThai == QStringLiteral("Dự trù đã duyệt");
        if (o.trangThai == QStringLiteral("XNK Đặt hàng đã duyệt"))
            purchaseWithoutDate
                = !o.ghiChu.value_or(QString()).contains(QRegularExpression("\\d{2}/\\d{2}"));
    }
    EXPECT_GE(forecasts, 3);
    EXPECT_TRUE(purchaseWithoutDate);

    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}

// A purchase order built from the demo's approved forecasts comes back with
// the next download, its lines under their forecast's creator.
TEST_F(EntryHsTest, DemoForecastsBecomeAPurchaseOrder)
{
    QProcess demo;
    const QString base = startDemoBackend(demo, { "--client-key", "khoa_thu_nghiem" });
    ASSERT_FALSE(base.isEmpty());
    useSettings(QJsonObject { { "backend_url", base }, { "client_signing_key", "khoa_thu_nghiem" },
        { "hotelXnkStaffCodes",
            QJsonArray {
                QJsonArray { "nv.sg", "SG2", "SG" }, QJsonArray { "kho", "Kho", "HN" } } } });
    run(hotel::syncDonHang(QStringLiteral("nv.sg")));
    run(hotel::syncChiTietDon(QStringLiteral("nv.sg")));

    // The clock stands still here: the line ids differ by their drawn number.
    random->suffix(20);
    // Thirty different numbers are queued, enough for thirty lines. Two lines with the same id
    // would be taken for one when posted, and the count at the end would fall short.
    for (int n = 1; n <= 30; ++n)
        random->pairs.push_back(n);
    auto *wizard = new HSDonHangXNKScreen;
    nav->push(wizard);
    ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
    // This is a copy, so ticking orders in the loop below cannot disturb the list being walked.
    const QList<data::DonHangModel> forecasts = wizard->state()._dutruOrders;
    ASSERT_GE(forecasts.size(), 3);
    for (const auto &o : forecasts)
        wizard->state()._toggleSelectOrder(o);
    wizard->createButton()->click();
    // The step can change while its goods are still being built, so both the step and the loading
    // flag are checked before the lines are counted.
    ASSERT_TRUE(waitUntil([&] {
        return wizard->state()._currentStep == _HSDonHangXNKScreenState::GoodsStep
            && !wizard->state()._isLoading;
    }));
    // The number and the line count are copied now, because the wizard leaves the page stack once
    // the order is sent.
    const QString number = wizard->state()._currentOrder->soPhieu.value_or(QString());
    const auto made = wizard->state()._orderItems.size();
    ASSERT_GT(made, 0);
    wizard->finalizeAction()->click();
    auto *finalize = waitForDialog<FinalizeOrderDialog>();
    ASSERT_TRUE(finalize);
    finalize->completeButton()->click();
    QWidget *done = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        done = topDialog();
        return done && done->objectName() == "submitSuccessDialog";
    }));
    done->findChild<QPushButton *>("submitOk")->click();
    // Depth 1 means the wizard's page has been popped, which follows the OK on the success dialog.
    ASSERT_TRUE(waitUntil([&] { return nav->depth() == 1; }));

    run(hotel::syncDonHang(QStringLiteral("nv.sg")));
    run(hotel::syncChiTietDon(QStringLiteral("nv.sg")));
    const auto stored = run(db().getDonHangBySoPhieu(number));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->trangThai, QStringLiteral("XNK Đặt hàng"));
    EXPECT_TRUE(stored->tenKhachHang->startsWith(QStringLiteral("XNK Đặt hàng tháng ")));
    const auto lines = run(db().getChiTietDonBySoPhieu(number));
    ASSERT_EQ(lines.size(), made);
    // Several lines can share a creator, so a set is enough: it matters only that both creators
    // occur in baoGia.
    QSet<QString> creators;
    for (const auto &l : lines)
        creators.insert(l.baoGia.value_or(QString()));
    EXPECT_TRUE(creators.contains(QStringLiteral("giamsat1")));
    EXPECT_TRUE(creators.contains(QStringLiteral("quanly2")));

    vx::http::resetConnections();
    demo.kill();
    demo.waitForFinished();
}
