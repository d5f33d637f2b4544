// The sales dashboard's computation for a month of 2,000 counted orders
// (among 6,000 orders of 24,000 lines over 500 catalogue goods) against
// reading the orders and the lines alone. Best of several runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <optional>

#include "bench_home.h"
#include "data/db_helper.h"
#include "hotel/trends/hs_xuhuongkd.h"

namespace {

template <class T> T salesWait(QCoro::Task<T> &&task)
{
    std::optional<T> out;
    auto runner = [&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); };
    auto t = runner();
    while (!out)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*out);
}

void salesWait(QCoro::Task<> &&task)
{
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    auto t = runner();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void salesFill(vx::data::DBHelper &db, const QString &table, QList<vx::data::ColumnMap> rows)
{
    auto replaced
        = [](vx::data::DBHelper &d, QString t, QList<vx::data::ColumnMap> r) -> QCoro::Task<bool> {
        co_await d.replaceTable(t, r);
        co_return true;
    };
    salesWait(replaced(db, table, std::move(rows)));
}

double salesMs(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The tables already read: the computation alone.
class SalesLists final : public vx::hotel::trends::SalesTables {
public:
    QList<vx::data::DonHangModel> o;
    QList<vx::data::DSHangModel> c;
    QList<vx::data::ChiTietDonModel> l;
    // Copies first: g++ 12 moves a member named in co_return.
    QCoro::Task<QList<vx::data::DonHangModel>> orders() override
    {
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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    namespace tr = vx::hotel::trends;

    constexpr int Orders = 6000, Counted = 2000, LinesPerOrder = 4, Goods = 500;
    QList<vx::data::ColumnMap> orders, lines, goods;
    for (int i = 0; i < Orders; ++i) {
        // Every third order is June 2024's; the others lie in other months.
        const bool june = i % 3 == 0;
        const QDate day = june ? QDate(2024, 6, 1 + i % 30) : QDate(2024, 1 + i % 5, 1 + i % 28);
        const QString number = QStringLiteral("DH%1").arg(i);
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
    salesFill(db, "donhang", orders);
    salesFill(db, "chitietdon", lines);
    salesFill(db, "dshang", goods);

    tr::KdQuery query;
    query.periodType = QStringLiteral("Tháng");
    query.period = QStringLiteral("2024-06");
    query.creator = QStringLiteral("Tất cả");
    tr::kdSetBounds(query);
    tr::SalesTables tables;
    SalesLists lists;
    lists.c = salesWait(db.getAllDSHang());
    double bestRead = 1e18, bestRun = 1e18, bestMemory = 1e18;
    // Each part runs with nothing of the others held in memory.
    for (int r = 0; r < 5; ++r) {
        QElapsedTimer t;
        {
            t.start();
            lists.o = salesWait(db.getAllDonHang());
            lists.l = salesWait(db.getAllChiTietDon());
            bestRead = std::min(bestRead, salesMs(t));
        }
        {
            t.restart();
            tr::KdFigures inMemory;
            salesWait(tr::kdCalculateStats(lists, query, inMemory));
            bestMemory = std::min(bestMemory, salesMs(t));
            if (inMemory.completedOrders != Counted || lists.o.size() != Orders
                || lists.l.size() != Orders * LinesPerOrder)
                std::fprintf(stderr, "unexpected read: %d counted, %d orders, %d lines\n",
                    inMemory.completedOrders, int(lists.o.size()), int(lists.l.size()));
        }
        lists.o.clear();
        lists.l.clear();
        {
            t.restart();
            tr::KdFigures figures;
            salesWait(tr::kdCalculateStats(tables, query, figures));
            bestRun = std::min(bestRun, salesMs(t));
            if (figures.completedOrders != Counted)
                std::fprintf(stderr, "unexpected sales result: %d counted\n", figures.completedOrders);
        }
    }
    std::printf("sales month: %d counted orders of %d, %d lines, %d goods\n", Counted, Orders,
        Orders * LinesPerOrder, Goods);
    std::printf("  orders + lines read:     %9.2f ms\n", bestRead);
    std::printf("  whole computation:       %9.2f ms\n", bestRun);
    std::printf("  of it on lists in memory:%9.2f ms\n", bestMemory);
    std::printf("  ratio computation / read:%9.2fx\n", bestRun / bestRead);
    return 0;
}
