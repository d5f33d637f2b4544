#pragma once

// The download of the cleaning work-request area: the service's accounts
// with the user's own account role, the jobs and the requests, each replacing
// one local table. Every step reads and converts the whole reply before it
// touches its table, so a reply that fails leaves the table as it was.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

#include "data/models/requests_models.h"

namespace vx::requests {

// Preference keys of the area. The role and the time of the last download
// live under keys of their own: attendance keeps its role in "user_role"
// and the time sheets resync by "last_sync_time".
inline constexpr auto UserRoleKey = "brisko_user_role";
inline constexpr auto LastSyncTimeKey = "brisko_last_sync_time";

inline constexpr auto AccountsPath = "/cleanrole/";
inline constexpr auto JobsPath = "/cleancongviec/";
inline constexpr auto RequestsPath = "/cleanyeucau/";

// The dashboard a role opens.
enum class DashboardKind { None, Admin, Customer, Worker };
// Tests the lower-cased role for "admin", then the acceptance words, then the
// technical words; the first match wins.
DashboardKind dashboardForRole(const QString &role);

// The accounts of a reply, every value a text (absent and null read as empty
// text); a value of another kind, or an element that is not an object,
// throws vx::FormatError.
QList<BriskoTaiKhoanModel> readAccounts(const QVariantList &elements);

// Step 1: the accounts and the user's role ("Unknown" when the account has
// none). Writes `Brisko_TaiKhoan` and the role key; returns the role.
QCoro::Task<QString> syncAccounts(QString username);
// Steps 2 and 3: an element that cannot be read is logged and skipped; null
// empties the table. Return the number of rows written.
QCoro::Task<int> syncJobs(QString username);
QCoro::Task<int> syncRequests(QString username);

// One step by index (0 accounts, 1 jobs, 2 requests), with the guard of
// `current_user` around it; an empty user name fails at once. The role of
// step 1 is handed to `role` when given.
QCoro::Task<> executeSyncStep(int index, QString username, QString *role = nullptr);

// `current_user` as stored now (empty text when none).
QString storedCurrentUser();
// Writes `kept` back under `current_user` when the stored text differs.
void restoreCurrentUser(const QString &kept);

// The stored role of the area, empty text when none.
QString storedRole();
void writeLastSyncTime();

} // namespace vx::requests
