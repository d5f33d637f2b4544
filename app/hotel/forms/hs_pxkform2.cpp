/*
 * Builds the purchase order as a PDF from the same order data and shared blocks as the delivery
 * note, and sends it down the same road. The company head, title, number and date form a page
 * header that is repeated on every page, so the body holds only the watermark, the goods table and
 * the closing block. The lines take their name and code from the goods id by a rule of this form's
 * own. It goes out under the delivery note's variant and so shares that form's file prefix and
 * dialog texts.
 */
#include "hotel/forms/hs_pxkform2.h"

#include "hotel/forms/form_output.h"
#include "hotel/forms/form_parts.h"

namespace vx::hotel {

using namespace vx::forms;
using namespace vx::hotel::form_blocks;
using data::ChiTietDonModel;
using data::DonHangModel;

namespace {

// "Product Name" and "Code" of a line: a free-text line's name in both; an
// id with " - " split at every separator (code first, name second);
// otherwise the whole id.
std::pair<QString, QString> productNameAndCode(const ChiTietDonModel &l)
{
    const QString na = QStringLiteral("N/A");
    // Has to come before the other cases, since "KHAC" has no separator and would otherwise be
    // printed as the product's name and code.
    if (l.idHang && *l.idHang == QLatin1String("KHAC")) {
        const QString name = orText(l.tenHang, na);
        return { name, name };
    }
    if (l.idHang && l.idHang->contains(QStringLiteral(" - "))) {
        // Only the first two parts are used: "AB - 12 - Pipe" gives the code "AB" and the name
        // "12", where splitGoodsId gives "AB - 12" and "Pipe". The check above ensures at least
        // two parts.
        const QStringList parts = l.idHang->split(QStringLiteral(" - "));
        return { parts.value(1).trimmed(), parts.value(0).trimmed() };
    }
    const QString whole = orText(l.idHang, na);
    return { whole, whole };
}

// Like tableCell, but with a 5 pt margin and no colour.
BlockPtr purchaseCell(const QString &value, Qt::Alignment align, bool bold = false)
{
    TextStyle s;
    s.size = 9;
    s.bold = bold;
    return cell(value, s, 5, align);
}

BlockPtr goodsTable(const QList<ChiTietDonModel> &lines)
{
    // The alignments, the header texts, the column widths and each row's values are parallel lists
    // of eight, joined by index. A new column needs an entry at the same position in all four; a
    // list of alignments that is too short would be read past its end.
    const QList<Qt::Alignment> align { Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight,
                                       Qt::AlignRight, Qt::AlignHCenter, Qt::AlignRight };
    const QStringList headers { QStringLiteral("Product Name"), QStringLiteral("Note"), QStringLiteral("Code"),
                                QStringLiteral("Unit"), QStringLiteral("Quantity"), QStringLiteral("Price"),
                                QStringLiteral("%VAT"), QStringLiteral("Total") };
    QList<BlockPtr> header;
    for (int c = 0; c < headers.size(); ++c)
        header.append(purchaseCell(headers[c], align[c], true));
    auto table = goodsTableFrame({ flexColumn(2.5), flexColumn(1.5), flexColumn(1.5), flexColumn(1), flexColumn(1.5),
                                   flexColumn(1.5), flexColumn(1), flexColumn(2) },
                                 std::move(header));
    for (const ChiTietDonModel &l : lines) {
        // Both parts are QStrings, so swapping the two names here would compile and exchange the
        // columns.
        const auto [name, code] = productNameAndCode(l);
        // The empty second value is the "Note" column, which stays blank on every line.
        const QStringList values { name, QString(), code, orText(l.donViTinh, QStringLiteral("N/A")),
                                   l.soLuongYeuCau ? formDecimal(*l.soLuongYeuCau) : QStringLiteral("0"),
                                   formMoney(l.donGia), formVatRate(l.phanTramVAT), formMoney(l.thanhTien) };
        QList<BlockPtr> cells;
        for (int c = 0; c < values.size(); ++c)
            cells.append(purchaseCell(values[c], align[c]));
        table->addRow(cells);
    }
    return table;
}

} // namespace

QByteArray ExportFormGenerator2::buildPdf(const QList<ChiTietDonModel> &lines, const DonHangModel &order,
                                          QDate today)
{
    const FormAssets assets = FormAssets::load(order.soPhieu);
    const QString number = order.soPhieu.value_or(QString());
    TextStyle title;
    title.size = 16;
    title.bold = true;
    TextStyle line10;
    line10.size = 10;
    TextStyle small;
    small.size = 8;

    // Built once and captured by the header callback, which returns the same block for every page;
    // it therefore cannot hold anything that depends on the page number. As in the delivery note,
    // a stored date is printed as it is, and only the fallback is formatted here.
    const BlockPtr header = column({
        companyRow(FormCompanyInfo::fromSettings(), assets.logo),
        gap(20),
        text(QStringLiteral("PURCHASE ORDER"), title, Qt::AlignHCenter),
        gap(5),
        row({ naturalItem(text(QStringLiteral("Kind attention: ..........."), line10)),
              naturalItem(text(QStringLiteral("Purchase Order#: ") + orText(order.soPhieu, QStringLiteral("N/A")),
                               line10)) },
            MainAxis::SpaceBetween),
        gap(5),
        text(QStringLiteral("Date (YYYY-MM-DD): ") + orText(order.ngay, today.toString(QStringLiteral("yyyy-MM-dd"))),
             line10, Qt::AlignRight),
    });
    Document doc(PageSetup::a4(28));
    doc.setTitle(QStringLiteral("PXK_") + number);
    doc.setHeader([header](int, int) { return header; });
    // Unlike the delivery note's footer, this one has no condition, so a single page also reads
    // "Page 1 of 1".
    doc.setFooter([small](int page, int count) {
        return column({ gap(10),
                        text(QStringLiteral("Page %1 of %2").arg(page).arg(count), small, Qt::AlignRight) });
    });
    // Here the watermark is part of the body rather than a page background: it stands once,
    // centred above the goods table, and takes up room there. Without the image the table moves
    // up.
    if (!assets.watermark.isNull())
        doc.add(column({ image(assets.watermark, { 50, 50 }, 0.05) }, Qt::AlignHCenter));
    doc.add(gap(15));
    doc.add(goodsTable(lines));
    // Totals, QR code and signatures move to the next page together when they do not fit. The
    // width of 100 passed to qrBlock equals that of the block with a QR code, so the signature
    // boxes do not shift when the code is missing.
    doc.add(keepTogether({ gap(10), totals(order), gap(20),
        row({ qrBlock(assets.qr, number, 100),
              flexItem(row({ naturalItem(signatureBox(QStringLiteral("Purchase Staff"), std::nullopt)),
                             naturalItem(signatureBox(QStringLiteral("Purchase Manager"), std::nullopt)) },
                           MainAxis::SpaceEvenly)) }) }));
    return doc.render();
}

// The arguments are held by value for as long as the coroutine runs.
QCoro::Task<> ExportFormGenerator2::generateExportForm(QWidget *context, QList<ChiTietDonModel> lines,
                                                       DonHangModel order)
{
    // Moves the lines but copies the order, whose number is read again below.
    const std::function<QByteArray(QDate)> build
        = [lines = std::move(lines), order](QDate today) { return buildPdf(lines, order, today); };
    co_await runDatedFormGenerator(context, FormVariant::DeliveryNote, order.soPhieu, build,
                                   QStringLiteral("Lỗi khi tạo phiếu xuất kho: "), QStringLiteral("Error generating export form: "));
}

} // namespace vx::hotel
