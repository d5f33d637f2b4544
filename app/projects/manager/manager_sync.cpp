#include "projects/manager/manager_sync.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include "core/errors.h"
#include "core/http.h"
#include "data/db_helper.h"
#include "data/tables/downloaded_list.h"
#include "http_client.h"

Q_LOGGING_CATEGORY(lcManagerSync, "vx.manager.sync")

namespace vx::manager {
namespace {

// A refused request, worded as the dashboard shows it.
[[noreturn]] void refused(const http::Response &response, const char *what)
{
    throw HttpError(response.status, response.body,
        QStringLiteral("Exception: %1%2").arg(QLatin1String(what)).arg(response.status));
}

QJsonArray jsonArray(const QByteArray &body, const QString &what)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw FormatError(QStringLiteral("%1 tải về không phải một mảng JSON").arg(what));
    return document.array();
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
    const QJsonArray elements = jsonArray(response.body, QStringLiteral("Danh sách dự án"));
    qCInfo(lcManagerSync).noquote()
        << QStringLiteral("Project list JSON parse successful, count: %1").arg(elements.size());

    QList<data::ProjectListModel> projects;
    projects.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        qCInfo(lcManagerSync).noquote()
            << QStringLiteral("Processing project %1: %2").arg(i).arg(compact(element));
        try {
            if (!element.isObject())
                throw FormatError(
                    QStringLiteral("Phần tử %1 của danh sách dự án không phải đối tượng JSON")
                        .arg(i));
            projects.append(data::ProjectListModel::fromBackend(element.toObject().toVariantMap()));
        } catch (const std::exception &) {
            const QString text = describeError(std::current_exception());
            qCWarning(lcManagerSync).noquote()
                << QStringLiteral("Error creating project model for item %1: %2").arg(i).arg(text);
            qCWarning(lcManagerSync).noquote() << "Problematic data: " + compact(element);
            throw;
        }
    }
    co_await data::DBHelper::instance().replaceProjectList(projects);
    qCInfo(lcManagerSync) << "Project list table cleared";
    qCInfo(lcManagerSync) << "Projects inserted successfully";
    co_return int(projects.size());
}

} // namespace

QUrl backendAddress(const QString &base, const char *path, const QString &username)
{
    QByteArray encoded(path);
    if (encoded.endsWith('/'))
        encoded += http::encodeComponent(username);
    return http::join(base, encoded);
}

const char *errorKind(const std::exception_ptr &error)
{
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
    const http::Response response
        = co_await AuthenticatedHttpClient::get(backendAddress(baseUrl, StaffbioPath));
    if (response.status != 200)
        refused(response, "Failed to load staff bio: ");
    const QVariantList elements
        = jsonArray(response.body, QStringLiteral("Hồ sơ nhân viên")).toVariantList();
    auto profiles = data::readDownloaded<data::StaffbioModel>(elements);
    co_await data::DBHelper::instance().replaceStaffbio(profiles);
    co_return int(profiles.size());
}

QCoro::Task<int> downloadStaffList(QString baseUrl, QString username)
{
    const http::Response response
        = co_await AuthenticatedHttpClient::get(backendAddress(baseUrl, StaffListPath, username));
    if (response.status != 200)
        refused(response, "Failed to load staff list: ");
    const QVariantList elements
        = jsonArray(response.body, QStringLiteral("Danh sách công nhân")).toVariantList();
    auto workers = data::readDownloaded<data::StaffListModel>(elements);
    co_await data::DBHelper::instance().replaceStaffList(workers);
    co_return int(workers.size());
}

QCoro::Task<QStringList> loadReportDays()
{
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
