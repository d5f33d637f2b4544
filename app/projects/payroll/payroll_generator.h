#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/running_writes.h"
#include "projects/payroll/payroll_rows.h"

namespace vx::payroll {

// How one upload went: none sent, accepted (HTTP 200), refused or failed.
struct PayrollUploadResult {
    bool sent = false;
    bool ok = true;
    int status = 0; // 0: no answer
    QString error; // status and body, or the transport failure
};

struct PayrollRunResult {
    int created = 0;
    int updated = 0;
    int deleted = 0;
    PayrollUploadResult upload; // POST of new and updated rows
    PayrollUploadResult deletion; // DELETE of removed UIDs
    bool uploadsOk() const { return upload.ok && deletion.ok; }
    // "" when both uploads went through, else what went wrong, for the user.
    QString uploadProblem() const;
};

// Generates the month's payroll rows of `ChamCongCNThang` from the time
// sheets, writes them in one transaction and then uploads the changes.
// `project` empty or "Tất cả": every project of the month, with deletions
// over the whole month; `perProjectOnly`: only that project's rows are read
// and removed (the batch run). Read, plan and write failures throw (nothing
// written, nothing sent); upload failures are logged and reported in the result.
QCoro::Task<PayrollRunResult> runPayrollGeneration(
    QString monthKey, QString project, bool perProjectOnly = false);

// POST /chamcongcnthangsua with the rows as upload objects, fresh client-token headers.
QCoro::Task<PayrollUploadResult> syncPayrollRowsWithServer(
    const vx::RunningWrite &, QList<vx::data::ColumnMap> rows);
// DELETE /chamcongcnthangxoa {"uids": [...]}.
QCoro::Task<PayrollUploadResult> syncDeletedPayrollRowsWithServer(
    const vx::RunningWrite &, QStringList uids);

} // namespace vx::payroll
