#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "projects/payroll/summary_rules.h"

class QWidget;

namespace vx::payroll {

// The rule operations a summary screen hands to its exports, bound to its
// own month, rows and range.
struct AttendanceReportOps {
    std::function<SummaryMap(const QString &maNV)> summary;
    std::function<QString(const QString &maNV, int day, const QString &column)> cell;
    std::function<QList<int>()> days;
    std::function<QStringList(const QString &column)> workers;

    // The operations of one rule set (which must outlive them).
    static AttendanceReportOps of(const SummaryRules &rules);
};

// One of the nine report sections: the time-sheet column it shows and the
// summary keys of its period and month columns.
struct AttendanceSection {
    QString key;
    QString title;
    QString key12, key34, keyMonth;
};
const QList<AttendanceSection> &attendanceSections();

class ExportHelper {
public:
    // Writes the attendance report of one project and month, shares it and
    // gives the file; an empty list after a failure (red snack bar).
    static QCoro::Task<QStringList> exportToExcel(AttendanceReportOps ops, QWidget *context,
        QString project, QString month, QHash<QString, QString> staffNames);

    // The workbook itself: an empty "Sheet1", then "Báo cáo chấm công".
    // Throws vx::Error on a write failure.
    static void writeAttendanceWorkbook(const QString &path, const AttendanceReportOps &ops,
        const QString &project, const QString &month, const QHash<QString, QString> &staffNames);

    // "BaoCaoChamCong_<month>_<project>_<yyyyMMdd_HHmmss>.xlsx", blanks and
    // slashes of the project as "_".
    static QString excelFileName(
        const QString &project, const QString &month, const QDateTime &now);

    // The same report as an A3 landscape PDF, shared; the file, or an empty
    // list after a failure (red snack bar, no file when the font is missing).
    static QCoro::Task<QStringList> exportToPdf(AttendanceReportOps ops, QWidget *context,
        QString project, QString month, QHash<QString, QString> staffNames);

    // The document's bytes, and the same written to a path. Throws vx::Error
    // when the font cannot be read or the document not drawn or written.
    static QByteArray renderAttendancePdf(const AttendanceReportOps &ops, const QString &project,
        const QString &month, const QHash<QString, QString> &staffNames);
    static void writeAttendancePdf(const QString &path, const AttendanceReportOps &ops,
        const QString &project, const QString &month, const QHash<QString, QString> &staffNames);

    // "chamcong_<project>_<month>.pdf", blanks and slashes of the project as "_".
    static QString pdfFileName(const QString &project, const QString &month);

    // The TrueType font embedded in the PDF, read at every export.
    static inline QString pdfFontPath
        = QStringLiteral(":/assets/fonts/RobotoCondensed-Regular.ttf");
};

} // namespace vx::payroll
