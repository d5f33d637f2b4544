// The order lists' spreadsheet of 5,000 orders with 20,000 lines: the
// workbook built from the records (temporary file read back included), and
// the whole export (line reads, workbook, file in the export folder), each
// against writing the same cells with libxlsxwriter directly, and the line
// read alone. Prints the best of several runs and the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

#include "bench_time.h"
#include "bench_home.h"
#include "bench_wait.h"
#include "data/db_helper.h"
#include "hotel/orders/order_export.h"

namespace {

// Writes one optional text as a string cell. An absent text and an empty one are treated alike:
// nothing is written, so the sheet holds no cell at that place. Rows and columns count from zero,
// and row 0 belongs to the headings.
void exportText(lxw_worksheet *sheet, int row, int column, const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return;
    // Held in a named local because constData points into this array, which has to stay alive
    // until the write has returned.
    const QByteArray utf8 = text->toUtf8();
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr);
}

// The same cells, written straight with libxlsxwriter.
void writeDirect(const QString &path, const QList<vx::data::DonHangModel> &orders,
                 const QList<vx::data::ChiTietDonModel> &lines)
{
    // The encoded path is a temporary that dies at the end of this statement. That is enough,
    // since libxlsxwriter keeps its own copy of the file name.
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *head = workbook_add_worksheet(book, "DonHang");
    const char *headings[] = {"Số phiếu", "Ngày", "Khách hàng", "SĐT", "Mã số thuế", "Địa chỉ", "Tổng tiền", "VAT",
                              "Tổng cộng", "Trạng thái", "Người tạo", "Thời gian cập nhật"};
    for (int c = 0; c < 12; ++c)
        worksheet_write_string(head, 0, lxw_col_t(c), headings[c], nullptr);
    // Row 0 is taken by the headings, so order number n of the list, counted from 0, lands in row
    // n + 1. The 5,000th order goes to row 5000, far below the sheet limit of 1,048,576 rows.
    int row = 1;
    for (const auto &o : orders) {
        exportText(head, row, 0, o.soPhieu);
        exportText(head, row, 1, o.ngay);
        exportText(head, row, 2, o.tenKhachHang);
        exportText(head, row, 3, o.sdtKhachHang);
        exportText(head, row, 4, o.mst);
        exportText(head, row, 5, o.diaChi);
        // An absent amount becomes a 0 in the sheet, unlike an absent text, which leaves no cell.
        // The conversion to double is needed because a worksheet number is a double.
        worksheet_write_number(head, lxw_row_t(row), 6, double(o.tongTien.value_or(0)), nullptr);
        worksheet_write_number(head, lxw_row_t(row), 7, double(o.vat10.value_or(0)), nullptr);
        worksheet_write_number(head, lxw_row_t(row), 8, double(o.tongCong.value_or(0)), nullptr);
        exportText(head, row, 9, o.trangThai);
        exportText(head, row, 10, o.nguoiTao);
        exportText(head, row, 11, o.thoiGianCapNhatMoiNhat);
        ++row;
    }
    // The second sheet starts again at row 1. Its lines are tied to their orders by the number in
    // column 0.
    lxw_worksheet *detail = workbook_add_worksheet(book, "ChiTietDonHang");
    const char *lineHeadings[] = {"Số phiếu", "Mã hàng", "Tên hàng", "Số lượng", "Đơn vị tính", "Đơn giá", "Thành tiền"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(detail, 0, lxw_col_t(c), lineHeadings[c], nullptr);
    row = 1;
    for (const auto &l : lines) {
        exportText(detail, row, 0, l.soPhieu);
        exportText(detail, row, 1, l.maHang);
        exportText(detail, row, 2, l.tenHang);
        worksheet_write_number(detail, lxw_row_t(row), 3, l.soLuongYeuCau.value_or(0.0), nullptr);
        exportText(detail, row, 4, l.donViTinh);
        worksheet_write_number(detail, lxw_row_t(row), 5, double(l.donGia.value_or(0)), nullptr);
        worksheet_write_number(detail, lxw_row_t(row), 6, double(l.thanhTien.value_or(0)), nullptr);
        ++row;
    }
    // Closing is what assembles the file and writes it to disk, so it belongs to the measured
    // work. It also frees the workbook with its sheets, and none of the pointers above may be used
    // afterwards.
    workbook_close(book);
}

} // namespace

// Stores generated orders and lines, reads them back as records, then times four tasks in each
// run. The same two lists feed the direct write and the workbook build, which keeps their times
// comparable.
int main(int argc, char **argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    vx::bench::BenchHome home;
    auto &db = vx::data::DBHelper::instance();

    constexpr int Orders = 5000, LinesPerOrder = 4, Runs = 5;
    QList<vx::data::ColumnMap> orderRows, lineRows;
    for (int i = 0; i < Orders; ++i) {
        // The running number is padded to four digits: order 7 becomes HN-100524-0007. The lines
        // of the order below repeat this number.
        const QString number = QStringLiteral("HN-%1-%2").arg(100524).arg(i, 4, 10, QChar('0'));
        orderRows.append(vx::data::ColumnMap {{"soPhieu", number}, {"nguoiTao", QStringLiteral("nv%1").arg(i % 40)},
            {"ngay", "2024-05-10"}, {"tenKhachHang", QStringLiteral("Khách sạn Hoa Sen %1").arg(i % 300)},
            {"sdtKhachHang", "0901234567"}, {"mst", "0312345678"}, {"diaChi", "12 Nguyễn Huệ, Quận 1"},
            {"tongTien", 1250000 + i}, {"vat10", 125000}, {"tongCong", 1375000 + i}, {"trangThai", "Duyệt"},
            {"thoiGianCapNhatMoiNhat", "2024-05-10 09:41:07"}});
        for (int k = 0; k < LinesPerOrder; ++k)
            lineRows.append(vx::data::ColumnMap {{"uid", QStringLiteral("L%1-%2").arg(i).arg(k)}, {"soPhieu", number},
                {"maHang", QStringLiteral("KT%1").arg(k)}, {"tenHang", QStringLiteral("Khăn tắm cotton %1").arg(k)},
                {"soLuongYeuCau", 2.5 + k}, {"donViTinh", "cái"}, {"donGia", 120000}, {"thanhTien", 300000 + k}});
    }
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("donhang"), orderRows));
    vx::bench::waitFor(db.transactionalBatchInsert(QStringLiteral("chitietdon"), lineRows));
    QList<vx::data::DonHangModel> orders;
    QList<vx::data::ChiTietDonModel> lines;
    // The coroutine reaches both lists and the database through references held in the closure.
    // The closure is a temporary that lives until the end of this statement, so the wait has to
    // stay in the same statement.
    vx::bench::waitFor([&]() -> QCoro::Task<> {
        orders = co_await db.getAllDonHang();
        lines = co_await db.getAllChiTietDon();
    }());

    QTemporaryDir dir;
    // Starting far above any real time lets the first run replace each value, after which the
    // minimum is kept.
    double directBest = 1e18, bookBest = 1e18, exportBest = 1e18, readBest = 1e18;
    qsizetype bytes = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        writeDirect(dir.filePath(QStringLiteral("direct.xlsx")), orders, lines);
        directBest = std::min(directBest, vx::bench::elapsedMs(t));

        t.restart();
        // The size is taken from the finished bytes, so the build is complete before the clock is
        // read. The printed figure comes from the last run.
        bytes = vx::hotel::orderWorkbook(orders, lines).size();
        bookBest = std::min(bookBest, vx::bench::elapsedMs(t));

        t.restart();
        // This call receives the orders without their lines, so its time includes fetching them,
        // while the build above was handed both lists.
        vx::bench::waitFor([&]() -> QCoro::Task<> { co_await vx::hotel::writeOrderWorkbook(orders); }());
        exportBest = std::min(exportBest, vx::bench::elapsedMs(t));

        t.restart();
        // Repeats the line read by itself, to show how much of the whole export goes to the
        // database.
        vx::bench::waitFor([&]() -> QCoro::Task<> {
            const auto read = co_await db.getAllChiTietDon();
            Q_UNUSED(read);
        }());
        readBest = std::min(readBest, vx::bench::elapsedMs(t));
    }
    std::printf("order export: %d orders, %lld lines, workbook %lld bytes\n", Orders, qlonglong(lines.size()),
                qlonglong(bytes));
    std::printf("  libxlsxwriter directly   %8.1f ms\n", directBest);
    std::printf("  workbook from records    %8.1f ms  (%.2fx)\n", bookBest, bookBest / directBest);
    std::printf("  whole export with reads  %8.1f ms  (%.2fx)\n", exportBest, exportBest / directBest);
    std::printf("  of which the line read   %8.1f ms\n", readBest);
    return 0;
}
