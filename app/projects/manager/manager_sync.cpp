/*
 * Fetches the manager's lists from the backend and stores each in its own table, with two plain
 * reads beside them. A download takes the table's lock, sends the request, checks the reply,
 * converts all of it into TableRows, counts them and only then replaces the table. Project rows
 * are read object by object with logging, while the two staff lists share staffRule and staffRows.
 * Failures travel as exceptions, and the lock, a local in each download, spans the whole sequence.
 */
#include "projects/manager/manager_sync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "session/http_client.h"

Q_LOGGING_CATEGORY(lcManagerSync, "vx.manager.sync")

namespace vx::manager {
namespace {

// A refused request, worded as the dashboard shows it.
[[noreturn]] void refused(const http::Response &response, const char *what)
{
    // The text in what has to bring its own colon and space: "Failed to load projects: " with
    // status 404 gives "Exception: Failed to load projects: 404".
    throw HttpError(response.status, response.body,
        QStringLiteral("Exception: %1%2").arg(QLatin1String(what)).arg(response.status));
}

// A list step's body: FormatError, in the step's words, when it is no list.
void requireList(const QByteArray &body, const QString &what)
{
    if (!data::json::opensList(body))
        throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
}

// The staff steps' request: 200 only, a refusal worded as the dashboard shows it.
data::FetchRule staffRule(const char *what)
{
    data::FetchRule rule;
    rule.only200 = true;
    // The lambda keeps the pointer, not a copy of the text, so what must outlive the rule; the
    // callers pass string literals.
    rule.refusedText = [what](const http::Response &response) {
        return QStringLiteral("Exception: %1%2").arg(QLatin1String(what)).arg(response.status);
    };
    return rule;
}

// A staff step's rows by the reply rule: a reply that is no list fails in the
// step's words, and a list without one element carrying a UID keeps the table.
template <class M>
data::TableRows staffRows(const QByteArray &body, const QString &table, const QString &what)
{
    QByteArray list;
    // Only listReply is inside the try: its error is reworded and keeps its detail, while one from
    // the conversion below passes through unchanged.
    try {
        list = data::listReply(body);
    } catch (const FormatError &e) {
        throw FormatError(
            QStringLiteral("%1 tải về không phải một mảng JSON").arg(what), e.detail());
    }
    return data::tableRowsFromReply<M>(list, table, { QStringLiteral("UID") });
}

QCoro::Task<> replaceRows(data::TableRows rows)
{
    // Filled with push_back because a braced list would copy the rows. The caller's rows are moved
    // from, so their count must be taken beforehand.
    std::vector<data::TableRows> tables;
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
}

QString compact(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

QCoro::Task<int> projectListSteps(QString baseUrl, QString username)
{
    const data::TableLock lock = co_await data::lockTable(QStringLiteral("projectlist"));
    qCInfo(lcManagerSync).noquote() << "Fetching project list for: " + username;
    const http::Response response
        = co_await AuthenticatedHttpClient::get(backendAddress(baseUrl, ProjectListPath, username));
    qCInfo(lcManagerSync).noquote()
        << QStringLiteral("Project list response status: %1").arg(response.status);
    qCInfo(lcManagerSync).noquote()
        << QStringLiteral("Project list response length: %1").arg(response.body.size());
    qCInfo(lcManagerSync).noquote() << "Project list response preview: " + response.text();
    if (response.status != 200) {
        qCWarning(lcManagerSync).noquote() << "Project list response body: " + response.text();
        refused(response, "Failed to load projects: ");
    }
    requireList(response.body, QStringLiteral("Danh sách dự án"));
    // Every project read before the table is touched; the first that does
    // not read fails the step.
    data::TableRows rows(QStringLiteral("projectlist"),
        QStringList { QStringLiteral("BoPhan"), QStringLiteral("MaBP") });
    const data::RecordPlan<data::ProjectListModel> plan;
    data::json::readObjects(
        response.body, plan.keys, [&](qsizetype i, const data::json::ObjectView &object) {
            const QString shown = compact(QJsonObject::fromVariantMap(object.toMap()));
            // The data goes into the last arg, so a percent marker inside it is not taken for a
            // placeholder.
            qCInfo(lcManagerSync).noquote()
                << QStringLiteral("Processing project %1: %2").arg(i).arg(shown);
            try {
                // The whole object is read before the first add, so a failed read leaves no half
                // row. The adds must keep the column order given above, BoPhan then MaBP.
                const data::ProjectListModel project = plan.read(object);
                rows.add(project.boPhan);
                rows.add(project.maBP);
                rows.endRow();
            } catch (const std::exception &) {
                const QString text = describeError(std::current_exception());
                qCWarning(lcManagerSync).noquote()
                    << QStringLiteral("Error creating project model for item %1: %2")
                           .arg(i)
                           .arg(text);
                qCWarning(lcManagerSync).noquote() << "Problematic data: " + shown;
                // Rethrowing abandons the list: if the third of five projects fails, the two rows
                // collected so far are dropped and replaceRows is not reached.
                throw;
            }
        });
    qCInfo(lcManagerSync).noquote()
        << QStringLiteral("Project list JSON parse successful, count: %1").arg(rows.rowCount());
    const int count = int(rows.rowCount());
    co_await replaceRows(std::move(rows));
    qCInfo(lcManagerSync) << "Project list table cleared";
    qCInfo(lcManagerSync) << "Projects inserted successfully";
    co_return count;
}

} // namespace

QUrl backendAddress(const QString &base, const char *path, const QString &username)
{
    // Only a path ending in a slash takes the name: "/dscn/" with "an" becomes "/dscn/an", while
    // "/staffbio" ignores it.
    QByteArray encoded(path);
    if (encoded.endsWith('/'))
        encoded += http::encodeComponent(username);
    return http::join(base, encoded);
}

const char *errorKind(const std::exception_ptr &error)
{
    // The first matching handler wins, so the specific kinds stand above Error and std::exception.
    // The pointer must hold an exception, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &) {
        return "HttpError";
    } catch (const NetworkError &) {
        return "NetworkError";
    } catch (const FormatError &) {
        return "FormatError";
    } catch (const DbError &) {
        return "DbError";
    } catch (const Error &) {
        return "Error";
    } catch (const std::exception &) {
        return "std::exception";
    } catch (...) {
        return "unknown";
    }
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments while
// it waits. A blank answer with status 200 is no error and gives an empty code.
QCoro::Task<QString> fetchUserRole(QString baseUrl, QString username)
{
    const http::Response response
        = co_await AuthenticatedHttpClient::get(backendAddress(baseUrl, MyRolePath, username));
    if (response.status != 200)
        refused(response, "Failed to load user role: ");
    co_return response.text().trimmed();
}

QCoro::Task<int> downloadProjectList(QString baseUrl, QString username)
{
    std::exception_ptr failure;
    int count = 0;
    try {
        count = co_await projectListSteps(baseUrl, username);
    } catch (...) {
        // The failure is kept, logged once the handler is done and then rethrown, so the caller
        // still sees its original type.
        failure = std::current_exception();
    }
    if (!failure)
        co_return count;
    qCWarning(lcManagerSync) << "ERROR in Step 2 - Project list fetching:";
    qCWarning(lcManagerSync).noquote()
        << QStringLiteral("Error type: ") + QLatin1String(errorKind(failure));
    qCWarning(lcManagerSync).noquote() << "Error message: " + describeError(failure);
    std::rethrow_exception(failure);
}

QCoro::Task<int> downloadStaffbio(QString baseUrl)
{
    // The lock comes before the request, not just before the write, so an older reply cannot
    // overwrite a newer one from another run that takes the same lock.
    const data::TableLock lock = co_await data::lockTable(QStringLiteral("staffbio"));
    const QByteArray body = co_await data::fetchList(
        backendAddress(baseUrl, StaffbioPath), staffRule("Failed to load staff bio: "));
    data::TableRows rows = staffRows<data::StaffbioModel>(
        body, QStringLiteral("staffbio"), QStringLiteral("Hồ sơ nhân viên"));
    const int count = int(rows.rowCount());
    co_await replaceRows(std::move(rows));
    co_return count;
}

QCoro::Task<int> downloadStaffList(QString baseUrl, QString username)
{
    const data::TableLock lock = co_await data::lockTable(QStringLiteral("stafflist"));
    const QByteArray body = co_await data::fetchList(
        backendAddress(baseUrl, StaffListPath, username), staffRule("Failed to load staff list: "));
    data::TableRows rows = staffRows<data::StaffListModel>(
        body, QStringLiteral("stafflist"), QStringLiteral("Danh sách công nhân"));
    const int count = int(rows.rowCount());
    co_await replaceRows(std::move(rows));
    co_return count;
}

QCoro::Task<QStringList> loadReportDays()
{
    // date() cuts the time off, so 2024-05-03 08:15 and 2024-05-03 17:00 give one day, and in this
    // form text order is also date order. An Ngay it cannot read gives NULL, which is no string
    // and fails the whole read below, days already collected included.
    const auto rows = co_await data::DBHelper::instance().rawQuery(
        QStringLiteral("SELECT DISTINCT date(Ngay) AS date FROM taskhistory ORDER BY date DESC"));
    QStringList days;
    days.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        const QVariant day = row.value(QStringLiteral("date"));
        if (day.metaType().id() != QMetaType::QString)
            throw FormatError(QStringLiteral("Ngày báo cáo không đọc được: %1")
                                  .arg(day.isNull() ? QStringLiteral("null") : day.toString()));
        days << day.toString();
    }
    co_return days;
}

} // namespace vx::manager
