// The table picker's model over 3,000 catalogue items: its fill, one search
// keystroke and one quantity edit with its re-sort, against reading those
// rows from the local table alone. Prints both times and their ratio (best
// of several runs each).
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
#include "platform/channels.h"
#include "platform/linux/json_preferences.h"
#include "platform/linux/linux_paths.h"
#include "platform/registry.h"
#include "projects/orders/order_picker_model.h"
#include "bench_home.h"

namespace {

// Used for the filling, for the check after each read and for the row that is edited. The chosen
// lines below reach up to item 2730, so a smaller catalogue would leave some of them without an
// item.
constexpr int Items = 3000;

} // namespace

// Fills the local table once, then in each run times the read and hands the very items it returned
// to a new model. The model's time therefore holds no database work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    vx::bench::BenchHome home;
    using namespace vx::platform;

    auto &db = vx::data::DBHelper::instance();
    QList<vx::data::ColumnMap> rows;
    for (int i = 0; i < Items; ++i) {
        OrderMatHangModel m;
        // Padded to five digits, so item 42 is VT00042. The order lines below build their ids with
        // the same padding, or they would match no item.
        m.itemId = QStringLiteral("VT%1").arg(i, 5, 10, QLatin1Char('0'));
        m.ten = QStringLiteral("Vật tư vệ sinh loại %1 khổ %2").arg(i).arg(i % 17);
        m.donVi = QStringLiteral("Cái");
        m.donGia = 1000 + i;
        m.phanLoai = QStringLiteral("Nhóm %1").arg(i % 9);
        rows.append(vx::data::writeRecord(m));
    }
    vx::bench::fillTable(db, QStringLiteral("ordermathang"), rows);

    QList<OrderChiTietModel> lines;
    for (int i = 0; i < 40; ++i) {
        OrderChiTietModel l;
        l.uid = QStringLiteral("L%1").arg(i);
        // Every 70th item is chosen: VT00000, VT00070 and so on up to VT02730. The 40 lines are
        // thus spread over the catalogue instead of standing together at its start.
        l.itemID = QStringLiteral("VT%1").arg(i * 70, 5, 10, QLatin1Char('0'));
        l.soLuong = 1.0 + i;
        lines.append(l);
    }

    constexpr int Runs = 7;
    double bestRead = 1e18, bestModel = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto items = vx::bench::waitFor(db.getAllOrderMatHang());
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        // A wrong count is reported on the error stream, but the run goes on and its times still
        // enter the result.
        if (items.size() != Items)
            std::fprintf(stderr, "unexpected row count\n");

        // From here the clock covers building the model, filling it, the search, the edit and the
        // reading of the amounts.
        t.restart();
        vx::orders::OrderPickerModel model(vx::orders::OrderPickerModel::Mode::Table);
        model.reset(items, lines);
        // Every generated name contains this letter, so matching on names goes through the whole
        // catalogue without shortening it.
        model.setSearchText(QStringLiteral("v"));
        // The quantity goes in as text, as a user types it, so its parsing is timed too. The index
        // is asked for after the search, against the model as it stands then.
        model.setQuantityText(model.catalogueIndexAt(Items / 2), QStringLiteral("12.5"));
        // Everything a view would show for the shown rows.
        qsizetype chars = 0;
        // Asks for the amount text of each shown row, so that work a model puts off until a view
        // asks is counted as well. Adding up the lengths gives the check below something to test.
        for (int row = 0; row < model.rowCount(); ++row)
            chars += model.data(model.index(row, vx::orders::OrderPickerModel::Amount)).toString().size();
        bestModel = std::min(bestModel, double(t.nsecsElapsed()) / 1e6);
        if (chars == 0)
            std::fprintf(stderr, "nothing shown\n");
    }
    std::printf("items: %d\n", Items);
    std::printf("read alone:               %8.2f ms\n", bestRead);
    std::printf("fill + search + edit:     %8.2f ms\n", bestModel);
    std::printf("ratio:                    %8.2fx\n", bestModel / bestRead);
    return 0;
}
