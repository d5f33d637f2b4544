// One keystroke on the hotel hub's stock tab: 10,000 stock rows over 5,000
// goods, filtered by the search text, sorted lowest quantity first and handed
// to the list model, against reading the same rows from the local table
// (getAllTonKho). Also prints the one-time preparation done after each read.
// Best of several runs each.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "bench_tables.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "hotel/hub/hs_goods.h"
#include "hotel/hub/hs_goods_views.h"
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "bench_home.h"

namespace {

// Fills the stock table once, then repeats a cycle of reading it, preparing the list and applying
// four search texts. The goods are not written to the database; they reach the list through an
// index built over them in memory. Each cycle prepares the stock from the rows it has just read,
// and its four searches then work on that same prepared list.
constexpr int StockRows = 10000;
constexpr int Goods = 5000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;

    QList<vx::data::DSHangModel> goods;
    for (int i = 0; i < Goods; ++i) {
        vx::data::DSHangModel g;
        // Padding to five digits gives ids such as HS00042. The stock rows below build maHangID in
        // the same form, and the two have to stay alike for the rows to find their goods.
        g.uid = QStringLiteral("HS%1").arg(i, 5, 10, QLatin1Char('0'));
        g.tenSanPham = QStringLiteral("Khăn tắm khách sạn loại %1 cỡ %2").arg(i).arg(i % 13);
        g.donVi = QStringLiteral("Cái");
        goods.append(g);
    }
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < StockRows; ++i) {
        vx::data::TonKhoModel t;
        t.tonKhoID = QStringLiteral("TK%1").arg(i);
        // The remainder runs up to 5199 while the goods end at HS04999, so some stock rows point
        // at goods that do not exist: i = 715 gives HS05005.
        t.maHangID = QStringLiteral("HS%1").arg((i * 7) % (Goods + 200), 5, 10, QLatin1Char('0'));
        t.khoHangID = QStringLiteral("KHO%1").arg(i % 4);
        // The quantities run from 0 to 499 and each occurs 20 times, so the sorting has to deal
        // with equal values.
        t.soLuongHienTai = double((i * 37) % 500);
        t.soLuongDuTru = 20.0;
        t.soLuongCanXuat = 1.5;
        rows.append(t.toMap());
    }
    auto &db = vx::data::DBHelper::instance();
    vx::bench::fillTable(db, QStringLiteral("tonkho"), rows);

    // The index is given the address of goods, so the list has to stay in place and unchanged
    // while the index is in use.
    const vx::hotel::ProductIndex index(&goods);
    vx::hotel::StockList stock;
    vx::hotel::StockListModel model;
    // The texts differ in reach: ignoring case, hs01 fits the ids HS01000 to HS01999, while "cỡ
    // 12" fits one generated name in thirteen.
    const QStringList keystrokes {QStringLiteral("k"), QStringLiteral("khăn 1"), QStringLiteral("hs01"),
        QStringLiteral("cỡ 12")};

    constexpr int Runs = 7;
    double bestRead = 1e18, bestPrepare = 1e18, bestKey = 1e18;
    qsizetype shown = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto read = vx::bench::waitFor(db.getAllTonKho());
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        // A wrong count only prints a warning; the run goes on and its times still count.
        if (read.size() != StockRows)
            std::fprintf(stderr, "unexpected row count\n");

        t.restart();
        stock.reset(read, index);
        bestPrepare = std::min(bestPrepare, double(t.nsecsElapsed()) / 1e6);

        // One keystroke each; the slowest of the four counts for this run.
        double worst = 0;
        for (const QString &text : keystrokes) {
            t.restart();
            vx::hotel::StockFilter filter;
            filter.search = text;
            QList<int> order = stock.filter(filter);
            // The size has to be taken before order is moved into the model.
            shown += order.size();
            model.setRows(&stock, std::move(order));
            worst = std::max(worst, double(t.nsecsElapsed()) / 1e6);
        }
        // Keystrokes of 2, 5, 3 and 1 ms count as 5 for their run, and the lowest such value of
        // the seven runs is printed.
        bestKey = std::min(bestKey, worst);
    }
    // If no search ever found a row, the keystroke times say nothing about a filled list. The
    // warning leaves the exit code at 0.
    if (shown == 0)
        std::fprintf(stderr, "nothing shown\n");
    std::printf("stock rows: %d, goods: %d\n", StockRows, Goods);
    std::printf("getAllTonKho:               %8.2f ms\n", bestRead);
    std::printf("prepare after a read:       %8.2f ms\n", bestPrepare);
    std::printf("one keystroke (worst of 4): %8.2f ms\n", bestKey);
    std::printf("ratio keystroke / read:     %8.2fx\n", bestKey / bestRead);
    return 0;
}
