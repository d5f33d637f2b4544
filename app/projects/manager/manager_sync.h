#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <exception>

// The manager dashboard's downloads and reads. Every download converts all
// downloaded objects before its table is touched and replaces the table in
// one transaction, so a failure leaves the table as it was.
namespace vx::manager {

// Paths on the main backend (the user name follows those ending in "/").
inline constexpr auto MyRolePath = "/myrole/";
inline constexpr auto ProjectListPath = "/projectlist/";
inline constexpr auto StaffbioPath = "/staffbio";
inline constexpr auto StaffListPath = "/dscn/";

// base + path; a path ending in "/" is followed by the user name,
// percent-encoded as one path segment.
QUrl backendAddress(const QString &base, const char *path, const QString &username = {});
// The kind of a caught failure, for diagnostics.
const char *errorKind(const std::exception_ptr &error);

// The user's department code: the answer of /myrole/, trimmed. A status
// other than 200 throws HttpError "Exception: Failed to load user role: <status>".
QCoro::Task<QString> fetchUserRole(QString baseUrl, QString username);

// /projectlist/ into table projectlist; the number of projects read.
QCoro::Task<int> downloadProjectList(QString baseUrl, QString username);
// /staffbio into table staffbio; the number of profiles.
QCoro::Task<int> downloadStaffbio(QString baseUrl);
// /dscn/ into table stafflist; the number of workers.
QCoro::Task<int> downloadStaffList(QString baseUrl, QString username);

// The distinct report days of table taskhistory as "yyyy-MM-dd", newest
// first. A row whose day SQLite cannot read throws FormatError.
QCoro::Task<QStringList> loadReportDays();

} // namespace vx::manager
