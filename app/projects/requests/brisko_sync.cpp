#include "projects/requests/brisko_sync.h"

#include <QLoggingCategory>

#include "core/clock.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "platform/preferences.h"
#include "projects/requests/requests_log.h"
#include "user_state.h"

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
    throw Error(QStringLiteral("Failed to load %1 data: %2, Body: %3")
                    .arg(QString::fromLatin1(what))
                    .arg(reply.status)
                    .arg(reply.text()));
}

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
    return v.metaType().id() == QMetaType::QVariantMap;
}

// A date that does not read is left out of the record; the console names it.
void logUnreadDate(const QVariantMap &object, const char *key, bool read, const char *line)
{
    const QVariant v = object.value(QString::fromLatin1(key));
    if (read || data::value::isNull(v))
        return;
    const QString text = data::value::textForm(v);
    if (!text.isEmpty())
        qCWarning(lcRequests).noquote() << QString::fromLatin1(line) + text;
}

void logUnreadDates(const QVariantMap &object, const BriskoCongViecModel &job)
{
    logUnreadDate(object, "Ngay", job.ngay.has_value(), "Error parsing date ");
}

void logUnreadDates(const QVariantMap &object, const BriskoYeuCauModel &request)
{
    logUnreadDate(object, "NgayBatDau", request.ngayBatDau.has_value(), "Error parsing start date ");
    logUnreadDate(object, "NgayKetThuc", request.ngayKetThuc.has_value(), "Error parsing end date ");
}

template <class M> M readLogged(const QVariantMap &object)
{
    M record = M::fromMap(object);
    logUnreadDates(object, record);
    return record;
}

// Jobs and requests: every element read on its own; one that fails is
// logged and left out.
template <class M> QList<data::ColumnMap> readLeniently(const QVariant &decoded, const char *what)
{
    QList<data::ColumnMap> rows;
    auto readOne = [&](const QVariant &element, int index) {
        try {
            if (!isObject(element))
                throw FormatError(QStringLiteral("not a JSON object: %1")
                                      .arg(data::value::textForm(element).left(60)));
            rows.append(readLogged<M>(element.toMap()).toMap());
        } catch (...) {
            qCWarning(lcRequests).noquote() << QStringLiteral("Error processing %1 record %2: %3")
                                                   .arg(QString::fromLatin1(what))
                                                   .arg(index)
                                                   .arg(describeError(std::current_exception()));
        }
    };
    if (data::value::isNull(decoded))
        return rows;
    if (decoded.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = decoded.toList();
        rows.reserve(list.size());
        for (int i = 0; i < list.size(); ++i)
            readOne(list[i], i);
    } else {
        readOne(decoded, 0);
    }
    return rows;
}

template <class M>
QCoro::Task<int> syncTable(const char *path, const char *what, QString table, QString username)
{
    const http::Response reply = co_await fetch(path, username);
    if (reply.status != 200)
        failStatus(what, reply);
    // Decoded and converted in full before the table is touched: a body that
    // is not JSON leaves the old rows.
    const QVariant decoded = json::decode(reply.body);
    const QList<data::ColumnMap> rows = readLeniently<M>(decoded, what);
    auto &db = data::DBHelper::instance();
    co_await db.replaceTable(table, rows);
    qCInfo(lcRequests).noquote()
        << QStringLiteral("Replaced %1 table with %2 rows").arg(table).arg(rows.size());
    const QList<QVariantMap> counted
        = co_await db.rawQuery(QStringLiteral("SELECT COUNT(*) AS count FROM ") + table);
    const qint64 count
        = counted.isEmpty() ? 0 : counted.first().value(QStringLiteral("count")).toLongLong();
    if (count != rows.size())
        qCWarning(lcRequests).noquote() << QStringLiteral("%1 holds %2 rows after inserting %3")
                                               .arg(table)
                                               .arg(count)
                                               .arg(rows.size());
    co_return int(rows.size());
}

} // namespace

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

QList<BriskoTaiKhoanModel> readAccounts(const QVariantList &elements)
{
    QList<BriskoTaiKhoanModel> accounts;
    accounts.reserve(elements.size());
    for (int i = 0; i < elements.size(); ++i) {
        if (!isObject(elements[i]))
            throw FormatError(QStringLiteral("Account %1 is not a JSON object").arg(i));
        const QVariantMap object = elements[i].toMap();
        BriskoTaiKhoanModel account;
        for (const AccountKey &key : AccountKeys) {
            const QVariant v = object.value(QString::fromLatin1(key.replyKey));
            if (data::value::isNull(v))
                account.*key.member = QString();
            else if (data::value::isText(v))
                account.*key.member = v.toString();
            else
                throw FormatError(
                    QStringLiteral("Account %1: \"%2\" is not text (%3)")
                        .arg(i)
                        .arg(QString::fromLatin1(key.replyKey), data::value::textForm(v)));
        }
        accounts.append(account);
    }
    return accounts;
}

QCoro::Task<QString> syncAccounts(QString username)
{
    const http::Response reply = co_await fetch(AccountsPath, username);
    if (reply.status != 200)
        failStatus("user", reply);
    const QVariant decoded = json::decode(reply.body);
    if (data::value::isNull(decoded))
        throw Error(QStringLiteral("Invalid user. No data returned from server."));

    QVariantList elements;
    QVariantMap own;
    if (decoded.metaType().id() == QMetaType::QVariantList) {
        elements = decoded.toList();
        bool found = false;
        for (const QVariant &element : std::as_const(elements)) {
            const QVariant name = element.toMap().value(QStringLiteral("Username"));
            if (isObject(element) && data::value::isText(name) && name.toString() == username) {
                own = element.toMap();
                found = true;
                break;
            }
        }
        if (!found)
            throw Error(QStringLiteral("User not found in the returned list"));
    } else {
        elements = { decoded };
        own = decoded.toMap();
    }

    const QVariant roleValue = own.value(QStringLiteral("PhanLoai"));
    QString role = QStringLiteral("Unknown");
    if (data::value::isText(roleValue))
        role = roleValue.toString();
    else if (!data::value::isNull(roleValue))
        throw FormatError(
            QStringLiteral("\"PhanLoai\" is not text (%1)").arg(data::value::textForm(roleValue)));

    // Everything is converted before the table or the role is written.
    const QList<BriskoTaiKhoanModel> accounts = readAccounts(elements);
    auto &db = data::DBHelper::instance();
    co_await db.replaceTable(TaiKhoanTable, data::DBHelper::rowsOf(accounts));
    prefs::setString(QString::fromLatin1(UserRoleKey), role);
    const qint64 count = co_await db.getBriskoTaiKhoanCount();
    qCInfo(lcRequests).noquote()
        << QStringLiteral("Saved %1 accounts, role %2").arg(count).arg(role);
    co_return role;
}

QCoro::Task<int> syncJobs(QString username)
{
    return syncTable<BriskoCongViecModel>(JobsPath, "CongViec", CongViecTable, std::move(username));
}

QCoro::Task<int> syncRequests(QString username)
{
    return syncTable<BriskoYeuCauModel>(RequestsPath, "YeuCau", YeuCauTable, std::move(username));
}

QCoro::Task<> executeSyncStep(int index, QString username, QString *role)
{
    if (username.isEmpty())
        throw Error(QStringLiteral("Username for sync not available"));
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
        qCWarning(lcRequests).noquote() << QStringLiteral("ERROR in sync step %1: %2")
                                               .arg(index + 1)
                                               .arg(describeError(std::current_exception()));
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
    if (storedCurrentUser() == kept)
        return;
    qCWarning(lcRequests) << "current_user changed during the download; restoring it";
    prefs::setString(QString::fromLatin1(pref::CurrentUser), kept);
}

QString storedRole()
{
    return prefs::store().getString(QString::fromLatin1(UserRoleKey)).value_or(QString());
}

void writeLastSyncTime()
{
    prefs::setString(QString::fromLatin1(LastSyncTimeKey),
        localIsoTimestamp(Clock::current().microsecondsSinceEpoch()));
}

} // namespace vx::requests
