#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <algorithm>

#include "core/clock.h"
#include "core/http.h"
#include "data/column_map.h"
#include "hotel/orders/order_list_controller.h"
#include "support/db_test_support.h"
#include "support/fake_backend.h"
#include "user_credentials.h"

namespace vx::test {

// One order row as the hub's download leaves it; an invalid QVariant is NULL.
struct HsOrderRow {
    QString soPhieu;
    QVariant nguoiTao;
    QVariant trangThai;
    QVariant branch = QString(); // thoiGianDatHang
    QVariant ngay = QStringLiteral("2024-05-09");
    QVariant stamp = QVariant(); // thoiGianCapNhatMoiNhat
    QVariant tenKhachHang = QVariant();
    QVariant tenKhachHang2 = QVariant();
    QVariant phuongThuc = QVariant(); // phuongThucGiaoHang
};

// The order lists against the test's own database and a fake backend that
// also stands in for the app-builder service under /ab. "Now" is
// 2024-05-10 09:41:07 local time.
class OrdersHsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        useSettings(settingsWith(backend.baseUrl()));
        Clock::setCurrent(std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 10), QTime(9, 41, 7))));
    }
    void TearDown() override
    {
        QCoreApplication::processEvents();
        vx::http::resetConnections();
        DbTest::TearDown();
    }

    static QJsonObject settingsWith(const QString &base)
    {
        return QJsonObject {{"backend_url", base},
            {"orderListApprovers", QJsonArray {"duyet1"}},
            {"dailySummaryUsers", QJsonArray {"kho_hn", "kho_sg", "kho_all"}},
            {"dailyBranchUsers", QJsonObject {{"HN", QJsonArray {"kho_hn"}}, {"SG", QJsonArray {"kho_sg"}}}},
            {"dailyProcessingFirstUsers", QJsonArray {"kho_sg"}},
            {"xnkSummaryUsers", QJsonArray {"xnk1", "xnk2"}},
            {"xnkBranchUsers", QJsonObject {{"HN", QJsonArray {"xnk1"}}}},
            {"xnkForecastFirstUsers", QJsonArray {"xnk2"}},
            {"appBuilderUrl", QString(base + "/ab")},
            {"appBuilderApplicationId", "app-123"},
            {"appBuilderAccessKey", "V2-ABCDE-FGHIJ-KLMNO-PQRST-UVWXY-Z0123-45678-9ABCD"},
            {"appBuilderUserName", "nv.duyet"},
            {"appBuilderPassword", "246810"}};
    }

    void addOrders(const QList<HsOrderRow> &rows)
    {
        for (const HsOrderRow &r : rows)
            run(db().insert("donhang",
                data::ColumnMap {{"soPhieu", r.soPhieu}, {"nguoiTao", r.nguoiTao}, {"trangThai", r.trangThai},
                    {"thoiGianDatHang", r.branch}, {"ngay", r.ngay}, {"thoiGianCapNhatMoiNhat", r.stamp},
                    {"tenKhachHang", r.tenKhachHang}, {"tenKhachHang2", r.tenKhachHang2},
                    {"phuongThucGiaoHang", r.phuongThuc}}));
    }

    void signIn(const QString &user)
    {
        UserCredentials *credentials = await(UserCredentials::instance());
        await(credentials->setCredentials(user, QStringLiteral("matkhau")));
    }

    // A loaded list for `user` (signed in for the order list, handed over for the summaries).
    std::unique_ptr<hotel::OrderListController> loaded(hotel::OrderListKind kind, const QString &user)
    {
        if (kind == hotel::OrderListKind::Mine)
            signIn(user);
        auto c = std::make_unique<hotel::OrderListController>(kind, user);
        c->start();
        EXPECT_TRUE(waitUntil([&] { return !c->isLoading(); }));
        return c;
    }

    static QStringList numbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out;
        for (const auto &o : orders)
            out << o.soPhieu.value_or(QString());
        return out;
    }
    static QStringList sortedNumbers(const QList<data::DonHangModel> &orders)
    {
        QStringList out = numbers(orders);
        out.sort();
        return out;
    }
    QString storedStatus(const QString &number)
    {
        const auto rows = select("SELECT trangThai FROM donhang WHERE soPhieu = ?", {number});
        return rows.isEmpty() ? QString() : rows.first().value("trangThai").toString();
    }

    FakeBackend backend;
};

} // namespace vx::test
