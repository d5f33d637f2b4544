#pragma once

// The work-report screen's spreadsheet summary: the reports of a chosen
// period, from the list the screen has already loaded, as one workbook of
// summaries per day, week, month and employee plus the detail rows, handed
// to the share sheet.

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "data/models/reports_models.h"

class QWidget;

namespace vx::planning {

using data::BaocaoModel;

// Grouping keys of a report's Ngay, taken from its local date and time.
// Day "2024-05-09", month "2024-05", and week "2024-W19": the whole days
// since 1 January of that year, divided by 7 and rounded up, so 1 January
// alone is W0, 2 to 8 January W1, 9 to 15 January W2.
QString workReportDayKey(const data::DateTime &ngay);
QString workReportWeekKey(const data::DateTime &ngay);
QString workReportMonthKey(const data::DateTime &ngay);
// "2024-05-09 00:00:00.000", three more digits with microseconds, "Z" for UTC.
QString workReportDateText(const data::DateTime &ngay);

// The work reports (group "Báo cáo") whose local day lies from `start` to
// `end`, both included, in the list's order. Plans and other groups never
// count; an end before the start selects nothing.
QList<BaocaoModel> workReportsOfPeriod(const QList<BaocaoModel> &reports, QDate start, QDate end);

// "BaoCaoCongViec_<start>_<end>_<yyyyMMdd_HHmmss>.xlsx", days as yyyy-MM-dd,
// `now` in local time.
QString workReportFileName(QDate start, QDate end, const QDateTime &now);

// Writes the workbook of these reports (already those of the period) to
// `path`: an empty "Sheet1", then "Tổng hợp ngày", "Tổng hợp tuần",
// "Tổng hợp tháng", "Chi tiết báo cáo" and "Tổng hợp theo NV". Throws
// vx::Error when the file cannot be written.
void writeWorkReportWorkbook(const QList<BaocaoModel> &reports, const QString &path);

// The generation for a chosen period: the spinner, the selection, the
// workbook in the private export folder and its share. Messages go to the
// bar of `context`'s navigator while `context` exists.
QCoro::Task<> generateWorkReport(
    QWidget *context, QList<BaocaoModel> reports, QDate start, QDate end);

// The "Tổng\nhợp" flow: the range dialog, then the workbook and its share.
// reports: the screen's loaded list, in its order.
QCoro::Task<> showWorkReportExport(QWidget *context, QList<BaocaoModel> reports);

} // namespace vx::planning
