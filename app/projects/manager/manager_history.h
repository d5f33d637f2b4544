#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <chrono>
#include <functional>

#include "data/models/reports_models.h"
#include "data/models/timesheet_models.h"
#include "data/tables/table_rows.h"

// The manager's history download: eight tables refreshed from the backend
// one after the other. Every step converts everything it received before it
// touches its table and replaces the table in one transaction, so a step that
// fails leaves its table as it was.
namespace vx::manager {

inline constexpr auto TaskHistoryPath = "/historybaocao2/";
inline constexpr auto PositionHistoryPath = "/historyvitri/";
inline constexpr auto UniformOrdersPath = "/dongphucql/";
inline constexpr auto UniformLinesPath = "/dongphuclist";
inline constexpr auto InteractionHistoryPath = "/historytuongtac/";
inline constexpr auto TimesheetHistoryPath = "/chamcongqldv/";
inline constexpr auto OrdersPath = "/orderdon/";
inline constexpr auto OrderLinesPath = "/orderchitiet/";

// The time-sheet answer may be large and slow: its whole request is bounded.
inline constexpr std::chrono::milliseconds TimesheetTimeout { 230000 };
// Conversion of the time sheets stops at the failure after this many.
inline constexpr int TimesheetErrorLimit = 10;

// A JSON array body as a list; FormatError when it is not one.
QVariantList decodeHistoryArray(const QByteArray &body, const QString &what);

// Step 1's rows: an element whose Ngay is present and not a "yyyy-MM-dd"
// text is skipped; a missing Ngay becomes `now`; missing texts become "".
// A bad element is logged and skipped.
QList<data::TaskHistoryModel> taskHistoryRows(const QVariantList &elements, const QDateTime &now);
// The same, read straight from the reply into the rows of table taskhistory;
// FormatError when the body is not a JSON list. `elements`, when given,
// hears how many elements the list held (skipped ones included).
data::TableRows taskHistoryTableRows(
    const QByteArray &body, const QDateTime &now, qsizetype *elements = nullptr);

struct TimesheetRows {
    QList<data::ChamCongCNModel> rows;
    int failed = 0;
    bool stopped = false; // ended at the failure after TimesheetErrorLimit
};
TimesheetRows timesheetRows(const QVariantList &elements);
// The same, read straight from the reply into the rows of table chamcongcn;
// FormatError when the body is not a JSON list.
struct TimesheetTable {
    data::TableRows rows;
    qsizetype total = 0; // elements read, bad ones included
    int failed = 0;
    bool stopped = false;
};
TimesheetTable timesheetTableRows(const QByteArray &body);

struct HistoryOptions {
    QString baseUrl;
    QString username; // lower case
    std::chrono::milliseconds timesheetTimeout = TimesheetTimeout;
    // Called before each request with the step's status line.
    std::function<void(const QString &)> status;
};

// The eight steps; gives whether the run reached its end. Only step 1 fails
// the run (a refused request throws HttpError "Exception: Failed to load task
// history: <status>"); the other steps log their failures and the run goes
// on, except a time-sheet answer of 200 that holds no usable time sheet: it
// ends the run there (false), before the order steps, the stamp and the
// success message.
QCoro::Task<bool> downloadHistory(HistoryOptions options);

} // namespace vx::manager
