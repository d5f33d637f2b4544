// The sales dashboard's computation for a month of 2,000 counted orders
// (among 6,000 orders of 24,000 lines over 500 catalogue goods) against
// reading the orders and the lines alone. Best of several runs.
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
#include "hotel/trends/hs_xuhuongkd.h"

namespace {

// The tables already read: the computation alone.
class SalesLists final : public vx::hotel::trends::SalesTables {
public:
    // main fills these directly: the orders and lines anew in each run, the catalogue once before
    // the runs.
    QList<vx::data::DonHangModel> o;
    QList<vx::data::DSHangModel> c;
    QList<vx::data::ChiTietDonModel> l;
    QCoro::Task<QList<vx::data::DonHangModel>> orders() override
    {
        // Returns a list of its own and leaves the member filled for the next call. Qt lists share
        // their data until one is changed, so the copy costs next to nothing in the timed part.
        QList<vx::data::DonHangModel> copy = o;
        co_return copy;
    }
    QCoro::Task<QList<vx::data::DSHangModel>> catalogue() override
    {
        QList<vx::data::DSHangModel> copy = c;
        co_return copy;
    }
    QCoro::Task<QList<vx::data::ChiTietDonModel>> lines() override
    {
        QList<vx::data::ChiTietDonModel> copy = l;
        co_return copy;
    }
};

} // namespace

// Writes the three tables, then in each run times the read, the computation over lists in memory
// and the computation through SalesTables itself. The same query serves both computations, so
// their counts must agree.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    namespace tr = vx::hotel::trends;

    // Counted has to stay equal to the number of June orders, Orders / 3, because both checks
    // below compare against it.
    constexpr int Orders = 6000, Counted = 2000, LinesPerOrder = 4, Goods = 500;
    QList<vx::data::ColumnMap> orders, lines, goods;
    for (int i = 0; i < Orders; ++i) {
        // Every third order is June 2024's; the others lie in other months.
        const bool june = i % 3 == 0;
        // June days run from 1 to 30. The other orders fall in January to May and stop at day 28,
        // so every date exists in February too: order 3 is 4 June, order 4 is 5 May.
        const QDate day = june ? QDate(2024, 6, 1 + i % 30) : QDate(2024, 1 + i % 5, 1 + i % 28);
        const QString number = QStringLiteral("DH%1").arg(i);
        // Only orders outside June can get the other status: order 5 does, while order 27 also has
        // i % 11 == 5 but is a June order and stays completed. That keeps the counted total at
        // exactly 2,000.
        orders.append(vx::data::ColumnMap::fromVariantMap({ { "soPhieu", number },
            { "nguoiTao", QStringLiteral("NhanVien%1").arg(i % 7) },
            { "trangThai", i % 11 == 5 && !june ? QStringLiteral("Báo giá") : QStringLiteral("Hoàn thành") },
            { "thoiGianCapNhatTrangThai", QString(day.toString("yyyy-MM-dd") + QStringLiteral(" 10:15:00")) },
            { "tongCong", 1000000 + (i * 7919) % 5000000 },
            { "tenKhachHang2", QStringLiteral("Khách sạn %1").arg(i % 40) } }));
        for (int k = 0; k < LinesPerOrder; ++k)
            lines.append(vx::data::ColumnMap::fromVariantMap(
                { { "uid", QStringLiteral("CT%1_%2").arg(i).arg(k) }, { "soPhieu", number },
                    { "idHang", QStringLiteral("HS%1").arg((i * 31 + k * 17) % (Goods + 20)) },
                    { "tenHang", QStringLiteral("Hàng %1").arg(k) }, { "donViTinh", "Cái" },
                    { "soLuongYeuCau", 1 + (i + k) % 40 }, { "thanhTien", 250000 + k * 1000 } }));
    }
    for (int g = 0; g < Goods; ++g)
        goods.append(vx::data::ColumnMap::fromVariantMap({ { "uid", QStringLiteral("HS%1").arg(g) },
            { "TenSanPham", QStringLiteral("Sản phẩm %1").arg(g) },
            { "ThuongHieu", QStringLiteral("Hãng %1").arg(g % 13) } }));
    vx::bench::fillTable(db, "donhang", orders);
    vx::bench::fillTable(db, "chitietdon", lines);
    vx::bench::fillTable(db, "dshang", goods);

    tr::KdQuery query;
    query.periodType = QStringLiteral("Tháng");
    query.period = QStringLiteral("2024-06");
    query.creator = QStringLiteral("Tất cả");
    // Called after the period type and period are set, since it works from the query it is given.
    tr::kdSetBounds(query);
    tr::SalesTables tables;
    SalesLists lists;
    // Read outside the timers, so the read figure covers orders and lines alone.
    lists.c = vx::bench::waitFor(db.getAllDSHang());
    double bestRead = 1e18, bestRun = 1e18, bestMemory = 1e18;
    // Each part runs with nothing of the others held in memory.
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        {
            t.start();
            // Kept in lists rather than in locals, because the computation in memory uses these
            // same rows next.
            lists.o = vx::bench::waitFor(db.getAllDonHang());
            lists.l = vx::bench::waitFor(db.getAllChiTietDon());
            bestRead = std::min(bestRead, vx::bench::elapsedMs(t));
        }
        {
            t.restart();
            tr::KdFigures inMemory;
            vx::bench::waitFor(tr::kdCalculateStats(lists, query, inMemory));
            bestMemory = std::min(bestMemory, vx::bench::elapsedMs(t));
            // Checks the inputs as well as the result: 2,000 counted, 6,000 orders and 24,000
            // lines. A mismatch is only reported, and the runs go on.
            if (inMemory.completedOrders != Counted || lists.o.size() != Orders
                || lists.l.size() != Orders * LinesPerOrder)
                std::fprintf(stderr, "unexpected read: %d counted, %d orders, %d lines\n",
                    inMemory.completedOrders, int(lists.o.size()), int(lists.l.size()));
        }
        // Must come after the check above, which reads the sizes, and before the next computation,
        // which would otherwise run with both lists still in memory. The catalogue stays, as it is
        // not read again.
        lists.o.clear();
        lists.l.clear();
        {
            t.restart();
            // Fresh figures for each computation, so no totals carry over from the one before.
            tr::KdFigures figures;
            vx::bench::waitFor(tr::kdCalculateStats(tables, query, figures));
            bestRun = std::min(bestRun, vx::bench::elapsedMs(t));
            if (figures.completedOrders != Counted)
                std::fprintf(stderr, "unexpected sales result: %d counted\n", figures.completedOrders);
        }
    }
    std::printf("sales month: %d counted orders of %d, %d lines, %d goods\n", Counted, Orders,
        Orders * LinesPerOrder, Goods);
    std::printf("  orders + lines read:     %9.2f ms\n", bestRead);
    std::printf("  whole computation:       %9.2f ms\n", bestRun);
    std::printf("  of it on lists in memory:%9.2f ms\n", bestMemory);
    // Each side is the best of its own runs, so the two times may come from different runs.
    std::printf("  ratio computation / read:%9.2fx\n", bestRun / bestRead);
    return 0;
}
