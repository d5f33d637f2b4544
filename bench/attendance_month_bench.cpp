// The monthly attendance workbook of 300 users over 31 days, from 9,300
// check-in rows, 1,500 requests and 900 norms, against writing the same cells
// with libxlsxwriter directly (the cells read back from our file). Best of
// several runs and the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

#include "attendance/chamcongthang_export.h"
#include "core/xlsx_reader.h"

namespace {

// Values follow from the indexes alone, with no randomness, so each start of the benchmark
// measures the same month.
vx::attendance::MonthlyAttendanceData benchMonth()
{
    using nlohmann::ordered_json;
    vx::attendance::MonthlyAttendanceData d;
    const int users = 300;
    const QDate first(2025, 3, 1);
    // Pads the number to three digits: 7 becomes nv007. The same function names the user in all
    // four tables, which keeps their rows matched.
    const auto name = [](int u) { return QStringLiteral("nv%1").arg(u, 3, 10, QLatin1Char('0')).toStdString(); };
    for (int day = 0; day < 31; ++day)
        for (int u = 0; u < users; ++u) {
            const std::string date = first.addDays(day).toString(Qt::ISODate).toStdString();
            // One row per user and day, 31 x 300 = 9,300. A sum of user and day divisible by 9
            // gives 12 in TongDiMuonNgay, and one divisible by 7 gives half a day in TongCongNgay,
            // so the cells are not all alike.
            d._attendanceData.push_back(ordered_json { { "UID", name(u) + "_" + date },
                { "NguoiDung", name(u) }, { "Ngay", date + "T00:00:00.000" }, { "NgayGhi", date },
                { "BatDau", "07:58:00" }, { "KetThuc", "17:03:00" }, { "DiemChamBatDau", "Văn phòng" },
                { "DiemChamKetThuc", "Văn phòng" }, { "TrangThaiBatDau", "OK" }, { "TrangThaiKetThuc", "OK" },
                { "TongDiMuonNgay", (u + day) % 9 == 0 ? 12 : 0 }, { "TongCongNgay", (u + day) % 7 ? 1.0 : 0.5 },
                { "GhiChu", nullptr } });
        }
    const char *const kinds[] = { "Nghỉ", "Vắng", "Tăng ca" };
    for (int i = 0; i < 1500; ++i) {
        // The offset is at most 28, so the latest start is 29 March; with the two days added at
        // most below, a request ends by 31 March and stays in the month.
        const QDate start = first.addDays((i * 7) % 29);
        // 13 and 300 share no factor, so the 1,500 requests spread evenly, five to each user.
        d._otherCaseData.push_back(ordered_json { { "UID", "yc" + std::to_string(i) },
            { "NguoiDung", name((i * 13) % users) }, { "PhanLoai", kinds[i % 3] },
            { "TruongHop", i % 2 ? "Nghỉ phép" : "Việc riêng" }, { "TrangThai", i % 5 ? "Đồng ý" : "Chưa xem" },
            { "NgayBatDau", start.toString(Qt::ISODate).toStdString() },
            { "NgayKetThuc", start.addDays(i % 3).toString(Qt::ISODate).toStdString() },
            { "GiaTriNgay", 0.5 * (1 + i % 2) }, { "NguoiDuyet", "quanly" } });
    }
    const char *const types[] = { "T2T6", "T7", "CN" };
    for (int u = 0; u < users; ++u) {
        for (int t = 0; t < 3; ++t)
            d._predefinedWorkHoursData.push_back(ordered_json { { "NguoiDung", name(u) },
                { "PhanLoai", types[t] }, { "SoCong", t == 0 ? 1.0 : 0.5 }, { "bophan", "Phòng " + std::to_string(u % 12) } });
        d._userData.push_back(ordered_json { { "username", name(u) }, { "employee_id", "NV" + std::to_string(u) },
            { "name", "Nhân viên " + std::to_string(u) } });
    }
    return d;
}

// The baseline gets its cells ready made and writes them without formats, so it bears only the
// library's cost, not that of working out the month.
void benchWriteDirectly(const vx::XlsxWorkbook &book, const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new(local.constData());
    for (const vx::XlsxSheet &sheet : book.sheets) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, sheet.name.toUtf8().constData());
        for (int r = 0; r < sheet.rowCount(); ++r)
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const QVariant &v = sheet.rows[r][c];
                // Empty cells are skipped here and left out of the printed cell count as well.
                if (!v.isValid())
                    continue;
                if (v.metaType().id() == QMetaType::QString)
                    worksheet_write_string(ws, r, c, v.toString().toUtf8().constData(), nullptr);
                else if (v.metaType().id() == QMetaType::Bool)
                    worksheet_write_boolean(ws, r, c, v.toBool(), nullptr);
                else
                    worksheet_write_number(ws, r, c, v.toDouble(), nullptr);
            }
    }
    // Closing assembles and writes the file and frees the workbook, so the baseline's time has to
    // include it.
    workbook_close(wb);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Silences the program's log categories, whose output would otherwise add to the times.
    QLoggingCategory::setFilterRules(QStringLiteral("vx.*=false"));
    QTemporaryDir dir;
    constexpr int Runs = 5;
    const vx::attendance::MonthlyAttendanceData data = benchMonth();
    const QString ours = QDir(dir.path()).filePath("ours.xlsx");
    const QString direct = QDir(dir.path()).filePath("direct.xlsx");

    // Written once ahead of the timed runs, to get the cells for the baseline. Reading them back
    // and counting them stays outside both times.
    vx::attendance::writeMonthlyWorkbook(data, QStringLiteral("2025-03"), ours);
    QFile written(ours);
    written.open(QIODevice::ReadOnly);
    const vx::XlsxWorkbook cells = vx::XlsxWorkbook::fromBytes(written.readAll());
    written.close();
    qsizetype cellCount = 0;
    for (const vx::XlsxSheet &sheet : cells.sheets)
        for (const QVariantList &row : sheet.rows)
            cellCount += std::count_if(row.cbegin(), row.cend(), [](const QVariant &v) { return v.isValid(); });

    double book = 1e18, baseline = 1e18;
    for (int r = 0; r < Runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Each run overwrites the same two files. This side's time covers the way from the data to
        // the finished file; if it takes 300 ms and the baseline 200 ms, the ratio printed is
        // 1.50x.
        vx::attendance::writeMonthlyWorkbook(data, QStringLiteral("2025-03"), ours);
        book = std::min(book, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        benchWriteDirectly(cells, direct);
        baseline = std::min(baseline, double(t.nsecsElapsed()) / 1e6);
    }
    std::printf("monthly workbook, 300 users x 31 days, %lld cells: %8.1f ms, direct %8.1f ms, ratio %.2fx\n",
        qlonglong(cellCount), book, baseline, book / baseline);
    return 0;
}
