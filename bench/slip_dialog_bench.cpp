// The summary picking slip's dialog (the lines of every order still to
// issue) opened over 5,000 lines: from the lines in hand to the first paint,
// against building the same cell texts alone; the heap the open dialog holds
// and its widgets. Best of several runs.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "bench_lists.h"
#include "bench_time.h"
#include "hotel/entry/hs_ptform.h"

namespace {

using vx::hotel::PTFormItem;

// Makes the slip's lines once, times turning them into cell texts, then repeatedly opens the real
// dialog over the same lines until it has painted. The text time is the base of the printed ratio.
// Each dialog is deleted before the next opens, so heap and widget counts cover one dialog at a
// time.
constexpr int Lines = 5000;
constexpr int Runs = 5;

// Goods repeat every 400 rows, one name in seven is long, and every third delivered quantity is
// empty. Row 8 asks for 9.25 and has 3 delivered.
QList<PTFormItem> benchRows()
{
    QList<PTFormItem> rows;
    rows.reserve(Lines);
    for (int i = 0; i < Lines; ++i)
        rows.append(PTFormItem { QStringLiteral("HS%1").arg(i % 400, 3, 10, QLatin1Char('0')),
            QStringLiteral("MH-%1").arg(i % 400),
            i % 7 ? QStringLiteral("Khăn tắm cotton loại %1").arg(i % 17)
                  : QStringLiteral("Bộ chăn ga gối khách sạn cao cấp màu trắng kẻ sọc loại %1 cho phòng đôi").arg(i % 17),
            double(1 + i % 9) + (i % 4 == 0 ? 0.25 : 0.0), i % 3 ? std::optional(double(i % 5)) : std::nullopt,
            QStringLiteral("SG-1603%1-%2").arg(i % 10).arg(10 + i % 90),
            QStringLiteral("Khách sạn Hoa Sen chi nhánh %1").arg(i % 23), QStringLiteral("quanly%1").arg(i % 4) });
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, because Qt picks its platform plugin there; no
    // display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<PTFormItem> rows = benchRows();

    // The cell texts alone, as the dialog shows them.
    double textsBest = 1e18;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        QStringList cells;
        // Eight texts per line, 40,000 in all, reserved up front so that growing the list is not
        // timed.
        cells.reserve(rows.size() * 8);
        for (int i = 0; i < rows.size(); ++i) {
            const PTFormItem &r = rows.at(i);
            cells << QString::number(i + 1) << r.maHang << r.tenHang
                  << vx::hotel::entry::slipQuantityText(r.soLuongYeuCau)
                  << vx::hotel::entry::slipDeliveredText(r.soLuongThucGiao) << r.soPhieu << r.tenKhachHang2
                  << r.nguoiTao;
        }
        // Read while cells still exists, so freeing the texts is not counted.
        textsBest = std::min(textsBest, vx::bench::elapsedMs(t));
    }

    // The parent window is shown before any timer starts, so its own opening is not charged to the
    // dialog.
    QWidget host;
    host.resize(1100, 800);
    host.show();
    double openBest = 1e18;
    long heldKb = 0;
    long long widgets = 0;
    for (int run = 0; run < Runs; ++run) {
        const long before = vx::bench::heapKb();
        QElapsedTimer t;
        t.start();
        auto *d = new vx::hotel::entry::PTFormDialog(rows, QStringLiteral("quanly1"), &host);
        d->show();
        // Painting has to happen before the clock is read, since show alone does not guarantee a
        // finished paint.
        vx::bench::paintNow(d);
        openBest = std::min(openBest, vx::bench::elapsedMs(t));
        // Overwritten in each run, so the printed heap and widget figures are the last run's,
        // unlike the best time.
        heldKb = vx::bench::heapKb() - before;
        widgets = d->findChildren<QWidget *>().size();
        delete d;
        // Lets events left by the closed dialog run now, not inside the next run's timing.
        QApplication::processEvents();
    }
    std::printf("summary picking slip dialog, %d lines, best of %d\n", Lines, Runs);
    std::printf("  building the cell texts alone:     %8.2f ms\n", textsBest);
    std::printf("  lines in hand to first paint:      %8.2f ms  ratio %.2f (aim <= 200 ms)\n", openBest,
        openBest / textsBest);
    std::printf("  heap held by the open dialog:      %8ld kB\n", heldKb);
    std::printf("  widgets under the dialog:          %8lld\n", widgets);
    return 0;
}
