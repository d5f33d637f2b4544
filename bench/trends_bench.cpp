// The three trend screens' computations against the reads they start from:
// - the demand-trend run over 50,000 completed lines of 1,000 products in 5
//   branches against its four reads;
// - the staff KPI loaders over 20,000 orders, 5,000 customers and 10,000
//   contacts against their three reads;
// - the warehouse dashboard's processing of 50,000 transactions and 10,000
//   batches against reading them.
// Best of several runs each.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <optional>

#include "bench_tables.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "bench_home.h"
#include "data/db_helper.h"
#include "hotel/trends/kho_dashboard.h"
#include "hotel/trends/kpi_indicators.h"
#include "hotel/trends/trend_run.h"

namespace {

// A fixed random source: the figures do not depend on the draws.
class BenchRandom final : public vx::hotel::trends::TrendRandom {
public:
    double uniform() override { return 0.37; }
    bool coin() override { return true; }
};

void trendRun(vx::data::DBHelper &db)
{
    constexpr int Lines = 50000, Products = 1000, Branches = 5;
    QList<vx::data::ColumnMap> lines, products, stock;
    for (int i = 0; i < Lines; ++i) {
        const QDate day = QDate(2023, 1, 1).addDays(i % 420);
        lines.append(vx::data::ColumnMap::fromVariantMap({ { "uid", QStringLiteral("CT%1").arg(i) },
            { "idHang", QStringLiteral("HS%1").arg((i * 7919) % Products) },
            { "soLuongYeuCau", 1 + (i * 31) % 97 },
            { "updateTime", QString(day.toString("yyyy-MM-dd") + QStringLiteral(" 08:30:00")) },
            { "chiNhanh", QStringLiteral("Chi nhánh %1").arg(i % Branches) },
            { "duyet", QStringLiteral("Hoàn thành") } }));
    }
    for (int p = 0; p < Products; ++p) {
        products.append(
            vx::data::ColumnMap::fromVariantMap({ { "uid", QStringLiteral("HS%1").arg(p) },
                { "TenSanPham", QStringLiteral("Khăn tắm loại %1").arg(p) },
                { "PhanLoai1", QStringLiteral("Loại %1").arg(p % 9) },
                { "ThuongHieu", QStringLiteral("Hãng %1").arg(p % 13) },
                { "DonVi", QStringLiteral("Cái") } }));
        for (int b = 0; b < Branches; ++b)
            stock.append(vx::data::ColumnMap::fromVariantMap(
                { { "tonKhoID", QStringLiteral("TK%1_%2").arg(p).arg(b) },
                    { "maHangID", QStringLiteral("HS%1").arg(p) },
                    { "khoHangID", QStringLiteral("Chi nhánh %1").arg(b) },
                    { "soLuongHienTai", 10 * b + p % 50 } }));
    }
    vx::bench::fillTable(db, "chitietdon", lines);
    vx::bench::fillTable(db, "dshang", products);
    vx::bench::fillTable(db, "tonkho", stock);

    const vx::hotel::trends::TrendEngine engine(std::make_shared<BenchRandom>());
    double bestRead = 1e18, bestRun = 1e18;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        const QStringList branches = vx::bench::waitFor(db.getAllBranches());
        const QList<QVariantMap> read = vx::bench::waitFor(db.getCompletedOrderItems());
        const QList<QVariantMap> goods = vx::bench::waitFor(db.getAllProducts());
        const QList<QVariantMap> levels = vx::bench::waitFor(db.getAllStockLevels());
        bestRead = std::min(bestRead, vx::bench::elapsedMs(t));
        t.restart();
        const auto lists
            = vx::hotel::trends::computeTrendRun(engine, branches, read, goods, levels, {});
        bestRun = std::min(bestRun, vx::bench::elapsedMs(t));
        if (lists.overallResults.size() != 20 || lists.branchOptions.size() != Branches + 1)
            std::fprintf(stderr, "unexpected trend result\n");
    }
    std::printf("trend run: %d lines, %d products, %d branches\n", Lines, Products, Branches);
    std::printf("  four reads:            %9.2f ms\n", bestRead);
    std::printf("  analysis (ARIMA, 30):  %9.2f ms\n", bestRun);
    std::printf("  ratio analysis / read: %9.2fx\n", bestRun / bestRead);
}

void kpiLoaders(vx::data::DBHelper &db)
{
    constexpr int Orders = 20000, Customers = 5000, Contacts = 10000;
    QList<vx::data::ColumnMap> orders, customers, contacts;
    const char *statuses[] = { "Báo giá", "Hoàn thành", "Hoàn thành", "XNK Đặt hàng đã duyệt" };
    for (int i = 0; i < Orders; ++i) {
        const QDate day = QDate(2023, 6, 1).addDays(i % 400);
        orders.append(
            vx::data::ColumnMap::fromVariantMap({ { "soPhieu", QStringLiteral("DH%1").arg(i) },
                { "nguoiTao", QStringLiteral("nv%1").arg(i % 40) },
                { "ngay", day.toString("yyyy-MM-dd") },
                { "tenKhachHang", QStringLiteral("Khách sạn %1").arg((i * 13) % Customers) },
                { "ngayYeuCauGiao", day.addDays(i % 60).toString("yyyy-MM-dd") },
                { "trangThai", QString::fromUtf8(statuses[i % 4]) },
                { "tongTien", 1000 * (i % 900) }, { "tongCong", 1100 * (i % 900) } }));
    }
    for (int c = 0; c < Customers; ++c)
        customers.append(
            vx::data::ColumnMap::fromVariantMap({ { "uid", QStringLiteral("KH%1").arg(c) },
                { "nguoiDung", QStringLiteral("nv%1").arg(c % 40) },
                { "tenDuAn", QStringLiteral("Khách sạn %1").arg(c) },
                { "soDienThoai", QStringLiteral("09%1").arg(c, 8, 10, QLatin1Char('0')) },
                { "phanLoai", "Khách sạn" },
                { "kenhTiepCan", c % 3 ? QStringLiteral("Zalo") : QString() },
                { "ngayKhoiTao", "2023-01-01" } }));
    for (int k = 0; k < Contacts; ++k)
        contacts.append(
            vx::data::ColumnMap::fromVariantMap({ { "uid", QStringLiteral("LH%1").arg(k) },
                { "boPhan", QStringLiteral("KH%1").arg((k * 3) % Customers) } }));
    vx::bench::fillTable(db, "donhang", orders);
    vx::bench::fillTable(db, "KhachHang", customers);
    vx::bench::fillTable(db, "KhachHangContact", contacts);

    vx::hotel::trends::KpiRange range;
    vx::hotel::trends::calculateKpiDateRange("Năm", 1, 1, 2024, range);
    double bestRead = 1e18, bestRun = 1e18;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        const auto c = vx::bench::waitFor(db.getAllKhachHang());
        const auto k = vx::bench::waitFor(db.getAllKhachHangContact());
        const auto o = vx::bench::waitFor(db.getAllDonHang());
        bestRead = std::min(bestRead, vx::bench::elapsedMs(t));
        t.restart();
        const auto customerKpis
            = vx::hotel::trends::computeCustomerKpis(c, k, o, range, std::nullopt);
        const auto transactionKpis
            = vx::hotel::trends::computeTransactionKpis(c, k, o, range, std::nullopt);
        bestRun = std::min(bestRun, vx::bench::elapsedMs(t));
        if (customerKpis.staff.isEmpty() || transactionKpis.staff.isEmpty())
            std::fprintf(stderr, "unexpected KPI result\n");
    }
    std::printf("KPI loaders: %d orders, %d customers, %d contacts\n", Orders, Customers, Contacts);
    std::printf("  three reads:            %9.2f ms\n", bestRead);
    std::printf("  both loaders:           %9.2f ms\n", bestRun);
    std::printf("  ratio loaders / read:   %9.2fx\n", bestRun / bestRead);
}

void khoProcessing(vx::data::DBHelper &db)
{
    constexpr int Transactions = 50000, Batches = 10000;
    QList<vx::data::ColumnMap> moves, batches;
    for (int b = 0; b < Batches; ++b)
        batches.append(vx::data::ColumnMap::fromVariantMap(
            { { "loHangID", QStringLiteral("LO%1").arg(b) }, { "soLuongHienTai", 5 + b % 300 },
                { "ngayNhap", QDate(2023, 1, 1).addDays(b % 500).toString("yyyy-MM-dd") },
                { "hanSuDung", 6 + b % 24 }, { "maHangID", QStringLiteral("HS%1").arg(b % 1000) },
                { "khoHangID", QStringLiteral("KHO%1").arg(b % 4) } }));
    for (int i = 0; i < Transactions; ++i)
        moves.append(
            vx::data::ColumnMap::fromVariantMap({ { "giaoDichID", QStringLiteral("GD%1").arg(i) },
                { "ngay", QDate(2024, 1, 1).addDays(i % 180).toString("yyyy-MM-dd") },
                { "trangThai", i % 3 ? "-" : "+" },
                { "loHangID", QStringLiteral("LO%1").arg((i * 7) % Batches) },
                { "soLuong", 1 + i % 40 } }));
    vx::bench::fillTable(db, "lohang", batches);
    vx::bench::fillTable(db, "giaodikhkho", moves);

    const QDateTime now(QDate(2024, 6, 15), QTime(10, 0));
    double bestRead = 1e18, bestRun = 1e18;
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        t.start();
        vx::hotel::trends::KhoInputs in;
        in.allTransactions = vx::bench::waitFor(db.getAllGiaoDichKho());
        in.allBatches = vx::bench::waitFor(db.getAllLoHang());
        bestRead = std::min(bestRead, vx::bench::elapsedMs(t));
        t.restart();
        const auto f
            = vx::hotel::trends::processWarehouseData(in, { "2024-03", QString("KHO1"), {} }, now);
        bestRun = std::min(bestRun, vx::bench::elapsedMs(t));
        if (f.dailyData.isEmpty())
            std::fprintf(stderr, "unexpected warehouse result\n");
    }
    std::printf("warehouse processing: %d transactions, %d batches\n", Transactions, Batches);
    std::printf("  two reads:              %9.2f ms\n", bestRead);
    std::printf("  processing:             %9.2f ms\n", bestRun);
    std::printf("  ratio processing / read:%9.2fx\n", bestRun / bestRead);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    trendRun(db);
    kpiLoaders(db);
    khoProcessing(db);
    return 0;
}
