// The import/export commitment dashboard with 5,000 commitment lines of this
// month's approved orders: the time from a recomputation's start to its
// first painted page against the computation alone over the same rows in
// memory, and the widgets the page holds. Best of several runs.
#include <QApplication>
#include <QLoggingCategory>
#include <QPixmap>
#include <cstdio>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "memory_sales_tables.h"
#include "core/clock.h"
#include "hotel/trends/hs_xuhuongxnk.h"

namespace {

namespace tr = vx::hotel::trends;

using CommitmentRows = vx::bench::MemorySalesTables;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;

    constexpr int Rows = 5000, Orders = 50, Runs = 3;
    auto rows = std::make_shared<CommitmentRows>();
    const QDate today = vx::Clock::current().now().date();
    const QDate first(today.year(), today.month(), 1);
    for (int k = 0; k < Orders; ++k) {
        tr::DonHangModel order;
        order.soPhieu = QStringLiteral("XNK%1").arg(k);
        order.nguoiTao = QStringLiteral("quanly");
        order.trangThai = QStringLiteral("XNK Đặt hàng đã duyệt");
        order.ngay = first.addDays(k % 20).toString(Qt::ISODate);
        rows->o.append(order);
    }
    for (int i = 0; i < Rows; ++i) {
        tr::ChiTietDonModel line;
        line.uid = QStringLiteral("CT%1").arg(i);
        line.soPhieu = QStringLiteral("XNK%1").arg(i % Orders);
        line.idHang = QStringLiteral("HS%1").arg(i % 800);
        line.soLuongYeuCau = 10 + i % 90;
        line.baoGia = QStringLiteral("Nhân viên %1").arg(i % 15);
        line.ghiChu = first.addDays(i % 28).toString(Qt::ISODate);
        rows->l.append(line);
    }
    for (int g = 0; g < 800; ++g) {
        vx::data::DSHangModel good;
        good.uid = QStringLiteral("HS%1").arg(g);
        good.tenSanPham = QStringLiteral("Khăn tắm cotton loại %1").arg(g);
        good.thuongHieu = QStringLiteral("Hãng %1").arg(g % 20);
        rows->c.append(good);
    }

    HSXuHuongXNKScreen screen(rows);
    screen.resize(900, 800);
    screen.show();
    while (screen.state().isLoading || screen.state().figures.xnkItems.size() != Rows)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    const QString month = screen.state().selectedMonth;
    const double compute = vx::bench::bestMs(Runs, [&] {
        tr::XnkFigures figures;
        vx::bench::waitFor(tr::xnkCalculateStats(
            *rows, month, QString::fromUtf8(tr::XnkAllAgents), figures));
    });
    const double load = vx::bench::bestMs(Runs, [&] {
        vx::bench::waitFor(screen.calculateXNKStats());
        const QPixmap shot = screen.grab();
        Q_UNUSED(shot);
    });
    const qsizetype widgets = screen.findChildren<QWidget *>().size();

    std::printf("import/export dashboard: %d commitment lines\n", Rows);
    std::printf("computation alone (rows in memory): %9.2f ms\n", compute);
    std::printf("recompute to first paint:           %9.2f ms  (%.2f x computation)\n", load,
        compute > 0 ? load / compute : 0.0);
    std::printf("widgets on the page:                %9lld\n", static_cast<long long>(widgets));
    return 0;
}
