#include "projects/payroll/export_helper.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QWidget>
#include <xlsxwriter.h>

namespace vx::payroll {

namespace {

struct ExcelReportFormats {
    lxw_format *title, *sectionTitle, *bold;
    lxw_format *head[3];
    lxw_format *body[3];
};

lxw_format *excelFill(lxw_workbook *book, uint32_t rgb, bool bold)
{
    lxw_format *f = workbook_add_format(book);
    format_set_bg_color(f, rgb);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    if (bold)
        format_set_bold(f);
    return f;
}

void excelText(
    lxw_worksheet *sheet, int row, int col, const QString &text, lxw_format *format = nullptr)
{
    const QByteArray utf8 = text.toUtf8();
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format);
}

// Column group of a fixed column B..N (1..13): 0 blue, 1 green, 2 orange.
int excelGroup(int col)
{
    return col <= 3 ? 0 : (col <= 6 ? 1 : 2);
}

int addExcelSection(const AttendanceReportOps &ops, const AttendanceSection &section,
    const QList<int> &days, const QStringList &workers, lxw_worksheet *sheet,
    const ExcelReportFormats &fmt, const QHash<QString, QString> &names, int start,
    bool includeNgoaiGioThuong)
{
    if (workers.isEmpty())
        return start;
    // Rows of libxlsxwriter count from 0, the sheet's from 1.
    int r = start - 1;
    excelText(sheet, r, 0, section.title, fmt.sectionTitle);
    ++r;
    const int dayCount = int(days.size());
    for (int c = 0; c < 14 + dayCount; ++c) {
        QString text;
        lxw_format *f = nullptr;
        if (c >= 1 && c <= 13) {
            f = fmt.head[excelGroup(c)];
            if (c == 1)
                text = QStringLiteral("Ngày 1-15");
            else if (c == 4)
                text = QStringLiteral("Ngày 16+");
            else if (c == 7)
                text = QStringLiteral("Tổng tháng");
        }
        excelText(sheet, r, c, text, f);
    }
    ++r;
    static const char *labels[] = { "Mã NV", "Tuần 1+2", "P1+2", "HT1+2", "Tuần 3+4", "P3+4",
        "HT3+4", "Công", "Phép", "Lễ", "HV", "Đêm", "CĐ", "HT" };
    for (int c = 0; c < 14; ++c)
        excelText(
            sheet, r, c, QString::fromUtf8(labels[c]), c == 0 ? fmt.bold : fmt.head[excelGroup(c)]);
    for (int i = 0; i < dayCount; ++i)
        excelText(sheet, r, 14 + i, QString::number(days[i]), fmt.bold);
    ++r;
    const bool first = includeNgoaiGioThuong;
    for (qsizetype w = 0; w < workers.size(); ++w) {
        const QString &code = workers[w];
        QString label = code + u'\n' + names.value(code);
        if (first)
            label += QStringLiteral("\nCông chữ");
        excelText(sheet, r, 0, label);
        const SummaryMap summary = ops.summary(code);
        QString fixed[14];
        fixed[1] = summaryValue(summary, section.key12);
        fixed[4] = summaryValue(summary, section.key34);
        fixed[7] = summaryValue(summary, section.keyMonth);
        fixed[3] = summaryValue(summary, QStringLiteral("ht12"));
        fixed[6] = summaryValue(summary, QStringLiteral("ht34"));
        fixed[13] = summaryValue(summary, QStringLiteral("ht"));
        if (first) {
            const char *keys[] = { "p12", "p34", "phep", "le", "hv", "dem", "cd" };
            const int cols[] = { 2, 5, 8, 9, 10, 11, 12 };
            for (int k = 0; k < 7; ++k)
                fixed[cols[k]] = summaryValue(summary, QLatin1String(keys[k]));
        }
        for (int c = 1; c <= 13; ++c)
            excelText(sheet, r, c, fixed[c], fmt.body[excelGroup(c)]);
        for (int i = 0; i < dayCount; ++i) {
            QString t = ops.cell(code, days[i], section.key);
            if (t == QStringLiteral("0") || t == QStringLiteral("Ro"))
                t.clear();
            excelText(sheet, r, 14 + i, t, t.isEmpty() ? nullptr : fmt.bold);
        }
        if (first) {
            ++r;
            excelText(sheet, r, 0, QStringLiteral("NG thường"));
            QString ng[14];
            ng[1] = summaryValue(summary, QStringLiteral("ng_days12"));
            ng[4] = summaryValue(summary, QStringLiteral("ng_days34"));
            ng[7] = summaryValue(summary, QStringLiteral("ng_total"));
            for (int c = 1; c <= 13; ++c)
                excelText(sheet, r, c, ng[c], fmt.body[excelGroup(c)]);
            for (int i = 0; i < dayCount; ++i) {
                QString t = ops.cell(code, days[i], QStringLiteral("NgoaiGioThuong"));
                if (t == QStringLiteral("0"))
                    t.clear();
                excelText(sheet, r, 14 + i, t, t.isEmpty() ? nullptr : fmt.bold);
            }
        }
        // One empty row between two workers, none after the last.
        r += w + 1 < workers.size() ? 2 : 1;
    }
    return r + 1;
}

} // namespace

AttendanceReportOps AttendanceReportOps::of(const SummaryRules &rules)
{
    const SummaryRules *r = &rules;
    AttendanceReportOps ops;
    ops.summary = [r](const QString &maNV) { return r->calculateSummary(maNV); };
    ops.cell = [r](const QString &maNV, int day, const QString &column) {
        return r->attendanceForDay(maNV, day, column);
    };
    ops.days = [r] { return r->daysInMonth(); };
    ops.workers = [r](const QString &column) { return r->employeesWithValueInColumn(column); };
    return ops;
}

const QList<AttendanceSection> &attendanceSections()
{
    static const QList<AttendanceSection> sections = [] {
        QList<AttendanceSection> s;
        s << AttendanceSection { QStringLiteral("CongThuongChu"),
            QStringLiteral("Chữ & Giờ thường"), QStringLiteral("tuan12"), QStringLiteral("tuan34"),
            QStringLiteral("cong") };
        const char *rest[][3] = { { "HoTro", "Hỗ trợ", "hotro" }, { "PartTime", "Part time", "pt" },
            { "PartTimeSang", "PT sáng", "pts" }, { "PartTimeChieu", "PT chiều", "ptc" },
            { "NgoaiGioKhac", "NG khác", "ngk" }, { "NgoaiGiox15", "NG x1.5", "ng15" },
            { "NgoaiGiox2", "NG x2", "ng2" }, { "CongLe", "Công lễ", "congle" } };
        for (const auto &e : rest) {
            const QString p = QLatin1String(e[2]);
            s << AttendanceSection { QLatin1String(e[0]), QString::fromUtf8(e[1]),
                p + QStringLiteral("_days12"), p + QStringLiteral("_days34"),
                p + QStringLiteral("_total") };
        }
        return s;
    }();
    return sections;
}

QString ExportHelper::excelFileName(
    const QString &project, const QString &month, const QDateTime &now)
{
    QString safe = project;
    safe.replace(u' ', u'_').replace(u'/', u'_').replace(u'\\', u'_');
    return QStringLiteral("BaoCaoChamCong_") + month + u'_' + safe + u'_'
        + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".xlsx");
}

void ExportHelper::writeAttendanceWorkbook(const QString &path, const AttendanceReportOps &ops,
    const QString &project, const QString &month, const QHash<QString, QString> &staffNames)
{
    const QByteArray file = path.toUtf8();
    lxw_workbook *book = workbook_new(file.constData());
    if (!book)
        throw vx::Error(QStringLiteral("không tạo được tệp Excel"));
    workbook_add_worksheet(book, "Sheet1");
    const QByteArray sheetName = QStringLiteral("Báo cáo chấm công").toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, sheetName.constData());
    ExcelReportFormats fmt;
    fmt.title = workbook_add_format(book);
    format_set_bold(fmt.title);
    format_set_font_size(fmt.title, 14);
    fmt.sectionTitle = workbook_add_format(book);
    format_set_bold(fmt.sectionTitle);
    format_set_font_size(fmt.sectionTitle, 13);
    fmt.bold = workbook_add_format(book);
    format_set_bold(fmt.bold);
    const uint32_t heads[] = { 0xBBDEFB, 0xC8E6C9, 0xFFE0B2 };
    const uint32_t bodies[] = { 0xE3F2FD, 0xE8F5E9, 0xFFF3E0 };
    for (int g = 0; g < 3; ++g) {
        fmt.head[g] = excelFill(book, heads[g], true);
        fmt.body[g] = excelFill(book, bodies[g], false);
    }
    const QByteArray title
        = (QStringLiteral("Báo cáo chấm công - ") + project + QStringLiteral(" - ") + month)
              .toUtf8();
    worksheet_merge_range(sheet, 0, 0, 0, 13, title.constData(), fmt.title);
    int row = 4;
    const QList<AttendanceSection> &sections = attendanceSections();
    for (int i = 0; i < sections.size(); ++i) {
        const QStringList workers = ops.workers(sections[i].key);
        const QList<int> days = ops.days();
        row = addExcelSection(ops, sections[i], days, workers, sheet, fmt, staffNames, row, i == 0)
            + 3;
    }
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        throw vx::Error(
            QStringLiteral("không ghi được tệp Excel: ") + QString::fromUtf8(lxw_strerror(rc)));
}

QCoro::Task<QStringList> ExportHelper::exportToExcel(AttendanceReportOps ops, QWidget *context,
    QString project, QString month, QHash<QString, QString> staffNames)
{
    QPointer<QWidget> screen(context);
    QString failure;
    QString path;
    try {
        const QString name
            = excelFileName(project, month, vx::Clock::current().now().toLocalTime());
        path = vx::exports::reserveNew(name);
        writeAttendanceWorkbook(path, ops, project, month, staffNames);
        auto &share = vx::platform::Registry::get<vx::platform::ShareSheet>();
        const QStringList files { path };
        const QString text = QStringLiteral("Báo cáo chấm công ") + project + u' ' + month;
        co_await share.share(files, text);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    vx::Navigator *nav = screen ? vx::Navigator::of(screen) : nullptr;
    if (!failure.isEmpty()) {
        qDebug().noquote() << "Excel export error: " + failure;
        if (nav)
            nav->showSnackBar(
                QStringLiteral("Lỗi khi xuất Excel: ") + failure, QColor(0xF4, 0x43, 0x36));
        co_return QStringList {};
    }
    if (nav)
        nav->showSnackBar(QStringLiteral("Excel đã được tạo và chia sẻ thành công"), 4000);
    co_return QStringList { path };
}

} // namespace vx::payroll
