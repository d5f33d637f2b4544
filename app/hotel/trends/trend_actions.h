#pragma once

// The import and export actions of the demand-trend screen: the two
// dialogs, the CSV text of the overall results and the CSV import. The
// imports end by starting a normal run over the local tables; nothing they
// read enters it.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include "hotel/trends/trend_run.h"

class HSXuHuongScreen;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel::trends {

// The export table: a header and one row per record, eight columns, the
// quantities with one decimal ("0" when absent); fields separated by ","
// and rows by CR LF, none after the last. A field holding a comma, a double
// quote, CR or LF is quoted with its quotes doubled.
QString trendCsvText(const QList<ProductTrendResult> &records);

// The rows of a CSV text split at CR LF outside double-quoted fields; an
// empty text has none, and a final line end starts no row of its own.
qsizetype csvRowCount(const QString &text);

// The bytes as UTF-8 text; vx::FormatError when they are not valid UTF-8.
QString strictUtf8Text(const QByteArray &bytes);

// "Nhập dữ liệu": CSV, API or sample data. Each entry closes the dialog
// and then starts its action.
vx::ui::BarrierDialog *showImportDialog(HSXuHuongScreen *screen);
// "Kết nối API": two fields that are neither kept nor sent.
vx::ui::BarrierDialog *showApiImportDialog(HSXuHuongScreen *screen);
// "Xuất dữ liệu": CSV, PDF report or share.
vx::ui::BarrierDialog *showExportDialog(HSXuHuongScreen *screen);

// Picks a .csv file, reads it as strict UTF-8, reports its rows and
// starts a run; a cancel does nothing, a failure shows red and starts none.
QCoro::Task<> importFromCSV(QPointer<HSXuHuongScreen> screen);
// Loading view, 2 s, the green notice, a run. No request is sent.
QCoro::Task<> fetchDataFromAPI(QPointer<HSXuHuongScreen> screen);
// Loading view, 2 s, the green notice, a run. No data is made.
QCoro::Task<> loadSampleData(QPointer<HSXuHuongScreen> screen);
// Writes the CSV of the overall results into a new file of the export
// folder and hands it to the share sheet; the share finishes even when the
// screen closes meanwhile.
QCoro::Task<> exportToCSV(QPointer<HSXuHuongScreen> screen);
// 1 s, then the green notice; nothing is made or shared.
QCoro::Task<> exportToPDF(QPointer<HSXuHuongScreen> screen);
QCoro::Task<> shareResults(QPointer<HSXuHuongScreen> screen);

} // namespace vx::hotel::trends
