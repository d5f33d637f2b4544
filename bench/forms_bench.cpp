// The printed forms: a 600-line purchase order (about 20 pages) made through
// the form kit, against painting the same cells, grid and repeated header
// row with QPainter on a QPdfWriter directly (the rows measured once, no
// layout passes). Best of several runs and the ratio.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>

#include "bench_time.h"
#include "core/money_text.h"
#include "core/settings.h"
#include "hotel/forms/form_kit.h"
#include "hotel/forms/hs_pxkform2.h"

using vx::data::ChiTietDonModel;
using vx::data::DonHangModel;

namespace {

// Generates order lines and times two ways of turning them into a PDF in memory, the form kit and
// plain QPainter calls. The same list goes to both, so their times can be divided by each other.
// Each idHang joins a code and a name with " - ", and the direct painter splits it at that mark
// again. It also dereferences the optional unit, quantity, price, VAT rate and total, so every
// generated line has to set them.
QList<ChiTietDonModel> lines(int count)
{
    QList<ChiTietDonModel> out;
    for (int i = 1; i <= count; ++i) {
        ChiTietDonModel l;
        l.idHang = QStringLiteral("SP%1 - Khăn tắm khách sạn loại %1").arg(i);
        l.donViTinh = QStringLiteral("Cái");
        l.soLuongYeuCau = i % 7 + 1;
        l.donGia = 25000 + i;
        l.thanhTien = (i % 7 + 1) * (25000 + i);
        l.phanTramVAT = i % 3 ? 10 : 8;
        out.append(l);
    }
    return out;
}

// The same cells painted by hand: measured, drawn, the grid, a new page and
// the header row again whenever a row would cross the bottom margin.
int paintDirectly(const QList<ChiTietDonModel> &rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the sizes below can be given in
    // points.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no page margins the origin is the corner of the sheet, and the 28-point margins are
    // kept by the coordinates alone.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter(&writer);
    QFont font(vx::forms::formFamily());
    font.setPointSizeF(9);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF fm(font, &writer);
    // On A4 this gives a width of 539.28 and a lowest row edge of 793.89: the 28-point margin plus
    // 20 points kept free.
    const qreal left = 28, width = 595.28 - 56, bottom = 841.89 - 28 - 20;
    const QList<qreal> shares { 2.5, 1.5, 1.5, 1, 1.5, 1.5, 1, 2 };
    // The shares add up to 12.5, so the columns fill the width exactly; the first gets 539.28 x
    // 2.5 / 12.5 = 107.86 points.
    QList<qreal> widths;
    for (qreal s : shares)
        widths.append(width * s / 12.5);
    const QStringList header { "Product Name", "Note", "Code", "Unit", "Quantity", "Price", "%VAT", "Total" };
    int pages = 1;
    qreal y = 28;
    auto drawRow = [&](const QStringList &cells, const QFont &f) {
        // The tallest cell sets the row's height. Text wraps at the column width less 5 points on
        // each side, the 1e6 leaves its height unbounded, and the added 10 is the padding above
        // and below.
        qreal h = 0;
        for (int c = 0; c < cells.size(); ++c)
            h = std::max(h, fm.boundingRect(QRectF(0, 0, widths[c] - 10, 1e6), Qt::TextWordWrap, cells[c]).height() + 10);
        // A row is never split: one that would cross the bottom edge moves whole to a new page.
        if (y + h > bottom) {
            writer.newPage();
            ++pages;
            y = 28;
        }
        painter.setFont(f);
        qreal x = left;
        for (int c = 0; c < cells.size(); ++c) {
            painter.drawText(QRectF(x + 5, y + 5, widths[c] - 10, h - 10), Qt::TextWordWrap, cells[c]);
            painter.drawRect(QRectF(x, y, widths[c], h));
            x += widths[c];
        }
        y += h;
    };
    drawRow(header, bold);
    int lastPage = pages;
    for (const ChiTietDonModel &l : rows) {
        // "SP1 - Khăn tắm khách sạn loại 1" gives the code as part 0 and the name as part 1. value
        // returns an empty string for a part that is absent.
        const QStringList parts = l.idHang->split(QStringLiteral(" - "));
        drawRow({ parts.value(1), QString(), parts.value(0), *l.donViTinh, vx::decimalText(*l.soLuongYeuCau),
                  vx::groupedNumber(*l.donGia), QString::number(*l.phanTramVAT), vx::groupedNumber(*l.thanhTien) },
                font);
        if (pages != lastPage) {
            lastPage = pages;
            drawRow(header, bold);
        }
    }
    painter.end();
    return pages;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vx::Settings::setCurrent(vx::Settings(QJsonObject {}, QStringLiteral("bench")));
    const QList<ChiTietDonModel> rows = lines(600);
    DonHangModel order;
    order.soPhieu = QStringLiteral("XNK-000600");
    order.ngay = QStringLiteral("2024-05-09");
    // The totals agree with each other (123456789 + 12345678 = 135802467) but are not the sum of
    // the generated lines.
    order.tongTien = 123456789;
    order.vat10 = 12345678;
    order.tongCong = 135802467;

    int directPages = 0;
    qsizetype bytes = 0;
    const double kit = vx::bench::bestMs(5, [&] {
        bytes = vx::hotel::ExportFormGenerator2::buildPdf(rows, order, QDate(2024, 5, 10)).size();
    });
    const double direct = vx::bench::bestMs(5, [&] { directPages = paintDirectly(rows); });
    std::printf("purchase order, 600 lines: kit %.1f ms (%lld bytes), direct QPainter %.1f ms (%d pages),"
                " ratio %.2f\n",
                kit, (long long)bytes, direct, directPages, kit / direct);
    return 0;
}
