/*
 * Downloads the user's accounts, jobs and requests from the backend and replaces a local table
 * with each reply. executeSyncStep picks the step: accounts go through syncAccounts, jobs and
 * requests through syncTable. Each takes the table's lock, fetches, checks the status and reads
 * the whole reply before replaceTables runs, so a bad reply leaves the old rows in place. Jobs and
 * requests skip unreadable elements, while a single faulty account fails its step. The accounts
 * step also finds the user's role and stores it in the preferences.
 */
#include "projects/requests/brisko_sync.h"

#include <QLoggingCategory>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "projects/requests/requests_log.h"
#include "session/user_state.h"

namespace vx::requests {
namespace {

const QString TaiKhoanTable = QStringLiteral("Brisko_TaiKhoan");
const QString CongViecTable = QStringLiteral("Brisko_CongViec");
const QString YeuCauTable = QStringLiteral("Brisko_YeuCau");

QUrl addressFor(const char *path, const QString &username)
{
    const QString base = Settings::current().requireText(QString::fromLatin1(setting::BackendUrl));
    // The user name is one path segment, whatever characters it holds.
    return http::join(base, QByteArray(path) + http::encodeComponent(username));
}

// The status is not judged here; callers must check it before reading the body. `path` is a bare
// pointer that is used once the coroutine runs, so it has to point to a lasting string, while the
// user name is held by value.
QCoro::Task<http::Response> fetch(const char *path, QString username)
{
    const QUrl url = addressFor(path, username);
    qCInfo(lcRequests).noquote() << "Calling API:" << url.toString();
    http::Response reply = co_await http::get(url, {}, http::NoTimeout);
    qCInfo(lcRequests).noquote() << "Response status:" << reply.status;
    qCInfo(lcRequests).noquote() << "Response body:" << reply.text();
    co_return reply;
}

[[noreturn]] void failStatus(const char *what, const http::Response &reply)
{
    // The body is filled in last. Put in earlier, a "%2" inside it would be taken for a
    // placeholder by the next arg().
    throw Error(QStringLiteral("Failed to load %1 data: %2, Body: %3")
                    .arg(QString::fromLatin1(what))
                    .arg(reply.status)
                    .arg(reply.text()));
}

// Ties a reply key to the field it fills through a member pointer, so one loop can fill the whole
// account. The names may differ: "Username" goes to taiKhoan.
struct AccountKey {
    const char *replyKey;
    std::optional<QString> BriskoTaiKhoanModel::*member;
};

// Reply key and field, in the table's column order.
const AccountKey AccountKeys[] = {
    { "UID", &BriskoTaiKhoanModel::uid },
    { "Username", &BriskoTaiKhoanModel::taiKhoan },
    { "PhanLoai", &BriskoTaiKhoanModel::phanLoai },
    { "DinhVi", &BriskoTaiKhoanModel::dinhVi },
    { "LoaiDinhVi", &BriskoTaiKhoanModel::loaiDinhVi },
    { "SDT", &BriskoTaiKhoanModel::sdt },
    { "Email", &BriskoTaiKhoanModel::email },
    { "DiaDiem", &BriskoTaiKhoanModel::diaDiem },
    { "DiaChi", &BriskoTaiKhoanModel::diaChi },
    { "HinhAnh", &BriskoTaiKhoanModel::hinhAnh },
    { "TrangThai", &BriskoTaiKhoanModel::trangThai },
    { "Nhom", &BriskoTaiKhoanModel::nhom },
    { "Admin", &BriskoTaiKhoanModel::admin },
};

bool isObject(const QVariant &v)
{
    // Numbers, texts, lists and null all fail this test; only a decoded JSON object passes.
    return v.metaType().id() == QMetaType::QVariantMap;
}

// A date that does not read is left out of the record; the console names it.
void logUnreadDate(const QVariant &v, bool read, const char *line)
{
    // A missing or null date is no fault and stays silent, and so does one whose text is empty.
    if (read || data::value::isNull(v))
        return;
    const QString text = data::value::textForm(v);
    if (!text.isEmpty())
        qCWarning(lcRequests).noquote() << QString::fromLatin1(line) + text;
}

template <class Value> void logUnreadDates(const Value &value, const BriskoCongViecModel &job)
{
    // The overload is chosen by the record type in readLeniently. `value` looks up the raw reply
    // value by key, because the record no longer holds a date that failed to read.
    logUnreadDate(value(QStringLiteral("Ngay")), job.ngay.has_value(), "Error parsing date ");
}

template <class Value> void logUnreadDates(const Value &value, const BriskoYeuCauModel &request)
{
    logUnreadDate(value(QStringLiteral("NgayBatDau")), request.ngayBatDau.has_value(),
        "Error parsing start date ");
    logUnreadDate(value(QStringLiteral("NgayKetThuc")), request.ngayKetThuc.has_value(),
        "Error parsing end date ");
}

void logUnreadElement(const char *what, qsizetype index, const QString &error)
{
    qCWarning(lcRequests).noquote() << QStringLiteral("Error processing %1 record %2: %3")
                                           .arg(QString::fromLatin1(what))
                                           .arg(index)
                                           .arg(error);
}

// Jobs and requests: a list, one object that carries the record's key, or
// null (none); any other reply fails the step before the table is touched.
// Every element is read on its own; one that fails is logged and left out,
// and a list of which nothing reads fails the step too.
template <class M>
data::TableRows readLeniently(
    const QByteArray &body, const QString &table, const char *what, const QString &keyField)
{
    // The columns, the keys to read and the records all come from the same model M, so they fit
    // one another.
    data::ReplyForms forms;
    forms.objectKeys = QStringList { keyField };
    forms.nullIsNone = true;
    const QByteArray list = data::listReply(body, forms);
    data::TableRows rows(table, data::columnNames<M>());
    const data::RecordPlan<M> plan;
    qsizetype elements = 0;
    data::json::readObjectsSkipping(
        list, plan.keys,
        [&](qsizetype i, const data::json::ObjectView &object) {
            // Counted before the reading, and in the other handler as well, so the total includes
            // the elements that fail.
            ++elements;
            try {
                const M record = plan.read(object);
                logUnreadDates([&object](const QString &key) { return object.value(key); }, record);
                rows.addRecord(record);
            } catch (...) {
                // Swallowed on purpose: one bad element costs only its own row, and the loop goes
                // on.
                logUnreadElement(what, i, describeError(std::current_exception()));
            }
        },
        [what, &elements](qsizetype i) {
            ++elements;
            logUnreadElement(what, i, QStringLiteral("not a JSON object"));
        });
    // Of three elements where one is not an object and one fails to read, one row remains and the
    // step goes on; with no row left it fails.
    data::requireUsableElement(elements, rows.rowCount());
    return rows;
}

// The path shared by jobs and requests. Returns the number of rows read from the reply, not the
// count found in the table afterwards.
template <class M>
QCoro::Task<int> syncTable(
    const char *path, const char *what, QString table, QString keyField, QString username)
{
    // Held until the coroutine ends, across the download, the replacement and the count, so
    // another sync that asks for this table's lock cannot slip in between.
    const data::TableLock lock = co_await data::lockTable(table);
    const http::Response reply = co_await fetch(path, username);
    // Any other status fails the step, even another success code such as 204.
    if (reply.status != 200)
        failStatus(what, reply);
    // Read and converted in full before the table is touched: a reply of
    // another shape leaves the old rows.
    std::vector<data::TableRows> tables;
    tables.push_back(readLeniently<M>(reply.body, table, what, keyField));
    // Read now, because the vector is moved away below.
    const qsizetype rows = tables.front().rowCount();
    auto &db = data::DBHelper::instance();
    co_await data::replaceTables(std::move(tables));
    qCInfo(lcRequests).noquote()
        << QStringLiteral("Replaced %1 table with %2 rows").arg(table).arg(rows);
    // A table name cannot be bound as an SQL parameter, so it is joined in; the callers pass
    // constants of this file.
    const QList<QVariantMap> counted
        = co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) AS count FROM ") + table);
    const qint64 count
        = counted.isEmpty() ? 0 : counted.first().value(QStringLiteral("count")).toLongLong();
    // A difference is only logged: the replacement is already done, and the step still succeeds.
    if (count != rows)
        qCWarning(lcRequests).noquote() << QStringLiteral("%1 holds %2 rows after inserting %3")
                                               .arg(table)
                                               .arg(count)
                                               .arg(rows);
    co_return int(rows);
}

} // namespace

// The first match wins, so a role that contains both "admin" and "kỹ thuật" gets the admin
// dashboard. Words are found anywhere in the lower-cased role, with or without accents as listed.
// A role without any of them, such as the "Unknown" that syncAccounts stores, gives None.
DashboardKind dashboardForRole(const QString &role)
{
    const QString lower = role.toLower();
    auto has = [&lower](const char *word) { return lower.contains(QString::fromUtf8(word)); };
    if (has("admin"))
        return DashboardKind::Admin;
    if (has("nghiem thu") || has("nghiệm thu") || has("nghiệm"))
        return DashboardKind::Customer;
    if (has("ky thuat") || has("kỹ thuật") || has("thuật"))
        return DashboardKind::Worker;
    return DashboardKind::None;
}

namespace {

// One account from its values in AccountKeys order; FormatError for a value
// that is neither text nor null.
template <class Value> BriskoTaiKhoanModel readAccount(qsizetype index, const Value &value)
{
    // `value` takes a position in AccountKeys, which lets one caller look up by key name and
    // another by slot number. A null becomes an empty string, so every listed field holds a value
    // afterwards.
    BriskoTaiKhoanModel account;
    for (size_t k = 0; k < std::size(AccountKeys); ++k) {
        const AccountKey &key = AccountKeys[k];
        const QVariant v = value(k);
        if (data::value::isNull(v))
            account.*key.member = QString();
        else if (data::value::isText(v))
            account.*key.member = v.toString();
        else
            throw FormatError(QStringLiteral("Account %1: \"%2\" is not text (%3)")
                                  .arg(index)
                                  .arg(QString::fromLatin1(key.replyKey), data::value::textForm(v)));
    }
    return account;
}

} // namespace

// Stops at the first faulty element, so the result is either the whole list or an exception.
// Positions in the messages start at 0.
QList<BriskoTaiKhoanModel> readAccounts(const QVariantList &elements)
{
    QList<BriskoTaiKhoanModel> accounts;
    accounts.reserve(elements.size());
    for (int i = 0; i < elements.size(); ++i) {
        if (!isObject(elements[i]))
            throw FormatError(QStringLiteral("Account %1 is not a JSON object").arg(i));
        const QVariantMap object = elements[i].toMap();
        accounts.append(readAccount(i, [&object](size_t k) {
            return object.value(QString::fromLatin1(AccountKeys[k].replyKey));
        }));
    }
    return accounts;
}

// Returns the role of the user's own account. The reply must contain that account, and every
// element must be readable, or neither the table nor the stored role changes.
QCoro::Task<QString> syncAccounts(QString username)
{
    const data::TableLock lock = co_await data::lockTable(TaiKhoanTable);
    const http::Response reply = co_await fetch(AccountsPath, username);
    if (reply.status != 200)
        failStatus("user", reply);
    // Tested first, so that a null reply is reported as an invalid user. A body that opens a list
    // is not decoded for this test.
    if (!data::json::opensList(reply.body) && data::value::isNull(json::decode(reply.body)))
        throw Error(QStringLiteral("Invalid user. No data returned from server."));
    // One object counts only as the user's own account.
    data::ReplyForms forms;
    forms.objectKeys = QStringList { QStringLiteral("Username") };
    forms.objectAccepted = [&username](const QVariantMap &object) {
        const QVariant name = object.value(QStringLiteral("Username"));
        // An exact comparison: a user name in another case is not the same account.
        return data::value::isText(name) && name.toString() == username;
    };
    const bool single = !data::json::opensList(reply.body);
    const QByteArray list = data::listReply(reply.body, forms);

    // Everything is read before the table or the role is written; the
    // faults are told in the order the checks make them: the own account,
    // its role, then the others.
    data::TableRows rows(TaiKhoanTable, data::columnNames<BriskoTaiKhoanModel>());
    // The keys go in following AccountKeys, because readAccount's positions are used below
    // directly as slot numbers.
    data::json::KeyPlan plan;
    for (const AccountKey &key : AccountKeys)
        plan.add(QString::fromLatin1(key.replyKey));
    const int nameSlot = plan.slotOf(QStringLiteral("Username"));
    const int roleSlot = plan.slotOf(QStringLiteral("PhanLoai"));
    // A single object has already passed the user name check above, so it needs no search.
    bool found = single;
    QVariant roleValue;
    // Kept instead of thrown at once, because a missing own account or a bad role is to be
    // reported first.
    std::optional<FormatError> firstFault;
    data::json::readObjectsSkipping(
        list, plan,
        [&](qsizetype i, const data::json::ObjectView &object) {
            const QVariant name = object.value(nameSlot);
            // The first account with the user's name decides the role; a later duplicate does not
            // change it.
            if (!found && data::value::isText(name) && name.toString() == username) {
                found = true;
                roleValue = object.value(roleSlot);
            } else if (single) {
                roleValue = object.value(roleSlot);
            }
            // After a fault no more rows are built, since they would not be stored, but the search
            // for the own account goes on through the remaining elements.
            if (firstFault)
                return;
            try {
                rows.addRecord(readAccount(i, [&object](size_t k) { return object.value(int(k)); }));
            } catch (const FormatError &e) {
                firstFault = e;
            }
        },
        [&](qsizetype i) {
            if (!firstFault)
                firstFault = FormatError(QStringLiteral("Account %1 is not a JSON object").arg(i));
        });
    if (!found)
        throw Error(QStringLiteral("User not found in the returned list"));

    // Kept when the account has no "PhanLoai" or a null one. Any other value that is not text,
    // such as a number, fails the step.
    QString role = QStringLiteral("Unknown");
    if (data::value::isText(roleValue))
        role = roleValue.toString();
    else if (!data::value::isNull(roleValue))
        throw FormatError(
            QStringLiteral("\"PhanLoai\" is not text (%1)").arg(data::value::textForm(roleValue)));
    if (firstFault)
        throw *firstFault;

    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
    // Written only after the table was replaced, so a failed replacement keeps the earlier role as
    // well.
    prefs::setString(QString::fromLatin1(UserRoleKey), role);
    auto &db = data::DBHelper::instance();
    const qint64 count = co_await db.getBriskoTaiKhoanCount();
    qCInfo(lcRequests).noquote()
        << QStringLiteral("Saved %1 accounts, role %2").arg(count).arg(role);
    co_return role;
}

// Not a coroutine itself: it passes on syncTable's task, which owns the moved user name.
QCoro::Task<int> syncJobs(QString username)
{
    return syncTable<BriskoCongViecModel>(
        JobsPath, "CongViec", CongViecTable, QStringLiteral("LichLamViecID"), std::move(username));
}

QCoro::Task<int> syncRequests(QString username)
{
    return syncTable<BriskoYeuCauModel>(
        RequestsPath, "YeuCau", YeuCauTable, QStringLiteral("GiaoViecID"), std::move(username));
}

// Index 0 syncs the accounts, 1 the jobs and every other value the requests. `role` may be null
// and is written only by step 0; it has to stay valid until the task ends.
QCoro::Task<> executeSyncStep(int index, QString username, QString *role)
{
    if (username.isEmpty())
        throw Error(QStringLiteral("Username for sync not available"));
    // Read before the download starts, as the value to compare with and put back at the end.
    const QString kept = storedCurrentUser();
    try {
        if (index == 0) {
            const QString found = co_await syncAccounts(username);
            if (role)
                *role = found;
        } else if (index == 1) {
            co_await syncJobs(username);
        } else {
            co_await syncRequests(username);
        }
    } catch (...) {
        // The log counts steps from 1, so index 0 appears as step 1.
        qCWarning(lcRequests).noquote() << QStringLiteral("ERROR in sync step %1: %2")
                                               .arg(index + 1)
                                               .arg(describeError(std::current_exception()));
        // Passed on after logging, so the caller learns of the failure too.
        throw;
    }
    restoreCurrentUser(kept);
}

QString storedCurrentUser()
{
    return prefs::store().getString(QString::fromLatin1(pref::CurrentUser)).value_or(QString());
}

void restoreCurrentUser(const QString &kept)
{
    // A missing entry reads as an empty string, so missing and empty count as equal and nothing is
    // written.
    if (storedCurrentUser() == kept)
        return;
    qCWarning(lcRequests) << "current_user changed during the download; restoring it";
    prefs::setString(QString::fromLatin1(pref::CurrentUser), kept);
}

QString storedRole()
{
    // Empty when no role has been stored.
    return prefs::store().getString(QString::fromLatin1(UserRoleKey)).value_or(QString());
}

// executeSyncStep does not call this, so a single step leaves the stored time as it was.
void writeLastSyncTime()
{
    prefs::setString(QString::fromLatin1(LastSyncTimeKey),
        localIsoTimestamp(Clock::current().microsecondsSinceEpoch()));
}

} // namespace vx::requests
