#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <nlohmann/json.hpp>

#include "data/column_map.h"

namespace vx::payroll {

// Days of the month less its Sundays: the standard workdays of a payroll row.
int congChuanToiDa(int year, int month);

// The figures of one worker and project over the month's time-sheet rows
// (every row counts, also several on one day), as the 31-column map written
// to `ChamCongCNThang`. Throws std::runtime_error for a row whose `Ngay`
// does not read as a date.
vx::data::ColumnMap computePayrollRow(const QString &uid, const QString &monthKey,
    const QString &maNV, const QString &project, int congChuan,
    const QList<QVariantMap> &timesheetRows);

// The upload object of one payroll row: 31 members, the period columns under
// their backend names, reals with a decimal point.
nlohmann::ordered_json payrollUploadObject(const vx::data::ColumnMap &row);

// A random v4-style identifier, lower-case hexadecimal.
QString generatePayrollUuid();

// What one generation run changes: rows to insert, rows to update by UID and
// UIDs to delete.
struct PayrollPlan {
    QList<vx::data::ColumnMap> created;
    QList<vx::data::ColumnMap> updated;
    QStringList deleted;
};

// Plans a run from the month's time-sheet rows (ordered by MaNV, Ngay) and
// the month's existing payroll rows. `project` empty or "Tất cả": every
// project of the time-sheet rows; deletions always cover every existing row
// whose worker and project have no time-sheet row in the month. Throws
// std::runtime_error on a bad `Ngay` or an existing row without MaNV/BoPhan/UID.
PayrollPlan planPayroll(const QList<QVariantMap> &timesheetRows,
    const QList<QVariantMap> &existingRows, const QString &monthKey, const QString &project,
    const std::function<QString()> &newUid = generatePayrollUuid);

} // namespace vx::payroll
