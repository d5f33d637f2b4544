// The warehouse map: laying out and painting once offscreen a floor of 3,000
// storage locations against reading them from the local table; and the
// product search over 20,000 batches (the joined read and the filters)
// against the joined read alone. Best of several runs each.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <cstdio>
#include <optional>

#include "bench_wait.h"
#include "bench_home.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2.h"

namespace {

// Takes the table name and rows by value, so the coroutine's frame keeps its own copies while it
// is suspended; db is a reference and must outlive the wait. The result is a constant, so it says
// that the write has ended and nothing more.
QCoro::Task<bool> replaced(vx::data::DBHelper &db, QString table, QList<vx::data::ColumnMap> rows)
{
    co_await db.replaceTable(table, rows);
    co_return true;
}

constexpr int Locations = 3000;
constexpr int Batches = 20000;
constexpr int Goods = 2000;

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which chooses the platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The table views trace every row they read; the figures are about the work.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    QList<vx::data::ColumnMap> spots;
    // Four levels share a shelf, giving 750 shelves in rows of 60. Place 250 is in P1, on shelf
    // K62, level 3, at position 2-1, with dungTich 59 (9250 % 101). That last value stays within 0
    // to 100.
    for (int i = 0; i < Locations; ++i) {
        QVariantMap row { { "chiTietID", QStringLiteral("HN-T1-%1").arg(i) }, { "khuVucKhoID", "HN-T1" },
            { "tangSize", "60-50" }, { "phong", QStringLiteral("P%1").arg(i % 3) },
            { "ke", QStringLiteral("K%1").arg(i / 4) }, { "tangKe", QString::number(1 + i % 4) },
            { "viTri", QStringLiteral("%1-%2").arg((i / 4) % 60).arg((i / 4) / 60) }, { "dungTich", (i * 37) % 101 } };
        spots.append(vx::data::ColumnMap::fromVariantMap(row));
    }
    vx::bench::waitFor(replaced(db, QStringLiteral("khuvuckhochitiet"), spots));
    QList<vx::data::ColumnMap> goods;
    for (int i = 0; i < Goods; ++i)
        goods.append(vx::data::ColumnMap::fromVariantMap(QVariantMap { { "uid", QStringLiteral("HS%1").arg(i) },
            { "TenSanPham", QStringLiteral("Kem đánh răng loại %1").arg(i) },
            { "ThuongHieu", QStringLiteral("Hãng %1").arg(i % 20) }, { "DonVi", "Tuýp" } }));
    vx::bench::waitFor(replaced(db, QStringLiteral("dshang"), goods));
    QList<vx::data::ColumnMap> batches;
    for (int i = 0; i < Batches; ++i) {
        vx::data::LoHangModel b;
        b.loHangID = QStringLiteral("LO-%1").arg(i);
        b.soLuongBanDau = 100;
        b.soLuongHienTai = double(i % 90);
        b.ngayNhap = QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        b.trangThai = i % 3 ? QStringLiteral("Còn hàng") : QStringLiteral("Bình thường");
        // The remainder runs 100 past the catalogue, so codes HS2000 to HS2099 have no product.
        // With 20,000 batches that concerns 900 of them, and the joined read meets missing
        // products too.
        b.maHangID = QStringLiteral("HS%1").arg(i % (Goods + 100));
        b.khoHangID = QStringLiteral("HN");
        // Spreads the batches over all the seeded places, six or seven on each.
        b.khuVucKhoID = QStringLiteral("HN-T1-%1").arg(i % Locations);
        batches.append(b.toMap());
    }
    vx::bench::waitFor(replaced(db, QStringLiteral("lohang"), batches));

    constexpr int Runs = 5;
    double bestRead = 1e18, bestLayout = 1e18;
    // As large as the view, so the whole floor is drawn and nothing is clipped. The view is not
    // shown; render() draws it straight into this image.
    QImage canvas(1280, 4200, QImage::Format_ARGB32_Premultiplied);
    vx::warehouse::FloorGridView view;
    view.resize(1280, 4200);
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const QList<vx::warehouse::Location> rows = vx::bench::waitFor(db.getKhuVucKhoChiTietByKhuVucKhoID(QStringLiteral("HN-T1")));
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        vx::warehouse::Locations shared;
        for (const auto &l : rows)
            shared.append(std::make_shared<vx::warehouse::Location>(l));
        // Restarted after the rows are copied into shared pointers, so that copying counts neither
        // as reading nor as layout.
        t.restart();
        view.setLayoutData(vx::warehouse::layoutGrid(shared, 12));
        QPainter p(&canvas);
        view.render(&p);
        // Ends the painting before the clock is read, so that any drawing still pending is part of
        // the time.
        p.end();
        bestLayout = std::min(bestLayout, double(t.nsecsElapsed()) / 1e6);
    }

    double bestJoin = 1e18, bestSearch = 1e18;
    qsizetype kept = 0;
    // The joined read takes seconds at this size: fewer runs.
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        const auto joined = vx::bench::waitFor(db.getFullBatchesInfo(QStringLiteral("HN")));
        bestJoin = std::min(bestJoin, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        // Reads again instead of using joined, because the search figure stands for the read and
        // the filters together. The ratio printed at the end therefore shows what the filters add
        // to a read.
        const auto again = vx::bench::waitFor(db.getFullBatchesInfo(QStringLiteral("HN")));
        vx::warehouse::SearchFilters filters;
        // Two in three batches carry this status (i % 3 is not 0). The text differs in case from
        // the "Kem" that begins each seeded product name.
        filters.status = QStringLiteral("Còn hàng");
        filters.text = QStringLiteral("KEM");
        // The data does not change between runs, so the count of the last run holds for all of
        // them.
        kept = vx::warehouse::filterBatches(again, filters).size();
        bestSearch = std::min(bestSearch, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("floor locations: %d, grid groups drawn on 12 columns\n", Locations);
    std::printf("read the floor:                 %8.2f ms\n", bestRead);
    std::printf("layout + one offscreen paint:   %8.2f ms\n", bestLayout);
    // Each side is the best of its own runs, which need not be the same run: 12 ms of layout and
    // paint against an 8 ms read gives 1.50x.
    std::printf("ratio layout+paint / read:      %8.2fx\n", bestLayout / bestRead);
    std::printf("batches: %d, kept by the search: %lld\n", Batches, (long long)kept);
    std::printf("getFullBatchesInfo:             %8.2f ms\n", bestJoin);
    std::printf("search (read + filters):        %8.2f ms\n", bestSearch);
    std::printf("ratio search / read:            %8.2fx\n", bestSearch / bestJoin);
    return 0;
}
