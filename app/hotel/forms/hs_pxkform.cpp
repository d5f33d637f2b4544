/*
 * Builds the delivery note as a PDF and sends it down the shared road of writing, printing and
 * sharing. generateExportForm binds the order and its lines into a function around buildPdf, and
 * runDatedFormGenerator calls that with the day's date. buildPdf loads the assets, registers the
 * background, page header and footer, and then adds the body in reading order: the head with the
 * customer's data, the goods table, and the closing block with totals, QR code and signatures. The
 * order's creator decides, through the settings, whether names are printed under the signature
 * boxes.
 */
#include "hotel/forms/hs_pxkform.h"

#include <array>

#include "core/settings.h"
#include "hotel/forms/form_output.h"
#include "hotel/forms/form_parts.h"

namespace vx::hotel {

using namespace vx::forms;
using namespace vx::hotel::form_blocks;
using data::ChiTietDonModel;
using data::DonHangModel;

// Always returns three entries, in the order of the first three boxes in buildPdf, which pairs
// names and boxes by index. Reordering the titles in one place alone would put names under the
// wrong boxes.
QList<std::optional<QString>> ExportFormGenerator::signatureNames(const std::optional<QString> &nguoiTao)
{
    QList<std::optional<QString>> out(3);
    if (!nguoiTao)
        return out;
    const QStringList creators = Settings::current().list(QString::fromLatin1(form_setting::NoteSignatureCreators));
    // Only the creator is lower-cased, so an entry with capitals in the setting never matches.
    if (!creators.contains(nguoiTao->toLower()))
        return out;
    const QMap<QString, QString> names = formTextMap(form_setting::NoteSignatureNames);
    const QStringList titles { QStringLiteral("Người giao hàng"), QStringLiteral("Phòng kế toán"),
                               QStringLiteral("Thủ kho") };
    // A title without an entry in the setting stays nullopt, and its box is printed without a name
    // line.
    for (int i = 0; i < titles.size(); ++i)
        if (names.contains(titles[i]))
            out[i] = names.value(titles[i]);
    return out;
}

namespace {

BlockPtr customerTable(const DonHangModel &o)
{
    // The widths add up to 500 pt, which must fit between the margins: A4 is about 595 pt wide,
    // less 2 × 28 leaves about 539.
    auto table = std::make_shared<Table>(
        QList<TableColumn> { fixedColumn(100), fixedColumn(200), fixedColumn(100), fixedColumn(100) });
    const QString na = QStringLiteral("N/A");
    // Takes the first field that is present, not the first with text: an empty tenKhachHang2 still
    // wins over a filled tenKhachHang. orText treats empty texts the same way.
    auto first = [&](std::initializer_list<const std::optional<QString> *> options, const QString &fallback) {
        for (const auto *v : options)
            if (*v)
                return **v;
        return fallback;
    };
    const QList<std::array<QString, 4>> rows {
        { QStringLiteral("Tên khách hàng:"), first({ &o.tenKhachHang2, &o.tenKhachHang }, na),
          QStringLiteral("Người liên hệ:"), orText(o.nguoiNhanHang, na) },
        { QStringLiteral("Địa chỉ giao hàng:"), first({ &o.diaChiGiaoHang, &o.diaChi }, na), QStringLiteral("SĐT:"),
          orText(o.sdtNguoiNhanHang, na) },
        { QStringLiteral("MST:"), orText(o.mst, na), QStringLiteral("Bộ phận:"), orText(o.boPhanGiaoDich, na) },
        { QStringLiteral("Điện thoại:"), orText(o.sdtKhachHang, na), QStringLiteral("Theo PO:"), orText(o.soPO, na) },
        { QStringLiteral("Phương thức thanh toán:"), orText(o.phuongThucThanhToan, QStringLiteral("Tiền mặt")),
          QStringLiteral("NVKD:"), orText(o.nguoiTao, na) },
    };
    for (const auto &r : rows)
        table->addRow({ tableCell(r[0], Qt::AlignRight), tableCell(r[1]), tableCell(r[2], Qt::AlignRight),
                        tableCell(r[3]) });
    return table;
}

BlockPtr goodsTable(const QList<ChiTietDonModel> &lines)
{
    QList<BlockPtr> header;
    for (const char *h : { "Tên hàng", "Mã hàng", "ĐVT", "SL yêu cầu", "SL thực giao", "Đơn giá", "%VAT", "Thành tiền" })
        header.append(tableCell(QString::fromUtf8(h), Qt::AlignLeft, true));
    // Eight columns, matching the eight header texts above and the eight cells of each row below;
    // a column added or moved has to change in all three places.
    auto table = goodsTableFrame({ flexColumn(3), flexColumn(2), flexColumn(1), flexColumn(1.5), flexColumn(1.5),
                                   flexColumn(1.5), flexColumn(1), flexColumn(2) },
                                 std::move(header));
    const QString na = QStringLiteral("N/A");
    for (const ChiTietDonModel &l : lines) {
        std::optional<GoodsIdParts> parts;
        // The id is split only when the line lacks its own name or code. Each is then chosen
        // separately, so a line with a name but a blank code keeps its name and takes just the
        // code from the id. If the id cannot be split either, "N/A" is printed.
        if (!hasText(l.tenHang) || !hasText(l.maHang))
            parts = splitGoodsId(l.idHang);
        const QString name = hasText(l.tenHang) ? *l.tenHang : parts ? parts->name : na;
        const QString code = hasText(l.maHang) ? *l.maHang : parts ? parts->code : na;
        // An absent or zero delivered quantity leaves the cell blank, whereas an absent requested
        // quantity prints "0".
        const QString delivered
            = l.soLuongThucGiao && *l.soLuongThucGiao != 0 ? formDecimal(*l.soLuongThucGiao) : QString();
        table->addRow({ tableCell(name), tableCell(code), tableCell(orText(l.donViTinh, na)),
                        tableCell(l.soLuongYeuCau ? formDecimal(*l.soLuongYeuCau) : QStringLiteral("0"), Qt::AlignRight),
                        tableCell(delivered, Qt::AlignRight), tableCell(formMoney(l.donGia), Qt::AlignRight),
                        tableCell(formVatRate(l.phanTramVAT), Qt::AlignHCenter),
                        tableCell(formMoney(l.thanhTien), Qt::AlignRight, false, Red) });
    }
    return table;
}

} // namespace

// Throws before any page is made when the face is missing; a missing logo or QR code does not stop
// the note.
QByteArray ExportFormGenerator::buildPdf(const QList<ChiTietDonModel> &lines, const DonHangModel &order,
                                         QDate today)
{
    const FormAssets assets = FormAssets::load(order.soPhieu);
    // An absent number is shown differently from place to place: nothing after the label in the
    // title, the page header and the QR caption, "N/A" in the head of the note, and "unknown"
    // inside the QR code.
    const QString number = order.soPhieu.value_or(QString());
    Document doc(PageSetup::a4(28));
    doc.setTitle(QStringLiteral("PXK_") + number);
    if (!assets.watermark.isNull()) {
        const QImage mark = assets.watermark;
        doc.setBackground([mark](int, int) { return image(mark, { 200, 200 }, 0.05); });
    }
    // A note that runs onto further pages names itself, its number and the
    // page on each later page, and counts its pages at the foot of each;
    // a one-page note has neither.
    TextStyle small;
    small.size = 8;
    // A null block means no header on that page. The first page needs none, since its body already
    // starts with the title and the number.
    doc.setHeader([number, small](int page, int) -> BlockPtr {
        if (page == 1)
            return nullptr;
        return column({ row({ naturalItem(text(QStringLiteral("Phiếu giao hàng (kiêm phiếu xuất kho) - Trang ")
                                                    + QString::number(page),
                                                small)),
                              naturalItem(text(QStringLiteral("Số phiếu: ") + number, small)) },
                            MainAxis::SpaceBetween),
                        gap(10) });
    });
    doc.setFooter([small](int page, int count) -> BlockPtr {
        if (count < 2)
            return nullptr;
        // The first arg() fills %1 and the second %2, so page 2 of 3 reads "Trang 2/3".
        return column({ gap(10), text(QStringLiteral("Trang %1/%2").arg(page).arg(count), small, Qt::AlignRight) });
    });
    TextStyle title;
    title.size = 16;
    title.bold = true;
    TextStyle line10;
    line10.size = 10;
    // The head is one unit, so a page break cannot part the title from the customer's data. A
    // stored date is printed exactly as it is; only the fallback is formatted here, so 5 March
    // 2024 gives "05/03/2024".
    doc.add(keepTogether({
        companyRow(FormCompanyInfo::fromSettings(), assets.logo),
        gap(20),
        text(QStringLiteral("PHIẾU GIAO HÀNG (KIÊM PHIẾU XUẤT KHO)"), title, Qt::AlignHCenter),
        gap(5),
        row({ naturalItem(text(QStringLiteral("Liên 2: Giao khách hàng"), line10)),
              naturalItem(text(QStringLiteral("Số phiếu: ") + orText(order.soPhieu, QStringLiteral("N/A")), line10)) },
            MainAxis::SpaceBetween),
        gap(5),
        text(QStringLiteral("Ngày: ") + orText(order.ngay, today.toString(QStringLiteral("dd/MM/yyyy"))), line10,
             Qt::AlignRight),
        gap(10),
        customerTable(order),
        gap(15),
    }));
    doc.add(goodsTable(lines));
    const QList<std::optional<QString>> names = signatureNames(order.nguoiTao);
    QList<RowItem> boxes;
    const QStringList titles { QStringLiteral("Người giao hàng"), QStringLiteral("Phòng kế toán"),
                               QStringLiteral("Thủ kho"), QStringLiteral("Người nhận") };
    // There are four boxes but only three names: "Người nhận" has index 3, past the end of the
    // list, and is always left without a printed name.
    for (int i = 0; i < titles.size(); ++i)
        boxes.append(naturalItem(signatureBox(titles[i], i < names.size() ? names[i] : std::nullopt)));
    // The totals and the signatures stay together, on the goods' last page
    // when they fit there.
    doc.add(keepTogether({ gap(10), totals(order), gap(20),
                           row({ qrBlock(assets.qr, number, 0), flexItem(row(boxes, MainAxis::SpaceEvenly)) }) }));
    return doc.render();
}

// The arguments are taken by value because the coroutine may be suspended while the print dialog
// is open, long after the caller's own objects are gone.
QCoro::Task<> ExportFormGenerator::generateExportForm(QWidget *context, QList<ChiTietDonModel> lines,
                                                      DonHangModel order)
{
    // `lines` is moved into the function and must not be read afterwards. `order` is copied,
    // because its number is still needed in the call below.
    const std::function<QByteArray(QDate)> build
        = [lines = std::move(lines), order](QDate today) { return buildPdf(lines, order, today); };
    co_await runDatedFormGenerator(context, FormVariant::DeliveryNote, order.soPhieu, build,
                                   QStringLiteral("Lỗi khi tạo phiếu xuất kho: "), QStringLiteral("Error generating export form: "));
}

} // namespace vx::hotel
