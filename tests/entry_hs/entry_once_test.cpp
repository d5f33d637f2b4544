// A new order whose header the backend stored before the connection dropped:
// "Hoàn thành" sends it once and says it may have arrived.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/http.h"
#include "entry_hs/entry_hs_fixture.h"
#include "hotel/entry/order_submission.h"
#include "support/raw_http_server.h"

using namespace vx;
using namespace vx::hotel::entry;
using namespace vx::test;

namespace {

class EntryOnceTest : public EntryHsTest {
protected:
    void TearDown() override
    {
        // The test's server is a local of the test body and is gone by now, so connections to it
        // are dropped before the next test starts.
        http::resetConnections();
        EntryHsTest::TearDown();
    }
};

} // namespace

TEST_F(EntryOnceTest, AHeaderWhoseAnswerIsLostGoesOutOnceAndNoLineFollows)
{
    // Declared first, so it outlives the requests the test body waits for.
    RawHttpServer raw;
    raw.script({ { 200, "[]" } });
    useSettings(QJsonObject { { "backend_url", raw.baseUrl() },
        { "hotelOrderBranchByUser", QJsonArray { QJsonArray { "nv.sg", "SG" } } },
        { "hotelOrderPrefixByUser", QJsonArray { QJsonArray { "nv.sg", "SG2" } } } });
    addCustomers({ customer("K1", QStringLiteral("Khách sạn Đông Á"), QStringLiteral("Số 1 Lê Lợi"),
        {}, {}, QStringLiteral("0301")) });
    HSDonHangMoiScreen *wizard = openWizard();
    chooseCustomer(wizard, 0, "orderNormal");
    wizard->view()->continueButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !wizard->state()._isLoading; }));
    data::ChiTietDonModel line;
    line.uid = QStringLiteral("L1");
    line.tenHang = QStringLiteral("Khăn");
    line.soLuongYeuCau = 1.0;
    line.donGia = 1000;
    line.thanhTien = 1000;
    line.phanTramVAT = 0;
    line.vat = 0;
    // The line goes straight into the wizard's state, past the adding form, so its amount and VAT
    // are filled in by hand above.
    wizard->state().addLine(line);
    // The next request, the header, is stored and its answer lost.
    const qsizetype before = raw.seen().size();
    // Answers are matched to requests by position from the first one on, so those already seen
    // need filler. After 3 requests the fourth is cut off and a fifth would get "OK": a repeated
    // header or a line would succeed and show up in the list below.
    QList<RawHttpServer::Answer> answers(before, { 200, "[]" });
    answers << RawHttpServer::Answer::closeAfter() << RawHttpServer::Answer { 200, "OK" };
    raw.script(answers);

    wizard->finalizeAction()->click();
    auto *dialog = waitForDialog<FinalizeOrderDialog>();
    ASSERT_TRUE(dialog);
    dialog->completeButton()->click();
    ui::BarrierDialog *end = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QWidget *top = topDialog();
        // The finishing dialog may still be on top, so the object name decides; the static cast
        // relies on that name.
        if (top && top->objectName() == "submitErrorDialog")
            end = static_cast<ui::BarrierDialog *>(top);
        return end != nullptr;
    }));
    EXPECT_EQ(end->findChild<QLabel *>("questionText")->text(),
        QStringLiteral("Đã xảy ra lỗi khi gửi đơn hàng: Máy chủ đã đóng kết nối (mã 2). Yêu cầu có "
                       "thể đã đến máy chủ; hãy kiểm tra trước khi gửi lại."));
    QList<QByteArray> sent;
    // Starts at the first request after the wizard's own loading. Comparing the whole list proves
    // both points at once: no second header and no line.
    for (qsizetype i = before; i < raw.seen().size(); ++i)
        sent << raw.seen()[i].requestLine;
    EXPECT_EQ(sent, QList<QByteArray> { "POST /hoteldonhangmoi HTTP/1.1" });
}
