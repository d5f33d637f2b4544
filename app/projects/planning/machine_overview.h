#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace vx::machines {

// Per-department counts of the machine reports of a date range.
struct MachineSummaryRow {
    QString boPhan;
    qint64 totalReports = 0;
    qint64 issueCount = 0;
    qint64 unresolvedCount = 0;
};

// The task-report topic of machine reports and the "done well" mark.
QString machineTopic();
QString doneMark();

// "N/A" without issues, else the share of solved issues with one decimal
// (halves away from zero) and "%".
QString resolutionRate(qint64 issues, qint64 unresolved);

// Row background for a result mark (exact comparison).
QColor machineStatusColor(const QString &ketQua);

// The two reads of the overview over taskhistory, both ends of the range
// included (calendar days only). Failures are thrown.
QCoro::Task<QList<MachineSummaryRow>> loadMachineSummary(QDate start, QDate end);
QCoro::Task<QList<QVariantMap>> loadMachineReports(QDate start, QDate end);

} // namespace vx::machines
