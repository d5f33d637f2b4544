/*
 * Downloads one user's contract data in separately callable steps and keeps the results for the
 * page to show. _executeSyncStep picks the work by index: 0 goes to syncRole, the others go
 * through ContractTableSteps to _syncTableData, which fetches under a table lock and hands the
 * body to _saveTableData. Role and periods go to members and preferences, rows to the local
 * tables. The object can be deleted while a request is under way, so code after a wait reaches its
 * members only behind a QPointer check. Failures leave as exceptions.
 */
#include "contracts/hd_page.h"

#include <QPointer>
#include <vector>

#include "contracts/contracts_log.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/json_variant.h"
#include "core/prefs.h"
#include "core/settings.h"
#include "data/models/contract_costs_models.h"
#include "data/table_lock.h"
#include "data/models/contracts_models.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "session/user_state.h"

namespace vx::contracts {

// None means nothing is stored, and _loadUsername then asks the backend; any other result ends its
// search. {"username":"an"} gives an, while a JSON list such as [1] comes back as the whole stored
// text. An object without the entry gives an empty name rather than none.
std::optional<QString> usernameOfStoredSession(const std::optional<QString> &stored)
{
    if (!stored || stored->isEmpty())
        return std::nullopt;
    QVariant decoded;
    try {
        decoded = vx::json::decode(stored->toUtf8());
    } catch (...) {
        return *stored; // a plain name stored by another module
    }
    if (decoded.metaType().id() != QMetaType::QVariantMap)
        return *stored;
    const QVariantMap object = decoded.toMap();
    if (!object.contains(QStringLiteral("username")))
        return QString();
    const QVariant name = object.value(QStringLiteral("username"));
    if (!vx::data::value::isText(name))
        return *stored;
    return name.toString();
}

// Entry 0 is the role step and entries 1 to 8 follow ContractTableSteps, so a change of order
// there must be made here too.
QStringList syncStepLabels()
{
    return { QStringLiteral("Xác thực"), QStringLiteral("Hợp đồng"), QStringLiteral("Vật tư"),
        QStringLiteral("Định kỳ"), QStringLiteral("Lễ tết TC"), QStringLiteral("Phụ cấp"),
        QStringLiteral("Ngoại giao"), QStringLiteral("Máy móc"), QStringLiteral("Lương") };
}

} // namespace vx::contracts

namespace {

// A contract row is usable when it carries its uid; a lone object counts as a
// list of one only then.
template <class M> vx::data::TableRows readContractRows(const QByteArray &body, QString table)
{
    const QStringList key { QStringLiteral("uid") };
    vx::data::ReplyForms forms;
    forms.objectKeys = key;
    return vx::data::tableRowsFromReply<M>(body, std::move(table), key, forms);
}

// Ties a step to its address word, its local table and the reader for that table's model. The
// table name is also what contractStepOf searches by, so it must be unique in the list. The list
// must hold StepCount - 1 entries, because _executeSyncStep indexes it with the step index less
// one.
struct ContractTableStep {
    const char *pathWord;
    const char *table;
    vx::data::TableRows (*read)(const QByteArray &, QString);
};

// Steps 2 to 9, in step order.
const ContractTableStep ContractTableSteps[] = {
    { "hdhopdong", "LinkHopDong", &readContractRows<LinkHopDongModel> },
    { "hdvattu", "LinkVatTu", &readContractRows<LinkVatTuModel> },
    { "hddinhky", "LinkDinhKy", &readContractRows<LinkDinhKyModel> },
    { "hdletettc", "LinkLeTetTC", &readContractRows<LinkLeTetTCModel> },
    { "hdphucap", "LinkPhuCap", &readContractRows<LinkPhuCapModel> },
    { "hdngoaigiao", "LinkNgoaiGiao", &readContractRows<LinkNgoaiGiaoModel> },
    { "hdmaymoc", "LinkMayMoc", &readContractRows<LinkMayMocModel> },
    { "hdluong", "LinkLuong", &readContractRows<LinkLuongModel> },
};

const ContractTableStep *contractStepOf(const QString &table)
{
    for (const ContractTableStep &step : ContractTableSteps)
        if (table == QLatin1String(step.table))
            return &step;
    return nullptr;
}

// The path has to bring its own closing slash, because the name is appended directly: "/hdluong/"
// and the user an give "/hdluong/an".
QUrl contractAddress(const QByteArray &path, const QString &username)
{
    const QString base
        = vx::Settings::current().requireText(QString::fromLatin1(vx::setting::BackendUrl));
    // The user name is one path segment, whatever characters it holds.
    return vx::http::join(base, path + vx::http::encodeComponent(username));
}

QString contractBodyForLog(const QByteArray &body)
{
    const QString text = QString::fromUtf8(body);
    return text.size() > 1000 ? text.left(1000) + QStringLiteral("...") : text;
}

std::optional<QString> contractsStoredSession()
{
    return vx::prefs::store().getString(QString::fromLatin1(vx::pref::CurrentUser));
}

// The comparison is exact and case-sensitive, so "admin" is refused.
bool isContractRole(const QString &role)
{
    return role == QLatin1String("Admin") || role == QLatin1String("Manager")
        || role == QLatin1String("KinhDoanh");
}

// A null period becomes an empty text, so syncRole accepts a reply without periods but not one
// without a role.
QString contractPeriodOf(const QVariantMap &reply, const char *key)
{
    const QVariant v = reply.value(QString::fromLatin1(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

} // namespace

HDPageSync::HDPageSync(QObject *parent) : QObject(parent) { }

void HDPageSync::setUserError(bool on)
{
    // Without this test, clearing an already clear flag before each step would redraw the page for
    // nothing.
    if (m_userError == on)
        return;
    m_userError = on;
    Q_EMIT changed();
}

void HDPageSync::clearRecordCounts()
{
    m_recordCounts.clear();
    Q_EMIT changed();
}

void HDPageSync::setRecordCount(const QString &table, qint64 count)
{
    // A table already listed keeps its place and only its count changes, so a name appears at most
    // once.
    for (auto &entry : m_recordCounts)
        if (entry.first == table) {
            entry.second = count;
            Q_EMIT changed();
            return;
        }
    m_recordCounts.append({ table, count });
    Q_EMIT changed();
}

QCoro::Task<> HDPageSync::_executeSyncStep(int index, QString username)
{
    if (username.isEmpty())
        throw vx::Error(QStringLiteral("Username for sync not available"));
    if (index < 0 || index >= StepCount)
        throw vx::Error(QStringLiteral("No sync step %1").arg(index + 1));
    // Taken before the step so that the value can be compared afterwards. Absent and empty are
    // different values of the optional, so a change between them counts as well.
    const std::optional<QString> kept = contractsStoredSession();
    try {
        if (index == 0) {
            co_await syncRole(username);
        } else {
            // Index 1 reads entry 0, LinkHopDong, and index 8 reads entry 7, LinkLuong; the range
            // check above keeps this inside the list.
            const ContractTableStep &step = ContractTableSteps[index - 1];
            const QString pathWord = QString::fromLatin1(step.pathWord);
            const QString table = QString::fromLatin1(step.table);
            co_await _syncTableData(pathWord, username, table);
        }
    } catch (...) {
        qCWarning(lcContracts).noquote() << QStringLiteral("ERROR in sync step %1: %2")
                                                .arg(index + 1)
                                                .arg(vx::describeError(std::current_exception()));
        // The failure goes on to the caller, so the comparison below runs only after a step that
        // succeeded.
        throw;
    }
    if (contractsStoredSession() != kept) {
        qCWarning(lcContracts) << "current_user changed during a sync step; restoring it";
        const QString key = QString::fromLatin1(vx::pref::CurrentUser);
        // A session that was absent stays absent: an empty text would not
        // restore at the next start.
        if (kept)
            vx::prefs::setString(key, *kept);
        else
            vx::prefs::remove(key);
    }
}

QCoro::Task<> HDPageSync::syncRole(QString username)
{
    // A step that has started finishes its own work even when the page (and
    // this object with it) is gone meanwhile; only the page's state is skipped.
    QPointer<HDPageSync> self(this);
    const QUrl url = contractAddress(QByteArray(vx::contracts::RolePath), username);
    const vx::http::Response reply = co_await vx::http::get(url, {}, vx::http::NoTimeout);
    // Raises the user error only for replies that say something about the user: a 404, a missing
    // role or a role not accepted. Another bad status fails the step without it.
    const auto refuse = [&self] {
        if (self)
            self->setUserError(true);
    };
    if (reply.status == 404) {
        refuse();
        throw vx::Error(QStringLiteral("User not found in HD system"));
    }
    if (reply.status != 200)
        throw vx::Error(QStringLiteral("Failed to load user HD data: %1, Body: %2")
                        .arg(reply.status)
                        .arg(reply.text()));
    const QVariant decoded = vx::json::decode(reply.body);
    const QVariantMap object = decoded.toMap();
    const QVariant roleValue = decoded.metaType().id() == QMetaType::QVariantMap
        ? object.value(QStringLiteral("role"))
        : QVariant();
    if (vx::data::value::isNull(roleValue)) {
        refuse();
        throw vx::Error(QStringLiteral("Invalid user. No role returned from server."));
    }
    const QString role = vx::data::value::textForm(roleValue);
    if (!vx::data::value::isText(roleValue) || !isContractRole(role)) {
        refuse();
        throw vx::Error(QStringLiteral("Invalid role returned: ") + role);
    }
    const QString current = contractPeriodOf(object, "currentPeriod");
    const QString next = contractPeriodOf(object, "nextPeriod");
    if (self) {
        m_role = role;
        m_currentPeriod = current;
        m_nextPeriod = next;
        Q_EMIT changed();
    }
    // Written only once the role has been accepted, so a refused reply leaves the stored role and
    // periods as they were. The writes use locals and need no live object.
    vx::prefs::setString(QString::fromLatin1(vx::contracts::UserHdRoleKey), role);
    vx::prefs::setString(QString::fromLatin1(vx::contracts::CurrentPeriodKey), current);
    vx::prefs::setString(QString::fromLatin1(vx::contracts::NextPeriodKey), next);
}

QCoro::Task<> HDPageSync::_syncTableData(QString pathWord, QString username, QString table)
{
    QPointer<HDPageSync> self(this);
    // Held until this coroutine ends, so it spans the request as well as the replacement of the
    // rows.
    const vx::data::TableLock lock = co_await vx::data::lockTable(table);
    const QByteArray path = "/" + pathWord.toUtf8() + "/";
    const QUrl url = contractAddress(path, username);
    const vx::http::Response reply = co_await vx::http::get(url, {}, vx::http::NoTimeout);
    qCInfo(lcContracts).noquote() << "GET" << url.toString(QUrl::RemoveUserInfo) << "->"
                                  << reply.status << contractBodyForLog(reply.body);
    if (reply.status != 200)
        throw vx::Error(QStringLiteral("Failed to load %1 data: %2, Body: %3")
                        .arg(table)
                        .arg(reply.status)
                        .arg(reply.text()));

    // The test for a list comes first so that a normal reply, which can be long, is not decoded
    // here just to learn that it is not null.
    if (!vx::data::json::opensList(reply.body)
        && vx::data::value::isNull(vx::json::decode(reply.body))) {
        // null means no data: the table stays as it is.
        if (self)
            setRecordCount(table, 0);
        co_return;
    }
    const QByteArray &list = reply.body;
    // The save is static, so it can run after the object is gone; only the count needs the check
    // below.
    const qint64 stored = co_await _saveTableData(table, list);
    if (self)
        setRecordCount(table, stored);
}

QCoro::Task<qint64> HDPageSync::_saveTableData(QString table, QByteArray listBody)
{
    // Looked up outside the try block, so an unknown table keeps its own message instead of being
    // wrapped in the one below.
    const ContractTableStep *step = contractStepOf(table);
    if (!step)
        throw vx::Error(QStringLiteral("Failed to save %1 data: not a contract table").arg(table));
    qint64 stored = 0;
    try {
        std::vector<vx::data::TableRows> tables;
        tables.push_back(step->read(listBody, table));
        stored = co_await vx::data::replaceTables(std::move(tables));
    } catch (...) {
        throw vx::Error(QStringLiteral("Failed to save %1 data: %2")
                        .arg(table, vx::describeError(std::current_exception())));
    }
    qCInfo(lcContracts).noquote() << QStringLiteral("Inserted %1 records into %2").arg(stored).arg(table);
    co_return stored;
}
