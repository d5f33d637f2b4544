#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

#include "projects/payroll/summary_rules.h"

class QWidget;

namespace vx::payroll {

// The monthly summary figures of several projects in one sheet, one row per
// worker and project; the summary screen drives the loading project by project.
class ExportAllProjectsHelper final {
public:
    using SummaryOp = std::function<SummaryMap(const QString &maNV)>;
    using NamesOp = std::function<QHash<QString, QString>()>;
    using WorkersOp = std::function<QStringList()>;
    // Completes once the screen shows that project's rows and names.
    using LoadProjectOp = std::function<QCoro::Task<>(QString project)>;

    // Writes "TongHop_TatCaDuAn_<month>_<yyyyMMdd_HHmmss>.xlsx" into the
    // documents folder and shares it; a project that fails to load is
    // skipped, and with no row at all nothing is written (orange notice).
    static QCoro::Task<> exportAllProjectsToSingleSheet(SummaryOp summary, QWidget *context,
        NamesOp staffNames, WorkersOp workers, LoadProjectOp loadProject, QStringList projects,
        QString month);

    // The projects with time-sheet rows in the month, ascending. Throws on a
    // database failure.
    static QCoro::Task<QStringList> getAllProjectsWithData(QString month);

    // Spreadsheet column letters of a column counted from 1: 1 A, 26 Z, 27 AA.
    static QString getColumnLetter(int column);

    // The 25 column headers of the sheet.
    static const QStringList &headers();

    ExportAllProjectsHelper() = delete;
};

} // namespace vx::payroll
