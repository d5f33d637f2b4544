#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace vx::payroll {

// One column of the monthly payroll table and its spreadsheets.
struct PayrollColumn {
    QString key;
    QString label;
    bool editable;
};

// The 29 data columns, in order (the table adds its "Debug" column after them).
const QList<PayrollColumn> &payrollColumns();

// A sheet name from a project: cut to 31 characters, then \ / * ? : [ ] as "_".
QString payrollSheetName(const QString &project);

// "ChamCongThang_<month>_<project>_<yyyyMMdd_HHmmss>.xlsx" and the all-projects
// "ChamCongThang_<month>_TatCaDuAn_<...>.xlsx"; slashes of month and project as "_".
QString payrollExcelFileName(const QString &month, const QString &project, const QDateTime &now);
QString payrollAllProjectsFileName(const QString &month, const QDateTime &now);

// MaNV -> Ho_ten of staffbio for the rows' workers (the later staff row wins).
QCoro::Task<QHash<QString, QString>> payrollWorkerNames(QList<QVariantMap> rows);

// A payroll workbook collected in memory and written at the end: the blank
// "Sheet1" first, then sheets taken by name (a name used again, letter case
// ignored as the spreadsheet programs do, continues that sheet below its rows).
class PayrollWorkbook final {
public:
    PayrollWorkbook();
    ~PayrollWorkbook();
    PayrollWorkbook(const PayrollWorkbook &) = delete;
    PayrollWorkbook &operator=(const PayrollWorkbook &) = delete;

    // The styled header row, then one row per payroll row: TenNV from the
    // names, every other cell the stored value (numbers as numbers).
    void appendRows(const QString &sheetName, const QList<QVariantMap> &rows,
        const QHash<QString, QString> &names);
    QStringList sheetNames() const;
    // Writes the file; throws vx::Error("Failed to encode Excel file: ...") on failure.
    void write(const QString &path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace vx::payroll
