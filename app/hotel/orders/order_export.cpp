/*
 * Turns a list of orders into a two-sheet workbook and stores it under a time-stamped name. The
 * coroutine collects the order numbers, fetches their lines in one query, regroups them in the
 * orders' turn, has the workbook built as bytes and hands those to the export folder. The building
 * step works from its two lists alone, so it needs neither the database nor the clock.
 */
#include "hotel/orders/order_export.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/xlsx_writer.h"
#include "data/db_helper.h"

namespace vx::hotel {

using data::ChiTietDonModel;
using data::DonHangModel;

namespace {

// Always a text cell, whatever it holds ("=x" stays text); a missing text
// leaves the cell empty.
void exportText(XlsxWriter::Sheet &sheet, int row, int column, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return;
    // The sheet gets a pointer into this array, so the array has to live until the write returns.
    const QByteArray utf8 = text->toUtf8();
    sheet.writeUtf8(row, column, utf8.constData());
}

// Headings fill row 0, hence data starts at row 1. Their order must match the column numbers
// below: "Tổng tiền" is seventh, so its amount goes to column 6.
void exportHeadings(XlsxWriter::Sheet &sheet, std::initializer_list<const char *> headings)
{
    int column = 0;
    for (const char *heading : headings)
        sheet.writeUtf8(0, column++, heading);
}

} // namespace

QString orderWorkbookName(const QDateTime &at)
{
    return QStringLiteral("don_hang_") + at.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

QByteArray orderWorkbook(const QList<DonHangModel> &orders, const QList<ChiTietDonModel> &lines)
{
    // The writer writes only to a file: a private temporary one, read back.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Error(QStringLiteral("Không tạo được thư mục tạm"));
    const QString path = dir.filePath(QStringLiteral("don_hang.xlsx"));
    {
        XlsxWriter book(path);
        XlsxWriter::Sheet &head = book.addSheet(QStringLiteral("DonHang"));
        exportHeadings(head, {"Số phiếu", "Ngày", "Khách hàng", "SĐT", "Mã số thuế", "Địa chỉ", "Tổng tiền", "VAT",
                              "Tổng cộng", "Trạng thái", "Người tạo", "Thời gian cập nhật"});
        int row = 1;
        for (const DonHangModel &o : orders) {
            exportText(head, row, 0, o.soPhieu);
            exportText(head, row, 1, o.ngay);
            exportText(head, row, 2, o.tenKhachHang);
            exportText(head, row, 3, o.sdtKhachHang);
            exportText(head, row, 4, o.mst);
            exportText(head, row, 5, o.diaChi);
            // A cell number is a double, exact for whole amounts up to 2^53.
            head.writeNumber(row, 6, double(o.tongTien.value_or(0)));
            head.writeNumber(row, 7, double(o.vat10.value_or(0)));
            head.writeNumber(row, 8, double(o.tongCong.value_or(0)));
            exportText(head, row, 9, o.trangThai);
            exportText(head, row, 10, o.nguoiTao);
            exportText(head, row, 11, o.thoiGianCapNhatMoiNhat);
            ++row;
        }
        XlsxWriter::Sheet &detail = book.addSheet(QStringLiteral("ChiTietDonHang"));
        exportHeadings(detail, {"Số phiếu", "Mã hàng", "Tên hàng", "Số lượng", "Đơn vị tính", "Đơn giá", "Thành tiền"});
        row = 1;
        for (const ChiTietDonModel &l : lines) {
            exportText(detail, row, 0, l.soPhieu);
            exportText(detail, row, 1, l.maHang);
            exportText(detail, row, 2, l.tenHang);
            detail.writeNumber(row, 3, l.soLuongYeuCau.value_or(0.0));
            exportText(detail, row, 4, l.donViTinh);
            detail.writeNumber(row, 5, double(l.donGia.value_or(0)));
            detail.writeNumber(row, 6, double(l.thanhTien.value_or(0)));
            ++row;
        }
        book.close();
    }
    // The folder is deleted when this function returns, so the whole file is read into memory
    // first. The inner block has already closed and destroyed the writer by now.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Không đọc lại được bảng tính: ") + file.errorString());
    return file.readAll();
}

QCoro::Task<QString> writeOrderWorkbook(QList<DonHangModel> orders)
{
    // The lines of every shown order, order after order, each order's in
    // table order. The exported orders' lines only: a line of another order
    // that cannot be read must not fail this export.
    QStringList numbers;
    numbers.reserve(orders.size());
    for (const DonHangModel &order : orders)
        if (order.soPhieu)
            numbers << *order.soPhieu;
    const QList<ChiTietDonModel> all = co_await data::DBHelper::instance().getChiTietDonOfOrders(numbers);
    QHash<QString, QList<qsizetype>> byOrder;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].soPhieu)
            byOrder[*all[i].soPhieu].append(i);
    QList<ChiTietDonModel> lines;
    lines.reserve(all.size());
    for (const DonHangModel &order : orders) {
        if (!order.soPhieu)
            continue;
        // An order without lines adds nothing; a number listed twice repeats its lines.
        for (qsizetype i : byOrder.value(*order.soPhieu))
            lines.append(all[i]);
    }
    const QByteArray bytes = orderWorkbook(orders, lines);
    // No bytes means no file: the caller gets an empty path.
    if (bytes.isEmpty())
        co_return QString();
    co_return exports::writeNew(orderWorkbookName(Clock::current().now()), bytes);
}

} // namespace vx::hotel
