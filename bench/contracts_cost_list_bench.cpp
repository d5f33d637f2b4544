// A cost-item dialog over 5,000 lines of one contract: from the dialog's
// opening to its first paint with every line listed, and one press of a
// row's edit button (the list re-tints the edited row), each against reading
// the same lines from the local table alone. Prints the times, their ratios
// and the widgets the dialog holds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QWidget>
#include <cstdio>

#include "bench_home.h"
#include "bench_wait.h"
#include "contracts/hd_chiphi.h"
#include "data/models/contract_costs_models.h"
#include "data/tables/contract_costs_tables.h"

namespace {

constexpr int Lines = 5000;

// Counts the descendants at every depth, but not w itself.
int widgetsUnder(QWidget *w)
{
    return int(w->findChildren<QWidget *>().size());
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, since its constructor picks the platform plugin;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::bench::BenchHome home;
    using vx::contracts::CostItemDialog;

    QList<LinkVatTuModel> lines;
    for (int i = 0; i < Lines; ++i) {
        LinkVatTuModel line;
        line.uid = QStringLiteral("vt-%1").arg(i);
        // All lines carry the contract id that byContract() and the dialog's context use below, so
        // the whole set is both read and listed.
        line.hopDongID = QStringLiteral("hd-1");
        line.thang = QStringLiteral("2024-05-01");
        line.danhMucVatTuTieuHao = QStringLiteral("Vật tư tiêu hao số %1").arg(i);
        line.nhanHieu = QStringLiteral("Nhãn %1").arg(i % 40);
        // For i = 3 the price is 10,003, the quantity 4.5 and the total 20,006: the total is twice
        // the price, whatever the quantity.
        line.donGiaCapKhachHang = 10'000 + i;
        line.soLuong = 1.5 + i % 7;
        line.thanhTien = (10'000 + i) * 2;
        lines.append(line);
    }
    vx::bench::waitFor(vx::data::CostLineTable<LinkVatTuModel>::batchInsert(lines));

    HDChiPhiContext ctx;
    ctx.costType = QStringLiteral("VatLieu");
    ctx.hopDongID = QStringLiteral("hd-1");
    ctx.tenHopDong = QStringLiteral("Tòa nhà");

    constexpr int Runs = 5;
    double bestRead = 1e18, bestOpen = 1e18, bestEdit = 1e18;
    int held = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        const auto rows = vx::bench::waitFor(
            vx::data::CostLineTable<LinkVatTuModel>::byContract(QStringLiteral("hd-1")));
        bestRead = std::min(bestRead, double(t.nsecsElapsed()) / 1e6);
        // A wrong count is reported but does not stop the run; the times then belong to another
        // number of rows than the one printed.
        if (rows.size() != Lines)
            std::fprintf(stderr, "unexpected line count %d\n", int(rows.size()));

        t.restart();
        auto *dialog = new CostItemDialog(vx::contracts::vatLieuDescriptor(), ctx);
        dialog->resize(1150, 720);
        dialog->show();
        // Loading finishes through the event loop, so events are processed until isLoading() turns
        // false. WaitForMoreEvents sleeps until something arrives instead of spinning.
        while (dialog->isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
        // repaint() paints before it returns; update() would only queue the paint and could leave
        // it out of the measured time.
        dialog->repaint();
        bestOpen = std::min(bestOpen, double(t.nsecsElapsed()) / 1e6);
        if (dialog->records().size() != Lines)
            std::fprintf(stderr, "unexpected listed count %d\n", int(dialog->records().size()));

        t.restart();
        // Runs 0 to 4 edit rows 0, 7, 14, 21 and 28: a different row each time, all well inside
        // the list.
        dialog->_enterEditMode(dialog->records().at(r * 7));
        QCoreApplication::processEvents();
        dialog->repaint();
        bestEdit = std::min(bestEdit, double(t.nsecsElapsed()) / 1e6);
        // Counted while the dialog still exists; the last run's count is the one printed.
        held = widgetsUnder(dialog);
        delete dialog;
        // Events still queued after the deletion are handled here, outside the next run's timings.
        QCoreApplication::processEvents();
    }
    std::printf("cost lines: %d\n", Lines);
    std::printf("read alone:                 %8.2f ms\n", bestRead);
    std::printf("open to first paint:        %8.2f ms  (%.2fx)\n", bestOpen, bestOpen / bestRead);
    std::printf("edit press (list refresh):  %8.2f ms  (%.2fx)\n", bestEdit, bestEdit / bestRead);
    std::printf("widgets held by the dialog: %8d\n", held);
    return 0;
}
