/*
 * Turns payroll rows into Excel workbooks and hands the files to the share sheet. PayrollWorkbook
 * first collects sheets in memory through appendRows and creates the file only in write;
 * payrollColumns sets the column order for both steps. The two export coroutines of the screen
 * feed it, one with the rows now loaded, the other by loading project after project through the
 * screen's own members. Both hold writes while they run, and test that the screen still exists
 * after a wait before they use it again.
 */
#include "projects/payroll/payroll_workbooks.h"

#include "core/clock.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/xlsx_writer.h"
#include "data/db_helper.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "projects/payroll/payroll_dialogs.h"
#include "projects/payroll/projectworkerautoCLThang.h"
#include "ui/write_guard.h"

#include <QDebug>
#include <QPointer>
#include <chrono>

namespace vx::payroll {

namespace {

// The entry of the project list that stands for all projects. The batch export takes it out, as it
// is no project to load.
const QString kWorkbookAll = QStringLiteral("Tất cả");

// Replaces the two path separators, so a project called "A/B" becomes "A_B" and does not point
// into a folder. Other characters stay as they are.
QString workbookSafePart(QString text)
{
    return text.replace(u'/', u'_').replace(u'\\', u'_');
}

// The stored type decides the kind of cell: a text of digits stays a text, so a code such as
// "00123" keeps its zeros. A null of a number type leaves the switch and becomes an empty text
// instead of a 0.
void workbookCell(vx::XlsxWriter::Sheet &sheet, int row, int col, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
        if (!v.isNull()) {
            sheet.writeNumber(row, col, v.toDouble(), vx::XlsxWriter::NoFormat);
            return;
        }
        break;
    default:
        break;
    }
    sheet.writeText(row, col, v.isNull() ? QString() : v.toString(), vx::XlsxWriter::NoFormat);
}

} // namespace

// The list is built once, at the first call, and shared afterwards. Its order is the column order
// of the sheets, for headings and cells alike, so a column is moved or added in this one table.
// TenNV is not read from the payroll row; appendRows fills it from the names.
const QList<PayrollColumn> &payrollColumns()
{
    static const QList<PayrollColumn> columns = [] {
        const char *table[][2] = { { "MaNV", "Mã NV" }, { "TenNV", "Tên NV" },
            { "BoPhan", "Bộ phận" }, { "CongChuanToiDa", "Công chuẩn" },
            { "Tuan_1va2", "Tuần 1-2" }, { "Phep_1va2", "Phép 1-2" }, { "HT_1va2", "HT 1-2" },
            { "Tuan_3va4", "Tuần 3-4" }, { "Phep_3va4", "Phép 3-4" }, { "HT_3va4", "HT 3-4" },
            { "Tong_Cong", "Công" }, { "Tong_Phep", "Phép" }, { "Tong_Le", "Lễ" },
            { "Tong_NgoaiGio", "Ngoài giờ" }, { "Tong_HV", "HV" }, { "Tong_Dem", "Đêm" },
            { "Tong_CD", "CĐ" }, { "Tong_HT", "HT" }, { "TongLuong", "Tổng lương" },
            { "UngLan1", "Ứng lần 1" }, { "UngLan2", "Ứng lần 2" },
            { "ThanhToan3", "Thanh toán 3" }, { "TruyLinh", "Truy lĩnh" },
            { "TruyThu", "Truy thu" }, { "Khac", "Khác" }, { "MucLuongThang", "Mức lương tháng" },
            { "MucLuongNgoaiGio", "Mức lương ngoài giờ" },
            { "MucLuongNgoaiGio2", "Mức lương ngoài giờ 2" }, { "GhiChu", "Ghi chú" } };
        // Matched by key: an entry here marks a column only if the same spelling stands in the
        // table above.
        const QStringList editable { QStringLiteral("CongChuanToiDa"), QStringLiteral("UngLan1"),
            QStringLiteral("UngLan2"), QStringLiteral("ThanhToan3"), QStringLiteral("TruyLinh"),
            QStringLiteral("TruyThu"), QStringLiteral("Khac"), QStringLiteral("MucLuongThang"),
            QStringLiteral("MucLuongNgoaiGio"), QStringLiteral("MucLuongNgoaiGio2"),
            QStringLiteral("GhiChu") };
        QList<PayrollColumn> list;
        for (const auto &e : table) {
            const QString key = QLatin1String(e[0]);
            list << PayrollColumn { key, QString::fromUtf8(e[1]), editable.contains(key) };
        }
        return list;
    }();
    return columns;
}

// Excel allows 31 characters in a sheet name and refuses the seven replaced here. Each is swapped
// for one underscore, so cutting first is enough: "A/B: 1" becomes "A_B_ 1". Long names that agree
// in their first 31 characters end up equal, and appendRows then puts them on one sheet.
QString payrollSheetName(const QString &project)
{
    QString name = project.left(31);
    for (QChar &c : name)
        if (c == u'\\' || c == u'/' || c == u'*' || c == u'?' || c == u':' || c == u'['
            || c == u']')
            c = u'_';
    return name;
}

// The time is passed in and printed in whichever zone it carries; the caller converts it to local
// time first.
QString payrollExcelFileName(const QString &month, const QString &project, const QDateTime &now)
{
    return QStringLiteral("ChamCongThang_") + workbookSafePart(month) + u'_'
        + workbookSafePart(project) + u'_' + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QStringLiteral(".xlsx");
}

QString payrollAllProjectsFileName(const QString &month, const QDateTime &now)
{
    return QStringLiteral("ChamCongThang_") + workbookSafePart(month)
        + QStringLiteral("_TatCaDuAn_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss"))
        + QStringLiteral(".xlsx");
}

// Looks the names up in one query. A code without a staff row is missing from the result, and of
// two staff rows with the same code the later one wins.
QCoro::Task<QHash<QString, QString>> payrollWorkerNames(QList<QVariantMap> rows)
{
    QHash<QString, QString> names;
    QVariantList codes;
    QStringList marks;
    for (const QVariantMap &row : rows) {
        // One mark goes with each code, repeated codes included, so the marks and the bound values
        // stay equal in number.
        codes << row.value(QStringLiteral("MaNV")).toString();
        marks << QStringLiteral("?");
    }
    // Returns before the query, which would otherwise have an empty list after IN.
    if (codes.isEmpty())
        co_return names;
    const QString sql = QStringLiteral("SELECT MaNV, Ho_ten FROM staffbio WHERE MaNV IN (")
        + marks.join(QStringLiteral(", ")) + u')';
    const QList<QVariantMap> found = co_await vx::data::DBHelper::instance().rawQuery(sql, codes);
    for (const QVariantMap &r : found)
        names.insert(r.value(QStringLiteral("MaNV")).toString(),
            r.value(QStringLiteral("Ho_ten")).toString());
    co_return names;
}

// Keeps the sheets out of the header. They are plain values until write, so nothing touches the
// disk while rows are collected.
struct PayrollWorkbook::Impl {
    struct Sheet {
        QString name;
        QList<QVariantList> rows; // an empty list stands for a header row
    };
    QList<Sheet> sheets;
};

PayrollWorkbook::PayrollWorkbook()
    : m_impl(std::make_unique<Impl>())
{
    // A workbook needs at least one sheet, so this one is there from the start. It stays blank
    // unless rows are appended under its name, and it lets an export without rows still write a
    // file.
    m_impl->sheets << Impl::Sheet { QStringLiteral("Sheet1"), {} };
}

// Defined here, where Impl is complete; the unique_ptr could not delete it from the header.
PayrollWorkbook::~PayrollWorkbook() = default;

QStringList PayrollWorkbook::sheetNames() const
{
    QStringList names;
    for (const auto &s : m_impl->sheets)
        names << s.name;
    return names;
}

// Each call adds a header row and then the rows, also when the sheet already exists: a second call
// with the same name puts a second header below the first block.
void PayrollWorkbook::appendRows(
    const QString &sheetName, const QList<QVariantMap> &rows, const QHash<QString, QString> &names)
{
    Impl::Sheet *sheet = nullptr;
    // Excel treats names that differ only in case as the same sheet, so "abc" joins "ABC" here. At
    // most one sheet can match, since a new one is added only when none does.
    for (auto &s : m_impl->sheets)
        if (s.name.compare(sheetName, Qt::CaseInsensitive) == 0)
            sheet = &s;
    if (!sheet) {
        m_impl->sheets << Impl::Sheet { sheetName, {} };
        // Taken after the append, which may move the sheets in memory.
        sheet = &m_impl->sheets.last();
    }
    sheet->rows << QVariantList {};
    const QList<PayrollColumn> &columns = payrollColumns();
    for (const QVariantMap &row : rows) {
        QVariantList cells;
        cells.reserve(columns.size());
        for (const PayrollColumn &c : columns) {
            if (c.key == QStringLiteral("TenNV")) {
                // A worker without a name gets an empty text, which keeps the later cells in their
                // columns.
                cells << names.value(row.value(QStringLiteral("MaNV")).toString());
                continue;
            }
            const QVariant v = row.value(c.key);
            // A null still takes up its place as an empty text. A data row therefore has one cell
            // per column and cannot be mistaken for the empty list that marks a header.
            cells << (v.isNull() ? QVariant(QString()) : v);
        }
        sheet->rows << cells;
    }
}

void PayrollWorkbook::write(const QString &path) const
{
    // Staged beside the target: a failure leaves the last good file.
    vx::XlsxWriter book(path, QStringLiteral("Failed to encode Excel file"));
    const vx::XlsxWriter::Format head
        = book.addFormat(vx::xlsx::CellFormat().bolded().filled(0xCCCCCC).centre());
    const QList<PayrollColumn> &columns = payrollColumns();
    for (const auto &s : m_impl->sheets) {
        vx::XlsxWriter::Sheet &sheet = book.addSheet(s.name);
        int r = 0;
        for (const QVariantList &cells : s.rows) {
            // The header mark becomes the column labels in the header format; data rows are
            // written unformatted. Both use up one row number.
            if (cells.isEmpty()) {
                for (int c = 0; c < columns.size(); ++c)
                    sheet.writeText(r, c, columns[c].label, head);
            } else {
                for (int c = 0; c < cells.size(); ++c)
                    workbookCell(sheet, r, c, cells[c]);
            }
            ++r;
        }
    }
    book.close();
}

} // namespace vx::payroll

using namespace vx::payroll;

// Returns at once while writes are held. Otherwise it holds them until the coroutine ends,
// whichever way it leaves.
QCoro::Task<> ProjectWorkerAutoCLThang::exportToExcel()
{
    if (writesHeld())
        co_return;
    const WritesHold hold = holdWrites();
    QPointer<ProjectWorkerAutoCLThang> self(this);
    setLoading(true);
    QString path;
    try {
        PayrollWorkbook book;
        // One copy serves both the name query and the sheet, so the names fit the rows even if the
        // member changes during the wait.
        const QList<QVariantMap> rows = m_monthlyData;
        const QHash<QString, QString> names = co_await payrollWorkerNames(rows);
        if (!self)
            co_return;
        book.appendRows(QStringLiteral("Monthly Data"), rows, names);
        // Named after the rows it writes, whatever the pickers show meanwhile.
        const QString project = m_loadedProject;
        const QString month = m_loadedMonth;
        const QString name
            = payrollExcelFileName(month, project, vx::Clock::current().now().toLocalTime());
        path = vx::exports::reserveNew(name);
        book.write(path);
        const QStringList files { path };
        const QString text
            = QStringLiteral("Chấm công tháng ") + month + QStringLiteral(" - ") + project;
        path.clear(); // written: it stays, whatever the share sheet does
        co_await vx::platform::Registry::get<vx::platform::ShareSheet>().share(files, text);
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qWarning().noquote() << "Error exporting to Excel: " + failure;
        // The error is logged in either case, but the message needs a screen to appear on.
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi xuất file Excel: ") + failure, kPayrollRed);
    }
    if (self)
        setLoading(false);
}

// Runs through the projects one at a time, adding a sheet for each that loads with rows. It drives
// the screen's selection and rows as it goes, so the display follows the batch.
QCoro::Task<> ProjectWorkerAutoCLThang::exportExcelForAllProjects()
{
    if (writesHeld())
        co_return;
    const WritesHold hold = holdWrites();
    QPointer<ProjectWorkerAutoCLThang> self(this);
    setLoading(true);
    const QString remembered = m_selectedProject;
    QStringList projects = m_projectList;
    projects.removeAll(kWorkbookAll);
    const int n = int(projects.size());
    // These members carry the progress. They are set before the first refresh, so that it already
    // shows the batch with its total.
    m_isBatchRunning = true;
    m_batchIndex = 0;
    m_batchTotal = n;
    refresh();
    QString path;
    try {
        PayrollWorkbook book;
        for (int i = 0; i < n; ++i) {
            const QString project = projects[i];
            m_batchIndex = i;
            m_selectedProject = project;
            // The index counts from 0 and the text from 1: the third of 12 projects has index 2
            // and reads (3/12). The project goes in last, so a percent mark with a digit in its
            // name is not taken for a placeholder.
            m_batchText = QStringLiteral("Đang xử lý dự án (%1/%2): %3").arg(i + 1).arg(n).arg(project);
            refresh();
            const bool loaded = co_await loadRows();
            if (!self)
                co_return;
            const std::chrono::milliseconds pause(workbookPauseMs);
            // The pause follows each load, failed ones too, and the result is judged after it, by
            // the rows the screen holds then.
            co_await vx::Delay::current().wait(pause);
            if (!self)
                co_return;
            // A failed load leaves the previous project's rows on the screen:
            // they must not land under this project's name.
            if (!loaded || m_loadedProject != project || m_monthlyData.isEmpty())
                continue;
            const QList<QVariantMap> rows = m_monthlyData;
            const QHash<QString, QString> names = co_await payrollWorkerNames(rows);
            if (!self)
                co_return;
            book.appendRows(payrollSheetName(project), rows, names);
        }
        m_selectedProject = remembered;
        m_isBatchRunning = false;
        refresh();
        const QString name = payrollAllProjectsFileName(
            m_selectedMonth, vx::Clock::current().now().toLocalTime());
        path = vx::exports::reserveNew(name);
        book.write(path);
        const QStringList files { path };
        path.clear();
        const QString text
            = QStringLiteral("Chấm công tháng ") + m_selectedMonth + QStringLiteral(" - Tất cả dự án");
        co_await vx::platform::Registry::get<vx::platform::ShareSheet>().share(files, text);
        if (!self)
            co_return;
        // The loop leaves the rows of a batch project behind, while the selection is back on the
        // remembered one, so the rows are asked for again.
        co_await loadMonthlyData();
        if (!self)
            co_return;
    } catch (...) {
        const QString failure = vx::describeError(std::current_exception());
        qWarning().noquote() << "Error exporting all projects to Excel: " + failure;
        if (self)
            payrollSnack(self, QStringLiteral("Lỗi khi xuất file Excel: ") + failure, kPayrollRed);
    }
    if (!self)
        co_return;
    // Needed for the way through the catch, where the batch flag may still be set; after a full
    // run it is already off.
    m_isBatchRunning = false;
    setLoading(false);
}
