// The work-report workbook of 5,000 reports over 90 days from 30 users
// against writing the same cells with libxlsxwriter directly (the cells read
// back from our file). Best of several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

#include "core/xlsx_reader.h"
#include "projects/planning/work_report_export.h"

namespace {

// The fields follow from the index alone, so every run of the program measures the same reports.
QList<vx::data::BaocaoModel> benchReports(int count, int days, int users)
{
    const QStringList topics { "Kiểm tra dự án", "Họp GS", "Gặp khách hàng", "Làm thầu",
        "Đào tạo GS", "Phản hồi kế hoạch" };
    const QDate first(2024, 3, 1);
    QList<vx::data::BaocaoModel> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Since 7919 % 90 is 89, each report falls one day earlier than the last, wrapping round:
        // offsets 0, 89, 88 and so on. Any 90 reports in a row cover all 90 days, and the list is
        // not in date order.
        const QDate day = first.addDays((i * 7919) % days);
        // Hours run from 07 to 17 and minutes from 00 to 59, padded to two digits. Report 75 gets
        // hour 7 + 9 and minute 15, so T16:15:00.000.
        const QString ngay = day.toString(Qt::ISODate)
            + QStringLiteral("T%1:%2:00.000")
                  .arg(7 + i % 11, 2, 10, QLatin1Char('0'))
                  .arg(i % 60, 2, 10, QLatin1Char('0'));
        // Some fields are left empty on purpose to vary the cells: two reports in three have no
        // picture and one in four has no general solution. Each report is shared with the next
        // user, and the last user wraps round to nhanvien0.
        const QVariantMap row { { "UID", QStringLiteral("BC-%1").arg(i) }, { "Ngay", ngay },
            { "Gio", QStringLiteral("%1:00").arg(7 + i % 11, 2, 10, QLatin1Char('0')) },
            { "NguoiDung", QStringLiteral("nhanvien%1").arg(i % users) },
            { "BoPhan", QStringLiteral("Dự án %1").arg(i % 40) },
            { "ChiaSe", QStringLiteral("truongdv,nhanvien%1").arg((i + 1) % users) },
            { "PhanLoai", topics[i % topics.size()] },
            { "HinhAnh", i % 3 ? QString() : QStringLiteral("https://anh.example/%1.jpg").arg(i) },
            { "MoTaChung",
                QStringLiteral("Kiểm tra khu vực sảnh và hành lang tầng %1").arg(i % 9) },
            { "GiaiPhapChung", i % 4 ? QStringLiteral("Đã nhắc công nhân lau lại") : QString() },
            { "DanhGiaNS", "Đủ" }, { "GiaiPhapNS", "." }, { "DanhGiaCL", "Đạt" },
            { "GiaiPhapCL", "." }, { "DanhGiaVT", "Thiếu nước lau" },
            { "GiaiPhapVT", "Đề xuất cấp thêm" }, { "DanhGiaYKienKhachHang", "Hài lòng" },
            { "GiaiPhapYKienKhachHang", "." }, { "DanhGiaMayMoc", "Tốt" },
            { "GiaiPhapMayMoc", "." }, { "Nhom", "Báo cáo" } };
        out << vx::data::BaocaoModel::fromMap(row);
    }
    return out;
}

// The same cells through libxlsxwriter alone.
void benchWriteDirectly(const vx::XlsxWorkbook &book, const QString &path)
{
    // The path is converted to the file system's encoding, whereas sheet names and cell texts go
    // to the library as UTF-8.
    const QByteArray local = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(local.constData());
    for (const vx::XlsxSheet &sheet : book.sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.name.toUtf8().constData());
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QVariant &v = sheet.rows[r][c];
                // An invalid value stands for an empty cell. Skipping it keeps this loop to the
                // cells that main counts as cellCount.
                if (!v.isValid())
                    continue;
                // Strings are written as text and every other kind as a number, without a cell
                // format.
                if (v.metaType().id() == QMetaType::QString)
                    worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
                else
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
            }
    }
    // Closing assembles and compresses the file and frees the workbook, so it has to be inside the
    // time measured by the caller.
    workbook_close(wb);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    QTemporaryDir dir;
    constexpr int Runs = 5;
    // The numbers 5,000 and 10,000 are written out in the printed lines at the end, so a change of
    // the count here has to be made there too.
    const QList<vx::data::BaocaoModel> all = benchReports(5000, 90, 30);
    const QString ours = QDir(dir.path()).filePath("ours.xlsx");
    const QString direct = QDir(dir.path()).filePath("direct.xlsx");

    // The selection from a list twice as long (half of it outside the period).
    QList<vx::data::BaocaoModel> list = all;
    // The loop runs over all and appends to list, so the growing list is not the one being
    // iterated. Each copy is moved back to 2023, outside the period, which brings the list to
    // 10,000.
    for (vx::data::BaocaoModel r : all) {
        r.ngay.at = r.ngay.at.addYears(-1);
        list << r;
    }
    double select = 1e18;
    qsizetype selected = 0;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        // The period ends on 29 May because 1 March plus 89 days, the largest offset, is that day;
        // all 5,000 reports of 2024 should be selected.
        selected
            = vx::planning::workReportsOfPeriod(list, QDate(2024, 3, 1), QDate(2024, 5, 29)).size();
        select = std::min(select, double(t.nsecsElapsed()) / 1e6);
    }
    // A wrong count is reported on the error stream but does not stop the run or change the exit
    // code.
    if (selected != all.size())
        std::fprintf(stderr, "selected %lld of %lld\n", qlonglong(selected), qlonglong(all.size()));

    // An untimed first write supplies the cells for the direct version. They are read into memory
    // once, so neither the reading nor the later rewriting of the file affects the comparison.
    vx::planning::writeWorkReportWorkbook(all, ours);
    QFile written(ours);
    written.open(QIODevice::ReadOnly);
    const vx::XlsxWorkbook cells = vx::XlsxWorkbook::fromBytes(written.readAll());
    written.close();
    qsizetype cellCount = 0;
    for (const vx::XlsxSheet &sheet : cells.sheets)
        for (const QVariantList &row : sheet.rows)
            cellCount += std::count_if(
                row.cbegin(), row.cend(), [](const QVariant &v) { return v.isValid(); });

    double book = 1e18, baseline = 1e18;
    // The two writers take turns within each run, so a slow spell of the machine is likely to
    // touch both rather than only one side of the ratio.
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        vx::planning::writeWorkReportWorkbook(all, ours);
        book = std::min(book, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        benchWriteDirectly(cells, direct);
        baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e6);
    }

    std::printf(
        "selection, 10,000 listed, %lld in the period: %8.1f ms\n", qlonglong(selected), select);
    std::printf(
        "workbook, 5,000 reports, %lld cells:       %8.1f ms, direct %8.1f ms, ratio %.2fx\n",
        qlonglong(cellCount), book, baseline, book / baseline);
    return 0;
}
