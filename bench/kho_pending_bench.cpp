// The warehouse screen's pending list: 20,000 orders read from the local
// table, the pending ones kept, filtered by branch and by a search text and
// handed to the card list's model, against reading the orders alone. Prints
// the best of several runs of each and the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <cstdio>

#include "bench_home.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho.h"

// Stores the orders once, then times two paths in each run: the bare read, and a second full read
// followed by selecting, filtering and filling the model. The read is thus part of both figures,
// and the ratio shows what the screen's own work adds to it.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();
    constexpr int Orders = 20000, Runs = 7;
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        co_await db.database();
        QList<vx::data::ColumnMap> rows;
        const char *statuses[] = { "0", "Cần xuất", "Xuất Nội bộ xong", "1", "3" };
        const char *branches[] = { "HN", "HN2", "ĐN", "NT", "SG" };
        // The branch changes with every row and the status with every fifth, so 25 rows in a row
        // hold each pair once, and 20,000 rows hold each pair 800 times. For i = 7 the branch is
        // ĐN and the status Cần xuất.
        for (int i = 0; i < Orders; ++i)
            rows.append({ { "soPhieu", QStringLiteral("1312-140326-%1").arg(i) }, { "nguoiTao", "kinhdoanh1" },
                { "ngay", "2026-03-14" }, { "tenKhachHang", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 97) },
                { "tenKhachHang2", i % 3 ? QVariant() : QVariant(QStringLiteral("Resort Ánh Dương")) },
                { "thoiGianDatHang", QString::fromUtf8(branches[i % 5]) },
                { "trangThai", QString::fromUtf8(statuses[(i / 5) % 5]) }, { "diaChi", "Số 1 Đường Lê Lợi" },
                { "tongTien", 100000 + i } });
        co_await db.replaceTable(QStringLiteral("donhang"), rows);
    }());

    // Lives longer than the orders, which are local to each run, so it must let go of them before
    // a run ends.
    vx::warehouse::PendingOrderModel model;
    double bare = 1e18, ours = 1e18;
    qsizetype shown = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        vx::bench::waitFor([&]() -> QCoro::Task<> { (void)co_await db.getAllDonHang(); }());
        bare = std::min(bare, double(t.nsecsElapsed()) / 1e6);

        t.restart();
        QList<vx::warehouse::PendingOrder> pending;
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            pending = vx::warehouse::pendingOrders(co_await db.getAllDonHang());
        }());
        // Three filters are applied in turn, one branch, then ALL, then ALL with a search text,
        // each followed by a new fill of the model. The time covers all three, not one change.
        model.setOrders(&pending, vx::warehouse::filterOrders(pending, QStringLiteral("HN"), QString()));
        model.setOrders(&pending, vx::warehouse::filterOrders(pending, QStringLiteral("ALL"), QString()));
        model.setOrders(&pending, vx::warehouse::filterOrders(pending, QStringLiteral("ALL"), QStringLiteral("hoa sen 4")));
        // Read before the model is emptied; only the count after the last filter is reported.
        shown = model.rowCount();
        ours = std::min(ours, double(t.nsecsElapsed()) / 1e6);
        // The model was given a pointer to pending, which is destroyed at the end of this pass.
        // Clearing it first keeps the model from holding a dangling pointer, and it falls outside
        // the measured time.
        model.setOrders(nullptr, {});
    }
    std::printf("warehouse pending list, %d orders (%lld shown after the last filter), best of %d\n", Orders,
        qlonglong(shown), Runs);
    std::printf("  getAllDonHang alone:            %8.1f ms\n", bare);
    std::printf("  load, keep, filter x3, model:   %8.1f ms\n", ours);
    std::printf("  ratio:                          %8.2f (aim <= 1.50)\n", ours / bare);
    return 0;
}
