// The summary picking slip of 2,000 rows through the form kit against
// drawing the same cell texts at fixed places with QPdfWriter directly (one
// row height, no measuring, no wrapping). Best of several runs, the pages of
// each and the ratio.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>

#include "bench_time.h"
#include "hotel/entry/hs_ptform.h"
#include "hotel/forms/form_kit.h"

namespace {

using vx::hotel::PTFormItem;

// Row 4 asks for 1 + 4 + 0.25 = 5.25 and has 4 delivered, while row 3 has no delivered value, as 3
// % 3 is 0. The slip thus gets whole, fractional and absent quantities.
QList<PTFormItem> benchRows()
{
    QList<PTFormItem> rows;
    for (int i = 0; i < 2000; ++i)
        rows.append(PTFormItem { QStringLiteral("HS%1").arg(i % 80, 3, 10, QLatin1Char('0')),
            QStringLiteral("MH-%1").arg(i % 80), QStringLiteral("Khăn tắm cotton loại %1 cho phòng khách").arg(i % 17),
            double(1 + i % 9) + (i % 4 == 0 ? 0.25 : 0.0), i % 3 ? std::optional(double(i % 5)) : std::nullopt,
            QStringLiteral("SG-1603%1-%2").arg(i % 10).arg(10 + i % 90), QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 23),
            QStringLiteral("quanly%1").arg(i % 4) });
    return rows;
}

// The same texts, each cell at a fixed place, rows of one height.
QByteArray drawDirectly(const QList<PTFormItem> &rows, int *pages)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    // At 72 dots per inch one painter unit is one point, so the form kit's A4 sizes can be used as
    // coordinates unchanged.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(vx::forms::A4Width, vx::forms::A4Height), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    p.setFont(vx::forms::formFont(10));
    const double left = 20, top = 20, width = vx::forms::A4Width - 40, rowHeight = 18;
    // A 0 here means the column takes its width from the same position in flex, so the two arrays
    // must stay in step.
    const double widths[] = { 25, 0, 0, 45, 45, 0, 0, 0 };
    const double flex[] = { 0, 1.5, 3, 0, 0, 1.5, 2, 1.2 };
    // 115 is the sum of the fixed widths (25 + 45 + 45) and 9.2 the sum of the flex values, so
    // both change with the arrays. With a width of 575 the share would be 50 and the column of
    // flex 3 would get 150.
    const double share = (width - 115) / 9.2;
    double y = top;
    *pages = 1;
    for (int i = 0; i < rows.size(); ++i) {
        // Tested before the row is drawn, so no row crosses the 20 point bottom margin. The first
        // page exists once the painter has begun, which is why the count starts at 1.
        if (y + rowHeight > vx::forms::A4Height - 20) {
            writer.newPage();
            ++*pages;
            y = top;
        }
        const PTFormItem &r = rows.at(i);
        const QString cells[] = { QString::number(i + 1), r.maHang, r.tenHang, vx::hotel::entry::slipQuantityText(r.soLuongYeuCau),
            vx::hotel::entry::slipDeliveredText(r.soLuongThucGiao), r.soPhieu, r.tenKhachHang2, r.nguoiTao };
        double x = left;
        for (int c = 0; c < 8; ++c) {
            const double w = widths[c] > 0 ? widths[c] : flex[c] * share;
            p.drawRect(QRectF(x, y, w, rowHeight));
            // The text is inset by 3 points on each side, and without a wrap flag it stays on one
            // line.
            p.drawText(QRectF(x + 3, y + 3, w - 6, rowHeight - 6), Qt::AlignLeft | Qt::AlignVCenter, cells[c]);
            x += w;
        }
        y += rowHeight;
    }
    // Finishes the PDF. The buffer is complete only after this, so it has to come before the bytes
    // are returned.
    p.end();
    return out.data();
}

} // namespace

int main(int argc, char **argv)
{
    // Set regardless of the environment, and before QApplication reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<PTFormItem> rows = benchRows();
    // A fixed time keeps the slip's content the same from run to run.
    const QDateTime now(QDate(2026, 3, 16), QTime(9, 0));
    int kitPages = 0, directPages = 0;
    // Each run writes the page count again; the rows do not change, so the last value stands for
    // all of them.
    const double kit = vx::bench::bestMs(5, [&] { vx::hotel::entry::renderPickingSlip(rows, QStringLiteral("quanly2"), now, &kitPages); });
    const double direct = vx::bench::bestMs(5, [&] { drawDirectly(rows, &directPages); });
    std::printf("picking slip, %lld rows\n", static_cast<long long>(rows.size()));
    std::printf("  form kit         %8.1f ms  %d pages\n", kit, kitPages);
    std::printf("  QPdfWriter alone %8.1f ms  %d pages\n", direct, directPages);
    std::printf("  ratio            %8.2f x (aim <= 2)\n", kit / direct);
    return 0;
}
