// The part of the KPI and warehouse dashboard screens that follows their
// rows: a detail or batch table of 5,000 rows fitted and painted, by Qt's
// fit over every cell (what the screens did) and by the sampled fit (what
// they do), on the screens' own tables and models.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QTableView>
#include <cstdio>

#include "bench_home.h"
#include "bench_time.h"
#include "bench_wait.h"
#include "core/clock.h"
#include "data/db_helper.h"
#include "hotel/trends/hs_xuhuongkho.h"
#include "hotel/trends/hs_xuhuongkpi.h"
#include "hotel/trends/trend_screen_parts.h"

namespace {

void fill(vx::data::DBHelper &db)
{
    // Customer and order dates run from the first of the month to today, and batch dates are set
    // from today as well, so the screens find current rows on any day.
    const QDate today = vx::Clock::current().now().date();
    const QDate first(today.year(), today.month(), 1);
    QList<vx::data::ColumnMap> customers, orders, kho, products, batches;
    for (int i = 0; i < 5000; ++i) {
        const QString staff = QStringLiteral("nv%1").arg(i % 40);
        const QString name = QStringLiteral("Khách sạn Hoa Sen chi nhánh %1").arg(i);
        const QString day = first.addDays(i % today.day()).toString(Qt::ISODate);
        customers.append(vx::data::ColumnMap { { "uid", QStringLiteral("KH%1").arg(i) }, { "nguoiDung", staff },
            { "tenDuAn", name }, { "kenhTiepCan", i % 3 ? QStringLiteral("Zalo") : QString() },
            { "soDienThoai", QStringLiteral("09%1").arg(10000000 + i) }, { "phanLoai", QStringLiteral("Khách sạn") },
            { "ngayKhoiTao", day } });
        orders.append(vx::data::ColumnMap { { "soPhieu", QStringLiteral("DH%1").arg(i) }, { "nguoiTao", staff },
            { "ngay", day }, { "trangThai", i % 2 ? QStringLiteral("Hoàn thành") : QStringLiteral("Báo giá") },
            { "tenKhachHang", name }, { "tongTien", 1500000 + i }, { "tongCong", 1650000 + i } });
        // Going one month back from a day 1 to 20 days ahead makes a one-month term end on that
        // day. Product and warehouse follow from the same i, and 40 is a multiple of 8, so a
        // product stays in one warehouse: P9 is always in K1.
        batches.append(vx::data::ColumnMap { { "loHangID", QStringLiteral("LOE%1").arg(i) },
            { "soLuongHienTai", 10 + i % 90 }, { "ngayNhap", today.addDays(1 + i % 20).addMonths(-1).toString(Qt::ISODate) },
            { "hanSuDung", 1 }, { "maHangID", QStringLiteral("P%1").arg(i % 40) },
            { "khoHangID", QStringLiteral("K%1").arg(i % 8) } });
    }
    for (int k = 0; k < 8; ++k)
        kho.append(vx::data::ColumnMap { { "khoHangID", QStringLiteral("K%1").arg(k) },
            { "tenKho", QStringLiteral("Kho tổng khu vực số %1").arg(k) } });
    for (int p = 0; p < 40; ++p)
        products.append(vx::data::ColumnMap { { "uid", QStringLiteral("P%1").arg(p) },
            { "TenSanPham", QStringLiteral("Khăn tắm cotton 70x140 loại dày mẫu %1").arg(p) } });
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("KhachHang"), customers));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), orders));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("kho"), kho));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("dshang"), products));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("lohang"), batches));
}

// Best of `runs` of fitting the table one way or the other and painting it.
void compare(const char *what, QTableView *t, bool rows, int runs)
{
    // Each pass makes the default row height one pixel larger, so a repeated fit finds changed
    // sizes and has layout work to do. The sampled pass does the same, which keeps this cost equal
    // on both sides.
    const double everyCell = vx::bench::bestMs(runs, [&] {
        t->verticalHeader()->setDefaultSectionSize(t->verticalHeader()->defaultSectionSize() + 1);
        // Columns come before rows because the height of wrapped text depends on the width of its
        // column.
        t->resizeColumnsToContents();
        if (rows)
            t->resizeRowsToContents();
        t->updateGeometry();
        // Delivers the layout requests posted by updateGeometry, so the paint that follows sees
        // the final geometry.
        QApplication::processEvents();
        // repaint() draws at once, inside the measured time; update() would only post a request.
        t->window()->repaint();
    });
    const double sampled = vx::bench::bestMs(runs, [&] {
        t->verticalHeader()->setDefaultSectionSize(t->verticalHeader()->defaultSectionSize() + 1);
        // The flag goes to the sampled fit too, so both ways fit rows as well as columns, or
        // columns alone.
        vx::hotel::trends::fitTableToTexts(t, rows);
        t->updateGeometry();
        QApplication::processEvents();
        t->window()->repaint();
    });
    // Below 1 the sampled fit is faster: 20 ms against 400 ms prints 0.050.
    std::printf("  %-44s %5d rows: every cell %8.2f ms, sampled %7.2f ms (ratio %.3f)\n", what, t->model()->rowCount(),
        everyCell, sampled, sampled / everyCell);
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which loads the platform plugin in its constructor.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    fill(vx::data::DBHelper::instance());
    std::printf("tables fitted and painted after their rows, best of 5\n");

    auto *kpi = new HSXuHuongKPIScreen;
    kpi->resize(1200, 800);
    kpi->show();
    // The tables are compared once the rows are in and a staff member is selected, so loading is
    // not part of the measured time.
    while (kpi->state().isLoading || !kpi->state().selectedStaff)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    compare("KPI \"Chi tiết Khách hàng\"", kpi->customerDetailTable(), true, 5);
    // Brings the transaction table to the front and lets the layout settle first; a table on a
    // hidden tab would not be painted by the window's repaint.
    kpi->tabs()->setCurrentIndex(1);
    QApplication::processEvents();
    compare("KPI \"Chi tiết Giao dịch\"", kpi->transactionDetailTable(), true, 5);
    // Removed before the next screen opens, so its events and painting do not mix with the
    // warehouse figures.
    delete kpi;

    auto *kho = new HSXuHuongKHOScreen;
    kho->resize(1200, 800);
    kho->show();
    while (kho->state().isLoading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The table is found by its object name. If no child has that name, the comparison is skipped
    // and its line is missing from the output. This table is fitted by columns only, hence the
    // false.
    if (auto *t = kho->findChild<QTableView *>(QStringLiteral("expiringTable")))
        compare("warehouse dashboard expiring batches", t, false, 5);
    delete kho;
    return 0;
}
