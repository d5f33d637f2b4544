#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>

#include "core/http.h"
#include "data/tables/table_rows.h"

class QWidget;

namespace vx::payroll {

// The download-information figures of the payroll rows.
struct PayrollSyncStats {
    int monthRecords = 0;
    int uniqueProjects = 0;
    QString lastUpdate;
    int projectStaffCount = 0;
};

// The client-token headers of the writes that do not go through the
// authenticated client, made fresh for each request: Content-Type, Accept,
// Authorization and X-Timestamp.
QCoro::Task<vx::http::Headers> clientTokenHeaders();

// The text of "lastUpdate" while the table holds no change date.
QString noPayrollDataText();

// The answer of GET /chamcongcnthangfull as the rows to store: every element
// read by ChamCongCNThangModel straight from the body and written by its
// fields. Throws vx::FormatError (nothing converted) for a body that is not a
// JSON array of objects or for an element the record cannot read.
vx::data::TableRows convertPayrollRows(const QByteArray &body);

// Replaces ChamCongCNThang by the rows in one transaction: on any failure
// the table keeps its old rows. Throws what the database throws.
QCoro::Task<> storePayrollRows(vx::data::TableRows rows);

// The reply's rows stored as above; the reply is let go once its rows are
// read, so a large list is not held twice while it is written. Gives the
// number of rows stored.
QCoro::Task<int> storePayrollReply(QByteArray body);

// GET /chamcongcnthangfull, convert every element, replace ChamCongCNThang in one transaction.
// Throws on any failure; the table is then unchanged. Gives the number of rows stored.
QCoro::Task<int> downloadPayrollRows();

// The four figures for a month key ("yyyy-MM", or empty) and a project. Throws.
QCoro::Task<PayrollSyncStats> readPayrollSyncStats(QString month, QString project);

// The screen step: the confirmation unless silent, the download, the messages unless silent
// (snack bars on context). True when the table was replaced.
// `busy` (not silent only) hears true once the user confirmed and false on
// every way out; `afterReplace` runs after a successful replace, before the
// green message (its failures are logged, the download still succeeded).
QCoro::Task<bool> syncPayrollRows(QWidget *context, bool silent,
    std::function<void(bool)> busy = {}, std::function<QCoro::Task<>()> afterReplace = {});

} // namespace vx::payroll
