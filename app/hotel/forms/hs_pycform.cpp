/*
 * Builds the commercial delivery request as a PDF and hands it to the shared form runner. Small
 * helpers turn the parts of the order into layout blocks: company row, customer table, goods,
 * totals, further details and signatures. buildPdf adds them to a document from top to bottom,
 * with a running header and footer chosen by page number, and renders it to bytes. The public
 * entry point wraps buildPdf in a function of the date, so the runner supplies the day that stands
 * in when the order has none.
 */
#include "hotel/forms/hs_pycform.h"

#include "hotel/forms/form_output.h"
#include "hotel/forms/form_parts.h"

namespace vx::hotel {

using namespace vx::forms;
using namespace vx::hotel::form_blocks;
using data::ChiTietDonModel;
using data::DonHangModel;

// A line counts only when it has both a rate and a VAT amount: with rates 8, 10, 8 and amounts
// 800, 1000, 400, rate 8 gives 1200. Without a match the result is the format of zero.
QString DeliveryRequestFormGenerator::_formatVAT(const QList<ChiTietDonModel> &lines, qint64 rate)
{
    qint64 sum = 0;
    for (const ChiTietDonModel &l : lines)
        if (l.phanTramVAT && *l.phanTramVAT == rate && l.vat)
            sum += *l.vat;
    return formMoney(sum);
}

// Presence decides, not content: a branch entry with an empty text still wins over the default.
// Without a branch the default is returned as it is, which may be no name at all.
std::optional<QString> DeliveryRequestFormGenerator::_getSignatureByLocation(
    const std::optional<QString> &branch, const std::optional<QString> &defaultName)
{
    const QMap<QString, QString> branches = formTextMap(form_setting::RequestBranchSignatures);
    if (branch && branches.contains(*branch))
        return branches.value(*branch);
    return defaultName;
}

namespace {

TextStyle style8(bool bold = false, QColor color = Qt::black)
{
    TextStyle s;
    s.size = 8;
    s.bold = bold;
    s.color = color;
    return s;
}

BlockPtr requestCell(const QString &value, Qt::Alignment align = Qt::AlignLeft, bool bold = false,
                     QColor color = Qt::black)
{
    return cell(value, style8(bold, color), 3, align);
}

QString naText(const std::optional<QString> &v) { return orText(v, QStringLiteral("N/A")); }

// The outer items keep their own width and the company block takes what is left. The date is the
// order's stored text; only without one is `today` printed, as dd/MM/yyyy.
BlockPtr companyRow(const FormCompanyInfo &company, const QImage &logo, const DonHangModel &order, QDate today)
{
    TextStyle name = style8(true);
    name.size = 10;
    TextStyle nine;
    nine.size = 9;
    const BlockPtr middle = column({ text(company.name, name), text(QStringLiteral("Địa chỉ: ") + company.address, style8()),
        text(QStringLiteral("ĐT: ") + company.phone + QStringLiteral(" – Fax: ") + company.fax, style8()) });
    const BlockPtr right = column({ text(QStringLiteral("Số phiếu: ") + naText(order.soPhieu), nine, Qt::AlignRight),
                                    gap(3),
                                    text(QStringLiteral("Ngày: ")
                                             + orText(order.ngay, today.toString(QStringLiteral("dd/MM/yyyy"))),
                                         nine, Qt::AlignRight) },
        Qt::AlignRight);
    // A missing logo is replaced by an empty 60 by 60 space, so the company block starts at the
    // same place with or without it.
    return row({ fixedItem(logo.isNull() ? space(60, 60) : image(logo, { 60, 60 }), 60), fixedItem(space(8, 0), 8),
                 flexItem(middle), naturalItem(right) },
        MainAxis::Start, Qt::AlignVCenter);
}

// Each row holds two label and value pairs. The labels have fixed widths, 120 and 100, and the
// values share the rest 3 to 2: with 300 left over they get 180 and 120.
BlockPtr customerTable(const DonHangModel &o)
{
    auto table = std::make_shared<Table>(
        QList<TableColumn> { fixedColumn(120), flexColumn(3), fixedColumn(100), flexColumn(2) });
    auto add = [&](const QString &l1, BlockPtr v1, const QString &l2, BlockPtr v2) {
        table->addRow({ requestCell(l1, Qt::AlignRight), std::move(v1), requestCell(l2, Qt::AlignRight), std::move(v2) });
    };
    auto value = [](const std::optional<QString> &v) { return requestCell(naText(v)); };
    const BlockPtr none = requestCell(QString());
    // The second customer name wins whenever it is set, even to an empty text; the first is used
    // only when the second is absent.
    add(QStringLiteral("Tên khách hàng:"), value(o.tenKhachHang2 ? o.tenKhachHang2 : o.tenKhachHang),
        QStringLiteral("SĐT:"), value(o.sdtNguoiGiaoDich));
    add(QStringLiteral("MST:"), value(o.mst), QStringLiteral("Số PO:"), value(o.soPO));
    add(QStringLiteral("Địa chỉ:"), value(o.diaChi), QString(), none);
    add(QStringLiteral("Tập khách hàng:"), value(o.tapKH), QStringLiteral("Bộ phận GD:"), value(o.boPhanGiaoDich));
    add(QStringLiteral("Người giao dịch:"), value(o.tenNguoiGiaoDich), QStringLiteral("SĐT người GD:"),
        value(o.sdtNguoiGiaoDich));
    add(QStringLiteral("Phương thức thanh toán:"), value(o.phuongThucThanhToan), QString(), none);
    // Zero is a real value and prints as 0; only an absent number of days prints N/A.
    const QString days = o.thanhToanSauNhanHangXNgay ? QString::number(*o.thanhToanSauNhanHangXNgay)
                                                     : QStringLiteral("N/A");
    add(QStringLiteral("Sau nhận hàng, sẽ thanh toán sau:"),
        padded(row({ naturalItem(text(days, style8())), fixedItem(space(5, 0), 5),
                     naturalItem(text(QStringLiteral("ngày"), style8())) }),
               3),
        QString(), none);
    return table;
}

// The eight headings, column weights and cells per row must stay in the same order and number. The
// weights add up to 13.5, so the first column, with 3, takes two ninths of the width.
BlockPtr goodsTable(const QList<ChiTietDonModel> &lines)
{
    QList<BlockPtr> header;
    for (const char *h : { "Tên hàng", "Mã hàng", "ĐVT", "Số lượng", "Số lượng thực giao", "Đơn giá", "%VAT",
                           "Thành tiền" })
        header.append(requestCell(QString::fromUtf8(h), Qt::AlignLeft, true));
    auto table = goodsTableFrame({ flexColumn(3), flexColumn(2), flexColumn(1), flexColumn(1.5), flexColumn(1.5),
                                   flexColumn(1.5), flexColumn(1), flexColumn(2) },
                                 std::move(header));
    // Absent texts print N/A but absent quantities print 0. Price, rate and amount are passed on
    // as they are, so their formatters decide how an absent one looks.
    for (const ChiTietDonModel &l : lines)
        table->addRow({ requestCell(naText(l.idHang), Qt::AlignLeft, false, Red), requestCell(naText(l.maHang)),
                        requestCell(naText(l.donViTinh)),
                        requestCell(l.soLuongYeuCau ? formDecimal(*l.soLuongYeuCau) : QStringLiteral("0"), Qt::AlignRight),
                        requestCell(l.soLuongThucGiao ? formDecimal(*l.soLuongThucGiao) : QStringLiteral("0"),
                                    Qt::AlignRight),
                        requestCell(formMoney(l.donGia), Qt::AlignRight),
                        requestCell(formVatRate(l.phanTramVAT), Qt::AlignHCenter),
                        requestCell(formMoney(l.thanhTien), Qt::AlignRight, false, Red) });
    return table;
}

// Only the 8% and 10% rows are computed here, from the lines; the other rows print amounts stored
// in the order. A line with another rate, say 5, appears in neither of the two.
BlockPtr totalsTable(const QList<ChiTietDonModel> &lines, const DonHangModel &o)
{
    auto table = std::make_shared<Table>(QList<TableColumn> { flexColumn(5), flexColumn(2) });
    auto add = [&](const QString &label, const QString &amount, bool bold = false) {
        table->addRow({ requestCell(label, Qt::AlignLeft, bold), requestCell(amount, Qt::AlignRight, bold) });
    };
    add(QStringLiteral("TỔNG"), formMoney(o.tongTien));
    add(QStringLiteral("Tổng VAT các mặt hàng chịu VAT 8%"), DeliveryRequestFormGenerator::_formatVAT(lines, 8));
    add(QStringLiteral("Tổng VAT các mặt hàng chịu VAT 10%"), DeliveryRequestFormGenerator::_formatVAT(lines, 10));
    add(QStringLiteral("TỔNG VAT"), formMoney(o.vat10));
    add(QStringLiteral("TỔNG CỘNG"), formMoney(o.tongCong), true);
    add(QStringLiteral("HOA HỒNG 10%"), formMoney(o.hoaHong10));
    add(QStringLiteral("TIỀN GỬI 10%"), formMoney(o.tienGui10));
    add(QStringLiteral("THUẾ TNDN 10%"), formMoney(o.thueTNDN));
    add(QStringLiteral("VẬN CHUYỂN"), formMoney(o.vanChuyen));
    add(QStringLiteral("THỰC THU"), formMoney(o.thucThu), true);
    return table;
}

// `extra` decides the layout, not the extra texts: without it they are ignored and the value takes
// all the room after the label. With it the two values split the remainder 2 to 1, so 270 left
// over gives 180 and 90.
BlockPtr infoRow(const QString &label, const QString &value, const QString &extraLabel = {},
                 const QString &extraValue = {}, bool extra = false)
{
    QList<RowItem> items { fixedItem(text(label, style8()), 130) };
    if (!extra) {
        items.append(flexItem(text(value, style8())));
    } else {
        items.append(flexItem(text(value, style8()), 2));
        items.append(fixedItem(text(extraLabel, style8()), 130));
        items.append(flexItem(text(extraValue, style8()), 1));
    }
    return column({ gap(1), row(items), gap(1) });
}

BlockPtr otherInfo(const DonHangModel &o)
{
    BoxStyle frame;
    frame.padding = QMarginsF(8, 8, 8, 8);
    frame.borderWidth = 0.5;
    frame.borderColor = QColor(0x9E, 0x9E, 0x9E);
    const QString address = naText(o.diaChiGiaoHang) + QStringLiteral(" / ") + naText(o.nguoiNhanHang)
        + QStringLiteral(" / ") + naText(o.sdtNguoiNhanHang);
    // The note in the last row is the exception to the N/A placeholder: without one, only its
    // label is printed.
    return box(column({ text(QStringLiteral("Thông tin khác:"), style8(true)), gap(3),
                        infoRow(QStringLiteral("Các giấy tờ cần khi giao hàng:"), naText(o.giayToCanKhiGiaoHang)),
                        infoRow(QStringLiteral("Thông tin viết hóa đơn (nếu có):"), naText(o.thongTinVietHoaDon)),
                        infoRow(QStringLiteral("Địa chỉ giao hàng:"), address),
                        infoRow(QStringLiteral("Họ tên người nhận hoa hồng:"), naText(o.hoTenNguoiNhanHoaHong),
                                QStringLiteral("SĐT người nhận hoa hồng:"), naText(o.sdtNguoiNhanHoaHong), true),
                        infoRow(QStringLiteral("Hình thức chuyển hoa hồng:"), naText(o.hinhThucChuyenHoaHong),
                                QStringLiteral("Tài khoản nhận:"), naText(o.thongTinNhanHoaHong), true),
                        infoRow(QStringLiteral("Phương tiện giao hàng:"), naText(o.phuongTienGiaoHang)),
                        infoRow(QStringLiteral("Ghi chú:"), o.ghiChu.value_or(QString())) }),
               frame);
}

// The gap of 50 leaves room to sign between the title and the printed name. Without a name the
// block ends after that gap.
BlockPtr requestSignature(const QString &title, const std::optional<QString> &name)
{
    TextStyle printed = style8();
    printed.size = 7;
    QList<BlockPtr> parts { text(title, style8(true), Qt::AlignHCenter), gap(50) };
    if (name)
        parts.append(text(*name, printed, Qt::AlignHCenter));
    return column(parts, Qt::AlignHCenter);
}

// The first two names come from the configured maps, the third box never has a name, and the
// fourth shows the order's creator. Without a QR code its item shrinks to zero width and the
// signatures get the whole row.
BlockPtr bottomRow(const QImage &qr, const DonHangModel &o)
{
    const QMap<QString, QString> defaults = formTextMap(form_setting::RequestSignatureNames);
    // The title picks only the fallback name. A branch entry replaces it in both boxes that use
    // this lambda, as the branch map is not keyed by title; the branch code is read from
    // thoiGianDatHang.
    auto byBranch = [&](const QString &title) {
        const std::optional<QString> fallback
            = defaults.contains(title) ? std::optional<QString>(defaults.value(title)) : std::nullopt;
        return DeliveryRequestFormGenerator::_getSignatureByLocation(o.thoiGianDatHang, fallback);
    };
    const QList<RowItem> boxes {
        naturalItem(requestSignature(QStringLiteral("TP Kế toán"), byBranch(QStringLiteral("TP Kế toán")))),
        naturalItem(requestSignature(QStringLiteral("TP Xác nhận"), byBranch(QStringLiteral("TP Xác nhận")))),
        naturalItem(requestSignature(QStringLiteral("NV Tổng hợp"), std::nullopt)),
        naturalItem(requestSignature(QStringLiteral("NVKD Yêu cầu"), o.nguoiTao)),
    };
    RowItem code = fixedItem(space(0, 0), 0);
    if (!qr.isNull()) {
        TextStyle seven = style8();
        seven.size = 7;
        code = fixedItem(column({ image(qr, { 60, 60 }), gap(3),
                                  text(QStringLiteral("Mã đơn: ") + o.soPhieu.value_or(QString()), seven,
                                       Qt::AlignHCenter) },
                                Qt::AlignHCenter),
                         80);
    }
    return row({ code, flexItem(row(boxes, MainAxis::SpaceEvenly, Qt::AlignBottom)) }, MainAxis::Start,
               Qt::AlignBottom);
}

} // namespace

QByteArray DeliveryRequestFormGenerator::buildPdf(const QList<ChiTietDonModel> &lines, const DonHangModel &order,
                                                  QDate today)
{
    const FormAssets assets = FormAssets::load(order.soPhieu);
    const QString number = order.soPhieu.value_or(QString());
    Document doc(PageSetup::a4(28));
    doc.setTitle(QStringLiteral("PYC_") + number);
    // Page 1 opens with the company row, which already carries the number, so the running header
    // starts on page 2. The gap is part of the header and keeps the body off it.
    doc.setHeader([number](int page, int) -> BlockPtr {
        if (page == 1)
            return nullptr;
        return column({ row({ naturalItem(text(QStringLiteral("Phiếu yêu cầu giao hàng thương mại - Trang ")
                                                    + QString::number(page),
                                                style8())),
                              naturalItem(text(QStringLiteral("Số phiếu: ") + number, style8())) },
                            MainAxis::SpaceBetween),
                        gap(10) });
    });
    // A document of three pages shows 1/3 and 2/3 and nothing on the last page, so a single page
    // has no footer at all.
    doc.setFooter([](int page, int count) -> BlockPtr {
        if (page >= count)
            return nullptr;
        return column({ gap(10), text(QStringLiteral("Trang %1/%2").arg(page).arg(count), style8(), Qt::AlignRight) });
    });
    TextStyle title = style8(true);
    title.size = 14;
    const BlockPtr head = keepTogether({ companyRow(FormCompanyInfo::fromSettings(), assets.logo, order, today),
                                         gap(10),
                                         text(QStringLiteral("PHIẾU YÊU CẦU GIAO HÀNG THƯƠNG MẠI"), title,
                                              Qt::AlignHCenter),
                                         gap(8), customerTable(order) });
    // The watermark is stacked with the head block alone, so it does not repeat on later pages.
    doc.add(assets.watermark.isNull() ? head : stack(image(assets.watermark, { 200, 200 }, 0.05), head));
    doc.add(gap(8));
    doc.add(goodsTable(lines));
    doc.add(gap(8));
    doc.add(totalsTable(lines, order));
    doc.add(gap(8));
    doc.add(otherInfo(order));
    doc.add(gap(10));
    doc.add(bottomRow(assets.qr, order));
    return doc.render();
}

QCoro::Task<> DeliveryRequestFormGenerator::generateDeliveryRequestForm(QWidget *context,
                                                                        QList<ChiTietDonModel> lines,
                                                                        DonHangModel order)
{
    // The lines are moved into the closure as nothing else needs them, but the order is copied
    // because its number is read again in the call below. The closure is a named local, so it
    // lives in the coroutine frame until the awaited run has ended.
    const std::function<QByteArray(QDate)> build
        = [lines = std::move(lines), order](QDate today) { return buildPdf(lines, order, today); };
    co_await runDatedFormGenerator(context, FormVariant::DeliveryRequest, order.soPhieu, build,
                                   QStringLiteral("Lỗi khi tạo phiếu yêu cầu giao hàng: "), QStringLiteral("Error generating delivery request form: "));
}

} // namespace vx::hotel
