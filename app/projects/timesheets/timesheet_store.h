#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "projects/timesheets/timesheet_record.h"

// The time sheets' reads of the local tables and their downloads.
namespace vx::timesheets {

// The setting naming the staff account whose projects and time sheets
// ProjectWorkerAdmin shows.
inline constexpr auto AdminAccountSetting = "timesheet_admin_account";
// Its value; empty when it is not configured.
QString adminSourceAccount();

// "/projectgs/" and the encoded account. An empty account is refused (it
// would ask for another path); throws vx::Error then.
QByteArray accountPath(const char *prefix, const QString &account);

// The project codes of the account's list: the texts of the reply's
// elements, in order. Nothing changes on a status other than 200 (an
// empty list); a failed request or a body that is no JSON array throws.
QCoro::Task<QStringList> fetchProjectList(QString account);

// Downloads the account's time-sheet rows from `prefix` + account
// ("/chamcongcn/" or "/chamcongqldv/") and replaces chamcongcn with them
// in one transaction; gives the number of rows. Throws on a status other
// than 200, a body that is no JSON array, an element that does not read and
// a database failure, and the table keeps its old rows then.
QCoro::Task<int> downloadTimesheets(const char *prefix, QString account);

// The distinct BoPhan of chamcongcn, ascending.
QCoro::Task<QStringList> localProjects();
// The distinct months ("yyyy-MM") of chamcongcn, newest first.
QCoro::Task<QStringList> localMonths();

enum class MonthOrder { ByNgay, ByMaNVThenNgay };
QCoro::Task<QList<QVariantMap>> monthRows(QString department, QString month, MonthOrder order);
// Rows of the given days ("yyyy-MM-dd"), by MaNV then newest day first.
QCoro::Task<QList<QVariantMap>> recentRows(QString department, QStringList dates);
// Rows of the month, by MaNV then newest day first.
QCoro::Task<QList<QVariantMap>> wholeMonthRowsNewestFirst(QString department, QString month);

// The rows of many projects in one read, grouped by project: each project's
// rows are those and in the order recentRows gives for it, or
// wholeMonthRowsNewestFirst when `dates` is empty. A project without rows
// has no entry.
QCoro::Task<QHash<QString, QList<QVariantMap>>> projectsRows(
    QStringList departments, QStringList dates, QString month);
// The same rows as records, each as workingRecordFromRow(row, its project,
// username, "", loadTime) makes it, read without a map per row.
QCoro::Task<QHash<QString, QList<WorkingRecord>>> projectsRecords(QStringList departments, QStringList dates,
    QString month, QString username, QString loadTime);

// One name per requested code, in the request's order; "???" for a code
// without a staffbio row (the last row read wins among several).
QCoro::Task<QList<QPair<QString, QString>>> staffNames(QStringList codes);
// The names of many codes in one read, as code -> name; a code without a
// staffbio row has no entry. staffNameOf gives a code's name from it as
// staffNames does, "???" included.
QCoro::Task<QHash<QString, QString>> staffNamesByCode(QStringList codes);
QString staffNameOf(const QHash<QString, QString> &found, const QString &code);

// A row as a text record with the defaults of the daily screens: `code` is
// the day code of a row without one ("Ro", or "" in AllProjectsView).
WorkingRecord workingRecordFromRow(const QVariantMap &row, const QString &project,
    const QString &username, const QString &code, const QString &loadTime);
// ProjectWorker2's editable copy: the row's own values.
WorkingRecord rawRecordFromRow(const QVariantMap &row);

} // namespace vx::timesheets
