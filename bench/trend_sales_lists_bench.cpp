// The sales dashboard with 5,000 counted orders of this month, each selling
// one of 5,000 products: the time from a recomputation's start to its first
// painted page, against the computation alone over the same rows in memory;
// one brand choice (a redraw without recomputing) with its paint; and the
// widgets the page holds. Best of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPixmap>
#include <cstdio>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "memory_sales_tables.h"
#include "core/clock.h"
#include "hotel/trends/hs_xuhuongkd.h"

namespace {

namespace tr = vx::hotel::trends;

using SalesRows = vx::bench::MemorySalesTables;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;

    constexpr int Rows = 5000, Brands = 20, Runs = 3;
    auto rows = std::make_shared<SalesRows>();
    const QDate today = vx::Clock::current().now().date();
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < Rows; ++i) {
        const QString number = QStringLiteral("DH%1").arg(i);
        tr::DonHangModel order;
        order.soPhieu = number;
        order.nguoiTao = QStringLiteral("nv%1").arg(i % 12);
        order.trangThai = QStringLiteral("Hoàn thành");
        order.thoiGianCapNhatTrangThai
            = first.addDays(i % today.day()).toString("yyyy-MM-dd") + QStringLiteral(" 10:15:00");
        order.tongCong = 1000000 + (i * 7919) % 5000000;
        order.tenKhachHang2 = QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 300);
        rows->o.append(order);
        tr::ChiTietDonModel line;
        line.uid = QStringLiteral("CT%1").arg(i);
        line.soPhieu = number;
        line.idHang = QStringLiteral("HS%1").arg(i);
        line.tenHang = QStringLiteral("Khăn tắm cotton loại %1").arg(i);
        line.soLuongYeuCau = 1 + i % 40;
        line.thanhTien = 250000 + (i % 90) * 1000;
        rows->l.append(line);
        vx::data::DSHangModel good;
        good.uid = line.idHang;
        good.tenSanPham = QStringLiteral("Khăn tắm cotton loại %1").arg(i);
        good.thuongHieu = QStringLiteral("Hãng %1").arg(i % Brands);
        rows->c.append(good);
    }

    HSXuHuongKDScreen screen(rows);
    screen.resize(900, 800);
    screen.show();
    while (screen.state().isLoading || screen.state().figures.completedOrders != Rows)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    tr::KdQuery query = screen.state().query;
    const double compute = vx::bench::bestMs(Runs, [&] {
        tr::KdFigures figures;
        vx::bench::waitFor(tr::kdCalculateStats(*rows, query, figures));
    });
    const double load = vx::bench::bestMs(Runs, [&] {
        vx::bench::waitFor(screen.calculateStats());
        const QPixmap shot = screen.grab();
        Q_UNUSED(shot);
    });
    bool other = false;
    const double brand = vx::bench::bestMs(Runs, [&] {
        screen.chooseBrand(other ? QStringLiteral("Hãng 3") : QStringLiteral("Tất cả thương hiệu"));
        other = !other;
        const QPixmap shot = screen.grab();
        Q_UNUSED(shot);
    });
    const qsizetype widgets = screen.findChildren<QWidget *>().size();

    std::printf("sales dashboard: %d counted orders, %d products\n", Rows, Rows);
    std::printf("computation alone (rows in memory): %9.2f ms\n", compute);
    std::printf("recompute to first paint:           %9.2f ms  (%.2f x computation)\n", load,
        compute > 0 ? load / compute : 0.0);
    std::printf("brand choice to paint:              %9.2f ms  (%.2f x computation)\n", brand,
        compute > 0 ? brand / compute : 0.0);
    std::printf("widgets on the page:                %9lld\n", static_cast<long long>(widgets));
    return 0;
}
